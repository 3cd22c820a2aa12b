#include "Carne.h"
#include "database/procedures/fin/Encargos.h"
#include "platform/db/Parcelamento.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Regional.h"

#include <QRegularExpression>

namespace recebiveis {

int RetornaTipoCarne(const QString& cdCarne) {
    static const QRegularExpression re(QStringLiteral("(-\\d)$"));
    const QRegularExpressionMatch m = re.match(cdCarne);
    if (!m.hasMatch()) return -1;
    return m.captured(1).mid(1).toInt();
}

QString SqlConsultaCarne(int tipo) {
    const bool venda = tipo == 1;
    const QString dono = venda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata");
    const QString chave = venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
    return QStringLiteral(
                   "SELECT C.id, P.Tipo, %1 AS data, P.nmPessoa, P.cdCPFCNPJ, L.nmLoja, "
                   "C.idFatura, C.cdReferencia, C.vlFatura, "
                   "C.dtVencimento, C.vlPago, C.dtPago, C.idFormaPagamento, FP.dsFormaPagamento, "
                   "C.qtDiasJuros, C.vlJurosLoja AS vlJuros, "
                   "FPV.qtdPagas, FPV.qtdAbertas, FPV.qtdVencidas, D.idVendedor, C.vlDescontoCarne "
                   "AS vlDesconto, C.vlMulta, "
                   "C.flFaturaVencida, C.prcDesconto "
                   "FROM vwFaturaCarne C "
                   "INNER JOIN %2 D ON D.%3 = C.id "
                   "INNER JOIN %4 FPV ON FPV.%3 = C.id "
                   "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = C.idFormaPagamento "
                   "LEFT JOIN vwPessoa P ON P.idPessoa = D.idPessoa "
                   "LEFT JOIN tbgLoja L ON L.idLoja = D.idLoja "
                   "WHERE C.flVenda = %5 AND C.cdCarne = :cdCarne "
                   "ORDER BY C.dtVencimento, C.idFatura")
            .arg(venda ? QStringLiteral("D.dtVenda") : QStringLiteral("D.dtRegistro"), dono, chave,
                 venda ? QStringLiteral("vwFaturaPagaVencida_Venda")
                       : QStringLiteral("vwFaturaPagaVencida_Duplicata"),
                 venda ? QStringLiteral("1") : QStringLiteral("0"));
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

QList<ParcelaCarne> ConsultaCarne(db::Connection& conn, const QString& cdCarne) {
    QList<ParcelaCarne> out;
    const int tipo = RetornaTipoCarne(cdCarne);
    if (tipo < 0) return out;
    db::Params p;
    p.ParamByName(QStringLiteral("cdCarne")).Value = cdCarne;
    const db::ResultSet r = conn.execute(SqlConsultaCarne(tipo), p);
    // Today's charges by the one rule the posting is checked with, on the
    // server's clock.
    const QDateTime agora = dataHora(conn.scalar(QStringLiteral("SELECT ivelo_now()")));
    const int cId = coluna(r, QStringLiteral("id")), cFat = coluna(r, QStringLiteral("idFatura")),
              cRef = coluna(r, QStringLiteral("cdReferencia")),
              cVenc = coluna(r, QStringLiteral("dtVencimento")),
              cVl = coluna(r, QStringLiteral("vlFatura")),
              cPago = coluna(r, QStringLiteral("vlPago")),
              cPagas = coluna(r, QStringLiteral("qtdPagas")),
              cAbertas = coluna(r, QStringLiteral("qtdAbertas")),
              cVencidas = coluna(r, QStringLiteral("qtdVencidas")),
              cPrc = coluna(r, QStringLiteral("prcDesconto")),
              cTaxa = coluna(r, QStringLiteral("vlJuros")),
              cCarencia = coluna(r, QStringLiteral("qtDiasJuros"));
    for (int i = 0; i < r.rowCount(); ++i) {
        ParcelaCarne f;
        f.id = r.cell(i, cId).toLongLong();
        f.idFatura = r.cell(i, cFat).toLongLong();
        f.cdReferencia = r.cell(i, cRef).toString();
        f.dtVencimento = dataHora(r.cell(i, cVenc));
        f.vlFatura = Currency::fromVariant(r.cell(i, cVl));
        f.paga = !r.cell(i, cPago).isNull();
        f.vlPago = Currency::fromVariant(r.cell(i, cPago));
        f.qtdPagas = r.cell(i, cPagas).toInt();
        f.qtdAbertas = r.cell(i, cAbertas).toInt();
        f.qtdVencidas = r.cell(i, cVencidas).toInt();
        f.prcDesconto = Currency::fromVariant(r.cell(i, cPrc));
        f.taxaJuros = Currency::fromVariant(r.cell(i, cTaxa));
        f.diasCarencia = r.cell(i, cCarencia).toInt();
        const Encargos e = EncargosNaData(f.vlFatura, f.dtVencimento, f.prcDesconto, f.taxaJuros,
                                          f.diasCarencia, agora);
        f.vlDesconto = e.desconto;
        f.vlMulta = e.juros;
        f.flFaturaVencida = e.vencida;
        f.atrasada = e.atrasada;
        out << f;
    }
    return out;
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
