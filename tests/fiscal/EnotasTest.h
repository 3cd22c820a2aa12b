#pragma once
// A sale of an eNotas store with a customer, two products and three payment
// lines, and the fake gateway of the store's company.
#include "IveloTest.h"
#include "fakes/FakeENotas.h"
#include "fiscal/enotas/Gateway.h"

class EnotasTest : public IveloTest {
protected:
    void SetUp() override;

    enotas::Configuracao config() const;
    // A sale of the store with its customer; returns its key.
    int criaVenda(int cdVenda);
    // A product line of the sale; returns the product's key.
    int linha(int idVenda, const QString& referencia, const QString& descricao, int qt,
              double valor, double desconto, const QString& ncm);
    void pagamento(int idVenda, int idFormaPagamento, int parcelas, double valor,
                   int idMaquineta = 0);
    // Rows of a table matching a condition (fixed texts of the tests).
    int conta(const QString& tabela, const QString& condicao, Binds valores = {});

    fakes::FakeENotas gateway;
    int idLoja = 0;
    int idCliente = 0;
    int formaDinheiro = 0;
    int formaCredito = 0;
    int formaOutros = 0;
    int maquineta = 0;
};
