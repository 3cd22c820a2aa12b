#pragma once
// A database of the previous release, as that release left it: its schema
// (the migrations it carried) and the rows it wrote, kept in tests/data/
// atualizacao as the SQL that makes them again.
#include "database/Migrations.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace baseanterior {

// The previous release: it called itself this and carried the migrations up
// to this number.
inline const QString Versao = QStringLiteral("1.0.0.0");
inline constexpr int UltimaMigracao = 1060;

// The migrations the previous release carried.
QList<database::Migration> migracoes();

// The fixture file of an engine.
QString arquivo(db::Engine engine);

// Writes the rows of the fixture into a database at the previous release's
// schema, with the triggers and the foreign-key checks off, as a copy of the
// database they were read from.
void carrega(db::Connection& conn, const QString& sql);
// Runs `escreve` in one transaction with the triggers and the foreign-key
// checks off (PostgreSQL: as a superuser).
void semGatilhos(db::Connection& conn, const std::function<void()>& escreve);

// The SQL that turns `vazio` (the previous release's schema, as its
// migrations leave it) into `preenchido`: its record of migrations as that
// release wrote it, then, for each table whose rows differ, the table
// emptied and its rows written again, and the counters of the sequences.
QString despeja(db::Connection& preenchido, db::Connection& vazio);

// Every base table of the database (schema-qualified for the attached ones).
QStringList tabelas(db::Connection& conn);
// Every view of the database (schema-qualified for the attached ones).
QStringList visoes(db::Connection& conn);
// The columns of a table or view, in order.
QStringList colunas(db::Connection& conn, const QString& tabela);
// The rows of a table as SQL literals of these columns, one text per row,
// in a fixed order.
QStringList linhas(db::Connection& conn, const QString& tabela, const QStringList& colunas);

} // namespace baseanterior
