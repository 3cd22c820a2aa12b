#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class RadioGroup;
class TAbaLinhas;
class TButtonedEdit;

// Waiver requests: a store asks that open instalments of one sale or
// duplicata be forgiven, with a reason and a description; another user with
// the right decides, and authorising settles them with nothing paid.
class TfrmCadDispensa : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadDispensa(QWidget* parent = nullptr);

    // The instalments page's statement: request :idDono's instalments still
    // open, with today's interest.
    static QString SqlFaturasDispensa();

    int idVenda = 0;
    int idDuplicata = 0;

    QWidget* tbsFaturas;
    RadioGroup* rgTipoCarne;
    TButtonedEdit* edtCodigo;
    QLineEdit* edtTipo;
    QLineEdit* edtDtVenda;
    QLineEdit* edtNome;
    QLineEdit* edtDtDispensa;
    QComboBox* cmbMotivo;
    QPlainTextEdit* mmoObservacoes;
    QLineEdit* edtStatus;
    TAbaLinhas* abaFaturas;  // the instalments to waive, ticked
    QTreeWidget* lsvFaturas; // the page's list
    QToolButton* tbtAtender;
    QMenu* pmAtender;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtExcluiClick() override;
    void rgTipoCarneClick();
    void edtCodigoKeyDown();
    void edtCodigoRightButtonClick();
    void Atender1Click();
    void Rejeitar1Click();

    // Locates a sale ("Venda") or duplicata by code and lists its instalments.
    bool LocalizaCodigo(const QString& codigo);

private:
    void MontaFaturas();
    TAbaLinhas* CriaAbaFaturas(QWidget* pai);
    void Atende(bool autoriza);
    bool Inserindo() const;
};
