#pragma once
// Sales with products: a frame group that holds the table price, the lens
// group whose products every shop may sell, and builders for products and
// their stock rows.
#include "VendaTest.h"
#include "platform/ui/NumericEdits.h"
#include "sales/VendaProdutosAba.h"

#include <QTreeWidget>

class ProdutoVendaTest : public VendaTest {
protected:
    static constexpr int Armacoes = 1;
    static constexpr int Lentes = 2;

    // A product for sale; returns its key.
    int produto(const QString& codigo, const QString& descricao, double preco, int grupo = Armacoes,
                bool semContagem = false) {
        return scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                     "idGrupo, vlVenda, flSemContagem) "
                                     "VALUES (:c, :d, :r, :g, :v, :s) RETURNING idProduto"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("d"), descricao},
                       {QStringLiteral("r"), QStringLiteral("REF-") + codigo},
                       {QStringLiteral("g"), grupo},
                       {QStringLiteral("v"), preco},
                       {QStringLiteral("s"), semContagem ? 1 : 0}})
                .toInt();
    }

    // The stock row of a product in a shop; returns its key.
    int estoque(int idProduto, int idLoja, int quantidade) {
        return scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                     "VALUES (:p, :l, :q) RETURNING idProdutoLoja"),
                      {{QStringLiteral("p"), idProduto},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("q"), quantidade}})
                .toInt();
    }

    int qtEstoque(int idProdutoLoja) {
        return scalar(QStringLiteral(
                              "SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :id"),
                      {{QStringLiteral("id"), idProdutoLoja}})
                .toInt();
    }
};

// A sale shown on the products tab, with helpers to enter and confirm lines.
class ProdutosDaVendaTest : public ProdutoVendaTest {
protected:
    void SetUp() override {
        ProdutoVendaTest::SetUp();
        if (HasFatalFailure()) return;
        grupoTabela = scalar(QStringLiteral("INSERT INTO tbgGrupo (nmGrupo, flValorTabela) VALUES "
                                            "('GRIFES', 1) RETURNING idGrupo"))
                              .toInt();
    }

    // The user's discount limit, as the login and the server read it.
    void limiteDesconto(double percentual) {
        exec(QStringLiteral("UPDATE segGrupo SET prcDesconto = :p WHERE idGrupo IN (SELECT idGrupo "
                            "FROM segUsuarioGrupo WHERE idPessoa = :u)"),
             {{QStringLiteral("p"), percentual}, {QStringLiteral("u"), Local->idUsuario}});
        Local->prcDesconto = percentual;
    }

    void abre(TfrmVendaProdutos& f, int idVenda) {
        mostra(f, idVenda);
        f.pgcDados->setCurrentWidget(f.tbsProduto);
    }

    // Types a code, Enter, then the quantity, the unit value and the discount, and confirms.
    void confirma(TfrmVendaProdutos& f, const QString& codigo, int qt, double valor,
                  double desconto) {
        f.tbsProduto->bedtcdProduto->setText(codigo);
        QTest::keyClick(f.tbsProduto->bedtcdProduto, Qt::Key_Return);
        f.tbsProduto->iedtQtd->setValor(qt);
        f.tbsProduto->fedtValor->setValor(valor);
        f.tbsProduto->fedtDesconto->setValor(desconto);
        QTest::mouseClick(f.tbsProduto->tbtConfirma, Qt::LeftButton);
    }

    int linhas(int idVenda) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM tbgVendaProduto WHERE idVenda = :v"),
                      {{QStringLiteral("v"), idVenda}})
                .toInt();
    }

    int grupoTabela = 0;
};
