// Card networks and the card terminals of the shops. A terminal belongs to
// one shop and one network: a terminal without a shop would be offered in no
// shop and counted in none, so it is refused.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idRede = u"@idRede"_s;
const QString cdRede = u"@cdRede"_s;
const QString nmRede = u"@nmRede"_s;

const QString idMaquineta = u"@idMaquineta"_s;
const QString cdMaquineta = u"@cdMaquineta"_s;
const QString cdEstabelecimento = u"@cdEstabelecimento"_s;
const QString cdSerialPOS = u"@cdSerialPOS"_s;
const QString idLoja = u"@idLoja"_s;
const QString flDesativada = u"@flDesativada"_s;

const QStringList parametrosMaquineta{idMaquineta, cdMaquineta, cdEstabelecimento, cdSerialPOS,
                                      idLoja,      idRede,      flDesativada};

bool existe(ProcContext& c, const QString& sql, qint64 chave) {
    return chave > 0 && !c.scalar(sql, {{u"k"_s, chave}}).isNull();
}

const QString sqlExisteLoja = u"SELECT 1 FROM tbgLoja WHERE idLoja = :k"_s;
const QString sqlExisteRede = u"SELECT 1 FROM finRede WHERE idRede = :k"_s;

// The terminal's values, or none when it cannot be written: no code, a shop
// or a network that does not exist (0 included).
std::optional<db::Params> leMaquineta(ProcContext& c) {
    const QString codigo = texto(c, cdMaquineta);
    const qint64 loja = chave(c, idLoja);
    const qint64 rede = chave(c, idRede);
    if (codigo.isEmpty()) return std::nullopt;
    if (!existe(c, sqlExisteLoja, loja)) return std::nullopt;
    if (!existe(c, sqlExisteRede, rede)) return std::nullopt;
    return db::Params{{u"cd"_s, codigo.left(20)},
                      {u"est"_s, textoOuNulo(c, cdEstabelecimento)},
                      {u"pos"_s, textoOuNulo(c, cdSerialPOS)},
                      {u"loja"_s, loja},
                      {u"rede"_s, rede},
                      {u"des"_s, flag(c, flDesativada)}};
}

const QString sqlInsereRede = u"INSERT INTO finRede (cdRede, nmRede) VALUES (:cd, :nm) "
                              "RETURNING idRede"_s;

// Networks are written as typed; @Retorno is the key.
void SPIfinRede(ProcContext& c) {
    const QVariant id = c.scalar(
            sqlInsereRede, {{u"cd"_s, c.in(cdRede).isNull() ? QVariant(QString()) : c.in(cdRede)},
                            {u"nm"_s, c.in(nmRede).isNull() ? QVariant(QString()) : c.in(nmRede)}});
    c.out(idRede, id);
    c.setRetorno(id);
}

const QString sqlAlteraRede = u"UPDATE finRede SET cdRede = :cd, nmRede = :nm WHERE idRede = :id"_s;

void SPUfinRede(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraRede,
                            {{u"cd"_s, c.in(cdRede).isNull() ? QVariant(QString()) : c.in(cdRede)},
                             {u"nm"_s, c.in(nmRede).isNull() ? QVariant(QString()) : c.in(nmRede)},
                             {u"id"_s, chave(c, idRede)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(chave(c, idRede)) : QVariant(-1));
}

const QString sqlContaUsosDaRede =
        u"SELECT (SELECT COUNT(*) FROM finFormaPagamento WHERE idRede = :a) + (SELECT COUNT(*) "
        "FROM finMaquineta WHERE idRede = :b)"_s;
const QString sqlExcluiRede = u"DELETE FROM finRede WHERE idRede = :id"_s;

// A network that methods or terminals still name is kept: -1.
void SPDfinRede(ProcContext& c) {
    const qint64 id = chave(c, idRede);
    const qint64 uso = c.scalar(sqlContaUsosDaRede, {{u"a"_s, id}, {u"b"_s, id}}).toLongLong();
    if (uso > 0) return c.setRetorno(-1);
    const qint64 n = c.exec(sqlExcluiRede, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlInsereMaquineta =
        u"INSERT INTO finMaquineta (cdMaquineta, cdEstabelecimento, cdSerialPOS, idLoja, "
        "idRede, flDesativada) VALUES (:cd, :est, :pos, :loja, :rede, :des) "
        "RETURNING idMaquineta"_s;

// Terminals: @Retorno the key, -1 without code, shop or network.
void SPIfinMaquineta(ProcContext& c) {
    const std::optional<db::Params> v = leMaquineta(c);
    if (!v) return c.setRetorno(-1);
    const qint64 id = c.exec(sqlInsereMaquineta, *v).cell(0, 0).toLongLong();
    c.out(idMaquineta, id);
    c.setRetorno(id);
}

const QString sqlAlteraMaquineta =
        u"UPDATE finMaquineta SET cdMaquineta = :cd, cdEstabelecimento = :est, cdSerialPOS = :pos, "
        "idLoja = :loja, idRede = :rede, flDesativada = :des "
        "WHERE idMaquineta = :id"_s;

void SPUfinMaquineta(ProcContext& c) {
    const qint64 id = chave(c, idMaquineta);
    if (id <= 0) return c.setRetorno(-1);
    const std::optional<db::Params> v = leMaquineta(c);
    if (!v) return c.setRetorno(-1);
    const qint64 n = c.exec(sqlAlteraMaquineta, *v, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExcluiMaquineta = u"DELETE FROM finMaquineta WHERE idMaquineta = :id"_s;

void SPDfinMaquineta(ProcContext& c) {
    const qint64 id = chave(c, idMaquineta);
    const qint64 n = c.exec(sqlExcluiMaquineta, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

void registerFinMaquineta() {
    db::ProcRegistry::add(u"SPIfinRede"_s, {idRede, cdRede, nmRede}, SPIfinRede);
    db::ProcRegistry::add(u"SPUfinRede"_s, {idRede, cdRede, nmRede}, SPUfinRede);
    db::ProcRegistry::add(u"SPDfinRede"_s, {idRede}, SPDfinRede);
    db::ProcRegistry::add(u"SPIfinMaquineta"_s, parametrosMaquineta, SPIfinMaquineta);
    db::ProcRegistry::add(u"SPUfinMaquineta"_s, parametrosMaquineta, SPUfinMaquineta);
    db::ProcRegistry::add(u"SPDfinMaquineta"_s, {idMaquineta}, SPDfinMaquineta);
}

} // namespace database
