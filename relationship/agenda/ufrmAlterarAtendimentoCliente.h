#pragma once
#include "core/ufrmSimples.h"

class QComboBox;
class QPushButton;

// The day a booking moves to: the open days of the unit from the server's
// today on, each shown by its date. The caller sets idUnidade and on mrOk
// reads idAgenda().
class TfrmAlterarAtendimentoCliente : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlterarAtendimentoCliente(QWidget* parent = nullptr);

    int idUnidade = 0;
    QComboBox* cbbNovoHorario;
    QPushButton* btnAlterar;
    QPushButton* btnCancelar;

    int idAgenda() const;
    void btnAlterarClick();

protected:
    void FormShow() override;
};
