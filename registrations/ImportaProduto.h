#pragma once
// The old system's product list: a fixed-column text report whose header
// line names where each field begins. Pure functions cut a line at the
// header's positions and turn the old code into the catalogue's; Grava
// writes a whole list.
#include "ImportacaoLegado.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace importaproduto {

// The titles whose positions cut a data line, left to right.
const QStringList& Titulos();

// Where each title starts (0-based) in a header line; nothing when the line is
// no header ("NM_PRO" at its second character or later). `faltando` names a
// title the header lacks (the line is a header but cannot cut the data).
std::optional<std::vector<qsizetype>> Cabecalho(const QString& linha, QString* faltando = nullptr);
// A page line: "Data:" in a line that is no header.
bool LinhaDePagina(const QString& linha);
// The line with "|" inserted before each position (each mark shifting the
// later ones), as the log shows it.
QString Marca(const QString& linha, const std::vector<qsizetype>& posicoes);
// The twelve fields of a marked line, double quotes removed, trimmed.
QStringList Campos(const QString& marcada);
// The catalogue code of an old code: an EAN-13 gives its characters 6 to 13,
// anything else is made 8 characters (zeros on the left, or its first 8); the
// 8 characters read as a number without leading zeros. Nothing when they are
// no number.
std::optional<QString> Codigo(const QString& codigo);

struct TResultado {
    importacao::Resumo Resumo;
    // A title the first header lacks: no line was imported.
    QString TituloFaltando;
    QStringList Log;     // the header and every rejected line with its cut marks
    QStringList Motivos; // "Linha N: why", one per rejected line
};

// Registers every product of the list under `idGrupo`, or with `atualiza`
// brings the references of registered products up to date. Each line is
// written on its own: a rejected one does not stop the others. `avanca` is
// told each line done; `reconecta` restores a lost connection, after which
// the line is tried once more (a second loss throws). `semFim` is the index
// of a last line the file did not end (-1 when it ended them all): it is
// refused as cut even when it reaches the last column.
TResultado Grava(db::Connection& conn, const QStringList& linhas, int idGrupo, bool atualiza,
                 qsizetype semFim = -1, const std::function<void()>& avanca = {},
                 const std::function<void()>& reconecta = {});

} // namespace importaproduto
