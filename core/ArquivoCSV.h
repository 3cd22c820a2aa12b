#pragma once
// ";"-separated text files that leave the program for a spreadsheet: fields
// quoted as RFC 4180 asks when they hold the separator, a quote or a line
// break, text that a spreadsheet would read as a formula ("=", "+", "-", "@"
// first) kept as text, Windows-1252 with CR LF after every line.
#include <QString>
#include <QStringList>

namespace csv {

// A text field: a leading formula character gets an apostrophe before it,
// then the field is quoted when it must be.
QString Texto(const QString& valor);
// The fields of one line, already made fields (Texto, or numbers and dates
// written by the program), joined by ";".
QString Linha(const QStringList& campos);
// The file's bytes: every line followed by CR LF, in Windows-1252 (a
// character the code page lacks becomes "?").
QByteArray Conteudo(const QStringList& linhas);
// Writes the lines to the file whole or not at all; raises when it cannot.
void Grava(const QString& caminho, const QStringList& linhas);

} // namespace csv
