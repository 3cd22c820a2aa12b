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

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
using recebiveis::Recusa;

const QString pIdNFe = QStringLiteral("@idNFe");
const QString pChNFe = QStringLiteral("@chNFe");
const QString pIdCFOP = QStringLiteral("@idCFOP");
const QString pDsOperacao = QStringLiteral("@dsOperacao");
const QString pDsInfAdicionais = QStringLiteral("@dsInfAdicionais");
const QString pIdEmitente = QStringLiteral("@idEmitente");
const QString pIdDestinatario = QStringLiteral("@idDestinatario");
const QString pVlFrete = QStringLiteral("@vlFrete");
const QString pVlSeguro = QStringLiteral("@vlSeguro");
const QString pVlDesconto = QStringLiteral("@vlDesconto");
const QString pVlOutrosCustos = QStringLiteral("@vlOutrosCustos");
const QString pVlTotalNota = QStringLiteral("@vlTotalNota");
const QString pIdTransportadora = QStringLiteral("@idTransportadora");
const QString pFlSaida = QStringLiteral("@flSaida");
const QString pIdUsuario = QStringLiteral("@idUsuario");
const QString pIdModalidadeFrete = QStringLiteral("@idModalidadeFrete");
const QString pIdTipoFormaPagamento = QStringLiteral("@idTipoFormaPagamento");

const QString pIdProdutoNFe = QStringLiteral("@idProdutoNFe");
const QString pIdProdutoLoja = QStringLiteral("@idProdutoLoja");
const QString pQtProduto = QStringLiteral("@qtProduto");
const QString pVlProduto = QStringLiteral("@vlProduto");
const QString pAliqIPI = QStringLiteral("@aliqIPI");
const QString pVlIPI = QStringLiteral("@vlIPI");
const QString pAliqICMS = QStringLiteral("@aliqICMS");
const QString pVlICMS = QStringLiteral("@vlICMS");
const QString pCdEnqIPI = QStringLiteral("@cdEnqIPI");
const QString pIdCSTIPI = QStringLiteral("@idCSTIPI");
const QString pVlBaseICMS = QStringLiteral("@vlBaseICMS");
const QString pVBCST = QStringLiteral("@vBCST");
const QString pPICMSST = QStringLiteral("@pICMSST");
const QString pVICMSST = QStringLiteral("@vICMSST");
const QString pModBCST = QStringLiteral("@modBCST");
const QString pPMVAST = QStringLiteral("@pMVAST");

const QString pIdNotaFiscalEletronica = QStringLiteral("@idNotaFiscalEletronica");
const QString pVlCreditoGerado = QStringLiteral("@vlCreditoGerado");
const QString pIdCFe = QStringLiteral("@idCFe");
const QString pIdNota = QStringLiteral("@idNota");
const QString pIdNFC = QStringLiteral("@idNFC");

const QString pIdVenda = QStringLiteral("@idVenda");
const QString pNmLogin = QStringLiteral("@nmLogin");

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

// The note locked for this write, refused when it does not exist or already
// went to the gateway.
void travaNaoEnviada(ProcContext& c, qint64 idNFe) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT COALESCE(idSituacaoNFe, 0), dtEmissao, dsIDNota "
                                                  "FROM fisNotaFiscalEletronica WHERE idNFe = :n") +
                                       c.dialect().forUpdate(),
                                   {{QStringLiteral("n"), idNFe}});
    if (r.rowCount() == 0) Recusa(QStringLiteral("A NFe %1 não existe.").arg(idNFe));
    const bool enviada = r.cell(0, 0).toInt() != 0 || !r.cell(0, 1).isNull() || !r.cell(0, 2).toString().trimmed().isEmpty();
    if (enviada) Recusa(QStringLiteral("A NFe já foi enviada e não pode ser alterada."));
}

// The parties and CFOP a header names must exist: the emitter is a store of
// the chain, the CFOP is active.
void validaCabecalho(ProcContext& c) {
    const qint64 cfop = chave(c, pIdCFOP);
    if (cfop <= 0 || c.scalar(QStringLiteral("SELECT idCFOP FROM fisCFOP WHERE idCFOP = :c AND flDesativado = 0"),
                              {{QStringLiteral("c"), cfop}}).isNull())
        Recusa(QStringLiteral("CFOP inexistente ou desativado."));
    if (c.scalar(QStringLiteral("SELECT MIN(idLoja) FROM tbgLoja WHERE idPessoaJuridica = :e"),
                 {{QStringLiteral("e"), chave(c, pIdEmitente)}}).isNull())
        Recusa(QStringLiteral("O emitente da NFe não é uma loja."));
    if (c.scalar(QStringLiteral("SELECT idPessoa FROM tbgPessoa WHERE idPessoa = :d"),
                 {{QStringLiteral("d"), chave(c, pIdDestinatario)}}).isNull())
        Recusa(QStringLiteral("O destinatário da NFe não existe."));
}

// The stock movements of a note undone (what their lines did to the stock
// given back) and removed, by a user (@idUsuario) holding each one's
// operation; how many there were.
qint64 removeMovimentos(ProcContext& c, qint64 idNFe) {
    const db::ResultSet movimentos =
        c.exec(QStringLiteral("SELECT idMovimento, idTipoMovimento FROM estMovimento WHERE idNFe = :n ORDER BY idMovimento") +
                   c.dialect().forUpdate(),
               {{QStringLiteral("n"), idNFe}});
    QList<qint64> ids;
    for (int i = 0; i < movimentos.rowCount(); ++i) {
        estoque::exigeOperacaoDoMovimento(c, chaveOuNula(c, pIdUsuario), movimentos.cell(i, 1).toInt(),
                                          QStringLiteral("desfazer o movimento %1").arg(movimentos.cell(i, 0).toLongLong()));
        ids << movimentos.cell(i, 0).toLongLong();
    }
    if (ids.isEmpty()) return 0;
    const db::ResultSet linhas =
        c.exec(QStringLiteral("SELECT idMovimentoProduto FROM estMovimentoProduto WHERE idMovimento IN ") + db::Dialect::inList(ids));
    QList<qint64> idsLinhas;
    for (int i = 0; i < linhas.rowCount(); ++i) idsLinhas << linhas.cell(i, 0).toLongLong();
    estoque::desfazLinhas(c, idsLinhas);
    c.exec(QStringLiteral("DELETE FROM estMovimento WHERE idMovimento IN ") + db::Dialect::inList(ids));
    return ids.size();
}

} // namespace

void registerFisNotaFiscalEletronicaTela() {
    const QStringList cabecalho{pIdCFOP, pDsInfAdicionais, pIdEmitente, pIdDestinatario, pVlFrete, pVlSeguro, pVlDesconto,
                                pVlOutrosCustos, pVlTotalNota, pIdTransportadora, pIdTipoFormaPagamento, pIdModalidadeFrete};
    auto valoresCabecalho = [](ProcContext& c) {
        Valores v;
        v(QStringLiteral("cfop"), chave(c, pIdCFOP))
         (QStringLiteral("inf"), textoOuNulo(c, pDsInfAdicionais).isNull() ? QVariant() : QVariant(texto(c, pDsInfAdicionais).left(2000)))
         (QStringLiteral("emit"), chave(c, pIdEmitente))
         (QStringLiteral("dest"), chave(c, pIdDestinatario))
         (QStringLiteral("frete"), dinheiro(c, pVlFrete))
         (QStringLiteral("seguro"), dinheiro(c, pVlSeguro))
         (QStringLiteral("desc"), dinheiro(c, pVlDesconto))
         (QStringLiteral("outros"), dinheiro(c, pVlOutrosCustos))
         (QStringLiteral("total"), dinheiro(c, pVlTotalNota))
         (QStringLiteral("transp"), chaveOuNula(c, pIdTransportadora))
         (QStringLiteral("forma"), chaveOuNula(c, pIdTipoFormaPagamento))
         (QStringLiteral("mod"), chaveOuNula(c, pIdModalidadeFrete));
        return v;
    };

    // A new unsent note; @idNFe and @Retorno 1.
    db::ProcRegistry::add(QStringLiteral("SPIfisNotaFiscalEletronica"),
                          QStringList{pIdNFe, pChNFe, pDsOperacao, pFlSaida, pIdUsuario} + cabecalho,
                          [valoresCabecalho](ProcContext& c) {
        validaCabecalho(c);
        Valores v = valoresCabecalho(c);
        v(QStringLiteral("op"), texto(c, pDsOperacao).left(250))
         (QStringLiteral("saida"), flag(c, pFlSaida, 1))
         (QStringLiteral("usuario"), chaveOuNula(c, pIdUsuario))
         (QStringLiteral("ch"), textoOuNulo(c, pChNFe));
        const qint64 id = c.conn.execute(QStringLiteral(
                                             "INSERT INTO fisNotaFiscalEletronica (chNFE, idCFOP, dsOperacao, dsInfAdicionais, idEmitente, "
                                             "idDestinatario, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, vlTotalNota, idTransportadora, "
                                             "flSaida, idUsuario, idModalidadeFrete, idTipoForma, dtRegistro) VALUES (:ch, :cfop, :op, :inf, "
                                             ":emit, :dest, :frete, :seguro, :desc, :outros, :total, :transp, :saida, :usuario, :mod, "
                                             ":forma, ") + c.dialect().now() + QStringLiteral(") RETURNING idNFe"),
                                         v.params())
                              .cell(0, 0)
                              .toLongLong();
        c.out(pIdNFe, id);
        c.setRetorno(1);
    });

    // The header of an unsent note; the operation text, the type and the user stay.
    db::ProcRegistry::add(QStringLiteral("SPUfisNFE_Configuracao"), QStringList{pIdNFe} + cabecalho, [valoresCabecalho](ProcContext& c) {
        const qint64 id = chave(c, pIdNFe);
        travaNaoEnviada(c, id);
        validaCabecalho(c);
        Valores v = valoresCabecalho(c);
        v(QStringLiteral("id"), id);
        const qint64 n = c.conn.execute(QStringLiteral(
                                            "UPDATE fisNotaFiscalEletronica SET idCFOP = :cfop, dsInfAdicionais = :inf, idEmitente = :emit, "
                                            "idDestinatario = :dest, vlFrete = :frete, vlSeguro = :seguro, vlDesconto = :desc, "
                                            "vlOutrosCustos = :outros, vlTotalNota = :total, idTransportadora = :transp, "
                                            "idTipoForma = :forma, idModalidadeFrete = :mod WHERE idNFe = :id"),
                                        v.params())
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });

    // An unsent note with everything that hangs on it: items, referenced
    // document, its link to a sale, and stock movements generated for it
    // (their units given back, for a user (@idUsuario) holding their
    // operation), so nothing is left pointing at it.
    db::ProcRegistry::add(QStringLiteral("SPDfisNotaFiscalEletronica"), {pIdNFe, pIdUsuario}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdNFe);
        travaNaoEnviada(c, id);
        removeMovimentos(c, id);
        const std::initializer_list<std::pair<QString, QVariant>> n{{QStringLiteral("n"), id}};
        c.exec(QStringLiteral("UPDATE tbgVenda SET idNFe = NULL WHERE idNFe = :n"), n);
        c.exec(QStringLiteral("DELETE FROM fisProdutoNFe WHERE idNFe = :n"), n);
        c.exec(QStringLiteral("DELETE FROM fisDocReferenciadoNFe WHERE idNFe = :n"), n);
        c.setRetorno(c.exec(QStringLiteral("DELETE FROM fisNotaFiscalEletronica WHERE idNFe = :n"), n).rowsAffected == 1 ? 1 : 0);
    });

    // One item of an unsent note, numbered after the note's last. The stock
    // row must be of the emitting store: the movement takes its units there.
    db::ProcRegistry::add(QStringLiteral("SPIfisProdutoNFe"),
                          {pIdProdutoNFe, pIdNFe, pIdProdutoLoja, pQtProduto, pVlProduto, pVlDesconto, pAliqIPI, pVlIPI, pAliqICMS,
                           pVlICMS, pCdEnqIPI, pIdCSTIPI, pVlOutrosCustos, pVlBaseICMS, pVlFrete, pVBCST, pPICMSST, pVICMSST,
                           pModBCST, pPMVAST},
                          [](ProcContext& c) {
        const qint64 nota = chave(c, pIdNFe);
        travaNaoEnviada(c, nota);
        const QVariant daLoja = c.scalar(QStringLiteral("SELECT PL.idProdutoLoja FROM estProdutoLoja PL "
                                                        "INNER JOIN tbgLoja L ON L.idLoja = PL.idLoja "
                                                        "INNER JOIN fisNotaFiscalEletronica NF ON NF.idEmitente = L.idPessoaJuridica "
                                                        "WHERE PL.idProdutoLoja = :pl AND NF.idNFe = :n"),
                                         {{QStringLiteral("pl"), chave(c, pIdProdutoLoja)}, {QStringLiteral("n"), nota}});
        if (daLoja.isNull()) Recusa(QStringLiteral("O produto não é do estoque da loja emitente."));
        const Currency qt = Currency::fromVariant(c.in(pQtProduto));
        if (qt <= Currency()) Recusa(QStringLiteral("Quantidade do produto inválida."));
        if (Currency::fromVariant(c.in(pVlProduto)) <= Currency()) Recusa(QStringLiteral("Valor do produto inválido."));
        const QString enquadramento = texto(c, pCdEnqIPI);
        for (QChar ch : enquadramento)
            if (!ch.isDigit()) Recusa(QStringLiteral("Enquadramento do IPI inválido: %1").arg(enquadramento));
        const qint64 item =
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM fisProdutoNFe WHERE idNFe = :n"), {{QStringLiteral("n"), nota}}).toLongLong() + 1;
        Valores v;
        v(QStringLiteral("n"), nota)
         (QStringLiteral("pl"), daLoja)
         (QStringLiteral("item"), item)
         (QStringLiteral("qt"), qt.toPlainString(4))
         (QStringLiteral("vl"), dinheiro(c, pVlProduto))
         (QStringLiteral("desc"), dinheiro(c, pVlDesconto))
         (QStringLiteral("frete"), dinheiro(c, pVlFrete))
         (QStringLiteral("outros"), dinheiro(c, pVlOutrosCustos))
         (QStringLiteral("aicms"), taxa(c, pAliqICMS))
         (QStringLiteral("base"), dinheiro(c, pVlBaseICMS))
         (QStringLiteral("vicms"), dinheiro(c, pVlICMS))
         (QStringLiteral("cst"), chaveOuNula(c, pIdCSTIPI))
         (QStringLiteral("enq"), enquadramento.isEmpty() ? QVariant() : QVariant(enquadramento.left(3)))
         (QStringLiteral("aipi"), taxa(c, pAliqIPI))
         (QStringLiteral("vipi"), dinheiro(c, pVlIPI))
         (QStringLiteral("mod"), inteiroOuNulo(c, pModBCST))
         (QStringLiteral("mva"), taxa(c, pPMVAST))
         (QStringLiteral("bcst"), dinheiro(c, pVBCST))
         (QStringLiteral("pst"), taxa(c, pPICMSST))
         (QStringLiteral("vst"), dinheiro(c, pVICMSST));
        const qint64 id = c.conn.execute(QStringLiteral(
                                             "INSERT INTO fisProdutoNFe (idNFe, idProdutoLoja, nnItem, qtProduto, vlProduto, vlDesconto, "
                                             "vlFrete, vlOutrosCustos, aliqICMS, vlBaseICMS, vlICMS, idCSTIPI, cdEnqIPI, aliqIPI, vlIPI, "
                                             "modBCST, pMVAST, vBCST, pICMSST, vICMSST) VALUES (:n, :pl, :item, :qt, :vl, :desc, :frete, "
                                             ":outros, :aicms, :base, :vicms, :cst, :enq, :aipi, :vipi, :mod, :mva, :bcst, :pst, :vst) "
                                             "RETURNING idProdutoNFe"),
                                         v.params())
                              .cell(0, 0)
                              .toLongLong();
        c.out(pIdProdutoNFe, id);
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPdfisProdutoNFe"), {pIdNFe}, [](ProcContext& c) {
        const qint64 nota = chave(c, pIdNFe);
        travaNaoEnviada(c, nota);
        c.setRetorno(c.exec(QStringLiteral("DELETE FROM fisProdutoNFe WHERE idNFe = :n"), {{QStringLiteral("n"), nota}}).rowsAffected);
    });

    // The document a return refers to, by its kind's parameter: a CF-e, a
    // supplier note, an NFC-e or an NF-e of the chain, with its key as the
    // chain recorded it. Replaces the note's earlier one.
    db::ProcRegistry::add(QStringLiteral("SPIfisDocumentoReferenciado"),
                          {pIdNotaFiscalEletronica, pVlCreditoGerado, pIdCFe, pIdNota, pIdNFC, pIdNFe}, [](ProcContext& c) {
        const qint64 nota = chave(c, pIdNotaFiscalEletronica);
        travaNaoEnviada(c, nota);
        int tipo = 0;
        qint64 doc = 0;
        const std::pair<int, QString> tipos[] = {{1, pIdCFe}, {2, pIdNota}, {3, pIdNFC}, {4, pIdNFe}};
        for (const auto& [t, p] : tipos)
            if (chave(c, p) > 0) {
                if (tipo != 0) Recusa(QStringLiteral("Informe um único documento referenciado."));
                tipo = t;
                doc = chave(c, p);
            }
        const QVariant chaveDoc = c.scalar(QStringLiteral("SELECT MIN(chDoc) FROM vwChaveDocumento WHERE cdTipo = :t AND idDoc = :d"),
                                           {{QStringLiteral("t"), tipo}, {QStringLiteral("d"), doc}});
        if (chaveDoc.isNull()) Recusa(QStringLiteral("Documento referenciado não localizado."));
        c.exec(QStringLiteral("DELETE FROM fisDocReferenciadoNFe WHERE idNFe = :n"), {{QStringLiteral("n"), nota}});
        c.exec(QStringLiteral("INSERT INTO fisDocReferenciadoNFe (idNFe, chDoc, cdTipo, idDoc, vlCreditoGerado) "
                              "VALUES (:n, :ch, :t, :d, :cr)"),
               {{QStringLiteral("n"), nota},
                {QStringLiteral("ch"), chaveDoc},
                {QStringLiteral("t"), tipo},
                {QStringLiteral("d"), doc},
                {QStringLiteral("cr"), dinheiro(c, pVlCreditoGerado)}});
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPDfisDocumentoReferenciado"), {pIdNotaFiscalEletronica}, [](ProcContext& c) {
        const qint64 nota = chave(c, pIdNotaFiscalEletronica);
        travaNaoEnviada(c, nota);
        c.exec(QStringLiteral("DELETE FROM fisDocReferenciadoNFe WHERE idNFe = :n"), {{QStringLiteral("n"), nota}});
        c.setRetorno(1);
    });

    // The NF-e of a sale. A sale keeps one live NF-e: a second one is refused
    // while the first is not cancelled, voided or rejected.
    db::ProcRegistry::add(QStringLiteral("SPUVenda_NtoaFiscal"), {pIdNFe, pIdVenda, pNmLogin}, [](ProcContext& c) {
        const qint64 venda = chave(c, pIdVenda);
        const db::ResultSet atual = c.exec(QStringLiteral("SELECT V.idNFe, COALESCE(NF.idSituacaoNFe, 0) FROM tbgVenda V "
                                                          "LEFT JOIN fisNotaFiscalEletronica NF ON NF.idNFe = V.idNFe "
                                                          "WHERE V.idVenda = :v"),
                                           {{QStringLiteral("v"), venda}});
        if (atual.rowCount() == 0) Recusa(QStringLiteral("Venda não encontrada."));
        if (!atual.cell(0, 0).isNull() && atual.cell(0, 0).toLongLong() != chave(c, pIdNFe)) {
            const int situacao = atual.cell(0, 1).toInt();
            if (situacao != 2 && situacao != 5 && situacao != 6) Recusa(QStringLiteral("A venda já possui uma NF-e."));
        }
        recebiveis::AtuaComo(c, texto(c, pNmLogin));
        const qint64 n = c.exec(QStringLiteral("UPDATE tbgVenda SET idNFe = :n WHERE idVenda = :v"),
                                {{QStringLiteral("n"), chave(c, pIdNFe)}, {QStringLiteral("v"), venda}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });

    // The number of a note, taken from its store's numbering the first time
    // the note is sent (a note never sent uses none); the series too. The
    // note is marked as sent through eNotas. @Retorno is the number.
    db::ProcRegistry::add(QStringLiteral("SPUfisNotaFiscalEletronica_Numero"), {pIdNFe}, [](ProcContext& c) {
        const qint64 nota = chave(c, pIdNFe);
        const db::ResultSet r = c.exec(QStringLiteral("SELECT cdNFE, (SELECT MIN(L.idLoja) FROM tbgLoja L WHERE L.idPessoaJuridica = NF.idEmitente) "
                                                      "FROM fisNotaFiscalEletronica NF WHERE idNFe = :n") +
                                           c.dialect().forUpdate(),
                                       {{QStringLiteral("n"), nota}});
        if (r.rowCount() == 0) Recusa(QStringLiteral("A NFe %1 não existe.").arg(nota));
        const QString atual = r.cell(0, 0).toString().trimmed();
        c.exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET flENotas = 1 WHERE idNFe = :n"), {{QStringLiteral("n"), nota}});
        if (!atual.isEmpty()) {
            c.setRetorno(atual.toLongLong());
            return;
        }
        const qint64 loja = r.cell(0, 1).toLongLong();
        const db::ResultSet l = c.exec(QStringLiteral("SELECT cdProximaNFe, cdUltimaNFe, cdSerie FROM tbgLoja WHERE idLoja = :l") +
                                           c.dialect().forUpdate(),
                                       {{QStringLiteral("l"), loja}});
        if (l.rowCount() == 0 || (l.cell(0, 0).isNull() && l.cell(0, 1).isNull()))
            Recusa(QStringLiteral("A loja emitente não tem a numeração da NF-e configurada."));
        const qint64 numero = l.cell(0, 0).isNull() ? l.cell(0, 1).toLongLong() + 1 : l.cell(0, 0).toLongLong();
        c.exec(QStringLiteral("UPDATE tbgLoja SET cdUltimaNFe = :u, cdProximaNFe = :p WHERE idLoja = :l"),
               {{QStringLiteral("u"), numero}, {QStringLiteral("p"), numero + 1}, {QStringLiteral("l"), loja}});
        c.exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET cdNFE = :c, cdSerie = COALESCE(cdSerie, :s) WHERE idNFe = :n"),
               {{QStringLiteral("c"), QString::number(numero)},
                {QStringLiteral("s"), l.cell(0, 2).toString().trimmed().isEmpty() ? QVariant() : l.cell(0, 2)},
                {QStringLiteral("n"), nota}});
        c.setRetorno(numero);
    });

    // A note cancelled at SEFAZ: its cancellation date and the removal of
    // its stock movements (their units given back, for a user (@idUsuario)
    // holding their operation). Run again after a
    // failure, it finishes what is left; @Retorno is the movements removed.
    db::ProcRegistry::add(QStringLiteral("SPUfisNotaFiscalEletronica_DataCancelamento_RemoveMovimentos"), {pIdNFe, pIdUsuario}, [](ProcContext& c) {
        const qint64 nota = chave(c, pIdNFe);
        const qint64 n = c.exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET dtCancelamento = COALESCE(dtCancelamento, ") +
                                    c.dialect().now() + QStringLiteral(") WHERE idNFe = :n"),
                                {{QStringLiteral("n"), nota}})
                             .rowsAffected;
        if (n != 1) Recusa(QStringLiteral("A NFe %1 não existe.").arg(nota));
        c.setRetorno(removeMovimentos(c, nota));
    });
}

} // namespace database
