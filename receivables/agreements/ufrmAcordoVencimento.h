#pragma once
#include "AlvoAcordo.h"
#include "QuadroAlvo.h"
#include "core/ufrmSimples.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFloatEdt;

// An agreement that only moves due dates: overdue open instalments of one
// sale or duplicata get new due dates, their values unchanged.
class TfrmAcordoVencimento : public TfrmSimples, public recebiveis::QuadroAlvo {
    Q_OBJECT
public:
    explicit TfrmAcordoVencimento(QWidget* parent = nullptr);

    bool flVenda = true;
    int idVenda = 0;
    int idDuplicata = 0;
    int idPessoa = 0;
    int idStatusAdimplencia = 0;
    int nnQtdDiasVencimentoQA = 0;

    QDateEdit* dtpAcordo;
    QComboBox* cmbFuncionario;
    QLineEdit* edtObservacao;
    QDateEdit* EdtNovoVencimento;
    QPushButton* btnAdd;
    QPushButton* btnRem;
    QTreeWidget* lsvVisualizacao;
    QPushButton* btnOutraContrato;
    QPushButton* btnCancela;
    QPushButton* btnGrava;

    void btnOutraContratoClick();
    void btnAddClick();
    void btnRemClick();
    void btnCancelaClick();
    void btnGravaClick();

protected:
    void FormShow() override;

private:
    void CarregaAlvo();
    void HabilitaControles(bool habilita);
    void LimpaSimulacao();
    // The agreement list's instalments with their new due dates, in list order.
    QList<QPair<qint64, QDate>> NovosVencimentos() const;
    // The listed instalment of a key.
    const recebiveis::ParcelaAberta* Parcela(qint64 idFatura) const;

    recebiveis::AlvoAcordo m_alvo;
};
