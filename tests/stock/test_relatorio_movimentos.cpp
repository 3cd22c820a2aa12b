// Product movements of a period (with the sales still pending), and stock
// moved per movement type with its shares.
#include "ExportacaoRelatorio.h"
#include "RelatorioEstoqueTest.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Document.h"
#include "platform/ui/RadioGroup.h"
#include "core/Movimentos.h"
#include "stock/ufrmImpEntradaProdutos.h"
#include "stock/ufrmImpMovimentoProduto.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

class MovimentoProduto : public RelatorioEstoqueTest {
protected:
    void SetUp() override {
        RelatorioEstoqueTest::SetUp();
        a = criaProduto(
                {QStringLiteral("100"), QStringLiteral("ARMACAO A"), {}, armacoes, 100, 12});
        b = criaProduto({QStringLiteral("200"), QStringLiteral("LENTE B"), {}, lentes, 80, 30});
        mov(9, centro, a, 3, "10.00", QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
        mov(11, centro, a, 3, "10.00", QDateTime(QDate(2025, 3, 31), QTime(18, 0)));
        mov(9, centro, a, 7, "10.00", QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
        mov(9, norte, b, 4, "10.00", QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        mov(9, vale, b, 6, "10.00", QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        // A supplier note received at Centro (its type leaves the stock alone).
        criaEstoque(b, centro, 0);
        const int nota =
                criaNota(QStringLiteral("5512"), centro, QDateTime(QDate(2025, 3, 3), QTime(8, 0)));
        movimentos::Movimento m;
        m.idNota = nota;
        m.idLoja = centro;
        m.descricao = QStringLiteral("NF FORNECEDOR");
        m.idTipo = 2;
        m.valor = Currency::fromInt(20);
        m.data = QDateTime(QDate(2025, 3, 3), QTime(8, 0));
        m.linhas << movimentos::Linha{b, 2, ValorUnitario::fromInt(10)};
        movimentos::Grava(conn(), estoquista(), m);
        // A sale of B at Norte with no stock movement yet.
        const int plNorte = scalar(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE "
                                                  "idProduto = :p AND idLoja = :l"),
                                   {{QStringLiteral("p"), b}, {QStringLiteral("l"), norte}})
                                    .toInt();
        const int venda =
                scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, idLoja, idVendedor, dtVenda) "
                                      "VALUES (777, :l, :u, :d) "
                                      "RETURNING idVenda"),
                       {{QStringLiteral("l"), norte},
                        {QStringLiteral("u"), idUsuario},
                        {QStringLiteral("d"), QDateTime(QDate(2025, 3, 20), QTime(10, 0))}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                            "vlVenda, dtRegistro) VALUES (:v, :pl, 2, 80, :d)"),
             {{QStringLiteral("v"), venda},
              {QStringLiteral("pl"), plNorte},
              {QStringLiteral("d"), QDateTime(QDate(2025, 3, 20), QTime(10, 0))}});
    }
    int a = 0, b = 0;
};

TEST_F(MovimentoProduto, MovementsPendingSalesOrBoth) {
    struct Caso {
        const char* nome;
        int tipo;
        QStringList tipos;
        QStringList linhas;
    };
    const QStringList todas{
            "CENTRO|ARMACAO A|ENTRADA POR NF-E Nº |3|1|ENTRADA POR NF-E",
            "CENTRO|ARMACAO A|SAÍDA POR NF-E Nº |-3|0|SAÍDA POR NF-E",
            "CENTRO|LENTE B|NF FORNECEDOR Nº 5512|2|1|ENTRADA DE NOTA FISCAL DE FORNECEDOR",
            "NORTE|LENTE B|ENTRADA POR NF-E Nº |4|1|ENTRADA POR NF-E",
    };
    const QString pendente =
            "NORTE|LENTE B|Produto pendente na venda 777 não faturada.|-2|0|SEM INFORMACAO - SAIDA";
    const Caso casos[] = {
            {"movements of March, the last day whole",
             TfrmImpMovimentoProduto::Movimentacoes,
             {},
             todas},
            {"a movement type narrows the movements",
             TfrmImpMovimentoProduto::Movimentacoes,
             {"SAÍDA POR NF-E"},
             {todas[1]}},
            {"pending sales, whatever the types",
             TfrmImpMovimentoProduto::VendasPendentes,
             {"SAÍDA POR NF-E"},
             {pendente}},
            {"both",
             TfrmImpMovimentoProduto::Tudo,
             {},
             todas.mid(0, 3) + QStringList{todas[3], pendente}},
    };
    for (const Caso& k : casos) {
        TfrmImpMovimentoProduto f;
        f.show();
        marcaTodos(f.Filtro->Lojas);
        for (const QString& t : k.tipos) marca(f.clbTipoMovimento, t);
        f.medtDataInicial->setText(QStringLiteral("01/03/2025"));
        f.medtDataFinal->setText(QStringLiteral("31/03/2025"));
        f.rgTipoRelatorio->setItemIndex(k.tipo);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        QStringList obtidas = linhas(
                *f.Relatorio, {QStringLiteral("nmLoja"), QStringLiteral("dsProduto"),
                               QStringLiteral("dsTipoMovimento"), QStringLiteral("qtProduto"),
                               QStringLiteral("flEntrada"), QStringLiteral("TipoMovimento")});
        EXPECT_EQ(obtidas, k.linhas) << k.nome;
        EXPECT_EQ(f.Variaveis.value(0).second, QStringLiteral("CENTRO, NORTE"))
                << "every store by name, never the all label";
    }
}

TEST_F(MovimentoProduto, TheSummaryCountsEntriesAndExitsUnsigned) {
    TfrmImpMovimentoProduto f;
    f.show();
    marca(f.Filtro->Lojas, QStringLiteral("CENTRO"));
    marca(f.clbTipoMovimento, QStringLiteral("ENTRADA POR NF-E"));
    marca(f.clbTipoMovimento, QStringLiteral("SAÍDA POR NF-E"));
    f.medtDataInicial->setText(QStringLiteral("01/03/2025"));
    f.medtDataFinal->setText(QStringLiteral("31/03/2025"));
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(linhas(report::QueryDataSource(*f.qryResumo),
                     {QStringLiteral("dsProduto"), QStringLiteral("TipoMovimento"),
                      QStringLiteral("Qtd"), QStringLiteral("QtdEntrada"),
                      QStringLiteral("QtdSaida")}),
              (QStringList{"ARMACAO A|ENTRADA POR NF-E|3|3|0", "ARMACAO A|SAÍDA POR NF-E|3|0|3"}));
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    const report::Document& doc = f.frxReport.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.pages[0].texts().contains(QStringLiteral("+3")));
    EXPECT_TRUE(doc.pages[0].texts().contains(QStringLiteral("-3")));
    EXPECT_TRUE(doc.pages[0].texts().contains(QStringLiteral("LOJA -  CENTRO")));
}

TEST_F(MovimentoProduto, StoreAndDatesAreCheckedBeforeAnyQuery) {
    struct Caso {
        const char* nome;
        bool loja;
        QString inicio, fim, mensagem;
    };
    const Caso casos[] = {
            {"no store", false, "01/03/2025", "31/03/2025", "Selecione ao menos uma loja!"},
            {"a start that is not a date", true, "31/02/2025", "31/03/2025",
             "Verifique a data inicial!"},
            {"an empty end", true, "01/03/2025", "  /  /    ", "Verifique a data final!"},
            {"nothing in the period", true, "01/01/2020", "31/01/2020",
             "Nenhum lançamento localizado!"}};
    for (const Caso& k : casos) {
        TfrmImpMovimentoProduto f;
        f.show();
        if (k.loja) marcaTodos(f.Filtro->Lojas);
        f.medtDataInicial->setText(k.inicio);
        f.medtDataFinal->setText(k.fim);
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(f.Prepara()) << k.nome;
        EXPECT_EQ(dialogs->messages.back().text, k.mensagem) << k.nome;
    }
}

TEST_F(MovimentoProduto, DelWithoutASelectedProduct) {
    TfrmImpMovimentoProduto f;
    f.show();
    f.Produtos->edtBuscaProduto->setText(QStringLiteral("100"));
    f.Produtos->btnAdicionar->click();
    f.Produtos->lsvProdutos->setCurrentItem(nullptr);
    dialogs->answer(mrOk, QStringLiteral("Selecione ao menos um produto!"));
    QTest::keyClick(f.Produtos->lsvProdutos, Qt::Key_Delete);
    EXPECT_EQ(f.Produtos->Ids(), QList<int>{a});
}

// ------------------------------------------------------------------ by movement type

class EntradaProdutos : public RelatorioEstoqueTest {
protected:
    void SetUp() override {
        RelatorioEstoqueTest::SetUp();
        exec(QStringLiteral("UPDATE tbgMarca SET nmMarca = 'MARCA UM' WHERE idMarca = :m"),
             {{QStringLiteral("m"), marca1}});
        const int marca2 =
                criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("MARCA DOIS"));
        fab = criaClassificacao(QStringLiteral("tbgFabricante"), QStringLiteral("FABRICA"));
        // Costs 30.00 per unit for brand one, 10.00 for brand two, and a product with no brand.
        a = criaProduto({QStringLiteral("100"), QStringLiteral("ARMACAO A"), {}, armacoes, 50, 30});
        b = criaProduto({QStringLiteral("200"), QStringLiteral("LENTE B"), {}, lentes, 20, 10});
        s = criaProduto({QStringLiteral("300"), QStringLiteral("AVULSO"), {}, lentes, 10, 5});
        exec(QStringLiteral(
                     "UPDATE tbgProduto SET idMarca = :m, idFabricante = :f WHERE idProduto = :p"),
             {{QStringLiteral("m"), marca1}, {QStringLiteral("f"), fab}, {QStringLiteral("p"), a}});
        exec(QStringLiteral("UPDATE tbgProduto SET idMarca = :m WHERE idProduto = :p"),
             {{QStringLiteral("m"), marca2}, {QStringLiteral("p"), b}});
        mov(9, centro, a, 5, "1.00", QDateTime(QDate(2025, 7, 2), QTime(9, 0)));
        mov(11, centro, a, 2, "1.00", QDateTime(QDate(2025, 7, 3), QTime(9, 0)));
        mov(9, norte, b, 7, "1.00", QDateTime(QDate(2025, 7, 31), QTime(23, 0)));
        mov(9, vale, b, 50, "1.00", QDateTime(QDate(2025, 7, 4), QTime(9, 0)));
        mov(9, centro, b, 9, "1.00", QDateTime(QDate(2025, 8, 1), QTime(0, 0)));
    }
    int a = 0, b = 0, s = 0, fab = 0;
};

TEST_F(EntradaProdutos, TotalsPerGroupingWithAveragesAndShares) {
    const QStringList cols{QStringLiteral("Descricao"),
                           QStringLiteral("vlCustoReal"),
                           QStringLiteral("vlVendaReal"),
                           QStringLiteral("QtdMovimentoEntrada"),
                           QStringLiteral("vlCustoMedio"),
                           QStringLiteral("vlVendaMedio"),
                           QStringLiteral("PerMediovlCustoCompra"),
                           QStringLiteral("PerMediovlVendaCompra")};
    struct Caso {
        const char* nome;
        int tipo;
        bool semMarca;
        QStringList linhas;
    };
    const Caso casos[] = {
            {"by brand: an entry of 5 and an exit of 2 count 7; shares of the stores the user may "
             "see",
             TfrmImpEntradaProdutos::Marca,
             false,
             {"MARCA DOIS|70.00|140.00|7|10.00|20.00|25|28,57",
              "MARCA UM|210.00|350.00|7|30.00|50.00|75|71,43"}},
            {"by manufacturer",
             TfrmImpEntradaProdutos::Fornecedor,
             false,
             {"FABRICA|210.00|350.00|7|30.00|50.00|75|71,43",
              "SEM INFORMACAO|70.00|140.00|7|10.00|20.00|25|28,57"}},
            {"by store",
             TfrmImpEntradaProdutos::Loja,
             false,
             {"CENTRO|210.00|350.00|7|30.00|50.00|75|71,43",
              "NORTE|70.00|140.00|7|10.00|20.00|25|28,57"}},
            {"a product without brand stays in the rows, so the shares add up",
             TfrmImpEntradaProdutos::Marca,
             true,
             {"MARCA DOIS|70.00|140.00|7|10.00|20.00|23,33|26,42",
              "MARCA UM|210.00|350.00|7|30.00|50.00|70|66,04",
              "SEM INFORMACAO|20.00|40.00|4|5.00|10.00|6,67|7,55"}},
    };
    for (const Caso& k : casos) {
        if (k.semMarca) mov(9, norte, s, 4, "1.00", QDateTime(QDate(2025, 7, 5), QTime(9, 0)));
        TfrmImpEntradaProdutos f;
        f.show();
        EXPECT_EQ(f.medtDataInicial->text(), QStringLiteral("01/07/2025"));
        EXPECT_EQ(f.medtDataFinal->text(), QStringLiteral("31/07/2025"));
        f.cmbTipoRelatorio->setCurrentIndex(k.tipo);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(*f.Listagem, cols), k.linhas) << k.nome;
    }
}

TEST_F(EntradaProdutos, TypeFourteenIsNeverOfferedAndDatesAreChecked) {
    TfrmImpEntradaProdutos f;
    f.show();
    for (int i = 0; i < f.clbTipoMovimento->clb->count(); ++i)
        EXPECT_NE(f.clbTipoMovimento->clb->item(i)->data(Qt::UserRole).toInt(), 14);
    struct Caso {
        const char* nome;
        QString inicio, fim, mensagem;
    };
    const Caso casos[] = {
            {"31 February", "31/02/2025", "31/07/2025", "A data Inicio é Invalida!"},
            {"an empty end", "01/07/2025", "  /  /    ", "A data Final é Invalida!"},
            {"nothing moved", "01/01/2020", "31/01/2020", "Não Há Resultado a Ser Mostrado!"}};
    for (const Caso& k : casos) {
        f.medtDataInicial->setText(k.inicio);
        f.medtDataFinal->setText(k.fim);
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(f.Prepara()) << k.nome;
        EXPECT_EQ(dialogs->messages.back().text, k.mensagem) << k.nome;
    }
}

TEST_F(EntradaProdutos, TheWorkbookAndTheReport) {
    QTemporaryDir pasta;
    Local->PastaTemporaria = pasta.path() + QLatin1Char('/');
    QString aberto;
    excel::setFileOpener([&aberto](const QString& p) {
        aberto = p;
        return true;
    });
    TfrmImpEntradaProdutos f;
    f.show();
    f.btnExcelClick();
    excel::setFileOpener({});
    ASSERT_FALSE(aberto.isEmpty());
    const excel::Workbook wb = excel::readWorkbook(aberto);
    ASSERT_EQ(wb.sheetCount(), 1);
    const excel::Worksheet& p = wb.sheet(0);
    EXPECT_EQ(p.value(1, 1).toString(), QStringLiteral("MOVIMENTOS ESTOQUE POR MARCA"));
    EXPECT_EQ(p.value(2, 1).toString(),
              QStringLiteral("Movimentos Entre: 01/07/2025 a 31/07/2025"));
    QStringList cabecalho, linha;
    for (int c = 1; c <= 8; ++c) {
        cabecalho << p.value(4, c).toString();
        linha << p.text(5, c);
    }
    EXPECT_EQ(cabecalho,
              (QStringList{"Descricao", "Custo Real", "Venda Real", "Qtd. Movimento", "Custo Médio",
                           "Venda Médio", "Custo Médio (%)", "Venda Médio(%)"}));
    EXPECT_EQ(linha, (QStringList{"MARCA DOIS", "R$ 70,00", "R$ 140,00", "7", "R$ 10,00",
                                  "R$ 20,00", "25", "28,57"}));
    EXPECT_TRUE(p.value(7, 1).isNull()) << "no totals row";

    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    const QStringList textos = f.frxReport.prepare().pages[0].texts();
    EXPECT_TRUE(textos.contains(QStringLiteral("POR MARCA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Período: 01/07/2025 a 31/07/2025")));
    // The preview's exports write the sheet's columns and figures.
    ConfereExportacao(f.frxReport, QStringLiteral("Listagem"),
                      {"MARCA DOIS", "70,00", "140,00", "7", "10,00", "20,00", "25", "28,57"});
}
