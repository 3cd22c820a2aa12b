#pragma once
#include "platform/db/Connection.h"

#include <QHash>
#include <QStringList>

// What a statement's cost grows with, read from the engine's own plan: a table
// read from end to end grows with the whole history, a search on a key with
// what was asked. A plan's shape does not depend on the data's size, so a
// small fixture shows what a chain's database would do.
namespace plano {

struct Plano {
    QStringList linhas; // the plan as the engine prints it, for failure messages
    // Tables read whole, by the name the statement gives them (its alias when
    // it has one; inside a view, the view's own names).
    QStringList lidasInteiras;
    // SQLite: views and subqueries copied whole before the statement reads
    // them (a LEFT JOIN to a view that is itself a join is one).
    QStringList copiadas;

    QString texto() const { return linhas.join(u'\n'); }
    // Which of `nomes` are read whole (case ignored).
    QStringList lidasInteirasDentre(const QStringList& nomes) const;
};

// The plan of `sql` with `params` bound. On PostgreSQL it is asked with
// sequential scans, hash and merge joins discouraged, so a small fixture gets
// the plan a large database would: a scan left in it is one no index can
// replace.
Plano explica(db::Connection& c, const QString& sql, const db::Params& params = {});

// Counts the statements a piece of work sends, by their text, for as long as
// it lives (one screen opened, one button pressed).
class ContaComandos {
public:
    explicit ContaComandos(db::Connection& c);
    ~ContaComandos();
    ContaComandos(const ContaComandos&) = delete;
    ContaComandos& operator=(const ContaComandos&) = delete;

    // How many statements sent hold `trecho` (case ignored).
    int vezes(const QString& trecho) const;
    // The texts sent more than once, with their counts ("3x SELECT ...").
    QStringList repetidos() const;
    int total() const;

private:
    db::Connection& m_c;
    QHash<QString, int> m_vezes;
};

} // namespace plano
