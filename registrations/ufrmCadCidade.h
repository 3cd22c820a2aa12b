#pragma once
#include "core/ufrmCad_SP.h"

class QLabel;
class QLineEdit;
class TButtonedEdit;

// Cities, each of one state chosen from the state registration.
class TfrmCadCidade : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadCidade(QWidget* parent = nullptr);

    int idEstado = 0;
    QLineEdit* EdtNmCidade;
    TButtonedEdit* bedtEstado;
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
    void bedtEstadoRightButtonClick();
    // Shows the state of key `id` and keeps it in idEstado.
    void MontaEstado(int id);
};
