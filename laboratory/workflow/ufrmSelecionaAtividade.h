#pragma once
#include "core/ufrmSimples.h"

#include <QList>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QPushButton;

// Picks the activity of a centre for a workflow step.
class TfrmSelecionaAtividade : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmSelecionaAtividade(QWidget* parent = nullptr);

    // ---- inputs: the step to preselect and the centre activities to leave out
    int idCentroResponsabilidade = 0;
    int idAtividadeCentro = 0;
    bool flEmiteCFe = false;
    QList<int> Atividades;

    // ---- output, when the dialog ends with OK
    struct Escolha {
        int idAtividadeCentro = 0;
        int idCentroResponsabilidade = 0;
        QString nmCentroResponsabilidade;
        QString nmAtividade;
        QString Duracao;
        QVariant nnDias;
        bool flEmiteCFe = false;
    };
    Escolha Escolhida;

    QComboBox* cmbCentro;
    QComboBox* cmbAtividade;
    QCheckBox* chkEmiteCFe;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

    void MontaAtividades();
    void btnConfirmarClick();
    void btnCancelarClick();

protected:
    void FormShow() override;

private:
    QList<Escolha> m_atividades; // the combo's activities after its placeholder
};
