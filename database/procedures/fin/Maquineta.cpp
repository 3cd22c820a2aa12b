// Card networks and the card terminals of the shops. A terminal belongs to
// one shop and one network: a terminal without a shop would be offered in no
// shop and counted in none, so it is refused.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idRede = QStringLiteral("@idRede");
const QString cdRede = QStringLiteral("@cdRede");
const QString nmRede = QStringLiteral("@nmRede");

const QString idMaquineta = QStringLiteral("@idMaquineta");
const QString cdMaquineta = QStringLiteral("@cdMaquineta");
const QString cdEstabelecimento = QStringLiteral("@cdEstabelecimento");
const QString cdSerialPOS = QStringLiteral("@cdSerialPOS");
const QString idLoja = QStringLiteral("@idLoja");
const QString flDesativada = QStringLiteral("@flDesativada");

const QStringList parametrosMaquineta{idMaquineta, cdMaquineta, cdEstabelecimento, cdSerialPOS, idLoja, idRede, flDesativada};

bool existe(ProcContext& c, const QString& sql, qint64 chave) {
    return chave > 0 && !c.scalar(sql, {{QStringLiteral("k"), chave}}).isNull();
}

// The terminal's values, or false when it cannot be written: no code, a shop
// or a network that does not exist (0 included).
bool leMaquineta(ProcContext& c, Valores& v) {
    const QString codigo = texto(c, cdMaquineta);
    const qint64 loja = chave(c, idLoja);
    const qint64 rede = chave(c, idRede);
    if (codigo.isEmpty()) return false;
    if (!existe(c, QStringLiteral("SELECT 1 FROM tbgLoja WHERE idLoja = :k"), loja)) return false;
    if (!existe(c, QStringLiteral("SELECT 1 FROM finRede WHERE idRede = :k"), rede)) return false;
    v(QStringLiteral("cd"), codigo.left(20))
     (QStringLiteral("est"), textoOuNulo(c, cdEstabelecimento))
     (QStringLiteral("pos"), textoOuNulo(c, cdSerialPOS))
     (QStringLiteral("loja"), loja)
     (QStringLiteral("rede"), rede)
     (QStringLiteral("des"), flag(c, flDesativada));
    return true;
}

} // namespace

void registerFinMaquineta() {
    // Networks are written as typed; @Retorno is the key.
    db::ProcRegistry::add(QStringLiteral("SPIfinRede"), {idRede, cdRede, nmRede}, [](ProcContext& c) {
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO finRede (cdRede, nmRede) VALUES (:cd, :nm) RETURNING idRede"),
                                     {{QStringLiteral("cd"), c.in(cdRede).isNull() ? QVariant(QString()) : c.in(cdRede)},
                                      {QStringLiteral("nm"), c.in(nmRede).isNull() ? QVariant(QString()) : c.in(nmRede)}});
        c.out(idRede, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUfinRede"), {idRede, cdRede, nmRede}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE finRede SET cdRede = :cd, nmRede = :nm WHERE idRede = :id"),
                                {{QStringLiteral("cd"), c.in(cdRede).isNull() ? QVariant(QString()) : c.in(cdRede)},
                                 {QStringLiteral("nm"), c.in(nmRede).isNull() ? QVariant(QString()) : c.in(nmRede)},
                                 {QStringLiteral("id"), chave(c, idRede)}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(chave(c, idRede)) : QVariant(-1));
    });

    // A network that methods or terminals still name is kept: -1.
    db::ProcRegistry::add(QStringLiteral("SPDfinRede"), {idRede}, [](ProcContext& c) {
        const qint64 id = chave(c, idRede);
        const qint64 uso =
            c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM finFormaPagamento WHERE idRede = :a) + "
                                    "(SELECT COUNT(*) FROM finMaquineta WHERE idRede = :b)"),
                     {{QStringLiteral("a"), id}, {QStringLiteral("b"), id}}).toLongLong();
        if (uso > 0) return c.setRetorno(-1);
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finRede WHERE idRede = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // Terminals: @Retorno the key, -1 without code, shop or network.
    db::ProcRegistry::add(QStringLiteral("SPIfinMaquineta"), parametrosMaquineta, [](ProcContext& c) {
        Valores v;
        if (!leMaquineta(c, v)) return c.setRetorno(-1);
        const qint64 id = c.conn
                              .execute(QStringLiteral("INSERT INTO finMaquineta (cdMaquineta, cdEstabelecimento, cdSerialPOS, "
                                                      "idLoja, idRede, flDesativada) VALUES (:cd, :est, :pos, :loja, :rede, "
                                                      ":des) RETURNING idMaquineta"),
                                       v.params())
                              .cell(0, 0)
                              .toLongLong();
        c.out(idMaquineta, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUfinMaquineta"), parametrosMaquineta, [](ProcContext& c) {
        Valores v;
        const qint64 id = chave(c, idMaquineta);
        if (id <= 0 || !leMaquineta(c, v)) return c.setRetorno(-1);
        v(QStringLiteral("id"), id);
        const qint64 n = c.conn
                             .execute(QStringLiteral("UPDATE finMaquineta SET cdMaquineta = :cd, cdEstabelecimento = :est, "
                                                     "cdSerialPOS = :pos, idLoja = :loja, idRede = :rede, flDesativada = :des "
                                                     "WHERE idMaquineta = :id"),
                                      v.params())
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    db::ProcRegistry::add(QStringLiteral("SPDfinMaquineta"), {idMaquineta}, [](ProcContext& c) {
        const qint64 id = chave(c, idMaquineta);
        const qint64 n =
            c.exec(QStringLiteral("DELETE FROM finMaquineta WHERE idMaquineta = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace database
