#pragma once
#include "ufrmSimples.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

// What's new in the running version; shown once per version after login and
// from the Help menu, only when the version has release notes.
class TfrmBoasVindas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmBoasVindas(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLabel* lblVersao;
    QTextEdit* redNovidades;
    QPushButton* btnFechar;

    void done(int r) override;

    // The release notes of the running version, in their order (none: empty).
    static QStringList NotasDaVersao();

protected:
    void FormShow() override;
};
