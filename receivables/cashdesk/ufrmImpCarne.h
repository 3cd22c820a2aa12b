#pragma once
#include "core/ufrmSimples.h"
#include "receivables/ledger/PainelBusca.h"
#include "platform/report/Report.h"

class QPushButton;
namespace db {
class Query;
}

// Prints the payment booklet of a sale or duplicata with open instalments:
// one page block per instalment ticked on "Faturas", each with the booklet
// barcode the cash desk reads.
class TfrmImpCarne : public TfrmSimples, public recebiveis::PainelBusca {
    Q_OBJECT
public:
    explicit TfrmImpCarne(QWidget* parent = nullptr);

    int ChaveID = 0;
    bool flVenda = false;
    QString Codigo;  // the text last searched
    QString Faturas; // keys of the instalments to print, joined by ", "

    QPushButton* Button1; // "&Imprimir"
    QPushButton* Button2; // "&Visualizar"
    db::Query* QRY;
    db::Query* qryCarne;
    report::Report frxCarne;

    // Options of cmbLocalizaPor.
    enum Opcao { Cliente, Venda, Duplicata };

    void bedtCodigoKeyDown();
    void cmbLocalizaPorChange();
    void bedtCodigoChange(const QString& texto);
    void dbgDblClick();
    void btnImprimirClick();
    void btnVisualizarClick();

    // The booklet's dataset "Relatorio" for the instalments in Faturas, with
    // the barcode of each page. Instalments whose barcode does not fit its
    // fields are listed in `semCodigo` (references).
    void MontaCarne(QStringList* semCodigo = nullptr);

protected:
    void FormShow() override;

private:
    bool MontaQry();
    void SetVisible();
    void SelecionaCarne();
    void MontaFaturas();
    void LimpaFaturas();
    void ImprimeCarne(bool visualiza);
    std::shared_ptr<report::TableDataSource> m_relatorio;
};
