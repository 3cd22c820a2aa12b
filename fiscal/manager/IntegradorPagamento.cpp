/*
 * Builds the form fields of the three integrator messages and turns the replies into values,
 * without sending or storing anything itself. For each message a Campos function prepares the
 * request and a Le function reads the answer, both resting on the small text helpers at the top.
 * ImpressaoFiscal has to run before CamposRespostaFiscal, because its result is one of the
 * request's fields. A reply that can't be used comes out as 0, as an empty optional or as an
 * exception, depending on the reader.
 */
#include "IntegradorPagamento.h"
#include "platform/db/Exception.h"
#include "platform/ui/Regional.h"

#include <QHash>
#include <QStringList>

namespace manager::integrador {

namespace {

const QString CampoAutorizacao = QStringLiteral("CodigoAutorizacao");
const QString CampoNSU = QStringLiteral("Nsu");
const QString CampoParcelas = QStringLiteral("Parcelas");
const QString CampoValor = QStringLiteral("ValorPagamento");

// "Nome=valor" fields separated by "|": the value after the first "=".
QString valorCampo(const QString& campo) {
    // Only the first "=" separates, so "Nsu=12=3" gives "12=3".
    const qsizetype igual = campo.indexOf(QLatin1Char('='));
    return igual < 0 ? QString() : campo.mid(igual + 1).trimmed();
}

// Without an "=" the whole piece counts as the name, with an empty value from valorCampo.
QString nomeCampo(const QString& campo) {
    const qsizetype igual = campo.indexOf(QLatin1Char('='));
    return (igual < 0 ? campo : campo.left(igual)).trimmed();
}

// The text between the first "=" and the first "|" after it.
QString entreIgualEBarra(const QString& texto) {
    // "IdPagamento=7|x" gives "7"; without a bar the value runs to the end, and without an "=" the
    // result is empty.
    const qsizetype igual = texto.indexOf(QLatin1Char('='));
    if (igual < 0) return {};
    const qsizetype barra = texto.indexOf(QLatin1Char('|'), igual + 1);
    return (barra < 0 ? texto.mid(igual + 1) : texto.mid(igual + 1, barra - igual - 1)).trimmed();
}

// Quotes are dropped before the split, so a comma inside quotes separates fields too.
QStringList camposCSV(const QString& resposta) {
    QStringList l = QString(resposta).remove(QLatin1Char('"')).split(QLatin1Char(','));
    for (QString& s : l) s = s.trimmed();
    return l;
}

// "%n": grouping points, a decimal comma, two decimals (the integrator's own format).
QString formatoN(Currency v) {
    const QString plano = v.roundedToCents().toPlainString(2);
    const bool neg = plano.startsWith(QLatin1Char('-'));
    // The sign is set aside before grouping; left in, "-123" would become "-.123".
    const QString semSinal = neg ? plano.mid(1) : plano;
    const qsizetype ponto = semSinal.indexOf(QLatin1Char('.'));
    QString inteiro = semSinal.left(ponto);
    // Works from the right so earlier insertions don't shift later positions: "1234567" gets a
    // point at 4, then at 1, giving "1.234.567". With cents of 80 the result is "1.234.567,80".
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QLatin1Char('.'));
    return (neg ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') +
           semSinal.mid(ponto + 1);
}

} // namespace

// IcmsBase gets ".00" appended as text, so it must come as a whole number: "18" goes out as
// "18.00".
Campos CamposEnviarPagamento(const EnvioPagamento& e) {
    return {{QStringLiteral("formato"), QStringLiteral("tx2")},
            {QStringLiteral("Interface"), QStringLiteral("EnviarPagamento")},
            {QStringLiteral("NumeroDocumento"), e.nnDocumento.trimmed()},
            {QStringLiteral("ChaveAcessoValidador"), e.ChaveAcessoValidador.trimmed()},
            {QStringLiteral("ChaveRequisicao"), e.ChaveRequisicao.trimmed()},
            {QStringLiteral("Estabelecimento"), e.Estabelecimento.trimmed()},
            {QStringLiteral("SerialPOS"), e.SerialPOS.trimmed()},
            {QStringLiteral("CNPJ"), e.CNPJ.trimmed()},
            {QStringLiteral("IcmsBase"), e.IcmsBase.trimmed() + QStringLiteral(".00")},
            {QStringLiteral("ValorTotalVenda"), formatoN(e.vlForma)},
            {QStringLiteral("HabilitarMultiplosPagamentos"),
             e.flHabilitarMultiplosPagamentos ? QStringLiteral("true") : QStringLiteral("false")},
            {QStringLiteral("HabilitarControleAntiFraude"), QStringLiteral("false")},
            {QStringLiteral("CodigoMoeda"), QStringLiteral("BRL")},
            {QStringLiteral("EmitirCupomNFCE"), QStringLiteral("false")},
            {QStringLiteral("OrigemPagamento"), QString::number(e.Ordem)}};
}

// The id is accepted only in the third comma-separated field: "a,b,IdPagamento=512|c" gives 512.
// The size test comes first because at(2) requires that field to exist.
int LeIdPagamento(const QString& resposta) {
    if (!resposta.contains(QLatin1String("IdPagamento"))) return 0;
    const QStringList campos = camposCSV(resposta);
    if (campos.size() < 3 || !campos.at(2).contains(QLatin1String("IdPagamento"))) return 0;
    bool ok = false;
    const int id = entreIgualEBarra(campos.at(2)).toInt(&ok);
    // Text that is not a number, one too large for int, and zero or negative ids all end as 0.
    return ok && id > 0 ? id : 0;
}

Campos CamposVerificaStatus(int cdPagamento, const QString& nnDocumento,
                            const QString& ChaveAcessoValidador, const QString& CNPJ) {
    return {{QStringLiteral("formato"), QStringLiteral("tx2")},
            {QStringLiteral("NumeroDocumento"), nnDocumento.trimmed()},
            {QStringLiteral("Interface"), QStringLiteral("VerificarStatusValidador")},
            {QStringLiteral("ChaveAcessoValidador"), ChaveAcessoValidador.trimmed()},
            {QStringLiteral("idFila"), QString::number(cdPagamento)},
            {QStringLiteral("CNPJ"), CNPJ.trimmed()}};
}

// The amount is written with a decimal point, since a comma would look like another separator:
// "123456,987,1,50.00".
QString StatusPagamento::Texto() const {
    return QStringList{cdAutorizacao, cdNSU, QString::number(qtParcelas), vlPago.toPlainString(2)}
            .join(QLatin1Char(','));
}

std::optional<StatusPagamento> LeStatusPagamento(const QString& resposta) {
    // The fields by their names; a name given twice is a reply we cannot trust.
    QHash<QString, QString> campos;
    for (const QString& campo : resposta.split(QLatin1Char('|'))) {
        const QString nome = nomeCampo(campo);
        // A trailing or doubled bar leaves empty pieces; skipping them keeps two of them from
        // counting as a repeated name.
        if (nome.isEmpty()) continue;
        if (campos.contains(nome)) throw RespostaRecusada(MsgStatusInvalido.arg(nome));
        campos.insert(nome, valorCampo(campo));
    }
    // Tested before "not complete", so those words mean a pending payment only in a reply that has
    // the authorisation field, even if empty.
    if (!campos.contains(CampoAutorizacao)) throw ivelo::Exception(MsgErroVerificar);
    // Must stay ahead of the checks below, which would refuse a pending reply whose fields are
    // still empty.
    if (resposta.contains(QLatin1String("not complete"), Qt::CaseInsensitive)) return std::nullopt;
    // value() gives an empty string for an absent name, so this catches missing and blank fields
    // alike.
    for (const QString& nome : {CampoAutorizacao, CampoNSU, CampoParcelas, CampoValor})
        if (campos.value(nome).isEmpty()) throw RespostaRecusada(MsgStatusInvalido.arg(nome));
    StatusPagamento s;
    s.cdAutorizacao = campos.value(CampoAutorizacao);
    s.cdNSU = campos.value(CampoNSU);
    bool ok = false;
    s.qtParcelas = campos.value(CampoParcelas).toInt(&ok);
    if (!ok || s.qtParcelas <= 0) throw RespostaRecusada(MsgStatusInvalido.arg(CampoParcelas));
    if (!regional::parseMoney(campos.value(CampoValor), s.vlPago) || s.vlPago <= Currency())
        throw RespostaRecusada(MsgStatusInvalido.arg(CampoValor));
    return s;
}

QString ImpressaoFiscal(const QByteArray& corpo) {
    const QString texto = QString::fromUtf8(corpo).trimmed();
    if (texto.contains(QLatin1String("EXCEPTION"))) throw ivelo::Exception(MsgCupomNaoEncontrado);
    QString seguro = texto;
    // "a]]>b" becomes "a]]]]><![CDATA[>b": one section ends after "]]" and the next starts with
    // ">". It is done before wrapping, or the closing mark added below would be split as well.
    seguro.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    QString envolto = QStringLiteral("<![CDATA[ ") + seguro + QStringLiteral(" ]]>");
    // Line breaks are deleted, not turned into spaces, so consecutive lines of the coupon run
    // together.
    envolto.remove(QLatin1Char('\r'));
    envolto.remove(QLatin1Char('\n'));
    return envolto;
}

Campos CamposRespostaFiscal(const RespostaFiscalPedido& p) {
    // Leading zeros go but the last character stays: "000123" is sent as "123" and "000" as "0".
    QString documento = p.nnDocumento.trimmed();
    while (documento.size() > 1 && documento.startsWith(QLatin1Char('0'))) documento.remove(0, 1);
    return {{QStringLiteral("formato"), QStringLiteral("tx2")},
            {QStringLiteral("Interface"), QStringLiteral("RespostaFiscal")},
            {QStringLiteral("NumeroDocumento"), documento},
            {QStringLiteral("ChaveAcessoValidador"), p.ChaveAcessoValidador.trimmed()},
            {QStringLiteral("IdFila"), p.idFila.trimmed()},
            {QStringLiteral("ChaveAcesso"), p.chCupom.trimmed()},
            {QStringLiteral("NSU"), p.cdNSU.trimmed()},
            {QStringLiteral("NumeroAprovacao"), p.cdAutorizacao.trimmed()},
            {QStringLiteral("Bandeira"), p.Bandeira.trimmed()},
            {QStringLiteral("Adquirente"), p.Administradora.trimmed()},
            {QStringLiteral("CNPJ"), p.CNPJ.trimmed()},
            {QStringLiteral("ImpressaoFiscal"), p.ImpressaoFiscal.trimmed()}};
}

// Error words are looked for anywhere in the reply, before any field is read.
std::optional<RespostaFiscalAceita> LeRespostaFiscal(const QString& resposta) {
    const QString r = resposta.trimmed();
    if (r.isEmpty() || r.contains(QLatin1String("EXCEPTION")) || r.contains(QLatin1String("Uma")))
        return std::nullopt;
    RespostaFiscalAceita a;
    // From "P1,x=10|ok" the protocol is "P1", the text before the first comma, and the return code
    // is "10".
    a.nnProtocolo = camposCSV(r).value(0);
    a.cdRetorno = entreIgualEBarra(r);
    // The bar is tested separately because entreIgualEBarra also returns a value when there is
    // none.
    if (a.nnProtocolo.isEmpty() || a.cdRetorno.isEmpty() || !r.contains(QLatin1Char('|')))
        return std::nullopt;
    return a;
}

} // namespace manager::integrador
