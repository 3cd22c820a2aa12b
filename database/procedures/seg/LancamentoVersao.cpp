/*
 * Registers versions of a system, stores the digest of their installers and ties them to tickets.
 * A version is identified by its system and four number parts, and both the duplicate test and the
 * digest update find it through the same condition. The digest can come with the insert or
 * afterwards by number, but the later way works only once the row exists. The link to a ticket
 * needs the key that registering the version returned.
 */
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

// What the release tool writes about a new version: its row, the digest of
// the uploaded installer, and its link to the IT support ticket.
namespace database {

namespace {

using db::ProcContext;
const QString idVersaoSistema = u"@idVersaoSistema"_s;
const QString dsVersao = u"@dsVersao"_s;
const QString dtLancamento = u"@dtLancamento"_s;
const QString flAtiva = u"@flAtiva"_s;
const QString flVersaoMinima = u"@flVersaoMinima"_s;
const QString nnVersao1 = u"@nnVersao1"_s;
const QString nnVersao2 = u"@nnVersao2"_s;
const QString nnVersao3 = u"@nnVersao3"_s;
const QString nnVersao4 = u"@nnVersao4"_s;
const QString idSistema = u"@idSistema"_s;
const QString dsSHA256 = u"@dsSHA256"_s;
const QString idProtocoloVersaoSistema = u"@idProtocoloVersaoSistema"_s;
const QString idProtocolo = u"@idProtocolo"_s;

// A flag that was not sent is stored as 0: a version is active or a minimum version only when the
// caller says so.
QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

const QString MesmoNumero =
        u"idSistema = :s AND nnVersao1 = :v1 AND nnVersao2 = :v2 AND nnVersao3 = :v3 AND nnVersao4 = :v4"_s;

const QString sqlContaVersao = u"SELECT COUNT(*) FROM segVersaoSistema WHERE "_s + MesmoNumero;
const QString sqlInsereVersao =
        u"INSERT INTO segVersaoSistema (idSistema, nnVersao1, nnVersao2, nnVersao3, nnVersao4, "
        "dsVersao, dtLancamento, flAtiva, flVersaoMinima, dsSHA256) "
        "VALUES (:s, :v1, :v2, :v3, :v4, :d, :dt, :a, :m, :h) "
        "RETURNING idVersaoSistema"_s;

// A new version of a system; -1 (and nothing written) when the system has
// that number already. The unique index refuses a number registered by
// another workstation at the same moment.
void SPIsegVersaoSistema(ProcContext& c) {
    const QVariant existe = c.scalar(sqlContaVersao, {{u"s"_s, c.in(idSistema)},
                                                      {u"v1"_s, c.in(nnVersao1)},
                                                      {u"v2"_s, c.in(nnVersao2)},
                                                      {u"v3"_s, c.in(nnVersao3)},
                                                      {u"v4"_s, c.in(nnVersao4)}});
    // This gives the usual duplicate a plain -1 instead of a database error. It does not replace
    // the unique index, since another insert can come between this count and the one below.
    if (existe.toLongLong() > 0) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet r = c.exec(sqlInsereVersao, {{u"s"_s, c.in(idSistema)},
                                                     {u"v1"_s, c.in(nnVersao1)},
                                                     {u"v2"_s, c.in(nnVersao2)},
                                                     {u"v3"_s, c.in(nnVersao3)},
                                                     {u"v4"_s, c.in(nnVersao4)},
                                                     {u"d"_s, c.in(dsVersao)},
                                                     {u"dt"_s, c.in(dtLancamento)},
                                                     {u"a"_s, flag(c.in(flAtiva))},
                                                     {u"m"_s, flag(c.in(flVersaoMinima))},
                                                     {u"h"_s, c.in(dsSHA256)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idVersaoSistema, id);
    c.setRetorno(id);
}

// The condition is the one used by the duplicate test, so the insert and the digest update agree
// on which row a number means.
const QString sqlChaveDaVersao =
        u"SELECT idVersaoSistema FROM segVersaoSistema WHERE "_s + MesmoNumero;
const QString sqlGravaDigestoDaVersao =
        u"UPDATE segVersaoSistema SET dsSHA256 = :h WHERE idVersaoSistema = :id"_s;

// The digest of the installer uploaded for a version number; @Retorno is
// the version's key, or 0 when the number is not registered (yet).
void SPUsegVersaoSistema_dsSHA256(ProcContext& c) {
    const QVariant id = c.scalar(sqlChaveDaVersao, {{u"s"_s, c.in(idSistema)},
                                                    {u"v1"_s, c.in(nnVersao1)},
                                                    {u"v2"_s, c.in(nnVersao2)},
                                                    {u"v3"_s, c.in(nnVersao3)},
                                                    {u"v4"_s, c.in(nnVersao4)}});
    // The result is 0 here and not -1, because an unregistered number is an expected case. The
    // digest is not kept: it has to be sent again after the version is registered, or come in with
    // the insert as @dsSHA256.
    if (id.isNull()) {
        c.setRetorno(0);
        return;
    }
    // An earlier digest is overwritten, so an installer uploaded again for the same number only
    // needs another call.
    c.exec(sqlGravaDigestoDaVersao, {{u"h"_s, c.in(dsSHA256)}, {u"id"_s, id}});
    c.setRetorno(id);
}

const QString sqlLigaVersaoAoProtocolo =
        u"INSERT INTO proProtocoloVersaoSistema (idVersaoSistema, idProtocolo) "
        "VALUES (:v, :p) RETURNING idProtocoloVersaoSistema"_s;

// Links a version to the ticket that asked for it (0: none).
void SPIproProtocoloVersaoSistema(ProcContext& c) {
    // A missing ticket is stored as 0, not as null, so a query for versions without a ticket has
    // to compare with 0.
    const db::ResultSet r =
            c.exec(sqlLigaVersaoAoProtocolo,
                   {{u"v"_s, c.in(idVersaoSistema)},
                    {u"p"_s, c.in(idProtocolo).isNull() ? QVariant(0) : c.in(idProtocolo)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idProtocoloVersaoSistema, id);
    c.setRetorno(id);
}

} // namespace

// @idVersaoSistema is written by SPIsegVersaoSistema and read by SPIproProtocoloVersaoSistema,
// which is how the key passes from one call to the next.
void registerSegLancamentoVersao() {
    db::ProcRegistry::add(u"SPIsegVersaoSistema"_s,
                          {idVersaoSistema, dsVersao, dtLancamento, flAtiva, flVersaoMinima,
                           nnVersao1, nnVersao2, nnVersao3, nnVersao4, idSistema, dsSHA256},
                          SPIsegVersaoSistema);
    db::ProcRegistry::add(u"SPUsegVersaoSistema_dsSHA256"_s,
                          {idSistema, nnVersao1, nnVersao2, nnVersao3, nnVersao4, dsSHA256},
                          SPUsegVersaoSistema_dsSHA256);
    db::ProcRegistry::add(u"SPIproProtocoloVersaoSistema"_s,
                          {idProtocoloVersaoSistema, idVersaoSistema, idProtocolo},
                          SPIproProtocoloVersaoSistema);
}

} // namespace database
