// Stock counts: scanning with the shared code normalisation, the line
// commands, the save as one, the quantity correction's movement, and the
// finishing that brings the stock to what was counted.
#include "StockTest.h"
#include "ExportacaoRelatorio.h"
#include "core/CodigoBarras.h"
#include "platform/ui/NumericEdits.h"
#include "core/FiltroRelatorio.h"
#include "platform/report/Document.h"
#include "stock/ufrmBalancoEstoque.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// Fixture for counts of one shop, with 3 of A, 2 of B, 5 of lens C and a frame at 0. Tests drive
// the form's own widgets and methods, then read the tables back, so they cover the form and the
// stored procedures together. Counts started by comeca take in the ARMAÇÕES group, which leaves
// the lens out.
class Balanco : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        logaCom({TfrmBalancoEstoque::OperacaoFinalizar, TfrmBalancoEstoque::OperacaoCorrigeEstoque},
                QStringLiteral("CONTADOR"));
        // Has to precede criaLoja, which links the shop to idUsuario; the finishing procedure is
        // later called with the same user.
        idUsuario = Local->idUsuario;
        loja = criaLoja(QStringLiteral("CENTRO"));
        // Gives the shop the code that comeca types into the form; the code is separate from the
        // generated key.
        exec(QStringLiteral("UPDATE tbgLoja SET cdLoja = 10 WHERE idLoja = :l"),
             {{QStringLiteral("l"), loja}});
        armacoes = criaClassificacao(QStringLiteral("tbgGrupo"), QStringLiteral("ARMAÇÕES"));
        lentes = criaClassificacao(QStringLiteral("tbgGrupo"), QStringLiteral("LENTES"));
        a = criaProduto(
                {QStringLiteral("123456"), QStringLiteral("ARMACAO A"), {}, armacoes, 100, 40});
        b = criaProduto({QStringLiteral("77"), QStringLiteral("ARMACAO B"), {}, armacoes, 80, 30});
        c = criaProduto({QStringLiteral("900"), QStringLiteral("LENTE C"), {}, lentes, 50, 20});
        zero = criaProduto(
                {QStringLiteral("500"), QStringLiteral("ARMACAO ZERADA"), {}, armacoes, 10, 5});
        criaEstoque(a, loja, 3);
        criaEstoque(b, loja, 2);
        criaEstoque(c, loja, 5);
        criaEstoque(zero, loja, 0);
    }
    // A new count of the store's frames, started.
    void comeca(TfrmBalancoEstoque& f) {
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        // Setting the text from code is not relied on to start the lookup, so BuscaLoja is called
        // with the same code.
        f.edtCdLoja->setText(QStringLiteral("10"));
        f.BuscaLoja(QStringLiteral("10"));
        // The group is ticked before btnComecarClick because the start builds the product lines
        // from the chosen groups.
        for (int i = 0; i < f.lsvGrupo->topLevelItemCount(); ++i)
            if (f.lsvGrupo->topLevelItem(i)->text(0) == QStringLiteral("ARMAÇÕES"))
                f.lsvGrupo->topLevelItem(i)->setCheckState(0, Qt::Checked);
        f.pgcDados->setCurrentWidget(f.tbsProdutos);
        f.btnComecarClick();
    }
    void escaneia(TfrmBalancoEstoque& f, const QString& codigo) {
        // Stands in for one pass of the scanner: the raw code goes into the field and BuscaProduto
        // does the normalising, matching and counting.
        f.bedtCodigo->setText(codigo);
        f.BuscaProduto();
    }
    // Returns null when the count has no line with that code, so a test should check the result
    // before using it if the line's presence is in question. The item belongs to the form and must
    // not be kept beyond it.
    QTreeWidgetItem* linha(TfrmBalancoEstoque& f, const QString& codigo) {
        for (QTreeWidgetItem* it : f.LinhasProdutos())
            if (it->text(TfrmBalancoEstoque::colCodigo) == codigo) return it;
        return nullptr;
    }
    // A count of the store's frames saved as it is; its key.
    int salvaNovo() {
        TfrmBalancoEstoque f;
        comeca(f);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // ChaveID becomes positive when the save worked; on failure the dialog texts are printed,
        // since they hold the reason.
        EXPECT_GT(f.ChaveID, 0) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        return f.ChaveID;
    }
    // The saved count opened for scanning in a window of its own.
    void abre(TfrmBalancoEstoque& f, int id) {
        f.show();
        // The edit button works on the record the query stands on, so the count has to be located
        // first. A failed assertion here leaves this helper but not the calling test.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idBalanco"), id));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        f.pgcDados->setCurrentWidget(f.tbsProdutos);
    }
    // Goes through the stock row, because a count line refers to idProdutoLoja and not to the
    // product. A missing line also reads as 0, so a result of 0 does not prove that the line
    // exists.
    int contagem(int id, int produto) {
        return scalar(QStringLiteral(
                              "SELECT BP.qtContagem FROM estBalancoProduto BP JOIN estProdutoLoja "
                              "PL ON PL.idProdutoLoja = "
                              "BP.idProdutoLoja WHERE BP.idBalanco = :b AND PL.idProduto = :p"),
                      {{QStringLiteral("b"), id}, {QStringLiteral("p"), produto}})
                .toInt();
    }
    // Runs the finishing procedure without the form, so no confirmation needs to be scripted. A
    // refusal comes out as an exception.
    void finaliza(int id) {
        db::StoredProc sp(&conn(), QStringLiteral("prFinalzaBalanco"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Value = id;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
        sp.ExecProc();
    }
    int loja = 0, armacoes = 0, lentes = 0, a = 0, b = 0, c = 0, zero = 0;
};

// The table the sale's product lookup also checks: one normalisation for every scanner.
TEST(CodigoBalanco, ScannedCodesAreNormalisedAsInTheSale) {
    struct Caso {
        const char* nome;
        const char* lido;
        const char* codigo;
    };
    // The first three cases expect a run of seven characters to be dropped from a 13-character
    // code, then leading zeros: 7800000001234 loses 7800000, leaving 001234, which becomes 1234.
    // The run may also sit in the middle, where 123 and 456 are joined. A code of zeros must end
    // as 0 and not as empty text.
    const Caso casos[] = {{"chain EAN with 7890000", "7890000123456", "123456"},
                          {"chain EAN with 7800000 at the start", "7800000001234", "1234"},
                          {"7890000 in the middle of 13 characters", "1237890000456", "123456"},
                          {"12 characters keep their runs", "000000000077", "77"},
                          {"only zeros", "0000000000000", "0"},
                          {"blanks around", "  000900  ", "900"}};
    for (const Caso& c : casos)
        EXPECT_EQ(NormalizaCodigoBarras(QString::fromLatin1(c.lido)), QString::fromLatin1(c.codigo))
                << c.nome;
}

TEST_F(Balanco, ScanningCountsAndColoursTheLines) {
    TfrmBalancoEstoque f;
    comeca(f);
    ASSERT_EQ(f.LinhasProdutos().size(),
              3); // the frames, the zeroed one too; the lens is not counted
    QTreeWidgetItem* la = linha(f, QStringLiteral("123456"));
    ASSERT_NE(la, nullptr);
    // The result is the system quantity minus the count, 3 - 0 before any scan, so a positive
    // figure means pieces still to be found.
    EXPECT_EQ(la->text(TfrmBalancoEstoque::colResultado), QStringLiteral("+3"));
    // Three spellings of A's code, with a chain run, with blanks and with leading zeros, must land
    // on the same line and bring its count to 3.
    for (const char* lido : {"7890000123456", " 123456 ", "0000123456"})
        escaneia(f, QString::fromLatin1(lido));
    EXPECT_EQ(la->text(TfrmBalancoEstoque::colContagem), QStringLiteral("3"));
    EXPECT_EQ(la->text(TfrmBalancoEstoque::colResultado), QStringLiteral("0"));
    EXPECT_EQ(la->foreground(0).color(), QColor(Qt::darkGreen));
    // One scan more than the system holds gives 3 - 4 = -1, and the line turns from green to red.
    escaneia(f, QStringLiteral("123456"));
    EXPECT_EQ(la->text(TfrmBalancoEstoque::colResultado), QStringLiteral("-1"));
    EXPECT_EQ(la->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(f.lsvUltimo->topLevelItem(0)->text(0), QStringLiteral("123456"));

    // Code 900 is a real product with stock in this shop, but a lens, so a count of frames must
    // treat it as unknown. The answer is queued beforehand because the message opens inside the
    // scan.
    dialogs->answer(mrOk, QStringLiteral("Nenhum produto com esse código foi encontrado!"));
    escaneia(f, QStringLiteral("900"));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Nenhum produto com esse código foi encontrado!")));

    QTreeWidgetItem* lb = linha(f, QStringLiteral("77"));
    // RemoverItem works on the current line. B has no scans, so its count stays at 0 and the
    // result is 2 - 0, written here without the plus sign.
    f.lsvProdutos->setCurrentItem(lb);
    f.RemoverItem();
    EXPECT_EQ(lb->text(TfrmBalancoEstoque::colContagem), QStringLiteral("0"));
    EXPECT_EQ(lb->text(TfrmBalancoEstoque::colResultado), QStringLiteral("2"));
    // Starting again resets every count.
    f.btnComecarClick();
    // The line is looked up again because the restart may have rebuilt the list, which would leave
    // the earlier pointer unusable.
    EXPECT_EQ(linha(f, QStringLiteral("123456"))->text(TfrmBalancoEstoque::colContagem),
              QStringLiteral("0"));
}

TEST_F(Balanco, CountThenFinishMovesTheStockByTheDifferencesFound) {
    TfrmBalancoEstoque f;
    comeca(f);
    escaneia(f, QStringLiteral("123456"));                         // A: 3 in the system, 1 counted
    for (int i = 0; i < 4; ++i) escaneia(f, QStringLiteral("77")); // B: 2 in the system, 4 counted
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const int id = f.ChaveID;
    ASSERT_GT(id, 0) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(contaLinhas(QStringLiteral("estBalancoProduto")), 3); // the frame at 0 too
    EXPECT_EQ(estoque(a, loja).toInt(), 3);                         // saving moves nothing

    // A sale of one B while the count is open is kept.
    movimentaComoEstoquista(3, loja, {{b, 1}});
    // tbFinalizarClick acts on the query's current record, so the saved count has to be located
    // before it.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idBalanco"), id));
    dialogs->answer(mrYes,
                    QStringLiteral("Tem certeza que deseja marcar o balanço como finalizado ?"));
    dialogs->answer(mrOk, QStringLiteral("Balanço finalizado com sucesso!"));
    f.tbFinalizarClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Balanço finalizado com sucesso!")));
    // Finishing adds the difference found at the scan to the present stock. A goes 3 + (1 - 3) =
    // 1. B was 2 with 4 counted, a difference of +2, and the sale had since left 1, so it ends at
    // 3 and not at the 4 counted.
    EXPECT_EQ(estoque(a, loja).toInt(), 1);
    EXPECT_EQ(estoque(b, loja).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flPendente FROM estBalanco WHERE idBalanco = :b"),
                     {{QStringLiteral("b"), id}})
                      .toInt(),
              0);
    // The adjustment is a movement whose removal gives the stock back exactly.
    const QVariant movimento =
            scalar(QStringLiteral("SELECT idMovimento FROM estBalanco WHERE idBalanco = :b"),
                   {{QStringLiteral("b"), id}});
    ASSERT_FALSE(movimento.isNull());
    // The sale of B is a movement of its own and must not appear in this sum.
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT SUM(qtEstoque) FROM estMovimentoProduto WHERE idMovimento = :m"),
                   {{QStringLiteral("m"), movimento}})
                    .toInt(),
            0); // -2 for A, +2 for B

    // A finished count is neither finished again nor deleted.
    f.chkFinalizados->setChecked(true);
    f.MontaQry(false);
    f.QRY->Open();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idBalanco"), id));
    // Its report lists the lines; the summary wants staff besides the responsible.
    ASSERT_TRUE(f.MontaRelatorio(0));
    // The order matters: MontaRelatorio supplies the data, Carrega loads the layout, and prepare
    // builds the pages whose texts are checked.
    TFiltroRelatorio::Carrega(f.frxReport, QStringLiteral("BalancoLoja.fr3"), {});
    const QStringList textos = f.frxReport.prepare().pages[0].texts();
    EXPECT_TRUE(textos.contains(QStringLiteral("BALANÇO DE ESTOQUE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("ARMACAO B")))
            << textos.join(QLatin1Char('|')).toStdString();
    ConfereExportacaoDeclarada(f.frxReport);

    // Finishing and deleting refuse with the same text, so one answer is queued ahead of each
    // call.
    dialogs->answer(mrOk, QStringLiteral("Não é possível um balanço finalizado!"));
    f.tbFinalizarClick();
    dialogs->answer(mrOk, QStringLiteral("Não é possível um balanço finalizado!"));
    f.tbtExcluiClick();
    EXPECT_EQ(estoque(a, loja).toInt(), 1);
    // The procedure is called directly as well, to show that the refusal does not depend on the
    // form's own check.
    db::StoredProc sp(&conn(), QStringLiteral("prFinalzaBalanco"));
    sp.ParamByName(QStringLiteral("@idBalanco")).Value = id;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
    EXPECT_ANY_THROW(sp.ExecProc());
    dialogs->answer(mrOk, QStringLiteral("Nenhum lançamento localizado!"));
    EXPECT_FALSE(f.ImprimeResumoAjuste());
    // Fails the test if a scripted answer was left over, which would mean that an expected dialog
    // did not open.
    dialogs->verifyConsumed();
}

TEST_F(Balanco, TheQuantityCorrectionIsAnAdjustmentMovementOfARightOfItsOwn) {
    TfrmBalancoEstoque f;
    comeca(f);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const int id = f.ChaveID;
    ASSERT_GT(id, 0);
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idBalanco"), id));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.pgcDados->setCurrentWidget(f.tbsProdutos);
    f.lsvProdutos->setCurrentItem(linha(f, QStringLiteral("123456")));
    // The handler is registered before AlterarQtdEstoque because that call opens the dialog and
    // waits for it. It types 7, presses the button and hands back the dialog's result, as a person
    // would. The cast relies on the dialog name matching its class.
    dialogs->onModal(QStringLiteral("frmQtdEstoqueBalanco"), [](QDialog& d) {
        auto& q = static_cast<TfrmQtdEstoqueBalanco&>(d);
        q.edtQtd->setValor(7);
        q.btnAlterarClick();
        return q.result();
    });
    dialogs->answer(mrOk, QStringLiteral("Item Estoque Alterado com Sucesso!"));
    f.AlterarQtdEstoque();
    EXPECT_EQ(estoque(a, loja).toInt(), 7);
    // The open count must take over the corrected figure as its system quantity; otherwise
    // finishing would work from the old 3.
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT qtIdentificado FROM estBalancoProduto BP JOIN "
                                  "estProdutoLoja PL ON PL.idProdutoLoja = "
                                  "BP.idProdutoLoja WHERE BP.idBalanco = :b AND PL.idProduto = :p"),
                   {{QStringLiteral("b"), id}, {QStringLiteral("p"), a}})
                    .toInt(),
            7);
    // The correction is recorded as the difference, 7 - 3 = 4, in a movement of type 4, and not as
    // the new quantity.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MP.qtEstoque FROM estMovimentoProduto MP JOIN "
                                    "estMovimento M ON M.idMovimento = MP.idMovimento "
                                    "WHERE M.idTipoMovimento = 4 AND MP.idProduto = :p"),
                     {{QStringLiteral("p"), a}})
                      .toInt(),
              4);

    // Without the right the procedure refuses, whoever calls it.
    logaCom({}, QStringLiteral("SEM DIREITO"));
    // The call uses Local->idUsuario, now the login without rights. The idUsuario field still
    // holds the earlier user, who has the right, and would make the check pointless.
    db::StoredProc sp(&conn(), QStringLiteral("SPUestProdutoLoja_qtAtual"));
    sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value =
            scalar(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE idProduto = :p"),
                   {{QStringLiteral("p"), a}});
    sp.ParamByName(QStringLiteral("@qtAtual")).Value = 1;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    EXPECT_ANY_THROW(sp.ExecProc());
    EXPECT_EQ(estoque(a, loja).toInt(), 7);
}

TEST_F(Balanco, AFailedLineLeavesNoHalfSavedCount) {
    TfrmBalancoEstoque f;
    comeca(f);
    // A line whose stock row no longer exists: the whole save is undone.
    f.LinhasProdutos().first()->setData(0, Qt::UserRole, 999999);
    // The error dialog is let through without a script, because the test is about what remains in
    // the tables and not about the wording.
    dialogs->allowUnscriptedMessages = true;
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The header must vanish along with the lines; a header left behind would be a pending count
    // that blocks the shop's next one.
    EXPECT_EQ(contaLinhas(QStringLiteral("estBalanco")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estBalancoProduto")), 0);
}

TEST_F(Balanco, TheDialogRefusesNegativeQuantities) {
    // The dialog is used without being opened: the button handler is called directly, and a
    // refusal shows as a result other than Accepted.
    TfrmQtdEstoqueBalanco d;
    d.edtQtd->setValor(-1);
    dialogs->answer(mrOk, QStringLiteral("A qtd. Informada Não pode Ser Negativa!"));
    d.btnAlterarClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(Balanco, TwoPeopleScanningOneCountAddUp) {
    const int id = salvaNovo();
    TfrmBalancoEstoque um, outro;
    // Both windows load the count before either saves, so each starts from 0 for every product and
    // knows nothing of the other's scans.
    abre(um, id);
    abre(outro, id);
    for (int i = 0; i < 3; ++i) escaneia(um, QStringLiteral("123456"));
    escaneia(outro, QStringLiteral("77"));
    escaneia(outro, QStringLiteral("123456"));
    QTest::mouseClick(um.tbtGrava, Qt::LeftButton);
    QTest::mouseClick(outro.tbtGrava, Qt::LeftButton);
    // Each save has to add its own scans to what is stored: 3 from the first and 1 from the second
    // make 4. Writing the window's own figure would leave 1. B gets its single scan from the
    // second window.
    EXPECT_EQ(contagem(id, a), 4) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(contagem(id, b), 1);
    // Finishing sets what both counted: nothing on the shelf is taken away.
    finaliza(id);
    // No sale came in between, so the stock ends at the counted figures: A goes from 3 to 4 and B
    // from 2 to 1.
    EXPECT_EQ(estoque(a, loja).toInt(), 4);
    EXPECT_EQ(estoque(b, loja).toInt(), 1);
}

TEST_F(Balanco, AShopHasOnePendingCountAndTheRefusalNamesIt) {
    const int id = salvaNovo();
    // The message shows cdBalanco, the count's visible code, which is read from the table because
    // it need not equal the key.
    const int codigo =
            scalar(QStringLiteral("SELECT cdBalanco FROM estBalanco WHERE idBalanco = :b"),
                   {{QStringLiteral("b"), id}})
                    .toInt();
    const QString esperado = QStringLiteral("A loja já tem o balanço %1 pendente").arg(codigo);
    // The form tells it before the shelves are scanned.
    TfrmBalancoEstoque f;
    dialogs->answer(mrOk, esperado);
    comeca(f);
    dialogs->verifyConsumed();
    // The refusal comes at the start, so no lines are loaded and nobody scans shelves for a count
    // that could not be saved.
    EXPECT_TRUE(f.LinhasProdutos().isEmpty());
    // The procedure refuses it whoever calls it.
    db::StoredProc sp(&conn(), QStringLiteral("SPIestBalanco"));
    sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
    sp.ParamByName(QStringLiteral("@idResponsavel")).Value = idUsuario;
    sp.ParamByName(QStringLiteral("@flPendente")).Value = 1;
    // The exception is caught by hand, not with EXPECT_ANY_THROW, because its text must name the
    // pending count too. ADD_FAILURE covers the case where nothing is thrown.
    try {
        sp.ExecProc();
        ADD_FAILURE() << "a second pending count was accepted";
    } catch (const std::exception& e) {
        EXPECT_TRUE(ivelo::exceptionMessage(e).contains(esperado))
                << ivelo::exceptionMessage(e).toStdString();
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("estBalanco")), 1);
    // Once finished, the shop counts again.
    finaliza(id);
    // The same call with unchanged parameters is accepted once the first count is finished, so the
    // pending count was the sole obstacle.
    sp.ExecProc();
    EXPECT_EQ(contaLinhas(QStringLiteral("estBalanco")), 2);
}

TEST_F(Balanco, ASaleBeforeTheShelfIsScannedIsNotTakenTwice) {
    TfrmBalancoEstoque f;
    comeca(f);                                  // A: 3 in the system
    // The sale falls between the start of the count and the first scan of A, so the form still
    // holds 3 while the stock is already 2.
    movimentaComoEstoquista(3, loja, {{a, 1}}); // one A sold before its shelf is scanned
    escaneia(f, QStringLiteral("123456"));
    escaneia(f, QStringLiteral("123456")); // the two left on the shelf
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const int id = f.ChaveID;
    ASSERT_GT(id, 0);
    finaliza(id);
    // The difference is measured against the stock at the time of the scan: 2 counted minus 2
    // present is 0, and 2 remain. Measured from the 3 seen at the start it would be -1, taking the
    // sold piece off a second time.
    EXPECT_EQ(estoque(a, loja).toInt(), 2);
    EXPECT_EQ(estoque(b, loja).toInt(), 0); // not found on the shelf
}

// System 3, shelf counted 1, then 3 sold since the scan: the finishing would
// leave -2. It is refused with the product named, the stock stays and the
// count stays open to be scanned again.
TEST_F(Balanco, AFinishingThatWouldLeaveAProductBelowZeroNamesItAndChangesNothing) {
    TfrmBalancoEstoque f;
    comeca(f);
    escaneia(f, QStringLiteral("123456"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const int id = f.ChaveID;
    ASSERT_GT(id, 0);
    // The scan fixed a difference of 1 - 3 = -2 for A. Selling 3 afterwards brings the stock to 0,
    // so finishing would give 0 - 2 = -2.
    movimentaComoEstoquista(3, loja, {{a, 3}});
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idBalanco"), id));
    dialogs->answer(mrYes,
                    QStringLiteral("Tem certeza que deseja marcar o balanço como finalizado ?"));
    dialogs->answer(mrOk, QStringLiteral("Erro ao finalizar o balanço!"));
    f.tbFinalizarClick();
    dialogs->verifyConsumed();
    // The queued answer names just the general error; the last message is read in full to check
    // the product, the shop and the quantity it would have reached.
    const QString texto = dialogs->messages.back().text;
    EXPECT_TRUE(texto.contains(QStringLiteral("123456 - ARMACAO A na loja CENTRO")))
            << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ficaria -2"))) << texto.toStdString();
    EXPECT_EQ(estoque(a, loja).toInt(), 0);
    // B was never scanned, so a finished count would have taken it from 2 to 0. Its 2 show that
    // the refusal holds back the whole count and not just the product at fault.
    EXPECT_EQ(estoque(b, loja).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flPendente FROM estBalanco WHERE idBalanco = :b"),
                     {{QStringLiteral("b"), id}})
                      .toInt(),
              1);
}

TEST_F(Balanco, AProductAtZeroOrBelowCanBeCounted) {
    // Puts B below zero directly in the table, before comeca loads the lines.
    exec(QStringLiteral("UPDATE estProdutoLoja SET qtAtual = -2 WHERE idProduto = :p"),
         {{QStringLiteral("p"), b}});
    TfrmBalancoEstoque f;
    comeca(f);
    // A product with no stock in the system must still have a line, since a piece found on the
    // shelf could not be scanned otherwise.
    ASSERT_NE(linha(f, QStringLiteral("500")), nullptr);
    escaneia(f, QStringLiteral("500"));
    escaneia(f, QStringLiteral("77"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_GT(f.ChaveID, 0);
    finaliza(f.ChaveID);
    EXPECT_EQ(estoque(zero, loja).toInt(), 1);
    // The difference is taken from the negative figure: 1 - (-2) = 3, and -2 + 3 = 1. The frame at
    // 0 likewise gains 1, so both end at what was counted.
    EXPECT_EQ(estoque(b, loja).toInt(), 1);
}
