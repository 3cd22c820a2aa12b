// Parameter sets of the head-office companies and the shops that take their
// parameters from them.
//
// TokenIBPT and dsSenha arrive already sealed by the client (core/Segredo.h)
// and are stored as they come. Null in either one means "keep what is
// stored": a user who may not see the secrets saves the rest of the set
// without touching them. An empty text clears the stored value.
#include "ParametrosPessoa.h"
#include "database/Procedures.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idParametrosEmpresa = QStringLiteral("@idParametrosEmpresa");
const QString idPessoaJuridica = QStringLiteral("@idPessoaJuridica");
const QString TokenIBPT = QStringLiteral("@TokenIBPT");
const QString qtDiasJuros = QStringLiteral("@qtDiasJuros");
const QString vlJuros = QStringLiteral("@vlJuros");
const QString nmGrupo = QStringLiteral("@nmGrupo");
const QString dsSenha = QStringLiteral("@dsSenha");
// The link table names the set without the "s".
const QString idParametroEmpresa = QStringLiteral("@idParametroEmpresa");
const QString idLoja = QStringLiteral("@idLoja");

const QStringList parametros{idParametrosEmpresa, idPessoaJuridica, TokenIBPT, qtDiasJuros, vlJuros, nmGrupo, dsSenha};

// A sealed secret as stored: Null for an empty text.
QVariant segredo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The company is optional; when given it must be a legal person.
bool empresaValida(ProcContext& c) {
    const qint64 id = chave(c, idPessoaJuridica);
    if (id <= 0) return true;
    return !c.scalar(QStringLiteral("SELECT 1 FROM tbgPessoaJuridica WHERE idPessoa = :id"), {{QStringLiteral("id"), id}}).isNull();
}

bool conjuntoExiste(ProcContext& c, qint64 id) {
    return id > 0 && !c.scalar(QStringLiteral("SELECT 1 FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :id"),
                               {{QStringLiteral("id"), id}}).isNull();
}

void valores(const ProcContext& c, Valores& v) {
    const QString grupo = texto(c, nmGrupo).left(100);
    v(QStringLiteral("pj"), chaveOuNula(c, idPessoaJuridica))
     (QStringLiteral("dias"), c.isNull(qtDiasJuros) ? 0 : c.inInt(qtDiasJuros))
     (QStringLiteral("juros"), c.isNull(vlJuros) ? 0.0 : c.in(vlJuros).toDouble())
     (QStringLiteral("grupo"), grupo.isEmpty() ? QVariant() : QVariant(grupo));
}

void registraConjuntos() {
    db::ProcRegistry::add(QStringLiteral("SPItbgParametrosEmpresa"), parametros, [](ProcContext& c) {
        if (!empresaValida(c)) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        v(QStringLiteral("token"), segredo(c, TokenIBPT))(QStringLiteral("senha"), segredo(c, dsSenha));
        const qint64 id = c.conn.execute(QStringLiteral(
            "INSERT INTO tbgParametrosEmpresa (idPessoaJuridica, TokenIBPT, qtDiasJuros, vlJuros, nmGrupo, dsSenha) "
            "VALUES (:pj, :token, :dias, :juros, :grupo, :senha) RETURNING idParametrosEmpresa"), v.params())
                              .cell(0, 0).toLongLong();
        c.out(idParametrosEmpresa, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUtbgParametrosEmpresa"), parametros, [](ProcContext& c) {
        const qint64 id = chave(c, idParametrosEmpresa);
        if (!conjuntoExiste(c, id) || !empresaValida(c)) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        v(QStringLiteral("id"), id);
        QString sql = QStringLiteral("UPDATE tbgParametrosEmpresa SET idPessoaJuridica = :pj, qtDiasJuros = :dias, "
                                     "vlJuros = :juros, nmGrupo = :grupo");
        if (!c.isNull(TokenIBPT)) {
            sql += QStringLiteral(", TokenIBPT = :token");
            v(QStringLiteral("token"), segredo(c, TokenIBPT));
        }
        if (!c.isNull(dsSenha)) {
            sql += QStringLiteral(", dsSenha = :senha");
            v(QStringLiteral("senha"), segredo(c, dsSenha));
        }
        sql += QStringLiteral(" WHERE idParametrosEmpresa = :id");
        const qint64 n = c.conn.execute(sql, v.params()).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // Deleting a set frees its shops: their links go with it, in the same
    // transaction, so no link is left pointing to a set that is gone.
    db::ProcRegistry::add(QStringLiteral("SPDtbgParametrosEmpresa"), {idParametrosEmpresa}, [](ProcContext& c) {
        const qint64 id = chave(c, idParametrosEmpresa);
        if (!conjuntoExiste(c, id)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM tbgParametrosEmpresaLoja WHERE idParametroEmpresa = :id"), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :id"),
                                {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

void registraLojas() {
    // Removes every shop link of the set.
    db::ProcRegistry::add(QStringLiteral("SPDtbgParametrosEmpresaLoja"), {idParametroEmpresa}, [](ProcContext& c) {
        const qint64 id = chave(c, idParametroEmpresa);
        if (!conjuntoExiste(c, id)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM tbgParametrosEmpresaLoja WHERE idParametroEmpresa = :id"), {{QStringLiteral("id"), id}});
        c.setRetorno(id);
    });

    // Links one shop. A shop that another set holds is refused, never moved:
    // the set that holds it keeps it until that set lets it go.
    db::ProcRegistry::add(QStringLiteral("SPItbgParametrosEmpresaLoja"), {idParametroEmpresa, idLoja}, [](ProcContext& c) {
        const qint64 conjunto = chave(c, idParametroEmpresa);
        const qint64 loja = chave(c, idLoja);
        const bool lojaExiste = loja > 0 && !c.scalar(QStringLiteral("SELECT 1 FROM tbgLoja WHERE idLoja = :l"),
                                                      {{QStringLiteral("l"), loja}}).isNull();
        if (!conjuntoExiste(c, conjunto) || !lojaExiste) {
            c.setRetorno(-1);
            return;
        }
        const QVariant dono = c.scalar(QStringLiteral("SELECT idParametroEmpresa FROM tbgParametrosEmpresaLoja WHERE idLoja = :l"),
                                       {{QStringLiteral("l"), loja}});
        if (!dono.isNull()) {
            c.setRetorno(dono.toLongLong() == conjunto ? QVariant(loja) : QVariant(-1));
            return;
        }
        // Two clients linking the same shop at once: the primary key lets one through.
        c.exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) VALUES (:l, :p)"),
               {{QStringLiteral("l"), loja}, {QStringLiteral("p"), conjunto}});
        c.setRetorno(loja);
    });
}

} // namespace

void registerTbgParametrosEmpresa() {
    registraConjuntos();
    registraLojas();
}

} // namespace database
