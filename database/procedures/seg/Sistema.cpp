// Systems and their released versions.
#include "database/Procedures.h"

namespace database {

namespace {
const QString idSistema = QStringLiteral("@idSistema");
const QString dtLancamento = QStringLiteral("@dtLancamento");
const QString nmSistema = QStringLiteral("@nmSistema");
const QString dsURL = QStringLiteral("@dsURL");
const QString flExibirNoPortal = QStringLiteral("@flExibirNoPortal");
const QString flAtiva = QStringLiteral("@flAtiva");
const QString idVersaoSistema = QStringLiteral("@idVersaoSistema");
const QString dsVersao = QStringLiteral("@dsVersao");
const QString flVersaoMinima = QStringLiteral("@flVersaoMinima");
const QString nnVersao[4] = {QStringLiteral("@nnVersao1"), QStringLiteral("@nnVersao2"), QStringLiteral("@nnVersao3"),
                             QStringLiteral("@nnVersao4")};

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }
QVariant texto(const db::ProcContext& c, const QString& nome, int tamanho) {
    const QVariant v = c.in(nome);
    return v.isNull() ? v : QVariant(v.toString().left(tamanho));
}
QVariant chaveSeAfetou(qint64 linhas, const QVariant& chave) { return linhas == 1 ? chave : QVariant(-1); }

void registraSistemas() {
    using db::ProcContext;
    db::ProcRegistry::add(QStringLiteral("SPIsegSistema"), {idSistema, dtLancamento, nmSistema, dsURL, flExibirNoPortal, flAtiva},
        [](ProcContext& c) {
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO segSistema (dtLancamento, nmSistema, dsURL, flExibirNoPortal, flAtiva) "
                "VALUES (:d, :n, :u, :p, :a) RETURNING idSistema"),
                {{QStringLiteral("d"), c.in(dtLancamento)}, {QStringLiteral("n"), texto(c, nmSistema, 80)},
                 {QStringLiteral("u"), texto(c, dsURL, 250)}, {QStringLiteral("p"), flag(c.in(flExibirNoPortal))},
                 {QStringLiteral("a"), flag(c.in(flAtiva))}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idSistema, id);
            c.setRetorno(id);
        });

    db::ProcRegistry::add(QStringLiteral("SPUsegSistema"), {idSistema, nmSistema, dsURL, flExibirNoPortal, flAtiva},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral(
                "UPDATE segSistema SET nmSistema = :n, dsURL = :u, flExibirNoPortal = :p, flAtiva = :a WHERE idSistema = :id"),
                {{QStringLiteral("n"), texto(c, nmSistema, 80)}, {QStringLiteral("u"), texto(c, dsURL, 250)},
                 {QStringLiteral("p"), flag(c.in(flExibirNoPortal))}, {QStringLiteral("a"), flag(c.in(flAtiva))},
                 {QStringLiteral("id"), c.in(idSistema)}}).rowsAffected;
            c.setRetorno(chaveSeAfetou(n, c.in(idSistema)));
        });

    // Refused (-1) while the system has versions.
    db::ProcRegistry::add(QStringLiteral("SPDsegSistema"), {idSistema}, [](ProcContext& c) {
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM segVersaoSistema WHERE idSistema = :id"),
                     {{QStringLiteral("id"), c.in(idSistema)}}).toLongLong() > 0) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM segSistema WHERE idSistema = :id"),
                                {{QStringLiteral("id"), c.in(idSistema)}}).rowsAffected;
        c.setRetorno(chaveSeAfetou(n, c.in(idSistema)));
    });
}

// A system has one minimum version: flagging one clears the flag of the others.
void marcaMinima(db::ProcContext& c, const QVariant& versao) {
    c.exec(QStringLiteral("UPDATE segVersaoSistema SET flVersaoMinima = CASE WHEN idVersaoSistema = :v THEN 1 ELSE 0 END "
                          "WHERE idSistema = (SELECT idSistema FROM segVersaoSistema WHERE idVersaoSistema = :v)"),
           {{QStringLiteral("v"), versao}});
}

void registraVersoes() {
    using db::ProcContext;
    // The version's number, notes, date and flags. The installer's digest stays
    // as the release registered it.
    db::ProcRegistry::add(QStringLiteral("SPUSegVersaoSistema"),
        {idVersaoSistema, dsVersao, dtLancamento, flAtiva, flVersaoMinima, nnVersao[0], nnVersao[1], nnVersao[2], nnVersao[3],
         idSistema},
        [](ProcContext& c) {
            const QVariant id = c.in(idVersaoSistema);
            const qint64 n = c.exec(QStringLiteral(
                "UPDATE segVersaoSistema SET dsVersao = :ds, dtLancamento = :dt, flAtiva = :a, flVersaoMinima = :m, "
                "nnVersao1 = :n1, nnVersao2 = :n2, nnVersao3 = :n3, nnVersao4 = :n4, idSistema = :s WHERE idVersaoSistema = :id"),
                {{QStringLiteral("ds"), texto(c, dsVersao, 2000)}, {QStringLiteral("dt"), c.in(dtLancamento)},
                 {QStringLiteral("a"), flag(c.in(flAtiva))}, {QStringLiteral("m"), flag(c.in(flVersaoMinima))},
                 {QStringLiteral("n1"), c.inInt(nnVersao[0])}, {QStringLiteral("n2"), c.inInt(nnVersao[1])},
                 {QStringLiteral("n3"), c.inInt(nnVersao[2])}, {QStringLiteral("n4"), c.inInt(nnVersao[3])},
                 {QStringLiteral("s"), c.in(idSistema)}, {QStringLiteral("id"), id}}).rowsAffected;
            if (n == 1 && flag(c.in(flVersaoMinima)).toInt() == 1) marcaMinima(c, id);
            c.setRetorno(chaveSeAfetou(n, id));
        });

    // The version and its link to the protocol that asked for it.
    db::ProcRegistry::add(QStringLiteral("SPDSegVersaoSistema"), {idVersaoSistema}, [](ProcContext& c) {
        const QVariant id = c.in(idVersaoSistema);
        c.exec(QStringLiteral("DELETE FROM proProtocoloVersaoSistema WHERE idVersaoSistema = :id"), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM segVersaoSistema WHERE idVersaoSistema = :id"),
                                {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(chaveSeAfetou(n, id));
    });

    db::ProcRegistry::add(QStringLiteral("SPUSegVersaoSistema_flAtiva"), {idVersaoSistema, flAtiva}, [](ProcContext& c) {
        const QVariant id = c.in(idVersaoSistema);
        const qint64 n = c.exec(QStringLiteral("UPDATE segVersaoSistema SET flAtiva = :a WHERE idVersaoSistema = :id"),
                                {{QStringLiteral("a"), flag(c.in(flAtiva))}, {QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(chaveSeAfetou(n, id));
    });

    db::ProcRegistry::add(QStringLiteral("SPUSegVersaoSistema_flVersaoMinima"), {idVersaoSistema}, [](ProcContext& c) {
        const QVariant id = c.in(idVersaoSistema);
        const bool existe = c.scalar(QStringLiteral("SELECT COUNT(*) FROM segVersaoSistema WHERE idVersaoSistema = :id"),
                                     {{QStringLiteral("id"), id}}).toLongLong() == 1;
        if (existe) marcaMinima(c, id);
        c.setRetorno(existe ? id : QVariant(-1));
    });
}

} // namespace

void registerSegSistema() {
    registraSistemas();
    registraVersoes();
}

} // namespace database
