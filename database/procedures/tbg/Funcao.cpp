#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
const QString idFuncao = u"@idFuncao"_s;
const QString nmFuncao = u"@nmFuncao"_s;
const QString dsFuncao = u"@dsFuncao"_s;
const QString flComissaoLoja = u"@flComissaoLoja"_s;
const QString idPessoaFuncao = u"@idPessoa"_s;

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

const QString sqlInsereFuncao = u"INSERT INTO tbgFuncao (nmFuncao, dsFuncao, flComissaoLoja) "
                                "VALUES (:n, :d, :f) RETURNING idFuncao"_s;

// Inserts a job function; @idFuncao and @Retorno return its key.
void SPItbgFuncao(ProcContext& c) {
    const db::ResultSet r = c.exec(sqlInsereFuncao, {{u"n"_s, c.in(nmFuncao)},
                                                     {u"d"_s, c.in(dsFuncao)},
                                                     {u"f"_s, flag(c.in(flComissaoLoja))}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idFuncao, id);
    c.setRetorno(id);
}

const QString sqlAlteraFuncao =
        u"UPDATE tbgFuncao SET nmFuncao = :n, dsFuncao = :d, flComissaoLoja = :f "
        "WHERE idFuncao = :id"_s;

// Updates a job function; @Retorno is its key, or -1 when there is no such function.
void SPUtbgFuncao(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraFuncao, {{u"n"_s, c.in(nmFuncao)},
                                              {u"d"_s, c.in(dsFuncao)},
                                              {u"f"_s, flag(c.in(flComissaoLoja))},
                                              {u"id"_s, c.in(idFuncao)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idFuncao) : QVariant(-1));
}

const QString sqlContaUsuariosDaFuncao = u"SELECT COUNT(*) FROM segUsuario WHERE idFuncao = :id"_s;
const QString sqlExcluiFuncao = u"DELETE FROM tbgFuncao WHERE idFuncao = :id"_s;

// Deletes a job function; -1 when there is none, or while users still hold it.
void SPDtbgFuncao(ProcContext& c) {
    const QVariant emUso = c.scalar(sqlContaUsuariosDaFuncao, {{u"id"_s, c.in(idFuncao)}});
    if (emUso.toLongLong() > 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiFuncao, {{u"id"_s, c.in(idFuncao)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idFuncao) : QVariant(-1));
}

const QString sqlExisteFuncao = u"SELECT idFuncao FROM tbgFuncao WHERE idFuncao = :f"_s;
const QString sqlAlteraFuncaoDoUsuario =
        u"UPDATE segUsuario SET idFuncao = :f WHERE idPessoa = :p"_s;

// Gives one user a job function (@idFuncao Null: none). @idPessoa is one
// user's key as an integer, never a list. The users-per-function window
// writes its ticks in one transaction and does not read @Retorno, so a
// user or function that is not there fails the whole save.
void SPUUsuarioFuncao(ProcContext& c) {
    const QVariant pessoa = c.in(idPessoaFuncao);
    const bool inteiro =
            pessoa.typeId() == QMetaType::Int || pessoa.typeId() == QMetaType::LongLong ||
            pessoa.typeId() == QMetaType::UInt || pessoa.typeId() == QMetaType::ULongLong;
    if (!inteiro || pessoa.toLongLong() <= 0) throw db::Recusa(u"Usuário inválido."_s);
    const QVariant funcao = c.in(idFuncao);
    if (!funcao.isNull() && c.scalar(sqlExisteFuncao, {{u"f"_s, funcao}}).isNull())
        throw db::Recusa(u"Função não encontrada."_s);
    const qint64 n =
            c.exec(sqlAlteraFuncaoDoUsuario, {{u"f"_s, funcao}, {u"p"_s, pessoa}}).rowsAffected;
    if (n != 1) throw db::Recusa(u"Usuário não encontrado."_s);
    c.setRetorno(1);
}

} // namespace

void registerTbgFuncao() {
    db::ProcRegistry::add(u"SPItbgFuncao"_s, {idFuncao, nmFuncao, dsFuncao, flComissaoLoja},
                          SPItbgFuncao);
    db::ProcRegistry::add(u"SPUtbgFuncao"_s, {idFuncao, nmFuncao, dsFuncao, flComissaoLoja},
                          SPUtbgFuncao);
    db::ProcRegistry::add(u"SPDtbgFuncao"_s, {idFuncao}, SPDtbgFuncao);
    db::ProcRegistry::add(u"SPUUsuarioFuncao"_s, {idPessoaFuncao, idFuncao}, SPUUsuarioFuncao);
}

} // namespace database
