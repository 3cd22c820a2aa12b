/*
 * Turns the text lines of the report into customer blocks with typed instalments, and collects
 * each line it refuses with a reason. LeRelatorioDebitos walks the lines once, keeping one block
 * open at a time. It sorts each line into end of block, customer, outside or furniture, and treats
 * the rest as instalments. For those, ReconheceParcela finds the first column layout that fits and
 * copies the texts, then converte reads them as key, money and dates. The layout tables are data:
 * the order of their rows is part of the logic, because several rows can accept the same line.
 */
#include "RelatorioDebitos.h"
#include "core/GeralFormatacao.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <vector>

namespace debitos {

namespace {

// Where a field comes from, written as in the report's description:
//   "12"       column 12
//   "20/19/-"  the first of the columns that is not empty ("-" adds nothing)
//   "18?28"    column 18 when it holds a date, else column 28
//   "19?18?"   column 19 when it holds a date, else column 18 when it holds one
//   "-"        nothing
struct Origem {
    // Columns in order of preference: le stops at the first that qualifies.
    std::vector<int> colunas;
    // True when the text had a "?": a column then qualifies by holding a date, not merely by being
    // filled.
    bool porData = false;
    // 0 stands for no fallback, so le gives empty text when none of the date columns qualifies.
    int senao = 0; // "a?b": b taken as it is
};

// Parses the notation above. A text uses either "?" or "/", not both: the "?" form is tested first
// and its parts are read as plain numbers. "25/-" ends up the same as "25", and "-" alone leaves
// no columns, which le answers with empty text.
Origem origem(const char* texto) {
    Origem o;
    const QString t = QString::fromLatin1(texto);
    if (t == QLatin1String("-")) return o;
    if (t.contains(QLatin1Char('?'))) {
        o.porData = true;
        const QStringList partes = t.split(QLatin1Char('?'));
        // "18?28" splits into "18" and "28", giving colunas {18} and senao 28. "19?18?" splits
        // into "19", "18" and an empty last part, which is skipped, giving colunas {19, 18} and
        // senao 0.
        for (qsizetype i = 0; i < partes.size(); ++i) {
            if (partes[i].isEmpty()) continue;
            // The last part without its own "?" is taken whatever it holds.
            if (i == partes.size() - 1)
                o.senao = partes[i].toInt();
            else
                o.colunas.push_back(partes[i].toInt());
        }
        return o;
    }
    for (const QString& p : t.split(QLatin1Char('/')))
        if (p != QLatin1String("-")) o.colunas.push_back(p.toInt());
    return o;
}

// One row of the tables: datas and inteiro decide whether a line has this shape, and the Origem
// members say where its values are then read. The two are separate, so a line can pass the tests
// and still be refused by converte for a value that does not read.
struct Layout {
    // Goes into TFaturaCliente::Layout, so that a refusal can name the row that recognised the
    // line.
    int numero;
    std::vector<int> datas; // columns that must hold a date, in order
    int inteiro;            // column that must hold an integer (0: none)
    Origem valor, documento, movimento, venda, vencimento, chave;
};

// Lets the tables be written as plain rows: the source texts are parsed here, once per row, rather
// than for each line of the report.
Layout layout(int n, std::vector<int> datas, int inteiro, const char* valor, const char* documento,
              const char* movimento, const char* venda, const char* vencimento, const char* chave) {
    return {n,
            std::move(datas),
            inteiro,
            origem(valor),
            origem(documento),
            origem(movimento),
            origem(venda),
            origem(vencimento),
            origem(chave)};
}

// Customer lines: the due date, then the sale date must be dates.
const std::vector<Layout>& layoutsCliente() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order matters: a line with dates in columns 20, 27 and 28 satisfies rows 1
    // and 2, and row 1 takes it. Moving a row, or adding one higher up, can change how lines that
    // are already accepted are read.
    static const std::vector<Layout> l{
            layout(1, {20, 27}, 0, "12", "21", "26", "27", "20", "37"),
            layout(2, {20, 28}, 0, "13", "22", "27", "28", "20", "38/39"),
            layout(3, {21, 29}, 0, "13", "22", "28", "29", "21", "38/39"),
            layout(4, {19, 26}, 0, "12", "20", "25", "26", "19", "36"),
            layout(5, {19, 27}, 0, "12", "20", "25", "27", "19", "37"),
            layout(6, {18, 27}, 0, "11", "19", "25/26", "27", "18", "38/37/36"),
            layout(7, {18, 26}, 0, "11", "20/19", "25", "26", "18", "37/36/35"),
            layout(8, {18, 28}, 0, "11", "19", "25", "28", "18", "38"),
            layout(9, {18, 25}, 0, "11", "19", "24", "25", "18", "34/35/36"),
            layout(10, {13, 22}, 0, "9", "14", "19", "22", "13", "26/27"),
            layout(11, {14, 21}, 0, "10/9", "15/16", "20", "21", "14", "25/26"),
            layout(12, {14, 20}, 0, "10/9", "15", "-", "20", "14", "24/25"),
            layout(13, {15, 21}, 0, "11", "16", "-", "21", "15", "26"),
            layout(14, {15, 22}, 0, "11", "16", "21", "22", "15", "27"),
            layout(15, {15, 23}, 0, "11", "16", "21", "23", "15", "28"),
            layout(16, {14, 23}, 0, "9", "15", "20", "23", "14", "27/26"),
            layout(17, {14, 22}, 0, "10/9", "15/16", "20", "22", "14", "26/27"),
            layout(18, {16, 23}, 0, "12", "18/17", "22", "23", "16", "27/28"),
            layout(19, {16, 24}, 0, "12", "18/17", "22", "24", "16", "28/29"),
            layout(20, {16, 25}, 0, "12", "17/18", "22/23", "25", "16", "29/30"),
            layout(21, {16, 22}, 0, "12", "17/18", "-", "22", "16", "26/27"),
            layout(22, {13, 19}, 0, "9", "15/14", "-", "19", "13", "24/23/22"),
            layout(23, {13, 20}, 0, "9", "15/14", "19", "20", "13", "26/25/24"),
            layout(24, {12, 18}, 0, "9", "15/14", "19", "18", "12", "23/22"),
            layout(25, {13, 21}, 0, "9", "15/14", "19", "21", "13", "25/26"),
            layout(26, {17, 25}, 0, "13/12", "19", "24", "25", "17", "30"),
            layout(27, {17, 24}, 0, "13", "19", "23", "24", "17", "29/28"),
            layout(28, {21, 30}, 0, "13", "22", "29", "30", "21", "40"),
    };
    return l;
}

// Continuation lines: the sale date (and for the last ones the due date and
// an integer key) must be there.
const std::vector<Layout>& layoutsContinuacao() {
    // Many of these rows test a single date, so they accept far more than the customer rows and
    // depend even more on their order. With dates in columns 14 and 15 and in none of the columns
    // tested before them, row 33 takes the line and row 34 is not tried.
    static const std::vector<Layout> l{
            layout(29, {28}, 0, "11/13", "21/20/19", "-", "28", "18?28", "38/37"),
            layout(30, {27}, 0, "12/11", "20/19", "25/-", "27", "18?19", "38/37/36"),
            layout(31, {26}, 0, "11", "20/19", "25/-", "26", "19?18?", "38/37/36/35"),
            layout(32, {29}, 0, "13", "22", "28", "29", "21", "39/38"),
            layout(33, {15}, 0, "1", "4", "12", "15", "6", "19"),
            layout(34, {14}, 0, "1", "6/7", "11/12", "14", "5/6", "18/19"),
            layout(35, {12}, 0, "1", "7/6", "11", "12", "5?6", "17/16/14"),
            layout(36, {13}, 0, "1", "7/6", "11/12", "13", "5?6", "26/18/17"),
            layout(37, {11}, 0, "1", "6/7", "-", "11", "5", "16/15"),
            layout(38, {10}, 0, "1", "6", "-", "10", "5?4", "16/15/14"),
            layout(39, {18, 26}, 0, "11", "19", "25/-", "26", "18", "37/36/35/34"),
            layout(40, {18, 25}, 0, "11", "19/20", "24", "25", "18", "37/36/35/34"),
            layout(41, {18, 28}, 39, "11", "19/20", "-", "28", "18", "39"),
            layout(42, {18}, 37, "11", "19/20", "25", "28/27", "18", "37"),
            layout(43, {18}, 38, "11", "20/19", "25/-", "27/26", "18", "38"),
            layout(44, {18}, 36, "11", "20/19", "25", "26", "18", "36"),
            layout(45, {18}, 35, "11", "20/19", "25", "26", "18", "35"),
    };
    return l;
}

// "Holds a date" as the report's columns are tested: a date and not a whole
// number; empty text is no date.
bool ehData(const QString& t) {
    // Empty text is ruled out here, before the validator is asked.
    return !t.isEmpty() && TGeralFormatacao::ValidaDataImportacao(t, true);
}

// Picks the text of one field. The fallback column is returned without a date test, so with "5?6"
// a line without a date in column 5 yields whatever column 6 holds, and converte refuses it later
// if that is no date.
QString le(const importacao::Colunas& c, const Origem& o) {
    if (o.porData) {
        for (int col : o.colunas)
            if (ehData(c[col])) return c[col];
        return o.senao > 0 ? c[o.senao] : QString();
    }
    for (int col : o.colunas)
        if (!c[col].isEmpty()) return c[col];
    return {};
}

// The comparison is case-sensitive and finds the text anywhere in the line. The literals are
// decoded as UTF-8 because some carry accents, as "Seleção:" does; read as Latin-1 they would not
// match.
bool contemAlgum(const QString& linha, std::initializer_list<const char*> textos) {
    for (const char* t : textos)
        if (linha.contains(QString::fromUtf8(t))) return true;
    return false;
}

// The first "n/t" of a document number.
QString referencia(const QString& documento) {
    // The digits are optional on both sides of the slash. "1023-2/5" gives "2/5", since the "-"
    // cuts off the digits before it, and a lone "/" gives "/". A document with no slash leaves the
    // reference empty, which is no error.
    static const QRegularExpression re(QStringLiteral("(\\d*\\/\\d*)"));
    const QRegularExpressionMatch m = re.match(documento);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The values of a recognised line; the reason when one does not read.
QString converte(TFaturaCliente& f, const QString& chave) {
    // An empty result means success. The checks stop at the first failure, so a line is refused
    // with one reason even if several values are bad, and f is then only partly filled; the caller
    // drops it.
    const std::optional<qint64> k = importacao::LeInteiro(chave);
    if (!k)
        return chave.trimmed().isEmpty()
                       ? QStringLiteral("sem a chave que ordena as parcelas")
                       : QStringLiteral("chave \"%1\" não é um número").arg(chave.trimmed());
    // The key matters beyond this line: LeRelatorioDebitos refuses a repeated one and sorts the
    // block by it.
    f.Chave = *k;
    const std::optional<Currency> v = importacao::LeMoeda(f.Valor);
    if (!v) return QStringLiteral("valor \"%1\" inválido").arg(f.Valor.trimmed());
    f.vlFatura = *v;
    const std::optional<QDate> venda = importacao::LeData(f.DataVenda);
    if (!venda) return QStringLiteral("data da venda \"%1\" inválida").arg(f.DataVenda.trimmed());
    f.dtVenda = *venda;
    const std::optional<QDate> venc = importacao::LeData(f.DataVencimento);
    if (!venc)
        return QStringLiteral("data de vencimento \"%1\" inválida").arg(f.DataVencimento.trimmed());
    f.dtVencimento = *venc;
    // An empty movement is accepted, as some layouts have no column for it. Text that is there
    // must read as a number by the same rule CodigoMovimento applies for others.
    if (!f.Movimento.trimmed().isEmpty() && !CodigoMovimento(f.Movimento))
        return QStringLiteral("movimento \"%1\" não é um número").arg(f.Movimento.trimmed());
    f.cdReferencia = referencia(f.Documento);
    return {};
}

} // namespace

// Counts accepted instalments only, since refused lines never enter a block.
int TRelatorioDebitos::Parcelas() const {
    int n = 0;
    for (const TBlocoCliente& b : Blocos) n += static_cast<int>(b.Faturas.size());
    return n;
}

bool FimDeBloco(const QString& linha) { return linha.contains(QStringLiteral("SubTotal:")); }

// A "-" in the first column marks a customer. The excluded texts matter because this test runs
// before Mobilia: a page heading with a dash in its first column would otherwise close the open
// block and start a false customer.
bool LinhaDeCliente(const importacao::Colunas& c) {
    const QString col1 = c[1];
    return col1.contains(QLatin1Char('-')) &&
           !contemAlgum(col1, {"DEXMORA-DESCONTOFOLH", "Morvek", "Seleção:"});
}

// Judges the raw line, not its columns. LeRelatorioDebitos asks it only about lines that are not
// customer lines and lie inside a block, so a customer line is kept even when it contains one of
// these marks.
bool Mobilia(const QString& linha) {
    if (linha.trimmed().isEmpty()) return true;
    if (contemAlgum(linha, {"Emissão", "Pág", "Módulo", "Morvek Gerenciador - Versão", "DEXMORA",
                            "Soluções", "Lojas:"}))
        return true;
    // A run of 38 separators means 37 empty columns in a row; a longer run contains one of 38 and
    // counts too.
    return linha.contains(QString(38, QLatin1Char(';'))) ||
           linha.contains(QStringLiteral("\"\"") + QString(35, QLatin1Char(';')));
}

// Only the first "-" goes: "4512-3" becomes 45123. Empty text has no dash to remove and reaches
// LeInteiro as it is.
std::optional<qint64> CodigoMovimento(const QString& movimento) {
    QString t = movimento.trimmed();
    const qsizetype traco = t.indexOf(QLatin1Char('-'));
    if (traco >= 0) t.remove(traco, 1);
    return importacao::LeInteiro(t);
}

int ReconheceParcela(const importacao::Colunas& c, bool linhaCliente, TFaturaCliente& f) {
    for (const Layout& l : linhaCliente ? layoutsCliente() : layoutsContinuacao()) {
        // all_of is true for an empty list, so a row with neither date columns nor an integer
        // column would accept any line and hide the rows after it.
        const bool datas = std::all_of(l.datas.begin(), l.datas.end(),
                                       [&c](int col) { return ehData(c[col]); });
        if (!datas) continue;
        if (l.inteiro > 0 && !importacao::LeInteiro(c[l.inteiro])) continue;
        // From here the row is settled, and f receives texts only. A source that finds nothing
        // leaves its text empty, and no later row is tried to make up for it.
        f.Valor = le(c, l.valor);
        f.Documento = le(c, l.documento);
        f.Movimento = le(c, l.movimento);
        f.DataVenda = le(c, l.venda);
        f.DataVencimento = le(c, l.vencimento);
        f.TextoChave = le(c, l.chave);
        f.Layout = l.numero;
        return l.numero;
    }
    return 0;
}

TRelatorioDebitos LeRelatorioDebitos(const QStringList& linhas) {
    TRelatorioDebitos r;
    // Counts the lines of the whole input, ignored and refused ones included.
    r.Lidas = static_cast<int>(linhas.size());
    // The open block; a customer line whose code does not read opens a
    // "refused" block, so its instalments are refused with it instead of
    // joining the customer before.
    std::optional<TBlocoCliente> bloco;
    // Never set while bloco holds a value: fecha clears both before either is set. Both unset
    // means the line lies outside any block.
    int clienteRecusado = 0;   // line of the refused customer whose block is open
    QHash<qint64, int> chaves; // key -> line, in the open block

    const auto recusa = [&r](int linha, const QString& texto, const QString& motivo) {
        r.Recusadas.append({linha, texto, motivo});
    };
    // Closes whichever kind of block is open and does nothing harmful when there is none. A
    // customer none of whose lines was accepted is still appended, with an empty Faturas. Clearing
    // chaves lets the next customer use the same keys again.
    const auto fecha = [&](int linha) {
        if (bloco) {
            bloco->UltimaLinha = linha;
            // std::sort does not keep the order of equal elements, which is no matter here:
            // repeated keys were refused, so no two instalments of a block compare equal.
            std::sort(bloco->Faturas.begin(), bloco->Faturas.end(),
                      [](const TFaturaCliente& a, const TFaturaCliente& b) {
                          return a.Chave < b.Chave;
                      });
            r.Blocos.append(std::move(*bloco));
        }
        bloco.reset();
        clienteRecusado = 0;
        chaves.clear();
    };

    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const int numero = static_cast<int>(i) + 1;
        const QString& texto = linhas[i];
        // Tested before the line is split, so an end line is not taken for a customer even if its
        // first column has a dash.
        if (FimDeBloco(texto)) {
            // A block's end line carries no instalment.
            ++r.Ignoradas;
            fecha(numero);
            continue;
        }
        const importacao::Colunas c(texto, QLatin1Char(';'));
        const bool cliente = LinhaDeCliente(c);
        if (cliente) {
            // A new customer closes the block still open under its own customer.
            fecha(numero - 1);
            QString cd = c[1];
            // LinhaDeCliente has found a "-" in this column, so indexOf cannot return -1. "1024-7"
            // becomes 10247.
            cd.remove(cd.indexOf(QLatin1Char('-')), 1);
            const std::optional<qint64> codigo = importacao::LeInteiro(cd);
            if (!codigo) {
                recusa(numero, texto,
                       QStringLiteral("código do cliente \"%1\" não é um número")
                               .arg(c[1].trimmed()));
                clienteRecusado = numero;
                continue;
            }
            // No continue here: the customer line goes on to the steps below, as it also carries
            // an instalment. If that one is refused the block stays open, and the lines after it
            // still join this customer.
            bloco = TBlocoCliente{};
            bloco->CodigoCliente = *codigo;
            bloco->Linha = numero;
        } else if (!bloco && clienteRecusado == 0) {
            ++r.Ignoradas; // outside any block
            continue;
        } else if (Mobilia(texto)) {
            ++r.Ignoradas;
            continue;
        }
        // Furniture was dropped above, so page headers inside a refused block are not reported as
        // refused instalments.
        if (clienteRecusado > 0) {
            recusa(numero, texto,
                   QStringLiteral("parcela do cliente recusado na linha %1").arg(clienteRecusado));
            continue;
        }
        TFaturaCliente f;
        // Written from the parsed number, so it has lost the dash of the report: "10247", not
        // "1024-7".
        f.CodigoCliente = QString::number(bloco->CodigoCliente);
        f.Linha = numero;
        if (ReconheceParcela(c, cliente, f) == 0) {
            recusa(numero, texto, QStringLiteral("nenhum leiaute de parcela reconhece a linha"));
            continue;
        }
        if (const QString motivo = converte(f, f.TextoChave); !motivo.isEmpty()) {
            recusa(numero, texto, QStringLiteral("leiaute %1: %2").arg(f.Layout).arg(motivo));
            continue;
        }
        if (const auto outra = chaves.constFind(f.Chave); outra != chaves.constEnd()) {
            recusa(numero, texto,
                   QStringLiteral("chave %1 repetida no bloco (linha %2)")
                           .arg(f.Chave)
                           .arg(*outra));
            continue;
        }
        // Recorded only once the line has passed each check, so a refused line does not reserve
        // its key.
        chaves.insert(f.Chave, numero);
        bloco->Faturas.append(f);
    }
    // A report that ends inside a block: its customer still gets it.
    fecha(static_cast<int>(linhas.size()));
    return r;
}

} // namespace debitos
