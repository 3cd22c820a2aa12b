// Suppliers: a supplier code linked to one legal person. The supplier's key
// is its person's key, the one the catalogue and the notes point to.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "database/procedures/tbg/Referencias.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idFornecedor = u"@idFornecedor"_s;
const QString cdFornecedor = u"@cdFornecedor"_s;
const QString idPessoa = u"@idPessoa"_s;

const QString sqlExistePessoaJuridica = u"SELECT 1 FROM tbgPessoaJuridica WHERE idPessoa = :id"_s;

bool pessoaJuridica(ProcContext& c, qint64 id) {
    return id > 0 && !c.scalar(sqlExistePessoaJuridica, {{u"id"_s, id}}).isNull();
}

const QString sqlExisteFornecedor = u"SELECT 1 FROM estFornecedor WHERE idPessoa = :id"_s;

bool fornecedor(ProcContext& c, qint64 id) {
    return id > 0 && !c.scalar(sqlExisteFornecedor, {{u"id"_s, id}}).isNull();
}

const QString sqlInsereFornecedor = u"INSERT INTO estFornecedor (idPessoa, cdFornecedor) "
                                    "VALUES (:p, %1) RETURNING cdFornecedor"_s;

// Makes a legal person a supplier; -1 when it is no legal person or already
// a supplier. The code is the one sent, else the next of SQ_cdFornecedor.
void SPIestFornecedor(ProcContext& c) {
    const qint64 pessoa = chave(c, idPessoa);
    if (!pessoaJuridica(c, pessoa) || fornecedor(c, pessoa)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 codigo = chave(c, cdFornecedor);
    const QString expressao = codigo > 0 ? u":cd"_s : c.dialect().nextValue(u"SQ_cdFornecedor"_s);
    const db::ResultSet r =
            c.exec(sqlInsereFornecedor.arg(expressao), {{u"p"_s, pessoa}, {u"cd"_s, codigo}});
    c.out(idFornecedor, pessoa);
    c.out(cdFornecedor, r.cell(0, 0));
    c.setRetorno(pessoa);
}

const QString sqlAlteraCodigo =
        u"UPDATE estFornecedor SET cdFornecedor = COALESCE(:cd, cdFornecedor) "
        "WHERE idPessoa = :id"_s;
const QString sqlLeFornecedor =
        u"SELECT cdFornecedor, flAtivo FROM estFornecedor WHERE idPessoa = :id"_s;
const QString sqlInsereFornecedorMovido =
        u"INSERT INTO estFornecedor (idPessoa, flAtivo) VALUES (:p, :a)"_s;
const QString sqlExcluiFornecedor = u"DELETE FROM estFornecedor WHERE idPessoa = :id"_s;
const QString sqlCodigoDoMovido =
        u"UPDATE estFornecedor SET cdFornecedor = :cd WHERE idPessoa = :id"_s;

// Changes a supplier's code or its legal person. Linked to another legal
// person (one that is no supplier yet), the supplier keeps its code and
// everything that pointed to it moves along; @Retorno is then the new key.
void SPUestFornecedor(ProcContext& c) {
    const qint64 atual = chave(c, idFornecedor);
    const qint64 nova = chave(c, idPessoa);
    if (!fornecedor(c, atual) || !pessoaJuridica(c, nova) ||
        (nova != atual && fornecedor(c, nova))) {
        c.setRetorno(-1);
        return;
    }
    const QVariant codigo = chaveOuNula(c, cdFornecedor);
    if (nova == atual) {
        c.exec(sqlAlteraCodigo, {{u"cd"_s, codigo}, {u"id"_s, atual}});
        c.setRetorno(atual);
        return;
    }
    const db::ResultSet antigo = c.exec(sqlLeFornecedor, {{u"id"_s, atual}});
    c.exec(sqlInsereFornecedorMovido, {{u"p"_s, nova}, {u"a"_s, antigo.cell(0, 1)}});
    transfereReferencias(c.conn, u"estFornecedor"_s, nova, atual);
    c.exec(sqlExcluiFornecedor, {{u"id"_s, atual}});
    c.exec(sqlCodigoDoMovido,
           {{u"cd"_s, codigo.isNull() ? antigo.cell(0, 0) : codigo}, {u"id"_s, nova}});
    c.out(idFornecedor, nova);
    c.setRetorno(nova);
}

// Removes the supplier (its legal person stays); -1 while products or notes point to it.
void SPDestFornecedor(ProcContext& c) {
    const qint64 id = chave(c, idFornecedor);
    if (!fornecedor(c, id) || possuiReferencias(c.conn, u"estFornecedor"_s, id)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiFornecedor, {{u"id"_s, id}});
    c.setRetorno(id);
}

} // namespace

void registerEstFornecedor() {
    db::ProcRegistry::add(u"SPIestFornecedor"_s, {idFornecedor, cdFornecedor, idPessoa},
                          SPIestFornecedor);
    db::ProcRegistry::add(u"SPUestFornecedor"_s, {idFornecedor, cdFornecedor, idPessoa},
                          SPUestFornecedor);
    db::ProcRegistry::add(u"SPDestFornecedor"_s, {idFornecedor}, SPDestFornecedor);
}

} // namespace database
