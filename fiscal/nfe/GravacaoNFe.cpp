/*
 * Moves NF-e notes between the editor's NotaNFe and the database, and turns a stored note into
 * stock movements. A save computes the totals, then in one transaction writes the header, replaces
 * the items and writes or removes the referenced document; the id from the header step feeds the
 * others. Duplicating is a load followed by a save with the id cleared. Generating movements locks
 * the note's row before it counts the existing ones. The procedures and queries here share DM's
 * one connection, so the helpers take part in the transaction their caller opened.
 */
#include "GravacaoNFe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "core/Movimentos.h"

namespace nfe {

namespace {

db::Connection& conexao() { return *DM->ADOConnection1; }

// Zero and empty are written as NULL.
QVariant nulo(Currency v) { return v == Currency() ? QVariant() : v.toVariant(); }
// Id 0 stands for "none" in NotaNFe, so an optional reference such as the carrier is stored as
// NULL and not as a key that matches no row.
QVariant nulo(int v) { return v == 0 ? QVariant() : QVariant(v); }
// Only the test trims: text of blanks alone becomes NULL, while other text keeps its outer spaces.
QVariant nulo(const QString& t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t); }

QString semQuebras(const QString& t) {
    QString s = t;
    // The pair goes first so that a Windows line break becomes one space; replacing the single
    // characters first would leave two. Two breaks in a row still give two spaces.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// Runs the procedure and raises `erro` unless it reports success. Inside GravaNota that exception
// skips the Commit, which is what makes the save all or nothing.
void exigeUm(db::StoredProc& sp, const QString& erro) {
    sp.ExecProc();
    sp.ExigeSucesso(erro);
}

// Fills the parameters that the insert and the update procedures have in common, so a header field
// added here must exist in both. It only sets values; the caller adds its own parameters and
// executes.
void cabecalho(db::StoredProc& sp, const NotaNFe& n, const TotaisNota& t) {
    sp.ParamByName(QStringLiteral("@idCFOP")).Value = nulo(n.idCFOP);
    sp.ParamByName(QStringLiteral("@dsInfAdicionais")).Value = nulo(semQuebras(n.dsInfAdicionais));
    // The two parties are passed as they are, without nulo: an id of 0 reaches the procedure as 0,
    // not as NULL.
    sp.ParamByName(QStringLiteral("@idEmitente")).Value = n.idEmitente;
    sp.ParamByName(QStringLiteral("@idDestinatario")).Value = n.idDestinatario;
    // Freight, discount, other costs and the total come from the computed totals, not from the
    // editor's fields. For a return, t.Frete is the sum of the items' freight and n.vlFrete is not
    // used.
    sp.ParamByName(QStringLiteral("@vlFrete")).Value = nulo(t.Frete);
    sp.ParamByName(QStringLiteral("@vlSeguro")).Value = nulo(n.vlSeguro);
    sp.ParamByName(QStringLiteral("@vlDesconto")).Value = nulo(t.Desconto);
    sp.ParamByName(QStringLiteral("@vlOutrosCustos")).Value = nulo(t.Outros);
    sp.ParamByName(QStringLiteral("@vlTotalNota")).Value = nulo(t.TotalNota);
    sp.ParamByName(QStringLiteral("@idTransportadora")).Value = nulo(n.idTransportadora);
    sp.ParamByName(QStringLiteral("@idTipoFormaPagamento")).Value = nulo(n.idTipoFormaPagamento);
    sp.ParamByName(QStringLiteral("@idModalidadeFrete")).Value = nulo(n.idModalidadeFrete);
}

// Inserts the items in list order, one procedure call each. The stored rows must already be gone,
// since nothing here updates or removes a row. The first refused item raises and ends the loop.
void gravaProdutos(int idNFe, const NotaNFe& n) {
    for (const TProdutoNota& p : n.itens.itens()) {
        db::StoredProc sp(&conexao(), QStringLiteral("SPIfisProdutoNFe"));
        sp.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = p.idProdutoLoja;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = p.qtProduto;
        sp.ParamByName(QStringLiteral("@vlProduto")).Value = p.vlProduto.toVariant();
        // A zero discount is stored as NULL, while the rates, taxes and other costs below are
        // written even when they are zero.
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = nulo(p.vlDesconto);
        sp.ParamByName(QStringLiteral("@cdEnqIPI")).Value = p.cdEnqIPI;
        sp.ParamByName(QStringLiteral("@idCSTIPI")).Value = nulo(p.idCSTIPI);
        sp.ParamByName(QStringLiteral("@aliqIPI")).Value = p.aliqIPI.toVariant();
        sp.ParamByName(QStringLiteral("@vlIPI")).Value = p.vIPI.toVariant();
        sp.ParamByName(QStringLiteral("@aliqICMS")).Value = p.aliqICMS.toVariant();
        sp.ParamByName(QStringLiteral("@vlICMS")).Value = p.vICMS.toVariant();
        sp.ParamByName(QStringLiteral("@vlOutrosCustos")).Value = p.vlOutro.toVariant();
        // The ICMS base and the item's freight are stored for returns only. On any other note the
        // base follows from quantity, price and discount, and the freight belongs to the header,
        // so both columns stay NULL.
        sp.ParamByName(QStringLiteral("@vlBaseICMS")).Value =
                n.flDevolucao ? p.vlBaseICMS.toVariant() : QVariant();
        sp.ParamByName(QStringLiteral("@vlFrete")).Value =
                n.flDevolucao ? p.vlFrete.toVariant() : QVariant();
        // Base, rate and value of the ST tax are stored together or not at all, and the base
        // decides: with a base of 0 a rate left in the item is not written.
        const bool st = p.vBCST > Currency();
        sp.ParamByName(QStringLiteral("@vBCST")).Value = st ? p.vBCST.toVariant() : QVariant();
        sp.ParamByName(QStringLiteral("@pICMSST")).Value = st ? p.pICMSST.toVariant() : QVariant();
        sp.ParamByName(QStringLiteral("@vICMSST")).Value = st ? p.vICMSST.toVariant() : QVariant();
        // Here 0 is a real code and -1 means none, so nulo would not do: it would turn code 0 into
        // NULL.
        sp.ParamByName(QStringLiteral("@modBCST")).Value =
                p.modBCST >= 0 ? QVariant(p.modBCST) : QVariant();
        // A margin of zero is kept as zero; only an absent or negative one becomes NULL.
        sp.ParamByName(QStringLiteral("@pMVAST")).Value =
                p.pMVAST && *p.pMVAST >= Currency() ? p.pMVAST->toVariant() : QVariant();
        exigeUm(sp, QStringLiteral("Erro ao gravar produtos!"));
    }
}

// Brings the note's stored reference in line with the editor: a kind from 1 to 4 writes it, 0
// removes it.
void gravaDocumento(int idNFe, const NotaNFe& n) {
    if (n.cdTipoDoc != 0) {
        // Position is kind minus 1, so kind 3 fills @idNFC. The order must follow the kinds listed
        // at NotaNFe::cdTipoDoc.
        static const char* const parametros[] = {"@idCFe", "@idNota", "@idNFC", "@idNFe"};
        // Checked before the array is indexed; a kind of 5 or -1 would read outside it.
        if (n.cdTipoDoc < 1 || n.cdTipoDoc > 4)
            throw ivelo::Exception(QStringLiteral("Erro ao salvar o documento referenciado!"));
        db::StoredProc sp(&conexao(), QStringLiteral("SPIfisDocumentoReferenciado"));
        // This is the note that owns the reference. When the referenced document is itself an
        // NF-e, its id goes in @idNFe.
        sp.ParamByName(QStringLiteral("@idNotaFiscalEletronica")).Value = idNFe;
        sp.ParamByName(QStringLiteral("@vlCreditoGerado")).Value = nulo(n.vlCredito);
        sp.ParamByName(QLatin1String(parametros[n.cdTipoDoc - 1])).Value = n.idDoc;
        exigeUm(sp, QStringLiteral("Erro ao salvar o documento referenciado!"));
    } else {
        // This also runs for a new note without a reference, so the procedure has to report
        // success when there is nothing to delete, or such a note could not be saved.
        db::StoredProc sp(&conexao(), QStringLiteral("SPDfisDocumentoReferenciado"));
        sp.ParamByName(QStringLiteral("@idNotaFiscalEletronica")).Value = idNFe;
        exigeUm(sp, QStringLiteral("Erro ao deletar o documento referenciado!"));
    }
}

// Returns a plain amount, which cannot say that none was stored. A caller that needs the
// difference tests IsNull first, as LeNota does for pMVAST.
Currency dinheiro(const db::Query& q, const char* campo) {
    return Currency::fromVariant(q.FieldByName(QLatin1String(campo)).Value());
}

} // namespace

int GravaNota(const NotaNFe& n, int idUsuario) {
    // Needs only the note in memory, so it is done before the transaction opens and adds nothing
    // to the time locks are held.
    const TotaisNota t = CalculaTotais(n.itens, n.flDevolucao, n.vlFrete, n.vlSeguro);
    // Every exit by exception from here on happens before Commit, so a failure in the items or the
    // document also undoes the header.
    db::TransactionGuard tx(conexao());
    int id = n.idNFe;
    if (id == 0) {
        db::StoredProc sp(&conexao(), QStringLiteral("SPIfisNotaFiscalEletronica"));
        cabecalho(sp, n, t);
        // Operation text, user and direction are sent only on insert. Saving an existing note does
        // not pass them, so changes to them in the editor do not reach the update procedure.
        sp.ParamByName(QStringLiteral("@dsOperacao")).Value = semQuebras(n.dsOperacao);
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
        sp.ParamByName(QStringLiteral("@flSaida")).Value = n.flSaida;
        exigeUm(sp, QStringLiteral("Erro ao gravar a nota!"));
        // The procedure hands the new key back in its @idNFe parameter, readable only after
        // execution. The items and the reference hang on it, so an id of 0 or less stops the save
        // even if the procedure reported success.
        id = sp.ParamByName(QStringLiteral("@idNFe")).Value.toInt();
        if (id <= 0) throw ivelo::Exception(QStringLiteral("Erro ao gravar a nota!"));
    } else {
        db::StoredProc sp(&conexao(), QStringLiteral("SPUfisNFE_Configuracao"));
        sp.ParamByName(QStringLiteral("@idNFe")).Value = id;
        cabecalho(sp, n, t);
        exigeUm(sp, QStringLiteral("Erro ao gravar a nota!"));
    }
    // Must come after the id is known and before gravaProdutos: it deletes by note, so run later
    // it would take the new rows too. Its answer is not checked, unlike that of the other steps.
    db::StoredProc exclui(&conexao(), QStringLiteral("SPdfisProdutoNFe"));
    exclui.ParamByName(QStringLiteral("@idNFe")).Value = id;
    exclui.ExecProc();
    gravaProdutos(id, n);
    gravaDocumento(id, n);
    tx.Commit();
    return id;
}

// Rebuilds the editor's note from the header row and then the items. Raises when the query finds
// no note, so callers never get an empty one.
NotaNFe LeNota(int idNFe) {
    NotaNFe n;
    db::Query q(&conexao());
    q.SQL.setText(QStringLiteral(
            "SELECT NF.idNFe, NF.idCFOP, C.flDevolucao, NF.dsOperacao, NF.dsInfAdicionais, "
            "NF.idEmitente, NF.idDestinatario, "
            "NF.flSaida, NF.vlFrete, NF.vlSeguro, NF.idTransportadora, NF.idModalidadeFrete, "
            "NF.idTipoForma, "
            "DR.cdTipo, DR.idDoc, DR.vlCreditoGerado "
            "FROM fisNotaFiscalEletronica NF INNER JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
            "LEFT JOIN vwDocReferenciadoNFe DR ON DR.idNFe = NF.idNFe WHERE NF.idNFe = :n"));
    q.ParamByName(QStringLiteral("n")).Value = idNFe;
    Local->AbreConexao(q);
    if (q.IsEmpty())
        throw ivelo::Exception(QStringLiteral("A NFe %1 não foi encontrada.").arg(idNFe));
    n.idNFe = idNFe;
    n.idCFOP = q.FieldByName(QStringLiteral("idCFOP")).AsInteger();
    // The return flag is not a column of the note: it comes from the CFOP. It has to be set before
    // the items are read, because their totals depend on it.
    n.flDevolucao = q.FieldByName(QStringLiteral("flDevolucao")).AsBoolean();
    n.dsOperacao = q.FieldByName(QStringLiteral("dsOperacao")).AsString();
    n.dsInfAdicionais = q.FieldByName(QStringLiteral("dsInfAdicionais")).AsString();
    n.idEmitente = q.FieldByName(QStringLiteral("idEmitente")).AsInteger();
    n.idDestinatario = q.FieldByName(QStringLiteral("idDestinatario")).AsInteger();
    n.flSaida = q.FieldByName(QStringLiteral("flSaida")).AsBoolean();
    n.vlFrete = dinheiro(q, "vlFrete");
    n.vlSeguro = dinheiro(q, "vlSeguro");
    n.idTransportadora = q.FieldByName(QStringLiteral("idTransportadora")).AsInteger();
    n.idModalidadeFrete = q.FieldByName(QStringLiteral("idModalidadeFrete")).AsInteger();
    n.idTipoFormaPagamento = q.FieldByName(QStringLiteral("idTipoForma")).AsInteger();
    // The reference is LEFT JOINed, so a note without one still loads; its kind is then read as 0,
    // which gravaDocumento takes as none.
    n.cdTipoDoc = q.FieldByName(QStringLiteral("cdTipo")).AsInteger();
    n.idDoc = q.FieldByName(QStringLiteral("idDoc")).AsInteger();
    n.vlCredito = dinheiro(q, "vlCreditoGerado");

    db::Query i(&conexao());
    i.SQL.setText(QStringLiteral("SELECT P.idProdutoLoja, P.qtProduto, P.vlProduto, P.vlDesconto, "
                                 "P.vlOutrosCustos, P.aliqICMS, P.vlICMS, P.aliqIPI, "
                                 "P.vlIPI, P.cdEnqIPI, EL.idProduto, EL.cdProduto, "
                                 "EL.cdReferencia, EL.dsProduto, IPI.idCSTIPI, IPI.cdCSTIPI, "
                                 "IPI.dsCSTIPI, P.vlBaseICMS, P.vlFrete, P.vBCST, P.pICMSST, "
                                 "P.vICMSST, P.modBCST, P.pMVAST "
                                 "FROM fisProdutoNFe P INNER JOIN vwEstoqueLoja EL ON "
                                 "EL.idProdutoLoja = P.idProdutoLoja "
                                 "LEFT JOIN fisCSTIPI IPI ON IPI.idCSTIPI = P.idCSTIPI WHERE "
                                 "P.idNFe = :n ORDER BY P.nnItem, P.idProdutoNFe"));
    i.ParamByName(QStringLiteral("n")).Value = idNFe;
    Local->AbreConexao(i);
    for (; !i.Eof(); i.Next()) {
        TProdutoNota p;
        p.idProdutoLoja = i.FieldByName(QStringLiteral("idProdutoLoja")).AsInteger();
        p.idProduto = i.FieldByName(QStringLiteral("idProduto")).AsInteger();
        p.cdProduto = i.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed();
        p.cdReferencia = i.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed();
        p.dsProduto = i.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed();
        p.qtProduto = i.FieldByName(QStringLiteral("qtProduto")).AsInteger();
        p.vlProduto = dinheiro(i, "vlProduto");
        p.vlDesconto = dinheiro(i, "vlDesconto");
        p.vlOutro = dinheiro(i, "vlOutrosCustos");
        p.aliqICMS = dinheiro(i, "aliqICMS");
        // The taxes are taken as stored and not worked out again from the rates, so values changed
        // by hand through AlteraImpostos survive a reload.
        p.vICMS = dinheiro(i, "vlICMS");
        p.aliqIPI = dinheiro(i, "aliqIPI");
        p.vIPI = dinheiro(i, "vlIPI");
        p.cdEnqIPI = i.FieldByName(QStringLiteral("cdEnqIPI")).AsString().trimmed();
        // The id comes from the joined fisCSTIPI row, not from the item, so an id with no match
        // there loads as none.
        p.idCSTIPI = i.FieldByName(QStringLiteral("idCSTIPI")).AsInteger();
        // Without a joined row the text stays null; joining two empty parts would show a lone " -
        // ".
        p.dsCSTIPI =
                i.FieldByName(QStringLiteral("idCSTIPI")).IsNull()
                        ? QString()
                        : i.FieldByName(QStringLiteral("cdCSTIPI")).AsString().trimmed() +
                                  QStringLiteral(" - ") +
                                  i.FieldByName(QStringLiteral("dsCSTIPI")).AsString().trimmed();
        p.vlBaseICMS = dinheiro(i, "vlBaseICMS");
        p.vlFrete = dinheiro(i, "vlFrete");
        p.vBCST = dinheiro(i, "vBCST");
        p.pICMSST = dinheiro(i, "pICMSST");
        p.vICMSST = dinheiro(i, "vICMSST");
        // NULL becomes -1 because 0 is a valid code; gravaProdutos turns -1 back into NULL.
        p.modBCST = i.FieldByName(QStringLiteral("modBCST")).IsNull()
                            ? -1
                            : i.FieldByName(QStringLiteral("modBCST")).AsInteger();
        if (!i.FieldByName(QStringLiteral("pMVAST")).IsNull()) p.pMVAST = dinheiro(i, "pMVAST");
        // The same rule as when the item was added, so a reloaded item keeps its total.
        p.vlTotal = n.flDevolucao ? Vezes(p.qtProduto, p.vlProduto)
                                  : Vezes(p.qtProduto, p.vlProduto - p.vlDesconto);
        n.itens.adiciona(p);
    }
    return n;
}

int DuplicaNota(int idNFe, int idUsuario) {
    NotaNFe n = LeNota(idNFe);
    // Id 0 sends GravaNota down its insert branch. Everything else LeNota read goes into the copy,
    // including the referenced document, its credit and the stored tax values.
    n.idNFe = 0;
    return GravaNota(n, idUsuario);
}

// A refusal comes back as false instead of an exception, so the caller has to test the result.
bool ExcluiNota(int idNFe) {
    db::StoredProc sp(&conexao(), QStringLiteral("SPDfisNotaFiscalEletronica"));
    sp.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ExecProc();
    return sp.Sucesso();
}

// COUNT gives a row even for an unknown note, so the answer is then 0. It is read without a lock
// and may be out of date at once; GeraMovimento counts again for itself.
int QuantidadeMovimentos(int idNFe) {
    return Local
            ->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM estMovimento WHERE idNFe = :n"),
                    QStringLiteral("qt"), Binds{{QStringLiteral("n"), idNFe}}, 0)
            .toInt();
}

Movimento GeraMovimento(int idNFe) {
    const QDateTime agora = Local->DataServidor();
    // Cut to the minute: 14:35:52 is recorded as 14:35:00. Both shops' movements carry this same
    // moment.
    const QDateTime data(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
    db::TransactionGuard tx(conexao());
    // The note's row is written first: a second workstation generating the
    // same movement waits here and then finds it done.
    db::Query trava(&conexao());
    trava.SQL.setText(
            QStringLiteral("UPDATE fisNotaFiscalEletronica SET idNFe = idNFe WHERE idNFe = :n"));
    trava.ParamByName(QStringLiteral("n")).Value = idNFe;
    trava.ExecSQL();

    db::Query q(&conexao());
    // One row per item, with the note's fields and the movement count repeated on each. MIN picks
    // a single shop when several share the recipient's legal person; joining them all would repeat
    // every item and double the quantities.
    q.SQL.setText(
            QStringLiteral("SELECT P.idProdutoNFe, P.idProdutoLoja, P.qtProduto, P.vlProduto, "
                           "EL.idProduto, NF.cdNFE, NF.idCFOP, "
                           "EL.idLoja AS idLojaEmite, LD.idLoja AS idLojaDestino, CASE NF.flSaida "
                           "WHEN 1 THEN 0 ELSE 1 END AS flEntrada, "
                           "NF.vlTotalNota, (SELECT COUNT(*) FROM estMovimento M WHERE M.idNFe = "
                           "NF.idNFe) AS qtMovimento "
                           "FROM fisNotaFiscalEletronica NF "
                           "INNER JOIN fisProdutoNFe P ON P.idNFe = NF.idNFe "
                           "INNER JOIN vwEstoqueLoja EL ON EL.idProdutoLoja = P.idProdutoLoja "
                           "LEFT JOIN tbgLoja LD ON LD.idLoja = (SELECT MIN(L.idLoja) FROM tbgLoja "
                           "L WHERE L.idPessoaJuridica = NF.idDestinatario) "
                           "WHERE NF.idNFe = :n ORDER BY P.nnItem, P.idProdutoNFe"));
    q.ParamByName(QStringLiteral("n")).Value = idNFe;
    Local->AbreConexao(q);
    // Items are INNER JOINed, so an unknown note also ends here as SemItens. Both early returns
    // leave without a Commit, and only the update that changes nothing has run.
    if (q.IsEmpty()) return Movimento::SemItens;
    if (q.FieldByName(QStringLiteral("qtMovimento")).AsInteger() > 0) return Movimento::JaGerado;

    const QString cdNFe = q.FieldByName(QStringLiteral("cdNFE")).AsString().trimmed();
    const int idCFOP = q.FieldByName(QStringLiteral("idCFOP")).AsInteger();
    // The emitting shop is the one that holds the first item's stock, not one looked up from
    // idEmitente. All lines are booked to it.
    const int lojaEmite = q.FieldByName(QStringLiteral("idLojaEmite")).AsInteger();
    const int lojaDestino = q.FieldByName(QStringLiteral("idLojaDestino")).AsInteger();
    const bool entrada = q.FieldByName(QStringLiteral("flEntrada")).AsInteger() == 1;
    const Currency total = dinheiro(q, "vlTotalNota");

    // Both shops' movements in one write of the stock service, which takes
    // their stock rows in the one order every stock write uses.
    auto movimento = [&](int loja, const QString& descricao, int tipo) {
        // Note-level values were copied out of the query above because this walks the cursor to
        // its end. First() rewinds it, since the lambda can run twice, once for each shop.
        movimentos::Movimento m;
        m.idNFe = idNFe;
        m.idLoja = loja;
        m.idCFOP = idCFOP;
        m.descricao = descricao + cdNFe;
        m.idTipo = tipo;
        m.valor = total;
        m.data = data;
        for (q.First(); !q.Eof(); q.Next())
            m.linhas << movimentos::Linha{
                    q.FieldByName(QStringLiteral("idProduto")).AsInteger(),
                    q.FieldByName(QStringLiteral("qtProduto")).AsInteger(),
                    ValorUnitario::fromVariant(q.FieldByName(QStringLiteral("vlProduto")).Value())};
        return m;
    };
    QList<movimentos::Movimento> gerados{
            movimento(lojaEmite, QStringLiteral("Emissão da NFe "),
                      entrada ? MovimentoEntradaNFe : MovimentoSaidaNFe)};
    // Shop 0 means the recipient is not a shop of the chain, so only the emitter moves. Otherwise
    // the types mirror: an exit note gives 11 at the emitter and 9 at the recipient, an entry note
    // 9 and 11.
    if (lojaDestino != 0)
        gerados << movimento(lojaDestino, QStringLiteral("Recebimento da NFe "),
                             entrada ? MovimentoSaidaNFe : MovimentoEntradaNFe);
    // The note of a sale is the sale's exit: what the sale's lines took goes
    // back first, and the note takes it, so the units leave once (as the
    // coupon's movement replaces the sale's).
    movimentos::PassaSaidaDaVendaANota(conexao(), Local->idUsuario, idNFe);
    movimentos::Grava(conexao(), Local->idUsuario, gerados);
    tx.Commit();
    return Movimento::Gerado;
}

int CancelaNotaData_RemoviMovimentos(int idNFe) {
    db::TransactionGuard tx(conexao());
    db::StoredProc sp(
            &conexao(),
            QStringLiteral("SPUfisNotaFiscalEletronica_DataCancelamento_RemoveMovimentos"));
    sp.ParamByName(QStringLiteral("@idNFe")).Value = idNFe;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    // Runs without ExigeSucesso because the result is a count, where 0 or 3 is as good an answer
    // as 1.
    sp.ExecProc();
    tx.Commit();
    // This procedure answers how many movements it removed, not yes or no.
    return static_cast<int>(sp.Quantidade());
}

} // namespace nfe
