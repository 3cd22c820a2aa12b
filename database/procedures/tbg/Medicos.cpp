// Prescribers: a natural person and its tbgMedico row, written together.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idMedico = QStringLiteral("@idMedico");
const QString idPessoa = QStringLiteral("@idPessoa");
const QString cdCRM = QStringLiteral("@cdCRM");
const QString cdCBOO = QStringLiteral("@cdCBOO");
const QString nmPessoa = QStringLiteral("@nmPessoa");
const QString cdTelefoneFixo = QStringLiteral("@cdTelefoneFixo");
const QString cdTelefoneC1 = QStringLiteral("@cdTelefoneC1");
const QString cdTelefoneC2 = QStringLiteral("@cdTelefoneC2");
const QString dsEmail = QStringLiteral("@dsEmail");
const QString cdCPF = QStringLiteral("@cdCPF");
const QString flMasculino = QStringLiteral("@flMasculino");

const QStringList parametros{idMedico, idPessoa, cdCRM, cdCBOO, nmPessoa, cdTelefoneFixo, cdTelefoneC1,
                             cdTelefoneC2, dsEmail, cdCPF, flMasculino};

void valores(const ProcContext& c, Valores& v) {
    const QVariant m = c.in(flMasculino);
    v(QStringLiteral("nm"), texto(c, nmPessoa))
     (QStringLiteral("fixo"), textoOuNulo(c, cdTelefoneFixo))
     (QStringLiteral("c1"), textoOuNulo(c, cdTelefoneC1))
     (QStringLiteral("c2"), textoOuNulo(c, cdTelefoneC2))
     (QStringLiteral("email"), textoOuNulo(c, dsEmail))
     (QStringLiteral("cpf"), textoOuNulo(c, cdCPF))
     (QStringLiteral("masc"), m.isNull() ? QVariant() : QVariant(m.toBool() ? 1 : 0))
     (QStringLiteral("crm"), textoOuNulo(c, cdCRM))
     (QStringLiteral("cboo"), textoOuNulo(c, cdCBOO));
}

} // namespace

void registerTbgMedico() {
    // A new prescriber is always a new person; @idMedico, @idPessoa and @Retorno return it.
    db::ProcRegistry::add(QStringLiteral("SPItbgMedico"), parametros, [](ProcContext& c) {
        if (texto(c, nmPessoa).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        const qint64 pessoa =
            c.conn.execute(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneFixo, cdTelefoneC1, "
                                          "cdTelefoneC2, dsEmail) VALUES (%1, :nm, 1, :fixo, :c1, :c2, :email) RETURNING idPessoa")
                               .arg(c.dialect().nextValue(QStringLiteral("SQ_cdPessoa"))),
                           v.params())
                .cell(0, 0).toLongLong();
        v(QStringLiteral("id"), pessoa);
        c.conn.execute(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, flMasculino) VALUES (:id, :cpf, :masc)"), v.params());
        const qint64 medico = c.conn.execute(QStringLiteral("INSERT INTO tbgMedico (idPessoa, cdCRM, cdCBOO) VALUES (:id, :crm, :cboo) "
                                                            "RETURNING idMedico"),
                                             v.params())
                                  .cell(0, 0).toLongLong();
        c.out(idPessoa, pessoa);
        c.out(idMedico, medico);
        c.setRetorno(medico);
    });

    // Updates the prescriber and its person; -1 when they do not belong together.
    db::ProcRegistry::add(QStringLiteral("SPUtbgMedico"), parametros, [](ProcContext& c) {
        const qint64 medico = chave(c, idMedico);
        const qint64 pessoa = chave(c, idPessoa);
        const QVariant existe = c.scalar(QStringLiteral("SELECT 1 FROM tbgMedico WHERE idMedico = :m AND idPessoa = :p"),
                                         {{QStringLiteral("m"), medico}, {QStringLiteral("p"), pessoa}});
        if (existe.isNull() || texto(c, nmPessoa).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        v(QStringLiteral("id"), pessoa)(QStringLiteral("m"), medico);
        c.conn.execute(QStringLiteral("UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneFixo = :fixo, cdTelefoneC1 = :c1, "
                                      "cdTelefoneC2 = :c2, dsEmail = :email WHERE idPessoa = :id"),
                       v.params());
        c.conn.execute(QStringLiteral("UPDATE tbgPessoaFisica SET cdCPF = :cpf, flMasculino = :masc WHERE idPessoa = :id"), v.params());
        c.conn.execute(QStringLiteral("UPDATE tbgMedico SET cdCRM = :crm, cdCBOO = :cboo WHERE idMedico = :m"), v.params());
        c.setRetorno(medico);
    });

    // Removes the prescriber, and its person when nothing else points to it;
    // -1 while lens orders name the prescriber.
    db::ProcRegistry::add(QStringLiteral("SPDtbgMedico"), {idMedico}, [](ProcContext& c) {
        const qint64 medico = chave(c, idMedico);
        const QVariant pessoa = c.scalar(QStringLiteral("SELECT idPessoa FROM tbgMedico WHERE idMedico = :m"), {{QStringLiteral("m"), medico}});
        if (pessoa.isNull() || possuiReferencias(c.conn, QStringLiteral("tbgMedico"), medico)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM tbgMedico WHERE idMedico = :m"), {{QStringLiteral("m"), medico}});
        if (!PessoaEmUso(c.conn, pessoa.toLongLong(), QStringLiteral("tbgPessoaFisica"))) {
            c.exec(QStringLiteral("DELETE FROM tbgPessoaFisica WHERE idPessoa = :p"), {{QStringLiteral("p"), pessoa}});
            c.exec(QStringLiteral("DELETE FROM tbgPessoa WHERE idPessoa = :p"), {{QStringLiteral("p"), pessoa}});
        }
        c.setRetorno(medico);
    });
}

} // namespace database
