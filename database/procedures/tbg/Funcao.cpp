#include "database/Procedures.h"

namespace database {

namespace {
const QString idFuncao = QStringLiteral("@idFuncao");
const QString nmFuncao = QStringLiteral("@nmFuncao");
const QString dsFuncao = QStringLiteral("@dsFuncao");
const QString flComissaoLoja = QStringLiteral("@flComissaoLoja");
const QString idPessoaFuncao = QStringLiteral("@idPessoa");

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

    // Gives one user a job function (@idFuncao Null: none). @idPessoa is one
    // user's key as an integer, never a list. The users-per-function window
    // writes its ticks in one transaction and does not read @Retorno, so a
    // user or function that is not there fails the whole save.
    db::ProcRegistry::add(QStringLiteral("SPUUsuarioFuncao"), {idPessoaFuncao, idFuncao}, [](ProcContext& c) {
        const QVariant pessoa = c.in(idPessoaFuncao);
        const bool inteiro = pessoa.typeId() == QMetaType::Int || pessoa.typeId() == QMetaType::LongLong ||
                             pessoa.typeId() == QMetaType::UInt || pessoa.typeId() == QMetaType::ULongLong;
        if (!inteiro || pessoa.toLongLong() <= 0) throw db::Recusa(QStringLiteral("Usuário inválido."));
        const QVariant funcao = c.in(idFuncao);
        if (!funcao.isNull() &&
            c.scalar(QStringLiteral("SELECT idFuncao FROM tbgFuncao WHERE idFuncao = :f"), {{QStringLiteral("f"), funcao}}).isNull())
            throw db::Recusa(QStringLiteral("Função não encontrada."));
        const qint64 n = c.exec(QStringLiteral("UPDATE segUsuario SET idFuncao = :f WHERE idPessoa = :p"),
                                {{QStringLiteral("f"), funcao}, {QStringLiteral("p"), pessoa}})
                             .rowsAffected;
        if (n != 1) throw db::Recusa(QStringLiteral("Usuário não encontrado."));
        c.setRetorno(1);
    });
}

} // namespace database
