#include "ufrmLocalizaVendaDuplicata.h"
#include "BuscaVendaDuplicata.h"
#include "PainelBusca.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"

#include <QComboBox>
#include <QPushButton>

TfrmLocalizaVendaDuplicata::TfrmLocalizaVendaDuplicata(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLocalizaVendaDuplicata"));
    setWindowTitle(QStringLiteral("Localizar "));
    QRY = new db::Query(DM->ADOConnection1, this);
    QRY->setObjectName(QStringLiteral("QRY"));

    Button2 = new QPushButton(QStringLiteral("&Selecionar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    MontaPainelBusca(this, QRY,
                     {QStringLiteral("CLIENTE"), QStringLiteral("CÓDIGO DO CLIENTE"),
                      QStringLiteral("VENDA"), QStringLiteral("DUPLICATA")},
                     QStringLiteral("Pesquisar Por:"), QStringLiteral("Filtro:"), {Button2});
    SetVisible();
    resize(660, 420);

    Liga(bedtCodigo, &TButtonedEdit::RightButtonClick, [this] { bedtCodigoKeyDown(); });
    connect(cmbLocalizaPor, &QComboBox::currentIndexChanged, this,
            [this] { cmbLocalizaPorChange(); });
    Liga(dbg, &DBGrid::rowActivated, [this] { dbgDblClick(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
    Liga(bedtCodigo, &QLineEdit::returnPressed, [this] { bedtCodigoKeyDown(); });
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
        Local->MSG_OK(QStringLiteral("Informe somente números para pesquisar por %1!")
                              .arg(cmbLocalizaPor->currentText()));
        bedtCodigo->setFocus();
        bedtCodigo->selectAll();
        return false;
    }
    recebiveis::PreparaBuscaVendaDuplicata(*QRY, static_cast<recebiveis::FiltroBusca>(opcao), texto,
                                           flSoVenda, flTodasAsVenda);
    return true;
}

void TfrmLocalizaVendaDuplicata::SetVisible() { recebiveis::ColunasBuscaVendaDuplicata(dbg); }

void TfrmLocalizaVendaDuplicata::SetFields() {
    if (!QRY->Active() || QRY->IsEmpty()) return;
    ChaveID = QRY->FieldByName(QStringLiteral("ID")).AsInteger();
    ChaveCD = QRY->FieldByName(QStringLiteral("CD")).AsInteger();
    flVenda =
            QRY->FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == QLatin1String("VENDA");
    setModalResult(mrOk);
}

void TfrmLocalizaVendaDuplicata::dbgDblClick() { SetFields(); }
void TfrmLocalizaVendaDuplicata::Button2Click() { SetFields(); }
