// The NF-e as the back office composes it: the note's header, items and
// referenced document while it is not sent, its number at the first send,
// its link to a sale, and its stock movements removed with its cancellation.
// A note that left for the gateway (a situation, an emission date or a gateway
// id) is never changed or deleted here: the checks run where the rows are
// written, whatever the screen showed.
#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
using recebiveis::Recusa;

const QString pIdNFe = u"@idNFe"_s;
const QString pChNFe = u"@chNFe"_s;
const QString pIdCFOP = u"@idCFOP"_s;
const QString pDsOperacao = u"@dsOperacao"_s;
const QString pDsInfAdicionais = u"@dsInfAdicionais"_s;
const QString pIdEmitente = u"@idEmitente"_s;
const QString pIdDestinatario = u"@idDestinatario"_s;
const QString pVlFrete = u"@vlFrete"_s;
const QString pVlSeguro = u"@vlSeguro"_s;
const QString pVlDesconto = u"@vlDesconto"_s;
const QString pVlOutrosCustos = u"@vlOutrosCustos"_s;
const QString pVlTotalNota = u"@vlTotalNota"_s;
const QString pIdTransportadora = u"@idTransportadora"_s;
const QString pFlSaida = u"@flSaida"_s;
const QString pIdUsuario = u"@idUsuario"_s;
const QString pIdModalidadeFrete = u"@idModalidadeFrete"_s;
const QString pIdTipoFormaPagamento = u"@idTipoFormaPagamento"_s;

const QString pIdProdutoNFe = u"@idProdutoNFe"_s;
const QString pIdProdutoLoja = u"@idProdutoLoja"_s;
const QString pQtProduto = u"@qtProduto"_s;
const QString pVlProduto = u"@vlProduto"_s;
const QString pAliqIPI = u"@aliqIPI"_s;
const QString pVlIPI = u"@vlIPI"_s;
const QString pAliqICMS = u"@aliqICMS"_s;
const QString pVlICMS = u"@vlICMS"_s;
const QString pCdEnqIPI = u"@cdEnqIPI"_s;
const QString pIdCSTIPI = u"@idCSTIPI"_s;
const QString pVlBaseICMS = u"@vlBaseICMS"_s;
const QString pVBCST = u"@vBCST"_s;
const QString pPICMSST = u"@pICMSST"_s;
const QString pVICMSST = u"@vICMSST"_s;
const QString pModBCST = u"@modBCST"_s;
const QString pPMVAST = u"@pMVAST"_s;

const QString pIdNotaFiscalEletronica = u"@idNotaFiscalEletronica"_s;
const QString pVlCreditoGerado = u"@vlCreditoGerado"_s;
const QString pIdCFe = u"@idCFe"_s;
const QString pIdNota = u"@idNota"_s;
const QString pIdNFC = u"@idNFC"_s;

const QString pIdVenda = u"@idVenda"_s;
const QString pNmLogin = u"@nmLogin"_s;

// Money to the cent (half away from zero, as a NUMERIC(15,2) column keeps it
// on either engine); Null stays Null.
QVariant dinheiro(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    if (v.isNull() || v.toString().trimmed().isEmpty()) return {};
    return Currency::fromVariant(v).roundedToCents().toPlainString(2);
}

// A rate or base with its four decimals; Null stays Null.
QVariant taxa(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    if (v.isNull() || v.toString().trimmed().isEmpty()) return {};
    return Currency::fromVariant(v).toPlainString(4);
}

QVariant inteiroOuNulo(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    if (v.isNull() || v.toString().trimmed().isEmpty()) return {};
    return v.toLongLong();
}

const QString sqlLeNota = u"SELECT COALESCE(idSituacaoNFe, 0), dtEmissao, dsIDNota "
                          "FROM fisNotaFiscalEletronica WHERE idNFe = :n"_s;

// The note locked for this write, refused when it does not exist or already
// went to the gateway.
void travaNaoEnviada(ProcContext& c, qint64 idNFe) {
    const db::ResultSet r = c.exec(sqlLeNota + c.dialect().forUpdate(), {{u"n"_s, idNFe}});
    if (r.rowCount() == 0) Recusa(u"A NFe %1 não existe."_s.arg(idNFe));
    const bool enviada = r.cell(0, 0).toInt() != 0 || !r.cell(0, 1).isNull() ||
                         !r.cell(0, 2).toString().trimmed().isEmpty();
    if (enviada) Recusa(u"A NFe já foi enviada e não pode ser alterada."_s);
}

const QString sqlCFOPAtivo = u"SELECT idCFOP FROM fisCFOP WHERE idCFOP = :c AND flDesativado = 0"_s;
const QString sqlLojaDoEmitente = u"SELECT MIN(idLoja) FROM tbgLoja WHERE idPessoaJuridica = :e"_s;
const QString sqlExistePessoa = u"SELECT idPessoa FROM tbgPessoa WHERE idPessoa = :d"_s;

// The parties and CFOP a header names must exist: the emitter is a store of
// the chain, the CFOP is active.
void validaCabecalho(ProcContext& c) {
    const qint64 cfop = chave(c, pIdCFOP);
    if (cfop <= 0 || c.scalar(sqlCFOPAtivo, {{u"c"_s, cfop}}).isNull())
        Recusa(u"CFOP inexistente ou desativado."_s);
    if (c.scalar(sqlLojaDoEmitente, {{u"e"_s, chave(c, pIdEmitente)}}).isNull())
        Recusa(u"O emitente da NFe não é uma loja."_s);
    if (c.scalar(sqlExistePessoa, {{u"d"_s, chave(c, pIdDestinatario)}}).isNull())
        Recusa(u"O destinatário da NFe não existe."_s);
}

const QString sqlMovimentosDaNota = u"SELECT idMovimento, idTipoMovimento FROM estMovimento "
                                    "WHERE idNFe = :n ORDER BY idMovimento"_s;

// The stock movements of a note undone (what their lines did to the stock
// given back) and removed, by a user (@idUsuario) holding each one's
// operation; how many there were.
qint64 removeMovimentos(ProcContext& c, qint64 idNFe) {
    const db::ResultSet movimentos =
            c.exec(sqlMovimentosDaNota + c.dialect().forUpdate(), {{u"n"_s, idNFe}});
    QList<qint64> ids;
    const bool notaDeVenda = estoque::NotaDeVenda(c, idNFe);
    for (int i = 0; i < movimentos.rowCount(); ++i) {
        estoque::exigeOperacaoDoMovimento(
                c, chaveOuNula(c, pIdUsuario), movimentos.cell(i, 1).toInt(),
                u"desfazer o movimento %1"_s.arg(movimentos.cell(i, 0).toLongLong()), {}, {},
                notaDeVenda);
        ids << movimentos.cell(i, 0).toLongLong();
    }
    estoque::desfazMovimentos(c, ids);
    return ids.size();
}

const QString sqlSoltaVendas = u"UPDATE tbgVenda SET idNFe = NULL WHERE idNFe = :n"_s;
const QString sqlExcluiProdutos = u"DELETE FROM fisProdutoNFe WHERE idNFe = :n"_s;
const QString sqlExcluiDocumentos = u"DELETE FROM fisDocReferenciadoNFe WHERE idNFe = :n"_s;
const QString sqlExcluiNota = u"DELETE FROM fisNotaFiscalEletronica WHERE idNFe = :n"_s;

// An unsent note with everything that hangs on it: items, referenced
// document, its link to a sale, and stock movements generated for it
// (their units given back, for a user (@idUsuario) holding their
// operation), so nothing is left pointing at it.
void SPDfisNotaFiscalEletronica(ProcContext& c) {
    const qint64 id = chave(c, pIdNFe);
    travaNaoEnviada(c, id);
    removeMovimentos(c, id);
    const std::initializer_list<std::pair<QString, QVariant>> n{{u"n"_s, id}};
    c.exec(sqlSoltaVendas, n);
    c.exec(sqlExcluiProdutos, n);
    c.exec(sqlExcluiDocumentos, n);
    c.setRetorno(c.exec(sqlExcluiNota, n).rowsAffected == 1 ? 1 : 0);
}

const QString sqlLinhaDaLojaEmitente =
        u"SELECT PL.idProdutoLoja FROM estProdutoLoja PL INNER "
        "JOIN tbgLoja L ON L.idLoja = PL.idLoja INNER JOIN fisNotaFiscalEletronica NF "
        "ON NF.idEmitente = L.idPessoaJuridica WHERE PL.idProdutoLoja = :pl AND NF.idNFe = :n"_s;
const QString sqlContaProdutos = u"SELECT COUNT(*) FROM fisProdutoNFe WHERE idNFe = :n"_s;
const QString sqlInsereProduto =
        u"INSERT INTO fisProdutoNFe (idNFe, idProdutoLoja, nnItem, qtProduto, vlProduto, "
        "vlDesconto, vlFrete, vlOutrosCustos, aliqICMS, vlBaseICMS, vlICMS, idCSTIPI, "
        "cdEnqIPI, aliqIPI, vlIPI, modBCST, pMVAST, vBCST, pICMSST, vICMSST) "
        "VALUES (:n, :pl, :item, :qt, :vl, :desc, :frete, :outros, :aicms, :base, :vicms, "
        ":cst, :enq, :aipi, :vipi, :mod, :mva, :bcst, :pst, :vst) "
        "RETURNING idProdutoNFe"_s;

// One item of an unsent note, numbered after the note's last. The stock
// row must be of the emitting store: the movement takes its units there.
void SPIfisProdutoNFe(ProcContext& c) {
    const qint64 nota = chave(c, pIdNFe);
    travaNaoEnviada(c, nota);
    const QVariant daLoja =
            c.scalar(sqlLinhaDaLojaEmitente, {{u"pl"_s, chave(c, pIdProdutoLoja)}, {u"n"_s, nota}});
    if (daLoja.isNull()) Recusa(u"O produto não é do estoque da loja emitente."_s);
    const Currency qt = Currency::fromVariant(c.in(pQtProduto));
    if (qt <= Currency()) Recusa(u"Quantidade do produto inválida."_s);
    if (Currency::fromVariant(c.in(pVlProduto)) <= Currency())
        Recusa(u"Valor do produto inválido."_s);
    const QString enquadramento = texto(c, pCdEnqIPI);
    for (QChar ch : enquadramento)
        if (!ch.isDigit()) Recusa(u"Enquadramento do IPI inválido: %1"_s.arg(enquadramento));
    const qint64 item = c.scalar(sqlContaProdutos, {{u"n"_s, nota}}).toLongLong() + 1;
    const qint64 id = c.exec(sqlInsereProduto,
                             {{u"n"_s, nota},
                              {u"pl"_s, daLoja},
                              {u"item"_s, item},
                              {u"qt"_s, qt.toPlainString(4)},
                              {u"vl"_s, dinheiro(c, pVlProduto)},
                              {u"desc"_s, dinheiro(c, pVlDesconto)},
                              {u"frete"_s, dinheiro(c, pVlFrete)},
                              {u"outros"_s, dinheiro(c, pVlOutrosCustos)},
                              {u"aicms"_s, taxa(c, pAliqICMS)},
                              {u"base"_s, dinheiro(c, pVlBaseICMS)},
                              {u"vicms"_s, dinheiro(c, pVlICMS)},
                              {u"cst"_s, chaveOuNula(c, pIdCSTIPI)},
                              {u"enq"_s, enquadramento.isEmpty() ? QVariant()
                                                                 : QVariant(enquadramento.left(3))},
                              {u"aipi"_s, taxa(c, pAliqIPI)},
                              {u"vipi"_s, dinheiro(c, pVlIPI)},
                              {u"mod"_s, inteiroOuNulo(c, pModBCST)},
                              {u"mva"_s, taxa(c, pPMVAST)},
                              {u"bcst"_s, dinheiro(c, pVBCST)},
                              {u"pst"_s, taxa(c, pPICMSST)},
                              {u"vst"_s, dinheiro(c, pVICMSST)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdProdutoNFe, id);
    c.setRetorno(1);
}

void SPdfisProdutoNFe(ProcContext& c) {
    const qint64 nota = chave(c, pIdNFe);
    travaNaoEnviada(c, nota);
    c.setRetorno(c.exec(sqlExcluiProdutos, {{u"n"_s, nota}}).rowsAffected);
}

const QString sqlChaveDoDocumento =
        u"SELECT MIN(chDoc) FROM vwChaveDocumento WHERE cdTipo = :t AND idDoc = :d"_s;
const QString sqlInsereDocumento =
        u"INSERT INTO fisDocReferenciadoNFe (idNFe, chDoc, cdTipo, idDoc, vlCreditoGerado) "
        "VALUES (:n, :ch, :t, :d, :cr)"_s;

// The document a return refers to, by its kind's parameter: a CF-e, a
// supplier note, an NFC-e or an NF-e of the chain, with its key as the
// chain recorded it. Replaces the note's earlier one.
void SPIfisDocumentoReferenciado(ProcContext& c) {
    const qint64 nota = chave(c, pIdNotaFiscalEletronica);
    travaNaoEnviada(c, nota);
    int tipo = 0;
    qint64 doc = 0;
    const std::pair<int, QString> tipos[] = {{1, pIdCFe}, {2, pIdNota}, {3, pIdNFC}, {4, pIdNFe}};
    for (const auto& [t, p] : tipos)
        if (chave(c, p) > 0) {
            if (tipo != 0) Recusa(u"Informe um único documento referenciado."_s);
            tipo = t;
            doc = chave(c, p);
        }
    const QVariant chaveDoc = c.scalar(sqlChaveDoDocumento, {{u"t"_s, tipo}, {u"d"_s, doc}});
    if (chaveDoc.isNull()) Recusa(u"Documento referenciado não localizado."_s);
    c.exec(sqlExcluiDocumentos, {{u"n"_s, nota}});
    c.exec(sqlInsereDocumento, {{u"n"_s, nota},
                                {u"ch"_s, chaveDoc},
                                {u"t"_s, tipo},
                                {u"d"_s, doc},
                                {u"cr"_s, dinheiro(c, pVlCreditoGerado)}});
    c.setRetorno(1);
}

void SPDfisDocumentoReferenciado(ProcContext& c) {
    const qint64 nota = chave(c, pIdNotaFiscalEletronica);
    travaNaoEnviada(c, nota);
    c.exec(sqlExcluiDocumentos, {{u"n"_s, nota}});
    c.setRetorno(1);
}

const QString sqlNotaDaVenda = u"SELECT V.idNFe, COALESCE(NF.idSituacaoNFe, 0) "
                               "FROM tbgVenda V LEFT JOIN fisNotaFiscalEletronica NF "
                               "ON NF.idNFe = V.idNFe WHERE V.idVenda = :v"_s;
const QString sqlLigaVendaANota = u"UPDATE tbgVenda SET idNFe = :n WHERE idVenda = :v"_s;

// The NF-e of a sale. A sale keeps one live NF-e: a second one is refused
// while the first is not cancelled, voided or rejected.
void SPUVenda_NtoaFiscal(ProcContext& c) {
    const qint64 venda = chave(c, pIdVenda);
    const db::ResultSet atual = c.exec(sqlNotaDaVenda, {{u"v"_s, venda}});
    if (atual.rowCount() == 0) Recusa(u"Venda não encontrada."_s);
    if (!atual.cell(0, 0).isNull() && atual.cell(0, 0).toLongLong() != chave(c, pIdNFe)) {
        const int situacao = atual.cell(0, 1).toInt();
        if (situacao != 2 && situacao != 5 && situacao != 6)
            Recusa(u"A venda já possui uma NF-e."_s);
    }
    recebiveis::AtuaComo(c, texto(c, pNmLogin));
    const qint64 n =
            c.exec(sqlLigaVendaANota, {{u"n"_s, chave(c, pIdNFe)}, {u"v"_s, venda}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

const QString sqlNumeroELojaDaNota =
        u"SELECT cdNFE, (SELECT MIN(L.idLoja) FROM tbgLoja L "
        "WHERE L.idPessoaJuridica = NF.idEmitente) FROM fisNotaFiscalEletronica NF "
        "WHERE idNFe = :n"_s;
const QString sqlMarcaENotas =
        u"UPDATE fisNotaFiscalEletronica SET flENotas = 1 WHERE idNFe = :n"_s;
const QString sqlNumeracaoDaLoja = u"SELECT cdProximaNFe, cdUltimaNFe, cdSerie "
                                   "FROM tbgLoja WHERE idLoja = :l"_s;
const QString sqlAvancaNumeracao = u"UPDATE tbgLoja SET cdUltimaNFe = :u, cdProximaNFe = :p "
                                   "WHERE idLoja = :l"_s;
const QString sqlNumeraNota =
        u"UPDATE fisNotaFiscalEletronica SET cdNFE = :c, cdSerie = COALESCE(cdSerie, :s) "
        "WHERE idNFe = :n"_s;

// The number of a note, taken from its store's numbering the first time
// the note is sent (a note never sent uses none); the series too. The
// note is marked as sent through eNotas. @Retorno is the number.
void SPUfisNotaFiscalEletronica_Numero(ProcContext& c) {
    const qint64 nota = chave(c, pIdNFe);
    const db::ResultSet r =
            c.exec(sqlNumeroELojaDaNota + c.dialect().forUpdate(), {{u"n"_s, nota}});
    if (r.rowCount() == 0) Recusa(u"A NFe %1 não existe."_s.arg(nota));
    const QString atual = r.cell(0, 0).toString().trimmed();
    c.exec(sqlMarcaENotas, {{u"n"_s, nota}});
    if (!atual.isEmpty()) {
        c.setRetorno(atual.toLongLong());
        return;
    }
    const qint64 loja = r.cell(0, 1).toLongLong();
    const db::ResultSet l = c.exec(sqlNumeracaoDaLoja + c.dialect().forUpdate(), {{u"l"_s, loja}});
    if (l.rowCount() == 0 || (l.cell(0, 0).isNull() && l.cell(0, 1).isNull()))
        Recusa(u"A loja emitente não tem a numeração da NF-e configurada."_s);
    const qint64 numero =
            l.cell(0, 0).isNull() ? l.cell(0, 1).toLongLong() + 1 : l.cell(0, 0).toLongLong();
    c.exec(sqlAvancaNumeracao, {{u"u"_s, numero}, {u"p"_s, numero + 1}, {u"l"_s, loja}});
    c.exec(sqlNumeraNota,
           {{u"c"_s, QString::number(numero)},
            {u"s"_s, l.cell(0, 2).toString().trimmed().isEmpty() ? QVariant() : l.cell(0, 2)},
            {u"n"_s, nota}});
    c.setRetorno(numero);
}

const QString sqlDataCancelamento =
        u"UPDATE fisNotaFiscalEletronica SET dtCancelamento = COALESCE(dtCancelamento, "_s;

// A note cancelled at SEFAZ: its cancellation date and the removal of
// its stock movements (their units given back, for a user (@idUsuario)
// holding their operation). Run again after a failure, it finishes what is left; @Retorno is the movements removed.
void SPUfisNotaFiscalEletronica_DataCancelamento_RemoveMovimentos(ProcContext& c) {
    const qint64 nota = chave(c, pIdNFe);
    const qint64 n = c.exec(sqlDataCancelamento + c.dialect().now() + u") WHERE idNFe = :n"_s,
                            {{u"n"_s, nota}})
                             .rowsAffected;
    if (n != 1) Recusa(u"A NFe %1 não existe."_s.arg(nota));
    c.setRetorno(removeMovimentos(c, nota));
}

const QStringList parametrosCabecalho{
        pIdCFOP,      pDsInfAdicionais,  pIdEmitente,           pIdDestinatario,
        pVlFrete,     pVlSeguro,         pVlDesconto,           pVlOutrosCustos,
        pVlTotalNota, pIdTransportadora, pIdTipoFormaPagamento, pIdModalidadeFrete};

// The header's values, written alike by the insert and the update.
db::Params valoresCabecalho(ProcContext& c) {
    return {{u"cfop"_s, chave(c, pIdCFOP)},
            {u"inf"_s, textoOuNulo(c, pDsInfAdicionais).isNull()
                               ? QVariant()
                               : QVariant(texto(c, pDsInfAdicionais).left(2000))},
            {u"emit"_s, chave(c, pIdEmitente)},
            {u"dest"_s, chave(c, pIdDestinatario)},
            {u"frete"_s, dinheiro(c, pVlFrete)},
            {u"seguro"_s, dinheiro(c, pVlSeguro)},
            {u"desc"_s, dinheiro(c, pVlDesconto)},
            {u"outros"_s, dinheiro(c, pVlOutrosCustos)},
            {u"total"_s, dinheiro(c, pVlTotalNota)},
            {u"transp"_s, chaveOuNula(c, pIdTransportadora)},
            {u"forma"_s, chaveOuNula(c, pIdTipoFormaPagamento)},
            {u"mod"_s, chaveOuNula(c, pIdModalidadeFrete)}};
}

const QString sqlInsereNota =
        u"INSERT INTO fisNotaFiscalEletronica (chNFE, idCFOP, dsOperacao, dsInfAdicionais, "
        "idEmitente, idDestinatario, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, "
        "vlTotalNota, idTransportadora, flSaida, idUsuario, idModalidadeFrete, idTipoForma, "
        "dtRegistro) VALUES (:ch, :cfop, :op, :inf, :emit, :dest, :frete, :seguro, :desc, "
        ":outros, :total, :transp, :saida, :usuario, :mod, :forma, "_s;

// A new unsent note; @idNFe and @Retorno 1.
void SPIfisNotaFiscalEletronica(ProcContext& c) {
    validaCabecalho(c);
    const db::Params v = valoresCabecalho(c);
    const QString sql = sqlInsereNota + c.dialect().now() + u") RETURNING idNFe"_s;
    const qint64 id = c.exec(sql, v,
                             {{u"op"_s, texto(c, pDsOperacao).left(250)},
                              {u"saida"_s, flag(c, pFlSaida, 1)},
                              {u"usuario"_s, chaveOuNula(c, pIdUsuario)},
                              {u"ch"_s, textoOuNulo(c, pChNFe)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdNFe, id);
    c.setRetorno(1);
}

const QString sqlAlteraCabecalho =
        u"UPDATE fisNotaFiscalEletronica SET idCFOP = :cfop, dsInfAdicionais = :inf, "
        "idEmitente = :emit, idDestinatario = :dest, vlFrete = :frete, vlSeguro = :seguro, "
        "vlDesconto = :desc, vlOutrosCustos = :outros, vlTotalNota = :total, idTransportadora = "
        ":transp, idTipoForma = :forma, idModalidadeFrete = :mod "
        "WHERE idNFe = :id"_s;

// The header of an unsent note; the operation text, the type and the user stay.
void SPUfisNFE_Configuracao(ProcContext& c) {
    const qint64 id = chave(c, pIdNFe);
    travaNaoEnviada(c, id);
    validaCabecalho(c);
    const qint64 n = c.exec(sqlAlteraCabecalho, valoresCabecalho(c), {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

} // namespace

void registerFisNotaFiscalEletronicaTela() {
    db::ProcRegistry::add(u"SPIfisNotaFiscalEletronica"_s,
                          QStringList{pIdNFe, pChNFe, pDsOperacao, pFlSaida, pIdUsuario} +
                                  parametrosCabecalho,
                          SPIfisNotaFiscalEletronica);
    db::ProcRegistry::add(u"SPUfisNFE_Configuracao"_s, QStringList{pIdNFe} + parametrosCabecalho,
                          SPUfisNFE_Configuracao);
    db::ProcRegistry::add(u"SPDfisNotaFiscalEletronica"_s, {pIdNFe, pIdUsuario},
                          SPDfisNotaFiscalEletronica);
    db::ProcRegistry::add(u"SPIfisProdutoNFe"_s,
                          {pIdProdutoNFe, pIdNFe,    pIdProdutoLoja,  pQtProduto,  pVlProduto,
                           pVlDesconto,   pAliqIPI,  pVlIPI,          pAliqICMS,   pVlICMS,
                           pCdEnqIPI,     pIdCSTIPI, pVlOutrosCustos, pVlBaseICMS, pVlFrete,
                           pVBCST,        pPICMSST,  pVICMSST,        pModBCST,    pPMVAST},
                          SPIfisProdutoNFe);
    db::ProcRegistry::add(u"SPdfisProdutoNFe"_s, {pIdNFe}, SPdfisProdutoNFe);
    db::ProcRegistry::add(
            u"SPIfisDocumentoReferenciado"_s,
            {pIdNotaFiscalEletronica, pVlCreditoGerado, pIdCFe, pIdNota, pIdNFC, pIdNFe},
            SPIfisDocumentoReferenciado);
    db::ProcRegistry::add(u"SPDfisDocumentoReferenciado"_s, {pIdNotaFiscalEletronica},
                          SPDfisDocumentoReferenciado);
    db::ProcRegistry::add(u"SPUVenda_NtoaFiscal"_s, {pIdNFe, pIdVenda, pNmLogin},
                          SPUVenda_NtoaFiscal);
    db::ProcRegistry::add(u"SPUfisNotaFiscalEletronica_Numero"_s, {pIdNFe},
                          SPUfisNotaFiscalEletronica_Numero);
    db::ProcRegistry::add(u"SPUfisNotaFiscalEletronica_DataCancelamento_RemoveMovimentos"_s,
                          {pIdNFe, pIdUsuario},
                          SPUfisNotaFiscalEletronica_DataCancelamento_RemoveMovimentos);
}

} // namespace database
