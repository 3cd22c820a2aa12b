#include "database/Procedures.h"

namespace database {

namespace {
const QString idFuncao = QStringLiteral("@idFuncao");
const QString nmFuncao = QStringLiteral("@nmFuncao");
const QString dsFuncao = QStringLiteral("@dsFuncao");
const QString flComissaoLoja = QStringLiteral("@flComissaoLoja");

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }
} // namespace

void registerTbgFuncao() {
    using db::ProcContext;
    // Inserts a job function; @idFuncao and @Retorno return its key.
    db::ProcRegistry::add(QStringLiteral("SPItbgFuncao"), {idFuncao, nmFuncao, dsFuncao, flComissaoLoja},
        [](ProcContext& c) {
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO tbgFuncao (nmFuncao, dsFuncao, flComissaoLoja) VALUES (:n, :d, :f) RETURNING idFuncao"),
                {{QStringLiteral("n"), c.in(nmFuncao)},
                 {QStringLiteral("d"), c.in(dsFuncao)},
                 {QStringLiteral("f"), flag(c.in(flComissaoLoja))}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idFuncao, id);
            c.setRetorno(id);
        });

    // Updates a job function; @Retorno is its key, or -1 when there is no such function.
    db::ProcRegistry::add(QStringLiteral("SPUtbgFuncao"), {idFuncao, nmFuncao, dsFuncao, flComissaoLoja},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral(
                "UPDATE tbgFuncao SET nmFuncao = :n, dsFuncao = :d, flComissaoLoja = :f WHERE idFuncao = :id"),
                {{QStringLiteral("n"), c.in(nmFuncao)},
                 {QStringLiteral("d"), c.in(dsFuncao)},
                 {QStringLiteral("f"), flag(c.in(flComissaoLoja))},
                 {QStringLiteral("id"), c.in(idFuncao)}}).rowsAffected;
            c.setRetorno(n == 1 ? c.in(idFuncao) : QVariant(-1));
        });

    // Deletes a job function; -1 when there is none, or while users still hold it.
    db::ProcRegistry::add(QStringLiteral("SPDtbgFuncao"), {idFuncao},
        [](ProcContext& c) {
            const QVariant emUso = c.scalar(QStringLiteral("SELECT COUNT(*) FROM segUsuario WHERE idFuncao = :id"),
                                            {{QStringLiteral("id"), c.in(idFuncao)}});
            if (emUso.toLongLong() > 0) {
                c.setRetorno(-1);
                return;
            }
            const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgFuncao WHERE idFuncao = :id"),
                                    {{QStringLiteral("id"), c.in(idFuncao)}}).rowsAffected;
            c.setRetorno(n == 1 ? c.in(idFuncao) : QVariant(-1));
        });
}

} // namespace database
