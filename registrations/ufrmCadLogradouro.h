#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;
class TButtonedEdit;

// Streets of a district. A caller may preset idBairro (the list and every new
// street stay in that district) or idCidade (the list stays in that city).
class TfrmCadLogradouro : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadLogradouro(QWidget* parent = nullptr);

    // Operation codes of the form and its buttons.
    static constexpr int cdCadastroLogradouro = 100000815;
    static constexpr int cdIncluiLogradouro = 100000816;
    static constexpr int cdAlteraLogradouro = 100000817;
    static constexpr int cdExcluiLogradouro = 100000818;

    int idBairro = 0;
    int idCidade = 0;
    QString nmEstado;
    QLineEdit* edtNmLogradouro;
    QLineEdit* edtCdCEP;
    TButtonedEdit* bedtBairro;
    QLineEdit* edtCidade;
    QLineEdit* edtSgEstado;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void tbsDadosShow() override;
    void tbtGravaClick() override;
    void bedtBairroRightButtonClick();
    void cmbLocalizaPorChange();
    // Shows the district of key `id` and keeps it in idBairro.
    void MontaBairro(int id);

private:
    // The CEP typed, as its digits (empty when none was typed).
    QString cepDigitado() const;
    // Whether the district shown already has a street of the typed name.
    bool LogradouroDuplicado();
    // Takes an existing street instead of the one being typed.
    void UsaLogradouro(int id);
};
