// Shops: the tbgLoja row and the legal person behind it, written together.
// The shop registration sends the company's data as plain fields; the
// procedures find the legal person by its CNPJ (a company picked in the
// registration has that CNPJ), update it, or create it. A shop of type 3 sells
// under no company of its own and has no legal person.
//
// Shop writes are serialised (SQLite's write transaction; on PostgreSQL a lock
// on tbgLoja that only writers of shops take), so the duplicate tests on the
// code and the request key hold with several workstations saving at once.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

constexpr qint64 TipoSemPessoaJuridica = 3;

const QString idLoja = u"@idLoja"_s;
const QString cdLoja = u"@cdLoja"_s;
const QString nmLoja = u"@nmLoja"_s;
const QString idTipoLoja = u"@idTipoLoja"_s;
const QString idResponsavel = u"@idResponsavel"_s;
const QString idRegiao = u"@idRegiao"_s;
const QString nmPessoa = u"@nmPessoa"_s;
const QString nmRazaoSocial = u"@nmRazaoSocial"_s;
const QString cdCNPJ = u"@cdCNPJ"_s;
const QString cdIE = u"@cdIE"_s;
const QString cdIM = u"@cdIM"_s;
const QString cdTelefoneFixo = u"@cdTelefoneFixo"_s;
const QString cdTelefoneC1 = u"@cdTelefoneC1"_s;
const QString cdTelefoneC2 = u"@cdTelefoneC2"_s;
const QString dsEmail = u"@dsEmail"_s;
const QString idCRT = u"@idCRT"_s;
const QString idLogradouro = u"@idLogradouro"_s;
const QString nnEndereco = u"@nnEndereco"_s;
const QString dsComplemento = u"@dsComplemento"_s;
const QString SignAC = u"@SignAC"_s;
const QString chAcessoValidador = u"@chAcessoValidador"_s;
const QString chRequisicao = u"@chRequisicao"_s;
const QString cdAtivacao = u"@cdAtivacao"_s;
const QString cdSerie = u"@cdSerie"_s;
const QString cdUltimaNFe = u"@cdUltimaNFe"_s;
const QString flDesativada = u"@flDesativada"_s;
const QString QtdDiasRetroativoVenda = u"@QtdDiasRetroativoVenda"_s;
const QString dsIdEmpresaENotas = u"@dsIdEmpresaENotas"_s;
const QString flENotas = u"@flENotas"_s;
const QString idFilialFinanceira = u"@idFilialFinanceira"_s;
const QString idPessoa = u"@idPessoa"_s;

// Insert and update take the same parameters.
const QStringList parametrosLoja{idLoja,
                                 cdLoja,
                                 nmLoja,
                                 idTipoLoja,
                                 idResponsavel,
                                 idRegiao,
                                 nmPessoa,
                                 nmRazaoSocial,
                                 cdCNPJ,
                                 cdIE,
                                 cdIM,
                                 cdTelefoneFixo,
                                 cdTelefoneC1,
                                 cdTelefoneC2,
                                 dsEmail,
                                 idCRT,
                                 idLogradouro,
                                 nnEndereco,
                                 dsComplemento,
                                 SignAC,
                                 chAcessoValidador,
                                 chRequisicao,
                                 cdAtivacao,
                                 cdSerie,
                                 cdUltimaNFe,
                                 flDesativada,
                                 QtdDiasRetroativoVenda,
                                 dsIdEmpresaENotas,
                                 flENotas,
                                 idFilialFinanceira,
                                 idPessoa};

void travaLojas(ProcContext& c) {
    if (c.dialect().isPostgres()) c.exec(u"LOCK TABLE tbgLoja IN SHARE ROW EXCLUSIVE MODE"_s);
}

const QString sqlOutraLojaCom = u"SELECT 1 FROM tbgLoja WHERE %1 = :v AND idLoja <> :id"_s;

// Whether another shop than `proprio` (0: none) already has the value.
bool emUso(ProcContext& c, const QString& coluna, const QVariant& valor, qint64 proprio) {
    if (valor.isNull()) return false;
    return !c.scalar(sqlOutraLojaCom.arg(coluna) + db::Dialect::limit(1),
                     {{u"v"_s, valor}, {u"id"_s, proprio}})
                    .isNull();
}

// A number sent as text or integer; Null when blank.
QVariant inteiroOuNulo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param);
    if (t.isEmpty()) return {};
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

bool semPessoaJuridica(const ProcContext& c) {
    return chave(c, idTipoLoja) == TipoSemPessoaJuridica;
}

const QString sqlAlteraPessoa =
        u"UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneFixo = :fixo, cdTelefoneC1 = :c1, "
        "cdTelefoneC2 = :c2, dsEmail = :email, idLogradouro = :log, nnEndereco = :nn, "
        "dsComplemento = :compl WHERE idPessoa = :id"_s;
const QString sqlAlteraPessoaJuridica =
        u"UPDATE tbgPessoaJuridica SET nmRazaoSocial = :razao, cdCNPJ = :cnpj, cdIE = :ie, "
        "cdIM = :im, idCRT = :crt WHERE idPessoa = :id"_s;

// The company's own fields, as the shop registration shows them. The ICMS
// type and the recipient IE indicator are not among them and stay as they are.
void alteraPessoaJuridica(ProcContext& c, qint64 id) {
    c.exec(sqlAlteraPessoa, {{u"id"_s, id},
                             {u"nm"_s, texto(c, nmPessoa)},
                             {u"fixo"_s, textoOuNulo(c, cdTelefoneFixo)},
                             {u"c1"_s, textoOuNulo(c, cdTelefoneC1)},
                             {u"c2"_s, textoOuNulo(c, cdTelefoneC2)},
                             {u"email"_s, textoOuNulo(c, dsEmail)},
                             {u"log"_s, chaveOuNula(c, idLogradouro)},
                             {u"nn"_s, textoOuNulo(c, nnEndereco)},
                             {u"compl"_s, textoOuNulo(c, dsComplemento)}});
    c.exec(sqlAlteraPessoaJuridica, {{u"id"_s, id},
                                     {u"razao"_s, texto(c, nmRazaoSocial)},
                                     {u"cnpj"_s, texto(c, cdCNPJ)},
                                     {u"ie"_s, textoOuNulo(c, cdIE)},
                                     {u"im"_s, textoOuNulo(c, cdIM)},
                                     {u"crt"_s, chaveOuNula(c, idCRT)}});
}

const QString sqlInserePessoaJuridica =
        u"INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial, cdCNPJ, cdIE, cdIM, idCRT) "
        "VALUES (:id, :razao, :cnpj, :ie, :im, :crt)"_s;

qint64 inserePessoaJuridica(ProcContext& c) {
    const qint64 id = InserePessoa(c, false).id;
    c.exec(sqlInserePessoaJuridica, {{u"id"_s, id},
                                     {u"razao"_s, texto(c, nmRazaoSocial)},
                                     {u"cnpj"_s, texto(c, cdCNPJ)},
                                     {u"ie"_s, textoOuNulo(c, cdIE)},
                                     {u"im"_s, textoOuNulo(c, cdIM)},
                                     {u"crt"_s, chaveOuNula(c, idCRT)}});
    return id;
}

const QString sqlPessoaDoCNPJ =
        u"SELECT idPessoa FROM tbgPessoaJuridica WHERE cdCNPJ = :cnpj "
        "ORDER BY CASE WHEN idPessoa = :atual THEN 0 ELSE 1 END, idPessoa"_s;

// The shop's legal person after the write: the legal person with the CNPJ
// sent (the shop's current one first, when it still has it), updated from the
// fields; a new one when no legal person has that CNPJ. A changed CNPJ never
// rewrites the current person, which other shops, suppliers or company
// parameters may share.
qint64 gravaPessoaJuridica(ProcContext& c, qint64 atual) {
    const QVariant achada = c.scalar(sqlPessoaDoCNPJ + db::Dialect::limit(1),
                                     {{u"cnpj"_s, texto(c, cdCNPJ)}, {u"atual"_s, atual}});
    if (achada.isNull()) return inserePessoaJuridica(c);
    const qint64 id = achada.toLongLong();
    alteraPessoaJuridica(c, id);
    return id;
}

// What a shop needs whatever its type, and what a shop with a legal person
// needs besides: the fields the registration requires before it saves.
bool dadosValidos(const ProcContext& c) {
    if (chave(c, cdLoja) <= 0 || texto(c, nmLoja).isEmpty()) return false;
    if (semPessoaJuridica(c)) return true;
    return !texto(c, cdCNPJ).isEmpty() && !texto(c, nmPessoa).isEmpty() &&
           !texto(c, nmRazaoSocial).isEmpty();
}

// The values of the shop's own columns that insert and update write alike.
db::Params valoresLoja(const ProcContext& c) {
    return {{u"cd"_s, chave(c, cdLoja)},
            {u"nm"_s, texto(c, nmLoja).left(100)},
            {u"tipo"_s, chaveOuNula(c, idTipoLoja)},
            {u"resp"_s, chaveOuNula(c, idResponsavel)},
            {u"reg"_s, chaveOuNula(c, idRegiao)},
            {u"sign"_s, textoOuNulo(c, SignAC)},
            {u"valid"_s, textoOuNulo(c, chAcessoValidador)},
            {u"req"_s, textoOuNulo(c, chRequisicao)},
            {u"ativ"_s, textoOuNulo(c, cdAtivacao)},
            {u"desat"_s, flag(c, flDesativada)},
            {u"dias"_s,
             chave(c, QtdDiasRetroativoVenda) > 0 ? chave(c, QtdDiasRetroativoVenda) : 0},
            // The company id at eNotas is never Null: an empty text means none.
            {u"enotasid"_s, c.isNull(dsIdEmpresaENotas) ? u""_s : c.inText(dsIdEmpresaENotas)},
            {u"enotas"_s, flag(c, flENotas)},
            {u"filial"_s, chaveOuNula(c, idFilialFinanceira)}};
}

// Code and request key taken by another shop.
bool duplicada(ProcContext& c, qint64 proprio) {
    return emUso(c, u"cdLoja"_s, chave(c, cdLoja), proprio) ||
           emUso(c, u"chRequisicao"_s, textoOuNulo(c, chRequisicao), proprio);
}

const QString sqlInsereLoja =
        u"INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, idTipoLoja, idResponsavel, "
        "idRegiao, SignAC, chAcessoValidador, chRequisicao, cdAtivacao, cdSerie, cdUltimaNFe, "
        "cdProximaNFe, flDesativada, QtdDiasRetroativoVenda, dsIdEmpresaENotas, flENotas, "
        "idFilialFinanceira) VALUES (:cd, :nm, :pj, :tipo, :resp, :reg, :sign, :valid, :req, "
        ":ativ, :serie, :ultima, :proxima, :desat, :dias, :enotasid, :enotas, :filial) "
        "RETURNING idLoja"_s;

// Inserts a shop and, unless it is of type 3, its legal person (found by
// CNPJ or created). Returns @idLoja, @idPessoa and @Retorno = the shop's key.
void SPItbgLoja(ProcContext& c) {
    travaLojas(c);
    if (!dadosValidos(c) || duplicada(c, 0)) {
        c.setRetorno(-1);
        return;
    }
    const QVariant pessoa = semPessoaJuridica(c) ? QVariant() : QVariant(gravaPessoaJuridica(c, 0));
    // The numbering is set at once here; the next number follows the last.
    const QVariant ultima = inteiroOuNulo(c, cdUltimaNFe);
    const qint64 id = c.exec(sqlInsereLoja, valoresLoja(c),
                             {{u"pj"_s, pessoa},
                              {u"serie"_s, textoOuNulo(c, cdSerie)},
                              {u"ultima"_s, ultima},
                              {u"proxima"_s,
                               ultima.isNull() ? QVariant() : QVariant(ultima.toLongLong() + 1)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idLoja, id);
    c.out(idPessoa, pessoa);
    c.setRetorno(id);
}

const QString sqlLeLoja = u"SELECT idPessoaJuridica, cdSerie, cdUltimaNFe, cdProximaNFe "
                          "FROM tbgLoja WHERE idLoja = :id"_s;
const QString sqlAlteraLoja =
        u"UPDATE tbgLoja SET cdLoja = :cd, nmLoja = :nm, idPessoaJuridica = :pj, idTipoLoja = "
        u":tipo, "
        "idResponsavel = :resp, idRegiao = :reg, SignAC = :sign, chAcessoValidador = :valid, "
        "chRequisicao = :req, cdAtivacao = :ativ, cdSerie = :serie, cdUltimaNFe = :ultima, "
        "cdProximaNFe = :proxima, flDesativada = :desat, QtdDiasRetroativoVenda = :dias, "
        "dsIdEmpresaENotas = :enotasid, flENotas = :enotas, idFilialFinanceira = :filial "
        "WHERE idLoja = :id"_s;

// Updates a shop and its legal person (relinked when the CNPJ now names
// another). The series and the last NF-e number are written only while the
// shop has none; setting the last number sets the next one after it.
void SPUtbgLoja(ProcContext& c) {
    travaLojas(c);
    const qint64 id = chave(c, idLoja);
    const db::ResultSet atual = c.exec(sqlLeLoja + c.dialect().forUpdate(), {{u"id"_s, id}});
    if (id <= 0 || atual.rowCount() == 0 || !dadosValidos(c) || duplicada(c, id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 pessoaAtual = atual.cell(0, 0).isNull() ? 0 : atual.cell(0, 0).toLongLong();
    const QVariant pessoa =
            semPessoaJuridica(c) ? QVariant() : QVariant(gravaPessoaJuridica(c, pessoaAtual));
    QVariant serie = atual.cell(0, 1);
    if (serie.isNull()) serie = textoOuNulo(c, cdSerie);
    QVariant ultima = atual.cell(0, 2);
    QVariant proxima = atual.cell(0, 3);
    if (ultima.isNull()) {
        ultima = inteiroOuNulo(c, cdUltimaNFe);
        if (!ultima.isNull()) proxima = ultima.toLongLong() + 1;
    }
    c.exec(sqlAlteraLoja, valoresLoja(c),
           {{u"id"_s, id},
            {u"pj"_s, pessoa},
            {u"serie"_s, serie},
            {u"ultima"_s, ultima},
            {u"proxima"_s, proxima}});
    c.out(idPessoa, pessoa);
    c.setRetorno(id);
}

const QString sqlExcluiLoja = u"DELETE FROM tbgLoja WHERE idLoja = :id"_s;

// A shop that users, stock, units, sales or anything else still point to
// stays. Its legal person stays too: it is a company of its own.
void SPDtbgLoja(ProcContext& c) {
    travaLojas(c);
    const qint64 id = chave(c, idLoja);
    if (id <= 0 || possuiReferencias(c.conn, u"tbgLoja"_s, id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiLoja, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

void registerTbgLoja() {
    db::ProcRegistry::add(u"SPItbgLoja"_s, parametrosLoja, SPItbgLoja);
    db::ProcRegistry::add(u"SPUtbgLoja"_s, parametrosLoja, SPUtbgLoja);
    db::ProcRegistry::add(u"SPDtbgLoja"_s, {idLoja}, SPDtbgLoja);
}

} // namespace database
