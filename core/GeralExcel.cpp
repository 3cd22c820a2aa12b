/*
 * Writes styled cells into a worksheet, exports query rows to it, saves and opens the finished
 * workbook, turns Qt properties into name=value lines and reads one element out of an XML text.
 * The cell writers hold their number formats in Brazilian notation and convert them as they store
 * them in the cell's style. The query export styles its body cells itself, after sorting each
 * field into one of six kinds that decide both the value written and its format. The system
 * colour, the working folder and the message box come from the TGeral this object is part of. The
 * serialiser and the XML lookup use none of that and work on their arguments alone.
 */
#include "GeralExcel.h"
#include "Geral.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QMetaProperty>
#include <QObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <cmath>

// The cast is unchecked: it holds only while the object is the base part of a TGeral, so these two
// must not be reached from a TGeralExcel that stands alone. It also needs the full definition of
// TGeral, hence the include of Geral.h.
TGeral& TGeralExcel::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralExcel::geral() const { return static_cast<const TGeral&>(*this); }

// ------------------------------------------------------------------ workbooks

namespace {

// The format constants are in Brazilian notation, so each one passes through here before it goes
// into a Style; storing a constant directly would put the local spelling into the workbook.
QString formatoExcel(const QString& local) { return excel::formatFromLocal(local); }

// The kinds a query field is reduced to. ExportAdoQueryToExcel switches on them, so a new value
// needs its own case there or its cells stay empty.
enum class Tipo { Data, Dinheiro, Decimal, Inteiro, Logico, Texto };

// Flags are small integers in our schema (named fl...); a sheet shows them
// as Sim/Não like any other Boolean.
bool nomeDeFlag(const QString& campo) {
    // "flAtivo" passes, "flauta" fails on its lower-case third letter, and "fl" fails on the size
    // test, which also keeps at(2) inside the text. The comparison is case-sensitive.
    return campo.size() > 2 && campo.startsWith(QLatin1String("fl")) && campo.at(2).isUpper();
}

// Goes by the declared column kind first and by the value only when the kind is Unknown. It runs
// once per cell, so a column of Unknown kind can change its type from one row to the next. campo
// is the name given in the column list and serves only the flag test.
Tipo tipoDe(const db::Field& f, const QString& campo) {
    switch (f.kind()) {
    case db::ColumnKind::Date:
    case db::ColumnKind::DateTime: return Tipo::Data;
    case db::ColumnKind::Numeric: return Tipo::Dinheiro;
    case db::ColumnKind::Float: return Tipo::Decimal;
    case db::ColumnKind::Bool: return Tipo::Logico;
    case db::ColumnKind::Integer: return nomeDeFlag(campo) ? Tipo::Logico : Tipo::Inteiro;
    case db::ColumnKind::Unknown: {
        // Computed columns carry no declared type on SQLite: go by the value.
        // Decimal values there are sums and products of amounts (PostgreSQL
        // gives them as NUMERIC), so they take the money format.
        const QVariant v = f.Value();
        switch (v.typeId()) {
        case QMetaType::Double: return Tipo::Dinheiro;
        case QMetaType::QDate:
        case QMetaType::QDateTime: return Tipo::Data;
        case QMetaType::Bool: return Tipo::Logico;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return nomeDeFlag(campo) ? Tipo::Logico : Tipo::Inteiro;
        // canConvert asks whether the type can become an int, not whether this value does, so a
        // flag that arrives as text still counts as a Boolean. Without a flag name the value is
        // written as text.
        default: return nomeDeFlag(campo) && v.canConvert<int>() ? Tipo::Logico : Tipo::Texto;
        }
    }
    default: return Tipo::Texto;
    }
}

} // namespace

void TGeralExcel::AddCabecalhoExcel(int Linha, int Coluna, const QVariant& Conteudo,
                                    excel::Worksheet& Planilha) {
    Planilha.setValue(Linha, Coluna, Conteudo);
    // The style is held by reference, so the assignments below act on the cell directly and
    // nothing has to be written back.
    excel::Style& s = Planilha.style(Linha, Coluna);
    s.fontSize = 10;
    s.bold = true;
    s.fontColor = excel::colorFromBgr(CorBranca);
    // CorSistema is assigned as it is, while the integer colour constants have to go through
    // colorFromBgr first.
    s.fill = geral().CorSistema;
}

namespace {
// The format a body cell takes from what it holds; empty for Excel's general one.
QString formatoDoConteudo(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return TGeralExcel::FormatoInteiro;
    case QMetaType::Double:
    // The empty format makes AddConteudoExcel clear the cell's number format. The whole-number
    // format "0" would show 2.5 without its fraction.
    case QMetaType::Float: return {};
    case QMetaType::QDate: return TGeralExcel::FormatoData;
    case QMetaType::QDateTime: return TGeralExcel::FormatoDataHora;
    // Whatever is not listed ends here, a Boolean and an empty QVariant included.
    default: return TGeralExcel::FormatoTexto;
    }
}
} // namespace

void TGeralExcel::AddConteudoExcel(int Linha, int Coluna, const QVariant& Conteudo, bool Dinheiro,
                                   excel::Worksheet& Planilha) {
    // Dinheiro wins over the content's own type: a whole number passed with it set takes the money
    // format, not "0".
    AddConteudoExcel(Linha, Coluna, Conteudo,
                     Dinheiro ? FormatoDinheiro : formatoDoConteudo(Conteudo), Planilha);
}

void TGeralExcel::AddConteudoExcel(int Linha, int Coluna, const QVariant& Conteudo,
                                   const QString& FormatoLocal, excel::Worksheet& Planilha) {
    excel::Style& s = Planilha.style(Linha, Coluna);
    // An empty format resets the style's format instead of storing an empty text, so a cell
    // written a second time does not keep its earlier format.
    if (FormatoLocal.isEmpty())
        s.numberFormat.reset();
    else
        s.numberFormat = formatoExcel(FormatoLocal);
    Planilha.setValue(Linha, Coluna, Conteudo);
    s.fontSize = 9;
    // The banding follows the sheet's row number, not the record's: with a heading in row 1 the
    // first record is in row 2 and grey, with a heading in row 4 it is in row 5 and white.
    s.fill = excel::colorFromBgr(Linha % 2 == 1 ? CorBranca : CorCinzaClaro);
}

void TGeralExcel::AddRodapeExcel(int Linha, int Coluna, const QVariant& Conteudo, bool Dinheiro,
                                 bool flFormula, excel::Worksheet& Planilha) {
    // With flFormula the content's text form is handed over as the formula, so Conteudo must
    // convert to a string.
    if (flFormula)
        Planilha.setFormula(Linha, Coluna, Conteudo.toString());
    else
        Planilha.setValue(Linha, Coluna, Conteudo);
    excel::Style& s = Planilha.style(Linha, Coluna);
    s.fontSize = 10;
    s.bold = true;
    s.fontColor = excel::colorFromBgr(CorBranca);
    s.fill = geral().CorSistema;
    // Without Dinheiro the number format is not touched, so one already set on the cell stays.
    if (Dinheiro) s.numberFormat = formatoExcel(FormatoDinheiro);
}

void TGeralExcel::ExportAdoQueryToExcel(int Linha, int Coluna, db::Query& AQuery,
                                        const QList<TColumnExcel>& AColunas,
                                        excel::Worksheet& Worksheet) {
    for (int i = 0; i < AColunas.size(); ++i)
        AddCabecalhoExcel(Linha, Coluna + i, AColunas[i].AliasName, Worksheet);
    // Rewinds first, so rows the caller has already passed are exported too. The query is left at
    // its end, and one without records gives the headings alone.
    AQuery.First();
    int linha = Linha + 1;
    while (!AQuery.Eof()) {
        for (int i = 0; i < AColunas.size(); ++i) {
            // The rows stand under their headings, from the same column.
            const int coluna = Coluna + i;
            // The names are looked up only while a record is being written: a wrong FieldName
            // raises after the headings are already in the sheet.
            const db::Field f = AQuery.FieldByName(AColunas[i].FieldName);
            excel::Style& s = Worksheet.style(linha, coluna);
            s.fontSize = 9;
            s.fill = excel::colorFromBgr(linha % 2 == 1 ? CorBranca : CorCinzaClaro);
            switch (tipoDe(f, AColunas[i].FieldName)) {
            case Tipo::Data:
                // Dates with and without a time share this format; the value keeps its time, but
                // the cell shows only the day.
                s.numberFormat = formatoExcel(FormatoData);
                // An empty date stays an empty cell (not 30/12/1899).
                Worksheet.setValue(linha, coluna,
                                   f.IsNull() ? QVariant() : QVariant(f.AsDateTime()));
                break;
            case Tipo::Dinheiro:
                Worksheet.setValue(linha, coluna, f.AsFloat());
                s.numberFormat = formatoExcel(FormatoDinheiro);
                break;
            // The value itself is rounded, not just its display, so totals in the sheet add the
            // figures the reader sees: 1234.5678 becomes 123456.78, then 123457, then 1234.57.
            case Tipo::Decimal:
                // Halves go to the even neighbour.
                Worksheet.setValue(linha, coluna, std::nearbyint(f.AsFloat() * 100.0) / 100.0);
                s.numberFormat = formatoExcel(FormatoDecimal);
                break;
            case Tipo::Inteiro:
                // Counts and quantities stay numbers the sheet can add up.
                s.numberFormat = formatoExcel(FormatoInteiro);
                // A null goes in as an empty QVariant, so the cell does not count as a zero in the
                // sheet.
                Worksheet.setValue(linha, coluna,
                                   f.IsNull() ? QVariant() : QVariant(f.AsLargeInt()));
                break;
            case Tipo::Logico:
                Worksheet.setValue(linha, coluna,
                                   f.AsBoolean() ? QStringLiteral("Sim") : QStringLiteral("Não"));
                break;
            case Tipo::Texto:
                // The text format keeps codes such as "00123" from being treated as numbers when
                // the cell is edited in Excel.
                s.numberFormat = formatoExcel(FormatoTexto);
                Worksheet.setValue(linha, coluna, f.AsString());
                break;
            }
        }
        AQuery.Next();
        ++linha;
    }
    // Has to come after the last row, because the widths depend on what the columns hold.
    Worksheet.autoFitColumns();
}

QString TGeralExcel::MostraExcel(const excel::Workbook& Pasta, const QString& Nome) {
    // PastaTemporaria must end in a separator, since "Planilhas/" is appended directly: "C:/Temp"
    // would give "C:/TempPlanilhas/". The fallback adds its own slash.
    QString base = geral().PastaTemporaria;
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/');
    const QString pasta = base + QStringLiteral("Planilhas/");
    // Creates missing parent folders too and is content when the folder exists.
    QDir().mkpath(pasta);
    QString nome = Nome;
    // \w covers only ASCII letters, digits and the underscore here, so "Relatório 1/2" becomes
    // "Relat_rio 1_2". Slashes and points are replaced as well, which keeps the name from changing
    // the folder or the extension.
    nome.replace(QRegularExpression(QStringLiteral("[^\\w\\- ]")), QStringLiteral("_"));
    if (nome.trimmed().isEmpty()) nome = QStringLiteral("Planilha");
    // The time down to the millisecond gives successive exports different names, so a new one does
    // not collide with a workbook still open in the spreadsheet program.
    const QString arquivo =
            pasta + nome + QLatin1Char('_') +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) +
            QStringLiteral(".xlsx");
    Pasta.save(arquivo);
    // The workbook is done whether or not a program shows it: without one
    // the user is told where it is, as a notice, not as an error.
    if (!excel::openFile(arquivo))
        geral().MSG_OK(QStringLiteral("A planilha foi gravada em:\r%1\r\rNão há neste computador "
                                      "um programa de planilhas "
                                      "que a abra. Abra esse arquivo num computador que tenha um, "
                                      "ou instale um programa "
                                      "de planilhas neste.")
                               .arg(QDir::toNativeSeparators(arquivo)));
    return arquivo;
}

// ------------------------------------------------------------------ serialisation

namespace {

// "0.00": two decimals, halves away from zero, on the value's exact decimal
// expansion (2.675, stored as 2.67499..., gives 2.67; 0.125 gives 0.13).
QString duasCasas(double v) {
    // v must be finite, because "inf" and "nan" have no point to split at; serializa filters them
    // out before calling.
    const bool negativo = v < 0;
    const QString s = QString::number(std::fabs(v), 'f', 17);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // The digits without the point, at least three of them: 2.675 gives "267" and 0.125 gives
    // "012".
    QString digitos = s.left(dot) + s.mid(dot + 1, 2);
    // This is the third decimal; it exists because the number was written with 17.
    if (s.at(dot + 3) >= QLatin1Char('5')) {
        // Adds one to the last digit and carries through nines. 9.996 starts as "999", turns into
        // "000", gets a 1 in front and comes out as "10.00".
        qsizetype i = digitos.size() - 1;
        while (i >= 0) {
            if (digitos[i] == QLatin1Char('9')) {
                digitos[i] = QLatin1Char('0');
                --i;
            } else {
                digitos[i] = QChar(digitos[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) digitos.prepend(QLatin1Char('1'));
    }
    QString out = digitos.left(digitos.size() - 2) + QLatin1Char('.') + digitos.right(2);
    // A small negative such as -0.001 rounds to "0.00" and is given no minus.
    if (negativo && out != QLatin1String("0.00")) out.prepend(QLatin1Char('-'));
    return out;
}

QString texto(const QMetaProperty& p, const QVariant& v) {
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        const int n = v.toInt();
        // A flag value can combine several names, which Qt joins with "|". A plain enumeration
        // value without a name falls back to its number below.
        if (e.isFlag()) return QString::fromLatin1(e.valueToKeys(n));
        const char* key = e.valueToKey(n);
        return key ? QString::fromLatin1(key) : QString::number(n);
    }
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight is written as a date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    // A type without a string form gives an empty text here, which makes serializa leave the
    // property out.
    default: return v.toString();
    }
}

// Shared by both ObjectToString overloads: read hides whether the property belongs to a QObject or
// a gadget, and first is the index of the first property to write.
StringList serializa(const QMetaObject& meta, int first,
                     const std::function<QVariant(const QMetaProperty&)>& read) {
    StringList out;
    for (int i = first; i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (!p.isReadable()) continue;
        const QVariant v = read(p);
        // The declared type of the property decides, not the type of the value: a double held in a
        // property declared as QVariant goes through texto and is not rounded.
        const int type = p.metaType().id();
        QString linha;
        if (!p.isEnumType() && (type == QMetaType::Double || type == QMetaType::Float)) {
            const double d = v.toDouble();
            if (!std::isfinite(d)) continue;
            // A negative whole number is the "not informed" mark of the fiscal classes.
            if (d < 0 && std::floor(d) == d) continue;
            linha = QString::fromLatin1(p.name()) + QLatin1Char('=') +
                    duasCasas(d).replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            // Integers take this branch, so a whole-number property of -1 is written, while a
            // floating one of -1 is dropped above.
            const QString t = texto(p, v).trimmed();
            if (t.isEmpty()) continue;
            linha = QString::fromLatin1(p.name()) + QLatin1Char('=') + t;
        }
        out.Add(linha.trimmed());
    }
    return out;
}

} // namespace

StringList TGeralExcel::ObjectToString(const QObject* Obj) {
    // metaObject() is virtual, so the properties of the object's actual class are written even
    // though it comes in as a QObject.
    if (!Obj) return {};
    // QObject's own objectName is no property of the document.
    return serializa(*Obj->metaObject(), QObject::staticMetaObject.propertyCount(),
                     [Obj](const QMetaProperty& p) { return p.read(Obj); });
}

StringList TGeralExcel::ObjectToString(const void* Gadget, const QMetaObject& Meta) {
    if (!Gadget) return {};
    // Nothing checks that Gadget points to an object of the type Meta describes; the template
    // overload in the header pairs the two correctly. It starts at 0 because a gadget has no
    // QObject properties to skip.
    return serializa(Meta, 0, [Gadget](const QMetaProperty& p) { return p.readOnGadget(Gadget); });
}

// ------------------------------------------------------------------ XML

QVariant TGeralExcel::ConsultaXML(const QString& Pai, const QString& Filho, const QByteArray& xml,
                                  int Formato) {
    auto naoEncontrado = [&] {
        return ivelo::Exception(
                QStringLiteral("Elemento \"%1\" não encontrado em \"%2\"").arg(Filho, Pai),
                QStringLiteral("EXMLDocError"));
    };
    // Accepts the name with or without its namespace prefix, so "nota" finds <x:nota> as well.
    auto igual = [](const QXmlStreamReader& r, const QString& nome) {
        return r.name() == nome || r.qualifiedName() == nome;
    };

    QXmlStreamReader r(xml);
    // depth counts the open elements, the document element being 1. paiDepth stays -1 until Pai is
    // open and then marks the level whose children may match.
    int depth = 0, paiDepth = -1;
    bool paiVisto = false, achou = false;
    QString texto;
    while (!r.atEnd() && !achou) {
        r.readNext();
        // A DTD stands before the document element, so it is refused before any content has been
        // read.
        if (r.tokenType() == QXmlStreamReader::DTD)
            throw ivelo::Exception(QStringLiteral("Documento XML com DTD não é aceito"),
                                   QStringLiteral("EXMLDocError"));
        if (r.isStartElement()) {
            ++depth;
            // Depth 1 or 2 limits Pai to the document element or a direct child of it. With Pai
            // "nota" and Filho "numero",
            // <nota><item><numero>1</numero></item><numero>2</numero></nota> gives "2": the first
            // numero is at depth 3, not 2.
            if (paiDepth < 0 && !paiVisto && depth <= 2 && igual(r, Pai)) {
                paiDepth = depth;
                paiVisto = true;
            } else if (paiDepth > 0 && depth == paiDepth + 1 && igual(r, Filho)) {
                // Reads through Filho's own end tag, including text nested in child elements.
                // depth is not lowered for it, which does no harm because the loop ends here.
                texto = r.readElementText(QXmlStreamReader::IncludeChildElements);
                achou = true;
            }
        } else if (r.isEndElement()) {
            if (depth == paiDepth) break; // only the first Pai counts
            --depth;
        }
    }
    // Checked before the missing-element error, so a malformed document is reported as such.
    // Reading stops at the first match, so what follows Filho is not examined.
    if (r.hasError() && !achou)
        throw ivelo::Exception(QStringLiteral("XML inválido: %1").arg(r.errorString()),
                               QStringLiteral("EXMLDocError"));
    if (!achou) throw naoEncontrado();

    // The plain text goes back with its blanks; only the numeric formats trim it.
    if (Formato != 3 && Formato != 5) return texto;
    QString valor = texto.trimmed();
    const qsizetype ponto = valor.indexOf(QLatin1Char('.'));
    // Only the first point is changed: "12.50" becomes "12,50", which the Brazilian locale reads
    // as 12.5.
    if (ponto >= 0) valor[ponto] = QLatin1Char(',');
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    bool ok = false;
    if (Formato == 3) {
        const int n = br.toInt(valor, &ok);
        // A decimal part is refused even when it is zero: "10.00" has become "10,00", which toInt
        // does not take.
        if (!ok || valor.contains(QLatin1Char('.')))
            throw ivelo::Exception(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto),
                                   QStringLiteral("EConvertError"));
        return n;
    }
    const double d = br.toDouble(valor, &ok);
    if (!ok)
        throw ivelo::Exception(QStringLiteral("'%1' não é um valor numérico válido").arg(texto),
                               QStringLiteral("EConvertError"));
    return d;
}
