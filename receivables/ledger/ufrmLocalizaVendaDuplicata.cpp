#include "ufrmLocalizaVendaDuplicata.h"
#include "BuscaVendaDuplicata.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmLocalizaVendaDuplicata::TfrmLocalizaVendaDuplicata(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLocalizaVendaDuplicata"));
    setWindowTitle(QStringLiteral("Localizar "));
    QRY = new db::Query(DM->ADOConnection1, this);
    QRY->setObjectName(QStringLiteral("QRY"));

    cmbLocalizaPor = new QComboBox(this);
    cmbLocalizaPor->setObjectName(QStringLiteral("cmbLocalizaPor"));
    cmbLocalizaPor->addItems({QStringLiteral("CLIENTE"), QStringLiteral("CÓDIGO DO CLIENTE"), QStringLiteral("VENDA"),
                              QStringLiteral("DUPLICATA")});
    bedtCodigo = new TButtonedEdit(this);
    bedtCodigo->setNome(QStringLiteral("bedtCodigo"));
    bedtCodigo->setReadOnly(false);
    bedtCodigo->setProperty("EnterAsTab", false);
    connect(bedtCodigo, &QLineEdit::textEdited, bedtCodigo, [this](const QString& t) {
        const int pos = bedtCodigo->cursorPosition();
        bedtCodigo->setText(t.toUpper());
        bedtCodigo->setCursorPosition(pos);
    });
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tbsResultados = new QWidget;
    tbsResultados->setObjectName(QStringLiteral("tbsResultados"));
    dbg = new DBGrid(tbsResultados);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setQuery(QRY);
    (new QVBoxLayout(tbsResultados))->addWidget(dbg);
    PageControl1->addTab(tbsResultados, QStringLiteral("Resultados"));
    Button2 = new QPushButton(QStringLiteral("&Selecionar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Pesquisar Por:"), this), 0, 0);
    topo->addWidget(new QLabel(QStringLiteral("Filtro:"), this), 0, 1);
    topo->addWidget(cmbLocalizaPor, 1, 0);
    topo->addWidget(bedtCodigo, 1, 1);
    topo->setColumnStretch(1, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    baixo->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(PageControl1, 1);
    l->addLayout(baixo);
    SetVisible();
    resize(660, 420);

    connect(bedtCodigo, &TButtonedEdit::RightButtonClick, this, [this] { Evento([this] { bedtCodigoKeyDown(); }); });
    connect(cmbLocalizaPor, &QComboBox::currentIndexChanged, this, [this] { cmbLocalizaPorChange(); });
    connect(dbg, &DBGrid::rowActivated, this, [this](int) { Evento([this] { dbgDblClick(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Evento([this] { Button2Click(); }); });
    connect(bedtCodigo, &QLineEdit::returnPressed, this, [this] { Evento([this] { bedtCodigoKeyDown(); }); });
}

void TfrmLocalizaVendaDuplicata::FormShow() {
    TfrmSimples::FormShow();
    bedtCodigo->setFocus();
}

void TfrmLocalizaVendaDuplicata::cmbLocalizaPorChange() { bedtCodigo->clear(); }

// Enter or the edit's button: search when there is something to search for.
void TfrmLocalizaVendaDuplicata::bedtCodigoKeyDown() {
    if (bedtCodigo->text().trimmed().isEmpty()) {
        bedtCodigo->setFocus();
        return;
    }
    if (!MontaQry()) return;
    Local->AbreConexao(*QRY);
    dbg->setFocus();
}

// The search over sales and duplicatas. Codes are numbers: a text that is not
// one is refused here instead of reaching the database as a failed comparison.
bool TfrmLocalizaVendaDuplicata::MontaQry() {
    const int opcao = cmbLocalizaPor->currentIndex();
    const QString texto = bedtCodigo->text().trimmed();
    if (opcao != Cliente && !recebiveis::CodigoNumerico(texto)) {
        Local->MSG_OK(QStringLiteral("Informe somente números para pesquisar por %1!").arg(cmbLocalizaPor->currentText()));
        bedtCodigo->setFocus();
        bedtCodigo->selectAll();
        return false;
    }
    QRY->Close();
    QRY->Parameters.Clear();
    QRY->SQL.setText(recebiveis::SqlBuscaVendaDuplicata(DM->ADOConnection1->dialect(), static_cast<recebiveis::FiltroBusca>(opcao),
                                                        flSoVenda, flTodasAsVenda));
    if (opcao == Cliente) QRY->ParamByName(QStringLiteral("texto")).Value = texto;
    else QRY->ParamByName(QStringLiteral("codigo")).Value = texto.toLongLong();
    return true;
}

void TfrmLocalizaVendaDuplicata::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("TIPO"), QStringLiteral("Tipo"), 80});
    dbg->addColumn({QStringLiteral("CD"), QStringLiteral("Código"), 65});
    dbg->addColumn({QStringLiteral("Data"), QStringLiteral("Data"), 75, Qt::AlignLeft | Qt::AlignVCenter, db::ColumnFormat::Date});
    dbg->addColumn({QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), 300});
    dbg->addColumn({QStringLiteral("vlTotal"), QStringLiteral("Valor"), 100, Qt::AlignRight | Qt::AlignVCenter, db::ColumnFormat::Money});
}

void TfrmLocalizaVendaDuplicata::SetFields() {
    if (!QRY->Active() || QRY->IsEmpty()) return;
    ChaveID = QRY->FieldByName(QStringLiteral("ID")).AsInteger();
    ChaveCD = QRY->FieldByName(QStringLiteral("CD")).AsInteger();
    flVenda = QRY->FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == QLatin1String("VENDA");
    setModalResult(mrOk);
}

void TfrmLocalizaVendaDuplicata::dbgDblClick() { SetFields(); }
void TfrmLocalizaVendaDuplicata::Button2Click() { SetFields(); }
