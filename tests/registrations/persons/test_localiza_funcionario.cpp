// The employee look-up over the payroll database's active careers.
#include "PersonsTest.h"
#include "platform/ui/DBGrid.h"
#include "registrations/ufrmLocalizaFuncionarioZorvi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Checks the employee look-up against rows the fixture writes to the payroll tables. An employee
// appears through a career that joins him to a job, and the career must not have ended.
// `funcionario` writes employee and career together, `busca` runs a search as a user would, and
// `nomes` reads the result in list order. `SetUp` makes two jobs, whose keys the tests pass on to
// `funcionario`.
class LocalizaFuncionario : public PersonsTest {
protected:
    void SetUp() override {
        PersonsTest::SetUp();
        vendedor = cargo(QStringLiteral("CONSULTOR DE VENDAS"));
        gerente = cargo(QStringLiteral("GERENTE DE LOJA"));
    }
    int cargo(const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO dbFolha.tbgCargoNivel (nmUsual) VALUES (:n) "
                                     "RETURNING idCargoNivel"),
                      {{QStringLiteral("n"), nome}})
                .toInt();
    }
    // An employee with one career (ended when `ativo` is false); returns the employee's key.
    int funcionario(const QString& nome, const QString& cdCPF, int idCargo, bool ativo = true,
                    const QVariant& usuario = {}) {
        // The employee comes first because the career needs its key. With the default `usuario`,
        // an empty QVariant, no user is linked.
        const int id = scalar(QStringLiteral("INSERT INTO dbFolha.tbgFuncionario (nmFuncionario, "
                                             "cpf, idUsuario) VALUES (:n, :c, :u) "
                                             "RETURNING idFuncionario"),
                              {{QStringLiteral("n"), nome},
                               {QStringLiteral("c"), cdCPF},
                               {QStringLiteral("u"), usuario}})
                               .toInt();
        // An open career has a NULL `dtFim`. An ended one runs from 2020-01-01 to 2023-06-30.
        exec(QStringLiteral("INSERT INTO dbFolha.tbgCarreira (idFuncionario, idCargoNivel, "
                            "dtInicio, dtFim) VALUES (:f, :c, :i, :fim)"),
             {{QStringLiteral("f"), id},
              {QStringLiteral("c"), idCargo},
              {QStringLiteral("i"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))},
              {QStringLiteral("fim"),
               ativo ? QVariant() : QVariant(QDateTime(QDate(2023, 6, 30), QTime(0, 0)))}});
        return id;
    }
    static QStringList nomes(TfrmLocalizaFuncionarioZorvi& f) {
        QStringList out;
        // Rows are read by number. Tests read `FieldByName` right afterwards and count on the
        // first row still being current.
        const int c = f.QRY->fieldIndex(QStringLiteral("nmFuncionario"));
        for (int r = 0; r < f.QRY->RecordCount(); ++r) out << f.QRY->value(r, c).toString();
        return out;
    }
    static void busca(TfrmLocalizaFuncionarioZorvi& f, const QString& opcao, const QString& texto) {
        // The option must be spelled as in the combo: for an unknown text `findText` gives -1,
        // which would leave nothing selected.
        f.cmbLocalizaPor->setCurrentIndex(f.cmbLocalizaPor->findText(opcao));
        f.edtBuscarPor->setText(texto);
        QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
    }
    int vendedor = 0, gerente = 0;
};

TEST_F(LocalizaFuncionario, OpeningListsEveryActiveEmployeeByName) {
    // Written out of alphabetical order, so the expected list shows that the form sorts by name.
    funcionario(QStringLiteral("RAFAEL SOUZA"), cpf(111222333), vendedor);
    funcionario(QStringLiteral("ANA LIMA"), cpf(444555666), gerente);
    // Her only career has ended, so she must not be listed.
    funcionario(QStringLiteral("BEATRIZ DEMITIDA"), cpf(777888999), vendedor, false);
    TfrmLocalizaFuncionarioZorvi f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Localizar Funcionário"));
    EXPECT_EQ(f.cmbLocalizaPor->itemText(0), QStringLiteral("NOME"));
    EXPECT_EQ(f.cmbLocalizaPor->itemText(1), QStringLiteral("CPF"));
    EXPECT_EQ(nomes(f), (QStringList{QStringLiteral("ANA LIMA"), QStringLiteral("RAFAEL SOUZA")}));
    // The current row is the first, ANA LIMA. The CPF, stored as plain digits, is shown with its
    // punctuation; its two check digits are taken from `cpf` instead of being written out here.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("CPF")).AsString(),
              QStringLiteral("444.555.666-") + cpf(444555666).right(2));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmUsual")).AsString(),
              QStringLiteral("GERENTE DE LOJA"));
}

TEST_F(LocalizaFuncionario, SearchesByNameAndByTheWholeCpf) {
    // User 42 is linked so that the value can be followed to the selected row at the end.
    const int rafael =
            funcionario(QStringLiteral("RAFAEL SOUZA"), cpf(111222333), vendedor, true, 42);
    funcionario(QStringLiteral("JOSÉ RAFAELI"), cpf(444555666), gerente);
    TfrmLocalizaFuncionarioZorvi f;
    f.show();
    // The text may stand anywhere in the name: "rafael" also finds "JOSÉ RAFAELI". Case does not
    // count, and the next search shows that accents do not either.
    busca(f, QStringLiteral("NOME"), QStringLiteral("rafael"));
    EXPECT_EQ(nomes(f),
              (QStringList{QStringLiteral("JOSÉ RAFAELI"), QStringLiteral("RAFAEL SOUZA")}));
    busca(f, QStringLiteral("NOME"), QStringLiteral("jose"));
    EXPECT_EQ(nomes(f), QStringList{QStringLiteral("JOSÉ RAFAELI")});

    // The digits are typed without punctuation and still find the employee, although the list
    // shows the CPF formatted.
    busca(f, QStringLiteral("CPF"), cpf(111222333));
    ASSERT_EQ(nomes(f), QStringList{QStringLiteral("RAFAEL SOUZA")});
    // Part of a CPF finds nothing: the text is compared without wildcards.
    dialogs->answer(mrOk, QStringLiteral("Nenhum resultado encotrado!"));
    busca(f, QStringLiteral("CPF"), cpf(111222333).left(6));
    EXPECT_TRUE(f.QRY->IsEmpty());
    // A "%" typed is itself, as a backslash is.
    dialogs->answer(mrOk, QStringLiteral("Nenhum resultado encotrado!"));
    // As a wildcard, the first six digits followed by "%" would find RAFAEL SOUZA.
    busca(f, QStringLiteral("CPF"), cpf(111222333).left(6) + QLatin1Char('%'));
    EXPECT_TRUE(f.QRY->IsEmpty());
    dialogs->answer(mrOk, QStringLiteral("Nenhum resultado encotrado!"));
    busca(f, QStringLiteral("CPF"), cpf(111222333).left(6) + QLatin1Char('\\'));
    EXPECT_TRUE(f.QRY->IsEmpty());

    // The search before this left the list empty, so the employee is looked up again before
    // selecting.
    busca(f, QStringLiteral("CPF"), cpf(111222333));
    QTest::mouseClick(f.btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    // The dialog returns the employee's key, while user and job are read from the current row.
    EXPECT_EQ(f.ChaveID, rafael);
    for (const char* c : {"idFuncionario", "idUsuario", "nmFuncionario", "idCarreira", "nmUsual",
                          "idCargoNivel", "CPF"})
        EXPECT_GE(f.QRY->fieldIndex(QLatin1String(c)), 0) << c;
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idUsuario")).AsInteger(), 42);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idCargoNivel")).AsInteger(), vendedor);
}

TEST_F(LocalizaFuncionario, SelectingWithNoRowsLeavesTheDialogOpen) {
    TfrmLocalizaFuncionarioZorvi f;
    f.show();
    // No employee is written in this test, so the list opens empty.
    ASSERT_TRUE(f.QRY->IsEmpty());
    QTest::mouseClick(f.btnSelecionar, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    // The key stays 0, which tells a caller that nothing was chosen.
    EXPECT_EQ(f.ChaveID, 0);
}
