/*
 * Lays out four query results as the four sheets of the sales map workbook. Planilha creates the
 * sheets and gives each dataset, wrapped in a Leitor, to the function that draws its sheet; that
 * function writes through a Folha, which knows the sheet and the table's width. Leitor finds
 * fields by name and rounds money, and Folha handles cells and styles, so the drawing functions
 * mostly decide rows and columns. Row positions are counted by hand from PrimeiraLinha, and the
 * totals are read from the last data row instead of being summed here.
 */
#include "PlanilhaMapaVendas.h"
#include "core/Local.h"

using namespace Qt::StringLiterals;

namespace mapavendas {

namespace {

// Tables start below the heading and one empty row.
constexpr int PrimeiraLinha = 7;

// In the column order linhaPlano writes; change both together.
const QStringList TitulosPlano{u"Plano de Pagamento"_s, u"Qt. Vendas"_s, u"Valor"_s,
                               u"Percentual"_s};
// In the column order of linhasForma without its key column; analiticoForma puts the model's name
// in front for the eighth.
const QStringList TitulosForma{u"Forma de Pagamento"_s, u"Vendas Ativas"_s,   u"Valor Ativo"_s,
                               u"Ativo(%)"_s,           u"Vendas Inativas"_s, u"Valor Inativo"_s,
                               u"Inativo(%)"_s};

// One dataset read by field name, whatever case the engine gave its columns.
class Leitor {
public:
    // Keeps a reference, so the dataset must outlive the reader.
    explicit Leitor(const report::DataSource& ds) : m_ds(ds) {}
    int linhas() const { return m_ds.rowCount(); }
    report::Value valor(int linha, const QString& campo) const {
        // A missing column raises an exception naming the field, so a renamed query column stops
        // the export instead of leaving blank cells.
        const int c = m_ds.columnIndex(campo);
        if (c < 0)
            throw ivelo::Exception(
                    u"O campo %1 não existe nos dados do mapa de vendas."_s.arg(campo));
        return m_ds.value(linha, c);
    }
    QString texto(int linha, const QString& campo) const { return valor(linha, campo).toText(); }
    qint64 inteiro(int linha, const QString& campo) const { return valor(linha, campo).toInt(); }
    Currency dinheiro(int linha, const QString& campo) const {
        return valor(linha, campo).toMoney().roundedToCents();
    }
    // A count: a number the sheet can add up.
    QVariant contagem(int linha, const QString& campo) const { return inteiro(linha, campo); }
    // A percentage of the dataset (45,30 for 45,30%) as the fraction a
    // percentage cell holds, to two decimals of the percentage; blank when
    // the database left it empty.
    QVariant percentual(int linha, const QString& campo) const {
        const report::Value v = valor(linha, campo);
        if (v.isNull()) return {};
        return Fracao(v.toMoney().roundedToCents());
    }

private:
    const report::DataSource& m_ds;
};

class Folha {
public:
    Folha(excel::Worksheet& p, int colunas) : p(p), colunas(colunas) {}

    excel::Worksheet& p;
    const int colunas;

    // The text over the table's columns, centred, bold, on the system colour.
    void titulo(int linha, const QString& texto, double tamanho, const QColor& fonte) {
        p.setValue(linha, 1, texto);
        p.merge(linha, 1, linha, colunas);
        // Every cell under the merge gets the style, not just the first one that holds the text.
        for (int c = 1; c <= colunas; ++c) {
            excel::Style& s = p.style(linha, c);
            s.fill = Local->CorSistema;
            s.fontColor = fonte;
            s.bold = true;
            s.fontSize = tamanho;
            s.hAlign = excel::HAlign::Center;
        }
    }
    // Headings written as heading cells, then the row repainted white with
    // black letters.
    void cabecalho(int linha, const QStringList& titulos) {
        for (int c = 0; c < titulos.size(); ++c)
            Local->AddCabecalhoExcel(linha, c + 1, titulos[c], p);
        for (int c = 1; c <= colunas; ++c) {
            excel::Style& s = p.style(linha, c);
            s.fill = QColor(Qt::white);
            s.fontColor = QColor(Qt::black);
        }
    }
    void texto(int linha, int coluna, const QVariant& valor) {
        Local->AddConteudoExcel(linha, coluna, valor, false, p);
    }
    // Makes the same call as texto; the difference lies in the variant, which contagem fills with
    // an integer and not with text.
    void numero(int linha, int coluna, const QVariant& valor) {
        Local->AddConteudoExcel(linha, coluna, valor, false, p);
    }
    void percentual(int linha, int coluna, const QVariant& fracao) {
        Local->AddConteudoExcel(linha, coluna, fracao, TGeralExcel::FormatoPercentual, p);
    }
    void dinheiro(int linha, int coluna, const Currency& valor) {
        Local->AddConteudoExcel(linha, coluna, valor.toDouble(), true, p);
    }
    // A totals line: the cells through the heading routine, the table's
    // columns on the system colour.
    void total(int linha, int coluna, const QString& valor) {
        // The whole row is filled on each call, so analitico can place three totals on one row by
        // calling this once per column.
        for (int c = 1; c <= colunas; ++c) p.style(linha, c).fill = Local->CorSistema;
        Local->AddCabecalhoExcel(linha, coluna, valor, p);
    }
};

// The tables start at the fixed PrimeiraLinha, so a line added to this list needs that constant
// checked too.
void cabecalhoFolha(excel::Worksheet& p, int colunas, const QString& titulo, const TTextosMapa& t) {
    TFiltroRelatorio::CabecalhoPlanilha(p, colunas, titulo,
                                        {u"Tipo: "_s + t.Modelo, u"Loja: "_s + t.Lojas,
                                         u"Unidades: "_s + t.Unidades,
                                         u"Perído: "_s + t.Periodo.Texto()});
}

// A plan row of "Relatorio" or "Geral".
void linhaPlano(Folha& f, int linha, const Leitor& d, int r) {
    // Despite its name, qtParcela arrives as a label such as "A VISTA" or "3 VEZES", hence the
    // text cell.
    f.texto(linha, 1, d.texto(r, u"qtParcela"_s));
    f.numero(linha, 2, d.contagem(r, u"qtVendas"_s));
    f.dinheiro(linha, 3, d.dinheiro(r, u"vlPlano"_s));
    f.percentual(linha, 4, FracaoPlano(d.dinheiro(r, u"vlPlano"_s), d.dinheiro(r, u"Total"_s)));
}

QString totalGeral(qint64 canceladas, qint64 ativas) {
    return u"TOTAL GERAL: "_s + QString::number(canceladas + ativas);
}

// Reads the rows in one pass and opens a new block whenever ID changes, so rows of one key must be
// adjacent, as the query's order by COD and ID makes them. With two plans, the first block has
// titles on rows 7 and 8, headings on 9, plans on 10 and 11 and totals on 13; the next block
// starts on row 16.
void analitico(excel::Worksheet& p, const Leitor& d, const TTextosMapa& t) {
    Folha f(p, 4);
    cabecalhoFolha(p, 4, u"MAPA DE VENDAS - ANALÍTICO"_s, t);
    int linha = PrimeiraLinha;
    int r = 0;
    while (r < d.linhas()) {
        // A block per row key: two stores (or users) of the same name stay apart.
        const report::Value chave = d.valor(r, u"ID"_s);
        f.titulo(linha, d.texto(r, u"NOME"_s), 12, Qt::white);
        f.titulo(linha + 1, u"VENDAS POR PLANO DE PAGAMENTO"_s, 10, Qt::black);
        f.cabecalho(linha + 2, TitulosPlano);
        linha += 3;
        int ultima = r;
        // Advances the outer loop's r as well. The first pass compares the row with its own key,
        // which is what moves the outer loop forward.
        for (; r < d.linhas() && d.valor(r, u"ID"_s) == chave; ++r, ++linha) {
            linhaPlano(f, linha, d, r);
            ultima = r;
        }
        // The block's totals are those its last row carries.
        const qint64 canceladas = d.inteiro(ultima, u"TotalVendaCancelada"_s);
        const qint64 ativas = d.inteiro(ultima, u"TotalVenda"_s);
        const int totais = linha + 1;
        f.total(totais, 2, u"TOTAL CANCELADAS: "_s + QString::number(canceladas));
        f.total(totais, 3, u"TOTAL ATIVAS: "_s + QString::number(ativas));
        f.total(totais, 4, totalGeral(canceladas, ativas));
        linha = totais + 3;
    }
}

// The running column c lets both payment sheets share this code: with the key the payment type
// lands in column 2 and the last percentage in column 8, without it in columns 1 and 7.
void linhasForma(Folha& f, int linha, const Leitor& d, bool comChave) {
    for (int r = 0; r < d.linhas(); ++r, ++linha) {
        int c = 1;
        if (comChave) f.texto(linha, c++, d.texto(r, u"NOME"_s));
        f.texto(linha, c++, d.texto(r, u"nmTipoForma"_s));
        f.numero(linha, c++, d.contagem(r, u"QtdVendaAtiva"_s));
        f.dinheiro(linha, c++, d.dinheiro(r, u"vlFormaAtivo"_s));
        f.percentual(linha, c++, d.percentual(r, u"prAtivo"_s));
        f.numero(linha, c++, d.contagem(r, u"QtdVendaCancelada"_s));
        f.dinheiro(linha, c++, d.dinheiro(r, u"vlFormaCancelado"_s));
        f.percentual(linha, c++, d.percentual(r, u"prInativo"_s));
    }
}

// The key is a column here, not a block title as in analitico, so the rows need no grouping. An
// empty dataset leaves the title and headings alone.
void analiticoForma(excel::Worksheet& p, const Leitor& d, const TTextosMapa& t) {
    Folha f(p, 8);
    cabecalhoFolha(p, 8, u"MAPA DE VENDAS - ANALÍTICO FORMA PAGAMENTO"_s, t);
    f.titulo(PrimeiraLinha, u"VENDAS POR FORMA DE PAGAMENTO"_s, 12, Qt::white);
    f.cabecalho(PrimeiraLinha + 1, QStringList{t.Modelo} + TitulosForma);
    linhasForma(f, PrimeiraLinha + 2, d, true);
}

void resumoPlano(excel::Worksheet& p, const Leitor& d, const TTextosMapa& t) {
    Folha f(p, 4);
    cabecalhoFolha(p, 4, u"MAPA DE VENDAS - RESUMO POR PLANO PAGAMENTO"_s, t);
    f.titulo(PrimeiraLinha, u"VENDAS POR PLANO DE PAGAMENTO"_s, 12, Qt::white);
    f.cabecalho(PrimeiraLinha + 1, TitulosPlano);
    int linha = PrimeiraLinha + 2;
    for (int r = 0; r < d.linhas(); ++r, ++linha) linhaPlano(f, linha, d, r);
    // Without rows there is no last row to take the totals from, and the index below would be -1.
    if (d.linhas() == 0) return;
    const int ultima = d.linhas() - 1;
    const qint64 canceladas = d.inteiro(ultima, u"TotalCancelado"_s);
    const qint64 ativas = d.inteiro(ultima, u"TotalVenda"_s);
    // Leaves two empty rows: three plans fill rows 9 to 11 and the totals go on 14, 15 and 16.
    linha += 2;
    f.total(linha, 1, u"TOTAL CANCELADAS: "_s + QString::number(canceladas));
    f.total(linha + 1, 1, u"TOTAL ATIVAS: "_s + QString::number(ativas));
    f.total(linha + 2, 1, totalGeral(canceladas, ativas));
}

void resumoForma(excel::Worksheet& p, const Leitor& d, const TTextosMapa& t) {
    Folha f(p, 7);
    cabecalhoFolha(p, 7, u"MAPA DE VENDAS - RESUMO POR FORMA DE PAGAMENTO"_s, t);
    f.titulo(PrimeiraLinha, u"VENDAS POR FORMA DE PAGAMENTO"_s, 12, Qt::white);
    f.cabecalho(PrimeiraLinha + 1, TitulosForma);
    linhasForma(f, PrimeiraLinha + 2, d, false);
}

} // namespace

namespace {
// The raw values share one scale, which cancels out in the division: 120,00 of 480,00 gives 25,00.
// The zero test comes first because the total is the divisor.
Currency percentualPlano(const Currency& plano, const Currency& total) {
    return total.raw() == 0 ? Currency()
                            : Currency::fromInt(100).mulDiv(plano.raw(), total.raw(), 2);
}
} // namespace

// Dividing the raw value by 100 divides the percentage by 100: 45,30 becomes 0,4530. Digits beyond
// the second decimal of the percentage would be lost, so both callers in this namespace round to
// two decimals beforehand.
double Fracao(const Currency& percentual) {
    // Hundredths of a percentage are ten-thousandths of the whole: exact in Currency.
    return Currency::fromRaw(percentual.raw() / 100).toDouble();
}

double FracaoPlano(const Currency& plano, const Currency& total) {
    return Fracao(percentualPlano(plano, total));
}

excel::Workbook Planilha(const report::DataSource& relatorio, const report::DataSource& resumo,
                         const report::DataSource& geral, const report::DataSource& resumoPagamento,
                         const TTextosMapa& textos) {
    excel::Workbook livro;
    // The order of these calls is the order of the sheets. The references are used after the later
    // addSheet calls, so the workbook must not move existing sheets when it grows.
    excel::Worksheet& analiticoPlano = livro.addSheet(u"Analítico"_s);
    excel::Worksheet& analiticoPagamento = livro.addSheet(u"Analítico - Forma Pagamento"_s);
    excel::Worksheet& plano = livro.addSheet(u"Resumo_Plano"_s);
    excel::Worksheet& forma = livro.addSheet(u"Resumo_Forma"_s);
    analitico(analiticoPlano, Leitor(relatorio), textos);
    analiticoForma(analiticoPagamento, Leitor(resumo), textos);
    resumoPlano(plano, Leitor(geral), textos);
    // Swapping the two payment datasets is only half noticed: analiticoForma would fail on the
    // absent NOME, but this sheet finds all its fields in either one and would list a type once
    // per key.
    resumoForma(forma, Leitor(resumoPagamento), textos);
    // Runs last because the widths depend on the text already written.
    for (int i = 0; i < livro.sheetCount(); ++i) livro.sheet(i).autoFitColumns();
    return livro;
}

} // namespace mapavendas
