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

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using recebiveis::Recusa;

const QString idBanco = u"@idBanco"_s;
const QString nmArquivo = u"@nmArquivo"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString nnArquivo = u"@nnArquivo"_s;
const QString idBoletoArquivoRemessa = u"@idBoletoArquivoRemessa"_s;
const QString dsHash = u"@dsHash"_s;
const QString nnArquivoRetorno = u"@nnArquivoRetorno"_s;
const QString dtGeracao = u"@dtGeracao"_s;
const QString flBoletoPago = u"@flBoletoPago"_s;
const QString dtPago = u"@dtPago"_s;
const QString dtCredito = u"@dtCredito"_s;
const QString vlLiquido = u"@vlLiquido"_s;
const QString cdMovimento = u"@cdMovimento"_s;
const QString cdMovimentoMotivo = u"@cdMovimentoMotivo"_s;
const QString dtTarifa = u"@dtTarifa"_s;
const QString vlTarifa = u"@vlTarifa"_s;
const QString idBoletoArquivoRetorno = u"@idBoletoArquivoRetorno"_s;
const QString flParcial = u"@flParcial"_s;
const QString idUsuarioProcessa = u"@idUsuarioProcessa"_s;
const QString vlLiquidoAnterior = u"@vlLiquidoAnterior"_s;
const QString vlPago = u"@vlPago"_s;
const QString idFatura = u"@idFatura"_s;
const QString vlPagoAnterior = u"@vlPagoAnterior"_s;
const QString nmLoginConectado = u"@nmLoginConectado"_s;

const QString pIdArquivoRemessa = u"@idArquivoRemessa"_s;
const QString pIdArquivoRetorno = u"@idArquivoRetorno"_s;
const QString pIdBoleto = u"@idBoleto"_s;
const QString pIdContaBancaria = u"@idContaBancaria"_s;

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

const QString sqlProximaRemessa =
        u"UPDATE finContaBancaria SET nnUltimoArquivoRemessa = nnUltimoArquivoRemessa + 1 "
        "WHERE idContaBancaria = :c AND idBanco = :b RETURNING nnUltimoArquivoRemessa"_s;
const QString sqlInsereArquivoRemessa =
        u"INSERT INTO finArquivoRemessa (nnArquivo, nmArquivo, idBanco, idContaBancaria, "
        "idUsuario, dtGeracao) VALUES (:n, :nome, :b, :c, :u, ivelo_now()) "
        "RETURNING idArquivoRemessa"_s;

// A new remittance file of an account, numbered by the account.
void SPIfinArquivoRemessa(ProcContext& c) {
    const db::ResultSet n =
            c.exec(sqlProximaRemessa, {{u"c"_s, c.in(pIdContaBancaria)}, {u"b"_s, c.in(idBanco)}});
    if (n.rowCount() != 1)
        Recusa(u"Conta bancária %1 do banco %2 inexistente."_s.arg(c.inInt(pIdContaBancaria))
                       .arg(c.inInt(idBanco)));
    const qint64 numero = n.cell(0, 0).toLongLong();
    const qint64 id = c.exec(sqlInsereArquivoRemessa, {{u"n"_s, numero},
                                                       {u"nome"_s, textoOuNulo(c, nmArquivo)},
                                                       {u"b"_s, c.in(idBanco)},
                                                       {u"c"_s, c.in(pIdContaBancaria)},
                                                       {u"u"_s, c.in(idUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdArquivoRemessa, id);
    c.out(nnArquivo, numero);
    c.setRetorno(id);
}

const QString sqlNomeiaRemessa =
        u"UPDATE finArquivoRemessa SET nmArquivo = :nome WHERE idArquivoRemessa = :a AND "
        "idArquivoRemessa <> 1"_s;

void SPUfinArquivoRemessa_Nome(ProcContext& c) {
    const qint64 n = c.exec(sqlNomeiaRemessa, {{u"nome"_s, textoOuNulo(c, nmArquivo)},
                                               {u"a"_s, c.in(pIdArquivoRemessa)}})
                             .rowsAffected;
    if (n != 1) Recusa(u"Arquivo de remessa %1 inexistente."_s.arg(c.inInt(pIdArquivoRemessa)));
    c.setRetorno(1);
}

const QString sqlPoeBoletoNaRemessa =
        u"UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = :a "
        "WHERE idBoletoArquivoRemessa = :r AND idArquivoRemessa IS NULL AND cdMovimento IN "
        "('01', '02')"_s;

// A pending record goes into the file; one already in a file (another
// workstation's, meanwhile) refuses the whole file.
void SPUfinBoletoArquivoRemessa_ArquivoRemesa(ProcContext& c) {
    const qint64 n = c.exec(sqlPoeBoletoNaRemessa, {{u"a"_s, c.in(pIdArquivoRemessa)},
                                                    {u"r"_s, c.in(idBoletoArquivoRemessa)}})
                             .rowsAffected;
    if (n != 1)
        Recusa(u"O registro de remessa %1 já foi enviado em outro arquivo. Nenhum arquivo foi gerado."_s
                       .arg(c.inInt(idBoletoArquivoRemessa)));
    c.setRetorno(1);
}

const QString sqlInsereArquivoRetorno =
        u"INSERT INTO finArquivoRetorno (idBanco, idContaBancaria, nnArquivoRetorno, "
        "idUsuario, dtGeracao, dtProcessamento, nmArquivo, dsHash) "
        "VALUES (:b, :c, :n, :u, :g, ivelo_now(), :nome, :h) "
        "ON CONFLICT (idContaBancaria, dsHash) DO NOTHING RETURNING idArquivoRetorno"_s;

// A return file of an account, by the digest of its bytes: the same file
// is refused a second time.
void SPIfinArquivoRetorno(ProcContext& c) {
    const QString hash = c.inText(dsHash).trimmed();
    if (hash.isEmpty() || c.inInt(idUsuario) <= 0)
        Recusa(u"Arquivo de retorno sem identificação ou sem usuário."_s);
    // Two workstations reading one file at once: the second waits for
    // the first and then finds the digest taken, never a raw key error.
    const db::ResultSet novo =
            c.exec(sqlInsereArquivoRetorno,
                   {{u"b"_s, c.in(idBanco)},
                    {u"c"_s, c.in(pIdContaBancaria)},
                    {u"n"_s, c.in(nnArquivoRetorno).isNull() ? 0 : c.inInt(nnArquivoRetorno)},
                    {u"u"_s, c.in(idUsuario)},
                    {u"g"_s, c.in(dtGeracao)},
                    {u"nome"_s, textoOuNulo(c, nmArquivo)},
                    {u"h"_s, hash}});
    if (novo.rowCount() != 1) Recusa(retorno::JaProcessado);
    const qint64 id = novo.cell(0, 0).toLongLong();
    c.out(pIdArquivoRetorno, id);
    c.setRetorno(id);
}

const QString sqlInsereOcorrencia =
        u"INSERT INTO finBoletoArquivoRetorno (idBoleto, idArquivoRetorno, cdMovimento, "
        "cdMovimentoMotivo, dtPago, dtCredito, vlLiquido, dtTarifa, vlTarifa, flBoletoPago) "
        "VALUES (:b, :a, :m, :mm, :dp, :dc, :vl, :dt, :vt, :p) "
        "RETURNING idBoletoArquivoRetorno"_s;

void SPIfinBoletoArquivoRetorno(ProcContext& c) {
    const bool pago = c.in(flBoletoPago).toBool();
    if (pago && (c.isNull(dtPago) || c.isNull(dtCredito) || c.isNull(vlLiquido)))
        Recusa(u"Ocorrência paga do boleto %1 sem data ou valor."_s.arg(c.inInt(pIdBoleto)));
    const qint64 id = c.exec(sqlInsereOcorrencia, {{u"b"_s, c.in(pIdBoleto)},
                                                   {u"a"_s, c.in(pIdArquivoRetorno)},
                                                   {u"m"_s, c.inText(cdMovimento)},
                                                   {u"mm"_s, c.in(cdMovimentoMotivo)},
                                                   {u"dp"_s, c.in(dtPago)},
                                                   {u"dc"_s, c.in(dtCredito)},
                                                   {u"vl"_s, dinheiroOuNulo(c, vlLiquido)},
                                                   {u"dt"_s, c.in(dtTarifa)},
                                                   {u"vt"_s, dinheiroOuNulo(c, vlTarifa)},
                                                   {u"p"_s, pago ? 1 : 0}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idBoletoArquivoRetorno, id);
    c.setRetorno(id);
}

const QString sqlLeBoleto = u"SELECT dtPago, flPagoParcial, vlLiquido, vlTarifa "
                            "FROM finBoleto WHERE idBoleto = :b"_s;
const QString sqlBaixaBoleto =
        u"UPDATE finBoleto SET dtPago = :dp, dtCredito = :dc, vlLiquido = :vl, dtTarifa = :dt, "
        "vlTarifa = :vt, dtProcessamento = ivelo_now(), idUsuarioProcessa = :u, flPagoParcial = "
        ":pp "
        "WHERE idBoleto = :b"_s;

// The bank's payment of a boleto. The first settles it (@Retorno 1); a
// boleto paid in part (@flParcial) takes the later payments too, added to
// what it had (@Retorno 2, @vlLiquidoAnterior the amount before); any
// other payment of a settled boleto changes nothing (@Retorno 0).
void SPUfinBoleto_Baixa(ProcContext& c) {
    if (c.isNull(dtPago) || c.isNull(vlLiquido))
        Recusa(u"Baixa do boleto %1 sem data ou valor pago."_s.arg(c.inInt(pIdBoleto)));
    const db::ResultSet b =
            c.exec(sqlLeBoleto + c.dialect().forUpdate(), {{u"b"_s, c.in(pIdBoleto)}});
    if (b.rowCount() != 1) Recusa(u"Boleto %1 inexistente."_s.arg(c.inInt(pIdBoleto)));
    const bool parcial = !c.isNull(flParcial) && c.in(flParcial).toBool();
    const bool aberto = b.cell(0, 0).isNull();
    if (!aberto && b.cell(0, 1).toInt() == 0) {
        c.setRetorno(0);
        return;
    }
    Currency liquido = Currency::fromVariant(c.in(vlLiquido));
    Currency tarifa = c.isNull(vlTarifa) ? Currency() : Currency::fromVariant(c.in(vlTarifa));
    const Currency anterior = aberto ? Currency() : Currency::fromVariant(b.cell(0, 2));
    if (!aberto) {
        liquido += anterior;
        tarifa += Currency::fromVariant(b.cell(0, 3));
    }
    c.exec(sqlBaixaBoleto, {{u"dp"_s, c.in(dtPago)},
                            {u"dc"_s, c.in(dtCredito)},
                            {u"vl"_s, liquido.toVariant()},
                            {u"dt"_s, c.in(dtTarifa)},
                            {u"vt"_s, tarifa.toVariant()},
                            {u"u"_s, c.in(idUsuarioProcessa)},
                            {u"pp"_s, parcial ? 1 : 0},
                            {u"b"_s, c.in(pIdBoleto)}});
    c.out(vlLiquidoAnterior, anterior.toVariant());
    c.setRetorno(aberto ? 1 : 2);
}

const QString sqlLeFatura = u"SELECT vlPago, idFormaPagamentoBaixa, flExcluida "
                            "FROM tbgFatura WHERE idFatura = :f"_s;
const QString sqlBaixaParcela = u"UPDATE tbgFatura SET vlPago = :v, dtPago = :d, idUsuario = :u "
                                "WHERE idFatura = :f"_s;

// The balance of a boleto paid in part reaches its instalment: only when
// the instalment still holds exactly what the boleto's earlier payments
// posted (@vlPagoAnterior, by the boleto method), so a payment made at
// the counter meanwhile is never added to. @Retorno 1 when added, 0 not.
void SPUtbgFatura_SaldoBoleto(ProcContext& c) {
    const Currency saldo = Currency::fromVariant(c.in(vlPago));
    if (c.isNull(dtPago) || saldo <= Currency())
        Recusa(u"Saldo da parcela %1 sem data ou valor."_s.arg(c.inInt(idFatura)));
    const db::ResultSet f =
            c.exec(sqlLeFatura + c.dialect().forUpdate(), {{u"f"_s, c.in(idFatura)}});
    if (f.rowCount() != 1 || f.cell(0, 0).isNull() ||
        f.cell(0, 1).toInt() != FormaPagamentoBoleto || f.cell(0, 2).toInt() != 0 ||
        Currency::fromVariant(f.cell(0, 0)) != Currency::fromVariant(c.in(vlPagoAnterior))) {
        c.setRetorno(0);
        return;
    }
    recebiveis::AtuaComo(c, c.inText(nmLoginConectado));
    c.exec(sqlBaixaParcela, {{u"v"_s, (Currency::fromVariant(f.cell(0, 0)) + saldo).toVariant()},
                             {u"d"_s, c.in(dtPago)},
                             {u"u"_s, c.in(idUsuario)},
                             {u"f"_s, c.in(idFatura)}});
    c.setRetorno(1);
}

} // namespace

void registerFinArquivosBoleto() {
    db::ProcRegistry::add(
            u"SPIfinArquivoRemessa"_s,
            {pIdArquivoRemessa, nnArquivo, nmArquivo, idUsuario, idBanco, pIdContaBancaria},
            SPIfinArquivoRemessa);
    db::ProcRegistry::add(u"SPUfinArquivoRemessa_Nome"_s, {pIdArquivoRemessa, nmArquivo},
                          SPUfinArquivoRemessa_Nome);
    db::ProcRegistry::add(u"SPUfinBoletoArquivoRemessa_ArquivoRemesa"_s,
                          {idBoletoArquivoRemessa, pIdArquivoRemessa},
                          SPUfinBoletoArquivoRemessa_ArquivoRemesa);
    db::ProcRegistry::add(u"SPIfinArquivoRetorno"_s,
                          {pIdArquivoRetorno, idBanco, pIdContaBancaria, nnArquivoRetorno,
                           idUsuario, dtGeracao, nmArquivo, dsHash},
                          SPIfinArquivoRetorno);
    db::ProcRegistry::add(u"SPIfinBoletoArquivoRetorno"_s,
                          {idBoletoArquivoRetorno, pIdBoleto, pIdArquivoRetorno, cdMovimento,
                           cdMovimentoMotivo, dtPago, dtCredito, vlLiquido, dtTarifa, vlTarifa,
                           flBoletoPago},
                          SPIfinBoletoArquivoRetorno);
    db::ProcRegistry::add(u"SPUfinBoleto_Baixa"_s,
                          {pIdBoleto, dtPago, dtCredito, vlLiquido, dtTarifa, vlTarifa,
                           idUsuarioProcessa, flParcial, vlLiquidoAnterior},
                          SPUfinBoleto_Baixa);
    db::ProcRegistry::add(u"SPUtbgFatura_SaldoBoleto"_s,
                          {idFatura, dtPago, vlPago, vlPagoAnterior, idUsuario, nmLoginConectado},
                          SPUtbgFatura_SaldoBoleto);
}

} // namespace database
