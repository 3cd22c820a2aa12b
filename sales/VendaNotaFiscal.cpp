/*
 * Builds the NF-e of one sale from its stored product lines and hands it to the NF-e screen to be
 * sent. The menu action takes the sale selected in the form's list, checks the user's operation
 * right and writes the note, and only an id above zero lets the sending start. The checks that can
 * turn the sale down run before the transaction opens. Inside it the note is written first,
 * because the link to the sale and the items both need its new id.
 */
#include "VendaNotaFiscal.h"
#include "core/DM.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "core/NotaFiscalVenda.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "ufrmVendaProdutos.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace vendas {

namespace {

// Shared by the writes and by the sending, so a failure in either shows the user the same general
// text.
const QString MsgErro = QStringLiteral("Erro ao Gerar Nota Fiscal");

// Zero is written as NULL.
QVariant nulo(Currency v) { return v == Currency() ? QVariant() : v.toVariant(); }

// Callers test no result: a refusal has to arrive as an exception, which skips the remaining
// writes and the Commit in GeraNotaFiscalVenda.
void exigeUm(db::StoredProc& sp) {
    sp.ExecProc();
    sp.ExigeSucesso(MsgErro);
}

} // namespace

int GeraNotaFiscalVenda(int idVenda) {
    // Only coupons with status 1 that are not cancelled count, so a sale whose coupon was
    // cancelled can still get a note. The fallback 0 means no coupon.
    const int cupons =
            Local->Volte(QStringLiteral(
                                 "SELECT COUNT(*) AS qt FROM fisCupomFiscal WHERE idVenda = :v "
                                 "AND idStatusCupomFiscal = 1 AND flCancelado = 0"),
                         QStringLiteral("qt"), Binds{{QStringLiteral("v"), idVenda}}, 0)
                    .toInt();
    if (cupons > 0) {
        Local->MSG_OK(QStringLiteral("Cupom Fiscal Já Emitida"));
        return 0;
    }
    db::Query q(DM->ADOConnection1);
    // One row per sold product, with the sale, shop, customer and CFOP columns repeated on each.
    // The inner joins mean that a missing shop, CFOP or customer row also gives an empty result,
    // answered by the same message as a sale without products.
    q.SQL.setText(QStringLiteral(
            "SELECT V.idPessoa, L.idPessoaJuridica AS idEmitente, L.idLoja, L.dsIdEmpresaENotas, "
            "C.dsCFOP, C.idCFOP, "
            "VP.vlVenda, VP.vlDesconto, VP.idProdutoLoja, VP.qtProduto, PD.idTipoContribuinteICMS "
            "FROM tbgVenda V INNER JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda "
            "INNER JOIN vwLoja L ON L.idLoja = V.idLoja INNER JOIN fisCFOP C ON C.idCFOP = :cfop "
            "INNER JOIN tbgPessoa PD ON PD.idPessoa = V.idPessoa WHERE V.idVenda = :v ORDER BY "
            "VP.idVendaProduto"));
    q.ParamByName(QStringLiteral("cfop")).Value = CFOPVendaNFe;
    q.ParamByName(QStringLiteral("v")).Value = idVenda;
    Local->AbreConexao(q);
    if (q.IsEmpty()) {
        Local->MSG_OK(QStringLiteral("A Venda não Possui Produtos para Emissão de Nota Fiscal"));
        return 0;
    }
    // The customer's columns are equal on all rows, so testing the first row is enough.
    if (q.FieldByName(QStringLiteral("idTipoContribuinteICMS")).IsNull()) {
        Local->MSG_OK(QStringLiteral("ERRO: O cliente desta nota fiscal não tem definição se é ou "
                                     "não contribuinte do ICMS! Vá ao "
                                     "cadastro da pessoa e defina esta informação."),
                      true);
        return 0;
    }
    // The unit price is multiplied by the quantity, but the discount is added once per line. Two
    // units at 50.00 with a discount of 10.00 give produtos 100.00, desconto 10.00 and a note
    // total of 90.00.
    Currency produtos, desconto;
    for (q.First(); !q.Eof(); q.Next()) {
        produtos += q.FieldByName(QStringLiteral("vlVenda")).AsCurrency() *
                    static_cast<int64_t>(q.FieldByName(QStringLiteral("qtProduto")).AsInteger());
        desconto += q.FieldByName(QStringLiteral("vlDesconto")).AsCurrency();
    }
    // The loop left the query at its end; the note's header fields below are read from the current
    // row.
    q.First();
    // The IPI situation of the sale's items: "99 - Outras saídas".
    const int cstIPI =
            Local->Volte(QStringLiteral("SELECT idCSTIPI FROM fisCSTIPI WHERE cdCSTIPI = '99'"),
                         QStringLiteral("idCSTIPI"), Binds{}, 0)
                    .toInt();
    try {
        // The guard covers the note, its link and all items. Leaving the block by an exception
        // skips Commit, so no note stays without its items.
        db::TransactionGuard tx(*DM->ADOConnection1);
        db::StoredProc nota(DM->ADOConnection1, QStringLiteral("SPIfisNotaFiscalEletronica"));
        nota.ParamByName(QStringLiteral("@dsOperacao")).Value =
                q.FieldByName(QStringLiteral("dsCFOP")).AsString().trimmed();
        nota.ParamByName(QStringLiteral("@idCFOP")).Value =
                q.FieldByName(QStringLiteral("idCFOP")).AsInteger();
        nota.ParamByName(QStringLiteral("@dsInfAdicionais")).Value = QVariant();
        nota.ParamByName(QStringLiteral("@idEmitente")).Value =
                q.FieldByName(QStringLiteral("idEmitente")).AsInteger();
        nota.ParamByName(QStringLiteral("@idDestinatario")).Value =
                q.FieldByName(QStringLiteral("idPessoa")).AsInteger();
        nota.ParamByName(QStringLiteral("@vlFrete")).Value = QVariant();
        nota.ParamByName(QStringLiteral("@vlSeguro")).Value = QVariant();
        nota.ParamByName(QStringLiteral("@vlDesconto")).Value = nulo(desconto);
        nota.ParamByName(QStringLiteral("@vlOutrosCustos")).Value = QVariant();
        // Both amounts pass through nulo, so a discount or a total of exactly zero is stored as
        // NULL.
        nota.ParamByName(QStringLiteral("@vlTotalNota")).Value = nulo(produtos - desconto);
        nota.ParamByName(QStringLiteral("@idTransportadora")).Value = QVariant();
        nota.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        nota.ParamByName(QStringLiteral("@flSaida")).Value = true;
        nota.ParamByName(QStringLiteral("@idTipoFormaPagamento")).Value = FormaPagamentoNFe;
        nota.ParamByName(QStringLiteral("@idModalidadeFrete")).Value = ModalidadeFreteNFe;
        exigeUm(nota);
        // The procedure hands the new key back in this parameter, so it can be read only after
        // exigeUm has run.
        const int idNFe = nota.ParamByName(QStringLiteral("@idNFe")).Value.toInt();

        db::StoredProc liga(DM->ADOConnection1, QStringLiteral("SPUVenda_NtoaFiscal"));
        liga.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
        liga.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
        liga.ParamByName(QStringLiteral("@nmLogin")).Value = Local->nmLogin;
        exigeUm(liga);

        // Second pass over the same rows, now writing one item each. A new procedure object per
        // row keeps no parameter value from the previous item.
        for (q.First(); !q.Eof(); q.Next()) {
            db::StoredProc item(DM->ADOConnection1, QStringLiteral("SPIfisProdutoNFe"));
            item.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
            item.ParamByName(QStringLiteral("@idProdutoLoja")).Value =
                    q.FieldByName(QStringLiteral("idProdutoLoja")).AsInteger();
            item.ParamByName(QStringLiteral("@qtProduto")).Value =
                    q.FieldByName(QStringLiteral("qtProduto")).AsInteger();
            item.ParamByName(QStringLiteral("@vlProduto")).Value =
                    q.FieldByName(QStringLiteral("vlVenda")).AsCurrency().toVariant();
            item.ParamByName(QStringLiteral("@vlDesconto")).Value =
                    nulo(q.FieldByName(QStringLiteral("vlDesconto")).AsCurrency());
            item.ParamByName(QStringLiteral("@cdEnqIPI")).Value = QStringLiteral("999");
            // When the lookup found no situation, cstIPI is 0 and NULL is written, not a key of 0.
            item.ParamByName(QStringLiteral("@idCSTIPI")).Value =
                    cstIPI > 0 ? QVariant(cstIPI) : QVariant();
            // These taxes and costs are written as a real 0, while the group after them is written
            // as NULL; keep the two lists apart.
            for (const char* zero :
                 {"@aliqIPI", "@vlIPI", "@aliqICMS", "@vlICMS", "@vlOutrosCustos"})
                item.ParamByName(QLatin1String(zero)).Value = 0;
            for (const char* nada : {"@vlBaseICMS", "@vlFrete", "@vBCST", "@pICMSST", "@vICMSST",
                                     "@modBCST", "@pMVAST"})
                item.ParamByName(QLatin1String(nada)).Value = QVariant();
            exigeUm(item);
        }
        tx.Commit();
        Local->MSG_OK(QStringLiteral("Nota Fiscal Gravada com Sucesso!"));
        // Reached only after Commit, so a positive result means that the note, its link and its
        // items are stored.
        return idNFe;
    } catch (const EAbort&) {
        // Handlers are tried in order, so EAbort must come before the general one to pass on to
        // the caller without the error message.
        throw;
    } catch (const std::exception&) {
        Local->MSG_OK(MsgErro, true);
        return 0;
    }
}

void EmiteNotaFiscalVenda(int idVenda, int idLoja) {
    if (!Local->PossuiOperacao(OpNotaFiscalEletronica)) return;
    const int idNFe = GeraNotaFiscalVenda(idVenda);
    if (idNFe <= 0) return;
    // The note and its link stay whatever happens to the send: the NF-e
    // screen sends it again.
    try {
        // The screen is made by its registered name and owned here, so it is destroyed when the
        // block ends.
        std::unique_ptr<QWidget> tela(
                FormRegistry::instance().create(QStringLiteral("TfrmNotaFiscal")));
        auto* nfe = dynamic_cast<INotaFiscalVenda*>(tela.get());
        // The cast gives null both when no form was created and when the form lacks the interface;
        // the exception leads to the message below.
        if (!nfe) throw ivelo::Exception(MsgErro);
        if (!nfe->EmiteNotaVenda(idNFe, idLoja))
            Local->MSG_OK(QStringLiteral(
                    "Erro Ao Localizar a Nota Gerada!\rVá Na tela de Nota Fiscal e Envie a mesma"));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        Local->MSG_OK(MsgErro, true);
    }
}

void InstalaNotaFiscalVenda(TfrmVendaProdutos& form) {
    QAction* a = form.popOpcoes->addAction(QStringLiteral("Emitir Nota Fiscal Eletrônica"));
    a->setObjectName(QStringLiteral("mniEmitirNFe"));
    Local->setTag(a, OpNotaFiscalEletronica);
    // The sale is read when the item is triggered, not when it is installed. Passing the form as
    // context ends the connection with the form, so the captured reference does not outlive it.
    QObject::connect(a, &QAction::triggered, &form, [&form] {
        form.Evento([&form] {
            const VendaAtual v = form.VendaDaLista();
            if (v.idVenda > 0) EmiteNotaFiscalVenda(v.idVenda, v.idLoja);
        });
    });
}

} // namespace vendas
