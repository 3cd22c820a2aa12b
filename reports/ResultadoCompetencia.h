#pragma once
// The loader of the delinquency result per competence: how every sale and
// duplicata of one month stands today in the delinquency bands.
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace competencia {

// Replaces the rows of the month of `mes` ("mm/yyyy") in
// dwResultadoCompetencia, in one transaction: one row per sale made and per
// duplicata issued in that month, with its store and unit, its counts of
// open, paid and overdue (open and due by the server's now) live
// instalments, the amounts of all of them and of the overdue ones, and the
// band those counts give it (the ledger's own rule, vwStatusAdimplenciaDevido)
// with the band's name, colour and order. Returns the rows written.
qint64 CarregaCompetencia(db::Connection& conn, const QDate& mes);

// "07/2025"
QString Texto(const QDate& mes);

} // namespace competencia
