// Events of sales and duplicatas written inside the caller's action: an event
// that cannot be written raises an error, so the action fails with it.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

// Writes one event row for a sale or a duplicata and hands its key back in both @idEvento and
// @Retorno. Each procedure first checks that the owner and the event type exist, raises through
// Recusa if either does not, and only then inserts. There is no -1 result to test for: a caller
// gets a key or an error.
const QString idVenda = u"@idVenda"_s;
const QString idTipoEvento = u"@idTipoEvento"_s;
const QString dsEvento = u"@dsEvento"_s;
const QString dtEvento = u"@dtEvento"_s;
const QString idPessoa = u"@idPessoa"_s;
const QString idNota = u"@idNota"_s;
const QString idEvento = u"@idEvento"_s;
const QString idDuplicata = u"@idDuplicata"_s;
const QString idUsuario = u"@idUsuario"_s;

const QString sqlExisteTipoEvento = u"SELECT 1 FROM tbgTipoEvento WHERE idTipoEvento = :t"_s;

// Shared by both procedures, so sale events and duplicata events draw on the same table of types.
bool tipoExiste(ProcContext& c, qint64 tipo) {
    return !c.scalar(sqlExisteTipoEvento, {{u"t"_s, tipo}}).isNull();
}

const QString sqlExisteVenda = u"SELECT 1 FROM tbgVenda WHERE idVenda = :v"_s;
// A sale event may carry its own date; when @dtEvento is null, COALESCE takes the database's clock
// instead.
const QString sqlInsereEventoVenda =
        u"INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, dtEvento, idPessoa, "
        "idNota) VALUES (:v, :t, :d, COALESCE(:dt, ivelo_now()), :p, :n) "
        "RETURNING idEventoVenda"_s;

// A sale event naming a fiscal note; the key comes back in @idEvento.
void SPItbgEventoVenda2(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 tipo = chave(c, idTipoEvento);
    // The sale is looked up first, and one message covers both failures, giving the two keys so
    // that the reader can see which is wrong.
    if (c.scalar(sqlExisteVenda, {{u"v"_s, venda}}).isNull() || !tipoExiste(c, tipo))
        Recusa(u"Evento não gravado: venda %1 ou tipo de evento %2 inexistente."_s.arg(venda).arg(
                tipo));
    // The description is cut to 350 characters, so a long text is shortened and does not make the
    // caller's action fail.
    const qint64 id = c.exec(sqlInsereEventoVenda, {{u"v"_s, venda},
                                                    {u"t"_s, tipo},
                                                    {u"d"_s, texto(c, dsEvento).left(350)},
                                                    {u"dt"_s, c.in(dtEvento)},
                                                    {u"p"_s, chaveOuNula(c, idPessoa)},
                                                    {u"n"_s, chaveOuNula(c, idNota)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idEvento, id);
    c.setRetorno(id);
}

const QString sqlExisteDuplicata = u"SELECT 1 FROM finDuplicata WHERE idDuplicata = :d"_s;
const QString sqlInsereDuplicataEvento =
        u"INSERT INTO finDuplicataEvento (idDuplicata, idTipoEvento, idUsuario, dtEvento, "
        "dsEvento) VALUES (:d, :t, :u, ivelo_now(), :ds) RETURNING idDuplicataEvento"_s;

// A duplicata event, dated by the database.
void SPIfinDuplicataEvento(ProcContext& c) {
    const qint64 duplicata = chave(c, idDuplicata);
    const qint64 tipo = chave(c, idTipoEvento);
    const qint64 usuario = chave(c, idUsuario);
    // Unlike a sale event, this one needs a user: a key of zero or less is refused along with an
    // unknown duplicata or type.
    if (c.scalar(sqlExisteDuplicata, {{u"d"_s, duplicata}}).isNull() || !tipoExiste(c, tipo) ||
        usuario <= 0)
        Recusa(u"Evento não gravado: duplicata %1, tipo de evento %2 ou usuário inexistente."_s
                       .arg(duplicata)
                       .arg(tipo));
    // The same cut at 350 characters applies here; the date is not a parameter, so a caller cannot
    // backdate the event.
    const qint64 id = c.exec(sqlInsereDuplicataEvento, {{u"d"_s, duplicata},
                                                        {u"t"_s, tipo},
                                                        {u"u"_s, usuario},
                                                        {u"ds"_s, texto(c, dsEvento).left(350)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idEvento, id);
    c.setRetorno(id);
}

} // namespace

// @idEvento is listed with the inputs in both registrations because the procedures write the new
// key to it.
void registerFinEvento() {
    db::ProcRegistry::add(u"SPItbgEventoVenda2"_s,
                          {idEvento, idVenda, idPessoa, idTipoEvento, dtEvento, dsEvento, idNota},
                          SPItbgEventoVenda2);
    db::ProcRegistry::add(u"SPIfinDuplicataEvento"_s,
                          {idEvento, idDuplicata, idUsuario, idTipoEvento, dsEvento},
                          SPIfinDuplicataEvento);
}

} // namespace database
