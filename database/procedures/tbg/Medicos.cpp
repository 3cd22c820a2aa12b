// Prescribers: a natural person and its tbgMedico row, written together.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

// Adds, changes and removes a prescriber as three rows: tbgPessoa, tbgPessoaFisica and tbgMedico.
// The insert writes them in that order because the two later rows need the key the first one
// returns; the delete starts from tbgMedico instead. Insert and update take their column values
// from one shared set built by valores. The result is the prescriber's key, or -1 when a check
// refuses the request, and those checks run before the first write.
const QString idMedico = u"@idMedico"_s;
const QString idPessoa = u"@idPessoa"_s;
const QString cdCRM = u"@cdCRM"_s;
const QString cdCBOO = u"@cdCBOO"_s;
const QString nmPessoa = u"@nmPessoa"_s;
const QString cdTelefoneFixo = u"@cdTelefoneFixo"_s;
const QString cdTelefoneC1 = u"@cdTelefoneC1"_s;
const QString cdTelefoneC2 = u"@cdTelefoneC2"_s;
const QString dsEmail = u"@dsEmail"_s;
const QString cdCPF = u"@cdCPF"_s;
const QString flMasculino = u"@flMasculino"_s;

// Copies the constants above when the program starts, so it must stay below them: within one
// source file such objects are built in order of declaration.
const QStringList parametros{idMedico, idPessoa,       cdCRM,        cdCBOO,
                             nmPessoa, cdTelefoneFixo, cdTelefoneC1, cdTelefoneC2,
                             dsEmail,  cdCPF,          flMasculino};

// One set of values serves three statements, each using just the names it mentions. The keys are
// not here: callers add :id or :m, since on insert they are not known yet.
db::Params valores(const ProcContext& c) {
    // Read directly instead of through flag, which would turn Null into 0: here Null stays Null,
    // so "not informed" differs from false.
    const QVariant m = c.in(flMasculino);
    return {{u"nm"_s, texto(c, nmPessoa)},
            {u"fixo"_s, textoOuNulo(c, cdTelefoneFixo)},
            {u"c1"_s, textoOuNulo(c, cdTelefoneC1)},
            {u"c2"_s, textoOuNulo(c, cdTelefoneC2)},
            {u"email"_s, textoOuNulo(c, dsEmail)},
            {u"cpf"_s, textoOuNulo(c, cdCPF)},
            {u"masc"_s, m.isNull() ? QVariant() : QVariant(m.toBool() ? 1 : 0)},
            {u"crm"_s, textoOuNulo(c, cdCRM)},
            {u"cboo"_s, textoOuNulo(c, cdCBOO)}};
}

const QString sqlInserePessoa =
        u"INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneFixo, "
        "cdTelefoneC1, cdTelefoneC2, dsEmail) VALUES (%1, :nm, 1, :fixo, :c1, :c2, :email) "
        "RETURNING idPessoa"_s;
const QString sqlInserePessoaFisica = u"INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, "
                                      "flMasculino) VALUES (:id, :cpf, :masc)"_s;
const QString sqlInsereMedico =
        u"INSERT INTO tbgMedico (idPessoa, cdCRM, cdCBOO) VALUES (:id, :crm, :cboo) "
        "RETURNING idMedico"_s;

// A new prescriber is always a new person; @idMedico, @idPessoa and @Retorno return it.
void SPItbgMedico(ProcContext& c) {
    // texto trims, so a name of blanks is refused too, before any row is written.
    if (texto(c, nmPessoa).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const db::Params v = valores(c);
    // %1 becomes the sequence expression, so the database draws the code inside the insert itself;
    // cell(0, 0) is the idPessoa from RETURNING.
    const qint64 pessoa = c.exec(sqlInserePessoa.arg(c.dialect().nextValue(u"SQ_cdPessoa"_s)), v)
                                  .cell(0, 0)
                                  .toLongLong();
    c.exec(sqlInserePessoaFisica, v, {{u"id"_s, pessoa}});
    const qint64 medico = c.exec(sqlInsereMedico, v, {{u"id"_s, pessoa}}).cell(0, 0).toLongLong();
    c.out(idPessoa, pessoa);
    c.out(idMedico, medico);
    c.setRetorno(medico);
}

// Both keys must match one row: if prescriber 5 belongs to person 8, a call with 5 and 9 finds
// nothing and is refused, so person 9 is not overwritten.
const QString sqlExisteMedico = u"SELECT 1 FROM tbgMedico WHERE idMedico = :m AND idPessoa = :p"_s;
const QString sqlAlteraPessoa =
        u"UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneFixo = :fixo, cdTelefoneC1 = :c1, "
        "cdTelefoneC2 = :c2, dsEmail = :email WHERE idPessoa = :id"_s;
const QString sqlAlteraPessoaFisica =
        u"UPDATE tbgPessoaFisica SET cdCPF = :cpf, flMasculino = :masc "
        "WHERE idPessoa = :id"_s;
const QString sqlAlteraMedico =
        u"UPDATE tbgMedico SET cdCRM = :crm, cdCBOO = :cboo WHERE idMedico = :m"_s;

// Updates the prescriber and its person; -1 when they do not belong together.
void SPUtbgMedico(ProcContext& c) {
    const qint64 medico = chave(c, idMedico);
    const qint64 pessoa = chave(c, idPessoa);
    const QVariant existe = c.scalar(sqlExisteMedico, {{u"m"_s, medico}, {u"p"_s, pessoa}});
    if (existe.isNull() || texto(c, nmPessoa).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // The columns are replaced as a whole: a phone or CPF that was not sent becomes Null, it does
    // not keep its old value.
    const db::Params v = valores(c);
    c.exec(sqlAlteraPessoa, v, {{u"id"_s, pessoa}});
    c.exec(sqlAlteraPessoaFisica, v, {{u"id"_s, pessoa}});
    c.exec(sqlAlteraMedico, v, {{u"m"_s, medico}});
    c.setRetorno(medico);
}

const QString sqlPessoaDoMedico = u"SELECT idPessoa FROM tbgMedico WHERE idMedico = :m"_s;
const QString sqlExcluiMedico = u"DELETE FROM tbgMedico WHERE idMedico = :m"_s;
const QString sqlExcluiPessoaFisica = u"DELETE FROM tbgPessoaFisica WHERE idPessoa = :p"_s;
const QString sqlExcluiPessoa = u"DELETE FROM tbgPessoa WHERE idPessoa = :p"_s;

// Removes the prescriber, and its person when nothing else points to it;
// -1 while lens orders name the prescriber.
void SPDtbgMedico(ProcContext& c) {
    const qint64 medico = chave(c, idMedico);
    // Read before the delete, because the tbgMedico row is what links the prescriber to the
    // person.
    const QVariant pessoa = c.scalar(sqlPessoaDoMedico, {{u"m"_s, medico}});
    if (pessoa.isNull() || possuiReferencias(c.conn, u"tbgMedico"_s, medico)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiMedico, {{u"m"_s, medico}});
    // Must come after the tbgMedico delete, or that row could itself count as a use of the person.
    // The person's own tbgPessoaFisica row is left out of the check. When something else still
    // points to the person, both person rows stay and the call still succeeds.
    if (!PessoaEmUso(c.conn, pessoa.toLongLong(), u"tbgPessoaFisica"_s)) {
        c.exec(sqlExcluiPessoaFisica, {{u"p"_s, pessoa}});
        c.exec(sqlExcluiPessoa, {{u"p"_s, pessoa}});
    }
    c.setRetorno(medico);
}

} // namespace

void registerTbgMedico() {
    db::ProcRegistry::add(u"SPItbgMedico"_s, parametros, SPItbgMedico);
    db::ProcRegistry::add(u"SPUtbgMedico"_s, parametros, SPUtbgMedico);
    db::ProcRegistry::add(u"SPDtbgMedico"_s, {idMedico}, SPDtbgMedico);
}

} // namespace database
