// Regions and service points.
#include "AddressTest.h"
#include "registrations/ufrmCadRegiao.h"
#include "registrations/ufrmCadUnidade.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

// Drives the region and service-point forms through their own widgets and then reads the tables to
// see what was stored. A test first inserts the shops, branches or users it needs, then shows the
// form, so the form loads them on opening. Dialogs a click will raise are queued beforehand, in
// the order they appear: a refused delete queues the confirmation and then the failure message.
// Each form keeps the current record between clicks, so saves, updates and deletes in a test build
// on the steps before them.
class RegiaoUnidade : public AddressTest {
protected:
    // The option must match the combo text exactly, trailing blanks included, because findText
    // compares whole strings by default. A failed ASSERT_GE leaves only this helper; the calling
    // test goes on with the old list.
    void pesquisa(TfrmCad_SP& f, const QString& opcao, const QString& texto) {
        const int i = f.cmbLocalizaPor->findText(opcao);
        ASSERT_GE(i, 0) << opcao.toStdString();
        f.cmbLocalizaPor->setCurrentIndex(i);
        f.EdtTextoLocaliza->setText(texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    }
    // Inserts the branch directly and returns the key the database gave it. The flag is bound as 1
    // or 0, not as a boolean.
    int filial(const QString& nome, bool desativada = false) {
        return scalar(QStringLiteral("INSERT INTO dbCorporativo.tbgFilial (nmFilial, flDesativada) "
                                     "VALUES (:n, :d) RETURNING idFilial"),
                      {{QStringLiteral("n"), nome}, {QStringLiteral("d"), desativada ? 1 : 0}})
                .toInt();
    }
};

TEST_F(RegiaoUnidade, RegionsListThirtyByNameAndAllWhenSearched) {
    // Inserted from 40 down to 1, so insertion order is the reverse of name order and an unsorted
    // list would start with REGIÃO 40. The two-digit padding makes text order equal number order.
    for (int i = 40; i > 0; --i)
        exec(QStringLiteral("INSERT INTO tbgRegiao (nmRegiao) VALUES (:n)"),
             {{QStringLiteral("n"), QStringLiteral("REGIÃO %1").arg(i, 2, 10, QLatin1Char('0'))}});
    TfrmCadRegiao f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Regionais"));
    // The opening list stops at 30 of the 40 rows.
    EXPECT_EQ(f.QRY->RecordCount(), 30);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmRegiao")).AsString(),
              QStringLiteral("REGIÃO 01"));
    // Lower case and without the tilde, the text still has to find every REGIÃO row, and the limit
    // of 30 must not apply to a search.
    pesquisa(f, QStringLiteral("Nome"), QStringLiteral("regiao"));
    EXPECT_EQ(f.QRY->RecordCount(), 40);
}

TEST_F(RegiaoUnidade, ARegionIsSavedAsTypedAndKeptWhileShopsUseIt) {
    TfrmCadRegiao f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // No name has been typed, so the insert fails and leaves no row. The test presses the include
    // button again before it types a name.
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Inserir falhou!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgRegiao")), 0);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.EdtNmRegional->setText(QStringLiteral("Regional Norte"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const int norte =
            scalar(QStringLiteral(
                           "SELECT idRegiao FROM tbgRegiao WHERE nmRegiao = 'Regional Norte'"))
                    .toInt();
    // The form has to hold the key of the row just saved, because the deletes below act on that
    // record without selecting it again.
    EXPECT_EQ(f.ChaveID, norte);
    const int l = loja(QStringLiteral("LOJA 1"), 1);
    // With a shop pointing at the region, the delete is confirmed, fails, and the row stays.
    exec(QStringLiteral("UPDATE tbgLoja SET idRegiao = :r WHERE idLoja = :l"),
         {{QStringLiteral("r"), norte}, {QStringLiteral("l"), l}});
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgRegiao")), 1);
    // Once no shop refers to the region, the same delete needs only the confirmation.
    exec(QStringLiteral("UPDATE tbgLoja SET idRegiao = NULL"));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgRegiao")), 0);
}

TEST_F(RegiaoUnidade, AServicePointGetsItsCodeFromTheDatabaseAndKeepsIt) {
    const int centro = loja(QStringLiteral("LOJA CENTRO"), 10);
    const int shopping = loja(QStringLiteral("LOJA SHOPPING"), 20);
    const int matriz = filial(QStringLiteral("FILIAL MATRIZ"));
    filial(QStringLiteral("FILIAL FECHADA"), true);
    TfrmCadUnidade f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Unidades"));
    EXPECT_EQ(f.cmbLoja->itemText(0), QStringLiteral("- LOJAS -"));
    // The heading plus the two shops.
    EXPECT_EQ(f.cmbLoja->count(), 3);
    EXPECT_EQ(f.cmbFilial->itemText(0), QStringLiteral("- FILIAIS -"));
    // The heading plus FILIAL MATRIZ; the deactivated branch is not offered.
    EXPECT_EQ(f.cmbFilial->count(), 2);

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // Typed key by key in lower case, to show that the field itself turns input into capitals.
    QTest::keyClicks(f.edtUnidade, QStringLiteral("posto rodoviaria"));
    EXPECT_EQ(f.edtUnidade->text(), QStringLiteral("POSTO RODOVIARIA"));
    // The name is filled in but the shop combo still stands on its heading, so the save is refused
    // and the focus goes to the combo.
    dialogs->answer(mrOk, QStringLiteral("Informe a loja matriz!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.focusWidget(), f.cmbLoja);
    TGeral::LocalizaItemComboBox(f.cmbLoja, centro);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // Kept for the comparisons after the update and after the second insert. The query needs no
    // WHERE while the table holds a single row.
    const QVariant codigo = scalar(QStringLiteral("SELECT cdUnidade FROM tbgUnidade"));
    EXPECT_EQ(f.edtCodUnidade->text(), codigo.toString());
    // A branch combo left on its heading is stored as NULL, not as zero.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT idFilial FROM tbgUnidade")).isNull());
    EXPECT_EQ(f.ChaveID, scalar(QStringLiteral("SELECT idUnidade FROM tbgUnidade")).toInt());

    // Shown again, no branch; an update changes shop and branch but never the code.
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.cmbFilial->currentIndex(), 0);
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    TGeral::LocalizaItemComboBox(f.cmbLoja, shopping);
    TGeral::LocalizaItemComboBox(f.cmbFilial, matriz);
    // Shop and branch are already changed when the empty name stops the save; they reach the table
    // only with the second attempt.
    f.edtUnidade->clear();
    dialogs->answer(mrOk, QStringLiteral("Informe o nome da unidade!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.focusWidget(), f.edtUnidade);
    f.edtUnidade->setText(QStringLiteral("POSTO RODOVIARIA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdUnidade FROM tbgUnidade")), codigo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idLoja FROM tbgUnidade")).toInt(), shopping);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idFilial FROM tbgUnidade")).toInt(), matriz);

    // A second point gets the next code.
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtUnidade->setText(QStringLiteral("POSTO 2"));
    TGeral::LocalizaItemComboBox(f.cmbLoja, centro);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.edtCodUnidade->text().toInt(), codigo.toInt() + 1);

    // Searches by shop code. The first point was moved to the shop with code 20 and POSTO 2
    // belongs to the one with code 10, so one row remains.
    pesquisa(f, QStringLiteral("Código da Loja    "), QStringLiteral("20"));
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmUnidade")).AsString(),
              QStringLiteral("POSTO RODOVIARIA"));
    // Lower-case text finds both names, POSTO RODOVIARIA and POSTO 2.
    pesquisa(f, QStringLiteral("Nome da Unidade "), QStringLiteral("posto"));
    EXPECT_EQ(f.QRY->RecordCount(), 2);
}

TEST_F(RegiaoUnidade, AServicePointOfAUserStays) {
    const int l = loja(QStringLiteral("LOJA CENTRO"), 10);
    const int u = scalar(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) "
                                        "VALUES (1, 'POSTO', :l) RETURNING idUnidade"),
                         {{QStringLiteral("l"), l}})
                          .toInt();
    const int p = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa) VALUES ('VENDEDOR') "
                                        "RETURNING idPessoa"))
                          .toInt();
    // This user's idUnidade is the reference that makes the delete below fail.
    exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin, idUnidade) VALUES (:p, "
                        "'vendedor', :u)"),
         {{QStringLiteral("p"), p}, {QStringLiteral("u"), u}});
    // Opened after the inserts; the delete acts on the record the form stands on when shown.
    TfrmCadUnidade f;
    f.show();
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgUnidade")), 1);
}
