#pragma once
#include "core/ufrmSimples.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

// "Sobre o Programa": identity, running version and the notes of every active
// version. Typing "tag" right after it opens saves the main window's menu
// items with their operation codes to a text file.
class TfrmSobre : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* parent = nullptr);

    QLabel* lblPrograma;
    QLabel* lblDsSistema;
    QLabel* lblVersao;
    QLabel* lblCopyright;
    QLabel* img1;
    QTextEdit* redVersoes;
    QPushButton* btnOK;

    void MontaVersoes();
    // The characters typed since the box was shown.
    QString Lista;
    // The lines of the tag listing of the main window.
    static QStringList ListaDeTags(QWidget* janela);

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;

private:
    void Digitado(const QString& texto);
};
