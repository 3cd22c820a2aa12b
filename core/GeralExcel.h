#pragma once
// TGeral's Excel workbooks, object serialisation and XML lookups.
#include "platform/db/StringList.h"
#include "platform/excel/Workbook.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <type_traits>

class QObject;
class TGeral;
namespace db {
class Query;
}

// One column of a query export: the query field and its heading.
struct TColumnExcel {
    QString FieldName;
    QString AliasName;
};

class TGeralExcel {
public:
    // The house style, as the Brazilian Excel writes its formats.
    static inline const QString FormatoDinheiro = QStringLiteral("R$ ###.##0,00");
    static inline const QString FormatoDecimal = QStringLiteral("###.##0,00");
    static inline const QString FormatoData = QStringLiteral("dd/mm/aaaa");
    static inline const QString FormatoTexto = QStringLiteral("@");
    static inline const QString FormatoInteiro = QStringLiteral("0");
    static inline const QString FormatoDataHora = QStringLiteral("dd/mm/aaaa hh:mm");
    // A share kept as the fraction it is (0,125 shows 12,50%).
    static inline const QString FormatoPercentual = QStringLiteral("0,00%");
    static constexpr int CorBranca = 16777215;
    static constexpr int CorCinzaClaro = 14408151;

    // Heading cell: the value, font size 10, bold, white, fill CorSistema.
    void AddCabecalhoExcel(int Linha, int Coluna, const QVariant& Conteudo,
                           excel::Worksheet& Planilha);
    // Body cell: money format when Dinheiro; otherwise the format follows
    // the value, so numbers stay numbers a sheet can add up (a whole number
    // "0", a fraction Excel's general format, a date "dd/mm/aaaa") and text
    // stays text ("@"); font size 9; white on odd rows, light grey on even rows.
    void AddConteudoExcel(int Linha, int Coluna, const QVariant& Conteudo, bool Dinheiro,
                          excel::Worksheet& Planilha);
    // The same body cell with a number format of its own, as the Brazilian
    // Excel writes it (FormatoPercentual, FormatoInteiro...).
    void AddConteudoExcel(int Linha, int Coluna, const QVariant& Conteudo,
                          const QString& FormatoLocal, excel::Worksheet& Planilha);
    // Footer or total cell: Conteudo as formula when flFormula, else as value;
    // font size 10, bold, white, fill CorSistema; money format (last) when Dinheiro.
    void AddRodapeExcel(int Linha, int Coluna, const QVariant& Conteudo, bool Dinheiro,
                        bool flFormula, excel::Worksheet& Planilha);
    // A heading row at (Linha, Coluna) and one row per record below it, from
    // the same column, formatted by each field's type; then every column
    // auto-fitted. A FieldName the query lacks raises its field error.
    void ExportAdoQueryToExcel(int Linha, int Coluna, db::Query& AQuery,
                               const QList<TColumnExcel>& AColunas, excel::Worksheet& Worksheet);
    // Shows a finished workbook: writes it into the working folder and opens
    // it with the desktop's spreadsheet program; where none opens it, a
    // notice names the file written. Returns the file written; raises when
    // it cannot be written.
    QString MostraExcel(const excel::Workbook& Pasta,
                        const QString& Nome = QStringLiteral("Planilha"));

    // The readable Qt properties (Q_PROPERTY) of the object, in declaration
    // order with the base classes' first, as name=value lines: empty texts
    // left out, floating values with two decimals and a point, negative whole
    // floating values left out, enumerations by name, Booleans True/False.
    static StringList ObjectToString(const QObject* Obj);
    static StringList ObjectToString(const void* Gadget, const QMetaObject& Meta);
    template <class G>
    requires(!std::is_pointer_v<G>) static StringList ObjectToString(const G& Gadget) {
        return ObjectToString(&Gadget, G::staticMetaObject);
    }

    // The text of element Filho, a direct child of Pai, which is the
    // document element or one of its direct children. Formato 3 gives an
    // integer and 5 a floating number (the first "." read as the decimal
    // comma), anything else the text. A missing element or a text that does
    // not convert raises; documents with a DTD are refused.
    static QVariant ConsultaXML(const QString& Pai, const QString& Filho, const QByteArray& xml,
                                int Formato);

protected:
    TGeral& geral();
    const TGeral& geral() const;
};
