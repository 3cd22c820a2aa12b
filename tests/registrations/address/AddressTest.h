#pragma once
#include "IveloTest.h"

#include <QTest>
#include <QWidget>

class QTreeWidget;

// The address registry on the test database: a few places, a user with
// chosen operation codes, and helpers to drive the forms.
class AddressTest : public IveloTest {
protected:
    static constexpr int SP = 35; // key of the state São Paulo
    static constexpr int RJ = 33;

    int cidade(const QString& nome, int idEstado = SP);
    int bairro(const QString& nome, int idCidade);
    int logradouro(const QString& nome, int idBairro, const QVariant& cep = {});
    int loja(const QString& nome, int cdLoja);

    // Every code the address forms and the merges carry.
    static QList<int> codigosEndereco();

    template <typename T>
    static T* filho(QWidget* w, const char* nome) {
        T* c = w->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << "no child " << nome;
        return c;
    }
    // The captions of a list view's rows, in order.
    static QStringList linhas(const QTreeWidget* lsv, int coluna = 0);
};
