#pragma once
#include "tests/core/framework/FrameworkTest.h"

#include <QAction>
#include <QWidget>
#include <memory>

// Users as the security windows list them (natural persons with a home shop),
// and a stand-in for the main window whose menu follows the user's codes.
class SegurancaTest : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    int criaLoja(const QString& nome, const QVariant& idRegiao = {},
                 const QVariant& idResponsavel = {});
    int criaFuncao(const QString& nome);
    int criaPessoa(const QString& nome);
    // A natural person with a user row in the first shop.
    int criaUsuarioPF(const QString& nome, const QString& login);
    // The group keys of a user, ordered.
    QList<int> gruposDe(int idPessoa);
    QList<int> chaves(const QString& sql, int chave);

    // The last message shown (an empty one, and a failure, when none was).
    MessageRequest ultimaMensagem();

    // The main window's menu: one item per code.
    QAction* itemDeMenu(int cdOperacao);
    std::unique_ptr<QWidget> janelaPrincipal;
    int lojaMatriz = 0;
};
