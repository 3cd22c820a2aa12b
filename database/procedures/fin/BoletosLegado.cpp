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

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

const QString idParametroEmpresa = u"@idParametroEmpresa"_s;
const QString nmArquivo = u"@nmArquivo"_s;
const QString dtGeracao = u"@dtGeracao"_s;
const QString idUsuarioGeracao = u"@idUsuarioGeracao"_s;
const QString idArquivoRemessa = u"@idArquivoRemessa"_s;
const QString nnArquivoRemessa = u"@nnArquivoRemessa"_s;
const QString idBoletoArquivoRemessa = u"@idBoletoArquivoRemessa"_s;
const QString idBoleto = u"@idBoleto"_s;
const QString dsHash = u"@dsHash"_s;
const QString nnArquivoRetorno = u"@nnArquivoRetorno"_s;
const QString dtProcessamento = u"@dtProcessamento"_s;
const QString idUsuarioProcessa = u"@idUsuarioProcessa"_s;
const QString idArquivoRetorno = u"@idArquivoRetorno"_s;
const QString cdMovimento = u"@cdMovimento"_s;
const QString dtPago = u"@dtPago"_s;
const QString dtCredito = u"@dtCredito"_s;
const QString vlLiquido = u"@vlLiquido"_s;
const QString dtTarifa = u"@dtTarifa"_s;
const QString vlTarifa = u"@vlTarifa"_s;
const QString flBoletoPago = u"@flBoletoPago"_s;
const QString idBoletoArquivoRetorno = u"@idBoletoArquivoRetorno"_s;

QVariant dinheiro(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

const QString sqlExisteConjunto = u"SELECT idParametrosEmpresa FROM tbgParametrosEmpresa "
                                  "WHERE idParametrosEmpresa = :e"_s;
const QString sqlProximaRemessa =
        u"SELECT COALESCE(MAX(nnArquivoRemessa), 0) + 1 FROM braArquivoRemessa "
        "WHERE idParametroEmpresa = :e"_s;
const QString sqlInsereArquivoRemessa =
        u"INSERT INTO braArquivoRemessa (nnArquivoRemessa, nmArquivo, dtGeracao, "
        "idUsuarioGeracao, idParametroEmpresa) VALUES (:n, :nm, :d, :u, :e) "
        "RETURNING idArquivoRemessa"_s;

void SPIbraArquivoRemessa(ProcContext& c) {
    const qint64 empresa = chave(c, idParametroEmpresa);
    const QString nome = texto(c, nmArquivo);
    if (nome.isEmpty() || nome.size() > 15)
        Recusa(u"Nome de arquivo de remessa inválido: '%1'."_s.arg(nome));
    // The company's row is locked: its files are numbered one after the other.
    if (c.exec(sqlExisteConjunto + c.dialect().forUpdate(), {{u"e"_s, empresa}}).rowCount() == 0)
        Recusa(u"Empresa %1 não encontrada."_s.arg(empresa));
    const qint64 numero = c.scalar(sqlProximaRemessa, {{u"e"_s, empresa}}).toLongLong();
    const qint64 id = c.exec(sqlInsereArquivoRemessa, {{u"n"_s, numero},
                                                       {u"nm"_s, nome},
                                                       {u"d"_s, c.in(dtGeracao)},
                                                       {u"u"_s, chave(c, idUsuarioGeracao)},
                                                       {u"e"_s, empresa}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idArquivoRemessa, id);
    c.out(nnArquivoRemessa, numero);
    c.setRetorno(1);
}

const QString sqlPoeBoletoNaRemessa =
        u"UPDATE braBoletoArquivoRemessa SET idArquivoRemessa = :a "
        "WHERE idBoletoArquivoRemessa = :id AND idBoleto = :b AND idArquivoRemessa IS NULL"_s;

void SPUbraBoletoArquivoRemessa(ProcContext& c) {
    const qint64 n = c.exec(sqlPoeBoletoNaRemessa, {{u"a"_s, chave(c, idArquivoRemessa)},
                                                    {u"id"_s, chave(c, idBoletoArquivoRemessa)},
                                                    {u"b"_s, chave(c, idBoleto)}})
                             .rowsAffected;
    if (n != 1)
        Recusa(u"O registro %1 do boleto %2 já foi incluído em outro arquivo de remessa."_s
                       .arg(chave(c, idBoletoArquivoRemessa))
                       .arg(chave(c, idBoleto)));
    c.setRetorno(1);
}

const QString sqlInsereArquivoRetorno =
        u"INSERT INTO braArquivoRetorno (nnArquivoRetorno, idParametroEmpresa, dtGeracao, "
        "dtProcessamento, idUsuarioProcessa, dsHash) VALUES (:n, :e, :g, :p, :u, :h) "
        "ON CONFLICT (idParametroEmpresa, dsHash) DO NOTHING "
        "RETURNING idArquivoRetorno"_s;

// A return file of a company, read once by the digest of its bytes
// (@dsHash): a second run of the same file, even one racing the first
// on another workstation, is refused with the message the user sees.
void SPIbraArquivoRetorno(ProcContext& c) {
    const QString hash = texto(c, dsHash);
    if (hash.isEmpty() || chave(c, idParametroEmpresa) <= 0)
        Recusa(u"Arquivo de retorno sem identificação ou sem empresa."_s);
    const db::ResultSet novo =
            c.exec(sqlInsereArquivoRetorno, {{u"n"_s, chave(c, nnArquivoRetorno)},
                                             {u"e"_s, chave(c, idParametroEmpresa)},
                                             {u"g"_s, c.in(dtGeracao)},
                                             {u"p"_s, c.in(dtProcessamento)},
                                             {u"u"_s, chave(c, idUsuarioProcessa)},
                                             {u"h"_s, hash}});
    if (novo.rowCount() != 1) Recusa(retorno::JaProcessado);
    c.out(idArquivoRetorno, novo.cell(0, 0).toLongLong());
    c.setRetorno(1);
}

const QString sqlInsereOcorrencia =
        u"INSERT INTO braBoletoArquivoRetorno (idBoleto, idArquivoRetorno, cdMovimento, "
        "dtPago, dtCredito, vlLiquido, dtTarifa, vlTarifa, flBoletoPago) "
        "VALUES (:b, :a, :m, :p, :c, :l, :dt, :vt, :f) RETURNING idBoletoArquivoRetorno"_s;

void SPIbraBoletoArquivoRetorno(ProcContext& c) {
    const qint64 id = c.exec(sqlInsereOcorrencia, {{u"b"_s, chave(c, idBoleto)},
                                                   {u"a"_s, chave(c, idArquivoRetorno)},
                                                   {u"m"_s, texto(c, cdMovimento).left(2)},
                                                   {u"p"_s, c.in(dtPago)},
                                                   {u"c"_s, c.in(dtCredito)},
                                                   {u"l"_s, dinheiro(c, vlLiquido)},
                                                   {u"dt"_s, c.in(dtTarifa)},
                                                   {u"vt"_s, dinheiro(c, vlTarifa)},
                                                   {u"f"_s, flag(c, flBoletoPago)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idBoletoArquivoRetorno, id);
    c.setRetorno(1);
}

const QString sqlBaixaBoleto =
        u"UPDATE braBoleto SET dtPago = :p, dtCredito = :c, vlLiquido = :l, dtTarifa = :dt, "
        "vlTarifa = :vt, dtProcessamento = :pr, idUsuarioProcessa = :u "
        "WHERE idBoleto = :b AND dtPago IS NULL"_s;

// Settles a boleto still open: 1, or 0 when it was settled already.
void SPUbraBoleto_Baixa(ProcContext& c) {
    const qint64 n = c.exec(sqlBaixaBoleto, {{u"p"_s, c.in(dtPago)},
                                             {u"c"_s, c.in(dtCredito)},
                                             {u"l"_s, dinheiro(c, vlLiquido)},
                                             {u"dt"_s, c.in(dtTarifa)},
                                             {u"vt"_s, dinheiro(c, vlTarifa)},
                                             {u"pr"_s, c.in(dtProcessamento)},
                                             {u"u"_s, chaveOuNula(c, idUsuarioProcessa)},
                                             {u"b"_s, chave(c, idBoleto)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

} // namespace

void registerFinBoletosLegado() {
    db::ProcRegistry::add(u"SPIbraArquivoRemessa"_s,
                          {idArquivoRemessa, nnArquivoRemessa, nmArquivo, dtGeracao,
                           idUsuarioGeracao, idParametroEmpresa},
                          SPIbraArquivoRemessa);
    db::ProcRegistry::add(u"SPUbraBoletoArquivoRemessa"_s,
                          {idBoletoArquivoRemessa, idBoleto, idArquivoRemessa, cdMovimento,
                           u"@dtMovimento"_s, u"@idUsuarioMovimento"_s},
                          SPUbraBoletoArquivoRemessa);
    db::ProcRegistry::add(u"SPIbraArquivoRetorno"_s,
                          {idArquivoRetorno, nnArquivoRetorno, dtGeracao, dtProcessamento,
                           idUsuarioProcessa, idParametroEmpresa, dsHash},
                          SPIbraArquivoRetorno);
    db::ProcRegistry::add(u"SPIbraBoletoArquivoRetorno"_s,
                          {idBoletoArquivoRetorno, idBoleto, idArquivoRetorno, cdMovimento, dtPago,
                           dtCredito, vlLiquido, dtTarifa, vlTarifa, flBoletoPago},
                          SPIbraBoletoArquivoRetorno);
    db::ProcRegistry::add(u"SPUbraBoleto_Baixa"_s,
                          {idBoleto, dtPago, dtCredito, vlLiquido, dtTarifa, vlTarifa,
                           dtProcessamento, idUsuarioProcessa},
                          SPUbraBoleto_Baixa);
}

} // namespace database
