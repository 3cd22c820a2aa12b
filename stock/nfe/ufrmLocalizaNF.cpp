/*
 * Searches fiscal notes by number, supplier name or shop name and hands one back to the caller.
 * Montaqry does the searching, whether started by the form opening, the button, Enter or Busca,
 * and fills the grid; Escolhe copies the chosen row's id and key to idNota and chNota and ends the
 * dialog with mrOk. OpcoesDeBusca, Busca and Encontrados offer the same search to code that drives
 * the form through IBuscaPorTexto.
 */
#include "ufrmLocalizaNF.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Captions, kLarguras and the values built in Montaqry share one order and one length of eight.
// The constructor indexes kLarguras by the caption count, so a caption added without a width would
// read past the array.
const QStringList kColunas{QStringLiteral("Nota"),
                           QStringLiteral("Data Emissao"),
                           QStringLiteral("Loja"),
                           QStringLiteral("CNPJ da Loja"),
                           QStringLiteral("Nome Fantasía"),
                           QStringLiteral("Razão Social"),
                           QStringLiteral("CNPJ do Fornecedor"),
                           QStringLiteral("Data do Registro")};
const int kLarguras[] = {60, 80, 150, 110, 200, 250, 110, 100};
} // namespace

TfrmLocalizaNF::TfrmLocalizaNF(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLocalizaNF"));
    setWindowTitle(QStringLiteral("Localizar Nota Fiscal"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    cmbLocalizar = NovoCombo(this, "cmbLocalizar", QStringLiteral("Localizar por:"));
    cmbLocalizar->addItems({QStringLiteral("Código da Nota"), QStringLiteral("Emitente"),
                            QStringLiteral("Destinatário")});
    edtPesquisa = NovoEdit(this, "edtPesquisa", QStringLiteral("Informação a ser pesquisada:"));
    btnLocaliza = new QPushButton(QStringLiteral("Localiza"), this);
    btnLocaliza->setObjectName(QStringLiteral("btnLocaliza"));
    busca->addWidget(new QLabel(QStringLiteral("Localizar por:"), this));
    busca->addWidget(cmbLocalizar);
    busca->addWidget(new QLabel(QStringLiteral("Informação a ser pesquisada:"), this));
    busca->addWidget(edtPesquisa, 1);
    busca->addWidget(btnLocaliza);
    layout->addLayout(busca);
    grdNotas = new QTableWidget(0, kColunas.size(), this);
    grdNotas->setObjectName(QStringLiteral("grdNotas"));
    grdNotas->setHorizontalHeaderLabels(kColunas);
    grdNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < kColunas.size(); ++c) grdNotas->setColumnWidth(c, kLarguras[c]);
    layout->addWidget(grdNotas, 1);
    Liga(btnLocaliza, &QPushButton::clicked, [this] { Montaqry(); });
    Liga(grdNotas, &QTableWidget::cellDoubleClicked, [this] { Escolhe(); });
    resize(1000, 400);
}

void TfrmLocalizaNF::FormShow() {
    TfrmSimples::FormShow();
    Montaqry();
}

// Return and keypad Enter act by focus: search from the text field, choose from the grid. As a
// successful search moves the focus to the grid, pressing Enter twice picks the first note found.
void TfrmLocalizaNF::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == edtPesquisa) {
            e->accept();
            Evento([this] { Montaqry(); });
            return;
        }
        if (focusWidget() == grdNotas) {
            e->accept();
            Evento([this] { Escolhe(); });
            return;
        }
    }
    TfrmSimples::FormKeyDown(e);
}

void TfrmLocalizaNF::Montaqry() {
    const db::Dialect& d = DM->ADOConnection1->dialect();
    // Kept in the order of the combo's items, since the combo index picks the condition. The note
    // number is compared for equality.
    const QString filtros[] = {
            QStringLiteral("N.cdNota = :t"),
            d.likeBeginningAsTyped(QStringLiteral("F.nmFantasia"), QStringLiteral(":t")),
            d.likeBeginningAsTyped(QStringLiteral("L.nmLoja"), QStringLiteral(":t"))};
    // currentIndex is -1 when nothing is selected; the clamp turns that into 0, a search by
    // number, instead of an index outside filtros.
    const int k = std::clamp(cmbLocalizar->currentIndex(), 0, 2);
    db::Query qry(DM->ADOConnection1);
    // The filter applies before the limit, so the 50 rows kept are the latest registered among the
    // matches, with idNota settling equal dates. A note whose issuer is missing from vwFornecedor
    // still appears, thanks to the LEFT JOIN.
    qry.SQL.setText(QStringLiteral("SELECT N.idNota, N.chNota, N.cdNota, N.dtEmissao, L.nmLoja, "
                                   "formatarCNPJ(L.cdCNPJ) AS cnpjLoja, "
                                   "F.nmFantasia, F.nmRazaoSocial, formatarCNPJ(F.cdCNPJ) AS "
                                   "cnpjFornecedor, N.dtRegistro "
                                   "FROM fisNotaFiscal N "
                                   "JOIN vwLoja L ON L.idLoja = N.idLoja "
                                   "JOIN tbgPessoaJuridica LJ ON LJ.idPessoa = L.idPessoaJuridica "
                                   "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
                                   "WHERE ") +
                    filtros[k] + QStringLiteral(" ORDER BY N.dtRegistro DESC, N.idNota DESC") +
                    db::Dialect::limit(50));
    qry.ParamByName(QStringLiteral("t")).Value =
            db::Dialect::searchText(edtPesquisa->text().trimmed());
    Local->AbreConexao(qry);
    grdNotas->setRowCount(0);
    for (qry.First(); !qry.Eof(); qry.Next()) {
        const int r = grdNotas->rowCount();
        grdNotas->insertRow(r);
        auto f = [&qry](const char* n) { return qry.FieldByName(QLatin1String(n)); };
        const QStringList valores{
                f("cdNota").AsString(),
                f("dtEmissao").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                f("nmLoja").AsString(),
                f("cnpjLoja").AsString(),
                f("nmFantasia").AsString(),
                f("nmRazaoSocial").AsString(),
                f("cnpjFornecedor").AsString(),
                f("dtRegistro").AsDateTime().toString(QStringLiteral("dd/MM/yyyy"))};
        for (int c = 0; c < valores.size(); ++c)
            grdNotas->setItem(r, c, new QTableWidgetItem(valores[c]));
        // Id and access key have no column, so they ride on the first cell of the row under two
        // roles, where Escolhe reads them.
        grdNotas->item(r, 0)->setData(Qt::UserRole, f("idNota").AsInteger());
        grdNotas->item(r, 0)->setData(Qt::UserRole + 1, f("chNota").AsString().trimmed());
    }
    if (grdNotas->rowCount() > 0) {
        // selectRow also makes row 0 current, so Escolhe works at once, without the user clicking
        // a row.
        grdNotas->selectRow(0);
        grdNotas->setFocus();
        return;
    }
    Local->MSG_OK(QStringLiteral("Nenhuma Registro foi localizado!"));
    edtPesquisa->clear();
    edtPesquisa->setFocus();
}

// Without a current row it returns and the dialog stays open. The fields are set before the modal
// result, because LocalizaNF reads them as soon as the dialog ends with mrOk.
void TfrmLocalizaNF::Escolhe() {
    const int r = grdNotas->currentRow();
    if (r < 0 || !grdNotas->item(r, 0)) return;
    idNota = grdNotas->item(r, 0)->data(Qt::UserRole).toInt();
    chNota = grdNotas->item(r, 0)->data(Qt::UserRole + 1).toString();
    setModalResult(mrOk);
}

QStringList TfrmLocalizaNF::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < cmbLocalizar->count(); ++i) t << cmbLocalizar->itemText(i);
    return t;
}

// opcao is a position in the list OpcoesDeBusca returns. Both widgets must be set before Montaqry,
// which takes its filter and text from them.
void TfrmLocalizaNF::Busca(int opcao, const QString& texto) {
    cmbLocalizar->setCurrentIndex(opcao);
    edtPesquisa->setText(texto);
    Montaqry();
}

// Rows now in the grid: at most 50, because of the query's limit, and 0 before the first search.
int TfrmLocalizaNF::Encontrados() const { return grdNotas->rowCount(); }
