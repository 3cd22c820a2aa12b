// The call centre's small dialogs and the e-mail recipients.
#include "PosVendaTest.h"
#include "platform/ui/RadioGroup.h"
#include "relationship/posvenda/ufrmConfiguraEmail.h"
#include "relationship/posvenda/ufrmFeedbackVenda.h"
#include "relationship/posvenda/ufrmLocalizaVenda.h"
#include "relationship/posvenda/ufrmRejeicaoAtendimento.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the small post-sale dialogs and the e-mail recipient form through widget events against a
// prepared database, then checks what the dialogs return and what the tables hold. Each test opens
// a real form, fills its controls and clicks or presses Enter as an operator would. A message box
// is expected by queuing its answer and text on `dialogs` before the action that raises it. The
// two later fixtures log in, and the sale search also creates stores, customers and sales, so
// their tests depend on the rights and store links given there.
class DialogosAtendimento : public PosVendaTest {};

// The button is clicked without touching the combo, so the id 3 can only come from the entry the
// dialog preselects when it opens.
TEST_F(DialogosAtendimento, ARefusalConfirmedAsItOpensTakesTheFirstRefusalOutcome) {
    TfrmRejeicaoAtendimento f;
    f.show();
    // Only the refusal outcomes, by name.
    QStringList nomes;
    for (int i = 0; i < f.cmbStatus->count(); ++i) nomes << f.cmbStatus->itemText(i);
    EXPECT_EQ(nomes, (QStringList{u"NÃO ATENDEU"_s, u"RECUSOU O ATENDIMENTO"_s}));
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(f.idStatus(), 3);
    EXPECT_EQ(f.Observacao(), QString());
}

// Clearing flRejeicao on every status empties the combo. The caller then has to read 0 as "no
// outcome", while the observation still comes back with its outer blanks removed.
TEST_F(DialogosAtendimento, WithoutRefusalOutcomesTheCallerGetsNone) {
    exec(u"UPDATE comStatusPosVenda SET flRejeicao = 0"_s);
    TfrmRejeicaoAtendimento f;
    f.show();
    EXPECT_EQ(f.cmbStatus->count(), 0);
    f.edtObservacao->setPlainText(u"  NÃO QUIS FALAR  "_s);
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    EXPECT_EQ(f.idStatus(), 0);
    EXPECT_EQ(f.Observacao(), u"NÃO QUIS FALAR"_s);
}

TEST_F(DialogosAtendimento, TheFeedbackTypeListFollowsTheKindAndATypeMustBeChosen) {
    const int elogio = novoTipoFeedback(u"BOM ATENDIMENTO"_s, false);
    novoTipoFeedback(u"ARMAÇÃO BONITA"_s, false);
    TfrmFeedbackVenda f;
    f.show();
    // Reads the combo afresh on each call, because changing the kind refills it.
    auto itens = [&f] {
        QStringList out;
        for (int i = 0; i < f.cmbFeedback->count(); ++i) out << f.cmbFeedback->itemText(i);
        return out;
    };
    const QString nenhum = u"- SELECIONE O TIPO DE FEEDBACK -"_s;
    // ARMAÇÃO BONITA was created second but is listed first: the types are sorted by description
    // below the placeholder.
    EXPECT_EQ(itens(), (QStringList{nenhum, u"ARMAÇÃO BONITA"_s, u"BOM ATENDIMENTO"_s}));
    // No negative type: only the placeholder, and "Adicionar" keeps asking.
    f.rgTipoFeedback->setItemIndex(2);
    EXPECT_EQ(itens(), QStringList{nenhum});
    // The answer has to be queued before the click, which raises the message while it is being
    // handled.
    dialogs->answer(mrOk, u"Selecione o tipo do feedback!"_s);
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());

    // Radio index 1 shows the compliments and index 2 the complaints; going back must bring the
    // compliments into the list again.
    f.rgTipoFeedback->setItemIndex(1);
    EXPECT_EQ(itens(), (QStringList{nenhum, u"ARMAÇÃO BONITA"_s, u"BOM ATENDIMENTO"_s}));
    // Index 2 is BOM ATENDIMENTO, after the placeholder (0) and ARMAÇÃO BONITA (1). It was created
    // first, so the id returned must follow the list entry and not the order of creation.
    f.cmbFeedback->setCurrentIndex(2);
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(f.idTipoFeedback(), elogio);
}

// Four sales in three stores, of which only the first two are linked to the user. The customer
// codes 1234, 1299 and 2345 are picked so that a search for "12" matches two customers and leaves
// out the third.
class LocalizaVenda : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({});
        const int centro = novaLoja(10, u"LOJA CENTRO"_s, true);
        const int norte = novaLoja(20, u"LOJA NORTE"_s, true);
        const int alheia = novaLoja(30, u"LOJA ALHEIA"_s, false);
        const int ana = novoCliente(u"ANA PAULA"_s, u"52998224725"_s, 1234);
        // This name serves two searches: "otica" must find it in spite of the accent and the
        // capitals, and "50%" must find it by its percent sign.
        const int empresa = novoCliente(u"ÓTICA 50% LTDA"_s, u"11222333000181"_s, 1299);
        const int caio = novoCliente(u"CAIO"_s, u"11144477735"_s, 2345);
        novaVenda(5001, centro, ana);
        novaVenda(5002, norte, empresa);
        novaVenda(5003, centro, caio);
        novaVenda(5004, alheia, ana); // a store the user is not linked to
    }
    // Enter in the search box runs the search, and the first column of the list, the sale codes,
    // is the result. The same form can be searched repeatedly, so each search has to replace the
    // lines of the one before.
    QStringList procura(TfrmLocalizaVenda& f, int opcao, const QString& texto) {
        f.rgLocalizarPor->setItemIndex(opcao);
        f.edtPesquisa->setText(texto);
        QTest::keyClick(f.edtPesquisa, Qt::Key_Return);
        return colunaLista(f.lsvVendas, 0);
    }
};

// The sale 5004 exists, so its empty result proves the store filter and not a missing record.
// "A_A" would match ANA if the underscore stood for any character, and "%" would match every
// customer code, so both must find nothing.
TEST_F(LocalizaVenda, EachOptionFindsTheSalesOfTheUsersStoresOnly) {
    TfrmLocalizaVenda f;
    f.show();
    const struct Case {
        const char* nome;
        int opcao;
        const char* texto;
        QStringList vendas;
    } casos[] = {
            {"sale code", TfrmLocalizaVenda::CodigoVenda, "5001", {u"5001"_s}},
            {"a sale of a store not linked", TfrmLocalizaVenda::CodigoVenda, "5004", {}},
            {"a code that is no number", TfrmLocalizaVenda::CodigoVenda, "50 OR 1=1", {}},
            {"name, any part, accents ignored", TfrmLocalizaVenda::Nome, "otica", {u"5002"_s}},
            {"an empty name lists every sale",
             TfrmLocalizaVenda::Nome,
             "",
             {u"5001"_s, u"5002"_s, u"5003"_s}},
            {"a typed % is itself", TfrmLocalizaVenda::Nome, "50%", {u"5002"_s}},
            {"a typed _ is itself", TfrmLocalizaVenda::Nome, "A_A", {}},
            {"CPF as stored", TfrmLocalizaVenda::CpfCnpj, "52998224725", {u"5001"_s}},
            {"CNPJ as stored", TfrmLocalizaVenda::CpfCnpj, "11222333000181", {u"5002"_s}},
            {"customer code beginning",
             TfrmLocalizaVenda::CodigoCliente,
             "12",
             {u"5001"_s, u"5002"_s}},
            {"customer code, % is no wildcard", TfrmLocalizaVenda::CodigoCliente, "%", {}},
            {"store code", TfrmLocalizaVenda::CodigoLoja, "10", {u"5001"_s, u"5003"_s}},
            {"the code of a store not linked", TfrmLocalizaVenda::CodigoLoja, "30", {}},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(procura(f, c.opcao, QString::fromUtf8(c.texto)), c.vendas);
    }
    // ANA PAULA also bought sale 5004, but its store is not linked, so a single line is expected.
    procura(f, TfrmLocalizaVenda::Nome, u"ana"_s);
    EXPECT_EQ(colunaLista(f.lsvVendas, 1), QStringList{u"ANA PAULA"_s});
    EXPECT_EQ(colunaLista(f.lsvVendas, 2), QStringList{u"LOJA CENTRO"_s});
    // Documents are stored as bare digits and punctuated only for display: 11 digits take the CPF
    // mask, 14 the CNPJ one.
    EXPECT_EQ(colunaLista(f.lsvVendas, 3), QStringList{u"529.982.247-25"_s});
    procura(f, TfrmLocalizaVenda::CpfCnpj, u"11222333000181"_s);
    EXPECT_EQ(colunaLista(f.lsvVendas, 3), QStringList{u"11.222.333/0001-81"_s});
}

TEST_F(LocalizaVenda, ASaleIsChosenByDoubleClickOrEnterOnItsLine) {
    // Choosing a sale ends the dialog, so each way of choosing gets a form of its own.
    for (const bool duploClique : {true, false}) {
        SCOPED_TRACE(duploClique ? "double click" : "Enter");
        TfrmLocalizaVenda f;
        f.show();
        EXPECT_EQ(procura(f, TfrmLocalizaVenda::Nome, QString()).size(), 3);
        // Without a line selected nothing happens.
        QTest::keyClick(f.lsvVendas, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        // Rows count from 0, so row 2 of 5001, 5002, 5003 is the sale 5003.
        selecionaLinha(f.lsvVendas, 2);
        // The signal is emitted directly, which spares working out where the item is drawn; Enter
        // goes through a real key event.
        if (duploClique)
            emit f.lsvVendas->itemDoubleClicked(f.lsvVendas->topLevelItem(2), 0);
        else
            QTest::keyClick(f.lsvVendas, Qt::Key_Return);
        EXPECT_EQ(f.result(), mrOk);
        EXPECT_EQ(f.cdVenda, 5003);
        // The query must stand on the chosen record too, so that its other fields belong to the
        // same sale as cdVenda.
        EXPECT_EQ(f.qry->FieldByName(u"cdVenda"_s).AsInteger(), 5003);
    }
}

// Logs in with the operation that adding a recipient requires; the last test logs in again without
// it and is refused.
class ConfiguraEmail : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000145});
    }
    void adiciona(TfrmConfiguraEmail& f, const QString& identificacao, const QString& email) {
        f.edtIdentificacao->setText(identificacao);
        f.edtEmail->setText(email);
        QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    }
};

TEST_F(ConfiguraEmail, EachAddressIsCheckedBeforeItIsAdded) {
    TfrmConfiguraEmail f;
    f.show();
    // The blank entries hold two spaces, so the check must trim before it decides that a field is
    // empty. The last address is valid up to its line break and has to be refused as a whole,
    // since in a mail header a new line can begin another header.
    const struct Case {
        const char* nome;
        const char* identificacao;
        const char* email;
        const char* mensagem;
    } casos[] = {
            {"no label", "  ", "gerente@otica.com.br",
             "Informe uma identificação para o registro!"},
            {"no address", "GERENTE", "  ", "Informe o endereço de email!"},
            {"not an address", "GERENTE", "gerente@", "O email informado é inválido!"},
            {"a second line in the address", "GERENTE", "gerente@otica.com.br\r\nBcc: x@y.com",
             "O email informado é inválido!"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        adiciona(f, QString::fromUtf8(c.identificacao), QString::fromUtf8(c.email));
        EXPECT_EQ(contaLinhas(u"comScriptEmail"_s), 0);
    }
}

TEST_F(ConfiguraEmail, AddressesAreAddedTwiceIfAskedAndRemovedAfterTheQuestion) {
    TfrmConfiguraEmail f;
    f.show();
    adiciona(f, u" SUPERVISÃO "_s, u"supervisao@otica.com.br"_s);
    EXPECT_TRUE(f.edtIdentificacao->text().isEmpty());
    EXPECT_TRUE(f.edtEmail->text().isEmpty());
    adiciona(f, u"CÓPIA"_s, u"supervisao@otica.com.br"_s);
    // The label comes back trimmed, and the list keeps the order of entry: sorted by name, CÓPIA
    // would come first.
    EXPECT_EQ(colunaLista(f.lsvEmails, 0), (QStringList{u"SUPERVISÃO"_s, u"CÓPIA"_s}));
    EXPECT_EQ(colunaLista(f.lsvEmails, 1),
              (QStringList{u"supervisao@otica.com.br"_s, u"supervisao@otica.com.br"_s}));

    // Qt keeps the current item and the selection apart, so both are cleared to reach the "nothing
    // selected" message.
    f.lsvEmails->setCurrentItem(nullptr);
    f.lsvEmails->clearSelection();
    dialogs->answer(mrOk, u"Nenhum email selecionado!"_s);
    QTest::keyClick(f.lsvEmails, Qt::Key_Delete);

    // Answering No must leave both rows. The line is selected again before the second attempt, so
    // that it does not depend on what the first left selected.
    selecionaLinha(f.lsvEmails, 0);
    dialogs->answer(mrNo, u"Tem certeza que deseja remover o email selecionado ?"_s);
    QTest::keyClick(f.lsvEmails, Qt::Key_Delete);
    EXPECT_EQ(contaLinhas(u"comScriptEmail"_s), 2);
    selecionaLinha(f.lsvEmails, 0);
    dialogs->answer(mrYes, u"Tem certeza que deseja remover o email selecionado ?"_s);
    QTest::keyClick(f.lsvEmails, Qt::Key_Delete);
    // Both entries share one address, yet only the selected one goes: removal must work by entry,
    // not by address.
    EXPECT_EQ(colunaLista(f.lsvEmails, 0), QStringList{u"CÓPIA"_s});
    EXPECT_EQ(contaLinhas(u"comScriptEmail"_s), 1);
}

TEST_F(ConfiguraEmail,
       AnEntryAnotherWorkstationRemovedIsReportedAndWithoutTheOperationNothingChanges) {
    TfrmConfiguraEmail f;
    f.show();
    adiciona(f, u"GERENTE"_s, u"gerente@otica.com.br"_s);
    // The row is deleted behind the open form, whose list still shows it. The two answers are then
    // queued in the order the boxes appear, first the question, then the error.
    exec(u"DELETE FROM comScriptEmail"_s);
    selecionaLinha(f.lsvEmails, 0);
    dialogs->answer(mrYes, u"Tem certeza que deseja remover o email selecionado ?"_s);
    dialogs->answer(mrOk, u"Erro ao remover!"_s);
    QTest::keyClick(f.lsvEmails, Qt::Key_Delete);

    // The login changes while the form stays open, so the right has to be checked when adding and
    // not just when the form opens.
    logaCom({});
    dialogs->answer(mrOk, u"Sem permissão para Incluir nesta janela!"_s);
    adiciona(f, u"GERENTE"_s, u"gerente@otica.com.br"_s);
    EXPECT_EQ(contaLinhas(u"comScriptEmail"_s), 0);
}

} // namespace
