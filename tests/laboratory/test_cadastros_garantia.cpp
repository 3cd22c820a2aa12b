// The lookups of warranty requests (kinds of damage, spectacle parts,
// statuses with their dot colour) and the store product finder.
#include "PosVendaTest.h"
#include "laboratory/aftersale/ufrmCadAvaria.h"
#include "laboratory/aftersale/ufrmCadPartesOculos.h"
#include "laboratory/aftersale/ufrmCadStatusSolicitacao.h"
#include "laboratory/aftersale/ufrmLocalizaProdutoLoja.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Adds nothing to the base fixture; it only gives these tests a group name of their own.
class CadastrosGarantia : public PosVendaTest {};

// Both forms share a base class and go through the same steps, so another form of this kind needs
// no more than a new entry in the table.
TEST_F(CadastrosGarantia, DescriptionsAreStoredTrimmedInUpperCaseAndOneInUseStays) {
    struct Caso {
        const char* nome;
        // A function rather than a form, so that each form is created only when its own case runs.
        std::function<TfrmCadDescricaoGarantia*()> cria;
        const char* tabela;
        const char* coluna;
        const char* vinculo; // a request naming the first row
    };
    const Caso casos[] = {
            {"kinds of damage", [] { return new TfrmCadAvaria; }, "comAvaria", "dsAvaria",
             "INSERT INTO comSolicitacaoAvaria (idAvaria, idSolicitacao) VALUES (:k, :s)"},
            {"spectacle parts", [] { return new TfrmCadPartesOculos; }, "comParteOculos", "dsParte",
             "INSERT INTO comSolicitacaoParteOculos (idParte, idSolicitacao) VALUES (:k, :s)"},
    };
    // One request serves both cases, because each links to it through a table of its own.
    const int s =
            novo(u"INSERT INTO comSolicitacaoGarantia (cdSolicitacao, idStatus) VALUES (1, 1) RETURNING idSolicitacao"_s,
                 {})
                    .toInt();
    for (const Caso& c : casos) {
        std::unique_ptr<TfrmCadDescricaoGarantia> f(c.cria());
        f->show();
        QTest::mouseClick(f->tbtInclui, Qt::LeftButton);
        ASSERT_EQ(f->Op, TOperacao::i) << c.nome;
        // Typed with two spaces before and one after, in lower case, so trimming and upper case
        // are tested together.
        QTest::keyClicks(f->EdtDescricao, u"  haste torta "_s);
        QTest::mouseClick(f->tbtGrava, Qt::LeftButton);
        EXPECT_EQ(f->Op, TOperacao::b) << c.nome;
        const QString tabela = QString::fromLatin1(c.tabela);
        // Reads without a condition and so relies on the table holding nothing but the row just
        // saved.
        EXPECT_EQ(scalar(u"SELECT "_s + QString::fromLatin1(c.coluna) + u" FROM "_s + tabela)
                          .toString(),
                  u"HASTE TORTA"_s)
                << c.nome;
        EXPECT_EQ(f->EdtDescricao->text(), u"HASTE TORTA"_s) << c.nome;
        // Links the saved row to the request. Without this link the deletion below would have no
        // reason to fail.
        exec(QString::fromLatin1(c.vinculo), {{u"k"_s, f->ChaveID}, {u"s"_s, s}});
        // Two dialogs are answered in this order: the confirmation first, then the message that
        // the deletion failed.
        dialogs->answer(mrYes, u"Deseja realmente excluir este cadastro?"_s);
        dialogs->answer(mrOk, u"Tentativa de Excluir falhou!"_s);
        QTest::mouseClick(f->tbtExclui, Qt::LeftButton);
        EXPECT_EQ(contaLinhas(tabela), 1) << c.nome;
    }
}

TEST_F(CadastrosGarantia, AStatusKeepsItsColourPositionOrderAndFinishingFlag) {
    TfrmCadStatusSolicitacao f;
    f.show();
    QStringList cores;
    for (int i = 0; i < f.cbCor->count(); ++i) cores << f.cbCor->itemText(i);
    // The order matters, not just the names: a status stores the position of its colour, so moving
    // an entry would change the colour of statuses already saved.
    EXPECT_EQ(cores, (QStringList{u"Verde"_s, u"Vermelho"_s, u"Preto"_s, u"Azul"_s, u"Amarelo"_s,
                                  u"Roxo"_s}));
    // The colour table is read with the same positions as the combo box, so entry 5 has to be the
    // purple that "Roxo" names.
    EXPECT_EQ(TfrmCadStatusSolicitacao::Cores()[5].cor, QColor(128, 0, 128));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.cbCor->currentIndex(), 0);
    QTest::keyClicks(f.EdtDescricao, u"em conserto"_s);
    f.chkFinaliza->setChecked(true);
    f.cbCor->setCurrentIndex(f.cbCor->findText(u"Roxo"_s));
    f.edtOrdem->setValor(4);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // Looks for the description in upper case although it was typed in lower case, so finding the
    // row already proves the conversion.
    const db::ResultSet r = conn().execute(
            u"SELECT idStatusSolicitacao, dsStatus, flFinaliza, dsCor, nnOrdem FROM comStatusSolicitacaoGarantia WHERE dsStatus = 'EM CONSERTO'"_s);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_GT(r.cell(0, 0).toInt(), 9) << "past the statuses the program relies on";
    EXPECT_EQ(r.cell(0, 2).toInt(), 1);
    // Counting from 0, Verde is 0 and Roxo, the sixth entry, is 5.
    EXPECT_EQ(r.cell(0, 3).toInt(), 5);
    EXPECT_EQ(r.cell(0, 4).toInt(), 4);

    // Shown again as it was saved; a status the program relies on cannot go.
    ASSERT_TRUE(f.QRY->Locate(u"dsStatus"_s, u"EM CONSERTO"_s));
    // The record is located first and the data page opened afterwards, so the fields are checked
    // against the saved row.
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.cbCor->currentText(), u"Roxo"_s);
    EXPECT_TRUE(f.chkFinaliza->isChecked());
    EXPECT_EQ(f.edtOrdem->Valor(), 4);
    TfrmCadStatusSolicitacao g;
    g.show();
    // Status 7 was not created by this test; it lies within the range up to 9 that the new status
    // had to pass.
    ASSERT_TRUE(g.QRY->Locate(u"idStatusSolicitacao"_s, 7));
    dialogs->answer(mrYes, u"Deseja realmente excluir este cadastro?"_s);
    dialogs->answer(mrOk, u"Tentativa de Excluir falhou!"_s);
    QTest::mouseClick(g.tbtExclui, Qt::LeftButton);
    // The query gives 1 while the row exists and null once it is gone.
    EXPECT_FALSE(
            scalar(u"SELECT 1 FROM comStatusSolicitacaoGarantia WHERE idStatusSolicitacao = 7"_s)
                    .isNull());
}

TEST_F(CadastrosGarantia, TheProductFinderOffersProductsForSaleOfTheUsersStores) {
    const int r = regiao(u"SUL"_s);
    const int minha = loja(1, u"LOJA CENTRO"_s, r);
    const int outra = loja(2, u"LOJA BAIRRO"_s, r);
    // The user is tied to the first store only, though all three products are stocked in both.
    vinculaLoja(idAtendente, minha);
    // This code is the beginning of the next one, 7891001, so a code search that also matched
    // beginnings would find two products.
    const int armacao = produto(u"789100"_s, u"ARMACAO ACETATO PRETA"_s);
    const int lente = produto(u"7891001"_s, u"LENTE ANTIRREFLEXO"_s);
    const int inativo = produto(u"789200"_s, u"ARMACAO FORA DE LINHA"_s);
    // Takes the product out of sale. Its description also contains "ARMACAO", so only its status
    // can keep it out of the description search.
    exec(u"UPDATE tbgProduto SET idStatus = 2 WHERE idProduto = :p"_s, {{u"p"_s, inativo}});
    for (int p : {armacao, lente, inativo})
        for (int l : {minha, outra})
            exec(u"INSERT INTO estProdutoLoja (idProduto, idLoja) VALUES (:p, :l)"_s,
                 {{u"p"_s, p}, {u"l"_s, l}});

    struct Caso {
        const char* nome;
        bool garantia;
        int opcao;
        QString texto;
        QStringList achados; // produto/loja
    };
    // The same kind of search gives one store inside a warranty request and both stores outside
    // it. The text 91001 ends the code 7891001 and does not occur in 789100.
    const Caso casos[] = {
            {"the code is exact",
             true,
             TfrmLocalizaProdutoLoja::PorCodigo,
             u"789100"_s,
             {u"789100/LOJA CENTRO"_s}},
            {"the description anywhere, products for sale only",
             true,
             TfrmLocalizaProdutoLoja::PorDescricao,
             u"armacao"_s,
             {u"789100/LOJA CENTRO"_s}},
            {"every store outside a warranty request",
             false,
             TfrmLocalizaProdutoLoja::PorDescricao,
             u"acetato"_s,
             {u"789100/LOJA BAIRRO"_s, u"789100/LOJA CENTRO"_s}},
            {"the reference anywhere",
             true,
             TfrmLocalizaProdutoLoja::PorReferencia,
             u"91001"_s,
             {u"7891001/LOJA CENTRO"_s}},
    };
    for (const Caso& c : casos) {
        // A new finder for each case, so no text, option or flag carries over from the case
        // before.
        TfrmLocalizaProdutoLoja f;
        f.flSolicitacaoGarantia = c.garantia;
        f.cmbLocalizaPor->setCurrentIndex(c.opcao);
        f.edtBuscarPor->setText(c.texto);
        // Builds the list without showing the window; the flag, the option and the text must be
        // set before this call.
        f.MontaLista();
        QStringList achados;
        for (f.qry->First(); !f.qry->Eof(); f.qry->Next())
            achados << f.qry->FieldByName(u"cdProduto"_s).AsString().trimmed() + u'/' +
                               f.qry->FieldByName(u"nmLoja"_s).AsString();
        // Sorted here because the order of the rows is not part of what is tested; the expected
        // lists are written in sorted order.
        achados.sort();
        EXPECT_EQ(achados, c.achados) << c.nome;
    }
    // With nothing typed, the search has to stop with an error message.
    TfrmLocalizaProdutoLoja f;
    f.show();
    dialogs->answer(mrOk, u"Informe o Campo a ser Pesquisado!"_s);
    QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
}

} // namespace
