// Partner agreements.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idConvenio = QStringLiteral("@idConvenio");
const QString nmConvenio = QStringLiteral("@nmConvenio");
const QString cdTelefoneFixo = QStringLiteral("@cdTelefoneFixo");
const QString cdTelefoneC1 = QStringLiteral("@cdTelefoneC1");
const QString cdTelefoneC2 = QStringLiteral("@cdTelefoneC2");
const QString dsEmail = QStringLiteral("@dsEmail");
const QString dsSite = QStringLiteral("@dsSite");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString nnEndereco = QStringLiteral("@nnEndereco");
const QString dsComplemento = QStringLiteral("@dsComplemento");
const QString idLogradouro = QStringLiteral("@idLogradouro");

const QStringList parametros{idConvenio, nmConvenio, cdTelefoneFixo, cdTelefoneC1, cdTelefoneC2, dsEmail, dsSite,
                             dsObservacao, nnEndereco, dsComplemento, idLogradouro};

void valores(const ProcContext& c, Valores& v) {
    v(QStringLiteral("nm"), texto(c, nmConvenio))
     (QStringLiteral("fixo"), textoOuNulo(c, cdTelefoneFixo))
     (QStringLiteral("c1"), textoOuNulo(c, cdTelefoneC1))
     (QStringLiteral("c2"), textoOuNulo(c, cdTelefoneC2))
     (QStringLiteral("email"), textoOuNulo(c, dsEmail))
     (QStringLiteral("site"), textoOuNulo(c, dsSite))
     (QStringLiteral("obs"), textoOuNulo(c, dsObservacao))
     (QStringLiteral("nn"), textoOuNulo(c, nnEndereco))
     (QStringLiteral("compl"), textoOuNulo(c, dsComplemento))
     (QStringLiteral("log"), chaveOuNula(c, idLogradouro));
}

} // namespace

void registerTbgConvenio() {
    db::ProcRegistry::add(QStringLiteral("SPItbgConvenio"), parametros, [](ProcContext& c) {
        if (texto(c, nmConvenio).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        const qint64 id = c.conn.execute(QStringLiteral("INSERT INTO tbgConvenio (nmConvenio, cdTelefoneFixo, cdTelefoneC1, "
                                                        "cdTelefoneC2, dsEmail, dsSite, dsObservacao, nnEndereco, dsComplemento, "
                                                        "idLogradouro) VALUES (:nm, :fixo, :c1, :c2, :email, :site, :obs, :nn, "
                                                        ":compl, :log) RETURNING idConvenio"),
                                         v.params())
                              .cell(0, 0).toLongLong();
        c.out(idConvenio, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUtbgConvenio"), parametros, [](ProcContext& c) {
        const qint64 id = chave(c, idConvenio);
        if (texto(c, nmConvenio).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        v(QStringLiteral("id"), id);
        const qint64 n = c.conn.execute(QStringLiteral("UPDATE tbgConvenio SET nmConvenio = :nm, cdTelefoneFixo = :fixo, "
                                                       "cdTelefoneC1 = :c1, cdTelefoneC2 = :c2, dsEmail = :email, dsSite = :site, "
                                                       "dsObservacao = :obs, nnEndereco = :nn, dsComplemento = :compl, "
                                                       "idLogradouro = :log WHERE idConvenio = :id"),
                                        v.params())
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // An agreement that sales or duplicatas name stays.
    db::ProcRegistry::add(QStringLiteral("SPDtbgConvenio"), {idConvenio}, [](ProcContext& c) {
        const qint64 id = chave(c, idConvenio);
        if (id <= 0 || possuiReferencias(c.conn, QStringLiteral("tbgConvenio"), id)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgConvenio WHERE idConvenio = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace database
