/*
 * Compares the receipts of two months or two years, by store and payment method, in a workbook.
 * Prepara parses both periods, stores the filters and calls MontaRelatorio, which runs one query
 * holding the two periods side by side. MontaExcel then walks that open query and writes a block
 * with totals for each store. It relies on the rows arriving ordered by store, and on the column
 * positions that its totals repeat as plain numbers.
 */
#include "ufrmImpAnaliseResultadoReceita.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/DataSource.h"
#include "platform/ui/EditMask.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Fills the heading, the cells and the totals cell of the column that separates the two periods.
const QString EspacosReceita = u"     "_s;

// MontaRelatorio fills this by position, and the four lists have the same type, so the compiler
// would not notice two of them swapped.
struct FiltrosReceita {
    QList<int> regioes, lojas, unidades, formas;
};

// Methods 143 and 144 and those of the type "99" under their own name,
// the others under their type's name.
const QString RotuloReceita = u"CASE WHEN FP.idFormaPagamento IN (143, 144) OR T.cdTipoForma = "
                              u"'99' THEN FP.dsFormaPagamento "
                              "ELSE UPPER(T.nmTipoForma) END"_s;

// The fee of an instalment's whole plan (its document's live instalments of
// the same method: one an agreement replaced is no longer part of it) spread
// evenly over the plan, rounded once to the cent; 0 when the method has no
// fee for that many instalments.
const QString ReterReceita =
        u"COALESCE(ivelo_mul_div(Q.vlTotal, TX.vlTaxa, 100 * Q.qtParcelas), 0)"_s;
// Supplies the Q and TX aliases that ReterReceita reads; chave is the document column, idDuplicata
// or idVenda, and replaces each %1. Q has no date test, so it measures the whole plan even if one
// instalment falls in the period. Three instalments of 100 at a fee of 3 give 300 * 3 / (100 * 3)
// = 3 for each. The LEFT JOINs keep an instalment that has no fee row. Two fee rows for the same
// method and count would repeat the instalment and inflate its sums.
QString planosReceita(const QString& chave) {
    return u"LEFT JOIN (SELECT %1, idFormaPagamento, COUNT(*) AS qtParcelas, SUM(vlFatura) AS "
           u"vlTotal FROM vwFatura "
           "WHERE %1 IS NOT NULL GROUP BY %1, idFormaPagamento) Q ON Q.%1 = F.%1 AND "
           "Q.idFormaPagamento = F.idFormaPagamento "
           "LEFT JOIN finTaxaFormaPagamento TX ON TX.idFormaPagamento = F.idFormaPagamento AND TX.qtParcelas = Q.qtParcelas "_s
                   .arg(chave);
}

// documento is the alias of the table that holds the store and unit, D or V. The result is
// appended straight after a finished WHERE condition, so each part must start with its own AND.
QString filtrosReceita(const QString& documento, const FiltrosReceita& f) {
    return TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, f.regioes) +
           TFiltroRelatorio::CondicaoIn(documento + u".idLoja"_s, f.lojas) +
           TFiltroRelatorio::CondicaoIn(documento + u".idUnidade"_s, f.unidades) +
           TFiltroRelatorio::CondicaoIn(u"F.idFormaPagamento"_s, f.formas);
}

// The instalments paid in one period (bound as :<p>Inicio, :<p>FimMaisUm),
// grouped by store and label. Every store of the chain may be reported.
QString sqlPeriodoReceita(const QString& p, const FiltrosReceita& f) {
    // Both halves of the UNION ALL start with this text, which keeps their columns in the same
    // order.
    const QString colunas = u"SELECT L.nmLoja, "_s + RotuloReceita +
                            u" AS dsFormaPagamento, F.vlFatura, F.vlPago, "_s;
    const QString tipos = u"JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
                          "JOIN finTipoFormaPagamento T ON T.idTipoForma = FP.idTipoForma "_s;
    // A method paid at once counts when its payment line was recorded. An
    // instalment is tested against the sale's lines of its method, not
    // joined to them, so a sale with two lines of one method counts it once.
    const QString linhaNoPeriodo =
            u"EXISTS (SELECT 1 FROM tbgVendaFormaPagamento VP WHERE VP.idVenda = F.idVenda "
            "AND VP.idFormaPagamento = F.idFormaPagamento AND "_s +
            TPeriodo::Condicao(u"VP.dtRegistro"_s, p) + u")"_s;
    // Adds up instalments of duplicatas, dated by payment, and of sales, dated by payment or by
    // the recorded payment line according to flParcelamentoAvista. UNION ALL is needed because
    // UNION would merge equal rows: two instalments of 50 in the same store and method must count
    // as 100. The brackets around the OR make the filters that follow apply to both kinds of sale.
    // A sale instalment without dtPago is left out even when its payment line is in the period. A
    // payment of 100 with a fee of 3 gives a subtotal of 97.
    return u"SELECT X.nmLoja, X.dsFormaPagamento, SUM(X.vlFatura) AS vlFatura, SUM(X.vlPago) AS "
           u"vlPago, "
           "SUM(X.vlReter) AS vlReter, SUM(X.vlPago - X.vlReter) AS vlSubTotal FROM ("_s +
           colunas + ReterReceita +
           u" AS vlReter FROM vwFatura F "
           "JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata JOIN tbgLoja L ON L.idLoja = D.idLoja "_s +
           tipos + planosReceita(u"idDuplicata"_s) + u"WHERE "_s +
           TPeriodo::Condicao(u"F.dtPago"_s, p) + filtrosReceita(u"D"_s, f) + u" UNION ALL "_s +
           colunas + ReterReceita +
           u" AS vlReter FROM vwFatura F "
           "JOIN tbgVenda V ON V.idVenda = F.idVenda JOIN tbgLoja L ON L.idLoja = V.idLoja "_s +
           tipos + planosReceita(u"idVenda"_s) +
           u"WHERE F.dtPago IS NOT NULL AND ((FP.flParcelamentoAvista = 0 AND "_s +
           TPeriodo::Condicao(u"F.dtPago"_s, p) + u") OR (FP.flParcelamentoAvista = 1 AND "_s +
           linhaNoPeriodo + u"))"_s + filtrosReceita(u"V"_s, f) +
           u") X GROUP BY X.nmLoja, X.dsFormaPagamento"_s;
}

// The two periods side by side: a store and label of one period only has
// the other's columns NULL.
QString sqlReceita(const FiltrosReceita& f) {
    // FULL JOIN keeps a store and method found in just one period, and COALESCE then takes the
    // names from the side that exists. The prefixes p1 and p2 keep the parameters of the two
    // copies apart. Ordering by store first is required by MontaExcel, which starts a new block
    // whenever the store name changes.
    return u"SELECT COALESCE(P1.nmLoja, P2.nmLoja) AS nmLoja, COALESCE(P1.dsFormaPagamento, "
           u"P2.dsFormaPagamento) AS dsFormaPagamento, "
           "P1.vlFatura AS vlFaturaP1, P1.vlPago AS vlPagoP1, P1.vlReter AS vlReterP1, "
           "P1.vlSubTotal AS vlSubTotalP1, "
           "P2.vlFatura AS vlFaturaP2, P2.vlPago AS vlPagoP2, P2.vlReter AS vlReterP2, "
           "P2.vlSubTotal AS vlSubTotalP2 "
           "FROM ("_s +
           sqlPeriodoReceita(u"p1"_s, f) + u") P1 FULL JOIN ("_s + sqlPeriodoReceita(u"p2"_s, f) +
           u") P2 ON P2.nmLoja = P1.nmLoja AND P2.dsFormaPagamento = P1.dsFormaPagamento "
           "ORDER BY COALESCE(P1.nmLoja, P2.nmLoja), COALESCE(P1.dsFormaPagamento, P2.dsFormaPagamento)"_s;
}

// Turns the typed text into a first and last day by putting the missing day, or day and month, in
// front. "02/2024" gives 01/02/2024 to 29/02/2024, and "2023" gives 01/01/2023 to 31/12/2023. Text
// that forms no date, such as "13/2024", gives nullopt, and Prepara shows the message.
std::optional<TPeriodo> lePeriodoReceita(int tipo, const QString& texto) {
    if (tipo == TfrmImpAnaliseResultadoReceita::Anual) {
        const QDate d = QDate::fromString(u"01/01/"_s + texto.trimmed(), u"dd/MM/yyyy"_s);
        if (!d.isValid()) return std::nullopt;
        return TPeriodo{d, d.addYears(1).addDays(-1)};
    }
    const QDate d = QDate::fromString(u"01/"_s + texto.trimmed(), u"dd/MM/yyyy"_s);
    if (!d.isValid()) return std::nullopt;
    return TPeriodo{d, d.addMonths(1).addDays(-1)};
}

} // namespace

TfrmImpAnaliseResultadoReceita::TfrmImpAnaliseResultadoReceita(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Todas, parent) {
    setObjectName(u"frmImpAnaliseResultadoReceita"_s);
    setWindowTitle(u"Análise de Resultado - Receita"_s);
    // Every store of the chain, in lists that do not depend on each other.
    Filtro->Cascata = false;
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, QString());
    clbFormaPagamento = Filtro->CriaLista(
            this, u"FORMAS DE PAGAMENTO"_s, u"FormaPagamento"_s,
            u"SELECT idFormaPagamento AS id, dsFormaPagamento AS nome FROM finFormaPagamento "
            "ORDER BY dsFormaPagamento"_s);
    clbFormaPagamento->chkTodos->setObjectName(u"chkForma"_s);
    cbbTipo = new QComboBox(this);
    cbbTipo->setObjectName(u"cbbTipo"_s);
    // The index is compared with Anual, so the order of these entries must agree with that
    // constant.
    cbbTipo->addItems({u"MENSAL"_s, u"ANUAL"_s});
    edtPeriodo1 = new QLineEdit(this);
    edtPeriodo1->setObjectName(u"edtPeriodo1"_s);
    edtPeriodo2 = new QLineEdit(this);
    edtPeriodo2->setObjectName(u"edtPeriodo2"_s);
    btnGerarExcel = CriaExcel(u"btnGerarExcel"_s);
    NomeExcel = u"AnaliseResultadoReceita"_s;
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 1, 0);
    listas->addWidget(clbFormaPagamento, 1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(u"Comparativo"_s, this));
    rodape->addWidget(cbbTipo);
    rodape->addWidget(new QLabel(u"1º Período"_s, this));
    rodape->addWidget(edtPeriodo1);
    rodape->addWidget(new QLabel(u"2º Período"_s, this));
    rodape->addWidget(edtPeriodo2);
    rodape->addStretch();
    rodape->addWidget(btnGerarExcel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(rodape);
    // Connected after the entries are added, so adding them does not run the handler; FormShow
    // makes the first call.
    Liga(cbbTipo, &QComboBox::currentIndexChanged, &TfrmImpAnaliseResultadoReceita::cbbTipoChange);
    resize(760, 600);
}

void TfrmImpAnaliseResultadoReceita::FormShow() {
    TfrmRelatorio::FormShow();
    cbbTipoChange();
}

// Replaces whatever was typed with the server's current month or year and the one twelve months
// earlier. If the server is in March 2025, monthly gives 03/2024 and 03/2025, and yearly gives
// 2024 and 2025. Masks and formats must stay in step with lePeriodoReceita, which needs the slash
// in the monthly text.
void TfrmImpAnaliseResultadoReceita::cbbTipoChange() {
    const QDate hoje = Local->dtServidor.date();
    const bool anual = cbbTipo->currentIndex() == Anual;
    const QString mascara = anual ? u"!9999;1;_"_s : u"!99/9999;1;_"_s;
    const QString formato = anual ? u"yyyy"_s : u"MM/yyyy"_s;
    ui::setEditMask(edtPeriodo1, mascara);
    ui::setEditMask(edtPeriodo2, mascara);
    edtPeriodo1->setText(hoje.addMonths(-12).toString(formato));
    edtPeriodo2->setText(hoje.toString(formato));
}

// Both periods are parsed before any member is written, so an invalid second period leaves the
// previous selection and query as they were. On an error the focus goes to the edit at fault.
bool TfrmImpAnaliseResultadoReceita::Prepara() {
    const int tipo = cbbTipo->currentIndex();
    const std::optional<TPeriodo> p1 = lePeriodoReceita(tipo, edtPeriodo1->text());
    if (!p1) {
        Local->MSG_OK(u"A data do 1º Período é Invalida"_s, true);
        edtPeriodo1->setFocus();
        return false;
    }
    const std::optional<TPeriodo> p2 = lePeriodoReceita(tipo, edtPeriodo2->text());
    if (!p2) {
        Local->MSG_OK(u"A data do 2º Período é Invalida"_s, true);
        edtPeriodo2->setFocus();
        return false;
    }
    P1 = *p1;
    P2 = *p2;
    idRegiao = Filtro->SelecaoRegioes().Ids;
    idLojas = Filtro->SelecaoLojas().Ids;
    idUnidades = Filtro->SelecaoUnidades().Ids;
    idPagamento = clbFormaPagamento->Selecao().Ids;
    // With nothing paid the workbook still shows its title and periods.
    MontaRelatorio();
    return true;
}

// Runs the query again from the members Prepara has just set. Clearing the parameters first keeps
// those of an earlier run out.
void TfrmImpAnaliseResultadoReceita::MontaRelatorio() {
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(sqlReceita({idRegiao, idLojas, idUnidades, idPagamento}));
    // The prefixes must be the ones sqlReceita gives its two halves, or the conditions would have
    // no values.
    P1.Vincula(*qryRelatorio, u"p1"_s);
    P2.Vincula(*qryRelatorio, u"p2"_s);
    Local->AbreConexao(*qryRelatorio);
}

// Reads the query MontaRelatorio left open. With no rows the loop does not run and the sheet keeps
// just its heading.
void TfrmImpAnaliseResultadoReceita::MontaExcel() {
    // Starting from a new workbook keeps the sheet of an earlier export out of this one.
    Excel = excel::Workbook();
    excel::Worksheet& planilha = Excel.addSheet();
    TFiltroRelatorio::CabecalhoPlanilha(
            planilha, 10, u"ANÁLISE RESULTADO "_s + cbbTipo->currentText(),
            {u"P1: "_s + edtPeriodo1->text(), u"P2: "_s + edtPeriodo2->text()});
    // Each store's block: the payment method, then the money of each period;
    // the column without a field only keeps the periods apart.
    using report::ColumnKind;
    // The positions matter: the merge and the totals below count ten columns, with the separator
    // at 6. A column added or moved here needs those numbers changed too.
    static const report::Columns Colunas{
            {u"dsFormaPagamento"_s, u"Forma De Pagamento"_s},
            {u"vlFaturaP1"_s, u"Total Fatura (P1)"_s, ColumnKind::Money},
            {u"vlPagoP1"_s, u"Total Pago (P1)"_s, ColumnKind::Money},
            {u"vlReterP1"_s, u"Total Réter (P1)"_s, ColumnKind::Money},
            {u"vlSubTotalP1"_s, u"Total Geral (P1)"_s, ColumnKind::Money},
            {QString(), EspacosReceita},
            {u"vlFaturaP2"_s, u"Total Fatura (P2)"_s, ColumnKind::Money},
            {u"vlPagoP2"_s, u"Total Pago (P2)"_s, ColumnKind::Money},
            {u"vlReterP2"_s, u"Total Réter (P2)"_s, ColumnKind::Money},
            {u"vlSubTotalP2"_s, u"Total Geral (P2)"_s, ColumnKind::Money}};
    const report::QueryDataSource dados(*qryRelatorio);
    const int colLoja = dados.columnIndex(u"nmLoja"_s);
    // Rows and columns of the sheet count from 1; the first block begins at row 6, under the title
    // and period lines.
    int linha = 6;
    int primeira = 0;
    for (int r = 0; r < dados.rowCount(); ++r) {
        const QString loja = dados.value(r, colLoja).toText();
        // A block opens when the store differs from the row before; testing r == 0 first avoids
        // reading row -1.
        if (r == 0 || loja != dados.value(r - 1, colLoja).toText()) {
            planilha.merge(linha, 1, linha, 10);
            planilha.setValue(linha, 1, loja);
            excel::Style& t = planilha.style(linha, 1);
            t.hAlign = excel::HAlign::Center;
            t.fontSize = 12;
            t.bold = true;
            t.fontColor = QColor(Qt::white);
            t.fill = Local->CorSistema;
            ++linha;
            for (int c = 0; c < Colunas.size(); ++c)
                Local->AddCabecalhoExcel(linha, c + 1, Colunas[c].heading, planilha);
            // Leaves linha on the first data row and remembers it for the SUM. For the first store
            // the name is on row 6, the headings on 7 and the data starts at 8.
            primeira = ++linha;
        }
        for (int c = 0; c < Colunas.size(); ++c) {
            const report::Column& coluna = Colunas[c];
            if (coluna.field.isEmpty()) {
                Local->AddConteudoExcel(linha, c + 1, EspacosReceita, false, planilha);
                continue;
            }
            const report::Value v = dados.value(r, dados.columnIndex(coluna.field));
            // Nothing received in a period is a zero the totals add, not a blank.
            const bool zero = coluna.kind == ColumnKind::Money && v.isNull();
            TFiltroRelatorio::CelulaPlanilha(planilha, linha, c + 1, coluna,
                                             zero ? report::Value(Currency()) : v);
        }
        // Looks one row ahead to close the block; the last row is tested first, so nothing past
        // the end is read.
        const bool fimDoBloco =
                r + 1 == dados.rowCount() || dados.value(r + 1, colLoja).toText() != loja;
        if (fimDoBloco) {
            // ultima keeps the last data row while linha moves on to the totals row. Three methods
            // starting at row 8 give ultima 10 and totals on row 11.
            const int ultima = linha++;
            Local->AddRodapeExcel(linha, 1, u"TOTAIS"_s, false, false, planilha);
            for (int c = 2; c <= 10; ++c) {
                // Column 6 is the separator, which has nothing to add up.
                if (c == 6) {
                    Local->AddRodapeExcel(linha, c, EspacosReceita, false, false, planilha);
                    continue;
                }
                // Column 2 becomes B and column 10 becomes J, so the first store with three
                // methods gets "=SUM(B8:B10)" in column 2. Counting on from A this way works up to
                // column 26.
                const QChar col(u'A' + (c - 1));
                Local->AddRodapeExcel(linha, c,
                                      u"=SUM(%1%2:%1%3)"_s.arg(col).arg(primeira).arg(ultima), true,
                                      true, planilha);
            }
            // Skips one blank row between stores: totals on row 11 put the next store's name on
            // row 13.
            linha += 2;
        } else {
            ++linha;
        }
    }
    // Widths are fitted last, once the cells of all the blocks are written.
    planilha.autoFitColumns();
}
