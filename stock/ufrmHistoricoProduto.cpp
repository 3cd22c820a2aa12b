/*
 * Lists the purchases of one product in a tree and lets the user reorder them by clicking a column
 * header. The caller sets idProduto and shows the form; FormShow then runs MontaHistorico, which
 * queries the database and fills lsvHistorico. Header clicks go to lsvHistoricoColumnClick, which
 * sorts the loaded rows in memory through ItemHistorico, without a new query. The sort state in
 * m_colunaOrdem and m_ordem is shared by loading and clicking: a load forgets the sorted column,
 * so the rows start in query order.
 */
#include "ufrmHistoricoProduto.h"
#include "platform/db/ValorUnitario.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/Regional.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// This index must follow the header labels set in the constructor and the cell that MontaHistorico
// fills with the date under Qt::UserRole.
constexpr int ColunaData = 1;

// "Dt. Aquisição" compares as dates, every other column as text without case.
class ItemHistorico : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Qt calls this while sorting. The column comes from the tree, so an item outside a tree falls
    // back to column 0. An invalid date compares as earlier than a real one, so rows without a
    // date come first in ascending order.
    bool operator<(const QTreeWidgetItem& outro) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (c == ColunaData)
            return data(c, Qt::UserRole).toDate() < outro.data(c, Qt::UserRole).toDate();
        return text(c).compare(outro.text(c), Qt::CaseInsensitive) < 0;
    }
};

// A null gives an empty cell while a stored zero is printed as a number, so a note without tax
// rows can be told apart from one taxed at zero.
QString numero(const db::Field& f) {
    return f.IsNull() ? QString() : regional::formatGrouped(f.AsFloat(), 2);
}

// The unit value the note billed, with every decimal it carries.
QString unitario(const db::Field& f) {
    return f.IsNull() ? QString() : ValorUnitario::fromVariant(f.Value()).formatado();
}

} // namespace

TfrmHistoricoProduto::TfrmHistoricoProduto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmHistoricoProduto"));
    setWindowTitle(QStringLiteral("Histórico de Compras"));
    qryHistorico = new db::Query(DM->ADOConnection1, this);
    auto* layout = new QVBoxLayout(this);
    lblTitulo = NovoTitulo(this, QStringLiteral("HISTÓRICO DE COMPRAS"));
    const QFont f = lblTitulo->font();
    layout->addWidget(lblTitulo);
    auto* linha = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("PRODUTO:"), this);
    rotulo->setFont(f);
    lblProduto = new QLabel(this);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    linha->addWidget(rotulo);
    linha->addWidget(lblProduto, 1);
    layout->addLayout(linha);
    lsvHistorico = new QTreeWidget(this);
    lsvHistorico->setObjectName(QStringLiteral("lsvHistorico"));
    lsvHistorico->setRootIsDecorated(false);
    lsvHistorico->setHeaderLabels({QStringLiteral("Nota Fiscal"), QStringLiteral("Dt. Aquisição"),
                                   QStringLiteral("Aliq. IPI"), QStringLiteral("Vl. IPI"),
                                   QStringLiteral("Valor Bruto"), QStringLiteral("Desconto"),
                                   QStringLiteral("BC. ICMS"), QStringLiteral("Valor ICMS")});
    // Sorting is not enabled on the tree itself, so the header must be made clickable here for
    // sectionClicked to fire; the order then comes from lsvHistoricoColumnClick.
    lsvHistorico->header()->setSectionsClickable(true);
    lsvHistorico->header()->setSortIndicatorShown(true);
    connect(lsvHistorico->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { Evento([this, c] { lsvHistoricoColumnClick(c); }); });
    layout->addWidget(lsvHistorico, 1);
    resize(760, 360);
}

// The list is read again at each showing, after the base class has done its part, so idProduto
// must be set by then.
void TfrmHistoricoProduto::FormShow() {
    TfrmSimples::FormShow();
    MontaHistorico();
}

void TfrmHistoricoProduto::MontaHistorico() {
    // One line per tax row (note item) of each note whose type-2 movement
    // brought the product in; a note without tax rows still shows once.
    qryHistorico->Close();
    qryHistorico->Parameters.Clear();
    // The inner query reduces the movements of a note to one row with the latest date, so a note
    // received in several movements does not repeat its tax rows. Rows come by issue date, newest
    // first, and the limit cuts the older ones, while the date shown in the list is dtRegistro,
    // the movement's.
    qryHistorico->SQL.setText(
            QStringLiteral(
                    "SELECT P.cdReferencia, P.dsProduto, NF.cdNota, NF.dtEmissao, MV.dtRegistro, "
                    "T.aliqIPI, T.vlIPI, T.vlBruto, T.vlDesconto, T.vlBcICMS, T.vlICMS "
                    "FROM (SELECT M.idNota, MAX(M.dtMovimento) AS dtRegistro FROM estMovimento M "
                    "      JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                    "      WHERE M.idTipoMovimento = 2 AND M.idNota IS NOT NULL AND MP.idProduto = "
                    ":p GROUP BY M.idNota) MV "
                    "JOIN fisNotaFiscal NF ON NF.idNota = MV.idNota "
                    "JOIN tbgProduto P ON P.idProduto = :p "
                    "LEFT JOIN tbgTributacaoProduto T ON T.idNota = NF.idNota AND T.idProduto = "
                    "P.idProduto "
                    "ORDER BY NF.dtEmissao DESC, NF.idNota DESC, T.idTributacaoProduto") +
            db::Dialect::limit(100));
    // Text that is not a number, or is empty, becomes 0 here and the query searches for product 0.
    qryHistorico->ParamByName(QStringLiteral("p")).Value = idProduto.toInt();
    Local->AbreConexao(*qryHistorico);

    lsvHistorico->clear();
    // No column has index -1, so the first click after a load sorts ascending even if the previous
    // sort was descending. The indicator is hidden because the query order belongs to no single
    // column.
    m_colunaOrdem = -1;
    lsvHistorico->header()->setSortIndicatorShown(false);
    auto campo = [this](const char* nome) {
        return qryHistorico->FieldByName(QLatin1String(nome));
    };
    qryHistorico->First();
    // The product's code and name come from the purchase rows themselves, so a product without
    // purchases shows just the dash.
    lblProduto->setText(qryHistorico->IsEmpty() ? QStringLiteral(" - ")
                                                : campo("cdReferencia").AsString().trimmed() +
                                                          QStringLiteral(" - ") +
                                                          campo("dsProduto").AsString().trimmed());
    // A single row without a note number counts as no history: the product label stays filled and
    // the list stays empty.
    if (qryHistorico->RecordCount() == 1 && campo("cdNota").AsString().trimmed().isEmpty()) return;
    for (; !qryHistorico->Eof(); qryHistorico->Next()) {
        auto* item = new ItemHistorico(lsvHistorico);
        const QDate data = campo("dtRegistro").AsDate();
        item->setText(0, campo("cdNota").AsString().trimmed());
        item->setText(1, data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        // The date is also kept as a value because its text would sort by day: "02/01/2024" comes
        // before "31/12/2023" as text, though it is the later date.
        item->setData(1, Qt::UserRole, data);
        const QString ipi = numero(campo("aliqIPI"));
        // The sign is added to a filled rate only, so a null does not leave a lone "%" in the
        // cell.
        item->setText(2, ipi.isEmpty() ? ipi : ipi + QLatin1Char('%'));
        item->setText(3, numero(campo("vlIPI")));
        item->setText(4, unitario(campo("vlBruto")));
        item->setText(5, numero(campo("vlDesconto")));
        item->setText(6, numero(campo("vlBcICMS")));
        item->setText(7, numero(campo("vlICMS")));
        for (int c = 2; c <= 7; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Clicking column 3 three times gives ascending, descending, ascending; going on to column 4
// starts ascending again. The comparison needs the old m_colunaOrdem, so it is updated after the
// order is chosen.
void TfrmHistoricoProduto::lsvHistoricoColumnClick(int coluna) {
    m_ordem = coluna == m_colunaOrdem && m_ordem == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                       : Qt::AscendingOrder;
    m_colunaOrdem = coluna;
    lsvHistorico->header()->setSortIndicatorShown(true);
    lsvHistorico->sortItems(coluna, m_ordem);
}
