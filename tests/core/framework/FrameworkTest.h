#pragma once
#include "IveloTest.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// Users, groups and operation codes on the test database, and small helpers
// to drive forms.
class FrameworkTest : public IveloTest {
protected:
    // A person with a user row; returns its key.
    int criaUsuario(const QString& nome, const QString& login);
    int criaGrupo(const QString& nome);
    // The operation (created on first use) granted to the group.
    void concede(int idGrupo, int cdOperacao);
    void associa(int idUsuario, int idGrupo);

    template <typename T>
    static T* filho(QWidget* w, const char* nome) {
        T* c = w->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << "no child " << nome;
        return c;
    }
};
