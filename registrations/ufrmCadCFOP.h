#pragma once
#include "core/ufrmCad_SP.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// The fiscal operation codes. The table comes complete with the system, so
// codes are neither added nor deleted here: the user switches a code off,
// marks it as a return and chooses the CSOSN per kind of recipient and the
// CST of PIS and COFINS that the fiscal documents take from it. In pick mode
// the caller reads idCFOP, cdCFOP and dsCFOP from QRY.
class TfrmCadCFOP : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadCFOP(QWidget* parent = nullptr);

    QCheckBox* chkIncluiDes; // list tab: deactivated codes too
    QGroupBox* gbxCFOP;
    QLineEdit* edtCodigo;
    QPlainTextEdit* mmoDescricao;
    QCheckBox* chkEntrada;
    QCheckBox* chkDesativado;
    QCheckBox* chkDevolucao;
    QComboBox* cmbRemetenteCFOP;
    QTabWidget* pgcImpostos;
    QWidget* tbsCSTICMS;
    QWidget* tbsCSTPISCOFINS;
    QComboBox* cmbDest1; // recipient PJ not in the Simples Nacional (idCSOSNPJSN)
    QComboBox* cmbDest2; // recipient PJ in the Simples Nacional (idCSOSNPJ)
    QComboBox* cmbDest3; // consumer, natural person (idCSOSNPF)
    QComboBox* cmbPIS;
    QComboBox* cmbCOFINS;
    db::Query* qryAux; // the lookups of the combos

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetUpdate() override;
    void SetFields() override;
    void Foco() override;
    void tbsDadosShow() override;
    void tbtIncluiClick() override;
    void tbtExcluiClick() override;

    // Fills a CSOSN combo (caption item "- CSOSN -").
    void MontaComboCSOSN(QComboBox* cmb);
    // Fills a CST combo: from the PIS table when the combo's name contains
    // "PIS", from the COFINS table otherwise.
    void MontaComboCST(QComboBox* cmb);
    void MontaComboRemetente();

protected:
private:
    // The code, its description, the entry flag and the sender are shown, never edited.
};
