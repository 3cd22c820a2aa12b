// The lens price table and its searches.
#include "RelatoriosTest.h"
#include "platform/ui/DBGrid.h"
#include "reports/ufrmTabelaPrecos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Exercises the price table form against four products of its own: two lenses on sale, one lens
// withdrawn and one frame. The first test searches by code, name, reference, maker and supplier
// and compares the codes listed. The second checks what is listed before any search, how the
// ranges are turned into text, and the Enter key. codigos reads f.qry in the query's own order, so
// the comparisons cover the sorting as well as the matches.
class TabelaPrecosTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        // The fixture's own lens leaves the table.
        exec(u"UPDATE tbgProduto SET idStatus = 2 WHERE idProduto = :p"_s, {{u"p"_s, lente}});
        const int fab =
                scalar(u"INSERT INTO tbgFabricante (nmFabricante) VALUES ('ÓTICA FABRIL') RETURNING idFabricante"_s)
                        .toInt();
        l123 = lenteCom(u"123"_s, u"LENTE ANTI'REFLEXO"_s, u"R-77"_s, fab);
        l012 = lenteCom(u"012"_s, u"LENTE COMUM"_s, u"X_1"_s, {});
        // Codes 124 and 125 also begin with 12, so a search for 12 that finds only 123 shows that
        // status and group still filter.
        produto(u"124"_s, u"LENTE FORA DE LINHA"_s, 2, 2);
        produto(u"125"_s, u"ARMACAO 125"_s, 1);
        exec(u"UPDATE tbgProduto SET nnAbbe = 42, nnIR = 1.5, nnDiametroMin = 60, nnDiametroMax = "
             u"70, nnAlturaMin = 14, "
             "nnAlturaMax = 20, nnEsfericoMin = -2, nnEsfericoMax = 4.25, nnCilindricoMin = -2, "
             "nnCilindricoMax = 0, "
             "nnAdicaoMin = 0.75, nnAdicaoMax = 3.5, vlVenda = 310.9 WHERE idProduto = :p"_s,
             {{u"p"_s, l123}});
        // Two suppliers of one lens match the same search.
        for (const char* nome : {"ALFA LENTES", "ALFA OPTICA"}) {
            // The id returned here keys the three inserts that follow, so the person has to be
            // written first.
            const int f =
                    scalar(u"INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES (:n, 0) RETURNING idPessoa"_s,
                           {{u"n"_s, QString::fromLatin1(nome)}})
                            .toInt();
            exec(u"INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial) VALUES (:p, :n)"_s,
                 {{u"p"_s, f}, {u"n"_s, QString::fromLatin1(nome)}});
            exec(u"INSERT INTO estFornecedor (idPessoa) VALUES (:p)"_s, {{u"p"_s, f}});
            exec(u"INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, cdProdutoFornecedor) VALUES (:p, :f, 'X')"_s,
                 {{u"p"_s, l123}, {u"f"_s, f}});
        }
    }
    // Creates the lens through the fixture, then fills in the reference and the maker with an
    // update. An empty QVariant leaves the maker null, as for 012.
    int lenteCom(const QString& codigo, const QString& nome, const QString& referencia,
                 QVariant fabricante) {
        const int id = produto(codigo, nome, 2);
        exec(u"UPDATE tbgProduto SET cdReferencia = :r, idFabricante = :f WHERE idProduto = :p"_s,
             {{u"r"_s, referencia}, {u"f"_s, fabricante}, {u"p"_s, id}});
        return id;
    }
    static QStringList codigos(TfrmTabelaPrecos& f) {
        return linhas(report::QueryDataSource(*f.qry), {u"cdProduto"_s});
    }
    int l123 = 0, l012 = 0;
};

TEST_F(TabelaPrecosTest, SearchesTakeTheTextAsTypedWildcardsIncluded) {
    struct Caso {
        const char* nome;
        int busca;
        QString texto;
        QStringList codigos;
    };
    // The wildcard cases have a lens that an unescaped LIKE would find: LENTE%M would match LENTE
    // COMUM, R_7 would match R-77 and _2 would match code 123. Empty results show the characters
    // are compared literally. The supplier search reaches 123 through two ALFA suppliers yet lists
    // it once, and 012, with no supplier, stays out even when the text is empty.
    const Caso casos[] = {
            {"a code begins with the text", TfrmTabelaPrecos::Codigo, u"12"_s, {u"123"_s}},
            {"a name anywhere, case and accents aside",
             TfrmTabelaPrecos::NomeProduto,
             u"comum"_s,
             {u"012"_s}},
            {"an apostrophe is only a character",
             TfrmTabelaPrecos::NomeProduto,
             u"ANTI'R"_s,
             {u"123"_s}},
            {"a typed % matches only itself", TfrmTabelaPrecos::NomeProduto, u"LENTE%M"_s, {}},
            {"a typed _ matches only itself", TfrmTabelaPrecos::Referencia, u"R_7"_s, {}},
            {"a code with a typed _ matches only itself", TfrmTabelaPrecos::Codigo, u"_2"_s, {}},
            {"a reference holding a _ is found by it",
             TfrmTabelaPrecos::Referencia,
             u"X_"_s,
             {u"012"_s}},
            {"a NUL typed is left out",
             TfrmTabelaPrecos::NomeProduto,
             u"CO"_s + QChar(0) + u"MUM"_s,
             {u"012"_s}},
            {"a maker", TfrmTabelaPrecos::Fabricante, u"otica"_s, {u"123"_s}},
            {"a supplier: the lens once", TfrmTabelaPrecos::Fornecedor, u"ALFA"_s, {u"123"_s}},
            {"no supplier text: every lens with a supplier",
             TfrmTabelaPrecos::Fornecedor,
             QString(),
             {u"123"_s}},
            {"an empty text: every lens",
             TfrmTabelaPrecos::Referencia,
             QString(),
             {u"123"_s, u"012"_s}},
            {"no match: an empty grid", TfrmTabelaPrecos::Codigo, u"9"_s, {}},
    };
    for (const Caso& k : casos) {
        // A fresh form for each case, so no text or search kind is left from the one before.
        TfrmTabelaPrecos f;
        f.show();
        // The enum values double as positions in the combo, so the two must keep the same order.
        f.cmbLocalizaPor->setCurrentIndex(k.busca);
        f.EdtTextoLocaliza->setText(k.texto);
        f.btnBuscar->click();
        EXPECT_EQ(codigos(f), k.codigos) << k.nome;
    }
}

TEST_F(TabelaPrecosTest, OnlyLensesOnSaleWithTheirRangesAsText) {
    TfrmTabelaPrecos f;
    f.show();
    EXPECT_EQ(f.cmbLocalizaPor->itemText(0), u"Código "_s);
    // Showing the form already fills the grid, and ANTI'REFLEXO sorts before COMUM whatever the
    // codes.
    EXPECT_EQ(codigos(f), (QStringList{u"123"_s, u"012"_s}))
            << "ordered by description; other groups and statuses left out";
    // Each pair of limits from SetUp becomes one text: -2 and 4.25 give -2.00 a 4.25, while
    // diameter and height, such as 60 and 70, stay without decimals.
    EXPECT_EQ(linhas(report::QueryDataSource(*f.qry),
                     {u"cdProduto"_s, u"nnAbbe"_s, u"nnIR"_s, u"Diametro"_s, u"Altura"_s,
                      u"Esferico"_s, u"Cilindrico"_s, u"Adicao"_s, u"vlVenda"_s})
                      .first(),
              u"123|42|1.50|60 a 70|14 a 20|-2.00 a 4.25|-2.00 a 0.00|0.75 a 3.50|310.90"_s);
    ASSERT_EQ(f.dbg->model()->columnCount(), 12);
    EXPECT_EQ(f.dbg->model()->headerData(3, Qt::Horizontal).toString(), u"Valor (R$)"_s);
    f.cmbLocalizaPor->setCurrentIndex(TfrmTabelaPrecos::Codigo);
    f.EdtTextoLocaliza->setText(u"01"_s);
    // 01 begins 012 only, so a list that still held both lenses would mean the key did nothing.
    QTest::keyClick(f.EdtTextoLocaliza, Qt::Key_Return);
    EXPECT_EQ(codigos(f), QStringList{u"012"_s}) << "Enter searches";
}
