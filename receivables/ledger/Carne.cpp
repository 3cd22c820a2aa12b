#include "Carne.h"
#include "database/procedures/fin/Encargos.h"
#include "platform/db/Parcelamento.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Regional.h"
#include "database/SqlPessoa.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace recebiveis {

int RetornaTipoCarne(const QString& cdCarne) {
    static const QRegularExpression re(QStringLiteral("(-\\d)$"));
    const QRegularExpressionMatch m = re.match(cdCarne);
    if (!m.hasMatch()) return -1;
    return m.captured(1).mid(1).toInt();
}

std::optional<qint64> CodigoDoCarne(const QString& cdCarne) {
    const int tipo = RetornaTipoCarne(cdCarne);
    if (tipo != 1 && tipo != 2) return std::nullopt;
    const QString codigo = cdCarne.left(cdCarne.size() - 2);
    bool ok = false;
    const qint64 n = codigo.toLongLong(&ok);
    // Only the code as printed: "0123-1" or " 123-1" were never a booklet's.
    if (!ok || QString::number(n) != codigo) return std::nullopt;
    return n;
}

QString SqlDonoCarne(int tipo) {
    const bool venda = tipo == 1;
    const QString chave = venda ? u"idVenda"_s : u"idDuplicata"_s;
    const QString conta = u"(SELECT COUNT(*) FROM tbgFatura F WHERE F.%1 = D.%1 AND "
                          "F.flExcluida = 0 AND %2) AS %3"_s;
    return u"SELECT D.%1 AS id, "_s.arg(chave) + sqlpessoa::Pessoa(u"P"_s, u"Tipo"_s) +
           u" AS Tipo, %1 AS data, P.nmPessoa, "_s.arg(venda ? u"D.dtVenda"_s : u"D.dtRegistro"_s) +
           sqlpessoa::Pessoa(u"P"_s, u"cdCPFCNPJ"_s) +
           u" AS cdCPFCNPJ, L.nmLoja, D.idVendedor, "_s +
           conta.arg(chave, u"F.vlPago IS NOT NULL"_s, u"qtdPagas"_s) + u", "_s +
           conta.arg(chave, u"F.vlPago IS NULL"_s, u"qtdAbertas"_s) + u", "_s +
           conta.arg(chave, u"F.vlPago IS NULL AND F.dtVencimento <= ivelo_now()"_s,
                     u"qtdVencidas"_s) +
           u" FROM %1 D "_s.arg(venda ? u"tbgVenda"_s : u"finDuplicata"_s) +
           sqlpessoa::JuntaPessoa(u"P"_s, u"D.idPessoa"_s) +
           u"LEFT JOIN tbgLoja L ON L.idLoja = D.idLoja WHERE D.%1 = :codigo"_s.arg(
                   venda ? u"cdVenda"_s : u"cdDuplicata"_s);
}

// The view is read alone, by its owner's key, so both engines look the
// instalments up by that key instead of building the view for every booklet.
QString SqlParcelasCarne(int tipo) {
    return u"SELECT C.id, C.idFatura, C.cdReferencia, C.vlFatura, C.dtVencimento, C.vlPago, "
           "C.dtPago, C.idFormaPagamento, (SELECT FP.dsFormaPagamento FROM finFormaPagamento FP "
           "WHERE FP.idFormaPagamento = C.idFormaPagamento) AS dsFormaPagamento, "
           "C.qtDiasJuros, C.vlJurosLoja AS vlJuros, C.vlDescontoCarne AS vlDesconto, C.vlMulta, "
           "C.flFaturaVencida, C.prcDesconto "
           "FROM vwFaturaCarne C WHERE C.flVenda = %1 AND C.id = :id "
           "ORDER BY C.dtVencimento, C.idFatura"_s.arg(tipo == 1 ? 1 : 0);
}

namespace {
int coluna(const db::ResultSet& r, const QString& nome) {
    for (int i = 0; i < r.columnCount(); ++i)
        if (r.columns[static_cast<size_t>(i)].name.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    throw std::logic_error(("coluna ausente: " + nome).toStdString());
}
QDateTime dataHora(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return db::parseIsoDateTime(v.toString());
}
} // namespace

std::optional<DadosCarne> LeCarne(db::Connection& conn, const QString& cdCarne) {
    const std::optional<qint64> codigo = CodigoDoCarne(cdCarne);
    if (!codigo) return std::nullopt;
    const int tipo = RetornaTipoCarne(cdCarne);
    db::Params p;
    p.ParamByName(u"codigo"_s).Value = *codigo;
    const db::ResultSet dono = conn.execute(SqlDonoCarne(tipo), p);
    if (dono.rowCount() == 0) return std::nullopt;
    const auto d = [&dono](const char* nome) {
        return dono.cell(0, coluna(dono, QLatin1String(nome)));
    };
    DadosCarne c;
    c.tipo = tipo;
    c.id = d("id").toLongLong();
    c.tipoPessoa = d("Tipo").toString();
    c.data = dataHora(d("data"));
    c.nmPessoa = d("nmPessoa").toString();
    c.cdCPFCNPJ = d("cdCPFCNPJ").toString();
    c.nmLoja = d("nmLoja").toString();
    c.idVendedor = d("idVendedor").toLongLong();
    const int qtdPagas = d("qtdPagas").toInt(), qtdAbertas = d("qtdAbertas").toInt(),
              qtdVencidas = d("qtdVencidas").toInt();

    db::Params q;
    q.ParamByName(u"id"_s).Value = c.id;
    const db::ResultSet r = conn.execute(SqlParcelasCarne(tipo), q);
    // Today's charges by the one rule the posting is checked with, on the
    // server's clock.
    const QDateTime agora = dataHora(conn.scalar(u"SELECT ivelo_now()"_s));
    const int cFat = coluna(r, u"idFatura"_s), cRef = coluna(r, u"cdReferencia"_s),
              cVenc = coluna(r, u"dtVencimento"_s), cVl = coluna(r, u"vlFatura"_s),
              cPago = coluna(r, u"vlPago"_s), cDtPago = coluna(r, u"dtPago"_s),
              cForma = coluna(r, u"idFormaPagamento"_s),
              cDsForma = coluna(r, u"dsFormaPagamento"_s), cPrc = coluna(r, u"prcDesconto"_s),
              cTaxa = coluna(r, u"vlJuros"_s), cCarencia = coluna(r, u"qtDiasJuros"_s);
    for (int i = 0; i < r.rowCount(); ++i) {
        ParcelaCarne f;
        f.id = c.id;
        f.idFatura = r.cell(i, cFat).toLongLong();
        f.cdReferencia = r.cell(i, cRef).toString();
        f.dtVencimento = dataHora(r.cell(i, cVenc));
        f.vlFatura = Currency::fromVariant(r.cell(i, cVl));
        f.paga = !r.cell(i, cPago).isNull();
        f.vlPago = Currency::fromVariant(r.cell(i, cPago));
        f.dtPago = r.cell(i, cDtPago).isNull() ? QDateTime() : dataHora(r.cell(i, cDtPago));
        f.idFormaPagamento = r.cell(i, cForma).toLongLong();
        f.dsFormaPagamento = r.cell(i, cDsForma).toString();
        f.qtdPagas = qtdPagas;
        f.qtdAbertas = qtdAbertas;
        f.qtdVencidas = qtdVencidas;
        f.prcDesconto = Currency::fromVariant(r.cell(i, cPrc));
        f.taxaJuros = Currency::fromVariant(r.cell(i, cTaxa));
        f.diasCarencia = r.cell(i, cCarencia).toInt();
        const Encargos e = EncargosNaData(f.vlFatura, f.dtVencimento, f.prcDesconto, f.taxaJuros,
                                          f.diasCarencia, agora);
        f.vlDesconto = e.desconto;
        f.vlMulta = e.juros;
        f.flFaturaVencida = e.vencida;
        f.atrasada = e.atrasada;
        c.parcelas << f;
    }
    // A sale or duplicata without instalments in a booklet has no booklet.
    if (c.parcelas.isEmpty()) return std::nullopt;
    return c;
}

QList<ParcelaCarne> ConsultaCarne(db::Connection& conn, const QString& cdCarne) {
    const std::optional<DadosCarne> c = LeCarne(conn, cdCarne);
    return c ? c->parcelas : QList<ParcelaCarne>();
}

namespace {

QVariant nuloSeZero(Currency v) { return v == Currency() ? QVariant() : v.toVariant(); }

// `forma`: the method it is paid with; none (0) when it is part of the
// multi-method payment `pagamento`.
void posta(db::Connection& conn, const Baixa& b, const ParcelaBaixa& p, qint64 forma,
           const QString& autorizacao, const QString& nsu, qint64 pagamento = 0) {
    db::StoredProc sp(&conn, QStringLiteral("SPUtbgFatura"));
    sp.ParamByName(QStringLiteral("@idFatura")).Value = p.idFatura;
    sp.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value =
            forma > 0 ? QVariant(forma) : QVariant();
    sp.ParamByName(QStringLiteral("@dtPago")).Value = b.dtPago;
    sp.ParamByName(QStringLiteral("@vlJuros")).Value = nuloSeZero(p.vlJuros);
    sp.ParamByName(QStringLiteral("@vlDesconto")).Value = nuloSeZero(p.vlDesconto);
    sp.ParamByName(QStringLiteral("@vlPago")).Value = p.vlPago.toVariant();
    const QString aut = autorizacao.trimmed();
    sp.ParamByName(QStringLiteral("@cdAutorizacaoMaquineta")).Value =
            aut.isEmpty() ? QVariant() : QVariant(aut);
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = b.idUsuario;
    sp.ParamByName(QStringLiteral("@idLojaBaixa")).Value = b.idLojaBaixa;
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = b.nmLogin;
    sp.ParamByName(QStringLiteral("@idUnidadeBaixa")).Value =
            b.idUnidadeBaixa > 0 ? QVariant(b.idUnidadeBaixa) : QVariant();
    sp.ParamByName(QStringLiteral("@cdNSU")).Value =
            nsu.trimmed().isEmpty() ? QVariant() : QVariant(nsu.trimmed());
    sp.ParamByName(QStringLiteral("@idPagamento")).Value =
            pagamento > 0 ? QVariant(pagamento) : QVariant();
    sp.ExecProc();
}

qint64 chaveSaida(db::StoredProc& sp, const QString& param, const QString& erro) {
    const qint64 id = sp.ParamByName(param).Value.toLongLong();
    if (id <= 0 || sp.Chave() == 0) throw RecusaBaixa(erro);
    return id;
}

} // namespace

void BaixaParcelas(db::Connection& conn, const Baixa& baixa, const QList<ParcelaBaixa>& parcelas,
                   qint64 idFormaPagamento, const QString& cdAutorizacaoMaquineta,
                   const QString& cdNSU) {
    if (parcelas.isEmpty()) throw RecusaBaixa(QStringLiteral("Nenhuma parcela para baixar."));
    db::TransactionGuard tx(conn);
    for (const ParcelaBaixa& p : parcelas)
        posta(conn, baixa, p, idFormaPagamento, cdAutorizacaoMaquineta, cdNSU);
    tx.Commit();
}

qint64 BaixaParcelasVariasFormas(db::Connection& conn, const Baixa& baixa,
                                 const QList<ParcelaBaixa>& parcelas,
                                 const QList<FormaRecebida>& formas) {
    if (parcelas.isEmpty()) throw RecusaBaixa(QStringLiteral("Nenhuma parcela para baixar."));
    Currency aReceber, recebido;
    for (const ParcelaBaixa& p : parcelas) aReceber += p.vlPago;
    for (const FormaRecebida& f : formas) recebido += f.vlPagamento;
    if (formas.size() < 2 || recebido.roundedToCents() != aReceber.roundedToCents())
        throw RecusaBaixa(QStringLiteral("O valor recebido (%1) difere do valor a receber (%2).")
                                  .arg(regional::formatGrouped(recebido.toDouble(), 2),
                                       regional::formatGrouped(aReceber.toDouble(), 2)));
    db::TransactionGuard tx(conn);
    db::StoredProc pagamento(&conn, QStringLiteral("SPIfinPagamento"));
    pagamento.ParamByName(QStringLiteral("@idPagamento")).Value = QVariant();
    pagamento.ParamByName(QStringLiteral("@idUsuario")).Value = baixa.idUsuario;
    pagamento.ParamByName(QStringLiteral("@vlRecebido")).Value = recebido.toVariant();
    pagamento.ExecProc();
    const qint64 idPagamento = chaveSaida(pagamento, QStringLiteral("@idPagamento"),
                                          QStringLiteral("Pagamento não gravado."));
    for (const FormaRecebida& f : formas) {
        db::StoredProc sp(&conn, QStringLiteral("SPIfinPagamentoFormaPagamento"));
        sp.ParamByName(QStringLiteral("@idPagamentoFormaPagamento")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@idPagamento")).Value = idPagamento;
        sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = f.idFormaPagamento;
        sp.ParamByName(QStringLiteral("@vlPagamento")).Value = f.vlPagamento.toVariant();
        sp.ParamByName(QStringLiteral("@cdAutorizacao")).Value = f.cdAutorizacao.trimmed().left(50);
        sp.ParamByName(QStringLiteral("@cdNSU")).Value = f.cdNSU.trimmed().left(50);
        sp.ExecProc();
        chaveSaida(sp, QStringLiteral("@idPagamentoFormaPagamento"),
                   QStringLiteral("Forma de pagamento não gravada."));
    }
    for (const ParcelaBaixa& p : parcelas) {
        posta(conn, baixa, p, 0, QString(), QString(), idPagamento);
        db::StoredProc sp(&conn, QStringLiteral("SPIfinPagamentoFatura"));
        sp.ParamByName(QStringLiteral("@idFaturaPagamento")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@idPagamento")).Value = idPagamento;
        sp.ParamByName(QStringLiteral("@idFatura")).Value = p.idFatura;
        sp.ExecProc();
        chaveSaida(sp, QStringLiteral("@idFaturaPagamento"),
                   QStringLiteral("Parcela não vinculada ao pagamento."));
    }
    tx.Commit();
    return idPagamento;
}

QList<ParcelaPlanejada> PlanejaParcelas(Currency total, int n, const QDate& primeiroVencimento) {
    QList<ParcelaPlanejada> out;
    const QList<Currency> valores = db::DivideEmParcelas(total, n);
    for (int i = 0; i < valores.size(); ++i)
        out << ParcelaPlanejada{QStringLiteral("%1/%2").arg(i + 1).arg(n),
                                db::SomaMeses(primeiroVencimento, i), valores[i]};
    return out;
}

} // namespace recebiveis
