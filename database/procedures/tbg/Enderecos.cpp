// The address registry: states and their interstate ICMS rates, cities,
// districts, streets, the streets found by the postal-code service, and the
// repointing steps of the address merges.
#include "Referencias.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idEstado = u"@idEstado"_s;
const QString sgEstado = u"@sgEstado"_s;
const QString nmEstado = u"@nmEstado"_s;
const QString aliqICMS = u"@aliqICMS"_s;
const QString idAliquotaICMS = u"@idAliquotaICMS"_s;
const QString idUFOrigem = u"@idUFOrigem"_s;
const QString idUFDestino = u"@idUFDestino"_s;
const QString idOrigemMercadoria = u"@idOrigemMercadoria"_s;
const QString idCidade = u"@idCidade"_s;
const QString nmCidade = u"@nmCidade"_s;
const QString flHomologado = u"@flHomologado"_s;
const QString idBairro = u"@idBairro"_s;
const QString nmBairro = u"@nmBairro"_s;
const QString idLogradouro = u"@idLogradouro"_s;
const QString nmLogradouro = u"@nmLogradouro"_s;
const QString cdCEP = u"@cdCEP"_s;
const QString dsComplemento = u"@dsComplemento"_s;
const QString cdCidade = u"@cdCidade"_s;
const QString idCidadeNova = u"@idCidadeNova"_s;
const QString idCidadeAnterior = u"@idCidadeAnterior"_s;
const QString idBairroNovo = u"@idBairroNovo"_s;
const QString idBairroAntigo = u"@idBairroAntigo"_s;
const QString idLogradouroNovo = u"@idLogradouroNovo"_s;
const QString idLogradouroAntigo = u"@idLogradouroAntigo"_s;

// Names and texts arrive trimmed; blank is no value.
QString texto(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Blank text becomes NULL in the database and not an empty string. The CEP depends on this:
// sqlCepDoServico fills only streets whose cdCEP IS NULL.
QVariant textoOuNulo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// A missing parameter reads as 0, and so does text that is not a number. The existence checks and
// the deletes refuse 0, so callers need no separate test for a key that was not sent.
qint64 chave(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? 0 : v.toLongLong();
}

// The queries passed here select the constant 1, so a Null scalar can only mean that no row
// matched.
bool existe(ProcContext& c, const QString& sql, qint64 id) {
    return !c.scalar(sql, {{u"id"_s, id}}).isNull();
}

const QString sqlExisteEstado = u"SELECT 1 FROM tbgEstado WHERE idEstado = :id"_s;
const QString sqlExisteCidade = u"SELECT 1 FROM tbgCidade WHERE idCidade = :id"_s;
const QString sqlExisteBairro = u"SELECT 1 FROM tbgBairro WHERE idBairro = :id"_s;
const QString sqlExisteLogradouro = u"SELECT 1 FROM tbgLogradouro WHERE idLogradouro = :id"_s;

// The test on id comes first so that a key of 0 is refused without a query.
bool existeEstado(ProcContext& c, qint64 id) { return id > 0 && existe(c, sqlExisteEstado, id); }
bool existeCidade(ProcContext& c, qint64 id) { return id > 0 && existe(c, sqlExisteCidade, id); }
bool existeBairro(ProcContext& c, qint64 id) { return id > 0 && existe(c, sqlExisteBairro, id); }
bool existeLogradouro(ProcContext& c, qint64 id) {
    return id > 0 && existe(c, sqlExisteLogradouro, id);
}

// The statement must end in RETURNING with the key as its first column, because that cell is the
// result.
qint64 insere(ProcContext& c, const QString& sql,
              std::initializer_list<std::pair<QString, QVariant>> valores) {
    return c.exec(sql, valores).cell(0, 0).toLongLong();
}

// The key of the parent a row belongs to, or 0 when the row does not exist.
qint64 paiDe(ProcContext& c, const QString& sql, qint64 id) {
    // The callers must test the result for 0 before comparing it: a parent parameter that was not
    // sent also reads as 0, and the two would look equal.
    const QVariant v = c.scalar(sql, {{u"id"_s, id}});
    return v.isNull() ? 0 : v.toLongLong();
}

// Gives no row for a city that already has a code, which is what keeps preencheCodigoMunicipio
// from overwriting one.
const QString sqlCidadeSemCodigo = u"SELECT TRIM(nmCidade), idEstado FROM tbgCidade "
                                   "WHERE idCidade = :id AND cdCidade IS NULL"_s;
// Ends in an open AND; the caller appends the name comparison in the dialect's own form.
const QString sqlMunicipiosDoEstado =
        u"SELECT cdMunicipio FROM tbgMunicipioIBGE WHERE idEstado = :e AND "_s;
const QString sqlGravaCodigoDaCidade = u"UPDATE tbgCidade SET cdCidade = :c WHERE idCidade = :id"_s;

// A new city takes its IBGE municipality code from the official list when its
// name (case and accents ignored) names exactly one municipality of its state.
void preencheCodigoMunicipio(ProcContext& c, qint64 idCidade) {
    // No row means that the city is absent or already has its code; in both cases there is nothing
    // to do.
    const db::ResultSet cidade = c.exec(sqlCidadeSemCodigo, {{u"id"_s, idCidade}});
    if (cidade.rowCount() != 1) return;
    const db::ResultSet codigos =
            c.exec(sqlMunicipiosDoEstado + c.dialect().equalsFolded(u"nmMunicipio"_s, u":n"_s),
                   {{u"e"_s, cidade.cell(0, 1)}, {u"n"_s, cidade.cell(0, 0)}});
    // With no match, or with two or more, the code stays NULL: a guess between namesakes would be
    // stored as if it were certain.
    if (codigos.rowCount() != 1) return;
    c.exec(sqlGravaCodigoDaCidade, {{u"c"_s, codigos.cell(0, 0)}, {u"id"_s, idCidade}});
}

// Table and column names cannot be bound as values, so they are put in with arg(). The callers
// pass literals from this file; only the key comes from the request, and it is bound.
const QString sqlExcluiLinha = u"DELETE FROM %1 WHERE %2 = :id"_s;

// Deletes one row unless something still points to it.
void excluiSemReferencias(ProcContext& c, const QString& tabela, const QString& colunaChave,
                          const QString& param) {
    const qint64 id = chave(c, param);
    // Refused before the DELETE runs: a missing key, or a row that possuiReferencias reports as
    // still in use.
    if (id <= 0 || possuiReferencias(c.conn, tabela, id)) {
        c.setRetorno(-1);
        return;
    }
    // A positive key with no row deletes 0 rows and returns -1, so deleting the same row twice
    // succeeds only the first time.
    const qint64 n = c.exec(sqlExcluiLinha.arg(tabela, colunaChave), {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// Moves every reference of one row onto another of the same table.
void corrige(ProcContext& c, const QString& tabela, bool (*existeLinha)(ProcContext&, qint64),
             const QString& pNovo, const QString& pAntigo) {
    // Both rows must exist and differ. Two missing parameters both read as 0 and are caught by the
    // equality test. The function issues no DELETE for the old row, and on success it returns the
    // key of the row that was kept.
    const qint64 novo = chave(c, pNovo);
    const qint64 antigo = chave(c, pAntigo);
    if (novo == antigo || !existeLinha(c, novo) || !existeLinha(c, antigo)) {
        c.setRetorno(-1);
        return;
    }
    transfereReferencias(c.conn, tabela, novo, antigo);
    c.setRetorno(novo);
}

const QString sqlAlteraAliquotaDoEstado =
        u"UPDATE tbgEstado SET aliqICMS = :a WHERE idEstado = :id"_s;

// Only the state's own ICMS rate changes: states are fixed data.
void SPUtbgEstado(ProcContext& c) {
    const QVariant aliq = c.in(aliqICMS);
    // Text that is not a number converts to 0 here, so it is refused along with zero and negative
    // rates.
    if (aliq.isNull() || aliq.toDouble() <= 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n =
            c.exec(sqlAlteraAliquotaDoEstado, {{u"a"_s, aliq}, {u"id"_s, chave(c, idEstado)}})
                    .rowsAffected;
    // Returns the key as the caller sent it; -1 means that no state has it.
    c.setRetorno(n == 1 ? c.in(idEstado) : QVariant(-1));
}

void SPDtbgEstado(ProcContext& c) {
    excluiSemReferencias(c, u"tbgEstado"_s, u"idEstado"_s, idEstado);
}

const QString sqlExisteOrigemMercadoria =
        u"SELECT 1 FROM fisOrigemMercadoria WHERE idOrigemMercadoria = :id"_s;
// The direction counts: a rate from state 35 to 33 for goods 1 does not block one from 33 to 35
// for the same goods, but a second one from 35 to 33 is refused.
const QString sqlAliquotaRepetida =
        u"SELECT 1 FROM fisAliquotaICMS WHERE idUFOrigem = :o AND idUFDestino = :d "
        "AND idOrigemMercadoria = :m"_s;
const QString sqlInsereAliquota =
        u"INSERT INTO fisAliquotaICMS (idUFOrigem, idUFDestino, idOrigemMercadoria, aliqICMS) "
        "VALUES (:o, :d, :m, :a) RETURNING idAliquotaICMS"_s;

// One rate per origin state, destination state and origin of goods.
void SPIfisAliquotaICMS(ProcContext& c) {
    const qint64 origem = chave(c, idUFOrigem), destino = chave(c, idUFDestino),
                 mercadoria = chave(c, idOrigemMercadoria);
    // The goods' origin is looked up by the same rule as the states: a key of 0 or less is refused
    // without a query.
    const bool origemMercadoriaExiste =
            mercadoria > 0 && existe(c, sqlExisteOrigemMercadoria, mercadoria);
    if (!existeEstado(c, origem) || !existeEstado(c, destino) || !origemMercadoriaExiste) {
        c.setRetorno(-1);
        return;
    }
    // Checked before the insert so that a repeated combination returns -1 and leaves the existing
    // rate as it was.
    const QVariant repetida = c.scalar(sqlAliquotaRepetida,
                                       {{u"o"_s, origem}, {u"d"_s, destino}, {u"m"_s, mercadoria}});
    if (!repetida.isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = insere(
            c, sqlInsereAliquota,
            {{u"o"_s, origem}, {u"d"_s, destino}, {u"m"_s, mercadoria}, {u"a"_s, c.in(aliqICMS)}});
    c.out(idAliquotaICMS, id);
    c.setRetorno(id);
}

const QString sqlExcluiAliquota = u"DELETE FROM fisAliquotaICMS WHERE idAliquotaICMS = :id"_s;

void SPDfisAliquotaICMS(ProcContext& c) {
    // Deletes by key without looking for references, unlike the deletes that go through
    // excluiSemReferencias.
    const qint64 n = c.exec(sqlExcluiAliquota, {{u"id"_s, chave(c, idAliquotaICMS)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idAliquotaICMS) : QVariant(-1));
}

const QString sqlInsereCidade = u"INSERT INTO tbgCidade (nmCidade, idEstado, flHomologado) "
                                "VALUES (:n, :e, :h) RETURNING idCidade"_s;

void SPItbgCidade2(ProcContext& c) {
    const QString nome = texto(c, nmCidade);
    // The state is checked here so that an unknown one returns -1 like a missing name, before
    // anything is written.
    if (nome.isEmpty() || !existeEstado(c, chave(c, idEstado))) {
        c.setRetorno(-1);
        return;
    }
    // On insert a missing flag is stored as 0. SPUtbgCidade2 treats it differently: there a
    // missing flag keeps the stored value.
    const QVariant h = c.in(flHomologado);
    const qint64 id = insere(c, sqlInsereCidade,
                             {{u"n"_s, nome},
                              {u"e"_s, chave(c, idEstado)},
                              {u"h"_s, h.isNull() ? 0 : (h.toBool() ? 1 : 0)}});
    // Has to follow the insert, since it reads the name and state back from the new row by its
    // key.
    preencheCodigoMunicipio(c, id);
    c.out(idCidade, id);
    c.setRetorno(id);
}

const QString sqlEstadoDaCidade = u"SELECT idEstado FROM tbgCidade WHERE idCidade = :id"_s;
// COALESCE keeps the stored flag when :h is NULL. cdCidade is not touched, so a renamed city keeps
// the municipality code it had.
const QString sqlAlteraCidade =
        u"UPDATE tbgCidade SET nmCidade = :n, flHomologado = COALESCE(:h, flHomologado) "
        "WHERE idCidade = :id"_s;

// A city never moves to another state.
void SPUtbgCidade2(ProcContext& c) {
    const qint64 id = chave(c, idCidade);
    const QString nome = texto(c, nmCidade);
    const qint64 estadoAtual = paiDe(c, sqlEstadoDaCidade, id);
    // estadoAtual is 0 when the city does not exist. That test has to stay: with @idEstado also
    // missing, 0 would equal 0 and the call would report success for a city that is not there.
    if (nome.isEmpty() || estadoAtual == 0 || estadoAtual != chave(c, idEstado)) {
        c.setRetorno(-1);
        return;
    }
    const QVariant h = c.in(flHomologado);
    c.exec(sqlAlteraCidade, {{u"n"_s, nome},
                             {u"h"_s, h.isNull() ? QVariant() : QVariant(h.toBool() ? 1 : 0)},
                             {u"id"_s, id}});
    c.setRetorno(id);
}

// Refused while anything still refers to the city; SPUCorrigeCidade can first move those
// references to another one.
void SPDtbgCidade(ProcContext& c) {
    excluiSemReferencias(c, u"tbgCidade"_s, u"idCidade"_s, idCidade);
}

const QString sqlInsereBairro =
        u"INSERT INTO tbgBairro (idCidade, nmBairro) VALUES (:c, :n) RETURNING idBairro"_s;

void SPItbgBairro(ProcContext& c) {
    const QString nome = texto(c, nmBairro);
    // The city must exist; the district keeps it for good, since SPUtbgBairro refuses a different
    // one.
    if (nome.isEmpty() || !existeCidade(c, chave(c, idCidade))) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = insere(c, sqlInsereBairro, {{u"c"_s, chave(c, idCidade)}, {u"n"_s, nome}});
    c.out(idBairro, id);
    c.setRetorno(id);
}

const QString sqlCidadeDoBairro = u"SELECT idCidade FROM tbgBairro WHERE idBairro = :id"_s;
const QString sqlAlteraBairro = u"UPDATE tbgBairro SET nmBairro = :n WHERE idBairro = :id"_s;

// A district never moves to another city.
void SPUtbgBairro(ProcContext& c) {
    const qint64 id = chave(c, idBairro);
    const QString nome = texto(c, nmBairro);
    const qint64 cidadeAtual = paiDe(c, sqlCidadeDoBairro, id);
    // The same guard as for cities: 0 means no such district, and the city sent must be the one
    // the district already has. The caller therefore has to send @idCidade even for a plain change
    // of name.
    if (nome.isEmpty() || cidadeAtual == 0 || cidadeAtual != chave(c, idCidade)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlAlteraBairro, {{u"n"_s, nome}, {u"id"_s, id}});
    c.setRetorno(id);
}

void SPDtbgBairro(ProcContext& c) {
    excluiSemReferencias(c, u"tbgBairro"_s, u"idBairro"_s, idBairro);
}

// Used by the manual insert and by the postal-code look-up, so the two create streets with the
// same columns.
const QString sqlInsereLogradouro =
        u"INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES (:b, :n, :cep) "
        "RETURNING idLogradouro"_s;

void SPItbgLogradouro(ProcContext& c) {
    const QString nome = texto(c, nmLogradouro);
    if (nome.isEmpty() || !existeBairro(c, chave(c, idBairro))) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = insere(
            c, sqlInsereLogradouro,
            {{u"b"_s, chave(c, idBairro)}, {u"n"_s, nome}, {u"cep"_s, textoOuNulo(c, cdCEP)}});
    c.out(idLogradouro, id);
    c.setRetorno(id);
}

const QString sqlBairroDoLogradouro =
        u"SELECT idBairro FROM tbgLogradouro WHERE idLogradouro = :id"_s;
// The CEP is replaced and not merged: an update that sends it blank clears the stored one.
const QString sqlAlteraLogradouro = u"UPDATE tbgLogradouro SET nmLogradouro = :n, cdCEP = :cep "
                                    "WHERE idLogradouro = :id"_s;

// A street never moves to another district.
void SPUtbgLogradouro(ProcContext& c) {
    const qint64 id = chave(c, idLogradouro);
    const QString nome = texto(c, nmLogradouro);
    const qint64 bairroAtual = paiDe(c, sqlBairroDoLogradouro, id);
    // The caller has to send the street's present district; another one, or none, returns -1 and
    // nothing is written.
    if (nome.isEmpty() || bairroAtual == 0 || bairroAtual != chave(c, idBairro)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlAlteraLogradouro, {{u"n"_s, nome}, {u"cep"_s, textoOuNulo(c, cdCEP)}, {u"id"_s, id}});
    c.setRetorno(id);
}

void SPDtbgLogradouro(ProcContext& c) {
    excluiSemReferencias(c, u"tbgLogradouro"_s, u"idLogradouro"_s, idLogradouro);
}

// The row found (its key, and its second column in `outra`) or, when
// none, the new one's key.
qint64 achaOuCria(ProcContext& c, const QString& busca, const QString& cria, qint64 pai,
                  const QString& nome, QVariant* outra = nullptr) {
    // The search text must expose columns named id, nome and pai and already have a WHERE, because
    // the name test is appended with AND. When several rows share the name, the lowest key wins,
    // so repeated calls settle on the same row.
    const db::ResultSet achado =
            c.exec(busca + u" AND "_s + c.dialect().equalsFolded(u"TRIM(nome)"_s, u":nome"_s) +
                           u" ORDER BY id"_s + db::Dialect::limit(1),
                   {{u"pai"_s, pai}, {u"nome"_s, nome}});
    if (achado.rowCount() > 0) {
        // Set only for a row that was found. After a creation the caller's variable keeps the
        // value it had.
        if (outra) *outra = achado.cell(0, 1);
        return achado.cell(0, 0).toLongLong();
    }
    return insere(c, cria, {{u"pai"_s, pai}, {u"nome"_s, nome}});
}

// The text alone takes no lock; the caller appends the dialect's forUpdate() to it. UPPER on both
// sides lets "sp" find "SP".
const QString sqlTravaEstadoPelaSigla =
        u"SELECT idEstado FROM tbgEstado WHERE UPPER(sgEstado) = UPPER(:uf)"_s;
// The inner query renames the columns to the id, nome and pai that achaOuCria expects. cdCidade is
// second in the list because achaOuCria hands back the second column.
const QString sqlCidadePorNome =
        u"SELECT id, cdCidade FROM (SELECT idCidade AS id, nmCidade AS nome, idEstado AS pai, "
        "cdCidade FROM tbgCidade) X WHERE pai = :pai"_s;
const QString sqlCriaCidade = u"INSERT INTO tbgCidade (nmCidade, idEstado, flHomologado) "
                              "VALUES (:nome, :pai, 0) RETURNING idCidade"_s;
// The IS NULL test makes the write harmless to a city that already has a code.
const QString sqlCodigoDoServico =
        u"UPDATE tbgCidade SET cdCidade = :c WHERE idCidade = :id AND cdCidade IS NULL"_s;
const QString sqlBairroPorNome = u"SELECT id FROM (SELECT idBairro AS id, nmBairro AS nome, "
                                 u"idCidade AS pai FROM tbgBairro) X "
                                 "WHERE pai = :pai"_s;
const QString sqlCriaBairro =
        u"INSERT INTO tbgBairro (nmBairro, idCidade) VALUES (:nome, :pai) RETURNING idBairro"_s;
const QString sqlLogradouroPorNome =
        u"SELECT idLogradouro, cdCEP FROM tbgLogradouro WHERE idBairro = :b AND "_s;
// Fills a gap only; a CEP already registered is not replaced by the service's.
const QString sqlCepDoServico = u"UPDATE tbgLogradouro SET cdCEP = :cep "
                                "WHERE idLogradouro = :id AND cdCEP IS NULL"_s;

// The city of the service's reply, found by name or created. A city without
// its municipality's code: the service's own code first (it knows the
// municipality by the CEP); failing that, the official list by name.
qint64 cidadeDoServico(ProcContext& c, qint64 estado, const QString& cidade) {
    // Stays Null both for a city found without a code and for one just created, so a single test
    // below covers the two cases.
    QVariant codigoCidade;
    const qint64 idCid =
            achaOuCria(c, sqlCidadePorNome, sqlCriaCidade, estado, cidade, &codigoCidade);
    if (codigoCidade.isNull()) {
        // The code must have seven digits and begin with the key of the state: 3550308 / 100000 is
        // 35, so it is accepted only when estado is 35. A code that was not sent reads as 0 and
        // falls outside the range.
        if (const qint64 ibge = chave(c, cdCidade);
            ibge >= 1000000 && ibge <= 5399999 && ibge / 100000 == estado)
            c.exec(sqlCodigoDoServico, {{u"c"_s, ibge}, {u"id"_s, idCid}});
        // Called even after the service's code was written; sqlCidadeSemCodigo then finds no row
        // and the call ends there. It does its work when the code was missing or refused.
        preencheCodigoMunicipio(c, idCid);
    }
    return idCid;
}

// The names of the postal-code service become registry rows: the state must
// exist; city, district and street are found by name (case and accents
// ignored) or created. A reply without a district files the street under a
// district named "N/D" of that city.
void SPItbgLogradouroAPi(ProcContext& c) {
    // The names are cut to 100 characters before the search and not just before the insert.
    // Otherwise a longer name would be stored cut, would not match its full form the next time,
    // and would be created again.
    const QString rua = texto(c, nmLogradouro).left(100);
    const QString cidade = texto(c, nmCidade).left(100);
    QString bairro = texto(c, nmBairro).left(100);
    if (bairro.isEmpty()) bairro = u"N/D"_s;
    const QString uf = texto(c, sgEstado);
    // Both outputs are cleared first, so a refusal further down cannot leave the caller with a key
    // from an earlier call.
    c.out(dsComplemento, QVariant());
    c.out(idLogradouro, QVariant());
    // "N/D" is refused as a street or city, though it is accepted as a district, where it stands
    // for a reply that named none.
    if (rua.isEmpty() || rua == QLatin1String("N/D") || cidade.isEmpty() ||
        cidade == QLatin1String("N/D")) {
        c.setRetorno(-1);
        return;
    }
    // Locking the state row makes concurrent look-ups of the same names
    // create each city, district and street once.
    const QVariant estado =
            c.scalar(sqlTravaEstadoPelaSigla + c.dialect().forUpdate(), {{u"uf"_s, uf}});
    // An unknown state ends the call before any city, district or street is created. States are
    // only looked up here, not added.
    if (estado.isNull()) {
        c.setRetorno(-1);
        return;
    }
    // The order matters: the city's key limits the search for the district, and the district's key
    // limits the search for the street. A "Centro" in another city is therefore not taken for this
    // one.
    const qint64 idCid = cidadeDoServico(c, estado.toLongLong(), cidade);
    const qint64 idBai = achaOuCria(c, sqlBairroPorNome, sqlCriaBairro, idCid, bairro);
    // The street does not go through achaOuCria because its insert also carries the CEP, which
    // that helper does not bind. The matching rule is the same: trimmed, folded name, lowest key
    // first.
    const db::ResultSet achado = c.exec(
            sqlLogradouroPorNome + c.dialect().equalsFolded(u"TRIM(nmLogradouro)"_s, u":n"_s) +
                    u" ORDER BY idLogradouro"_s + db::Dialect::limit(1),
            {{u"b"_s, idBai}, {u"n"_s, rua}});
    qint64 id = 0;
    const QString cep = texto(c, cdCEP);
    if (achado.rowCount() > 0) {
        id = achado.cell(0, 0).toLongLong();
        // A street registered without a CEP takes the one the service gave.
        if (achado.cell(0, 1).isNull() && !cep.isEmpty())
            c.exec(sqlCepDoServico, {{u"cep"_s, cep}, {u"id"_s, id}});
    } else {
        // A blank CEP is stored as NULL, so a later reply that has one can still fill it in.
        id = insere(c, sqlInsereLogradouro,
                    {{u"b"_s, idBai},
                     {u"n"_s, rua},
                     {u"cep"_s, cep.isEmpty() ? QVariant() : QVariant(cep)}});
    }
    c.out(idLogradouro, id);
    c.setRetorno(id);
}

// Passes the kept row's parameter before the replaced one's; corrige reads them in that order, and
// swapping them would move the references the wrong way.
void SPUCorrigeCidade(ProcContext& c) {
    corrige(c, u"tbgCidade"_s, existeCidade, idCidadeNova, idCidadeAnterior);
}

void SPUCorrigeBairro(ProcContext& c) {
    corrige(c, u"tbgBairro"_s, existeBairro, idBairroNovo, idBairroAntigo);
}

void SPUCorrigeLogradouro(ProcContext& c) {
    corrige(c, u"tbgLogradouro"_s, existeLogradouro, idLogradouroNovo, idLogradouroAntigo);
}

} // namespace

// Each insert and update pair shares one parameter list, so the insert also accepts the key, which
// it uses as an output.
void registerTbgEndereco() {
    const QStringList cidade{idCidade, nmCidade, idEstado, flHomologado};
    const QStringList bairro{idBairro, idCidade, nmBairro};
    const QStringList logradouro{idLogradouro, idBairro, nmLogradouro, cdCEP};
    db::ProcRegistry::add(u"SPUtbgEstado"_s, {idEstado, sgEstado, nmEstado, aliqICMS},
                          SPUtbgEstado);
    db::ProcRegistry::add(u"SPDtbgEstado"_s, {idEstado}, SPDtbgEstado);
    db::ProcRegistry::add(u"SPIfisAliquotaICMS"_s,
                          {idAliquotaICMS, idUFOrigem, idUFDestino, idOrigemMercadoria, aliqICMS},
                          SPIfisAliquotaICMS);
    db::ProcRegistry::add(u"SPDfisAliquotaICMS"_s, {idAliquotaICMS}, SPDfisAliquotaICMS);
    db::ProcRegistry::add(u"SPItbgCidade2"_s, cidade, SPItbgCidade2);
    db::ProcRegistry::add(u"SPUtbgCidade2"_s, cidade, SPUtbgCidade2);
    db::ProcRegistry::add(u"SPDtbgCidade"_s, {idCidade}, SPDtbgCidade);
    db::ProcRegistry::add(u"SPItbgBairro"_s, bairro, SPItbgBairro);
    db::ProcRegistry::add(u"SPUtbgBairro"_s, bairro, SPUtbgBairro);
    db::ProcRegistry::add(u"SPDtbgBairro"_s, {idBairro}, SPDtbgBairro);
    db::ProcRegistry::add(u"SPItbgLogradouro"_s, logradouro, SPItbgLogradouro);
    db::ProcRegistry::add(u"SPUtbgLogradouro"_s, logradouro, SPUtbgLogradouro);
    db::ProcRegistry::add(u"SPDtbgLogradouro"_s, {idLogradouro}, SPDtbgLogradouro);
    // @cdCidade is read inside cidadeDoServico through the context, not passed on as an argument,
    // so it has to stay in this list.
    db::ProcRegistry::add(u"SPItbgLogradouroAPi"_s,
                          {idLogradouro, nmLogradouro, cdCEP, sgEstado, nmCidade, nmBairro,
                           dsComplemento, cdCidade},
                          SPItbgLogradouroAPi);
    db::ProcRegistry::add(u"SPUCorrigeCidade"_s, {idCidadeNova, idCidadeAnterior},
                          SPUCorrigeCidade);
    db::ProcRegistry::add(u"SPUCorrigeBairro"_s, {idBairroNovo, idBairroAntigo}, SPUCorrigeBairro);
    db::ProcRegistry::add(u"SPUCorrigeLogradouro"_s, {idLogradouroNovo, idLogradouroAntigo},
                          SPUCorrigeLogradouro);
}

} // namespace database
