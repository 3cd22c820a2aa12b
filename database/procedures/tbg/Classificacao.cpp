// Groups, brands, models, manufacturers and materials: one key, one name
// (groups also their four flags), the same three procedures each.
#include "database/Procedures.h"

namespace database {

namespace {

struct Classificacao {
    QString tabela;
    QString chave;
    QString nome;
    int tamanhoNome;
    QStringList flags;
    QString insere, altera, exclui;
};

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

// Names are stored as typed (cut to the column's size); no name is an empty one.
QVariant nome(const db::ProcContext& c, const Classificacao& k) {
    return QVariant(c.inText(QLatin1Char('@') + k.nome).left(k.tamanhoNome));
}

void registra(const Classificacao& k) {
    using db::ProcContext;
    QStringList params{QLatin1Char('@') + k.chave, QLatin1Char('@') + k.nome};
    for (const QString& f : k.flags) params << QLatin1Char('@') + f;

    // Inserts; the key parameter and @Retorno return the new key.
    db::ProcRegistry::add(k.insere, params, [k](ProcContext& c) {
        QStringList colunas{k.nome}, valores{QStringLiteral(":nome")};
        db::Params p;
        p.ParamByName(QStringLiteral("nome")).Value = nome(c, k);
        for (const QString& f : k.flags) {
            colunas << f;
            valores << QLatin1Char(':') + f;
            p.ParamByName(f).Value = flag(c.in(QLatin1Char('@') + f));
        }
        const db::ResultSet r = c.conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                                   .arg(k.tabela, colunas.join(QStringLiteral(", ")),
                                                        valores.join(QStringLiteral(", ")), k.chave),
                                               p);
        const qint64 id = r.cell(0, 0).toLongLong();
        c.out(QLatin1Char('@') + k.chave, id);
        c.setRetorno(id);
    });

    // Updates; @Retorno is the key, or -1 when there is no such row.
    db::ProcRegistry::add(k.altera, params, [k](ProcContext& c) {
        QStringList atribuicoes{k.nome + QStringLiteral(" = :nome")};
        db::Params p;
        p.ParamByName(QStringLiteral("nome")).Value = nome(c, k);
        p.ParamByName(QStringLiteral("id")).Value = c.in(QLatin1Char('@') + k.chave);
        for (const QString& f : k.flags) {
            atribuicoes << f + QStringLiteral(" = :") + f;
            p.ParamByName(f).Value = flag(c.in(QLatin1Char('@') + f));
        }
        const qint64 n = c.conn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id")
                                            .arg(k.tabela, atribuicoes.join(QStringLiteral(", ")), k.chave),
                                        p)
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(QLatin1Char('@') + k.chave) : QVariant(-1));
    });

    // Deletes; -1 when there is no such row or products are classified by it.
    db::ProcRegistry::add(k.exclui, {QLatin1Char('@') + k.chave}, [k](ProcContext& c) {
        const QVariant id = c.in(QLatin1Char('@') + k.chave);
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto WHERE %1 = :id").arg(k.chave), {{QStringLiteral("id"), id}})
                .toLongLong() > 0) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(k.tabela, k.chave), {{QStringLiteral("id"), id}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? id : QVariant(-1));
    });
}

} // namespace

void registerTbgClassificacao() {
    const Classificacao tabelas[] = {
        {QStringLiteral("tbgGrupo"), QStringLiteral("idGrupo"), QStringLiteral("nmGrupo"), 50,
         {QStringLiteral("flValorTabela"), QStringLiteral("flSolicitaOS"), QStringLiteral("flReceituario"),
          QStringLiteral("flVendaPar")},
         QStringLiteral("SPItbgGrupo2"), QStringLiteral("SPUtbgGrupo2"), QStringLiteral("SPDtbgGrupo")},
        {QStringLiteral("tbgMarca"), QStringLiteral("idMarca"), QStringLiteral("nmMarca"), 100, {},
         QStringLiteral("SPItbgMarca"), QStringLiteral("SPUtbgMarca"), QStringLiteral("SPDtbgMarca")},
        {QStringLiteral("tbgModelo"), QStringLiteral("idModelo"), QStringLiteral("nmModelo"), 150, {},
         QStringLiteral("SPItbgModelo"), QStringLiteral("SPUtbgModelo"), QStringLiteral("SPDtbgModelo")},
        {QStringLiteral("tbgFabricante"), QStringLiteral("idFabricante"), QStringLiteral("nmFabricante"), 150, {},
         QStringLiteral("SPItbgFabricante"), QStringLiteral("SPUtbgFabricante"), QStringLiteral("SPDtbgFabricante")},
        {QStringLiteral("tbgMaterial"), QStringLiteral("idMaterial"), QStringLiteral("nmMaterial"), 100, {},
         QStringLiteral("SPItbgMaterial"), QStringLiteral("SPUtbgMaterial"), QStringLiteral("SPDtbgMaterial")},
    };
    for (const Classificacao& k : tabelas) registra(k);
}

} // namespace database
