#pragma once
#include "ufrmSimples.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

// What's new in the running version; shown once per version after login and
// from the Help menu.
class TfrmBoasVindas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmBoasVindas(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLabel* lblVersao;
    QTextEdit* redNovidades;
    QPushButton* btnFechar;

    void done(int r) override;

protected:
    void FormShow() override;
};
