#pragma once
// A small chain for the award tables and reports: the functions VENDEDOR
// (paid on its own sales), 16 CONSULTOR (paid on the sales it is the
// consultant of) and GERENTE (paid on the sales of the stores it is
// responsible for); two stores, the first under the manager; a card form
// (paid at once), an instalment form, an award product paid by percentage
// and one paid by a fixed amount, a product without award. The server's
// today is 10/03/2025 09:00: the award month runs from 26/02 to 25/03.
#include "RelatoriosTest.h" // PrintTo for texts
#include "platform/db/StoredProc.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <ostream>

class PremiacaoTest : public IveloTest {
protected:
    void SetUp() override;

    struct LinhaVenda {
        int idProduto;
        int qt;
        double valor;
        double desconto;
        QDateTime registro;
    };
    struct Pagamento {
        int idForma;
        int qtParcela;
        double vlParcela;
        QDateTime registro;
    };

    int funcao(const QString& nome, bool porLoja, QVariant id = {});
    int usuario(const QString& nome, int idFuncao);
    int loja(int codigo, const QString& nome, QVariant idResponsavel);
    int produto(const QString& codigo, const QString& descricao, int idStatus = 1);
    int forma(const QString& descricao, int idTipoVenda, int idTipoForma,
              bool parcelamentoAvista = false);
    int venda(int codigo, int idLoja, QVariant idVendedor, QVariant idConsultor,
              QVariant idConvenio, int status, const QList<LinhaVenda>& linhas,
              const QList<Pagamento>& pagamentos);
    void parcelaPaga(int idVenda, int idForma, double valor, const QDateTime& pago);

    // The award tables through their procedures.
    db::StoredProc tabela(int idFuncao, const QDate& inicio, const QDate& fim, int idComissao = 0);
    int novaTabela(int idFuncao, const QDate& inicio, const QDate& fim);
    void formaNaTabela(int idComissao, int idForma, double percentual);
    void produtoNaTabela(int idComissao, int idProduto, double premio, bool porValor,
                         const QDate& inicio, const QDate& fim);

    static QDateTime em(int dia, int mes, int hora = 10, int minuto = 0) {
        return QDateTime(QDate(2025, mes, dia), QTime(hora, minuto));
    }

    int regiao = 0;
    int fVendedor = 0, fConsultor = 16, fGerente = 0;
    int vendedorA = 0, vendedorB = 0, consultor = 0, gerente = 0;
    int lojaGerente = 0, lojaOutra = 0;
    int premio = 0, premioFixo = 0, armacao = 0, inativo = 0;
    int cartao = 0, crediario = 0;
    int tabelaVendedor = 0;
};
