// Remittance and return files of the boleto accounts. A remittance file takes
// its number from its account's counter, in the account's row, so two
// workstations never write the same number; a record goes into one file only.
// A return file is recorded with the digest of its bytes, so the same file is
// never posted twice; a boleto is settled by the first paid occurrence only,
// unless that one paid part of it: the balance the bank pays later is added.
#include "ArquivoRetorno.h"
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {

using db::ProcContext;
using recebiveis::Recusa;

const QString pIdArquivoRemessa = QStringLiteral("@idArquivoRemessa");
const QString pIdArquivoRetorno = QStringLiteral("@idArquivoRetorno");
const QString pIdBoleto = QStringLiteral("@idBoleto");
const QString pIdContaBancaria = QStringLiteral("@idContaBancaria");

// The payment method of a boleto.
constexpr int FormaPagamentoBoleto = 117;

QVariant dinheiroOuNulo(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

QVariant textoOuNulo(const ProcContext& c, const QString& p) {
    const QString t = c.inText(p).trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

void registerFinArquivosBoleto() {
    // A new remittance file of an account, numbered by the account.
    db::ProcRegistry::add(QStringLiteral("SPIfinArquivoRemessa"),
        {pIdArquivoRemessa, QStringLiteral("@nnArquivo"), QStringLiteral("@nmArquivo"), QStringLiteral("@idUsuario"),
         QStringLiteral("@idBanco"), pIdContaBancaria},
        [](ProcContext& c) {
            const db::ResultSet n = c.exec(QStringLiteral("UPDATE finContaBancaria SET nnUltimoArquivoRemessa = nnUltimoArquivoRemessa + 1 "
                                                          "WHERE idContaBancaria = :c AND idBanco = :b RETURNING nnUltimoArquivoRemessa"),
                                           {{QStringLiteral("c"), c.in(pIdContaBancaria)}, {QStringLiteral("b"), c.in(QStringLiteral("@idBanco"))}});
            if (n.rowCount() != 1) Recusa(QStringLiteral("Conta bancária %1 do banco %2 inexistente.")
                                              .arg(c.inInt(pIdContaBancaria))
                                              .arg(c.inInt(QStringLiteral("@idBanco"))));
            const qint64 numero = n.cell(0, 0).toLongLong();
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finArquivoRemessa (nnArquivo, nmArquivo, idBanco, idContaBancaria, idUsuario, dtGeracao) "
                                                    "VALUES (:n, :nome, :b, :c, :u, ivelo_now()) RETURNING idArquivoRemessa"),
                                     {{QStringLiteral("n"), numero},
                                      {QStringLiteral("nome"), textoOuNulo(c, QStringLiteral("@nmArquivo"))},
                                      {QStringLiteral("b"), c.in(QStringLiteral("@idBanco"))},
                                      {QStringLiteral("c"), c.in(pIdContaBancaria)},
                                      {QStringLiteral("u"), c.in(QStringLiteral("@idUsuario"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(pIdArquivoRemessa, id);
            c.out(QStringLiteral("@nnArquivo"), numero);
            c.setRetorno(id);
        });

    db::ProcRegistry::add(QStringLiteral("SPUfinArquivoRemessa_Nome"), {pIdArquivoRemessa, QStringLiteral("@nmArquivo")},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral("UPDATE finArquivoRemessa SET nmArquivo = :nome WHERE idArquivoRemessa = :a AND idArquivoRemessa <> 1"),
                                    {{QStringLiteral("nome"), textoOuNulo(c, QStringLiteral("@nmArquivo"))},
                                     {QStringLiteral("a"), c.in(pIdArquivoRemessa)}})
                                 .rowsAffected;
            if (n != 1) Recusa(QStringLiteral("Arquivo de remessa %1 inexistente.").arg(c.inInt(pIdArquivoRemessa)));
            c.setRetorno(1);
        });

    // A pending record goes into the file; one already in a file (another
    // workstation's, meanwhile) refuses the whole file.
    db::ProcRegistry::add(QStringLiteral("SPUfinBoletoArquivoRemessa_ArquivoRemesa"),
        {QStringLiteral("@idBoletoArquivoRemessa"), pIdArquivoRemessa},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral("UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = :a "
                                                   "WHERE idBoletoArquivoRemessa = :r AND idArquivoRemessa IS NULL AND cdMovimento IN ('01', '02')"),
                                    {{QStringLiteral("a"), c.in(pIdArquivoRemessa)},
                                     {QStringLiteral("r"), c.in(QStringLiteral("@idBoletoArquivoRemessa"))}})
                                 .rowsAffected;
            if (n != 1)
                Recusa(QStringLiteral("O registro de remessa %1 já foi enviado em outro arquivo. Nenhum arquivo foi gerado.")
                           .arg(c.inInt(QStringLiteral("@idBoletoArquivoRemessa"))));
            c.setRetorno(1);
        });

    // A return file of an account, by the digest of its bytes: the same file
    // is refused a second time.
    db::ProcRegistry::add(QStringLiteral("SPIfinArquivoRetorno"),
        {pIdArquivoRetorno, QStringLiteral("@idBanco"), pIdContaBancaria, QStringLiteral("@nnArquivoRetorno"),
         QStringLiteral("@idUsuario"), QStringLiteral("@dtGeracao"), QStringLiteral("@nmArquivo"), QStringLiteral("@dsHash")},
        [](ProcContext& c) {
            const QString hash = c.inText(QStringLiteral("@dsHash")).trimmed();
            if (hash.isEmpty() || c.inInt(QStringLiteral("@idUsuario")) <= 0)
                Recusa(QStringLiteral("Arquivo de retorno sem identificação ou sem usuário."));
            // Two workstations reading one file at once: the second waits for
            // the first and then finds the digest taken, never a raw key error.
            const db::ResultSet novo = c.exec(QStringLiteral("INSERT INTO finArquivoRetorno (idBanco, idContaBancaria, nnArquivoRetorno, idUsuario, "
                                                             "dtGeracao, dtProcessamento, nmArquivo, dsHash) "
                                                             "VALUES (:b, :c, :n, :u, :g, ivelo_now(), :nome, :h) "
                                                             "ON CONFLICT (idContaBancaria, dsHash) DO NOTHING RETURNING idArquivoRetorno"),
                                              {{QStringLiteral("b"), c.in(QStringLiteral("@idBanco"))},
                                               {QStringLiteral("c"), c.in(pIdContaBancaria)},
                                               {QStringLiteral("n"), c.in(QStringLiteral("@nnArquivoRetorno")).isNull() ? 0 : c.inInt(QStringLiteral("@nnArquivoRetorno"))},
                                               {QStringLiteral("u"), c.in(QStringLiteral("@idUsuario"))},
                                               {QStringLiteral("g"), c.in(QStringLiteral("@dtGeracao"))},
                                               {QStringLiteral("nome"), textoOuNulo(c, QStringLiteral("@nmArquivo"))},
                                               {QStringLiteral("h"), hash}});
            if (novo.rowCount() != 1) Recusa(retorno::JaProcessado);
            const qint64 id = novo.cell(0, 0).toLongLong();
            c.out(pIdArquivoRetorno, id);
            c.setRetorno(id);
        });

    db::ProcRegistry::add(QStringLiteral("SPIfinBoletoArquivoRetorno"),
        {QStringLiteral("@idBoletoArquivoRetorno"), pIdBoleto, pIdArquivoRetorno, QStringLiteral("@cdMovimento"),
         QStringLiteral("@cdMovimentoMotivo"), QStringLiteral("@dtPago"), QStringLiteral("@dtCredito"), QStringLiteral("@vlLiquido"),
         QStringLiteral("@dtTarifa"), QStringLiteral("@vlTarifa"), QStringLiteral("@flBoletoPago")},
        [](ProcContext& c) {
            const bool pago = c.in(QStringLiteral("@flBoletoPago")).toBool();
            if (pago && (c.isNull(QStringLiteral("@dtPago")) || c.isNull(QStringLiteral("@dtCredito")) || c.isNull(QStringLiteral("@vlLiquido"))))
                Recusa(QStringLiteral("Ocorrência paga do boleto %1 sem data ou valor.").arg(c.inInt(pIdBoleto)));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finBoletoArquivoRetorno (idBoleto, idArquivoRetorno, cdMovimento, cdMovimentoMotivo, "
                                                    "dtPago, dtCredito, vlLiquido, dtTarifa, vlTarifa, flBoletoPago) "
                                                    "VALUES (:b, :a, :m, :mm, :dp, :dc, :vl, :dt, :vt, :p) RETURNING idBoletoArquivoRetorno"),
                                     {{QStringLiteral("b"), c.in(pIdBoleto)},
                                      {QStringLiteral("a"), c.in(pIdArquivoRetorno)},
                                      {QStringLiteral("m"), c.inText(QStringLiteral("@cdMovimento"))},
                                      {QStringLiteral("mm"), c.in(QStringLiteral("@cdMovimentoMotivo"))},
                                      {QStringLiteral("dp"), c.in(QStringLiteral("@dtPago"))},
                                      {QStringLiteral("dc"), c.in(QStringLiteral("@dtCredito"))},
                                      {QStringLiteral("vl"), dinheiroOuNulo(c, QStringLiteral("@vlLiquido"))},
                                      {QStringLiteral("dt"), c.in(QStringLiteral("@dtTarifa"))},
                                      {QStringLiteral("vt"), dinheiroOuNulo(c, QStringLiteral("@vlTarifa"))},
                                      {QStringLiteral("p"), pago ? 1 : 0}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idBoletoArquivoRetorno"), id);
            c.setRetorno(id);
        });

    // The bank's payment of a boleto. The first settles it (@Retorno 1); a
    // boleto paid in part (@flParcial) takes the later payments too, added to
    // what it had (@Retorno 2, @vlLiquidoAnterior the amount before); any
    // other payment of a settled boleto changes nothing (@Retorno 0).
    db::ProcRegistry::add(QStringLiteral("SPUfinBoleto_Baixa"),
        {pIdBoleto, QStringLiteral("@dtPago"), QStringLiteral("@dtCredito"), QStringLiteral("@vlLiquido"), QStringLiteral("@dtTarifa"),
         QStringLiteral("@vlTarifa"), QStringLiteral("@idUsuarioProcessa"), QStringLiteral("@flParcial"), QStringLiteral("@vlLiquidoAnterior")},
        [](ProcContext& c) {
            if (c.isNull(QStringLiteral("@dtPago")) || c.isNull(QStringLiteral("@vlLiquido")))
                Recusa(QStringLiteral("Baixa do boleto %1 sem data ou valor pago.").arg(c.inInt(pIdBoleto)));
            const db::ResultSet b = c.exec(QStringLiteral("SELECT dtPago, flPagoParcial, vlLiquido, vlTarifa FROM finBoleto WHERE idBoleto = :b") +
                                               c.dialect().forUpdate(),
                                           {{QStringLiteral("b"), c.in(pIdBoleto)}});
            if (b.rowCount() != 1) Recusa(QStringLiteral("Boleto %1 inexistente.").arg(c.inInt(pIdBoleto)));
            const bool parcial = !c.isNull(QStringLiteral("@flParcial")) && c.in(QStringLiteral("@flParcial")).toBool();
            const bool aberto = b.cell(0, 0).isNull();
            if (!aberto && b.cell(0, 1).toInt() == 0) {
                c.setRetorno(0);
                return;
            }
            Currency liquido = Currency::fromVariant(c.in(QStringLiteral("@vlLiquido")));
            Currency tarifa = c.isNull(QStringLiteral("@vlTarifa")) ? Currency() : Currency::fromVariant(c.in(QStringLiteral("@vlTarifa")));
            const Currency anterior = aberto ? Currency() : Currency::fromVariant(b.cell(0, 2));
            if (!aberto) {
                liquido += anterior;
                tarifa += Currency::fromVariant(b.cell(0, 3));
            }
            c.exec(QStringLiteral("UPDATE finBoleto SET dtPago = :dp, dtCredito = :dc, vlLiquido = :vl, dtTarifa = :dt, "
                                  "vlTarifa = :vt, dtProcessamento = ivelo_now(), idUsuarioProcessa = :u, flPagoParcial = :pp "
                                  "WHERE idBoleto = :b"),
                   {{QStringLiteral("dp"), c.in(QStringLiteral("@dtPago"))},
                    {QStringLiteral("dc"), c.in(QStringLiteral("@dtCredito"))},
                    {QStringLiteral("vl"), liquido.toVariant()},
                    {QStringLiteral("dt"), c.in(QStringLiteral("@dtTarifa"))},
                    {QStringLiteral("vt"), tarifa.toVariant()},
                    {QStringLiteral("u"), c.in(QStringLiteral("@idUsuarioProcessa"))},
                    {QStringLiteral("pp"), parcial ? 1 : 0},
                    {QStringLiteral("b"), c.in(pIdBoleto)}});
            c.out(QStringLiteral("@vlLiquidoAnterior"), anterior.toVariant());
            c.setRetorno(aberto ? 1 : 2);
        });

    // The balance of a boleto paid in part reaches its instalment: only when
    // the instalment still holds exactly what the boleto's earlier payments
    // posted (@vlPagoAnterior, by the boleto method), so a payment made at
    // the counter meanwhile is never added to. @Retorno 1 when added, 0 not.
    db::ProcRegistry::add(QStringLiteral("SPUtbgFatura_SaldoBoleto"),
        {QStringLiteral("@idFatura"), QStringLiteral("@dtPago"), QStringLiteral("@vlPago"), QStringLiteral("@vlPagoAnterior"),
         QStringLiteral("@idUsuario"), QStringLiteral("@nmLoginConectado")},
        [](ProcContext& c) {
            const Currency saldo = Currency::fromVariant(c.in(QStringLiteral("@vlPago")));
            if (c.isNull(QStringLiteral("@dtPago")) || saldo <= Currency())
                Recusa(QStringLiteral("Saldo da parcela %1 sem data ou valor.").arg(c.inInt(QStringLiteral("@idFatura"))));
            const db::ResultSet f = c.exec(QStringLiteral("SELECT vlPago, idFormaPagamentoBaixa, flExcluida FROM tbgFatura WHERE idFatura = :f") +
                                               c.dialect().forUpdate(),
                                           {{QStringLiteral("f"), c.in(QStringLiteral("@idFatura"))}});
            if (f.rowCount() != 1 || f.cell(0, 0).isNull() || f.cell(0, 1).toInt() != FormaPagamentoBoleto || f.cell(0, 2).toInt() != 0 ||
                Currency::fromVariant(f.cell(0, 0)) != Currency::fromVariant(c.in(QStringLiteral("@vlPagoAnterior")))) {
                c.setRetorno(0);
                return;
            }
            recebiveis::AtuaComo(c, c.inText(QStringLiteral("@nmLoginConectado")));
            c.exec(QStringLiteral("UPDATE tbgFatura SET vlPago = :v, dtPago = :d, idUsuario = :u WHERE idFatura = :f"),
                   {{QStringLiteral("v"), (Currency::fromVariant(f.cell(0, 0)) + saldo).toVariant()},
                    {QStringLiteral("d"), c.in(QStringLiteral("@dtPago"))},
                    {QStringLiteral("u"), c.in(QStringLiteral("@idUsuario"))},
                    {QStringLiteral("f"), c.in(QStringLiteral("@idFatura"))}});
            c.setRetorno(1);
        });
}

} // namespace database
