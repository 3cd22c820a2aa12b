/*
 * Takes a supplier's electronic invoice from its XML to received stock. Verifica checks the bytes
 * and yields the note, Registra stores it with its supplier, Linhas pairs its items with catalogue
 * products, and Confirma writes the stock movement and the tax data. Dispatch and receipt then
 * follow two columns of the note's row: idUsuarioAutoriza is set when the shipment is released and
 * idUsuarioVerifica when the shop receives it. These steps run inside emTransacao, so each takes
 * effect whole or not at all; InsereHistorico and GravaTributacao open no transaction and belong
 * to the caller's.
 */
#include "ImportacaoNFe.h"
#include "core/BuildSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/nfe/AssinaturaNFe.h"
#include "core/Movimentos.h"

#include <QFile>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace notafornecedor {

namespace {

const QString pIdNota = u"@idNota"_s;
const QString pIdProduto = u"@idProduto"_s;
const QString pIdFornecedor = u"@idFornecedor"_s;
const QString pCodigo = u"@cdProdutoFornecedor"_s;
const QString pEAN = u"@cEAN"_s;

// Blank text goes to the database as a null value, not as an empty string; other text goes
// trimmed.
QVariant textoOuNulo(const QString& t) {
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed());
}
// Zero is passed as null too, so the procedure cannot tell a freight of 0,00 from one the note did
// not state.
QVariant valorOuNulo(Currency v) { return v.raw() == 0 ? QVariant() : v.toVariant(); }
// Keys start at 1. Text that is not a number becomes 0 in toInt() and so ends up as null here.
QVariant chaveOuNula(qint64 v) { return v > 0 ? QVariant(v) : QVariant(); }

// "R$ 1.234,56"
QString moeda(Currency v) {
    return u"R$ "_s + ValorUnitario::fromCurrency(v.roundedToCents()).formatado();
}

// Runs `acao` in a transaction of its own, kept only when it succeeds. A
// refusal (a procedure's or ours) ends it with nothing written and its text
// for the user; any other error rolls back and reaches the caller as it is.
template <typename F>
Resultado emTransacao(db::Connection& conn, F&& acao) {
    try {
        // The guard lives inside the try block, so when the action throws, it is destroyed and the
        // transaction ended before the handler below builds its answer.
        db::TransactionGuard tx(conn);
        Resultado r = acao();
        // A result that is not ok skips the commit, which also undoes what the action had already
        // written. When Registra finds the note is a duplicate, the supplier it has just created
        // goes away with it.
        if (r.ok) tx.Commit();
        return r;
    } catch (const db::Recusa& e) {
        return {false, e.Message(), 0};
    }
}

// The emitter's legal person, registered as a supplier when no supplier has
// its CNPJ.
int fornecedor(db::Connection& conn, const NFeXml& nota) {
    // Has to run inside the caller's transaction, since it may insert a supplier that must not
    // outlive a failed registration.
    const ParteNFeXml& e = nota.emitente;
    db::Params p;
    p.ParamByName(u"c"_s).Value = e.CNPJ.trimmed();
    // MIN returns one row even when nothing matches, with a null in it, and picks the lowest key
    // when several suppliers share the CNPJ.
    const QVariant id =
            conn.scalar(u"SELECT MIN(idPessoaJuridica) FROM vwFornecedor WHERE cdCNPJ = :c"_s, p);
    if (!id.isNull() && id.toInt() > 0) return id.toInt();
    db::StoredProc sp(&conn, u"SPIestFornecedorLogradouro"_s);
    auto texto = [&sp](const QString& nome, const QString& v) {
        sp.ParamByName(nome).Value = textoOuNulo(v);
    };
    texto(u"@nmPessoa"_s, e.xFant);
    texto(u"@nmRazaoSocial"_s, e.xNome);
    texto(u"@cdCNPJ"_s, e.CNPJ);
    texto(u"@nnIE"_s, e.IE);
    texto(u"@nnIM"_s, e.IM);
    sp.ParamByName(u"@cdCidade"_s).Value = chaveOuNula(e.endereco.cMun.toInt());
    texto(u"@nmLogradouro"_s, e.endereco.xLgr);
    // The CEP travels as text so that a leading zero stays.
    texto(u"@cdCEP"_s, e.endereco.CEP);
    texto(u"@nmBairro"_s, e.endereco.xBairro);
    texto(u"@nnEndereco"_s, e.endereco.nro);
    texto(u"@dsComplemento"_s, e.endereco.xCpl);
    texto(u"@cdTelefoneFixo"_s, e.endereco.fone);
    // fisCRT keeps the national CRT codes 1 to 4 as its keys.
    sp.ParamByName(u"@idCRT"_s).Value = chaveOuNula(nota.CRT.toInt());
    sp.ExecProc();
    // An output parameter, so it has meaning only after ExecProc. Without a usable person key the
    // note could not be tied to its supplier, and the throw makes emTransacao give everything up
    // and show this text.
    const int idPessoa = sp.ParamByName(u"@idPessoa"_s).Value.toInt();
    if (sp.Chave() == 0 || idPessoa <= 0)
        throw db::Recusa(u"Não foi possível cadastrar o fornecedor da nota (%1, CNPJ %2)."_s.arg(
                e.xNome, e.CNPJ));
    return idPessoa;
}

// The catalogue rows the items are matched with: the supplier's remembered
// codes, or a confirmed note's movement lines with every code of their products.
struct LinhaCatalogo {
    // Zero while the note is not confirmed, as no movement line exists yet. For a confirmed note
    // it can repeat, once for each supplier code of the line's product.
    qint64 idMovimentoProduto = 0;
    int idProduto = 0;
    QString dsProduto, cdProduto, cdReferencia, cdProdutoFornecedor, cEAN, cdCFOP;
    Currency quantidade;
    ValorUnitario valorUnitario;
    // How many loaded rows share this supplier code. It counts rows and not products: one product
    // on two saved lines already gives 2, and Linhas then asks for the EAN to match as well.
    int qtdPorCodigo = 0;
};

QList<LinhaCatalogo> catalogo(db::Connection& conn, const NotaRegistrada& r) {
    db::Query q(&conn);
    if (r.validado) {
        // The join with tbgProdutoFornecedor repeats a movement line for each code of its product:
        // a line whose product has two codes comes twice. The order by idMovimentoProduto matters,
        // because Linhas hands the saved lines out in the order they arrive.
        q.SQL.setText(
                u"SELECT MP.idMovimentoProduto, P.idProduto, P.dsProduto, P.cdProduto, "
                u"P.cdReferencia, C.cdCFOP, "
                "PF.cdProdutoFornecedor, PF.cEAN, MP.qtProduto, MP.vlProduto "
                "FROM estMovimento M "
                "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
                "JOIN tbgProdutoFornecedor PF ON PF.idProduto = P.idProduto "
                "LEFT JOIN fisCFOP C ON C.idCFOP = M.idCFOP "
                "WHERE M.idNota = :n ORDER BY MP.idMovimentoProduto, PF.idProdutoFornecedor"_s);
        q.ParamByName(u"n"_s).Value = r.idNota;
    } else {
        // The constants 0 and '' stand in for the movement's columns, so that the one loop below
        // can read either result.
        q.SQL.setText(
                u"SELECT 0 AS idMovimentoProduto, P.idProduto, P.dsProduto, P.cdProduto, "
                u"P.cdReferencia, '' AS cdCFOP, "
                "PF.cdProdutoFornecedor, PF.cEAN, 0 AS qtProduto, 0 AS vlProduto "
                "FROM tbgProdutoFornecedor PF JOIN tbgProduto P ON P.idProduto = PF.idProduto "
                "WHERE PF.idFornecedor = :f ORDER BY PF.idProdutoFornecedor"_s);
        q.ParamByName(u"f"_s).Value = r.idFornecedor;
    }
    q.Open();
    auto f = [&q](const char* coluna) { return q.FieldByName(QLatin1String(coluna)); };
    QList<LinhaCatalogo> linhas;
    QHash<QString, int> porCodigo;
    for (q.First(); !q.Eof(); q.Next()) {
        LinhaCatalogo l;
        l.idMovimentoProduto = f("idMovimentoProduto").AsLargeInt();
        l.idProduto = f("idProduto").AsInteger();
        l.dsProduto = f("dsProduto").AsString().trimmed();
        l.cdProduto = f("cdProduto").AsString().trimmed();
        l.cdReferencia = f("cdReferencia").AsString().trimmed();
        l.cdCFOP = f("cdCFOP").AsString().trimmed();
        l.cdProdutoFornecedor = f("cdProdutoFornecedor").AsString().trimmed();
        l.cEAN = f("cEAN").AsString().trimmed();
        l.quantidade = Currency::fromVariant(f("qtProduto").Value());
        // The saved unit value with every decimal the note gave it.
        l.valorUnitario = ValorUnitario::fromVariant(f("vlProduto").Value());
        ++porCodigo[l.cdProdutoFornecedor];
        linhas << l;
    }
    // Needs a second pass: the count for a code is final only when the last row has been read.
    for (LinhaCatalogo& l : linhas) l.qtdPorCodigo = porCodigo.value(l.cdProdutoFornecedor);
    return linhas;
}

// The pointer leads into nota.itens and is good only while the note lives unchanged. A number the
// note does not have gives a null pointer, which Confirma skips.
const ItemNFeXml* item(const NFeXml& nota, int nItem) {
    for (const ItemNFeXml& it : nota.itens)
        if (it.nItem == nItem) return &it;
    return nullptr;
}

// raw() counts fractions of 1/Scale. In ten-thousandths 3 is 30000 and leaves no remainder, while
// 2,5 is 25000 and leaves 5000.
bool inteira(Currency q) { return q.raw() % Currency::Scale == 0; }

Resultado recusa(const QString& mensagem) { return {false, mensagem, 0}; }

} // namespace

// Both texts go in with a single arg call, so a "%1" inside the supplier's description is not
// taken for a placeholder.
QString Linha::nome() const { return u"linha %1 (%2 - %3)"_s.arg(nItem).arg(cProd, xProd); }

// ------------------------------------------------------------------ reading

Leitura Verifica(const QByteArray& xml) {
    const VerificacaoNFe v =
            VerificaNFe(xml, BuildSettings::value(ChaveRepositorioConfianca).trimmed(),
                        BuildSettings::value(ChaveRepositorioAutorizadores).trimmed());
    Leitura l;
    l.valida = v.valida;
    l.ilegivel = v.ilegivel;
    l.motivo = v.motivo;
    // The note is filled in only when the check passed, so callers must look at valida before they
    // use it. It travels with the bytes it was read from and with what could be verified about its
    // signature chain and protocol.
    if (v.valida) l.nota = {v.nota, xml, v.cadeiaVerificada, v.protocoloVerificado};
    return l;
}

Leitura LeArquivo(const QString& caminho) {
    QFile f(caminho);
    // A file that cannot be opened is reported as ilegivel, with a motivo that names the path, so
    // the caller needs no separate case for it.
    if (!f.open(QIODevice::ReadOnly)) {
        Leitura l;
        l.ilegivel = true;
        l.motivo = u"Não foi possível abrir o arquivo %1."_s.arg(caminho);
        return l;
    }
    return Verifica(f.readAll());
}

// ------------------------------------------------------------------ registering

bool JaImportada(db::Connection& conn, const QString& chave) {
    // An early answer for the screen, not a guarantee: another workstation can register the same
    // key right after it. Registra deals with that through the database's constraint.
    db::Params p;
    p.ParamByName(u"c"_s).Value = chave;
    return conn.scalar(u"SELECT COUNT(*) FROM fisNotaFiscal WHERE chNota = :c"_s, p).toInt() > 0;
}

int LojaDestino(db::Connection& conn, const NFeXml& nota) {
    db::Params p;
    p.ParamByName(u"c"_s).Value = nota.destinatario.CNPJ.trimmed();
    // Gives 0 when no shop has the recipient's CNPJ, since the null from MIN converts to 0, and
    // the lowest key when several have it.
    return conn.scalar(u"SELECT MIN(idLoja) FROM vwLoja WHERE cdCNPJ = :c"_s, p).toInt();
}

Resultado Registra(db::Connection& conn, const Agente& a, const NotaVerificada& n, int idLoja,
                   bool personalizada) {
    const NFeXml& nota = n.nota;
    Resultado r = emTransacao(conn, [&] {
        // Comes first because the note's row needs the supplier's key. Supplier, note and history
        // share the transaction, so none of them remains without the others.
        const int idFornecedor = fornecedor(conn, nota);
        db::StoredProc sp(&conn, u"SPIfisNotaFiscal"_s);
        sp.ParamByName(u"@idStatus"_s).Value = 1;
        sp.ParamByName(pIdFornecedor).Value = idFornecedor;
        sp.ParamByName(u"@idLoja"_s).Value = idLoja;
        sp.ParamByName(u"@dtEmissao"_s).Value = nota.dhEmi;
        sp.ParamByName(u"@dtRegistro"_s).Value = a.quando;
        sp.ParamByName(u"@cdNota"_s).Value = textoOuNulo(nota.nNF);
        sp.ParamByName(u"@cdSerie"_s).Value = textoOuNulo(nota.serie);
        sp.ParamByName(u"@chNota"_s).Value = nota.chave;
        sp.ParamByName(u"@flPersonalizada"_s).Value = personalizada;
        // Cut to 300 characters after trimming, so leading blanks do not use up the room.
        // textoOuNulo trims again, in case the cut fell just after a blank.
        sp.ParamByName(u"@dsInfAdicionais"_s).Value = textoOuNulo(nota.infCpl.trimmed().left(300));
        sp.ParamByName(u"@vlFrete"_s).Value = valorOuNulo(nota.vFrete);
        sp.ParamByName(u"@vlSeguro"_s).Value = valorOuNulo(nota.vSeg);
        sp.ParamByName(u"@vlDesconto"_s).Value = valorOuNulo(nota.vDesc);
        sp.ParamByName(u"@vlOutrosCustos"_s).Value = valorOuNulo(nota.vOutro);
        sp.ParamByName(u"@vlTotalNota"_s).Value = valorOuNulo(nota.vNF);
        sp.ParamByName(u"@flCadeiaVerificada"_s).Value = n.cadeiaVerificada;
        // Without a trust store nobody checked who signed: the note keeps who took that on.
        sp.ParamByName(u"@idUsuarioCadeia"_s).Value =
                n.cadeiaVerificada ? QVariant() : QVariant(a.idUsuario);
        // Caught at this call because only here does a constraint error mean a duplicate note. Any
        // other kind is thrown on and passes through emTransacao to the caller.
        try {
            sp.ExecProc();
        } catch (const db::DbError& e) {
            // Another workstation registered the same note in the meantime.
            if (e.kind() != db::ErrorKind::Constraint) throw;
            return recusa(u"A nota selecionada já foi importada!"_s);
        }
        const int idNota = static_cast<int>(sp.ExigeChave(u"Não foi possível registrar a nota."_s));
        InsereHistorico(conn, a, idNota, HistoricoImportacao,
                        u"Importação '"_s + (personalizada ? u"Personalizada"_s : u"Normal"_s) +
                                u"' do arquivo XML realizada com sucesso!"_s);
        return Resultado{true, {}, idNota};
    });
    return r;
}

Resultado Exclui(db::Connection& conn, const Agente& a, int idNota) {
    return emTransacao(conn, [&] {
        db::StoredProc sp(&conn, u"SPDfisNotaFiscal"_s);
        sp.ParamByName(pIdNota).Value = idNota;
        sp.ParamByName(u"@idUsuario"_s).Value = chaveOuNula(a.idUsuario);
        sp.ExecProc();
        // The answer is known only after ExecProc. Returning a refusal leaves the transaction
        // without a commit.
        if (sp.Recusou()) return recusa(u"A nota não pôde ser excluída: ela não existe mais."_s);
        return Resultado{true, {}, idNota};
    });
}

void InsereHistorico(db::Connection& conn, const Agente& a, int idNota, int idTipoHistorico,
                     const QString& dsHistorico) {
    // Without a note there is nothing to attach the entry to, and the call quietly does nothing.
    // Otherwise the row belongs to the caller's transaction: if a later step fails, the entry
    // disappears together with the action it describes.
    if (idNota == 0) return;
    db::StoredProc sp(&conn, u"SPIfisHistoricoNotaFiscal"_s);
    sp.ParamByName(pIdNota).Value = idNota;
    sp.ParamByName(u"@idTipoHistorico"_s).Value = idTipoHistorico;
    sp.ParamByName(u"@idUsuario"_s).Value = a.idUsuario;
    // A moment that is not valid is sent as null and does not stop the entry.
    sp.ParamByName(u"@dtRegistro"_s).Value = a.quando.isValid() ? QVariant(a.quando) : QVariant();
    sp.ParamByName(u"@dsHistorico"_s).Value = dsHistorico.trimmed();
    sp.ExecProc();
    sp.ExigeChave(u"O histórico da nota não pôde ser gravado."_s);
}

// ------------------------------------------------------------------ matching

QList<Linha> Linhas(db::Connection& conn, const NFeXml& nota, const NotaRegistrada& r) {
    // Each item of the note is compared with the whole catalogue list. What the result holds
    // depends on the state of the note: before confirmation every item yields a row, matched or
    // not; afterwards only items with a saved line do.
    const QList<LinhaCatalogo> cat = catalogo(conn, r);
    // A confirmed note answers each of its rows with one saved line of its
    // own, in order, so a product the supplier billed on two rows keeps the
    // values of each row.
    QSet<qint64> usadas;
    QList<Linha> linhas;
    for (const ItemNFeXml& it : nota.itens) {
        Linha l;
        l.nItem = it.nItem;
        l.cProd = it.cProd;
        l.cEAN = it.cEAN;
        l.xProd = it.xProd;
        l.quantidade = it.qCom;
        l.valorUnitario = it.vUnCom;
        l.daNota = true;
        l.qComNota = it.qCom;
        l.vUnComNota = it.vUnCom;
        l.vProdNota = it.vProd;
        qint64 usada = 0;
        // There is no break after a match. Before confirmation a later matching row overwrites an
        // earlier one, so the last wins; after confirmation the test on usada holds the item to
        // the first free saved line.
        for (const LinhaCatalogo& c : cat) {
            if (c.cdProdutoFornecedor != it.cProd) continue;
            // A code found on one row is enough by itself. When several rows share it, the EAN
            // must agree too, so of two products under code "10" the one with the item's EAN is
            // taken.
            if (c.qtdPorCodigo > 1 && c.cEAN != it.cEAN.trimmed()) continue;
            if (r.validado) {
                if (usadas.contains(c.idMovimentoProduto) ||
                    (usada != 0 && usada != c.idMovimentoProduto))
                    continue;
                usada = c.idMovimentoProduto;
            }
            l.idProduto = c.idProduto;
            l.cdProduto = c.cdProduto;
            l.cdReferencia = c.cdReferencia;
            l.dsProduto = c.dsProduto;
            l.cdCFOP = c.cdCFOP;
            // Only a personalizada note shows the saved quantity and unit value, which may differ
            // from the XML. The fields ending in Nota keep the XML's figures in either case, so
            // the two can be compared.
            if (r.validado && r.personalizada) {
                l.quantidade = c.quantidade;
                l.valorUnitario = c.valorUnitario;
            }
        }
        // Marked only after the scan, because the same line may come up again in it under another
        // code of its product, and those repeats must still pass.
        if (usada != 0) usadas.insert(usada);
        // In a confirmed note an item without a saved line is dropped. Before confirmation it
        // stays with no product, so that the user can still associate one.
        if (r.validado && l.dsProduto.isEmpty()) continue;
        linhas << l;
    }
    return linhas;
}

// Stores the pairing that Linhas will find the next time this supplier sends the code. Code and
// EAN are trimmed, as catalogo trims them when it reads them back. The result is the procedure's
// own report of success, so callers have to look at it.
bool Associa(db::Connection& conn, int idFornecedor, int idProduto, const QString& codigo,
             const QString& cEAN) {
    db::StoredProc sp(&conn, u"SPItbgProdutoFornecedorXML2"_s);
    sp.ParamByName(pIdProduto).Value = idProduto;
    sp.ParamByName(pCodigo).Value = codigo.trimmed();
    sp.ParamByName(pEAN).Value = cEAN.trimmed();
    sp.ParamByName(pIdFornecedor).Value = idFornecedor;
    sp.ExecProc();
    return sp.Sucesso();
}

// The counterpart of Associa: it names the pairing by the same four values, trimmed the same way,
// so what one stored the other can find.
bool RemoveAssociacao(db::Connection& conn, int idFornecedor, int idProduto, const QString& codigo,
                      const QString& cEAN) {
    db::StoredProc sp(&conn, u"SPDtbgProdutoFornecedorXML"_s);
    sp.ParamByName(pIdProduto).Value = idProduto;
    sp.ParamByName(pCodigo).Value = codigo.trimmed();
    sp.ParamByName(pIdFornecedor).Value = idFornecedor;
    sp.ParamByName(pEAN).Value = cEAN.trimmed();
    sp.ExecProc();
    return sp.Sucesso();
}

// ------------------------------------------------------------------ confirming

Currency Total(const QList<Linha>& linhas) {
    // Adds up the totals of the lines, and an empty list gives zero. RecusaConfirmacao holds this
    // sum against the total of products the note states.
    Currency soma;
    for (const Linha& l : linhas) soma += l.total();
    return soma;
}

// Gives the first reason not to confirm, or an empty text when there is none. It only reads its
// arguments, so it can run before any transaction. Missing data is tested first, then each item's
// total, then the sum, and the quantities last.
QString RecusaConfirmacao(const NFeXml& nota, const QList<Linha>& linhas) {
    for (const Linha& l : linhas) {
        if (l.cdCFOP.trimmed().isEmpty())
            return u"Informe o CFOP!"_s + u"\n\n"_s + u"Sem CFOP: "_s + l.nome() + u'.';
        if (!l.associada())
            return u"Existem produtos não associados!"_s + u"\n\n"_s + u"Sem produto: "_s +
                   l.nome() + u'.';
    }
    // A note's item total stands as its emitter made it, within the
    // authority's tolerance of quantity × unit value.
    for (const Linha& l : linhas) {
        if (!l.comoNaNota()) continue;
        // quantity × unit value to four decimals: a hundred times the line
        // total made to the cent, brought back.
        const Currency produto = Currency::fromRaw(
                l.valorUnitario.totalLinha(l.quantidade * static_cast<int64_t>(100)).raw() / 100);
        // The larger less the smaller, since the note may have rounded either way. For 3 × 0,3333
        // the hundredfold total is 99,99 and produto is 0,9999, so a stated 1,00 differs by
        // 0,0001. A product rounded to cents would already be 1,00 and hide that difference.
        const Currency diferenca =
                l.vProdNota > produto ? l.vProdNota - produto : produto - l.vProdNota;
        // A difference equal to the tolerance still passes.
        if (diferenca > ToleranciaTotalItem)
            return u"O valor total de um produto da nota não confere com a quantidade vezes o valor unitário!"_s +
                   u"\n\n"_s +
                   u"%1: total %2; %3 × %4 = %5."_s.arg(
                           l.nome(), moeda(l.vProdNota), quantidadeFormatada(l.quantidade),
                           l.valorUnitario.formatado(),
                           ValorUnitario::fromCurrency(produto).formatado());
    }
    // Both sides in cents: each line's total as the note states it, added up.
    const Currency total = Total(linhas);
    // The sums must be equal to the cent; the tolerance allowed for single items does not apply
    // here.
    if (total != nota.vProd.roundedToCents())
        return u"O valor total dos produtos não bate com o total presente na nota!"_s + u"\n\n"_s +
               u"Total das linhas: %1; total dos produtos da nota: %2."_s.arg(moeda(total),
                                                                              moeda(nota.vProd));
    // Stock counts whole units: a fractional quantity is named before anything is written.
    for (const Linha& l : linhas)
        if (const QString recusa = RecusaQuantidade(l); !recusa.isEmpty()) return recusa;
    return {};
}

QString RecusaQuantidade(const Linha& l) {
    if (!inteira(l.quantidade))
        return u"A quantidade do produto \"%1\" (%2) não é inteira: o estoque só aceita unidades inteiras."_s
                .arg(l.xProd, ValorUnitario::fromCurrency(l.quantidade).formatado(0));
    // The fraction has been ruled out above, so this division is exact. A quantity equal to the
    // maximum is accepted.
    if (l.quantidade.raw() / Currency::Scale > movimentos::QuantidadeMaximaLinha)
        return u"A quantidade do produto \"%1\" (%2) não cabe no estoque."_s.arg(
                l.xProd, ValorUnitario::fromCurrency(l.quantidade).formatado(0));
    return {};
}

// Writes the tax data of one product of the note. Unlike the totals in Registra, the amounts here
// go through toVariant directly, so a zero is passed as a zero and not as null. It counts on the
// caller's transaction, so a failure here has to undo the confirmation too.
void GravaTributacao(db::Connection& conn, int idNota, const Tributacao& t) {
    db::StoredProc sp(&conn, u"SPItbgTributacaoProduto"_s);
    sp.ParamByName(pIdProduto).Value = t.idProduto;
    sp.ParamByName(pIdNota).Value = idNota;
    sp.ParamByName(u"@cdSituacao"_s).Value = textoOuNulo(t.cdSituacao);
    sp.ParamByName(u"@cdOrigem"_s).Value = textoOuNulo(t.cdOrigem);
    sp.ParamByName(u"@NCM"_s).Value = textoOuNulo(t.NCM);
    sp.ParamByName(u"@sgUnidade"_s).Value = textoOuNulo(t.sgUnidade);
    sp.ParamByName(u"@qtProduto"_s).Value = t.quantidade.toVariant();
    sp.ParamByName(u"@vlBruto"_s).Value = t.vlBruto.toVariant();
    sp.ParamByName(u"@vlDesconto"_s).Value = t.vlDesconto.toVariant();
    sp.ParamByName(u"@aliqIPI"_s).Value = t.aliqIPI.toVariant();
    sp.ParamByName(u"@vlIPI"_s).Value = t.vlIPI.toVariant();
    sp.ParamByName(u"@aliqICMS"_s).Value = t.aliqICMS.toVariant();
    sp.ParamByName(u"@vlICMS"_s).Value = t.vlICMS.toVariant();
    sp.ParamByName(u"@vlBcICMS"_s).Value = t.vlBcICMS.toVariant();
    sp.ParamByName(u"@vlCustoNota"_s).Value = t.vlCustoNota.toVariant();
    sp.ExecProc();
    sp.ExigeChave(u"A tributação do produto %1 não pôde ser gravada."_s.arg(t.idProduto));
}

Resultado Confirma(db::Connection& conn, const Agente& a, const NFeXml& nota,
                   const NotaRegistrada& r, const QList<Linha>& linhas) {
    // Checked before the transaction opens, so a refusal holds no locks and has nothing to undo.
    // It also means callers need not have run the check themselves.
    if (const QString motivo = RecusaConfirmacao(nota, linhas); !motivo.isEmpty())
        return recusa(motivo);
    return emTransacao(conn, [&] {
        // The previous confirmation's movement goes first, taking back what its lines added.
        movimentos::DesfazNota(conn, a.idUsuario, r.idNota);

        // The movement takes the CFOP the lines carry, the one the user applied to them.
        db::Params p;
        p.ParamByName(u"c"_s).Value =
                linhas.isEmpty() ? QString() : linhas.first().cdCFOP.trimmed();
        movimentos::Movimento m;
        m.idNota = r.idNota;
        m.idLoja = r.idLoja;
        // A code that is not in fisCFOP makes MIN null and so gives 0.
        m.idCFOP = conn.scalar(u"SELECT MIN(idCFOP) FROM fisCFOP WHERE cdCFOP = :c"_s, p).toInt();
        m.descricao = u"Importação de NFE por arquivo XML!"_s;
        // The kind of movement tells the two ways of importing apart; its value is the note's
        // grand total vNF, while each line carries its own total.
        m.idTipo = r.personalizada ? movimentos::TipoEntradaNota : movimentos::TipoImportacaoNota;
        m.valor = nota.vNF;
        // Dividing by Scale loses nothing, because RecusaQuantidade let only whole quantities
        // through: a raw 30000 becomes 3.
        for (const Linha& l : linhas)
            m.linhas << movimentos::Linha{l.idProduto,
                                          l.quantidade.raw() / Currency::Scale,
                                          l.valorUnitario,
                                          l.dsProduto + u" ("_s + l.nome() + u')',
                                          {},
                                          0,
                                          l.total()};
        movimentos::Grava(conn, a.idUsuario, m);

        db::Params n;
        n.ParamByName(u"n"_s).Value = r.idNota;
        // The tax rows are written once for each note. A second confirmation replaces the movement
        // but finds these rows present and leaves them as they are.
        if (conn.scalar(u"SELECT COUNT(*) FROM tbgTributacaoProduto WHERE idNota = :n"_s, n)
                    .toInt() == 0) {
            for (const Linha& l : linhas) {
                // The figures come from the XML item and not from the line, because the line's
                // quantity and value may have been changed by the user while the tax data describe
                // what the supplier billed.
                const ItemNFeXml* it = item(nota, l.nItem);
                if (!it) continue;
                Tributacao t;
                t.idProduto = l.idProduto;
                t.quantidade = it->qCom;
                t.cdSituacao = it->CST;
                t.cdOrigem = it->orig;
                t.NCM = it->NCM;
                t.sgUnidade = it->uCom;
                // This is the value of one unit, not the item's total vProd.
                t.vlBruto = it->vUnCom;
                t.vlCustoNota = it->vUnTrib;
                t.vlDesconto = it->vDesc;
                t.aliqIPI = it->pIPI;
                t.vlIPI = it->vIPI;
                t.aliqICMS = it->pICMS;
                t.vlICMS = it->vICMS;
                t.vlBcICMS = it->vBC;
                GravaTributacao(conn, r.idNota, t);
            }
        }
        InsereHistorico(conn, a, r.idNota, HistoricoValidacao, u"Produtos Validados!"_s);
        // A personalizada note gets its stock entries in this same transaction, so movement and
        // entry stand or fall together. For other notes the function ends with the movement and
        // the history.
        if (r.personalizada) {
            QList<movimentos::Entrada> entradas;
            for (const Linha& l : linhas)
                entradas << movimentos::Entrada{l.idProduto, l.quantidade.raw() / Currency::Scale,
                                                l.dsProduto};
            movimentos::EntradaPelaNota(conn, a.idUsuario, r.idNota, r.idLoja, entradas);
        }
        return Resultado{true, {}, r.idNota};
    });
}

// ------------------------------------------------------------------ dispatch and receipt

Resultado AutorizaEnvio(db::Connection& conn, const Agente& a, int idNota) {
    return emTransacao(conn, [&] {
        // The conditions stand in the UPDATE itself, and the number of changed rows is the answer:
        // 1 means this call released the note. Testing first and updating afterwards would let two
        // workstations both pass the test. The note must not be released or received yet and must
        // have a movement, which Confirma writes.
        db::Params p;
        p.ParamByName(u"n"_s).Value = idNota;
        p.ParamByName(u"u"_s).Value = a.idUsuario;
        // A note changed meanwhile on another workstation is left as it is.
        if (conn.ExecSQL(
                    u"UPDATE fisNotaFiscal SET idUsuarioAutoriza = :u "
                    "WHERE idNota = :n AND idUsuarioAutoriza IS NULL AND idUsuarioVerifica IS NULL "
                    "AND EXISTS (SELECT 1 FROM estMovimento M WHERE M.idNota = fisNotaFiscal.idNota)"_s,
                    p) != 1)
            return recusa(
                    u"O envio desta nota não pôde ser autorizado: ela foi alterada em outra estação."_s);
        InsereHistorico(conn, a, idNota, HistoricoValidacao, u"Envio autorizado!"_s);
        return Resultado{true, {}, idNota};
    });
}

Resultado DesautorizaEnvio(db::Connection& conn, const Agente& a, int idNota,
                           const QString& motivo) {
    return emTransacao(conn, [&] {
        // Possible only while the shop has not received the note. Clearing idUsuarioAutoriza
        // brings back the state AutorizaEnvio looks for, so the note can be released again later.
        db::Params p;
        p.ParamByName(u"n"_s).Value = idNota;
        if (conn.ExecSQL(
                    u"UPDATE fisNotaFiscal SET idUsuarioAutoriza = NULL "
                    "WHERE idNota = :n AND idUsuarioAutoriza IS NOT NULL AND idUsuarioVerifica IS NULL"_s,
                    p) != 1)
            return recusa(
                    u"O envio desta nota não pôde ser desautorizado: ela foi alterada em outra estação."_s);
        InsereHistorico(conn, a, idNota, HistoricoValidacao,
                        u"Envio desautorizado | Motivo: "_s + motivo + u'.');
        return Resultado{true, {}, idNota};
    });
}

namespace {

// Why the note cannot be received (confirmed or rejected) by the user now.
QString recebimentoIndisponivel(db::Connection& conn, const Agente& a, int idNota) {
    // Runs after an UPDATE has changed no row and reads the note again to find out why. The tests
    // follow the conditions of that UPDATE one by one, and since some text is returned in every
    // case, the user never gets a refusal without a reason.
    db::Query q(&conn);
    // The LEFT JOIN keeps the note's row when nobody has received it yet; an inner join would make
    // such a note look deleted.
    q.SQL.setText(u"SELECT N.idUsuarioVerifica, U.nmUsuario, "
                  "(SELECT COUNT(*) FROM segUsuarioLoja UL WHERE UL.idLoja = N.idLoja AND "
                  "UL.idPessoa = :u) AS qtLoja "
                  "FROM fisNotaFiscal N LEFT JOIN vwUsuario U ON U.idUsuario = N.idUsuarioVerifica "
                  "WHERE N.idNota = :n"_s);
    q.ParamByName(u"u"_s).Value = a.idUsuario;
    q.ParamByName(u"n"_s).Value = idNota;
    q.Open();
    if (q.IsEmpty()) return u"Esta nota não existe mais!"_s;
    if (!q.FieldByName(u"idUsuarioVerifica"_s).IsNull())
        return u"Este recebimento já foi confirmado por "_s +
               q.FieldByName(u"nmUsuario"_s).AsString().trimmed() + u'!';
    if (q.FieldByName(u"qtLoja"_s).AsInteger() == 0) return u"Esta nota não é de uma loja sua!"_s;
    // Reached by elimination: the note exists, is not received and is of one of the user's shops,
    // so what remains is that its release was withdrawn.
    return u"O envio desta nota não está mais liberado para a loja!"_s;
}

} // namespace

Resultado ConfirmaRecebimento(db::Connection& conn, const Agente& a, int idNota, qint64 idMovimento,
                              int idLoja, const QList<Recebido>& linhas) {
    Resultado r = emTransacao(conn, [&] {
        // The note is taken for this user in the same statement that checks it
        // is still waiting, released, and of one of the user's shops: a second
        // workstation confirming it waits here and then finds it taken.
        db::Params p;
        p.ParamByName(u"u"_s).Value = a.idUsuario;
        p.ParamByName(u"n"_s).Value = idNota;
        // When no row changes, an empty Resultado is returned: not ok and without a message. That
        // combination is the sign for the code after the transaction to look up the reason; a
        // refusal thrown by a procedure brings its own text, which is kept.
        if (conn.ExecSQL(
                    u"UPDATE fisNotaFiscal SET idUsuarioVerifica = :u "
                    "WHERE idNota = :n AND idUsuarioVerifica IS NULL AND idUsuarioAutoriza IS NOT "
                    "NULL "
                    "AND idLoja IN (SELECT UL.idLoja FROM segUsuarioLoja UL WHERE UL.idPessoa = :u)"_s,
                    p) != 1)
            return Resultado{};
        QList<movimentos::Entrada> entradas;
        // These quantities are passed on as they are, without the division by Scale that Confirma
        // needs.
        for (const Recebido& l : linhas)
            entradas << movimentos::Entrada{l.idProduto, l.quantidade, l.descricao};
        // Comes after the note is taken, so only one workstation can reach it. If it refuses, the
        // rollback also clears idUsuarioVerifica and the note is waiting again.
        movimentos::ConfirmaEntradaNota(conn, a.idUsuario, idMovimento, idNota, idLoja, entradas);
        InsereHistorico(conn, a, idNota, HistoricoRecebimento, u"Recebimento Confirmado!"_s);
        return Resultado{true, {}, idNota};
    });
    // Said after the rollback, so no transaction waits on the message.
    if (!r.ok && r.mensagem.isEmpty()) r.mensagem = recebimentoIndisponivel(conn, a, idNota);
    return r;
}

// Sends the note back by clearing the release and leaving idUsuarioVerifica empty, so
// AutorizaEnvio can release it again. The conditions are those of ConfirmaRecebimento, so
// whichever of the two comes first makes the other find no row.
Resultado RejeitaRecebimento(db::Connection& conn, const Agente& a, int idNota,
                             const QString& motivo) {
    Resultado r = emTransacao(conn, [&] {
        db::Params p;
        p.ParamByName(u"u"_s).Value = a.idUsuario;
        p.ParamByName(u"n"_s).Value = idNota;
        if (conn.ExecSQL(
                    u"UPDATE fisNotaFiscal SET idUsuarioAutoriza = NULL "
                    "WHERE idNota = :n AND idUsuarioVerifica IS NULL AND idUsuarioAutoriza IS NOT "
                    "NULL "
                    "AND idLoja IN (SELECT UL.idLoja FROM segUsuarioLoja UL WHERE UL.idPessoa = :u)"_s,
                    p) != 1)
            return Resultado{};
        InsereHistorico(conn, a, idNota, HistoricoRejeicao, u"Motivo da Rejeição: "_s + motivo);
        return Resultado{true, {}, idNota};
    });
    // As in ConfirmaRecebimento, an empty message means the UPDATE found no row, and the reason is
    // read once the transaction is over.
    if (!r.ok && r.mensagem.isEmpty()) r.mensagem = recebimentoIndisponivel(conn, a, idNota);
    return r;
}

} // namespace notafornecedor
