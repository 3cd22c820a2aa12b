#pragma once
// The old system's customers into the person registry: file 1 holds one
// customer per line ("|"-terminated fields, the first line titles), file 2 the
// old code of each customer by name. Each customer is written on its own (a
// failed one does not stop the others); one imported before is updated, so
// a run can be repeated.
#include "ImportacaoLegado.h"

#include <QHash>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace importaclientes {

// File 2's lines by name, read once: each look-up takes the first line left
// with that name (column 3) and removes it, so homonyms take successive lines
// in file order. The user's file is never changed.
class TCodigos {
public:
    explicit TCodigos(const QStringList& linhas);
    // The code of the line taken (column 1, "-" removed); nothing when no line
    // is left for the name, or when its code is no number (the line is used up).
    std::optional<qint64> Tira(const QString& nome);

private:
    QStringList m_linhas;
    QHash<QString, std::deque<qsizetype>> m_porNome;
};

struct TParametros {
    bool GeraCodigo = false; // the database gives the codes
    // The digest of file 1: with a line's number, the key of a customer the
    // old system identifies by nothing else.
    QString DigestArquivo;
};

struct TResultado {
    importacao::Resumo Resumo;
    QStringList Log;     // the title line and every failed line, as read
    QStringList Motivos; // "Linha N: why", one per failed line
};

// Writes every customer of file 1 (`codigos` null when file 2 was not given).
// `avanca` is told each line done; `reconecta` restores a lost connection,
// after which the customer is tried once more (a second loss throws).
TResultado Grava(db::Connection& conn, const QStringList& linhas, TCodigos* codigos,
                 const TParametros& p, const std::function<void()>& avanca = {},
                 const std::function<void()>& reconecta = {});

} // namespace importaclientes
