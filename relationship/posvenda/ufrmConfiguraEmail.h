#pragma once
#include "core/ufrmSimples.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

// The fixed recipients of every post-sale dissatisfaction e-mail (the sale's
// store and its responsible person receive it besides them). Entries are
// added and removed, never edited.
class TfrmConfiguraEmail : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmConfiguraEmail(QWidget* parent = nullptr);

    QLineEdit* edtIdentificacao; // "Identificação:"
    QLineEdit* edtEmail;         // "Email:"
    QPushButton* btnAdicionar;
    QTreeWidget* lsvEmails; // "Identificação", "Email"

    void MontaQry();
    bool AdicionaEmail();
    bool RemoveEmail();
    void btnAdicionarClick();
    // Del on the list.
    void Remover();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
