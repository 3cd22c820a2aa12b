/*
 * Inserts, updates and deletes rows of tbgProduto and removes supplier codes linked to them, as
 * four procedures that registerTbgProduto makes callable by name. The insert and the update share
 * one column list, which yields their parameter names, their SQL text and the values bound by
 * valoresColunas, so a column added to it reaches both. Input arrives through the ProcContext, and
 * the outcome leaves through setRetorno, where -1 means the call was refused or matched no row.
 */
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idFornecedor = u"@idFornecedor"_s;
const QString cdProdutoFornecedor = u"@cdProdutoFornecedor"_s;

const QString idProduto = u"@idProduto"_s;
const QString cdProduto = u"@cdProduto"_s;
const QString cdReferencia = u"@cdReferencia"_s;

// Columns written from the parameter of the same name ("@" + column).
const QStringList chaves{u"idOrigemMercadoria"_s,
                         u"idSituacaoTributaria"_s,
                         u"idStatus"_s,
                         u"idGrupo"_s,
                         u"idMarca"_s,
                         u"idModelo"_s,
                         u"idFabricante"_s,
                         u"idMaterial"_s};
// Bound as received, except flSemContagem, dsProduto and cdReferencia, which valoresColunas
// overwrites with a cleaned value.
const QStringList valores{u"vlVenda"_s,       u"vlCusto"_s,         u"vlCustoNota"_s,
                          u"nnDiametroMin"_s, u"nnDiametroMax"_s,   u"nnAbbe"_s,
                          u"nnAlturaMin"_s,   u"nnAlturaMax"_s,     u"nnEsfericoMin"_s,
                          u"nnEsfericoMax"_s, u"nnCilindricoMin"_s, u"nnCilindricoMax"_s,
                          u"nnAdicaoMin"_s,   u"nnAdicaoMax"_s,     u"nnIR"_s,
                          u"flSemContagem"_s, u"cdReferencia"_s,    u"dsProduto"_s,
                          u"NCM"_s,           u"sgUnidade"_s,       u"CEST"_s,
                          u"vlCustoMarkUp"_s};

QStringList colunas() { return chaves + valores; }

// Only the insert declares @cdProduto, so the update has no parameter through which a code could
// be changed.
QStringList parametros(bool insere) {
    QStringList p{idProduto};
    if (insere) p << cdProduto;
    for (const QString& c : colunas()) p << QLatin1Char('@') + c;
    return p;
}

// Turns a key that is null, zero, negative or not a number into NULL, so "nothing chosen" is
// stored as no reference: 0 and -1 give NULL, 7 gives 7.
QVariant chave(const QVariant& v) {
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}

// The values of the columns, as the table takes them.
db::Params valoresColunas(const db::ProcContext& c) {
    db::Params p;
    for (const QString& k : chaves) p.ParamByName(k).Value = chave(c.in(QLatin1Char('@') + k));
    // Runs after the key loop, so a status sent as 0 has already become NULL and also ends up as
    // 1.
    if (p.ParamByName(u"idStatus"_s).Value.isNull()) p.ParamByName(u"idStatus"_s).Value = 1;
    for (const QString& v : valores) p.ParamByName(v).Value = c.in(QLatin1Char('@') + v);
    const QVariant semContagem = c.in(u"@flSemContagem"_s);
    // Replaces the raw value bound by the loop above; a null flag is stored as 0, so the column
    // gets 0 or 1 and not NULL.
    p.ParamByName(u"flSemContagem"_s).Value =
            semContagem.isNull() ? 0 : (semContagem.toBool() ? 1 : 0);
    // These two are trimmed to match the insert's duplicate check, which compares the trimmed
    // reference.
    for (const QString& t : {u"dsProduto"_s, u"cdReferencia"_s})
        p.ParamByName(t).Value = QVariant(c.inText(QLatin1Char('@') + t).trimmed());
    return p;
}

const QString sqlContaProdutosCom = u"SELECT COUNT(*) FROM tbgProduto WHERE %1 = :v"_s;

// The column name is pasted into the SQL text, so pass only a fixed name; the value is bound.
bool existe(db::ProcContext& c, const QString& coluna, const QString& valor) {
    return c.scalar(sqlContaProdutosCom.arg(coluna), {{u"v"_s, valor}}).toLongLong() > 0;
}

const QString sqlProximoCodigo = u"SELECT "_s;
const QString sqlInsereProduto = u"INSERT INTO tbgProduto (%1) VALUES (%2) RETURNING idProduto"_s;

// Inserts a product. A blank @cdProduto gets the next free code of
// SQ_cdProduto; the stored code comes back in @cdProduto. A code or a
// reference another product has already is refused with -1.
void SPItbgProduto2(ProcContext& c) {
    const QString referencia = c.inText(cdReferencia).trimmed();
    QString codigo = c.inText(cdProduto).trimmed();
    // A blank code skips its own lookup because one is generated below.
    if ((!codigo.isEmpty() && existe(c, u"cdProduto"_s, codigo)) ||
        existe(c, u"cdReferencia"_s, referencia)) {
        c.setRetorno(-1);
        return;
    }
    // Typed codes share the column with generated ones, so the sequence can reach a number already
    // in use. If 120 was typed earlier, drawing 120 finds it taken and the loop draws again,
    // leaving with 121 if that is free.
    while (codigo.isEmpty()) {
        const QString proximo =
                c.scalar(sqlProximoCodigo + c.dialect().nextValue(u"SQ_cdProduto"_s)).toString();
        if (!existe(c, u"cdProduto"_s, proximo)) codigo = proximo;
    }
    // Names and markers grow in the same loop, which keeps the two lists aligned: "cdProduto,
    // idOrigemMercadoria, ..." beside ":cdProduto, :idOrigemMercadoria, ...".
    QStringList nomes{u"cdProduto"_s}, marcadores{u":cdProduto"_s};
    for (const QString& col : colunas()) {
        nomes << col;
        marcadores << QLatin1Char(':') + col;
    }
    const QString sql = sqlInsereProduto.arg(nomes.join(u", "_s), marcadores.join(u", "_s));
    // The code is bound separately because the shared column values do not include it.
    const db::ResultSet r = c.exec(sql, valoresColunas(c), {{u"cdProduto"_s, codigo}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idProduto, id);
    c.out(cdProduto, codigo);
    c.setRetorno(id);
}

const QString sqlAlteraProduto = u"UPDATE tbgProduto SET %1 WHERE idProduto = :id"_s;

// Updates every column but the code, which never changes.
void SPUtbgProduto2(ProcContext& c) {
    // Builds "idMarca = :idMarca" for each column. All of them are assigned, so a caller must send
    // the full product: a null @idMarca clears the brand instead of keeping it.
    QStringList atribuicoes;
    for (const QString& col : colunas()) atribuicoes << col + u" = :"_s + col;
    const qint64 n = c.exec(sqlAlteraProduto.arg(atribuicoes.join(u", "_s)), valoresColunas(c),
                            {{u"id"_s, c.in(idProduto)}})
                             .rowsAffected;
    // No row matched means the product does not exist, which is answered with -1.
    c.setRetorno(n == 1 ? c.in(idProduto) : QVariant(-1));
}

// Adds the three counts, so a single row in one of the tables is enough to block the delete.
// Supplier codes are left out because they are deleted along with the product.
const QString sqlContaUsosDoProduto =
        u"SELECT (SELECT COUNT(*) FROM estProdutoLoja WHERE idProduto = :id) + (SELECT "
        "COUNT(*) FROM estMovimentoProduto WHERE idProduto = :id) + (SELECT COUNT(*) "
        "FROM tbgTributacaoProduto WHERE idProduto = :id)"_s;
const QString sqlExcluiFornecedoresDoProduto =
        u"DELETE FROM tbgProdutoFornecedor WHERE idProduto = :id"_s;
const QString sqlExcluiProduto = u"DELETE FROM tbgProduto WHERE idProduto = :id"_s;

// Deletes a product with its supplier codes; -1 when shops stock it or
// movements and supplier notes name it.
void SPDtbgProduto(ProcContext& c) {
    const QVariant id = c.in(idProduto);
    const qint64 usos = c.scalar(sqlContaUsosDoProduto, {{u"id"_s, id}}).toLongLong();
    if (usos > 0) {
        c.setRetorno(-1);
        return;
    }
    // The supplier codes go before the product they refer to, and only once the usage check has
    // passed.
    c.exec(sqlExcluiFornecedoresDoProduto, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiProduto, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? id : QVariant(-1));
}

const QString sqlExcluiProdutoDoFornecedor =
        u"DELETE FROM tbgProdutoFornecedor WHERE idFornecedor = :f AND cdProdutoFornecedor = :cd"_s;

// Removes the link of a supplier's product code. With @idProduto only that
// product's link goes: the same supplier code may name several products.
// @Retorno 1 when a link was removed, -1 when none matched.
void SPDtbgProdutoFornecedor(ProcContext& c) {
    // An @idProduto of 0 or less counts as not given, and the link is then removed for every
    // product under that supplier code.
    const QVariant produto = chave(c.in(idProduto));
    const qint64 n = c.exec(sqlExcluiProdutoDoFornecedor +
                                    (produto.isNull() ? QString() : u" AND idProduto = :p"_s),
                            {{u"f"_s, c.in(idFornecedor)},
                             {u"cd"_s, c.inText(cdProdutoFornecedor)},
                             {u"p"_s, produto}})
                             .rowsAffected;
    // Several links may go at once; removing three still returns 1, not 3.
    c.setRetorno(n > 0 ? 1 : -1);
}

} // namespace

void registerTbgProduto() {
    db::ProcRegistry::add(u"SPItbgProduto2"_s, parametros(true), SPItbgProduto2);
    db::ProcRegistry::add(u"SPUtbgProduto2"_s, parametros(false), SPUtbgProduto2);
    db::ProcRegistry::add(u"SPDtbgProduto"_s, {idProduto}, SPDtbgProduto);
    db::ProcRegistry::add(u"SPDtbgProdutoFornecedor"_s,
                          {idFornecedor, cdProdutoFornecedor, idProduto}, SPDtbgProdutoFornecedor);
}

} // namespace database
