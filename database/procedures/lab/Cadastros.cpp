// Activities, responsibility centres and what each centre holds: its
// activities, its laboratory operations and its users.
#include "Laboratorio.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idAtividade = QStringLiteral("@idAtividade");
const QString nmAtividade = QStringLiteral("@nmAtividade");
const QString dsAtividade = QStringLiteral("@dsAtividade");
const QString nnDias = QStringLiteral("@nnDias");
const QString idCentro = QStringLiteral("@idCentroResponsabilidade");
const QString cdCentro = QStringLiteral("@cdCentroResponsabilidade");
const QString nmCentro = QStringLiteral("@nmCentroResponsabilidade");
const QString dsCentro = QStringLiteral("@dsCentroResponsabilidade");
const QString flAbaEventos = QStringLiteral("@flAbaEventos");
const QString flAbaDetalhes = QStringLiteral("@flAbaDetalhes");
const QString idAtividadeCentro = QStringLiteral("@idAtividadeCentro");
const QString idOperacao = QStringLiteral("@idOperacao");
const QString idOperacaoCentro = QStringLiteral("@idOperacaoCentro");
const QString idPessoa = QStringLiteral("@idPessoa");

// Days of an activity: none (Null) when 0 or less.
QVariant dias(const ProcContext& c) {
    const QVariant v = c.in(nnDias);
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}

QVariant flagOuNula(const ProcContext& c, const QString& p) {
    return c.isNull(p) ? QVariant() : QVariant(flag(c, p));
}

bool fixa(qint64 atividade) {
    return atividade == lab::AtividadeConferenciaLoja || atividade == lab::AtividadeAguardandoRetirada ||
           atividade == lab::AtividadeAgencia;
}

// Whether a workflow step (active or kept for the history of its orders)
// stands on one of the centre's activities (only `atividade` when above 0).
bool atividadeEmUso(ProcContext& c, qint64 centro, qint64 atividade) {
    return !c.scalar(QStringLiteral("SELECT 1 FROM labWorkflowAtividade WA "
                                    "JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = WA.idAtividadeCentro "
                                    "WHERE AC.idCentroResponsabilidade = :c AND (:a <= 0 OR AC.idAtividade = :a)"),
                     {{QStringLiteral("c"), centro}, {QStringLiteral("a"), atividade}})
                .isNull();
}
} // namespace

void registerLabCadastros() {
    db::ProcRegistry::add(QStringLiteral("SPIlabAtividade"), {idAtividade, nmAtividade, dsAtividade, nnDias}, [](ProcContext& c) {
        const QString nome = texto(c, nmAtividade);
        if (nome.isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = c.exec(QStringLiteral("INSERT INTO labAtividade (nmAtividade, dsAtividade, nnDias) VALUES (:n, :d, :q) "
                                                "RETURNING idAtividade"),
                                 {{QStringLiteral("n"), nome.left(150)},
                                  {QStringLiteral("d"), textoOuNulo(c, dsAtividade)},
                                  {QStringLiteral("q"), dias(c)}})
                              .cell(0, 0)
                              .toLongLong();
        c.out(idAtividade, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUlabAtividade"), {idAtividade, nmAtividade, dsAtividade, nnDias}, [](ProcContext& c) {
        const QString nome = texto(c, nmAtividade);
        const qint64 id = chave(c, idAtividade);
        const qint64 n = nome.isEmpty() ? 0
                                        : c.exec(QStringLiteral("UPDATE labAtividade SET nmAtividade = :n, dsAtividade = :d, nnDias = :q "
                                                                "WHERE idAtividade = :id"),
                                                 {{QStringLiteral("n"), nome.left(150)},
                                                  {QStringLiteral("d"), textoOuNulo(c, dsAtividade)},
                                                  {QStringLiteral("q"), dias(c)},
                                                  {QStringLiteral("id"), id}})
                                              .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // The activities the program relies on, and those a centre performs, stay.
    db::ProcRegistry::add(QStringLiteral("SPDlabAtividade"), {idAtividade}, [](ProcContext& c) {
        const qint64 id = chave(c, idAtividade);
        if (id <= 0 || fixa(id) ||
            !c.scalar(QStringLiteral("SELECT 1 FROM labAtividadeCentro WHERE idAtividade = :id"), {{QStringLiteral("id"), id}}).isNull()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM labAtividade WHERE idAtividade = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // A centre's code is its key: unique and given by the insert itself, so
    // two workstations never draw the same one.
    db::ProcRegistry::add(QStringLiteral("SPIlabCentroResponsabilidade"), {idCentro, cdCentro, nmCentro, dsCentro, flAbaEventos, flAbaDetalhes},
        [](ProcContext& c) {
            const QString nome = texto(c, nmCentro);
            if (nome.isEmpty()) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO labCentroResponsabilidade (nmCentroResponsabilidade, "
                                                    "dsCentroResponsabilidade, flAbaEventos, flAbaDetalhes) VALUES (:n, :d, :e, :t) "
                                                    "RETURNING idCentroResponsabilidade"),
                                     {{QStringLiteral("n"), nome.left(100)},
                                      {QStringLiteral("d"), textoOuNulo(c, dsCentro)},
                                      {QStringLiteral("e"), flagOuNula(c, flAbaEventos)},
                                      {QStringLiteral("t"), flagOuNula(c, flAbaDetalhes)}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.exec(QStringLiteral("UPDATE labCentroResponsabilidade SET cdCentroResponsabilidade = :id WHERE idCentroResponsabilidade = :id"),
                   {{QStringLiteral("id"), id}});
            c.out(idCentro, id);
            c.out(cdCentro, id);
            c.setRetorno(id);
        });

    db::ProcRegistry::add(QStringLiteral("SPUlabCentroResponsabilidade"), {idCentro, nmCentro, dsCentro, flAbaEventos, flAbaDetalhes},
        [](ProcContext& c) {
            const QString nome = texto(c, nmCentro);
            const qint64 id = chave(c, idCentro);
            const qint64 n = nome.isEmpty() ? 0
                                            : c.exec(QStringLiteral("UPDATE labCentroResponsabilidade SET nmCentroResponsabilidade = :n, "
                                                                    "dsCentroResponsabilidade = :d WHERE idCentroResponsabilidade = :id"),
                                                     {{QStringLiteral("n"), nome.left(100)},
                                                      {QStringLiteral("d"), textoOuNulo(c, dsCentro)},
                                                      {QStringLiteral("id"), id}})
                                                  .rowsAffected;
            c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
        });

    // A centre whose activities workflow steps stand on stays; otherwise its
    // activities, operations and users go with it.
    db::ProcRegistry::add(QStringLiteral("SPDlabCentroResponsabilidade"), {idCentro}, [](ProcContext& c) {
        const qint64 id = chave(c, idCentro);
        if (id <= 0 || atividadeEmUso(c, id, 0)) {
            c.setRetorno(-1);
            return;
        }
        for (const char* tabela : {"labAtividadeCentro", "labOperacaoCentro", "labUsuarioCentro"})
            c.exec(QStringLiteral("DELETE FROM %1 WHERE idCentroResponsabilidade = :id").arg(QLatin1String(tabela)), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM labCentroResponsabilidade WHERE idCentroResponsabilidade = :id"),
                                {{QStringLiteral("id"), id}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // Assigns an activity to a centre; one already assigned keeps its key
    // (workflow steps point to it).
    db::ProcRegistry::add(QStringLiteral("SPIlabAtividadeCentro"), {idAtividadeCentro, idAtividade, idCentro}, [](ProcContext& c) {
        const qint64 centro = chave(c, idCentro);
        const qint64 atividade = chave(c, idAtividade);
        QVariant id = c.scalar(QStringLiteral("SELECT idAtividadeCentro FROM labAtividadeCentro "
                                              "WHERE idCentroResponsabilidade = :c AND idAtividade = :a"),
                               {{QStringLiteral("c"), centro}, {QStringLiteral("a"), atividade}});
        if (id.isNull())
            id = c.exec(QStringLiteral("INSERT INTO labAtividadeCentro (idAtividade, idCentroResponsabilidade) VALUES (:a, :c) "
                                       "RETURNING idAtividadeCentro"),
                        {{QStringLiteral("c"), centro}, {QStringLiteral("a"), atividade}})
                     .cell(0, 0);
        c.out(idAtividadeCentro, id);
        c.setRetorno(id);
    });

    // Removes one activity of a centre (@idAtividade), or all of them. A
    // workflow step standing on one of them refuses the whole removal.
    db::ProcRegistry::add(QStringLiteral("SPDlabAtividadeCentro"), {idCentro, idAtividade}, [](ProcContext& c) {
        const qint64 centro = chave(c, idCentro);
        const qint64 atividade = chave(c, idAtividade);
        if (centro <= 0 || atividadeEmUso(c, centro, atividade)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM labAtividadeCentro WHERE idCentroResponsabilidade = :c AND (:a <= 0 OR idAtividade = :a)"),
               {{QStringLiteral("c"), centro}, {QStringLiteral("a"), atividade}});
        c.setRetorno(centro);
    });

    db::ProcRegistry::add(QStringLiteral("SPIlabOperacaoCentro"), {idOperacaoCentro, idOperacao, idCentro}, [](ProcContext& c) {
        const qint64 centro = chave(c, idCentro);
        const qint64 operacao = chave(c, idOperacao);
        if (c.scalar(QStringLiteral("SELECT 1 FROM labOperacaoCentro WHERE idCentroResponsabilidade = :c AND idOperacao = :o"),
                     {{QStringLiteral("c"), centro}, {QStringLiteral("o"), operacao}})
                .isNull())
            c.exec(QStringLiteral("INSERT INTO labOperacaoCentro (idCentroResponsabilidade, idOperacao) VALUES (:c, :o)"),
                   {{QStringLiteral("c"), centro}, {QStringLiteral("o"), operacao}});
        c.out(idOperacaoCentro, operacao);
        c.setRetorno(operacao);
    });

    // Removes one operation of a centre (@idOperacao), or all of them.
    db::ProcRegistry::add(QStringLiteral("SPDlabOperacaoCentro"), {idCentro, idOperacao}, [](ProcContext& c) {
        const qint64 centro = chave(c, idCentro);
        c.exec(QStringLiteral("DELETE FROM labOperacaoCentro WHERE idCentroResponsabilidade = :c AND (:o <= 0 OR idOperacao = :o)"),
               {{QStringLiteral("c"), centro}, {QStringLiteral("o"), chave(c, idOperacao)}});
        c.setRetorno(centro);
    });

    db::ProcRegistry::add(QStringLiteral("SPDlabUsuarioCentro"), {idPessoa, idCentro}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM labUsuarioCentro WHERE idPessoa = :p AND idCentroResponsabilidade = :c"),
                                {{QStringLiteral("p"), chave(c, idPessoa)}, {QStringLiteral("c"), chave(c, idCentro)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(chave(c, idPessoa)) : QVariant(-1));
    });
}

} // namespace database
