#pragma once
#include "PosVendaRegistros.h"
#include "core/ufrmSimples.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class RadioGroup;

// A new compliment or complaint for a sale: its type and a comment. It writes
// nothing; on OK the caller reads the chosen type and the comment.
class TfrmFeedbackVenda : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmFeedbackVenda(QWidget* parent = nullptr);

    RadioGroup* rgTipoFeedback;    // "Tipo de Feedback:": "Todos", "Positivo", "Negativo"
    QComboBox* cmbFeedback;        // "Feedback:"
    QPlainTextEdit* edtObservacao; // " Digite um observação..."
    QPushButton* btnAdicionar;
    QPushButton* btnCancelar;

    // Fills the type list for the kind chosen (the types are read once).
    void MontaFeedback();
    void btnAdicionarClick();
    // The chosen type (idTipoFeedback); 0 while none is chosen.
    int idTipoFeedback() const;
    QString Observacao() const;

protected:
    void FormShow() override;

private:
    QList<posvenda::TipoFeedback> m_tipos;
    bool m_tiposLidos = false;
};
