/*
 * Asks for a card's authorisation number and NSU in a small modal form and closes with mrOk once
 * neither field is empty. The values stay in the two edits, where the caller reads them.
 */
#include "ufrmAutorizacaoCartao.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAutorizacaoCartao::TfrmAutorizacaoCartao(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAutorizacaoCartao"));
    setWindowTitle(QStringLiteral("Autorização do cartão"));
    lblTitulo = NovoTitulo(this, QStringLiteral("Autorização do Cartão"));
    edtautorizacao = NovoEdit(this, "edtautorizacao", QStringLiteral("Número da Autorização"), 50);
    edtNSU = NovoEdit(this, "edtNSU", QStringLiteral("NSU - Doc/CV"), 50);
    // The digit restriction is put on the NSU alone; the authorisation number is left free to hold
    // other characters.
    SomenteDigitos(edtNSU);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("Número da Autorização"), edtautorizacao);
    Celula(g, 0, 1, QStringLiteral("NSU - Doc/CV"), edtNSU);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblTitulo);
    lay->addLayout(g);
    lay->addLayout(botoes);
    Liga(btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
}

// Blanks are a code here: the caller decides what it accepts.
void TfrmAutorizacaoCartao::btnOKClick() {
    // The fields are tested in screen order and the first empty one stops the click, takes the
    // focus and keeps the form open.
    if (edtautorizacao->text().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Digite o número de autorização."), true);
        edtautorizacao->setFocus();
        return;
    }
    if (edtNSU->text().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Digite o NSU."), true);
        edtNSU->setFocus();
        return;
    }
    // This is the one place here that sets mrOk, so a caller that gets it can count on both texts
    // having at least one character.
    setModalResult(mrOk);
}
