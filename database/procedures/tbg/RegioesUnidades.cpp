// Regions of shops and service points (units).
#include "Referencias.h"
#include "database/Procedures.h"

namespace database {

namespace {

using db::ProcContext;

const QString idRegiao = QStringLiteral("@idRegiao");
const QString nmRegiao = QStringLiteral("@nmRegiao");
const QString idUnidade = QStringLiteral("@idUnidade");
const QString cdUnidade = QStringLiteral("@cdUnidade");
const QString nmUnidade = QStringLiteral("@nmUnidade");
const QString idLoja = QStringLiteral("@idLoja");
const QString idFilial = QStringLiteral("@idFilial");

QString texto(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? QString() : v.toString().trimmed();
}

qint64 chave(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? 0 : v.toLongLong();
}

QVariant chaveOuNulo(const ProcContext& c, const QString& param) {
    const qint64 k = chave(c, param);
    return k > 0 ? QVariant(k) : QVariant();
}

bool lojaExiste(ProcContext& c, qint64 id) {
    return id > 0 && !c.scalar(QStringLiteral("SELECT 1 FROM tbgLoja WHERE idLoja = :id"), {{QStringLiteral("id"), id}}).isNull();
}

void registraRegioes() {
    // A region needs a name; it keeps the name as typed.
    db::ProcRegistry::add(QStringLiteral("SPItbgRegiao"), {idRegiao, nmRegiao}, [](ProcContext& c) {
        if (texto(c, nmRegiao).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgRegiao (nmRegiao) VALUES (:n) RETURNING idRegiao"),
                                 {{QStringLiteral("n"), c.in(nmRegiao).toString().left(100)}}).cell(0, 0).toLongLong();
        c.out(idRegiao, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUtbgRegiao"), {idRegiao, nmRegiao}, [](ProcContext& c) {
        if (texto(c, nmRegiao).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("UPDATE tbgRegiao SET nmRegiao = :n WHERE idRegiao = :id"),
                                {{QStringLiteral("n"), c.in(nmRegiao).toString().left(100)},
                                 {QStringLiteral("id"), chave(c, idRegiao)}}).rowsAffected;
        c.setRetorno(n == 1 ? c.in(idRegiao) : QVariant(-1));
    });

    // A region that shops still belong to stays.
    db::ProcRegistry::add(QStringLiteral("SPDtbgRegiao"), {idRegiao}, [](ProcContext& c) {
        const qint64 id = chave(c, idRegiao);
        if (id <= 0 || possuiReferencias(c.conn, QStringLiteral("tbgRegiao"), id)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgRegiao WHERE idRegiao = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

void registraUnidades() {
    // The code comes from its own sequence and is returned with the key.
    db::ProcRegistry::add(QStringLiteral("SPItbgUnidade"), {idUnidade, cdUnidade, nmUnidade, idLoja, idFilial}, [](ProcContext& c) {
        const QString nome = texto(c, nmUnidade).toUpper().left(100);
        if (nome.isEmpty() || !lojaExiste(c, chave(c, idLoja))) {
            c.setRetorno(-1);
            return;
        }
        const qint64 codigo = c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdUnidade"))).toLongLong();
        const qint64 id = c.exec(QStringLiteral(
            "INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja, idFilial) VALUES (:cd, :n, :l, :f) RETURNING idUnidade"),
            {{QStringLiteral("cd"), codigo}, {QStringLiteral("n"), nome}, {QStringLiteral("l"), chave(c, idLoja)},
             {QStringLiteral("f"), chaveOuNulo(c, idFilial)}}).cell(0, 0).toLongLong();
        c.out(idUnidade, id);
        c.out(cdUnidade, codigo);
        c.setRetorno(id);
    });

    // The code never changes.
    db::ProcRegistry::add(QStringLiteral("SPUtbgUnidade"), {idUnidade, nmUnidade, idLoja, idFilial}, [](ProcContext& c) {
        const QString nome = texto(c, nmUnidade).toUpper().left(100);
        if (nome.isEmpty() || !lojaExiste(c, chave(c, idLoja))) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral(
            "UPDATE tbgUnidade SET nmUnidade = :n, idLoja = :l, idFilial = :f WHERE idUnidade = :id"),
            {{QStringLiteral("n"), nome}, {QStringLiteral("l"), chave(c, idLoja)}, {QStringLiteral("f"), chaveOuNulo(c, idFilial)},
             {QStringLiteral("id"), chave(c, idUnidade)}}).rowsAffected;
        c.setRetorno(n == 1 ? c.in(idUnidade) : QVariant(-1));
    });

    // A unit that users still belong to, or that anything else points to, stays.
    db::ProcRegistry::add(QStringLiteral("SPDtbgUnidade"), {idUnidade}, [](ProcContext& c) {
        const qint64 id = chave(c, idUnidade);
        const bool usada = !c.scalar(QStringLiteral("SELECT 1 FROM segUsuario WHERE idUnidade = :id") + db::Dialect::limit(1),
                                     {{QStringLiteral("id"), id}}).isNull();
        if (id <= 0 || usada || possuiReferencias(c.conn, QStringLiteral("tbgUnidade"), id)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgUnidade WHERE idUnidade = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace

void registerTbgRegiaoUnidade() {
    registraRegioes();
    registraUnidades();
}

} // namespace database
