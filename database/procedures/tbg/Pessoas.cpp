// Natural and legal persons: one tbgPessoa row and one subtype row with the
// same key, always written together. The visible code (cdPessoa) comes from
// the sequence SQ_cdPessoa, so two clients inserting at once never get the
// same one.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"
#include "platform/db/Currency.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

// Writes persons in two steps: the common columns go to tbgPessoa, then the columns of the kind go
// to tbgPessoaFisica or tbgPessoaJuridica under the same key. Inserts take that key from
// InserePessoa, which procedures of other tables can also call; updates first confirm the subtype
// row and then change both. Deletes of both kinds share excluiPessoa, which asks PessoaEmUso
// whether another table still points to the person. That check works from the list given by
// referenciasPara, not from table names written here.
const QString idPessoa = u"@idPessoa"_s;
const QString cdPessoa = u"@cdPessoa"_s;
const QString nmPessoa = u"@nmPessoa"_s;
const QString cdTelefoneFixo = u"@cdTelefoneFixo"_s;
const QString cdTelefoneC1 = u"@cdTelefoneC1"_s;
const QString cdTelefoneC2 = u"@cdTelefoneC2"_s;
const QString dsEmail = u"@dsEmail"_s;
const QString idLogradouro = u"@idLogradouro"_s;
const QString nnEndereco = u"@nnEndereco"_s;
const QString dsComplemento = u"@dsComplemento"_s;
const QString idTipoContribuinteICMS = u"@idTipoContribuinteICMS"_s;

const QString dsApelido = u"@dsApelido"_s;
const QString idEstadoCivil = u"@idEstadoCivil"_s;
const QString idProfissao = u"@idProfissao"_s;
const QString idCidadeNascimento = u"@idCidadeNascimento"_s;
const QString dtNascimento = u"@dtNascimento"_s;
const QString flMasculino = u"@flMasculino"_s;
const QString cdCPF = u"@cdCPF"_s;
const QString cdRG = u"@cdRG"_s;
const QString flNegativada = u"@flNegativada"_s;
const QString nmPai = u"@nmPai"_s;
const QString nmMae = u"@nmMae"_s;
const QString vlRemuneracao = u"@vlRemuneracao"_s;
const QString nmEmpresa = u"@nmEmpresa"_s;
const QString cdTelefoneComercial = u"@cdTelefoneComercial"_s;

const QString nmRazaoSocial = u"@nmRazaoSocial"_s;
const QString cdCNPJ = u"@cdCNPJ"_s;
const QString cdIE = u"@cdIE"_s;
const QString cdIM = u"@cdIM"_s;
const QString idCRT = u"@idCRT"_s;
const QString idIndIEDest = u"@idIndIEDest"_s;

// The columns of tbgPessoa the person registrations write, with their parameters.
const QStringList parametrosPessoa{nmPessoa,     cdTelefoneFixo, cdTelefoneC1,
                                   cdTelefoneC2, dsEmail,        idLogradouro,
                                   nnEndereco,   dsComplemento,  idTipoContribuinteICMS};

// Shared by the insert and the update of tbgPessoa. Blank texts and keys of 0 or less become Null,
// except the name, which stays an empty text. The update replaces all these columns, so a
// parameter that was not sent clears its column.
db::Params valoresPessoa(const ProcContext& c) {
    return {{u"nm"_s, texto(c, nmPessoa)},
            {u"fixo"_s, textoOuNulo(c, cdTelefoneFixo)},
            {u"c1"_s, textoOuNulo(c, cdTelefoneC1)},
            {u"c2"_s, textoOuNulo(c, cdTelefoneC2)},
            {u"email"_s, textoOuNulo(c, dsEmail)},
            {u"log"_s, chaveOuNula(c, idLogradouro)},
            {u"nn"_s, textoOuNulo(c, nnEndereco)},
            {u"compl"_s, textoOuNulo(c, dsComplemento)},
            {u"tipo"_s, chaveOuNula(c, idTipoContribuinteICMS)}};
}

// Inserts the tbgPessoa row and sets @idPessoa and @cdPessoa.
qint64 inserePessoa(ProcContext& c, bool fisica) {
    // The code is passed back as well as the key because it may have been drawn from the sequence
    // during the insert, when the caller could not know it.
    const PessoaInserida p = InserePessoa(c, fisica);
    c.out(idPessoa, p.id);
    c.out(cdPessoa, p.codigo);
    return p.id;
}

// flPessoaFisica is part of the condition, so a legal person's key sent to the natural person
// update changes no row. cdPessoa is not in the list: the visible code stays as it was inserted.
const QString sqlAlteraPessoa =
        u"UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneFixo = :fixo, cdTelefoneC1 = :c1, "
        "cdTelefoneC2 = :c2, dsEmail = :email, idLogradouro = :log, nnEndereco = :nn, "
        "dsComplemento = :compl, idTipoContribuinteICMS = :tipo "
        "WHERE idPessoa = :id AND flPessoaFisica = :pf"_s;

// Updates the tbgPessoa row of a person of the given kind; false when there is none.
bool alteraPessoa(ProcContext& c, qint64 id, bool fisica) {
    // idPessoa identifies one person, so the count is 1 when key and kind match and 0 otherwise.
    return c.exec(sqlAlteraPessoa, valoresPessoa(c), {{u"id"_s, id}, {u"pf"_s, fisica ? 1 : 0}})
                   .rowsAffected == 1;
}

// ------------------------------------------------------------ natural persons

const QStringList parametrosFisica{
        dsApelido,   idEstadoCivil, idProfissao, idCidadeNascimento, dtNascimento,
        flMasculino, cdCPF,         cdRG,        flNegativada,       nmPai,
        nmMae,       vlRemuneracao, nmEmpresa,   cdTelefoneComercial};

db::Params valoresFisica(const ProcContext& c) {
    // An income of zero is stored as Null, so the column does not distinguish "earns nothing" from
    // "not informed".
    const QVariant renda = c.in(vlRemuneracao);
    const Currency vl = Currency::fromVariant(renda);
    // Three states are kept here: Null, 0 and 1. flNegativada below goes through flag instead,
    // where Null becomes 0.
    const QVariant flM = c.in(flMasculino);
    return {{u"apelido"_s, textoOuNulo(c, dsApelido)},
            {u"civil"_s, chaveOuNula(c, idEstadoCivil)},
            {u"prof"_s, chaveOuNula(c, idProfissao)},
            {u"cidnasc"_s, chaveOuNula(c, idCidadeNascimento)},
            {u"nasc"_s, c.in(dtNascimento)},
            {u"masc"_s, flM.isNull() ? QVariant() : QVariant(flM.toBool() ? 1 : 0)},
            {u"cpf"_s, textoOuNulo(c, cdCPF)},
            {u"rg"_s, textoOuNulo(c, cdRG)},
            {u"neg"_s, flag(c, flNegativada)},
            {u"pai"_s, textoOuNulo(c, nmPai)},
            {u"mae"_s, textoOuNulo(c, nmMae)},
            {u"renda"_s, vl.raw() == 0 ? QVariant() : vl.toVariant()},
            {u"empresa"_s, textoOuNulo(c, nmEmpresa)},
            {u"telcom"_s, textoOuNulo(c, cdTelefoneComercial)}};
}

// The first list is taken by value, so appending to it leaves the caller's shared list unchanged.
// Calls can be nested to join three lists.
QStringList com(QStringList a, const QStringList& b) {
    a += b;
    return a;
}

// %1 is the subtype table. A table name cannot be a bound parameter, so it is put into the text;
// the callers pass fixed names, never user input.
const QString sqlExisteNoSubtipo = u"SELECT 1 FROM %1 WHERE idPessoa = :id"_s;
const QString sqlExcluiDoSubtipo = u"DELETE FROM %1 WHERE idPessoa = :id"_s;
const QString sqlExcluiPessoa = u"DELETE FROM tbgPessoa WHERE idPessoa = :id"_s;

// Deletes a person of one kind (its subtype row, then its tbgPessoa row);
// -1 while anything else (a user, a shop, a sale, a supplier...) points to it.
void excluiPessoa(ProcContext& c, const QString& subtipo) {
    const qint64 id = chave(c, idPessoa);
    const QVariant existe = c.scalar(sqlExisteNoSubtipo.arg(subtipo), {{u"id"_s, id}});
    // Looking in the subtype table also checks the kind: the key of a legal person is not found in
    // tbgPessoaFisica, so the natural person delete refuses it. PessoaEmUso comes last because it
    // may query many tables.
    if (id <= 0 || existe.isNull() || PessoaEmUso(c.conn, id, subtipo)) {
        c.setRetorno(-1);
        return;
    }
    const db::Params p{{u"id"_s, id}};
    // The subtype row goes first because it carries the key of the tbgPessoa row.
    c.exec(sqlExcluiDoSubtipo.arg(subtipo), p);
    c.exec(sqlExcluiPessoa, p);
    c.setRetorno(id);
}

const QString sqlInserePessoaFisica =
        u"INSERT INTO tbgPessoaFisica (idPessoa, dsApelido, idEstadoCivil, idProfissao, "
        "idCidadeNascimento, dtNascimento, flMasculino, cdCPF, cdRG, flNegativada, nmPai, "
        "nmMae, vlRemuneracao, nmEmpresa, cdTelefoneComercial) "
        "VALUES (:id, :apelido, :civil, :prof, :cidnasc, :nasc, :masc, :cpf, :rg, :neg, :pai, "
        ":mae, :renda, :empresa, :telcom)"_s;

// Inserts a natural person; @idPessoa, @cdPessoa and @Retorno return it.
void SPItbgPessoaFisica(ProcContext& c) {
    if (texto(c, nmPessoa).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // The tbgPessoa row must exist first: its new key is the idPessoa of the subtype row.
    const qint64 id = inserePessoa(c, true);
    c.exec(sqlInserePessoaFisica, valoresFisica(c), {{u"id"_s, id}});
    c.setRetorno(id);
}

const QString sqlExistePessoaFisica = u"SELECT 1 FROM tbgPessoaFisica WHERE idPessoa = :id"_s;
const QString sqlAlteraPessoaFisica =
        u"UPDATE tbgPessoaFisica SET dsApelido = :apelido, idEstadoCivil = :civil, idProfissao = "
        ":prof, idCidadeNascimento = :cidnasc, dtNascimento = :nasc, flMasculino = :masc, "
        "cdCPF = :cpf, cdRG = :rg, flNegativada = :neg, nmPai = :pai, nmMae = :mae, "
        "vlRemuneracao = :renda, nmEmpresa = :empresa, cdTelefoneComercial = :telcom "
        "WHERE idPessoa = :id"_s;

// Updates a natural person; -1 when there is no such person.
void SPUtbgPessoaFisica(ProcContext& c) {
    const qint64 id = chave(c, idPessoa);
    const QVariant existe = c.scalar(sqlExistePessoaFisica, {{u"id"_s, id}});
    // The order matters: alteraPessoa writes, and || stops at the first true condition, so it runs
    // only after the person and the name have been accepted. Moved to the front, it would change
    // tbgPessoa even for a request that is then refused.
    if (existe.isNull() || texto(c, nmPessoa).isEmpty() || !alteraPessoa(c, id, true)) {
        c.setRetorno(-1);
        return;
    }
    // Reached only after tbgPessoa was updated, so both rows change together.
    c.exec(sqlAlteraPessoaFisica, valoresFisica(c), {{u"id"_s, id}});
    c.setRetorno(id);
}

void SPDtbgPessoaFisica(ProcContext& c) { excluiPessoa(c, u"tbgPessoaFisica"_s); }

// -------------------------------------------------------------- legal persons

const QStringList parametrosJuridica{nmRazaoSocial, cdCNPJ, cdIE, cdIM, idCRT, idIndIEDest};

// Translates a code into the key of its fisIndIEDest row; the person stores the key, not the code.
const QString sqlIndicadorIE = u"SELECT idIndIEDest FROM fisIndIEDest WHERE cdIndIEDest = :cd"_s;

// The recipient IE indicator: the one sent, else the one that matches the
// person's ICMS type (contributor, exempt, non-contributor), else `atual`.
QVariant indicadorIE(ProcContext& c, const QVariant& atual) {
    // A key that was sent wins and is used without looking at the ICMS type.
    const QVariant dado = chaveOuNula(c, idIndIEDest);
    if (!dado.isNull()) return dado;
    const qint64 tipo = chave(c, idTipoContribuinteICMS);
    // 0 means that the type has no matching code. The numbers do not follow the type: 1 gives code
    // 1, 2 gives code 9 and 3 gives code 2.
    int codigo = 0;
    if (tipo == 1)
        codigo = 1;
    else if (tipo == 2)
        codigo = 9;
    else if (tipo == 3)
        codigo = 2;
    if (codigo == 0) return atual;
    // A code with no row in fisIndIEDest falls back to `atual` too, so a gap in that table does
    // not erase the stored indicator.
    const QVariant id = c.scalar(sqlIndicadorIE, {{u"cd"_s, codigo}});
    return id.isNull() ? atual : id;
}

// The context is not const here, unlike in the other value builders, because indicadorIE may run a
// query through it.
db::Params valoresJuridica(ProcContext& c, const QVariant& indicadorAtual) {
    return {{u"razao"_s, texto(c, nmRazaoSocial)}, {u"cnpj"_s, textoOuNulo(c, cdCNPJ)},
            {u"ie"_s, textoOuNulo(c, cdIE)},       {u"im"_s, textoOuNulo(c, cdIM)},
            {u"crt"_s, chaveOuNula(c, idCRT)},     {u"ind"_s, indicadorIE(c, indicadorAtual)}};
}

const QString sqlInserePessoaJuridica =
        u"INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial, cdCNPJ, cdIE, cdIM, idCRT, "
        "idIndIEDest) VALUES (:id, :razao, :cnpj, :ie, :im, :crt, :ind)"_s;

// Inserts a legal person; @idPessoa, @cdPessoa and @Retorno return it.
void SPItbgPessoaJuridica2(ProcContext& c) {
    // The required text for a legal person is nmRazaoSocial; natural persons are checked by
    // nmPessoa.
    if (texto(c, nmRazaoSocial).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = inserePessoa(c, false);
    // The empty second argument is a Null: a new person has no earlier indicator to fall back on.
    c.exec(sqlInserePessoaJuridica, valoresJuridica(c, {}), {{u"id"_s, id}});
    c.setRetorno(id);
}

const QString sqlIndicadorDaPessoa =
        u"SELECT idIndIEDest FROM tbgPessoaJuridica WHERE idPessoa = :id"_s;
const QString sqlAlteraPessoaJuridica =
        u"UPDATE tbgPessoaJuridica SET nmRazaoSocial = :razao, cdCNPJ = :cnpj, cdIE = :ie, "
        "cdIM = :im, idCRT = :crt, idIndIEDest = :ind WHERE idPessoa = :id"_s;

// Updates a legal person; -1 when there is no such person.
void SPUtbgPessoaJuridica2(ProcContext& c) {
    const qint64 id = chave(c, idPessoa);
    // The whole result is read instead of a scalar because two cases must be told apart: no row
    // means there is no such person, while a row with a Null indicator is a person that can be
    // updated.
    const db::ResultSet atual = c.exec(sqlIndicadorDaPessoa, {{u"id"_s, id}});
    if (atual.rowCount() == 0 || texto(c, nmRazaoSocial).isEmpty() || !alteraPessoa(c, id, false)) {
        c.setRetorno(-1);
        return;
    }
    // The stored indicator is the fallback. With neither an indicator nor an ICMS type of 1, 2 or
    // 3 sent, the update writes back the value it has just read.
    c.exec(sqlAlteraPessoaJuridica, valoresJuridica(c, atual.cell(0, 0)), {{u"id"_s, id}});
    c.setRetorno(id);
}

void SPDtbgPessoaJuridica(ProcContext& c) { excluiPessoa(c, u"tbgPessoaJuridica"_s); }

} // namespace

// %1 and %2 are the table and the column that point to tbgPessoa, both filled from a Referencia.
const QString sqlReferenciaAPessoa = u"SELECT 1 FROM %1 WHERE %2 = :id"_s;

// Tries the references one by one and stops at the first table with a row for this person. It must
// be asked before the person is deleted, and after the caller has removed any row of its own that
// should not count.
bool pessoa::PessoaEmUso(db::Connection& conn, qint64 id, const QString& subtipo) {
    for (const Referencia& r : referenciasPara(conn, u"tbgPessoa"_s)) {
        // Reduces the name to its bare table for the comparison: "public"."tbgPessoaFisica"
        // becomes public.tbgpessoafisica, and the last part after the dot is tbgpessoafisica. The
        // subtype's own row would otherwise make each person look in use.
        QString tabela = r.tabela.toLower();
        tabela.remove(QLatin1Char('"'));
        if (tabela.section(QLatin1Char('.'), -1) == subtipo.toLower()) continue;
        // The query takes r.tabela as it came, quotes and schema included; the reduced name serves
        // only for the comparison. One row is enough to answer.
        const QVariant usado =
                conn.scalar(sqlReferenciaAPessoa.arg(r.tabela, r.coluna) + db::Dialect::limit(1),
                            {{u"id"_s, id}});
        if (!usado.isNull()) return true;
    }
    return false;
}

// %1 is either the placeholder :cd or a sequence expression, which is why it is not a bound value
// itself. RETURNING gives the code as well, in the second column.
const QString sqlInserePessoa =
        u"INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneFixo, "
        "cdTelefoneC1, cdTelefoneC2, dsEmail, idLogradouro, nnEndereco, dsComplemento, "
        "idTipoContribuinteICMS) VALUES (%1, :nm, :pf, :fixo, :c1, :c2, :email, :log, :nn, "
        ":compl, :tipo) RETURNING idPessoa, cdPessoa"_s;

pessoa::PessoaInserida pessoa::InserePessoa(db::ProcContext& c, bool fisica) {
    // A code of 0 or less counts as not sent. With @cdPessoa 120 the statement holds :cd and
    // stores 120; with Null it holds the next value of the sequence, and the :cd value supplied
    // below is not mentioned in it.
    const qint64 codigo = chave(c, cdPessoa);
    const QString expressaoCodigo = codigo > 0 ? u":cd"_s : c.dialect().nextValue(u"SQ_cdPessoa"_s);
    const db::ResultSet r = c.exec(sqlInserePessoa.arg(expressaoCodigo), valoresPessoa(c),
                                   {{u"pf"_s, fisica ? 1 : 0}, {u"cd"_s, codigo}});
    // The code is taken from the inserted row, so the result is right whichever way it was chosen.
    return {r.cell(0, 0).toLongLong(), r.cell(0, 1)};
}

// Only the inserts list cdPessoa, since they can receive a code and return the one used; the
// updates leave it out because they never change it. The column lists are shared by insert and
// update of a kind, so a parameter added to one of them reaches both.
void registerTbgPessoa() {
    db::ProcRegistry::add(u"SPItbgPessoaFisica"_s,
                          com(com({idPessoa, cdPessoa}, parametrosPessoa), parametrosFisica),
                          SPItbgPessoaFisica);
    db::ProcRegistry::add(u"SPUtbgPessoaFisica"_s,
                          com(com({idPessoa}, parametrosPessoa), parametrosFisica),
                          SPUtbgPessoaFisica);
    db::ProcRegistry::add(u"SPDtbgPessoaFisica"_s, {idPessoa}, SPDtbgPessoaFisica);
    db::ProcRegistry::add(u"SPItbgPessoaJuridica2"_s,
                          com(com({idPessoa, cdPessoa}, parametrosPessoa), parametrosJuridica),
                          SPItbgPessoaJuridica2);
    db::ProcRegistry::add(u"SPUtbgPessoaJuridica2"_s,
                          com(com({idPessoa}, parametrosPessoa), parametrosJuridica),
                          SPUtbgPessoaJuridica2);
    db::ProcRegistry::add(u"SPDtbgPessoaJuridica"_s, {idPessoa}, SPDtbgPessoaJuridica);
}

} // namespace database
