// Boletos and their remittance queue. The nosso-número is issued here, per
// account, by incrementing the account's counter in its own row; the checks
// that keep a boleto consistent (one standing boleto per instalment, records
// of a file never deleted, a printed or sent boleto never deleted) run here,
// where the rows are written.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using recebiveis::Recusa;

const QString idFatura = u"@idFatura"_s;
const QString idContaBancaria = u"@idContaBancaria"_s;
const QString idBanco = u"@idBanco"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString nnNossoNumero = u"@nnNossoNumero"_s;
const QString flImpresso = u"@flImpresso"_s;
const QString cdMovimento = u"@cdMovimento"_s;
const QString idArquivoRemessa = u"@idArquivoRemessa"_s;
const QString codQrcode = u"@codQrcode"_s;
const QString codUrlQrcode = u"@codUrlQrcode"_s;

const QString pIdBoleto = u"@idBoleto"_s;
const QString pIdBoletoArquivoRemessa = u"@idBoletoArquivoRemessa"_s;

// Largest nosso-número each bank's codes can carry: bank 1 writes eleven
// digits, bank 2 seven (an eighth digit would be cut from its text).
qint64 maiorNossoNumero(qint64 banco) { return banco == 2 ? 9999999LL : 99999999999LL; }

// Columns SPUfinBoleto writes, each from the parameter of the same name.
const QStringList colunasBoleto = {u"dsLocalPagamento"_s,
                                   u"nmCedente"_s,
                                   u"cdCNPJCedente"_s,
                                   u"dsAgenciaCodCedente"_s,
                                   u"cdCedente"_s,
                                   u"dsEnderecoCedente"_s,
                                   u"dtDocumento"_s,
                                   u"nnDocumento"_s,
                                   u"cdEspecieDoc"_s,
                                   u"nnEspecieDoc"_s,
                                   u"cdAceite"_s,
                                   u"dsNossoNumero"_s,
                                   u"cdCarteira"_s,
                                   u"cdEspecie"_s,
                                   u"vlDocumento"_s,
                                   u"dtVencimento"_s,
                                   u"nmSacado"_s,
                                   u"cdCPFSacado"_s,
                                   u"nmEnderecoSacado"_s,
                                   u"nnEnderecoSacado"_s,
                                   u"nmBairroSacado"_s,
                                   u"nmCidadeSacado"_s,
                                   u"cdUFSacado"_s,
                                   u"cdCEPSacado"_s,
                                   u"cdCodBarras"_s,
                                   u"dsLinhaDigitavel"_s,
                                   u"dsInstrucoes1"_s,
                                   u"dsInstrucoes2"_s,
                                   u"dsInstrucoes3"_s,
                                   u"dsInstrucoes4"_s,
                                   u"dsInstrucoes5"_s,
                                   u"dsInstrucoes6"_s,
                                   u"idLojaEmite"_s,
                                   u"idUnidadeEmite"_s,
                                   u"dtPago"_s,
                                   u"dtCredito"_s,
                                   u"vlLiquido"_s,
                                   u"dtTarifa"_s,
                                   u"vlTarifa"_s,
                                   u"dtProcessamento"_s,
                                   u"idUsuarioProcessa"_s,
                                   u"flImpresso"_s,
                                   u"flSacadoPessoaFisica"_s,
                                   u"flPixPendente"_s};

QVariant flagOuNula(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? QVariant() : QVariant(v.toBool() ? 1 : 0);
}

const QString sqlExisteBoleto = u"SELECT 1 FROM finBoleto WHERE idBoleto = :b"_s;

void exigeBoleto(ProcContext& c, qint64 idBoleto) {
    if (c.scalar(sqlExisteBoleto, {{u"b"_s, idBoleto}}).isNull())
        Recusa(u"Boleto %1 inexistente."_s.arg(idBoleto));
}

const QString sqlExisteFatura = u"SELECT idFatura FROM tbgFatura WHERE idFatura = :f"_s;
const QString sqlContaDaParcela =
        u"SELECT C.idContaBancaria, C.idBanco FROM vwFaturaGeracaoBoleto F "
        "INNER JOIN vwContaBancariaLoja C ON C.idLojaConta = F.idLoja "
        "WHERE F.idFatura = :f"_s;
const QString sqlProximoNossoNumero =
        u"UPDATE finContaBancaria SET nnUltimoNossoNumero = nnUltimoNossoNumero + 1 "
        "WHERE idContaBancaria = :c RETURNING nnUltimoNossoNumero"_s;
const QString sqlInsereBoleto =
        u"INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, nnNossoNumero, dtEmissao, "
        "idUsuario) VALUES (:f, :c, :b, :n, ivelo_now(), :u) "
        "RETURNING idBoleto"_s;

// A new boleto of an instalment with the next nosso-número of the account.
void SPIfinBoleto_nnNossoNumero(ProcContext& c) {
    const qint64 fatura = chave(c, idFatura);
    const qint64 conta = chave(c, idContaBancaria);
    const qint64 banco = chave(c, idBanco);
    // The instalment's row is locked so two workstations cannot both
    // find it without a boleto.
    const db::ResultSet f = c.exec(sqlExisteFatura + c.dialect().forUpdate(), {{u"f"_s, fatura}});
    if (f.rowCount() != 1) Recusa(u"Parcela %1 inexistente."_s.arg(fatura));
    const db::ResultSet oferta = c.exec(sqlContaDaParcela, {{u"f"_s, fatura}});
    if (oferta.rowCount() != 1)
        Recusa(u"A parcela %1 não pode receber boleto: está paga, excluída, já tem boleto ou a loja não tem conta bancária."_s
                       .arg(fatura));
    if (oferta.cell(0, 0).toLongLong() != conta || oferta.cell(0, 1).toLongLong() != banco)
        Recusa(u"A conta bancária informada não é a da loja da parcela %1."_s.arg(fatura));
    const db::ResultSet n = c.exec(sqlProximoNossoNumero, {{u"c"_s, conta}});
    const qint64 nosso = n.cell(0, 0).toLongLong();
    if (nosso > maiorNossoNumero(banco))
        Recusa(u"A numeração de boletos da conta bancária se esgotou (nosso-número %1)."_s.arg(
                nosso));
    const qint64 id = c.exec(sqlInsereBoleto, {{u"f"_s, fatura},
                                               {u"c"_s, conta},
                                               {u"b"_s, banco},
                                               {u"n"_s, nosso},
                                               {u"u"_s, chaveOuNula(c, idUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdBoleto, id);
    c.out(nnNossoNumero, QString::number(nosso));
    c.setRetorno(id);
}

const QString sqlPedeVerificacaoPix =
        u"UPDATE finBoleto SET flPixVerificar = 1 WHERE idBoleto = :b AND flPixPendente = 1"_s;

// A PIX boleto still waiting whose registration the bank may hold all
// the same: kept for someone to check with the bank.
void SPUfinBoleto_PixVerificar(ProcContext& c) {
    const qint64 id = chave(c, pIdBoleto);
    const qint64 n = c.exec(sqlPedeVerificacaoPix, {{u"b"_s, id}}).rowsAffected;
    if (n != 1) Recusa(u"Boleto PIX %1 inexistente ou já registrado."_s.arg(id));
    c.setRetorno(id);
}

const QString sqlAlteraImpresso = u"UPDATE finBoleto SET flImpresso = :i WHERE idBoleto = :b"_s;

void SPUfinBoleto_flImpresso(ProcContext& c) {
    const qint64 id = chave(c, pIdBoleto);
    const qint64 n = c.exec(sqlAlteraImpresso, {{u"i"_s, flag(c, flImpresso, 1)}, {u"b"_s, id}})
                             .rowsAffected;
    if (n != 1) Recusa(u"Boleto %1 inexistente."_s.arg(id));
    c.setRetorno(id);
}

const QString sqlLeSituacaoDoBoleto =
        u"SELECT flImpresso, flPixVerificar FROM finBoleto WHERE idBoleto = :b"_s;
const QString sqlBoletoEmRemessa = u"SELECT 1 FROM finBoletoArquivoRemessa WHERE idBoleto = :b"_s;
const QString sqlExcluiBoleto = u"DELETE FROM finBoleto WHERE idBoleto = :b"_s;

// A boleto is deleted only while the bank has never been told of it:
// never printed, no record in any queue or file, not marked as one the
// bank may hold.
void SPDfinBoleto(ProcContext& c) {
    const qint64 id = chave(c, pIdBoleto);
    const db::ResultSet b = c.exec(sqlLeSituacaoDoBoleto + c.dialect().forUpdate(), {{u"b"_s, id}});
    if (b.rowCount() == 0) Recusa(u"Boleto %1 inexistente."_s.arg(id));
    if (b.cell(0, 0).toInt() != 0)
        Recusa(u"O boleto %1 já foi impresso e não pode ser excluído."_s.arg(id));
    if (b.cell(0, 1).toInt() != 0)
        Recusa(u"O boleto %1 pode estar registrado no banco (marcado para verificação) e não pode ser excluído."_s
                       .arg(id));
    if (!c.scalar(sqlBoletoEmRemessa + db::Dialect::limit(1), {{u"b"_s, id}}).isNull())
        Recusa(u"O boleto %1 tem registro para o banco e não pode ser excluído."_s.arg(id));
    c.exec(sqlExcluiBoleto, {{u"b"_s, id}});
    c.setRetorno(id);
}

const QString sqlInsereRemessaDoBoleto =
        u"INSERT INTO finBoletoArquivoRemessa (idBoleto, idArquivoRemessa, cdMovimento, "
        "idUsuario, dtRegistro) VALUES (:b, :a, :m, :u, ivelo_now()) "
        "RETURNING idBoletoArquivoRemessa"_s;

// A record for the bank: "01" and "02" wait for a file; "PX" is sent (file 1).
void SPIfinBoletoArquivoRemessa(ProcContext& c) {
    const qint64 boleto = chave(c, pIdBoleto);
    const QString movimento = texto(c, cdMovimento);
    const QVariant arquivo = chaveOuNula(c, idArquivoRemessa);
    const qint64 usuario = chave(c, idUsuario);
    if (movimento != QLatin1String("01") && movimento != QLatin1String("02") &&
        movimento != QLatin1String("PX"))
        Recusa(u"Movimento de remessa inválido: %1."_s.arg(movimento));
    if ((movimento == QLatin1String("PX")) != (arquivo.isValid() && arquivo.toLongLong() == 1))
        Recusa(u"Somente o registro PIX é gravado como já enviado."_s);
    if (usuario <= 0) Recusa(u"Informe o usuário do registro de remessa."_s);
    exigeBoleto(c, boleto);
    const qint64 id =
            c.exec(sqlInsereRemessaDoBoleto,
                   {{u"b"_s, boleto}, {u"a"_s, arquivo}, {u"m"_s, movimento}, {u"u"_s, usuario}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(pIdBoletoArquivoRemessa, id);
    c.setRetorno(id);
}

const QString sqlExcluiRemessaPendente =
        u"DELETE FROM finBoletoArquivoRemessa WHERE idBoletoArquivoRemessa = :r AND "
        "idArquivoRemessa IS NULL"_s;

// Only a record still waiting for its file may go.
void SPDfinBoletoArquivoRemessa(ProcContext& c) {
    const qint64 id = chave(c, pIdBoletoArquivoRemessa);
    const qint64 n = c.exec(sqlExcluiRemessaPendente, {{u"r"_s, id}}).rowsAffected;
    if (n != 1) Recusa(u"O registro de remessa %1 não está pendente."_s.arg(id));
    c.setRetorno(id);
}

const QString sqlNumeroEParcela =
        u"SELECT nnNossoNumero, idFatura FROM finBoleto WHERE idBoleto = :b"_s;
const QString sqlAlteraBoleto = u"UPDATE finBoleto SET %1 WHERE idBoleto = :id"_s;
const QString sqlGravaPix =
        u"UPDATE finBoleto SET codQrcode = :q, codUrlQrcode = :u, flPixPendente = 0, "
        "flPixVerificar = 0 WHERE idBoleto = :b"_s;

// The codes and printed data of a boleto issued by SPIfinBoleto_nnNossoNumero.
void SPUfinBoleto(ProcContext& c) {
    const qint64 id = chave(c, pIdBoleto);
    const db::ResultSet atual = c.exec(sqlNumeroEParcela, {{u"b"_s, id}});
    if (atual.rowCount() != 1) Recusa(u"Boleto %1 inexistente."_s.arg(id));
    // The number and the instalment are the database's: a caller may
    // repeat them, never change them.
    if (!c.isNull(nnNossoNumero) &&
        c.in(nnNossoNumero).toString().toLongLong() != atual.cell(0, 0).toLongLong())
        Recusa(u"O nosso-número do boleto %1 não pode ser alterado."_s.arg(id));
    if (!c.isNull(idFatura) && chave(c, idFatura) != atual.cell(0, 1).toLongLong())
        Recusa(u"A parcela do boleto %1 não pode ser alterada."_s.arg(id));
    QStringList sets;
    db::Params p;
    for (const QString& col : colunasBoleto) {
        const QString param = QLatin1Char('@') + col;
        sets << col + u" = :"_s + col;
        QVariant v = c.in(param);
        if (col.startsWith(QLatin1String("fl")))
            v = flagOuNula(c, param);
        else if (col == QLatin1String("idUnidadeEmite") || col == QLatin1String("idLojaEmite") ||
                 col == QLatin1String("idUsuarioProcessa"))
            v = chaveOuNula(c, param);
        else if (v.typeId() == QMetaType::QString)
            v = textoOuNulo(c, param);
        p.ParamByName(col).Value = v;
    }
    // Unset flags keep their column default.
    sets.removeAll(u"flImpresso = :flImpresso"_s);
    sets.removeAll(u"flPixPendente = :flPixPendente"_s);
    sets << u"flImpresso = COALESCE(:flImpresso, flImpresso)"_s
         << u"flPixPendente = COALESCE(:flPixPendente, flPixPendente)"_s;
    c.exec(sqlAlteraBoleto.arg(sets.join(u", "_s)), p, {{u"id"_s, id}});
    c.setRetorno(id);
}

QStringList parametrosBoleto() {
    QStringList params{pIdBoleto, nnNossoNumero, idFatura};
    for (const QString& col : colunasBoleto) params << QLatin1Char('@') + col;
    return params;
}

// What the PIX service answered, kept whole: the boleto is registered
// (and no longer waits for a verification).
void SPUfinBoleto_PIX(ProcContext& c) {
    const qint64 id = chave(c, pIdBoleto);
    const QString qr = texto(c, codQrcode);
    if (qr.isEmpty()) Recusa(u"Boleto/PIX não foi gerado! codQrcode vazio!"_s);
    const QString url = texto(c, codUrlQrcode);
    const qint64 n = c.exec(sqlGravaPix, {{u"q"_s, qr},
                                          {u"u"_s, url.isEmpty() ? QVariant() : QVariant(url)},
                                          {u"b"_s, id}})
                             .rowsAffected;
    if (n != 1) Recusa(u"Boleto %1 inexistente."_s.arg(id));
    c.setRetorno(id);
}

} // namespace

void registerFinBoleto() {
    db::ProcRegistry::add(u"SPIfinBoleto_nnNossoNumero"_s,
                          {pIdBoleto, nnNossoNumero, idFatura, idContaBancaria, idBanco, idUsuario},
                          SPIfinBoleto_nnNossoNumero);
    db::ProcRegistry::add(u"SPUfinBoleto"_s, parametrosBoleto(), SPUfinBoleto);
    db::ProcRegistry::add(u"SPUfinBoleto_PIX"_s, {pIdBoleto, codQrcode, codUrlQrcode},
                          SPUfinBoleto_PIX);
    db::ProcRegistry::add(u"SPUfinBoleto_PixVerificar"_s, {pIdBoleto}, SPUfinBoleto_PixVerificar);
    db::ProcRegistry::add(u"SPUfinBoleto_flImpresso"_s, {pIdBoleto, flImpresso},
                          SPUfinBoleto_flImpresso);
    db::ProcRegistry::add(u"SPDfinBoleto"_s, {pIdBoleto}, SPDfinBoleto);
    db::ProcRegistry::add(
            u"SPIfinBoletoArquivoRemessa"_s,
            {pIdBoletoArquivoRemessa, pIdBoleto, idArquivoRemessa, cdMovimento, idUsuario},
            SPIfinBoletoArquivoRemessa);
    db::ProcRegistry::add(u"SPDfinBoletoArquivoRemessa"_s, {pIdBoletoArquivoRemessa},
                          SPDfinBoletoArquivoRemessa);
}

} // namespace database
