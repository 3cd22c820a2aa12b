#pragma once
#include "core/ufrmSimples.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// A note of a contact with a customer: its date, an optional reminder date
// and the text. It writes nothing; on mrOk the caller reads the controls.
// Before showing it the caller may hide the reminder, fill the note and make
// it read-only (a view of an existing note).
class TfrmObservacaoCobranca : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmObservacaoCobranca(QWidget* parent = nullptr);

    QDateEdit* dedtObservacao;
    QLabel* Label1;
    QDateEdit* dedtLembrete;
    QCheckBox* chkLembrete; // whether a reminder is wanted; shown and hidden with dedtLembrete
    QPlainTextEdit* edtObservacao;
    QPushButton* Button1;
    QPushButton* Button2;

    // Whether the reminder's box is ticked.
    bool LembreteMarcado() const;

    void Button1Click();
    void Button2Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
