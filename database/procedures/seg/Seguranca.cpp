// Operations (permissions), permission groups, the operations of each group
// and the groups of each user.
#include "Operacoes.h"
#include "database/Procedures.h"
#include "platform/db/Dialect.h"

#include <limits>

namespace database {

namespace {
const QString SqlPossuiOperacao = QStringLiteral("SELECT 1 FROM segUsuarioGrupo UG "
                                                 "INNER JOIN segOperacaoGrupo OG ON OG.idGrupo = UG.idGrupo "
                                                 "INNER JOIN segOperacao O ON O.idOperacao = OG.idOperacao "
                                                 "WHERE UG.idPessoa = :u AND O.cdOperacao = :cd") + db::Dialect::limit(1);
}

bool UsuarioPossuiOperacao(db::ProcContext& c, qint64 usuario, int codigo) {
    return !c.scalar(SqlPossuiOperacao, {{QStringLiteral("u"), usuario}, {QStringLiteral("cd"), codigo}}).isNull();
}

bool UsuarioPossuiOperacao(db::Connection& conn, qint64 usuario, int codigo) {
    db::Params p;
    p.ParamByName(QStringLiteral("u")).Value = usuario;
    p.ParamByName(QStringLiteral("cd")).Value = codigo;
    return conn.execute(SqlPossuiOperacao, p).rowCount() > 0;
}

namespace {
const QString idOperacao = QStringLiteral("@idOperacao");
const QString cdOperacao = QStringLiteral("@cdOperacao");
const QString nmOperacao = QStringLiteral("@nmOperacao");
const QString dsOperacao = QStringLiteral("@dsOperacao");
const QString idGrupo = QStringLiteral("@idGrupo");
const QString nmGrupo = QStringLiteral("@nmGrupo");
const QString dsGrupo = QStringLiteral("@dsGrupo");
const QString idPessoa = QStringLiteral("@idPessoa");

// The procedures' text parameters are as wide as the columns they fill; a
// longer value is cut, as a server's parameter of that size would.
QVariant texto(const db::ProcContext& c, const QString& nome, int tamanho) {
    const QVariant v = c.in(nome);
    return v.isNull() ? v : QVariant(v.toString().left(tamanho));
}

// The key, or -1 when the statement touched no row.
QVariant chaveSeAfetou(qint64 linhas, const QVariant& chave) { return linhas == 1 ? chave : QVariant(-1); }

void registraOperacoes() {
    using db::ProcContext;
    // A new operation with the code drawn by the caller. @Retorno -1 when the
    // code is no whole number or is already in use.
    db::ProcRegistry::add(QStringLiteral("SPIsegOperacao"), {idOperacao, cdOperacao, nmOperacao, dsOperacao},
        [](ProcContext& c) {
            bool ok = false;
            const qint64 codigo = c.inText(cdOperacao).trimmed().left(16).toLongLong(&ok);
            if (!ok || codigo <= 0 || codigo > std::numeric_limits<qint32>::max() ||
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM segOperacao WHERE cdOperacao = :c"),
                         {{QStringLiteral("c"), codigo}}).toLongLong() > 0) {
                c.setRetorno(-1);
                return;
            }
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO segOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES (:c, :n, :d) RETURNING idOperacao"),
                {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), texto(c, nmOperacao, 100)},
                 {QStringLiteral("d"), texto(c, dsOperacao, 200)}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idOperacao, id);
            c.setRetorno(id);
        });

    // Name and description; the code never changes.
    db::ProcRegistry::add(QStringLiteral("SPUsegOperacao"), {idOperacao, nmOperacao, dsOperacao}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE segOperacao SET nmOperacao = :n, dsOperacao = :d WHERE idOperacao = :id"),
                                {{QStringLiteral("n"), texto(c, nmOperacao, 100)},
                                 {QStringLiteral("d"), texto(c, dsOperacao, 200)},
                                 {QStringLiteral("id"), c.in(idOperacao)}}).rowsAffected;
        c.setRetorno(chaveSeAfetou(n, c.in(idOperacao)));
    });

    // Refused (-1) while a group still grants the operation.
    db::ProcRegistry::add(QStringLiteral("SPDsegOperacao"), {idOperacao}, [](ProcContext& c) {
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM segOperacaoGrupo WHERE idOperacao = :id"),
                     {{QStringLiteral("id"), c.in(idOperacao)}}).toLongLong() > 0) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM segOperacao WHERE idOperacao = :id"),
                                {{QStringLiteral("id"), c.in(idOperacao)}}).rowsAffected;
        c.setRetorno(chaveSeAfetou(n, c.in(idOperacao)));
    });
}

void registraGrupos() {
    using db::ProcContext;
    db::ProcRegistry::add(QStringLiteral("SPIsegGrupo"), {idGrupo, nmGrupo, dsGrupo}, [](ProcContext& c) {
        const db::ResultSet r = c.exec(QStringLiteral("INSERT INTO segGrupo (nmGrupo, dsGrupo) VALUES (:n, :d) RETURNING idGrupo"),
                                       {{QStringLiteral("n"), texto(c, nmGrupo, 60)}, {QStringLiteral("d"), texto(c, dsGrupo, 200)}});
        const qint64 id = r.cell(0, 0).toLongLong();
        c.out(idGrupo, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUsegGrupo"), {idGrupo, nmGrupo, dsGrupo}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE segGrupo SET nmGrupo = :n, dsGrupo = :d WHERE idGrupo = :id"),
                                {{QStringLiteral("n"), texto(c, nmGrupo, 60)},
                                 {QStringLiteral("d"), texto(c, dsGrupo, 200)},
                                 {QStringLiteral("id"), c.in(idGrupo)}}).rowsAffected;
        c.setRetorno(chaveSeAfetou(n, c.in(idGrupo)));
    });

    // Refused (-1) while the group still has members or operations.
    db::ProcRegistry::add(QStringLiteral("SPDsegGrupo"), {idGrupo}, [](ProcContext& c) {
        const QVariant emUso = c.scalar(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM segUsuarioGrupo WHERE idGrupo = :id) + "
            "(SELECT COUNT(*) FROM segOperacaoGrupo WHERE idGrupo = :id)"),
            {{QStringLiteral("id"), c.in(idGrupo)}});
        if (emUso.toLongLong() > 0) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM segGrupo WHERE idGrupo = :id"),
                                {{QStringLiteral("id"), c.in(idGrupo)}}).rowsAffected;
        c.setRetorno(chaveSeAfetou(n, c.in(idGrupo)));
    });
}

void registraAtribuicoes() {
    using db::ProcContext;
    // Every operation of the group goes.
    db::ProcRegistry::add(QStringLiteral("SPDsegOperacaoGrupo"), {idGrupo}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM segOperacaoGrupo WHERE idGrupo = :g"), {{QStringLiteral("g"), c.in(idGrupo)}});
        c.setRetorno(c.in(idGrupo));
    });

    db::ProcRegistry::add(QStringLiteral("SPIsegOperacaoGrupo"), {idOperacao, idGrupo}, [](ProcContext& c) {
        c.exec(QStringLiteral("INSERT INTO segOperacaoGrupo (idOperacao, idGrupo) VALUES (:o, :g)"),
               {{QStringLiteral("o"), c.in(idOperacao)}, {QStringLiteral("g"), c.in(idGrupo)}});
        c.setRetorno(c.in(idGrupo));
    });

    db::ProcRegistry::add(QStringLiteral("SPIsegUsuarioGrupo"), {idPessoa, idGrupo}, [](ProcContext& c) {
        c.exec(QStringLiteral("INSERT INTO segUsuarioGrupo (idPessoa, idGrupo) VALUES (:p, :g)"),
               {{QStringLiteral("p"), c.in(idPessoa)}, {QStringLiteral("g"), c.in(idGrupo)}});
        c.setRetorno(c.in(idPessoa));
    });

    // Every group of the user goes.
    db::ProcRegistry::add(QStringLiteral("SPDsegUsuarioGrupo"), {idPessoa}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM segUsuarioGrupo WHERE idPessoa = :p"), {{QStringLiteral("p"), c.in(idPessoa)}});
        c.setRetorno(c.in(idPessoa));
    });

    // One membership.
    db::ProcRegistry::add(QStringLiteral("SPDsegUsuarioGrupo2"), {idGrupo, idPessoa}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM segUsuarioGrupo WHERE idGrupo = :g AND idPessoa = :p"),
               {{QStringLiteral("g"), c.in(idGrupo)}, {QStringLiteral("p"), c.in(idPessoa)}});
        c.setRetorno(c.in(idPessoa));
    });

    // The shops a user may see, and the laboratory's responsibility centres.
    db::ProcRegistry::add(QStringLiteral("SPIsegUsuarioLoja"), {idPessoa, QStringLiteral("@idLoja")}, [](ProcContext& c) {
        c.exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:p, :l)"),
               {{QStringLiteral("p"), c.in(idPessoa)}, {QStringLiteral("l"), c.in(QStringLiteral("@idLoja"))}});
        c.setRetorno(c.in(idPessoa));
    });
    db::ProcRegistry::add(QStringLiteral("SPDsegUsuarioLoja"), {idPessoa}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM segUsuarioLoja WHERE idPessoa = :p"), {{QStringLiteral("p"), c.in(idPessoa)}});
        c.setRetorno(c.in(idPessoa));
    });
    db::ProcRegistry::add(QStringLiteral("SPIlabUsuarioCentro"), {idPessoa, QStringLiteral("@idCentroResponsabilidade")},
        [](ProcContext& c) {
            c.exec(QStringLiteral("INSERT INTO labUsuarioCentro (idPessoa, idCentroResponsabilidade) VALUES (:p, :c)"),
                   {{QStringLiteral("p"), c.in(idPessoa)}, {QStringLiteral("c"), c.in(QStringLiteral("@idCentroResponsabilidade"))}});
            c.setRetorno(c.in(idPessoa));
        });
    db::ProcRegistry::add(QStringLiteral("SPDlabUsuarioCentroTodos"), {idPessoa}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM labUsuarioCentro WHERE idPessoa = :p"), {{QStringLiteral("p"), c.in(idPessoa)}});
        c.setRetorno(c.in(idPessoa));
    });
}

} // namespace

void registerSegSeguranca() {
    registraOperacoes();
    registraGrupos();
    registraAtribuicoes();
}

} // namespace database
