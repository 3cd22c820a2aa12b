// Suppliers: a supplier code linked to one legal person. The supplier's key
// is its person's key, the one the catalogue and the notes point to.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "database/procedures/tbg/Referencias.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idFornecedor = QStringLiteral("@idFornecedor");
const QString cdFornecedor = QStringLiteral("@cdFornecedor");
const QString idPessoa = QStringLiteral("@idPessoa");

bool pessoaJuridica(ProcContext& c, qint64 id) {
    return id > 0 &&
           !c.scalar(QStringLiteral("SELECT 1 FROM tbgPessoaJuridica WHERE idPessoa = :id"), {{QStringLiteral("id"), id}}).isNull();
}

bool fornecedor(ProcContext& c, qint64 id) {
    return id > 0 &&
           !c.scalar(QStringLiteral("SELECT 1 FROM estFornecedor WHERE idPessoa = :id"), {{QStringLiteral("id"), id}}).isNull();
}

} // namespace

void registerEstFornecedor() {
    // Makes a legal person a supplier; -1 when it is no legal person or already
    // a supplier. The code is the one sent, else the next of SQ_cdFornecedor.
    db::ProcRegistry::add(QStringLiteral("SPIestFornecedor"), {idFornecedor, cdFornecedor, idPessoa}, [](ProcContext& c) {
        const qint64 pessoa = chave(c, idPessoa);
        if (!pessoaJuridica(c, pessoa) || fornecedor(c, pessoa)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 codigo = chave(c, cdFornecedor);
        const QString expressao = codigo > 0 ? QStringLiteral(":cd") : c.dialect().nextValue(QStringLiteral("SQ_cdFornecedor"));
        Valores v;
        v(QStringLiteral("p"), pessoa);
        if (codigo > 0) v(QStringLiteral("cd"), codigo);
        const db::ResultSet r = c.conn.execute(
            QStringLiteral("INSERT INTO estFornecedor (idPessoa, cdFornecedor) VALUES (:p, %1) RETURNING cdFornecedor").arg(expressao),
            v.params());
        c.out(idFornecedor, pessoa);
        c.out(cdFornecedor, r.cell(0, 0));
        c.setRetorno(pessoa);
    });

    // Changes a supplier's code or its legal person. Linked to another legal
    // person (one that is no supplier yet), the supplier keeps its code and
    // everything that pointed to it moves along; @Retorno is then the new key.
    db::ProcRegistry::add(QStringLiteral("SPUestFornecedor"), {idFornecedor, cdFornecedor, idPessoa}, [](ProcContext& c) {
        const qint64 atual = chave(c, idFornecedor);
        const qint64 nova = chave(c, idPessoa);
        if (!fornecedor(c, atual) || !pessoaJuridica(c, nova) || (nova != atual && fornecedor(c, nova))) {
            c.setRetorno(-1);
            return;
        }
        const QVariant codigo = chaveOuNula(c, cdFornecedor);
        if (nova == atual) {
            c.exec(QStringLiteral("UPDATE estFornecedor SET cdFornecedor = COALESCE(:cd, cdFornecedor) WHERE idPessoa = :id"),
                   {{QStringLiteral("cd"), codigo}, {QStringLiteral("id"), atual}});
            c.setRetorno(atual);
            return;
        }
        const db::ResultSet antigo = c.exec(QStringLiteral("SELECT cdFornecedor, flAtivo FROM estFornecedor WHERE idPessoa = :id"),
                                            {{QStringLiteral("id"), atual}});
        c.exec(QStringLiteral("INSERT INTO estFornecedor (idPessoa, flAtivo) VALUES (:p, :a)"),
               {{QStringLiteral("p"), nova}, {QStringLiteral("a"), antigo.cell(0, 1)}});
        transfereReferencias(c.conn, QStringLiteral("estFornecedor"), nova, atual);
        c.exec(QStringLiteral("DELETE FROM estFornecedor WHERE idPessoa = :id"), {{QStringLiteral("id"), atual}});
        c.exec(QStringLiteral("UPDATE estFornecedor SET cdFornecedor = :cd WHERE idPessoa = :id"),
               {{QStringLiteral("cd"), codigo.isNull() ? antigo.cell(0, 0) : codigo}, {QStringLiteral("id"), nova}});
        c.out(idFornecedor, nova);
        c.setRetorno(nova);
    });

    // Removes the supplier (its legal person stays); -1 while products or notes point to it.
    db::ProcRegistry::add(QStringLiteral("SPDestFornecedor"), {idFornecedor}, [](ProcContext& c) {
        const qint64 id = chave(c, idFornecedor);
        if (!fornecedor(c, id) || possuiReferencias(c.conn, QStringLiteral("estFornecedor"), id)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM estFornecedor WHERE idPessoa = :id"), {{QStringLiteral("id"), id}});
        c.setRetorno(id);
    });
}

} // namespace database
