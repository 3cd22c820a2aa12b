#pragma once
#include "platform/db/StoredProc.h"

#include <QList>
#include <QString>

namespace database {

// A column that points to a row of another table through a declared foreign key.
struct Referencia {
    QString tabela; // quoted, schema-qualified where the engine needs it
    QString coluna; // quoted
};

// Every single-column foreign key of the schema that points to `tabela`, read
// from the database's own catalogue, so columns that later migrations add are
// found without changing the callers. `tabela` is a fixed name chosen by the
// program, never input.
QList<Referencia> referenciasPara(db::Connection& conn, const QString& tabela);

// Moves every reference to row `antigo` of `tabela` onto row `novo`.
void transfereReferencias(db::Connection& conn, const QString& tabela, qint64 novo, qint64 antigo);

// Whether any row of the schema still points to row `chave` of `tabela`.
bool possuiReferencias(db::Connection& conn, const QString& tabela, qint64 chave);

} // namespace database
