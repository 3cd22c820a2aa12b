#pragma once
#include "IveloTest.h"
#include "platform/db/Currency.h"

#include <QTest>
#include <QWidget>
#include <utility>

// A logged-in user who may act for the shops the test creates, and small
// builders for the catalogue and stock rows the tests need.
class StockTest : public IveloTest {
protected:
    void SetUp() override;

    int criaUsuario(const QString& nome);
    // Gives the fixture's user these operation codes (a group of its own).
    void concede(const QList<int>& codigos);
    // A shop; the fixture's user may act for it unless doUsuario is false.
    int criaLoja(const QString& nome, bool doUsuario = true);
    // A row of one of the classification tables (the tests' own table names).
    int criaClassificacao(const QString& tabela, const QString& nome);
    struct Produto {
        QString codigo = {};
        QString descricao = {};
        QString referencia = {};
        int idGrupo = 1;
        double vlVenda = 100;
        double vlCusto = 50;
    };
    int criaProduto(const Produto& p);
    int criaEstoque(int idProduto, int idLoja, int qtAtual, int qtIdeal = 0);
    // qtAtual of the product in the shop; null when the shop has no row for it.
    QVariant estoque(int idProduto, int idLoja);
    int criaFornecedor(const QString& nome, const QString& cnpj);
    int criaNota(const QString& cdNota, int idLoja, const QDateTime& emissao);
    // A movement with its lines through the movement service, written by the
    // logged-in user.
    int movimenta(int idTipo, int idLoja, const QList<std::pair<int, int>>& linhas, int idNota = 0,
                  int idVenda = 0);
    // The same written by the stock clerk: the data a test starts from, so the
    // logged-in user keeps only the rights the form under test needs.
    int movimentaComoEstoquista(int idTipo, int idLoja, const QList<std::pair<int, int>>& linhas,
                                int idNota = 0, int idVenda = 0);
    // A clerk holding the operation of every movement type and the setting of
    // stock by hand, created on first use; the fixture's user is left alone.
    int estoquista();
    int contaLinhas(const QString& tabela);

    template <typename T>
    static T* filho(QWidget* w, const char* nome) {
        T* c = w->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << "no child " << nome;
        return c;
    }

    int idUsuario = 0;

private:
    int gravaMovimento(int idAutor, int idTipo, int idLoja,
                       const QList<std::pair<int, int>>& linhas, int idNota, int idVenda);
    int idEstoquista = 0;
};
