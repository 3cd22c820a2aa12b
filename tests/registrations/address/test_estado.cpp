// States and their interstate ICMS rates.
#include "AddressTest.h"
#include "core/AbaLinhas.h"
#include "platform/ui/NumericEdits.h"
#include "core/AbaLinhas.h"
#include "registrations/ufrmCadEstado.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// Exercises the form of the states and the rates between them. States are a fixed set: a test
// locates one in QRY, alters its own rate or opens the tab of interstate rates, and reads the
// result back with SQL. Those rates are rows of fisAliquotaICMS, identified by origin state,
// destination state and origin of the goods. This key is checked both through the form and by
// calling the stored procedure directly. As elsewhere, answers to messages are queued before the
// click or key that raises them.
class Estado : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        logaCom(codigosEndereco());
    }
    // Shows the state of this UF on the data tab, read-only.
    void mostra(TfrmCadEstado& f, const QString& uf) {
        // Moving the dataset comes first, since the data tab shows the current row. No button is
        // clicked, so the form stays out of edit mode.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("sgEstado"), uf));
        f.PGC->setCurrentWidget(f.tbsDados);
    }
    void escolhe(QComboBox* cmb, const QString& texto) {
        // Matches the start of the label, so "RJ" or "0 - Nacional" is enough for a longer text.
        // An index of -1 (not found) or 0 (the prompt) fails.
        const int i = cmb->findText(texto, Qt::MatchStartsWith);
        ASSERT_GT(i, 0) << texto.toStdString();
        cmb->setCurrentIndex(i);
    }
    // Counts by origin state only, whatever the destination.
    int aliquotas(int origem) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM fisAliquotaICMS WHERE idUFOrigem = :o"),
                      {{QStringLiteral("o"), origem}})
                .toInt();
    }
};

TEST_F(Estado, TheTwentySevenStatesAreThereAndNoneCanBeAdded) {
    TfrmCadEstado f;
    f.show();
    EXPECT_EQ(f.QRY->RecordCount(), 27);
    // The first row is Acre, the first state in alphabetical order.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmEstado")).AsString(), QStringLiteral("Acre"));
    // The refusal comes although SetUp logged in with the address codes. The form must stay on the
    // list in browse mode, with the 27 rows intact.
    dialogs->answer(mrOk, QStringLiteral("Sem permissão para incluir"));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgEstado")), 27);
}

TEST_F(Estado, AlteringChangesOnlyTheRate) {
    TfrmCadEstado f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("sgEstado"), QStringLiteral("SP")));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    EXPECT_FALSE(f.EdtSgEstado->isEnabled());
    EXPECT_FALSE(f.EdtNmEstado->isEnabled());
    // The tab of interstate rates is hidden while the state is being altered and comes back after
    // saving, as checked at the end.
    EXPECT_FALSE(f.pgcDados->isTabVisible(1));
    EXPECT_EQ(f.EdtNmEstado->text(), QStringLiteral("São Paulo"));
    f.edtICMSEstado->setValor(18);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // Read from the table by id (35 is the SP row), so the check doesn't depend on what the form
    // shows.
    EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("SELECT aliqICMS FROM tbgEstado WHERE idEstado = 35")).toDouble(),
            18.0);
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT nmEstado FROM tbgEstado WHERE idEstado = 35")).toString(),
            QStringLiteral("São Paulo"));
    EXPECT_TRUE(f.pgcDados->isTabVisible(1));
}

// The order shows because the cases overlap: the first has a blank UF and a zero rate and must
// complain about the UF, the second has a blank name and a zero rate and must complain about the
// name. The third has the rate alone at fault.
TEST_F(Estado, SavingChecksUfNameAndRateInThatOrder) {
    struct Caso {
        const char* nome;
        const char* uf;
        const char* estado;
        double aliquota;
        const char* mensagem;
        const char* foco;
    };
    const Caso casos[] = {
            {"no UF", " ", "São Paulo", 0, "Informe a Sigla do Estado", "EdtSgEstado"},
            {"no name", "SP", "  ", 0, "Informe o Nome do Estado", "EdtNmEstado"},
            {"zero rate", "SP", "São Paulo", 0, "Informe a Aliquota do ICMS do Estado",
             "edtICMSEstado"},
    };
    for (const Caso& c : casos) {
        TfrmCadEstado f;
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("sgEstado"), QStringLiteral("SP")));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        // Altering disables both fields, so they are enabled by hand here to reach the checks on
        // UF and name.
        f.EdtSgEstado->setEnabled(true);
        f.EdtNmEstado->setEnabled(true);
        f.EdtSgEstado->setText(QString::fromUtf8(c.uf));
        f.EdtNmEstado->setText(QString::fromUtf8(c.estado));
        f.edtICMSEstado->setValor(c.aliquota);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
        // Still in edit mode: a refused save keeps what was typed and puts the focus on the field
        // at fault.
        EXPECT_EQ(f.Op, TOperacao::u) << c.nome;
        EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(),
                  QLatin1String(c.foco))
                << c.nome;
        dialogs->verifyConsumed();
    }
    // The rate was NULL at the start, and three refused saves must leave it so.
    EXPECT_TRUE(
            scalar(QStringLiteral("SELECT aliqICMS FROM tbgEstado WHERE idEstado = 35")).isNull());
}

TEST_F(Estado, InterstateRatesAreCheckedAddedAndKeptOnePerDestinationAndOrigin) {
    TfrmCadEstado f;
    f.show();
    mostra(f, QStringLiteral("SP"));
    ASSERT_TRUE(f.pgcDados->isTabVisible(1));
    EXPECT_EQ(f.cmbUF->itemText(0), QStringLiteral("- UF -"));
    // The 27 states plus the prompt make 28 entries.
    EXPECT_EQ(f.cmbUF->count(), 28);
    EXPECT_EQ(f.cmbOrigem->itemText(0), QStringLiteral("- ORIGEM DA MERCADORIA -"));
    f.pgcDados->setCurrentWidget(f.tbsAliquota);

    struct Caso {
        const char* nome;
        const char* uf;
        const char* origem;
        double aliquota;
        const char* mensagem;
    };
    // A null pointer means that the combo stays on its prompt.
    const Caso recusados[] = {
            {"no destination", nullptr, "0 - Nacional", 12, "Informe a UF de destino!"},
            {"no origin", "RJ", nullptr, 12, "Informe a origem da mercadoria!"},
            {"zero rate", "RJ", "0 - Nacional", 0, "Informe a alíquota do ICMS!"},
    };
    for (const Caso& c : recusados) {
        // Back to the prompts on each pass, or a choice from the previous case would fill the gap
        // under test.
        f.cmbUF->setCurrentIndex(0);
        f.cmbOrigem->setCurrentIndex(0);
        if (c.uf) escolhe(f.cmbUF, QString::fromUtf8(c.uf));
        if (c.origem) escolhe(f.cmbOrigem, QString::fromUtf8(c.origem));
        f.fedtAliqICMS->setValor(c.aliquota);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
        // Missing input is reported with the information icon, whereas the repeated rate further
        // down uses the error icon.
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information) << c.nome;
        dialogs->verifyConsumed();
    }
    EXPECT_EQ(aliquotas(SP), 0);

    escolhe(f.cmbUF, QStringLiteral("RJ"));
    escolhe(f.cmbOrigem, QStringLiteral("0 - Nacional"));
    f.fedtAliqICMS->setValor(12);
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    EXPECT_EQ(aliquotas(SP), 1);
    // After a successful add, the three inputs go back to prompt and zero, ready for the next
    // rate.
    EXPECT_EQ(f.cmbUF->currentIndex(), 0);
    EXPECT_EQ(f.cmbOrigem->currentIndex(), 0);
    EXPECT_EQ(f.fedtAliqICMS->Valor(), 0);
    ASSERT_EQ(f.lsvAliq->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvAliq->topLevelItem(0)->text(0), QStringLiteral("RJ"));
    // The rate is shown without decimals when it has none: 12, not 12,00.
    EXPECT_EQ(f.lsvAliq->topLevelItem(0)->text(1), QStringLiteral("12"));
    EXPECT_TRUE(f.lsvAliq->topLevelItem(0)->text(2).startsWith(QStringLiteral("0 - Nacional"),
                                                               Qt::CaseInsensitive));

    // A second rate for the same destination and origin is refused; another origin is not.
    escolhe(f.cmbUF, QStringLiteral("RJ"));
    escolhe(f.cmbOrigem, QStringLiteral("0 - Nacional"));
    f.fedtAliqICMS->setValor(7);
    dialogs->answer(
            mrOk,
            QStringLiteral(
                    "Já existe uma alíquota para esta UF de destino e origem da mercadoria!"));
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(aliquotas(SP), 1);
    // The table holds one row, so no WHERE is needed: the stored 12 was not overwritten by the
    // refused 7.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT aliqICMS FROM fisAliquotaICMS")).toDouble(),
                     12.0);
    // The destination is not picked again. The refused add must have left RJ selected, or this one
    // would stop at the missing UF.
    escolhe(f.cmbOrigem, QStringLiteral("1 - Estrangeira"));
    f.fedtAliqICMS->setValor(4);
    QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    EXPECT_EQ(aliquotas(SP), 2);
}

// Skips the form and its own check, to see that the procedure itself refuses a repeated key.
TEST_F(Estado, TheSameRateIsRefusedByTheDatabaseToo) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIfisAliquotaICMS"));
    const auto insere = [&] {
        // The same object is run twice, so the parameters of the former call are cleared before
        // they are set again.
        sp.Parameters.Clear();
        sp.ParamByName(QStringLiteral("@idUFOrigem")).Value = SP;
        sp.ParamByName(QStringLiteral("@idUFDestino")).Value = RJ;
        sp.ParamByName(QStringLiteral("@idOrigemMercadoria")).Value = 1;
        sp.ParamByName(QStringLiteral("@aliqICMS")).Value = 12;
        sp.ExecProc();
        return sp.Retorno().toInt();
    };
    EXPECT_GT(insere(), 0);
    // The second call gets -1 where the first got a positive number, and the table keeps one row.
    EXPECT_EQ(insere(), -1);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisAliquotaICMS")), 1);
}

TEST_F(Estado, DeleteKeyRemovesExactlyTheSelectedRate) {
    const auto insere = [&](int origem, int destino, int mercadoria, double aliq) {
        return scalar(QStringLiteral("INSERT INTO fisAliquotaICMS (idUFOrigem, idUFDestino, "
                                     "idOrigemMercadoria, aliqICMS) "
                                     "VALUES (:o, :d, :m, :a) RETURNING idAliquotaICMS"),
                      {{QStringLiteral("o"), origem},
                       {QStringLiteral("d"), destino},
                       {QStringLiteral("m"), mercadoria},
                       {QStringLiteral("a"), aliq}})
                .toInt();
    };
    insere(SP, RJ, 1, 12);
    // The id of this row is kept because it is the one to be deleted. The RJ row with the same
    // destination 31 is there to catch a delete that ignores the origin state.
    const int mg = insere(SP, 31, 1, 12);
    insere(SP, 41, 1, 12);
    insere(RJ, 31, 1, 12);
    TfrmCadEstado f;
    f.show();
    mostra(f, QStringLiteral("SP"));
    f.pgcDados->setCurrentWidget(f.tbsAliquota);
    // Inserted as RJ, MG, PR but listed by UF, so item 0 is MG. The rate whose origin is RJ does
    // not appear.
    ASSERT_EQ(linhas(f.lsvAliq),
              (QStringList{QStringLiteral("MG"), QStringLiteral("PR"), QStringLiteral("RJ")}));

    f.lsvAliq->setFocus();
    // Nothing is selected yet, so Delete must answer with a message and not ask for confirmation.
    dialogs->answer(mrOk, QStringLiteral("Nenhum registro selecionado!"));
    QTest::keyClick(f.lsvAliq, Qt::Key_Delete);
    dialogs->verifyConsumed();

    f.lsvAliq->setCurrentItem(f.lsvAliq->topLevelItem(0));
    // Answering No leaves the four rows in place.
    dialogs->answer(mrNo, QStringLiteral("Tem certeza que deseja remover ?"));
    QTest::keyClick(f.lsvAliq, Qt::Key_Delete);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisAliquotaICMS")), 4);
    // Selected again, so that the second try doesn't depend on the selection surviving the refused
    // one.
    f.lsvAliq->setCurrentItem(f.lsvAliq->topLevelItem(0));
    dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja remover ?"));
    QTest::keyClick(f.lsvAliq, Qt::Key_Delete);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisAliquotaICMS")), 3);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM fisAliquotaICMS WHERE idAliquotaICMS = :id"),
                       {{QStringLiteral("id"), mg}})
                        .isNull());
    EXPECT_EQ(linhas(f.lsvAliq), (QStringList{QStringLiteral("PR"), QStringLiteral("RJ")}));
}
