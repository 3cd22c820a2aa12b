// The call scripts: the questions are saved with the script, in place, so
// the answers calls gave keep their question.
#include "PosVendaTest.h"
#include "core/AbaLinhas.h"
#include "platform/ui/DBGrid.h"
#include "relationship/posvenda/ufrmCadScriptAtendimento.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Plays an operator at the script form with simulated clicks and keys, then checks both what the
// form's list shows and what comScriptPergunta holds. Scripts are made by criaScript through the
// form itself, and perguntas takes a snapshot of the stored questions, so a test can compare the
// rows before and after a save key by key. The answer to a dialog has to be queued before the
// click or key that raises it. The customer and the store are there for the tests that record a
// call's answers.
class ScriptAtendimento : public PosVendaTest {
protected:
    // Runs before each form is built, so forms open under this login. The last test logs in again
    // with an empty operation list and is then refused "Incluir".
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000119});
        cliente = novoCliente(u"MARIA DA SILVA"_s, u"52998224725"_s, 501);
        loja = novaLoja(71, u"LOJA CENTRO"_s, true);
    }
    // Sets the NPS box on each call, ticked or not, so a mark from the previous question can't
    // carry over. It also serves to put back a question under correction, since it overwrites
    // whatever text Enter brought into the field. The form must already be inserting or editing.
    void adiciona(TfrmCadScriptAtendimento& f, const QString& pergunta, bool nps = false) {
        f.edtPergunta->setText(pergunta);
        f.chkNPS->setChecked(nps);
        QTest::mouseClick(f.abaPerguntas->btnAdicionar, Qt::LeftButton);
    }
    // A script saved through the form; its key.
    int criaScript(TfrmCadScriptAtendimento& f, const QString& titulo,
                   const QStringList& perguntas) {
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtTitulo->setText(titulo);
        // The text decides the type: "NPS INDICARIA" is added with NPS ticked, "PRODUTO" without.
        for (const QString& p : perguntas) adiciona(f, p, p.startsWith(u"NPS"_s));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // Read after the save, when it is the new script's key, which the tests then use in their
        // queries.
        return f.ChaveID;
    }
    // Takes a position in the list counted from 0, not a key. Rows below a removed one move up, so
    // calling it twice with 1 removes two different questions.
    void remove(TfrmCadScriptAtendimento& f, int linha) {
        selecionaLinha(f.lsvPerguntas, linha);
        dialogs->answer(mrYes, u"Tem certeza que deseja remover ?"_s);
        QTest::keyClick(f.lsvPerguntas, Qt::Key_Delete);
    }
    // The script's questions as stored: key, order, text, NPS and whether deactivated.
    struct Pergunta {
        int id;
        int ordem;
        QString texto;
        bool nps;
        bool desativada;
        // Compares all five members, so comparing whole lists also catches a changed key, order
        // number or flag.
        bool operator==(const Pergunta&) const = default;
    };
    // Sorts by key and not by nnOrdem, so a question keeps its place in the result whatever
    // happens to its number. Deactivated questions are included, which the form's list leaves out.
    QList<Pergunta> perguntas(int script) {
        QList<Pergunta> out;
        const db::ResultSet r =
                conn().execute(u"SELECT idScriptPergunta, nnOrdem, dsPergunta, flNPS, flDesativada "
                               u"FROM comScriptPergunta "
                               "WHERE idScript = "_s +
                               QString::number(script) + u" ORDER BY idScriptPergunta"_s);
        // A flag is true only for a stored 1; any other value reads as false.
        for (int i = 0; i < r.rowCount(); ++i)
            out.append({r.cell(i, 0).toInt(), r.cell(i, 1).toInt(), r.cell(i, 2).toString(),
                        r.cell(i, 3).toInt() == 1, r.cell(i, 4).toInt() == 1});
        return out;
    }
    int cliente = 0;
    int loja = 0;
};

// A question typed and confirmed with Enter goes from the text over "Questão
// NPS" (never ticking it) to "Adicionar", which the next Enter presses.
TEST_F(ScriptAtendimento, EnterTypesAQuestionWithoutTickingNps) {
    TfrmCadScriptAtendimento f;
    f.show();
    // QApplication::focusWidget() looks in the active window, so the focus checks below need the
    // form to be active.
    QApplication::setActiveWindow(&f);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtTitulo->setText(u"PESQUISA"_s);
    f.edtPergunta->setFocus();
    for (const QString& pergunta : {u"COMO FOI O ATENDIMENTO?"_s, u"E O PRODUTO?"_s}) {
        SCOPED_TRACE(pergunta.toStdString());
        ASSERT_EQ(QApplication::focusWidget(), f.edtPergunta);
        QTest::keyClicks(f.edtPergunta, pergunta);
        QTest::keyClick(f.edtPergunta, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.chkNPS);
        // Enter on the check box must move on without toggling it, unlike a click or the space
        // bar.
        QTest::keyClick(f.chkNPS, Qt::Key_Return);
        EXPECT_FALSE(f.chkNPS->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), f.abaPerguntas->btnAdicionar);
        QTest::keyClick(f.abaPerguntas->btnAdicionar, Qt::Key_Return);
        EXPECT_FALSE(f.chkNPS->isChecked());
        // The test returns the focus itself, so the second pass proves nothing about where
        // "Adicionar" leaves it. It does show that the sequence works with a question already in
        // the list.
        f.edtPergunta->setFocus();
    }
    EXPECT_EQ(colunaLista(f.lsvPerguntas, 1),
              (QStringList{u"COMO FOI O ATENDIMENTO?"_s, u"E O PRODUTO?"_s}));
    EXPECT_EQ(colunaLista(f.lsvPerguntas, 2), (QStringList{u"SATISFAÇÃO"_s, u"SATISFAÇÃO"_s}));
    // Closing in the middle of an insert asks about losing the changes; the answer yes lets the
    // form close unsaved.
    dialogs->answer(mrYes, u"perderá todas as alterações"_s);
    f.close();
}

TEST_F(ScriptAtendimento, ANewScriptIsSavedWithItsQuestionsNumberedInOrder) {
    TfrmCadScriptAtendimento f;
    f.show();
    const int script = criaScript(f, u"SATISFAÇÃO GERAL"_s,
                                  {u"ATENDIMENTO"_s, u"NPS INDICARIA"_s, u"PRODUTO"_s});
    ASSERT_GT(script, 0);
    // The snapshot is in key order, so expecting 1, 2, 3 also demands that the keys rise in the
    // order the questions were typed.
    const QList<Pergunta> gravadas = perguntas(script);
    ASSERT_EQ(gravadas.size(), 3);
    EXPECT_EQ(gravadas[0].ordem, 1);
    EXPECT_EQ(gravadas[1].ordem, 2);
    EXPECT_TRUE(gravadas[1].nps);
    EXPECT_EQ(gravadas[2].ordem, 3);
    // The list pads the stored number to three digits: 1 is shown as "001".
    EXPECT_EQ(colunaLista(f.lsvPerguntas, 0), (QStringList{u"001"_s, u"002"_s, u"003"_s}));
    EXPECT_EQ(colunaLista(f.lsvPerguntas, 2),
              (QStringList{u"SATISFAÇÃO"_s, u"NPS"_s, u"SATISFAÇÃO"_s}));
    EXPECT_EQ(f.QRY->FieldByName(u"QT"_s).AsInteger(), 3);
    EXPECT_EQ(scalar(u"SELECT idUsuario FROM comScriptAtendimento WHERE idScript = :s"_s,
                     {{u"s"_s, script}})
                      .toInt(),
              Local->idUsuario);
}

TEST_F(ScriptAtendimento, AnEditKeepsTheKeysOfTheQuestionsThatStayAndTheAnswersGivenToThem) {
    TfrmCadScriptAtendimento f;
    f.show();
    const int script = criaScript(f, u"ROTEIRO"_s, {u"ATENDIMENTO"_s, u"PRAZO"_s, u"PRODUTO"_s});
    const QList<Pergunta> antes = perguntas(script);
    ASSERT_EQ(antes.size(), 3);
    const int venda = novaVenda(1001, loja, cliente);
    // Answers the first two questions and leaves PRODUTO without any. That difference decides what
    // a removal does later: an answered question is deactivated, an unanswered one is deleted.
    respondeChamada(venda, {antes[0].id, antes[1].id});

    // PRAZO (answered) removed, a new question added.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    remove(f, 1);
    adiciona(f, u"ENTREGA"_s);
    // PRODUTO keeps its 3 after PRAZO leaves, and ENTREGA, now the third row, also gets 3.
    // Questions are told apart by key, so the repeated number is accepted and stored.
    EXPECT_EQ(colunaLista(f.lsvPerguntas, 0), (QStringList{u"001"_s, u"003"_s, u"003"_s}));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);

    const QList<Pergunta> depois = perguntas(script);
    // Three old rows plus ENTREGA make four: PRAZO is still stored although it was removed in the
    // form.
    ASSERT_EQ(depois.size(), 4);
    EXPECT_EQ(depois[0], antes[0]);
    // Only the deactivated flag differs from before; key, order 2 and text stay, so its answer can
    // still be read with its question.
    EXPECT_EQ(depois[1], (Pergunta{antes[1].id, 2, u"PRAZO"_s, false, true}));
    EXPECT_EQ(depois[2], antes[2]);
    EXPECT_EQ(depois[3].texto, u"ENTREGA"_s);
    EXPECT_EQ(depois[3].ordem, 3);
    EXPECT_FALSE(depois[3].desativada);
    // The call's two answers still name their questions.
    EXPECT_EQ(
            scalar(u"SELECT COUNT(*) FROM comPosVendaResposta R JOIN comScriptPergunta P ON P.idScriptPergunta = R.idScriptPergunta"_s)
                    .toInt(),
            2);
    // The form, its count and new calls see the questions asked now.
    EXPECT_EQ(colunaLista(f.lsvPerguntas, 1),
              (QStringList{u"ATENDIMENTO"_s, u"PRODUTO"_s, u"ENTREGA"_s}));
    // The count leaves out deactivated questions: four rows stored, one of them deactivated, gives
    // 3.
    EXPECT_EQ(f.QRY->FieldByName(u"QT"_s).AsInteger(), 3);

    // A question nobody answered goes for good.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // Row 1 is now PRODUTO, because the list no longer shows PRAZO. Nobody answered it, so its row
    // is deleted and four stored rows become three.
    remove(f, 1);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const QList<Pergunta> fim = perguntas(script);
    ASSERT_EQ(fim.size(), 3);
    EXPECT_EQ(fim[0], antes[0]);
    EXPECT_EQ(fim[1].id, antes[1].id);
    EXPECT_EQ(fim[2].texto, u"ENTREGA"_s);
}

TEST_F(ScriptAtendimento, SavingWithoutChangesOrWithOneQuestionChangedKeepsEveryKey) {
    TfrmCadScriptAtendimento f;
    f.show();
    const int script = criaScript(f, u"ROTEIRO"_s, {u"ATENDIMENTO"_s, u"PRAZO"_s});
    const QList<Pergunta> antes = perguntas(script);

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Rows deleted and inserted again would look the same in the form but come back under new
    // keys, which this comparison would catch.
    EXPECT_EQ(perguntas(script), antes);

    // Enter brings a question back to be corrected; "Adicionar" puts it back.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    selecionaLinha(f.lsvPerguntas, 1);
    QTest::keyClick(f.lsvPerguntas, Qt::Key_Return);
    EXPECT_EQ(f.edtPergunta->text(), u"PRAZO"_s);
    // Changes the text and the NPS mark together; the row is expected to keep its key and its
    // order 2.
    adiciona(f, u"PRAZO DE ENTREGA"_s, true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(perguntas(script),
              (QList<Pergunta>{antes[0], {antes[1].id, 2, u"PRAZO DE ENTREGA"_s, true, false}}));
}

TEST_F(ScriptAtendimento, AQuestionThatCannotBeWrittenLeavesTheWholeSaveUndone) {
    TfrmCadScriptAtendimento f;
    f.show();
    const int script = criaScript(f, u"ROTEIRO"_s, {u"ATENDIMENTO"_s, u"PRAZO"_s});
    const QList<Pergunta> antes = perguntas(script);

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.edtTitulo->setText(u"ROTEIRO NOVO"_s);
    // The save has three things to write: the new title, an added question and a changed one. Only
    // the changed one will fail, so the other two show whether the save is undone as a whole.
    adiciona(f, u"ENTREGA"_s);
    selecionaLinha(f.lsvPerguntas, 0);
    QTest::keyClick(f.lsvPerguntas, Qt::Key_Return);
    adiciona(f, u"ATENDIMENTO NA LOJA"_s);
    // Meanwhile another workstation removed the question being changed.
    exec(u"DELETE FROM comScriptPergunta WHERE idScriptPergunta = :p"_s, {{u"p"_s, antes[0].id}});

    dialogs->answer(mrOk, u"Tentativa de Alterar falhou!"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::u); // still editing, to be corrected
    EXPECT_EQ(scalar(u"SELECT dsTitulo FROM comScriptAtendimento WHERE idScript = :s"_s,
                     {{u"s"_s, script}})
                      .toString(),
              u"ROTEIRO"_s);
    // ATENDIMENTO is missing because of the test's own DELETE. What the save must not leave behind
    // is ENTREGA.
    EXPECT_EQ(perguntas(script), QList<Pergunta>{antes[1]});
}

TEST_F(ScriptAtendimento, ABlankQuestionIsNotAdded) {
    TfrmCadScriptAtendimento f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    dialogs->answer(mrOk, u"Descreva a pergunta"_s);
    // Three spaces count as no text at all, so the question is refused with a message and the list
    // stays empty.
    adiciona(f, u"   "_s);
    EXPECT_EQ(f.lsvPerguntas->topLevelItemCount(), 0);
}

TEST_F(ScriptAtendimento, ChecksBeforeSavingWriteNothing) {
    // Each case breaks one rule and meets the other: a title of two spaces with a question, then a
    // good title with no questions.
    const struct Case {
        const char* nome;
        const char* titulo;
        QStringList perguntas;
        const char* mensagem;
    } casos[] = {
            {"a script needs a title", "  ", {u"ATENDIMENTO"_s}, "Preencha o campo 'Título'!"},
            {"a script needs questions", "ROTEIRO", {}, "Adicione perguntas ao script!"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadScriptAtendimento f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtTitulo->setText(QString::fromUtf8(c.titulo));
        for (const QString& p : c.perguntas) adiciona(f, p);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // The form stays in insert mode after the refusal, so what was typed can be completed.
        EXPECT_EQ(f.Op, TOperacao::i);
        EXPECT_EQ(contaLinhas(u"comScriptAtendimento"_s), 0);
    }
}

TEST_F(ScriptAtendimento, EverySearchOptionFindsItsScriptsWithTheTextTakenLiterally) {
    TfrmCadScriptAtendimento f;
    f.show();
    // The first script has one satisfaction and one NPS question, the second only a satisfaction
    // one. A search for "nps" therefore finds one script and "satisfacao" finds both.
    criaScript(f, u"PÓS VENDA LOJA"_s, {u"COMO FOI O ATENDIMENTO?"_s, u"NPS RECOMENDARIA"_s});
    criaScript(f, u"PESQUISA 100% ONLINE"_s, {u"O SITE FUNCIONOU?"_s});
    // The cases expecting nothing would find a script if the text were used as a LIKE pattern:
    // "%LOJA" would match "PÓS VENDA LOJA", and the underscore in "o_site" would match the space
    // in "O SITE".
    const struct Case {
        const char* nome;
        int opcao;
        const char* texto;
        QStringList titulos;
    } casos[] = {
            {"title, accents ignored", 0, "pos venda", {u"PÓS VENDA LOJA"_s}},
            {"a typed % matches itself", 0, "100%", {u"PESQUISA 100% ONLINE"_s}},
            {"a typed % is no wildcard", 0, "%LOJA", {}},
            {"question text", 1, "site", {u"PESQUISA 100% ONLINE"_s}},
            {"question text, an underscore is literal", 1, "o_site", {}},
            {"evaluation type NPS", 2, "nps", {u"PÓS VENDA LOJA"_s}},
            {"evaluation type satisfaction, accents ignored",
             2,
             "satisfacao",
             {u"PESQUISA 100% ONLINE"_s, u"PÓS VENDA LOJA"_s}},
    };
    // The cases use the indexes 0 to 2, and Qt selects nothing for an index outside the list, so
    // the count is checked first.
    ASSERT_EQ(f.cmbLocalizaPor->count(), 3);
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        f.cmbLocalizaPor->setCurrentIndex(c.opcao);
        f.EdtTextoLocaliza->setText(QString::fromUtf8(c.texto));
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
        QStringList achados;
        for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
            achados << f.QRY->FieldByName(u"dsTitulo"_s).AsString();
        // The order counts too: with both scripts found, PESQUISA is expected before PÓS VENDA. A
        // search without results gives an empty list.
        EXPECT_EQ(achados, c.titulos);
    }
}

TEST_F(ScriptAtendimento, AScriptCallsAnsweredCannotBeDeletedAndAnUnusedOneGoesWithItsQuestions) {
    TfrmCadScriptAtendimento f;
    f.show();
    const int usado = criaScript(f, u"A USADO"_s, {u"ATENDIMENTO"_s});
    const int livre = criaScript(f, u"B LIVRE"_s, {u"PRAZO"_s, u"PRODUTO"_s});
    respondeChamada(novaVenda(1002, loja, cliente), {perguntas(usado)[0].id});
    f.PGC->setCurrentWidget(f.tbsLista);
    QTest::keyClick(f.dbg, Qt::Key_F5); // the whole list again

    const struct Case {
        const char* nome;
        int script;
        bool excluido;
    } casos[] = {{"answered: kept", usado, false}, {"never answered: deleted", livre, true}};
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // The deletion acts on the current record, so a failed Locate has to stop the test before
        // the click reaches some other script.
        ASSERT_TRUE(f.QRY->Locate(u"idScript"_s, c.script));
        dialogs->answer(mrYes, u"Deseja realmente excluir este cadastro?"_s);
        // A script with answers raises two dialogs, the confirmation and then the failure, so a
        // second answer is queued for that case alone.
        if (!c.excluido) dialogs->answer(mrOk, u"Tentativa de Excluir falhou!"_s);
        QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM comScriptAtendimento WHERE idScript = :s"_s,
                         {{u"s"_s, c.script}})
                          .toInt(),
                  c.excluido ? 0 : 1);
        // Questions and script share one fate: all kept after the refusal, all gone after the
        // deletion.
        EXPECT_EQ(perguntas(c.script).isEmpty(), c.excluido);
    }
}

TEST_F(ScriptAtendimento, WithoutTheScriptOperationNothingIsWritten) {
    // Replaces the login from SetUp, and does so before the form is created.
    logaCom({});
    TfrmCadScriptAtendimento f;
    f.show();
    dialogs->answer(mrOk, u"Sem permissão para Incluir nesta janela!"_s);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_NE(f.Op, TOperacao::i);
    EXPECT_EQ(contaLinhas(u"comScriptAtendimento"_s), 0);
}

} // namespace
