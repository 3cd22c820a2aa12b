#pragma once
// The old system's product list: a fixed-column text report whose header
// line names where each field begins. Pure functions: cutting a line at the
// header's positions and turning the old code into the catalogue's.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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

} // namespace importaproduto
