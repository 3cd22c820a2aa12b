#pragma once
// One customer's financial record: every instalment of the person's sales and
// duplicatas in the stores the user may see, open and settled, with days late
// and interest, and the products the person bought there.
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmImpFichaCliente : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpFichaCliente(QWidget* parent = nullptr);

    QComboBox* cmbTipo;
    QLineEdit* bedtPessoa;
    QLineEdit* medtCNPJ;
    QLabel* Label12;
    QPushButton* btnGerarResumo;
    int idPessoa = 0;

    // The instalments ("Relatorio") and the products bought ("FichaVenda").
    std::shared_ptr<report::TableDataSource> QRY;
    std::shared_ptr<report::TableDataSource> qryFichaProduto;

    void cmbTipoChange();
    void bedtPessoaRightButtonClick();
    // The instalments' statement: every instalment of person :pessoa, in due order.
    static QString SqlFaturas();
    void MontaFaturas();
    void MontaProdutos();
    // Both datasets; false when a message stopped it.
    bool Prepara() override;

protected:
    void FormShow() override;
};
