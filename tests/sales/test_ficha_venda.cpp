// The sale sheet: the sale and customer once, each product line and each
// payment line once, whatever their counts, and a customer without an address.
#include "VendaTest.h"
#include "sales/FichaVenda.h"
#include "sales/VendaAcoes.h"
#include "platform/report/Report.h"

namespace {

class FichaVendaTest : public VendaTest {
protected:
    int produto(const QString& codigo, const QString& descricao) {
        const int p = scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, "
                                            "cdReferencia, vlVenda, idStatus) "
                                            "VALUES (:c, :d, :c, 100, 1) RETURNING idProduto"),
                             {{QStringLiteral("c"), codigo}, {QStringLiteral("d"), descricao}})
                              .toInt();
        return scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                     "VALUES (:p, :l, 10) RETURNING idProdutoLoja"),
                      {{QStringLiteral("p"), p}, {QStringLiteral("l"), loja1}})
                .toInt();
    }
    void linhaProduto(int idVenda, int idProdutoLoja, int qt, double preco, double desconto) {
        exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                            "vlVenda, vlDesconto) VALUES (:v, :p, :q, :u, :d)"),
             {{QStringLiteral("v"), idVenda},
              {QStringLiteral("p"), idProdutoLoja},
              {QStringLiteral("q"), qt},
              {QStringLiteral("u"), preco},
              {QStringLiteral("d"), desconto}});
    }
    void linhaPagamento(int idVenda, int idForma, int parcelas, double valor) {
        exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, "
                            "qtParcela, vlParcela) VALUES (:v, :f, :q, :p)"),
             {{QStringLiteral("v"), idVenda},
              {QStringLiteral("f"), idForma},
              {QStringLiteral("q"), parcelas},
              {QStringLiteral("p"), valor}});
    }
    int forma(const QString& descricao) {
        return scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                     "idTipoVenda) VALUES (:d, 1) RETURNING idFormaPagamento"),
                      {{QStringLiteral("d"), descricao}})
                .toInt();
    }
    // Every text the named object printed, in order.
    static QStringList impressos(const report::Document& doc, const QString& nome) {
        QStringList out;
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                if (item.name == nome) out << item.text;
        return out;
    }
};

TEST_F(FichaVendaTest, EachLinePrintsOnceWithTheSaleTotals) {
    const int empresa = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                              "idLogradouro) VALUES ('ÓTICA', 0, :r) "
                                              "RETURNING idPessoa"),
                               {{QStringLiteral("r"), rua}})
                                .toInt();
    exec(QStringLiteral("UPDATE tbgLoja SET idPessoaJuridica = :p WHERE idLoja = :l"),
         {{QStringLiteral("p"), empresa}, {QStringLiteral("l"), loja1}});
    const int v = vendaDireta(loja1, cliente);
    linhaProduto(v, produto(QStringLiteral("111"), QStringLiteral("ARMAÇÃO METAL")), 2, 150.50, 11);
    linhaProduto(v, produto(QStringLiteral("222"), QStringLiteral("LENTE MULTIFOCAL")), 1, 800, 0);
    linhaPagamento(v, forma(QStringLiteral("DINHEIRO")), 1, 100);
    linhaPagamento(v, forma(QStringLiteral("CARTÃO CRÉDITO")), 3, 250);
    linhaPagamento(v, forma(QStringLiteral("CREDIÁRIO")), 2, 140);

    FichaVenda ficha;
    report::Report rep;
    ficha.Monta(v, rep);
    EXPECT_EQ(ficha.qryVenda.RecordCount(), 1);
    EXPECT_EQ(ficha.qryProdutos.RecordCount(), 2);
    EXPECT_EQ(ficha.qryPagamentos.RecordCount(), 3);
    const report::Document& doc = rep.prepare();
    EXPECT_EQ(impressos(doc, QStringLiteral("dsProduto")),
              (QStringList{QStringLiteral("ARMAÇÃO METAL"), QStringLiteral("LENTE MULTIFOCAL")}));
    EXPECT_EQ(impressos(doc, QStringLiteral("vlSubTotal")),
              (QStringList{QStringLiteral("290,00"), QStringLiteral("800,00")}));
    EXPECT_EQ(impressos(doc, QStringLiteral("dsFormaPagamento")),
              (QStringList{QStringLiteral("DINHEIRO"), QStringLiteral("CARTÃO CRÉDITO"),
                           QStringLiteral("CREDIÁRIO")}));
    EXPECT_EQ(impressos(doc, QStringLiteral("vlParcela")),
              (QStringList{QStringLiteral("100,00"), QStringLiteral("250,00"),
                           QStringLiteral("140,00")}));
    EXPECT_EQ(impressos(doc, QStringLiteral("vlTotaProdutos")),
              QStringList{QStringLiteral("1.101,00")});
    EXPECT_EQ(impressos(doc, QStringLiteral("vlTotalDesconto")),
              QStringList{QStringLiteral("11,00")});
    EXPECT_EQ(impressos(doc, QStringLiteral("vlTotalVenda")),
              QStringList{QStringLiteral("1.090,00")});
    EXPECT_EQ(impressos(doc, QStringLiteral("nmPessoa")),
              QStringList{QStringLiteral("MARIA DAS DORES")});
    EXPECT_EQ(impressos(doc, QStringLiteral("nmLogradouro")),
              QStringList{QStringLiteral("Rua das Flores")});
    EXPECT_EQ(impressos(doc, QStringLiteral("dtVenda")), QStringList{QStringLiteral("10/03/2026")});
    // Signed in the shop's city, dated by the server.
    EXPECT_EQ(impressos(doc, QStringLiteral("dtAtual")),
              QStringList{QStringLiteral("Campinas, 10 de março de 2026")});
}

TEST_F(FichaVendaTest, ACustomerWithoutAnAddressStillPrints) {
    const int semEndereco =
            pessoaFisica(QStringLiteral("JOÃO SEM RUA"), cpf(202), QDate(1990, 5, 5));
    const int v = vendaDireta(loja1, semEndereco);
    linhaProduto(v, produto(QStringLiteral("333"), QStringLiteral("ESTOJO")), 1, 20, 0);
    FichaVenda ficha;
    report::Report rep;
    ficha.Monta(v, rep);
    const report::Document& doc = rep.prepare();
    EXPECT_EQ(impressos(doc, QStringLiteral("nmPessoa")),
              QStringList{QStringLiteral("JOÃO SEM RUA")});
    EXPECT_EQ(impressos(doc, QStringLiteral("cdCPFCNPJ")).value(0).left(5),
              QStringLiteral("CPF: "));
    EXPECT_EQ(impressos(doc, QStringLiteral("nmLogradouro")), QStringList{QString()});
    EXPECT_EQ(impressos(doc, QStringLiteral("dsProduto")), QStringList{QStringLiteral("ESTOJO")});
    EXPECT_TRUE(impressos(doc, QStringLiteral("dsFormaPagamento")).isEmpty());
    EXPECT_EQ(impressos(doc, QStringLiteral("dtAtual")),
              QStringList{QStringLiteral("10 de março de 2026")});
}

TEST_F(FichaVendaTest, TheMenuActionPreviewsTheSheetOfTheSaleShown) {
    const int v = vendaDireta(loja1, cliente);
    int paginas = -1;
    // A printed document: its exports follow the page.
    dialogs->confereExportacaoDasPreviews = false;
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [&paginas](QDialog& d) {
        paginas = d.findChild<QLabel*>(QStringLiteral("lblPaginas"))
                                  ->text()
                                  .contains(QStringLiteral("de 1"))
                          ? 1
                          : 0;
        return static_cast<int>(mrOk);
    });
    VendaAcoes::ImprimeFichaVenda(VendaAtual{v, QString(), QString(), QString(), loja1});
    EXPECT_EQ(paginas, 1);
    // No sale on the list: nothing is printed.
    VendaAcoes::ImprimeFichaVenda(VendaAtual{});
}

} // namespace
