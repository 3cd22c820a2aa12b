#pragma once
#include "ufrmSimples.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Change of the logged-in user's password: forced when it expired, or chosen
// from the main window's user menu.
class TfrmAlteraSenha : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlteraSenha(QWidget* parent = nullptr);

    QLineEdit* EdtSenhaAtual;
    QLineEdit* EdtSenhaNova;
    QLineEdit* EdtSenhaNova2;
    QLabel* lblNome;
    QLabel* lblNivel;
    QLabel* lblFacil;
    QLabel* lblMedio;
    QLabel* lblDificil;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    bool AlteracaoObrigatoria = false;
    int NivelComplexidadeExigido = 1;
    int MinCaracteresExigido = 6;
    int NivelComplexidadeDigitado = 0;

    // The number of kinds of characters (letters, digits, others) in Texto.
    static int VerificaComplexidade(const QString& Texto);
    void btnOKClick();

protected:
    void FormShow() override;

private:
    void EdtSenhaNovaChange();
    bool recusa(const QString& texto, QLineEdit* foco);
};
