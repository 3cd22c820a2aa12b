#pragma once
#include "ModalResult.h"

#include <QDialog>

// The root of almost every form: Esc closes it unless blocked, an MDI child
// frees itself when closed, and a modal one ends with a ModalResult code.
class TfrmSimples : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSimples(QWidget* parent = nullptr);

    bool flBloqueiaESC = false;

    // Sets the result and closes, like assigning ModalResult.
    void setModalResult(int r) { done(r); }
    int ModalResult() const { return result(); }

    void reject() override { done(mrCancel); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Called once when the form is first shown (the forms' FormShow).
    virtual void FormShow() {}

private:
    bool m_shownOnce = false;
};
