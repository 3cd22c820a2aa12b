// The legacy single-bank boletos: remittance files numbered per company, the
// records they carry, the return files and the settlement of a boleto. A
// record goes into one file only and a boleto is settled once, whichever
// workstation runs the file.
#include "ArquivoRetorno.h"
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

QVariant dinheiro(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

} // namespace

void registerFinBoletosLegado() {
    db::ProcRegistry::add(QStringLiteral("SPIbraArquivoRemessa"),
        {QStringLiteral("@idArquivoRemessa"), QStringLiteral("@nnArquivoRemessa"), QStringLiteral("@nmArquivo"), QStringLiteral("@dtGeracao"),
         QStringLiteral("@idUsuarioGeracao"), QStringLiteral("@idParametroEmpresa")},
        [](ProcContext& c) {
            const qint64 empresa = chave(c, QStringLiteral("@idParametroEmpresa"));
            const QString nome = texto(c, QStringLiteral("@nmArquivo"));
            if (nome.isEmpty() || nome.size() > 15) Recusa(QStringLiteral("Nome de arquivo de remessa inválido: '%1'.").arg(nome));
            // The company's row is locked: its files are numbered one after the other.
            if (c.exec(QStringLiteral("SELECT idParametrosEmpresa FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :e") +
                           c.dialect().forUpdate(),
                       {{QStringLiteral("e"), empresa}}).rowCount() == 0)
                Recusa(QStringLiteral("Empresa %1 não encontrada.").arg(empresa));
            const qint64 numero = c.scalar(QStringLiteral("SELECT COALESCE(MAX(nnArquivoRemessa), 0) + 1 FROM braArquivoRemessa "
                                                          "WHERE idParametroEmpresa = :e"),
                                           {{QStringLiteral("e"), empresa}}).toLongLong();
            const qint64 id = c.exec(QStringLiteral("INSERT INTO braArquivoRemessa (nnArquivoRemessa, nmArquivo, dtGeracao, idUsuarioGeracao, "
                                                    "idParametroEmpresa) VALUES (:n, :nm, :d, :u, :e) RETURNING idArquivoRemessa"),
                                     {{QStringLiteral("n"), numero}, {QStringLiteral("nm"), nome},
                                      {QStringLiteral("d"), c.in(QStringLiteral("@dtGeracao"))},
                                      {QStringLiteral("u"), chave(c, QStringLiteral("@idUsuarioGeracao"))}, {QStringLiteral("e"), empresa}})
                                  .cell(0, 0).toLongLong();
            c.out(QStringLiteral("@idArquivoRemessa"), id);
            c.out(QStringLiteral("@nnArquivoRemessa"), numero);
            c.setRetorno(1);
        });

    db::ProcRegistry::add(QStringLiteral("SPUbraBoletoArquivoRemessa"),
        {QStringLiteral("@idBoletoArquivoRemessa"), QStringLiteral("@idBoleto"), QStringLiteral("@idArquivoRemessa"),
         QStringLiteral("@cdMovimento"), QStringLiteral("@dtMovimento"), QStringLiteral("@idUsuarioMovimento")},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral("UPDATE braBoletoArquivoRemessa SET idArquivoRemessa = :a "
                                                   "WHERE idBoletoArquivoRemessa = :id AND idBoleto = :b AND idArquivoRemessa IS NULL"),
                                    {{QStringLiteral("a"), chave(c, QStringLiteral("@idArquivoRemessa"))},
                                     {QStringLiteral("id"), chave(c, QStringLiteral("@idBoletoArquivoRemessa"))},
                                     {QStringLiteral("b"), chave(c, QStringLiteral("@idBoleto"))}}).rowsAffected;
            if (n != 1)
                Recusa(QStringLiteral("O registro %1 do boleto %2 já foi incluído em outro arquivo de remessa.")
                           .arg(chave(c, QStringLiteral("@idBoletoArquivoRemessa")))
                           .arg(chave(c, QStringLiteral("@idBoleto"))));
            c.setRetorno(1);
        });

    // A return file of a company, read once by the digest of its bytes
    // (@dsHash): a second run of the same file, even one racing the first
    // on another workstation, is refused with the message the user sees.
    db::ProcRegistry::add(QStringLiteral("SPIbraArquivoRetorno"),
        {QStringLiteral("@idArquivoRetorno"), QStringLiteral("@nnArquivoRetorno"), QStringLiteral("@dtGeracao"),
         QStringLiteral("@dtProcessamento"), QStringLiteral("@idUsuarioProcessa"), QStringLiteral("@idParametroEmpresa"),
         QStringLiteral("@dsHash")},
        [](ProcContext& c) {
            const QString hash = texto(c, QStringLiteral("@dsHash"));
            if (hash.isEmpty() || chave(c, QStringLiteral("@idParametroEmpresa")) <= 0)
                Recusa(QStringLiteral("Arquivo de retorno sem identificação ou sem empresa."));
            const db::ResultSet novo = c.exec(QStringLiteral("INSERT INTO braArquivoRetorno (nnArquivoRetorno, idParametroEmpresa, dtGeracao, "
                                                             "dtProcessamento, idUsuarioProcessa, dsHash) VALUES (:n, :e, :g, :p, :u, :h) "
                                                             "ON CONFLICT (idParametroEmpresa, dsHash) DO NOTHING RETURNING idArquivoRetorno"),
                                              {{QStringLiteral("n"), chave(c, QStringLiteral("@nnArquivoRetorno"))},
                                               {QStringLiteral("e"), chave(c, QStringLiteral("@idParametroEmpresa"))},
                                               {QStringLiteral("g"), c.in(QStringLiteral("@dtGeracao"))},
                                               {QStringLiteral("p"), c.in(QStringLiteral("@dtProcessamento"))},
                                               {QStringLiteral("u"), chave(c, QStringLiteral("@idUsuarioProcessa"))},
                                               {QStringLiteral("h"), hash}});
            if (novo.rowCount() != 1) Recusa(retorno::JaProcessado);
            c.out(QStringLiteral("@idArquivoRetorno"), novo.cell(0, 0).toLongLong());
            c.setRetorno(1);
        });

    db::ProcRegistry::add(QStringLiteral("SPIbraBoletoArquivoRetorno"),
        {QStringLiteral("@idBoletoArquivoRetorno"), QStringLiteral("@idBoleto"), QStringLiteral("@idArquivoRetorno"),
         QStringLiteral("@cdMovimento"), QStringLiteral("@dtPago"), QStringLiteral("@dtCredito"), QStringLiteral("@vlLiquido"),
         QStringLiteral("@dtTarifa"), QStringLiteral("@vlTarifa"), QStringLiteral("@flBoletoPago")},
        [](ProcContext& c) {
            const qint64 id = c.exec(QStringLiteral("INSERT INTO braBoletoArquivoRetorno (idBoleto, idArquivoRetorno, cdMovimento, dtPago, "
                                                    "dtCredito, vlLiquido, dtTarifa, vlTarifa, flBoletoPago) "
                                                    "VALUES (:b, :a, :m, :p, :c, :l, :dt, :vt, :f) RETURNING idBoletoArquivoRetorno"),
                                     {{QStringLiteral("b"), chave(c, QStringLiteral("@idBoleto"))},
                                      {QStringLiteral("a"), chave(c, QStringLiteral("@idArquivoRetorno"))},
                                      {QStringLiteral("m"), texto(c, QStringLiteral("@cdMovimento")).left(2)},
                                      {QStringLiteral("p"), c.in(QStringLiteral("@dtPago"))},
                                      {QStringLiteral("c"), c.in(QStringLiteral("@dtCredito"))},
                                      {QStringLiteral("l"), dinheiro(c, QStringLiteral("@vlLiquido"))},
                                      {QStringLiteral("dt"), c.in(QStringLiteral("@dtTarifa"))},
                                      {QStringLiteral("vt"), dinheiro(c, QStringLiteral("@vlTarifa"))},
                                      {QStringLiteral("f"), flag(c, QStringLiteral("@flBoletoPago"))}}).cell(0, 0).toLongLong();
            c.out(QStringLiteral("@idBoletoArquivoRetorno"), id);
            c.setRetorno(1);
        });

    // Settles a boleto still open: 1, or 0 when it was settled already.
    db::ProcRegistry::add(QStringLiteral("SPUbraBoleto_Baixa"),
        {QStringLiteral("@idBoleto"), QStringLiteral("@dtPago"), QStringLiteral("@dtCredito"), QStringLiteral("@vlLiquido"),
         QStringLiteral("@dtTarifa"), QStringLiteral("@vlTarifa"), QStringLiteral("@dtProcessamento"), QStringLiteral("@idUsuarioProcessa")},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral("UPDATE braBoleto SET dtPago = :p, dtCredito = :c, vlLiquido = :l, dtTarifa = :dt, "
                                                   "vlTarifa = :vt, dtProcessamento = :pr, idUsuarioProcessa = :u "
                                                   "WHERE idBoleto = :b AND dtPago IS NULL"),
                                    {{QStringLiteral("p"), c.in(QStringLiteral("@dtPago"))},
                                     {QStringLiteral("c"), c.in(QStringLiteral("@dtCredito"))},
                                     {QStringLiteral("l"), dinheiro(c, QStringLiteral("@vlLiquido"))},
                                     {QStringLiteral("dt"), c.in(QStringLiteral("@dtTarifa"))},
                                     {QStringLiteral("vt"), dinheiro(c, QStringLiteral("@vlTarifa"))},
                                     {QStringLiteral("pr"), c.in(QStringLiteral("@dtProcessamento"))},
                                     {QStringLiteral("u"), chaveOuNula(c, QStringLiteral("@idUsuarioProcessa"))},
                                     {QStringLiteral("b"), chave(c, QStringLiteral("@idBoleto"))}}).rowsAffected;
            c.setRetorno(n == 1 ? 1 : 0);
        });
}

} // namespace database
