// Losses: a loss and its lines written as one, parts registered on the spot
// with unique references, and the losses report's period and store caption.
#include "StockTest.h"
#include "platform/ui/NumericEdits.h"
#include "stock/ufrmCadPerda.h"
#include "stock/ufrmImpPerdas.h"
#include "platform/report/Document.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

// Drives the loss form and the loss report form through their widgets and checks the result both
// on screen and in the tables. SetUp seeds a shop, a group, a brand and two parts, whose keys the
// tests share. For the form, novaPerda opens an insert, adiciona puts lines on it and linhas reads
// back what a save wrote. The report tests reuse the seeded rows but insert their losses straight
// into the tables, so that they can choose date and shop. Expected messages are queued on dialogs
// before the click that raises them, because the click runs the whole handler before it returns.
class Perda : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        loja = criaLoja(QStringLiteral("CENTRO"));
        grupo = criaClassificacao(QStringLiteral("tbgGrupo"), QStringLiteral("PEÇAS"));
        marca = criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("MARCA A"));
        // The last two numbers are the sale price and the cost. A loss line is valued at the cost,
        // so the tests expect 12.50 for this part and not 30.
        haste = criaProduto({QStringLiteral("5001"), QStringLiteral("HASTE"),
                             QStringLiteral("HST-1"), grupo, 30, 12.5});
        plaqueta = criaProduto({QStringLiteral("5002"), QStringLiteral("PLAQUETA"),
                                QStringLiteral("PLQ-1"), grupo, 5, 1.25});
    }
    // The form on a new loss of the shop, with a justification.
    void novaPerda(TfrmCadPerda& f) {
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        TGeral::LocalizaItemComboBox(f.cmbLoja, loja);
        f.mmoObservacao->setPlainText(QStringLiteral("Peças quebradas no ajuste da armação"));
    }
    // Picks a registered part by its key and calls the add handler directly. The reference and
    // description boxes are not typed on this path; the test of a new part fills them by hand.
    void adiciona(TfrmCadPerda& f, int idProduto, int qt) {
        f.EscolheProduto(idProduto);
        f.edtQtd->setValor(qt);
        f.btnAdicionarClick();
    }
    QString linhas(int idPerda) {
        QStringList out;
        db::Query q(&conn());
        // Ordering by the line's own key keeps the string stable; without it the database could
        // return the rows in any order and the comparisons would fail at random.
        q.SQL.setText(QStringLiteral(
                "SELECT P.cdProduto, PP.qtProduto, PP.vlProduto FROM estPerdaProduto PP "
                "JOIN tbgProduto P ON P.idProduto = PP.idProduto WHERE PP.idPerda = :id "
                "ORDER BY PP.idPerdaProduto"));
        q.ParamByName(QStringLiteral("id")).Value = idPerda;
        q.Open();
        // toPlainString(2) writes a decimal point, so a stored value reads 12.50 where the form's
        // list shows 12,50.
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("cdProduto")).AsString() + QLatin1Char('x') +
                            q.FieldByName(QStringLiteral("qtProduto")).AsString() +
                            QLatin1Char('@') +
                            q.FieldByName(QStringLiteral("vlProduto"))
                                    .AsCurrency()
                                    .toPlainString(2);
        return out.join(QStringLiteral(", "));
    }
    // Keys of the seeded rows. GoogleTest builds a new fixture object for each test, so SetUp
    // fills them afresh every time.
    int loja = 0, grupo = 0, marca = 0, haste = 0, plaqueta = 0;
};

TEST_F(Perda, ALossIsSavedWithItsLinesAtTheirUnitCost) {
    TfrmCadPerda f;
    novaPerda(f);
    adiciona(f, haste, 2);
    adiciona(f, plaqueta, 3);
    // This has to be a fatal check, because the next line dereferences item 0.
    ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 2);
    EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(4), QStringLiteral("12,50"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // A key above 0 is the sign that the save went through. When it did not, the dialog texts
    // printed here tell which check refused it.
    ASSERT_GT(f.ChaveID, 0) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas(f.ChaveID), QStringLiteral("5001x2@12.50, 5002x3@1.25"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT idUsuario FROM estPerda WHERE idPerda = :id"),
                     {{QStringLiteral("id"), f.ChaveID}})
                      .toInt(),
              idUsuario);
    // Losses write no stock.
    EXPECT_TRUE(estoque(haste, loja).isNull());
}

TEST_F(Perda, AnEditReplacesTheLinesAndAFailedLineLeavesTheLossAsItWas) {
    TfrmCadPerda f;
    novaPerda(f);
    adiciona(f, haste, 2);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The key is kept in a local so that the same loss can be read back after each of the later
    // saves.
    const int id = f.ChaveID;
    ASSERT_GT(id, 0);

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // Only the new line is added here, yet the next check expects both: an edit must neither lose
    // nor double the lines stored before.
    adiciona(f, plaqueta, 1);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(linhas(id), QStringLiteral("5001x2@12.50, 5002x1@1.25"));

    // A line the procedure refuses undoes the whole save: here the removal of
    // a line another workstation removed meanwhile; the new line is not written.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    adiciona(f, haste, 4);
    // The list now holds two lines of the same part, so position tells them apart: item 0 is the
    // stored one of 2 pieces, the one whose removal has to reach the table.
    f.lsvProdutos->setCurrentItem(f.lsvProdutos->topLevelItem(0));
    dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja remover ?"));
    f.RemoverItem();
    ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 2);
    exec(QStringLiteral("DELETE FROM estPerdaProduto WHERE idPerda = :id AND idProduto = :p"),
         {{QStringLiteral("id"), id}, {QStringLiteral("p"), haste}});
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Tentativa de Excluir falhou!")));
    EXPECT_EQ(linhas(id), QStringLiteral("5002x1@1.25"));
    // The form stays editing with the lines as they were typed, to try again.
    EXPECT_EQ(f.lsvProdutos->topLevelItemCount(), 2);
}

TEST_F(Perda, TheSaveChecksShopJustificationAndLines) {
    struct Caso {
        const char* nome;
        // Each flag takes one thing away from a loss that is otherwise complete, so only one check
        // can fail and its message is known.
        bool semLoja, semJustificativa, semLinhas;
        const char* mensagem;
    };
    const Caso casos[] = {{"no shop", true, false, false, "Informe a loja!"},
                          {"no justification", false, true, false,
                           "Justifique o cadastro de perda de mercadoria!"},
                          {"no line", false, false, true, "Informe a mercadoria perdida!"}};
    for (const Caso& c : casos) {
        // A new form for each case keeps what a refused save left on screen out of the next one.
        TfrmCadPerda f;
        novaPerda(f);
        if (!c.semLinhas) adiciona(f, haste, 1);
        if (c.semLoja) f.cmbLoja->setCurrentIndex(0);
        if (c.semJustificativa) f.mmoObservacao->clear();
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(c.mensagem))) << c.nome;
        // No case may save, so the expected count stays 0 through the whole loop.
        EXPECT_EQ(contaLinhas(QStringLiteral("estPerda")), 0) << c.nome;
    }
}

TEST_F(Perda, ANewPartIsRegisteredAndItsReferenceMustBeNewAlsoWhileEditing) {
    TfrmCadPerda f;
    novaPerda(f);
    // No part is chosen by key here; the typed boxes are what make the add handler register a new
    // one.
    f.edtReferencia->setText(QStringLiteral("PONTE-9"));
    f.edtDescricao->setText(QStringLiteral("PONTE METAL"));
    TGeral::LocalizaItemComboBox(f.cmbGrupo, grupo);
    TGeral::LocalizaItemComboBox(f.cmbMarca, marca);
    f.edtValor->setValor(7.3);
    f.edtQtd->setValor(1);
    f.btnAdicionarClick();
    ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 1);
    const QString codigo = f.lsvProdutos->topLevelItem(0)->text(0);
    EXPECT_FALSE(codigo.isEmpty());
    // The part is read from the table before the save button is clicked: it is registered when its
    // line is added, not when the loss is saved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdReferencia FROM tbgProduto WHERE cdProduto = :c"),
                     {{QStringLiteral("c"), codigo}})
                      .toString(),
              QStringLiteral("PONTE-9"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_GT(f.ChaveID, 0);

    // Editing the loss, the same reference is refused as well.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // This reference belongs to the part seeded as haste, so the add must be refused although
    // every other box is valid.
    f.edtReferencia->setText(QStringLiteral("HST-1"));
    f.edtDescricao->setText(QStringLiteral("OUTRA HASTE"));
    TGeral::LocalizaItemComboBox(f.cmbGrupo, grupo);
    TGeral::LocalizaItemComboBox(f.cmbMarca, marca);
    f.edtValor->setValor(3);
    f.edtQtd->setValor(1);
    dialogs->answer(mrOk,
                    QStringLiteral("A referência informada já foi associada a outro produto!"));
    f.btnAdicionarClick();
    EXPECT_EQ(f.lsvProdutos->topLevelItemCount(), 1);
    // The one row counted is the seeded part itself; 2 would mean that the refused part had been
    // registered after all.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto WHERE cdReferencia = 'HST-1'"))
                      .toInt(),
              1);

    // The procedure keeps the rule too, whoever calls it.
    db::StoredProc sp(&conn(), QStringLiteral("SPItbgProdutoPerda"));
    // The reference of plaqueta goes straight to the procedure, past the form's own check; a
    // return of -1 is its refusal.
    sp.ParamByName(QStringLiteral("@cdReferencia")).Value = QStringLiteral("PLQ-1");
    sp.ParamByName(QStringLiteral("@dsProduto")).Value = QStringLiteral("X");
    sp.ExecProc();
    EXPECT_EQ(sp.Retorno().toInt(), -1);
}

TEST_F(Perda, AddingWithoutQuantityAddsNothingAndRemoveAllEmptiesTheList) {
    TfrmCadPerda f;
    novaPerda(f);
    f.EscolheProduto(haste);
    // The part is chosen first, so the quantity is the one thing missing.
    f.edtQtd->Clear();
    dialogs->answer(mrOk, QStringLiteral("Informe a quantidade de peças perdidas!"));
    f.btnAdicionarClick();
    EXPECT_EQ(f.lsvProdutos->topLevelItemCount(), 0);
    // Alternates plaqueta, haste, plaqueta, haste. The count of 4 afterwards also shows that a
    // repeated part gets a line of its own instead of being merged.
    for (int i = 0; i < 4; ++i) adiciona(f, i % 2 ? haste : plaqueta, 1);
    ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 4);
    // The action is found by its object name. Renaming it would make findChild return null and
    // crash the test here.
    f.lsvProdutos->findChild<QAction*>(QStringLiteral("actRemoverTudo"))->trigger();
    EXPECT_EQ(f.lsvProdutos->topLevelItemCount(), 0);
}

class RelatorioPerdas : public Perda {
protected:
    // Stores a loss with one line of 1 piece at 10, whatever the part costs, so a total is ten
    // times the number of losses. RETURNING supplies the key that the line needs.
    void perda(int idLoja, const QDateTime& quando, int idProduto) {
        const int id =
                scalar(QStringLiteral(
                               "INSERT INTO estPerda (dsObservacao, dtEvento, idLoja, idUsuario) "
                               "VALUES ('quebra', :dt, :l, :u) RETURNING idPerda"),
                       {{QStringLiteral("dt"), quando},
                        {QStringLiteral("l"), idLoja},
                        {QStringLiteral("u"), idUsuario}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO estPerdaProduto (idPerda, idProduto, qtProduto, "
                            "vlProduto) VALUES (:p, :pr, 1, 10)"),
             {{QStringLiteral("p"), id}, {QStringLiteral("pr"), idProduto}});
    }
    // Checks the store with this name and leaves the others as they are, so successive calls add
    // up. Inside this class the name hides the inherited brand key.
    void marca(TfrmImpPerdas& f, const QString& nome) {
        for (int i = 0; i < f.Filtro->Lojas->clb->count(); ++i)
            if (f.Filtro->Lojas->clb->item(i)->text() == nome)
                f.Filtro->Lojas->clb->item(i)->setCheckState(Qt::Checked);
    }
};

TEST_F(RelatorioPerdas, ThePeriodTakesWholeDaysAndOnlyTheUsersStores) {
    const int norte = criaLoja(QStringLiteral("NORTE"));
    // The second argument keeps this store out of the user's own, which is why the filter lists
    // two stores and not three.
    const int alheia = criaLoja(QStringLiteral("ALHEIA"), false);
    // The dates sit on the edges of the period: 23:59 on 31 May is inside, midnight of 1 June is
    // outside, and midnight of 1 May, used for the other store, is inside.
    perda(loja, QDateTime(QDate(2026, 5, 31), QTime(23, 59)), haste);
    perda(loja, QDateTime(QDate(2026, 6, 1), QTime(0, 0)), plaqueta);
    perda(norte, QDateTime(QDate(2026, 5, 1), QTime(0, 0)), plaqueta);
    perda(alheia, QDateTime(QDate(2026, 5, 10), QTime(9, 0)), haste);

    TfrmImpPerdas f;
    f.show();
    f.dtpInicio->setText(QStringLiteral("01/05/2026"));
    f.dtpFim->setText(QStringLiteral("31/05/2026"));
    ASSERT_EQ(f.Filtro->Lojas->clb->count(), 2);
    marca(f, QStringLiteral("CENTRO"));
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(f.qryPerdas->RecordCount(), 1);
    EXPECT_EQ(f.qryPerdas->FieldByName(QStringLiteral("cdProduto")).AsString(),
              QStringLiteral("5001"));
    EXPECT_EQ(f.Variaveis.value(1).second, QStringLiteral("CENTRO"));

    // Both listed stores are now checked, so the caption changes to all stores even though ALHEIA
    // exists and is left out.
    marca(f, QStringLiteral("NORTE"));
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(f.qryPerdas->RecordCount(), 2);
    EXPECT_EQ(f.Variaveis.value(0).second, QStringLiteral("01/05/2026 a 31/05/2026"));
    EXPECT_EQ(f.Variaveis.value(1).second, QStringLiteral("TODAS AS LOJAS"));
}

TEST_F(RelatorioPerdas, ChecksDatesAndStores) {
    TfrmImpPerdas f;
    f.show();
    // Each step repairs the field refused before it, which fixes the order of the checks: start
    // date, end date, stores. The day 31/02 and the month 13 do not exist.
    f.dtpInicio->setText(QStringLiteral("31/02/2026"));
    dialogs->answer(mrOk, QStringLiteral("Verifique a data inicial!"));
    EXPECT_FALSE(f.Prepara());
    f.dtpInicio->setText(QStringLiteral("01/05/2026"));
    f.dtpFim->setText(QStringLiteral("31/13/2026"));
    dialogs->answer(mrOk, QStringLiteral("Verifique a data final!"));
    EXPECT_FALSE(f.Prepara());
    f.dtpFim->setText(QStringLiteral("31/05/2026"));
    dialogs->answer(mrOk, QStringLiteral("Selecione ao Menos uma Loja!"));
    EXPECT_FALSE(f.Prepara());
    dialogs->verifyConsumed();
}

TEST_F(RelatorioPerdas, TheReportPrintsItsTitleLinesAndTotals) {
    perda(loja, QDateTime(QDate(2026, 5, 10), QTime(9, 0)), haste);
    perda(loja, QDateTime(QDate(2026, 5, 11), QTime(9, 0)), plaqueta);
    TfrmImpPerdas f;
    f.show();
    f.dtpInicio->setText(QStringLiteral("01/05/2026"));
    f.dtpFim->setText(QStringLiteral("31/05/2026"));
    marca(f, QStringLiteral("CENTRO"));
    ASSERT_TRUE(f.Prepara());
    // Prepara must run first, because the variables handed to the report here are those it has
    // filled.
    TFiltroRelatorio::Carrega(f.frxReport, QStringLiteral("ListaPerdas.fr3"), f.Variaveis);
    const QStringList textos = f.frxReport.prepare().pages[0].texts();
    EXPECT_TRUE(textos.contains(QStringLiteral("RELATÓRIO DE PERDAS (ATENDIMENTO)")));
    EXPECT_TRUE(textos.contains(QStringLiteral("HASTE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("PLAQUETA")));
    // Two losses at 10 make 20,00. The parts' own costs would give 13,75, so the total comes from
    // the stored lines.
    EXPECT_TRUE(textos.contains(QStringLiteral("R$ 20,00")))
            << textos.join(QLatin1Char('|')).toStdString();
}
