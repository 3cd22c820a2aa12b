#pragma once
// The settlement sheet of a card acquirer or PIX provider (layout 1): eight
// titled columns found in the first 20 rows of the first worksheet, in any
// order, then one row per settled payment. Reading is pure: the form looks
// the payments up.
#include "platform/db/Currency.h"
#include "platform/excel/Workbook.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace conciliacao {

// The titles, in the order of Linha's fields.
const QStringList& Titulos();

// Not all eight titles were found within the first 20 rows.
class ColunasNaoEncontradas : public std::runtime_error {
public:
    ColunasNaoEncontradas() : std::runtime_error("colunas") {}
};

struct Linha {
    int linha = 0;         // row of the sheet (from 1)
    QString dataPagamento; // as the sheet shows it
    QDate dtPagamento;     // invalid when the text is no date
    QString formaPagamento;
    QString valorBruto, taxa, valorLiquido;             // as the sheet shows them
    std::optional<Currency> vlBruto, vlTaxa, vlLiquido; // when they are numbers
    QString autorizacao;
    QString nsu;
};

// A cell as text, the way a Brazilian sheet shows it: dates "dd/MM/yyyy",
// whole numbers without decimals, other numbers with a decimal comma.
QString Texto(const excel::Worksheet& ws, int linha, int coluna);

// The data rows under the header whose key cell (the NSU, or the
// authorisation when `porAutorizacao`) is not empty. A title matches when it
// equals one of the eight, trimmed, whatever the letter case (accents count).
// Throws ColunasNaoEncontradas.
QList<Linha> Le(const excel::Worksheet& ws, bool porAutorizacao);

} // namespace conciliacao
