#pragma once
#include "IveloTest.h"

#include <QTest>
#include <QWidget>

// A logged-in user and small builders for the sale rows the tests need.
class SalesTest : public IveloTest {
protected:
    void SetUp() override;

    // A user (a person with a login); returns its key.
    int criaUsuario(const QString& nome, const QString& login);
    // A sale of code cdVenda; returns its key.
    int criaVenda(int cdVenda);
    // A payment method of sale type 1 (cash); returns its key.
    int criaFormaPagamento(const QString& descricao);

    template <typename T>
    static T* filho(QWidget* w, const char* nome) {
        T* c = w->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << "no child " << nome;
        return c;
    }
    static void clica(QWidget* w, const char* nome);

    int idUsuario = 0;
};
