#pragma once
#include "core/ufrmSimples.h"
#include "platform/excel/Workbook.h"

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TButtonedEdit;
namespace conciliacao {
struct Linha;
}

// Reads an acquirer's (or PIX provider's) settlement sheet and shows every
// settled payment beside the sale payment that carries its NSU or
// authorisation; the result can go to a workbook. Writes nothing.
class TfrmImpConciliacaocartao : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpConciliacaocartao(QWidget* parent = nullptr);

    // The list's icons: a row without a sale payment, a matched row, and a
    // row whose key more than one sale payment carries.
    enum Icone { IconeSemVenda = 1, IconeComVenda = 2, IconeAmbiguo = 3 };

    QComboBox* cbbModelo;
    TButtonedEdit* edtArquivo;
    QComboBox* cbbTipoBusca; // "NSU" (0), "AUTORIZAÇÃO" (1)
    QPushButton* btnLerArquivo;
    QPushButton* btnLimpar;
    QPushButton* btnExcel;
    QTreeWidget* lsvLista;
    // The workbook of the last "Excel".
    excel::Workbook Excel;

    void edtArquivoRightButtonClick();
    void btnLerArquivoClick();
    void btnLimparClick();
    void btnExcelClick();

protected:
    void FormShow() override;

private:
    // Looks the row's sale payment up and fills the item; the number of sale
    // payments carrying the key.
    int localiza(const conciliacao::Linha& l, QTreeWidgetItem* item);
};
