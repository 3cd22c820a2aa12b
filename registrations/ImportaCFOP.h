#pragma once
// Loads the official CFOP table into fisCFOP from a text file.
//
// The file: one code per line, fields separated by ";": the code, its
// description and, optionally, further fields that are ignored. The code has
// four digits, the first one 1, 2 or 3 (entries) or 5, 6 or 7 (exits); it may be
// written with a point after the first digit ("5.102"). The description may not
// be blank nor longer than 250 characters. A field may be enclosed in double
// quotes (a quote inside written twice), as spreadsheets save it. Blank lines
// are skipped; the first line is a header when its first field does not start
// with a digit. The file is UTF-8 (with or without BOM) or Windows-1252, one
// for the whole file: text that is not valid UTF-8 is read as Windows-1252, and
// a file mixing UTF-8 lines with Windows-1252 ones is refused. A control
// character (NUL, tab, ...) makes a line bad.
//
// A code already in the table gets the file's description and keeps everything
// else; a new code comes in active, not a return, with no tax settings, entry
// when its first digit is 1, 2 or 3, and the sender kind of its first digit
// (inside the state, other states, abroad). Every line is checked before
// anything is written; one bad line rejects the whole file, and the write runs
// in one transaction.
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TResultadoImportacaoCFOP {
    int Incluidos = 0;
    int Alterados = 0;   // description changed
    int Inalterados = 0; // already as in the file
    QStringList Erros; // "Linha N: ..." for each rejected line; nothing was written when not empty
    bool Sucesso() const { return Erros.isEmpty(); }
};

// Imports the text of a CFOP file.
TResultadoImportacaoCFOP ImportaCFOP(db::Connection& conn, const QByteArray& conteudo);
// Reads the file and imports it; a file that cannot be read is reported in Erros.
TResultadoImportacaoCFOP ImportaArquivoCFOP(db::Connection& conn, const QString& caminho);
