#include "database/Procedures.h"

namespace database {

namespace {

const QString idProduto = QStringLiteral("@idProduto");
const QString cdProduto = QStringLiteral("@cdProduto");
const QString cdReferencia = QStringLiteral("@cdReferencia");

// Columns written from the parameter of the same name ("@" + column).
const QStringList chaves{QStringLiteral("idOrigemMercadoria"), QStringLiteral("idSituacaoTributaria"),
                         QStringLiteral("idStatus"), QStringLiteral("idGrupo"), QStringLiteral("idMarca"),
                         QStringLiteral("idModelo"), QStringLiteral("idFabricante"), QStringLiteral("idMaterial")};
const QStringList valores{QStringLiteral("vlVenda"), QStringLiteral("vlCusto"), QStringLiteral("vlCustoNota"),
                          QStringLiteral("nnDiametroMin"), QStringLiteral("nnDiametroMax"), QStringLiteral("nnAbbe"),
                          QStringLiteral("nnAlturaMin"), QStringLiteral("nnAlturaMax"), QStringLiteral("nnEsfericoMin"),
                          QStringLiteral("nnEsfericoMax"), QStringLiteral("nnCilindricoMin"),
                          QStringLiteral("nnCilindricoMax"), QStringLiteral("nnAdicaoMin"), QStringLiteral("nnAdicaoMax"),
                          QStringLiteral("nnIR"), QStringLiteral("flSemContagem"), QStringLiteral("cdReferencia"),
                          QStringLiteral("dsProduto"), QStringLiteral("NCM"), QStringLiteral("sgUnidade"),
                          QStringLiteral("CEST"), QStringLiteral("vlCustoMarkUp")};

QStringList colunas() { return chaves + valores; }

QStringList parametros(bool insere) {
    QStringList p{idProduto};
    if (insere) p << cdProduto;
    for (const QString& c : colunas()) p << QLatin1Char('@') + c;
    return p;
}

QVariant chave(const QVariant& v) { return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong()); }

// The values of the columns, as the table takes them.
db::Params valoresColunas(const db::ProcContext& c) {
    db::Params p;
    for (const QString& k : chaves) p.ParamByName(k).Value = chave(c.in(QLatin1Char('@') + k));
    if (p.ParamByName(QStringLiteral("idStatus")).Value.isNull()) p.ParamByName(QStringLiteral("idStatus")).Value = 1;
    for (const QString& v : valores) p.ParamByName(v).Value = c.in(QLatin1Char('@') + v);
    const QVariant semContagem = c.in(QStringLiteral("@flSemContagem"));
    p.ParamByName(QStringLiteral("flSemContagem")).Value = semContagem.isNull() ? 0 : (semContagem.toBool() ? 1 : 0);
    for (const QString& t : {QStringLiteral("dsProduto"), QStringLiteral("cdReferencia")})
        p.ParamByName(t).Value = QVariant(c.inText(QLatin1Char('@') + t).trimmed());
    return p;
}

bool existe(db::ProcContext& c, const QString& coluna, const QString& valor) {
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto WHERE %1 = :v").arg(coluna), {{QStringLiteral("v"), valor}})
               .toLongLong() > 0;
}

} // namespace

void registerTbgProduto() {
    using db::ProcContext;

    // Inserts a product. A blank @cdProduto gets the next free code of
    // SQ_cdProduto; the stored code comes back in @cdProduto. A code or a
    // reference another product has already is refused with -1.
    db::ProcRegistry::add(QStringLiteral("SPItbgProduto2"), parametros(true), [](ProcContext& c) {
        const QString referencia = c.inText(cdReferencia).trimmed();
        QString codigo = c.inText(cdProduto).trimmed();
        if ((!codigo.isEmpty() && existe(c, QStringLiteral("cdProduto"), codigo)) ||
            existe(c, QStringLiteral("cdReferencia"), referencia)) {
            c.setRetorno(-1);
            return;
        }
        while (codigo.isEmpty()) {
            const QString proximo =
                c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdProduto"))).toString();
            if (!existe(c, QStringLiteral("cdProduto"), proximo)) codigo = proximo;
        }
        db::Params p = valoresColunas(c);
        p.ParamByName(QStringLiteral("cdProduto")).Value = codigo;
        QStringList nomes{QStringLiteral("cdProduto")}, marcadores{QStringLiteral(":cdProduto")};
        for (const QString& col : colunas()) {
            nomes << col;
            marcadores << QLatin1Char(':') + col;
        }
        const db::ResultSet r = c.conn.execute(QStringLiteral("INSERT INTO tbgProduto (%1) VALUES (%2) RETURNING idProduto")
                                                   .arg(nomes.join(QStringLiteral(", ")), marcadores.join(QStringLiteral(", "))),
                                               p);
        const qint64 id = r.cell(0, 0).toLongLong();
        c.out(idProduto, id);
        c.out(cdProduto, codigo);
        c.setRetorno(id);
    });

    // Updates every column but the code, which never changes.
    db::ProcRegistry::add(QStringLiteral("SPUtbgProduto2"), parametros(false), [](ProcContext& c) {
        db::Params p = valoresColunas(c);
        p.ParamByName(QStringLiteral("id")).Value = c.in(idProduto);
        QStringList atribuicoes;
        for (const QString& col : colunas()) atribuicoes << col + QStringLiteral(" = :") + col;
        const qint64 n = c.conn.execute(QStringLiteral("UPDATE tbgProduto SET %1 WHERE idProduto = :id")
                                            .arg(atribuicoes.join(QStringLiteral(", "))),
                                        p)
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idProduto) : QVariant(-1));
    });

    // Deletes a product with its supplier codes; -1 when shops stock it or
    // movements and supplier notes name it.
    db::ProcRegistry::add(QStringLiteral("SPDtbgProduto"), {idProduto}, [](ProcContext& c) {
        const QVariant id = c.in(idProduto);
        const qint64 usos = c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM estProdutoLoja WHERE idProduto = :id) + "
                                                    "(SELECT COUNT(*) FROM estMovimentoProduto WHERE idProduto = :id) + "
                                                    "(SELECT COUNT(*) FROM tbgTributacaoProduto WHERE idProduto = :id)"),
                                     {{QStringLiteral("id"), id}})
                                .toLongLong();
        if (usos > 0) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM tbgProdutoFornecedor WHERE idProduto = :id"), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgProduto WHERE idProduto = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? id : QVariant(-1));
    });

    // Removes the link of a supplier's product code. With @idProduto only that
    // product's link goes: the same supplier code may name several products.
    // @Retorno 1 when a link was removed, -1 when none matched.
    db::ProcRegistry::add(QStringLiteral("SPDtbgProdutoFornecedor"),
        {QStringLiteral("@idFornecedor"), QStringLiteral("@cdProdutoFornecedor"), idProduto},
        [](ProcContext& c) {
            const QVariant produto = chave(c.in(idProduto));
            const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgProdutoFornecedor WHERE idFornecedor = :f "
                                                   "AND cdProdutoFornecedor = :cd") +
                                        (produto.isNull() ? QString() : QStringLiteral(" AND idProduto = :p")),
                                    {{QStringLiteral("f"), c.in(QStringLiteral("@idFornecedor"))},
                                     {QStringLiteral("cd"), c.inText(QStringLiteral("@cdProdutoFornecedor"))},
                                     {QStringLiteral("p"), produto}})
                                 .rowsAffected;
            c.setRetorno(n > 0 ? 1 : -1);
        });
}

} // namespace database
