#include "database/Procedures.h"

// What the release tool writes about a new version: its row, the digest of
// the uploaded installer, and its link to the IT support ticket.
namespace database {

namespace {
const QString idVersaoSistema = QStringLiteral("@idVersaoSistema");
const QString dsVersao = QStringLiteral("@dsVersao");
const QString dtLancamento = QStringLiteral("@dtLancamento");
const QString flAtiva = QStringLiteral("@flAtiva");
const QString flVersaoMinima = QStringLiteral("@flVersaoMinima");
const QString nnVersao1 = QStringLiteral("@nnVersao1");
const QString nnVersao2 = QStringLiteral("@nnVersao2");
const QString nnVersao3 = QStringLiteral("@nnVersao3");
const QString nnVersao4 = QStringLiteral("@nnVersao4");
const QString idSistema = QStringLiteral("@idSistema");
const QString dsSHA256 = QStringLiteral("@dsSHA256");
const QString idProtocoloVersaoSistema = QStringLiteral("@idProtocoloVersaoSistema");
const QString idProtocolo = QStringLiteral("@idProtocolo");

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

const QString MesmoNumero = QStringLiteral(
    "idSistema = :s AND nnVersao1 = :v1 AND nnVersao2 = :v2 AND nnVersao3 = :v3 AND nnVersao4 = :v4");
} // namespace

void registerSegLancamentoVersao() {
    using db::ProcContext;

    // A new version of a system; -1 (and nothing written) when the system has
    // that number already. The unique index refuses a number registered by
    // another workstation at the same moment.
    db::ProcRegistry::add(QStringLiteral("SPIsegVersaoSistema"),
        {idVersaoSistema, dsVersao, dtLancamento, flAtiva, flVersaoMinima, nnVersao1, nnVersao2, nnVersao3, nnVersao4,
         idSistema, dsSHA256},
        [](ProcContext& c) {
            const QVariant existe = c.scalar(QStringLiteral("SELECT COUNT(*) FROM segVersaoSistema WHERE ") + MesmoNumero,
                {{QStringLiteral("s"), c.in(idSistema)},
                 {QStringLiteral("v1"), c.in(nnVersao1)},
                 {QStringLiteral("v2"), c.in(nnVersao2)},
                 {QStringLiteral("v3"), c.in(nnVersao3)},
                 {QStringLiteral("v4"), c.in(nnVersao4)}});
            if (existe.toLongLong() > 0) {
                c.setRetorno(-1);
                return;
            }
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO segVersaoSistema (idSistema, nnVersao1, nnVersao2, nnVersao3, nnVersao4, dsVersao, dtLancamento, "
                "flAtiva, flVersaoMinima, dsSHA256) VALUES (:s, :v1, :v2, :v3, :v4, :d, :dt, :a, :m, :h) RETURNING idVersaoSistema"),
                {{QStringLiteral("s"), c.in(idSistema)},
                 {QStringLiteral("v1"), c.in(nnVersao1)},
                 {QStringLiteral("v2"), c.in(nnVersao2)},
                 {QStringLiteral("v3"), c.in(nnVersao3)},
                 {QStringLiteral("v4"), c.in(nnVersao4)},
                 {QStringLiteral("d"), c.in(dsVersao)},
                 {QStringLiteral("dt"), c.in(dtLancamento)},
                 {QStringLiteral("a"), flag(c.in(flAtiva))},
                 {QStringLiteral("m"), flag(c.in(flVersaoMinima))},
                 {QStringLiteral("h"), c.in(dsSHA256)}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idVersaoSistema, id);
            c.setRetorno(id);
        });

    // The digest of the installer uploaded for a version number; @Retorno is
    // the version's key, or 0 when the number is not registered (yet).
    db::ProcRegistry::add(QStringLiteral("SPUsegVersaoSistema_dsSHA256"),
        {idSistema, nnVersao1, nnVersao2, nnVersao3, nnVersao4, dsSHA256},
        [](ProcContext& c) {
            const QVariant id = c.scalar(QStringLiteral("SELECT idVersaoSistema FROM segVersaoSistema WHERE ") + MesmoNumero,
                {{QStringLiteral("s"), c.in(idSistema)},
                 {QStringLiteral("v1"), c.in(nnVersao1)},
                 {QStringLiteral("v2"), c.in(nnVersao2)},
                 {QStringLiteral("v3"), c.in(nnVersao3)},
                 {QStringLiteral("v4"), c.in(nnVersao4)}});
            if (id.isNull()) {
                c.setRetorno(0);
                return;
            }
            c.exec(QStringLiteral("UPDATE segVersaoSistema SET dsSHA256 = :h WHERE idVersaoSistema = :id"),
                   {{QStringLiteral("h"), c.in(dsSHA256)}, {QStringLiteral("id"), id}});
            c.setRetorno(id);
        });

    // Links a version to the ticket that asked for it (0: none).
    db::ProcRegistry::add(QStringLiteral("SPIproProtocoloVersaoSistema"), {idProtocoloVersaoSistema, idVersaoSistema, idProtocolo},
        [](ProcContext& c) {
            const db::ResultSet r = c.exec(QStringLiteral(
                "INSERT INTO proProtocoloVersaoSistema (idVersaoSistema, idProtocolo) VALUES (:v, :p) "
                "RETURNING idProtocoloVersaoSistema"),
                {{QStringLiteral("v"), c.in(idVersaoSistema)},
                 {QStringLiteral("p"), c.in(idProtocolo).isNull() ? QVariant(0) : c.in(idProtocolo)}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idProtocoloVersaoSistema, id);
            c.setRetorno(id);
        });
}

} // namespace database
