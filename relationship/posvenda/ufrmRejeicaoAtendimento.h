#pragma once
#include "core/ufrmSimples.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The outcome of a call the customer did not take: one of the refusal
// outcomes and a note. It writes nothing; on OK the caller reads the chosen
// outcome and the note.
class TfrmRejeicaoAtendimento : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmRejeicaoAtendimento(QWidget* parent = nullptr);

    QComboBox* cmbStatus;          // "Status da Ligação:"
    QPlainTextEdit* edtObservacao; // " Obeservação..."
    QPushButton* btnAdicionar;
    QPushButton* btnCancelar;

    void MontaStatus();
    // The chosen outcome (idStatusPosVenda), 0 when the list is empty.
    int idStatus() const;
    // The note as typed, trimmed.
    QString Observacao() const;

protected:
    void FormShow() override;
};
