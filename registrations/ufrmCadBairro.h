#pragma once
#include "core/ufrmCad_SP.h"

class QLabel;
class QLineEdit;
class TButtonedEdit;

// Districts of a city. A caller may preset idCidade to keep the list, and
// every new district, in that city.
class TfrmCadBairro : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadBairro(QWidget* parent = nullptr);

    // Operation codes of the form and its buttons.
    static constexpr int cdCadastroBairro = 100000811;
    static constexpr int cdIncluiBairro = 100000812;
    static constexpr int cdAlteraBairro = 100000813;
    static constexpr int cdExcluiBairro = 100000814;

    int idCidade = 0;
    QLineEdit* EdtNmBairro;
    TButtonedEdit* bedtCidade;
    QLineEdit* edtNmEstado;
    QLineEdit* edtSgEstado;
    QLabel* lblAviso;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void tbsDadosShow() override;
    void tbtCancelaClick() override;
    void tbtGravaClick() override;
    void bedtCidadeRightButtonClick();
    // Shows the city of key `id` and keeps it in idCidade.
    void MontaCidade(int id);
};
