// Occupations a customer's occupation is chosen from.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idProfissao = QStringLiteral("@idProfissao");
const QString dsProfissao = QStringLiteral("@dsProfissao");
} // namespace

void registerTbgProfissao() {
    db::ProcRegistry::add(QStringLiteral("SPItbgProfissao"), {idProfissao, dsProfissao}, [](ProcContext& c) {
        const QString ds = texto(c, dsProfissao);
        if (ds.isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgProfissao (dsProfissao) VALUES (:ds) RETURNING idProfissao"),
                                 {{QStringLiteral("ds"), ds}}).cell(0, 0).toLongLong();
        c.out(idProfissao, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUtbgProfissao"), {idProfissao, dsProfissao}, [](ProcContext& c) {
        const QString ds = texto(c, dsProfissao);
        const qint64 n = ds.isEmpty() ? 0
                                      : c.exec(QStringLiteral("UPDATE tbgProfissao SET dsProfissao = :ds WHERE idProfissao = :id"),
                                               {{QStringLiteral("ds"), ds}, {QStringLiteral("id"), chave(c, idProfissao)}})
                                            .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(chave(c, idProfissao)) : QVariant(-1));
    });

    // An occupation some person holds stays.
    db::ProcRegistry::add(QStringLiteral("SPDtbgProfissao"), {idProfissao}, [](ProcContext& c) {
        const qint64 id = chave(c, idProfissao);
        if (id <= 0 || possuiReferencias(c.conn, QStringLiteral("tbgProfissao"), id)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgProfissao WHERE idProfissao = :id"), {{QStringLiteral("id"), id}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace database
