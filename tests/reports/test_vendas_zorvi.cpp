// Sales of the client chain's branches, with the seller from the payroll.
#include "RelatoriosTest.h"
#include "platform/excel/Workbook.h"
#include "reports/ufrmImpVendasZorvi.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

// Adds branches, payroll careers and service orders to the base fixture's sales, so that both
// tests work on the same four report rows: two for sale 5002 and one each for 5009 and 5003. A
// change to these rows shifts the expected lists of the first test and the cell positions of the
// second.
class VendasZorviTest : public RelatoriosTest {
protected:
    void SetUp() override {
        // The base runs first because the statements below use keys it provides, such as
        // unidadeUm, unidadeDois, s2 and s3.
        RelatoriosTest::SetUp();
        const int alfa =
                scalar(u"INSERT INTO dbCorporativo.tbgFilial (nmFilial) VALUES ('AGENCIA ALFA') RETURNING idFilial"_s)
                        .toInt();
        const int beta =
                scalar(u"INSERT INTO dbCorporativo.tbgFilial (nmFilial) VALUES ('AGENCIA BETA') RETURNING idFilial"_s)
                        .toInt();
        exec(u"UPDATE tbgUnidade SET idFilial = :f WHERE idUnidade = :u"_s,
             {{u"f"_s, alfa}, {u"u"_s, unidadeUm}});
        exec(u"UPDATE tbgUnidade SET idFilial = :f WHERE idUnidade = :u"_s,
             {{u"f"_s, beta}, {u"u"_s, unidadeDois}});
        // JOAO's latest career is a sales one; his older one was administrative.
        const int adm =
                scalar(u"INSERT INTO dbFolha.tbgCargoNivel (nmUsual, flVenda) VALUES ('AUXILIAR', 0) RETURNING idCargoNivel"_s)
                        .toInt();
        const int com =
                scalar(u"INSERT INTO dbFolha.tbgCargoNivel (nmUsual, flVenda) VALUES ('CONSULTOR', 1) RETURNING idCargoNivel"_s)
                        .toInt();
        const int joao =
                scalar(u"INSERT INTO dbFolha.tbgFuncionario (nmFuncionario) VALUES ('JOAO FOLHA') RETURNING idFuncionario"_s)
                        .toInt();
        carreira(joao, adm, QDate(2020, 1, 1), QDate(2023, 12, 31));
        // The empty end date marks the career still running. The report must take this one and
        // show COM; the career closed in 2023 would give ADM.
        carreira(joao, com, QDate(2024, 1, 1), {});
        // 5002 (ALFA): two service orders for the customer and a beneficiary,
        // 399.99 net; 5003 (BETA): one order, a seller missing from the
        // payroll; 5009 (ALFA): two orders, no beneficiary, no seller.
        exec(u"UPDATE tbgVendaProduto SET vlDesconto = 0.01 WHERE idVenda = :v"_s, {{u"v"_s, s2}});
        exec(u"UPDATE tbgVenda SET idVendedorZorvi = :f WHERE idVenda = :v"_s,
             {{u"f"_s, joao}, {u"v"_s, s2}});
        // No employee is inserted with key 999, so the sale must keep its row and show NÃO
        // DEFINIDO instead of dropping out.
        exec(u"UPDATE tbgVenda SET idVendedorZorvi = 999 WHERE idVenda = :v"_s, {{u"v"_s, s3}});
        const int s9 = venda(5009, centro, unidadeUm, diego, 1, QDate(2025, 7, 14), armacao, 1, 80,
                             0, {dinheiro});
        // Without a beneficiary the sale gives a single row that carries the full 80.00.
        exec(u"UPDATE tbgVenda SET nmFavorecido = NULL WHERE idVenda = :v"_s, {{u"v"_s, s9}});
        int os = 0;
        // s2 and s9 appear twice on purpose: a second service order must not repeat the sale's
        // rows. The codes run from 1 to 5.
        for (int v : {s2, s2, s3, s9, s9})
            exec(u"INSERT INTO labOS (cdOS, idVenda) VALUES (:c, :v)"_s,
                 {{u"c"_s, ++os}, {u"v"_s, v}});
    }
    // Both dates are stored as midnight, and an invalid end date is stored as Null.
    void carreira(int funcionario, int cargo, const QDate& inicio, const QDate& fim) {
        exec(u"INSERT INTO dbFolha.tbgCarreira (idFuncionario, idCargoNivel, dtInicio, dtFim) VALUES (:f, :c, :i, :e)"_s,
             {{u"f"_s, funcionario},
              {u"c"_s, cargo},
              {u"i"_s, QDateTime(inicio, QTime(0, 0))},
              {u"e"_s, fim.isValid() ? QVariant(QDateTime(fim, QTime(0, 0))) : QVariant()}});
    }
};

TEST_F(VendasZorviTest, OneRowPerSaleAndBeneficiary) {
    struct Caso {
        const char* nome;
        QStringList lojas, unidades;
        QStringList linhas;
    };
    // The 399.99 of sale 5002 is split between customer and beneficiary as 200.00 and 199.99, so
    // the odd cent stays with the customer.
    const QString bruno = u"AGENCIA ALFA|CENTRO|BRUNO|5002|200.00|JOAO FOLHA|COM"_s;
    const QString favorecido = u"AGENCIA ALFA|CENTRO|FAVORECIDO|5002|199.99|JOAO FOLHA|COM"_s;
    const QString diegoSemVendedor = u"AGENCIA ALFA|CENTRO|DIEGO|5009|80.00|NÃO DEFINIDO|"_s;
    // An unknown seller is expected as ADM, while sale 5009, which has no seller at all, expects
    // an empty type.
    const QString carla = u"AGENCIA BETA|NORTE|CARLA|5003|100.00|NÃO DEFINIDO|ADM"_s;
    const Caso casos[] = {
            {"every visible store; sales without a service point left out",
             {},
             {},
             {bruno, favorecido, diegoSemVendedor, carla}},
            {"a store", {u"NORTE"_s}, {}, {carla}},
            {"a service point", {}, {u"UNIDADE UM"_s}, {bruno, favorecido, diegoSemVendedor}},
    };
    for (const Caso& k : casos) {
        // A new form for each case keeps the marks of one case out of the next.
        TfrmImpVendasZorvi f;
        f.show();
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        // The lists are compared in order, so this checks the sorting of the rows as well as their
        // content.
        EXPECT_EQ(linhas(*f.Lista, {u"nmFilial"_s, u"nmLoja"_s, u"nmPessoa"_s, u"cdVenda"_s,
                                    u"vlTotal"_s, u"nmFuncionario"_s, u"nmTipo"_s}),
                  k.linhas)
                << k.nome;
    }
}

TEST_F(VendasZorviTest, TheWorkbookAndTheMessages) {
    TfrmImpVendasZorvi f;
    f.show();
    EXPECT_EQ(f.edtInicio->text(), u"01/07/2025"_s);
    EXPECT_EQ(f.edtFinal->text(), u"31/07/2025"_s);
    // This entry alone matches no row, because sales without a service point are left out of the
    // report.
    marca(f.Filtro->Unidades, u"- UNIDADE NÃO INFORMADA -"_s);
    dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
    EXPECT_FALSE(f.Prepara());
    // The mark has to go before the date check, and the workbook below needs all four rows.
    f.Filtro->Unidades->MarcaTodos(false);
    f.edtFinal->setText(u"32/07/2025"_s);
    dialogs->answer(mrOk, u"Verifique a Data Final Informada!"_s);
    EXPECT_FALSE(f.Prepara());
    f.edtFinal->setText(u"31/07/2025"_s);
    QString aberto;
    // The hook stands in for opening the file and records the path, which proves that the export
    // reached that step.
    excel::setFileOpener([&aberto](const QString& p) {
        aberto = p;
        return true;
    });
    f.btnExcelClick();
    // The hook holds a reference to a local variable, so it is removed before the test ends.
    excel::setFileOpener({});
    EXPECT_FALSE(aberto.isEmpty());
    // Rows and columns count from 1: title in row 1, period in row 2, headings in row 5 and the
    // first sale in row 6.
    const excel::Worksheet& s = f.Excel.sheet(0);
    EXPECT_EQ(s.text(1, 1), u"VENDAS ZORVI"_s);
    EXPECT_EQ(s.text(2, 1), u"Periodo de: 01/07/2025 até 31/07/2025"_s);
    const QStringList cabecalho{u"Agência"_s,  u"Loja "_s, u"Cliente"_s,     u"dt. Venda"_s,
                                u"Nº Venda"_s, u"Valor"_s, u"Marcado Por"_s, u"ADM | COM"_s};
    const QStringList primeira{u"AGENCIA ALFA"_s, u"CENTRO"_s,    u"BRUNO"_s,      u"05/07/2025"_s,
                               u"5002"_s,         u"R$ 200,00"_s, u"JOAO FOLHA"_s, u"COM"_s};
    for (int c = 0; c < cabecalho.size(); ++c) {
        EXPECT_EQ(s.text(5, c + 1), cabecalho[c]) << c;
        EXPECT_EQ(s.text(6, c + 1), primeira[c]) << c;
    }
    // Four sales starting at row 6 end at row 9; a total line would make it 10.
    EXPECT_EQ(s.lastRow(), 9) << "four rows and no total";
}
