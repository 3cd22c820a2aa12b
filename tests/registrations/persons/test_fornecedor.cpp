// The supplier registration: a legal person picked from its registration, one
// supplier per legal person, codes from the database, and the update of an
// existing supplier.
#include "PersonsTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadFornecedor.h"
#include "registrations/ufrmCadPessoaJuridica.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Picks the legal person `id` in the legal-person registration shown in pick mode.
ScriptedResponder::ModalScript escolhePessoa(int id) {
    // The script runs later, when the dialog opens, so it takes `id` by value. The cast throws if
    // the dialog is not the legal-person registration.
    return [id](QDialog& d) {
        auto& f = dynamic_cast<TfrmCadPessoaJuridica&>(d);
        d.show();
        // Pressing Return with the key not found would pick whatever row is current. The script
        // records a failure and cancels the dialog instead.
        if (!f.QRY->Locate(QStringLiteral("idPessoa"), id)) {
            ADD_FAILURE() << "no legal person " << id;
            // Both returns of the lambda must have the same type, and `result()` gives an int.
            return static_cast<int>(mrCancel);
        }
        // Return on the grid chooses the current row as a user would, and the dialog's own result
        // is passed on.
        QTest::keyClick(f.dbg, Qt::Key_Return);
        return d.result();
    };
}
} // namespace

// Checks how a supplier record hangs on a legal person: one supplier for each, a code of its own,
// and references that follow when the link changes. The tests write persons and suppliers straight
// to the tables and then work the form through its buttons, with `escolhePessoa` acting for the
// user in the legal-person dialog. Scripts and answers are queued before the click or trigger that
// needs them. A supplier's key is the key of its legal person, so the same number serves as
// `idPessoa` and `idFornecedor`.
class Fornecedor : public PersonsTest {
protected:
    // Returns the person's key it was given, which lets the call wrap `pessoaJuridica` and yield
    // the supplier's key as well. The code is a separate number and is not returned.
    int fornecedor(int idPessoa, int codigo) {
        exec(QStringLiteral("INSERT INTO estFornecedor (idPessoa, cdFornecedor) VALUES (:p, :c)"),
             {{QStringLiteral("p"), idPessoa}, {QStringLiteral("c"), codigo}});
        return idPessoa;
    }
};

TEST_F(Fornecedor, ANewSupplierGetsItsCodeFromTheDatabase) {
    const int alfa = pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112),
                                    QStringLiteral("ÓTICA ALFA"));
    // These two values are set so that the form has something to show in its tax combos once the
    // person is picked.
    exec(QStringLiteral(
                 "UPDATE tbgPessoaJuridica SET idCRT = 1, idIndIEDest = 3 WHERE idPessoa = :p"),
         {{QStringLiteral("p"), alfa}});
    TfrmCadFornecedor f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // A new record starts with no legal person and code 0. The real code arrives with the save.
    EXPECT_EQ(f.idPessoa, 0);
    EXPECT_EQ(f.iedtCodigo->Valor(), 0);

    // Saving before a person is picked must be refused, with the focus on the box whose button
    // opens the look-up and the form still in insert mode.
    dialogs->answer(mrOk, QStringLiteral("Localize no cadastro de pessoa jurídica!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(foco(f), QStringLiteral("EdtNmFantasia"));
    EXPECT_EQ(f.Op, TOperacao::i);

    dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), escolhePessoa(alfa));
    // The button inside the edit opens the legal-person registration, where the script queued
    // above picks ALFA and closes it.
    f.EdtNmFantasia->RightButton->trigger();
    EXPECT_EQ(f.idPessoa, alfa);
    EXPECT_EQ(f.EdtNmFantasia->text(), QStringLiteral("ÓTICA ALFA"));
    EXPECT_EQ(f.EdtNmRazaoSocial->text(), QStringLiteral("ALFA LTDA"));
    EXPECT_EQ(f.edtIE->text(), QStringLiteral("123456"));
    EXPECT_EQ(f.cmbCRT->currentText(), QStringLiteral("01 - SIMPLES NACIONAL"));
    // The key and the number in the label differ: `idIndIEDest` 3 is shown as "9 - NÃO
    // CONTRIBUINTE".
    EXPECT_EQ(f.cmbIEDest->currentText(), QStringLiteral("9 - NÃO CONTRIBUINTE"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // The code is read from the table, so the box and the list are compared with what was really
    // stored.
    const int codigo =
            scalar(QStringLiteral("SELECT cdFornecedor FROM estFornecedor WHERE idPessoa = :p"),
                   {{QStringLiteral("p"), alfa}})
                    .toInt();
    EXPECT_GT(codigo, 0);
    EXPECT_EQ(f.iedtCodigo->Valor(), codigo);
    // The form's key is that of the legal person, not the supplier code.
    EXPECT_EQ(f.ChaveID, alfa);
    EXPECT_EQ(coluna(f, QStringLiteral("cdFornecedor")), QStringList{QString::number(codigo)});
}

TEST_F(Fornecedor, ALegalPersonHasAtMostOneSupplier) {
    const int alfa = pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    fornecedor(alfa, 7);
    TfrmCadFornecedor f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // Picking a person who already has a supplier is allowed; the refusal comes only when the
    // record is saved.
    dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), escolhePessoa(alfa));
    f.EdtNmFantasia->RightButton->trigger();
    dialogs->answer(
            mrOk, QStringLiteral(
                          "Já existe um fornecedor associado a este cadastro de pessoa jurídica!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::i);
    // The only row is the one written at the start, so the refused save added nothing.
    EXPECT_EQ(contaLinhas(QStringLiteral("estFornecedor")), 1);
}

// An existing supplier saved unchanged is its own row, not a duplicate.
TEST_F(Fornecedor, SavingAnUnchangedSupplierSucceeds) {
    const int alfa = fornecedor(pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112)), 7);
    TfrmCadFornecedor f;
    f.show();
    // No `Locate` is needed, because this is the only supplier in the list.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_EQ(f.idPessoa, alfa);
    EXPECT_EQ(f.iedtCodigo->Valor(), 7);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // No message at all may appear, the one about an associated supplier included.
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(coluna(f, QStringLiteral("cdFornecedor")), QStringList{QStringLiteral("7")});
}

TEST_F(Fornecedor, LinkingAnotherLegalPersonKeepsTheCodeAndWhatPointsToTheSupplier) {
    const int alfa = fornecedor(pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112)), 7);
    // BETA has no supplier and can take over the link. GAMA has one, with code 8, and cannot.
    const int beta = pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223));
    const int gama = fornecedor(pessoaJuridica(QStringLiteral("GAMA LTDA"), cnpj(33333334)), 8);
    const int produto =
            scalar(QStringLiteral(
                           "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo) "
                           "VALUES ('P1', 'ARMAÇÃO', 'REF1', 1) RETURNING idProduto"))
                    .toInt();
    // The product refers to the supplier by key, and that key will change with the link. This row
    // shows whether the reference follows.
    exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                        "cdProdutoFornecedor) VALUES (:p, :f, 'X1')"),
         {{QStringLiteral("p"), produto}, {QStringLiteral("f"), alfa}});
    TfrmCadFornecedor f;
    f.show();
    // Two suppliers are listed, so the cursor must be on ALFA before the edit starts.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idFornecedor"), alfa));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);

    // A legal person that already has a supplier is refused.
    dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), escolhePessoa(gama));
    f.EdtNmFantasia->RightButton->trigger();
    dialogs->answer(
            mrOk, QStringLiteral(
                          "Já existe um fornecedor associado a este cadastro de pessoa jurídica!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The refusal leaves the form in update mode, so the same edit goes on with another person.
    EXPECT_EQ(f.Op, TOperacao::u);

    dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), escolhePessoa(beta));
    f.EdtNmFantasia->RightButton->trigger();
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // Since the key is the person's, the supplier's key has changed from ALFA's to BETA's.
    EXPECT_EQ(f.ChaveID, beta);
    EXPECT_EQ(coluna(f, QStringLiteral("nmRazaoSocial")), QStringList{QStringLiteral("BETA LTDA")});
    // Code 7, first given to ALFA's supplier, is now found under BETA.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdFornecedor FROM estFornecedor WHERE idPessoa = :p"),
                     {{QStringLiteral("p"), beta}})
                      .toInt(),
              7);
    // The old key must be gone: the supplier was moved, not copied.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM estFornecedor WHERE idPessoa = :p"),
                       {{QStringLiteral("p"), alfa}})
                        .isNull());
    // The product row was written with ALFA's key and must now hold BETA's.
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT idFornecedor FROM tbgProdutoFornecedor WHERE idProduto = :p"),
                     {{QStringLiteral("p"), produto}})
                      .toInt(),
              beta);
}

TEST_F(Fornecedor, TheListIsOrderedByRegisteredNameAndSearchable) {
    // BETA is written before ALFA, so a list in order of insertion would fail the check on the
    // order of names.
    const int beta = fornecedor(pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223),
                                               QStringLiteral("ÓTICA BETA")),
                                12);
    const int alfa = fornecedor(pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112),
                                               QStringLiteral("LENTES ALFA")),
                                3);
    // Its name would sort first, so it would show at once if persons without a supplier were
    // listed.
    pessoaJuridica(QStringLiteral("AAA NÃO FORNECEDOR"), cnpj(44444445));
    TfrmCadFornecedor f;
    f.show();
    EXPECT_EQ(coluna(f, QStringLiteral("nmRazaoSocial")),
              (QStringList{QStringLiteral("ALFA LTDA"), QStringLiteral("BETA LTDA")}));
    // The code must match whole: "1" finds nothing although 12 begins with it. A CNPJ is found by
    // six digits from its middle. "otica" finds "ÓTICA BETA", so case and accents do not count,
    // and "ltda" finds a word at the end of both names.
    const struct {
        const char* opcao;
        QString texto;
        QList<int> esperados;
    } casos[] = {
            {"Código", QStringLiteral("12"), {beta}},
            {"Código", QStringLiteral("1"), {}},
            {"CNPJ", cnpj(11111112).mid(2, 6), {alfa}},
            {"Nome Fantasia", QStringLiteral("otica"), {beta}},
            {"Razão Social", QStringLiteral("ltda"), {alfa, beta}},
    };
    // The search for code "1" has no result, and a message it may bring up is not what this test
    // judges.
    dialogs->allowUnscriptedMessages = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.opcao) + " " + c.texto.toStdString());
        pesquisa(f, QString::fromUtf8(c.opcao), c.texto);
        QList<int> achados;
        // The keys are kept in list order, so the comparison also checks the sorting of the
        // results.
        for (const QString& id : coluna(f, QStringLiteral("idFornecedor"))) achados << id.toInt();
        EXPECT_EQ(achados, c.esperados);
    }
    dialogs->messages.clear();
}

TEST_F(Fornecedor, PickModeReturnsTheSupplierCode) {
    fornecedor(pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112)), 3);
    const int beta = fornecedor(pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223)), 12);
    TfrmCadFornecedor f;
    // Both calls come before `show`, so the form opens already in pick mode.
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idFornecedor"), beta));
    QTest::keyClick(f.dbg, Qt::Key_Return);
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdFornecedor")).AsInteger(), 12);
    // What is passed on in `Coringa` is the supplier's key as text, not the code. Code 12 is read
    // from the current row of `QRY`.
    EXPECT_EQ(Local->Coringa, QString::number(beta));
    // A negative index means the list's query lacks the column. Renaming or dropping one of these
    // columns there makes this check fail.
    for (const char* c :
         {"idFornecedor",  "cdFornecedor", "idPessoa",      "nmPessoa", "cdTelefoneFixo",
          "cdTelefoneC1",  "cdTelefoneC2", "dsEmail",       "cdCNPJ",   "CNPJ",
          "nmRazaoSocial", "nnEndereco",   "dsComplemento", "cdCEP",    "idEstado",
          "idCidade",      "idBairro",     "idLogradouro",  "idCRT",    "cdIE",
          "cdIM",          "idIndIEDest"})
        EXPECT_GE(f.QRY->fieldIndex(QLatin1String(c)), 0) << c;
}

TEST_F(Fornecedor, LeavingTheCnpjBoxWarnsAboutAWrongOrKnownCnpj) {
    pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    TfrmCadFornecedor f;
    f.show();
    // The length is right but the check digits are not: 111111110001 calls for 91, and the text
    // ends in 00.
    f.EdtcdCNPJ->setText(QStringLiteral("11111111000100"));
    dialogs->answer(mrOk, QStringLiteral("ATENÇÃO! O número do CNPJ é inválido!"));
    // The exit handler is called directly, so the test does not depend on a real change of focus.
    f.EdtcdCNPJExit();
    f.EdtcdCNPJ->setText(cnpj(11111112));
    dialogs->answer(mrOk, QStringLiteral("Este CNPJ já existe no Sistema!"));
    f.EdtcdCNPJExit();
    // The queued answer named only a part of the text. Here the whole message is compared, line
    // separators and last blank included.
    EXPECT_EQ(
            dialogs->messages.back().text,
            QStringLiteral(
                    "ATENÇÃO: \rEste CNPJ já existe no Sistema!\rEvite Duplicidade de Cadastro. "));
    f.EdtcdCNPJ->setText(cnpj(22222223));
    f.EdtcdCNPJExit();
    // A valid CNPJ that is not registered brings no message, so the count stays at the two
    // warnings above.
    EXPECT_EQ(dialogs->messages.size(), 2u);
}

TEST_F(Fornecedor, ASupplierInUseIsNotDeleted) {
    const int alfa = fornecedor(pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112)), 3);
    const int beta = fornecedor(pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223)), 4);
    const int produto =
            scalar(QStringLiteral(
                           "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo) "
                           "VALUES ('P1', 'ARMAÇÃO', 'REF1', 1) RETURNING idProduto"))
                    .toInt();
    // This reference to ALFA is what makes its deletion fail; BETA has none.
    exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                        "cdProdutoFornecedor) VALUES (:p, :f, 'X1')"),
         {{QStringLiteral("p"), produto}, {QStringLiteral("f"), alfa}});
    TfrmCadFornecedor f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idFornecedor"), alfa));
    // Two dialogs follow one click: first the question, then the notice that the deletion failed.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    // ALFA is still listed after the failed attempt, so the cursor has to be moved to BETA for the
    // second one.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idFornecedor"), beta));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(coluna(f, QStringLiteral("nmRazaoSocial")), QStringList{QStringLiteral("ALFA LTDA")});
    // The legal person stays.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoaJuridica")), 2);
}
