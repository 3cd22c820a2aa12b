// Remittance and return files of the boleto accounts. A remittance file takes
// its number from its account's counter, in the account's row, so two
// workstations never write the same number; a record goes into one file only.
// A return file is recorded with the digest of its bytes, so the same file is
// never posted twice; a boleto is settled by the first paid occurrence only.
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
            if (!c.scalar(QStringLiteral("SELECT 1 FROM finArquivoRetorno WHERE idContaBancaria = :c AND dsHash = :h"),
                          {{QStringLiteral("c"), c.in(pIdContaBancaria)}, {QStringLiteral("h"), hash}})
                     .isNull())
                Recusa(QStringLiteral("Este arquivo de retorno já foi processado."));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finArquivoRetorno (idBanco, idContaBancaria, nnArquivoRetorno, idUsuario, "
                                                    "dtGeracao, dtProcessamento, nmArquivo, dsHash) "
                                                    "VALUES (:b, :c, :n, :u, :g, ivelo_now(), :nome, :h) RETURNING idArquivoRetorno"),
                                     {{QStringLiteral("b"), c.in(QStringLiteral("@idBanco"))},
                                      {QStringLiteral("c"), c.in(pIdContaBancaria)},
                                      {QStringLiteral("n"), c.in(QStringLiteral("@nnArquivoRetorno")).isNull() ? 0 : c.inInt(QStringLiteral("@nnArquivoRetorno"))},
                                      {QStringLiteral("u"), c.in(QStringLiteral("@idUsuario"))},
                                      {QStringLiteral("g"), c.in(QStringLiteral("@dtGeracao"))},
                                      {QStringLiteral("nome"), textoOuNulo(c, QStringLiteral("@nmArquivo"))},
                                      {QStringLiteral("h"), hash}})
                                  .cell(0, 0)
                                  .toLongLong();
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

    // The bank's payment of a boleto. Only the first settles it: @Retorno 1
    // when this call did, 0 when the boleto had been settled already.
    db::ProcRegistry::add(QStringLiteral("SPUfinBoleto_Baixa"),
        {pIdBoleto, QStringLiteral("@dtPago"), QStringLiteral("@dtCredito"), QStringLiteral("@vlLiquido"), QStringLiteral("@dtTarifa"),
         QStringLiteral("@vlTarifa"), QStringLiteral("@idUsuarioProcessa")},
        [](ProcContext& c) {
            if (c.isNull(QStringLiteral("@dtPago")) || c.isNull(QStringLiteral("@vlLiquido")))
                Recusa(QStringLiteral("Baixa do boleto %1 sem data ou valor pago.").arg(c.inInt(pIdBoleto)));
            const qint64 n = c.exec(QStringLiteral("UPDATE finBoleto SET dtPago = :dp, dtCredito = :dc, vlLiquido = :vl, dtTarifa = :dt, "
                                                   "vlTarifa = :vt, dtProcessamento = ivelo_now(), idUsuarioProcessa = :u "
                                                   "WHERE idBoleto = :b AND dtPago IS NULL"),
                                    {{QStringLiteral("dp"), c.in(QStringLiteral("@dtPago"))},
                                     {QStringLiteral("dc"), c.in(QStringLiteral("@dtCredito"))},
                                     {QStringLiteral("vl"), dinheiroOuNulo(c, QStringLiteral("@vlLiquido"))},
                                     {QStringLiteral("dt"), c.in(QStringLiteral("@dtTarifa"))},
                                     {QStringLiteral("vt"), dinheiroOuNulo(c, QStringLiteral("@vlTarifa"))},
                                     {QStringLiteral("u"), c.in(QStringLiteral("@idUsuarioProcessa"))},
                                     {QStringLiteral("b"), c.in(pIdBoleto)}})
                                 .rowsAffected;
            c.setRetorno(n == 1 ? 1 : 0);
        });
}

} // namespace database
