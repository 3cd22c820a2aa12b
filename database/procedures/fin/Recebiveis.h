#pragma once
// What the ledger's procedures share: the acting login of a write, agreement
// statuses that follow their instalments, and band refreshes.
#include "platform/db/StoredProc.h"

#include <QString>

namespace database::recebiveis {

// The audit of tbgFatura names `nmLogin` for the writes that follow in the
// procedure's transaction; an empty login keeps the session's own.
void AtuaComo(db::ProcContext& c, const QString& nmLogin);

// Raises the refusal that rolls the caller's action back.
[[noreturn]] void Recusa(const QString& mensagem);

// Moves the standing agreements (status 1 or 2) of one sale or duplicata
// (`idVenda`/`idDuplicata` > 0), or of all when both are 0, to the status
// their instalments give now: broken (3) when an instalment was still open at
// its deadline, writing the type-14 event of the sale or duplicata once;
// settled (2) when all are paid; otherwise standing (1). `idUsuario` is named
// on the event (the agreement's recorder when 0).
void AtualizaAcordos(db::ProcContext& c, qint64 idVenda, qint64 idDuplicata, qint64 idUsuario);

// Sets the band of every sale and duplicata whose held band differs from the
// rule's; with `somenteVencidas` only those with an open instalment already due.
void AtualizaAdimplencia(db::ProcContext& c, bool somenteVencidas);

} // namespace database::recebiveis

namespace database {
// Inserts the instalment the creation parameters describe (SPItbgFatura's);
// `idAcordo` > 0 marks it as created by that agreement. The new key, or -1.
qint64 InsereFatura(db::ProcContext& c, qint64 idAcordo);
} // namespace database

namespace database::recebiveis {} // namespace database::recebiveis
