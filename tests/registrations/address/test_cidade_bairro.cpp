// Cities and districts, their parent pickers and their operation codes.
#include "AddressTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadBairro.h"
#include "registrations/ufrmCadCidade.h"
#include "registrations/ufrmCadEstado.h"
#include "registrations/ufrmCadLogradouro.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Picks the row whose `campo` is `valor` in a registration form shown in pick mode.
ScriptedResponder::ModalScript escolheLinha(const QString& campo, const QVariant& valor) {
    // Captures by value because the script runs later, when the modal form opens, and the
    // arguments of this call are gone by then.
    return [campo, valor](QDialog& d) {
        // A cast to a reference throws if the dialog is not a registration form, so a wrong window
        // cannot pass unnoticed.
        auto& f = dynamic_cast<TfrmCad_SP&>(d);
        d.show();
        // The row is sought when the form is in state b, the one it returns to after a save. In
        // another state the search is skipped and the key goes straight to the grid.
        if (f.Op == TOperacao::b && !f.QRY->Locate(campo, valor)) {
            // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns
            // void. Returning mrCancel then ends the modal call, so the test goes on and reports
            // instead of hanging.
            ADD_FAILURE() << "no row " << valor.toString().toStdString();
            return static_cast<int>(mrCancel);
        }
        // Return on the grid picks the current row and closes the form; the result it leaves is
        // what the opening form receives.
        QTest::keyClick(f.dbg, Qt::Key_Return);
        return d.result();
    };
}

} // namespace

class CidadeBairro : public AddressTest {
protected:
    // Starts with all the codes, so a refusal in these tests comes from the data rules. The test
    // about permissions logs in again with fewer.
    void SetUp() override {
        AddressTest::SetUp();
        logaCom(codigosEndereco());
    }
    // Gives the values as text in list order, so keys must be compared as strings. A form without
    // records gives an empty list.
    QStringList coluna(TfrmCad_SP& f, const QString& campo) {
        QStringList out;
        for (int r = 0; r < f.QRY->RecordCount(); ++r)
            out << f.QRY->value(r, f.QRY->fieldIndex(campo)).toString();
        return out;
    }
    // The option must match a caption exactly: findText gives -1 for an unknown one, which would
    // leave the combo box without a choice.
    void pesquisa(TfrmCad_SP& f, const QString& opcao, const QString& texto) {
        f.cmbLocalizaPor->setCurrentIndex(f.cmbLocalizaPor->findText(opcao));
        f.EdtTextoLocaliza->setText(texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    }
};

// Follows a picked state from the picker form into the fields, then into the saved row, and on to
// the next new city.
TEST_F(CidadeBairro, ACityTakesTheStatePickedFromTheStateRegistration) {
    TfrmCadCidade f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.EdtNmCidade->setText(QStringLiteral("Niterói"));
    // Queued before the trigger, because the trigger opens the state form modally and returns
    // after it has closed.
    dialogs->onModal(QStringLiteral("TfrmCadEstado"),
                     escolheLinha(QStringLiteral("sgEstado"), QStringLiteral("RJ")));
    f.bedtEstado->RightButton->trigger();
    EXPECT_EQ(f.idEstado, RJ);
    EXPECT_EQ(f.bedtEstado->text(), QStringLiteral("Rio de Janeiro"));
    EXPECT_EQ(f.edtSgEstado->text(), QStringLiteral("RJ"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Being back in state b is the sign that the save went through; a refused one would not get
    // this far.
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idEstado FROM tbgCidade WHERE nmCidade = 'Niterói'"))
                      .toInt(),
              RJ);
    EXPECT_EQ(coluna(f, QStringLiteral("nmCidade")), QStringList{QStringLiteral("Niterói")});

    // The next new city goes to the state held last, and shows it.
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.edtSgEstado->text(), QStringLiteral("RJ"));
}

// Two alterations of the same city: a change of name is stored, a change of state is turned down
// at saving. The picker itself still works, so it is the save that keeps the rule.
TEST_F(CidadeBairro, AlteringACityKeepsItsState) {
    // The sole city in the table, so it is the current row when the form opens and no search is
    // needed.
    const int campinas = cidade(QStringLiteral("Campinas"));
    TfrmCadCidade f;
    f.show();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_TRUE(f.lblAviso->isVisible());
    EXPECT_EQ(f.lblAviso->text(),
              QStringLiteral("(Ao alterar a cidade não é permitido mudar de estado)"));
    f.EdtNmCidade->setText(QStringLiteral("CAMPINAS"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_FALSE(f.lblAviso->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmCidade FROM tbgCidade")).toString(),
              QStringLiteral("CAMPINAS"));

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    dialogs->onModal(QStringLiteral("TfrmCadEstado"),
                     escolheLinha(QStringLiteral("sgEstado"), QStringLiteral("RJ")));
    f.bedtEstado->RightButton->trigger();
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Alterar falhou!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Read from the table, because the form may still show the state that was picked.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idEstado FROM tbgCidade WHERE idCidade = :id"),
                     {{QStringLiteral("id"), campinas}})
                      .toInt(),
              SP);
}

TEST_F(CidadeBairro, ACallerPresettingTheCityKeepsListAndNewDistrictsThere) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int santos = cidade(QStringLiteral("Santos"));
    bairro(QStringLiteral("Centro"), campinas);
    bairro(QStringLiteral("Centro"), santos);
    bairro(QStringLiteral("Gonzaga"), santos);
    TfrmCadBairro f;
    // Must be set before show, which loads the list.
    f.idCidade = santos;
    f.show();
    EXPECT_EQ(coluna(f, QStringLiteral("nmBairro")),
              (QStringList{QStringLiteral("Centro"), QStringLiteral("Gonzaga")}));
    // Both cities have a Centro, so a single row with the key of Santos shows that the search
    // stays within the preset city. It also ignores case.
    pesquisa(f, QStringLiteral("Bairro"), QStringLiteral("centro"));
    EXPECT_EQ(coluna(f, QStringLiteral("idCidade")), QStringList{QString::number(santos)});

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.bedtCidade->text(), QStringLiteral("Santos"));
    EXPECT_EQ(f.edtNmEstado->text(), QStringLiteral("São Paulo"));
    // The city is fixed by the caller, so the picker is shut and the new district can go nowhere
    // else.
    EXPECT_FALSE(f.bedtCidade->RightButton->isEnabled());
    f.EdtNmBairro->setText(QStringLiteral("Boqueirão"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idCidade FROM tbgBairro WHERE nmBairro = 'Boqueirão'"))
                      .toInt(),
              santos);
}

TEST_F(CidadeBairro, ShowingADistrictLimitsTheListToItsCity) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int santos = cidade(QStringLiteral("Santos"));
    bairro(QStringLiteral("Cambuí"), campinas);
    bairro(QStringLiteral("Gonzaga"), santos);
    TfrmCadBairro f;
    f.show();
    EXPECT_EQ(f.QRY->RecordCount(), 2);
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("nmBairro"), QStringLiteral("Gonzaga")));
    // Opening the data tab takes the city of the current row into idCidade, and from then on the
    // form behaves as if a caller had preset that city.
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.idCidade, santos);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_FALSE(f.bedtCidade->RightButton->isEnabled());
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    // Both Campinas and Santos contain an a, so without the limit this search would bring both
    // districts back.
    pesquisa(f, QStringLiteral("Cidade"), QStringLiteral("a"));
    EXPECT_EQ(coluna(f, QStringLiteral("nmBairro")), QStringList{QStringLiteral("Gonzaga")});
}

TEST_F(CidadeBairro, ADistrictTakesTheCityPickedFromTheCityRegistration) {
    // A second city, so that the picker has to find Santos and cannot succeed by taking the one
    // row there is.
    cidade(QStringLiteral("Campinas"));
    const int santos = cidade(QStringLiteral("Santos"));
    TfrmCadBairro f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // With no city preset and no district shown, the choice is open; compare the two tests above,
    // where it is not.
    EXPECT_TRUE(f.bedtCidade->RightButton->isEnabled());
    dialogs->onModal(QStringLiteral("TfrmCadCidade"),
                     escolheLinha(QStringLiteral("nmCidade"), QStringLiteral("Santos")));
    f.bedtCidade->RightButton->trigger();
    EXPECT_EQ(f.idCidade, santos);
    // The state comes along with the picked city; the user does not choose it separately.
    EXPECT_EQ(f.edtSgEstado->text(), QStringLiteral("SP"));
    f.EdtNmBairro->setText(QStringLiteral("Gonzaga"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idCidade FROM tbgBairro")).toInt(), santos);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmBairro FROM tbgBairro")).toString(),
              QStringLiteral("Gonzaga"));
}

// The district and street forms change every address that points to them:
// they carry operation codes like the city form.
TEST_F(CidadeBairro, DistrictsAndStreetsNeedTheirOperationCodes) {
    // The forms check codes that must exist as rows: a count of 0 would mean a right nobody can be
    // given, and 2 a duplicate.
    for (int cd :
         {100000811, 100000812, 100000813, 100000814, 100000815, 100000816, 100000817, 100000818})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM segOperacao WHERE cdOperacao = :c"),
                         {{QStringLiteral("c"), cd}})
                          .toInt(),
                  1)
                << cd;
    const int santos = cidade(QStringLiteral("Santos"));
    const int gonzaga = bairro(QStringLiteral("Gonzaga"), santos);
    logradouro(QStringLiteral("Rua Azevedo Sodré"), gonzaga);

    struct Caso {
        const char* nome;
        // A factory, since each case needs two separate forms. It returns a bare pointer, which
        // the loop puts into a unique_ptr at once.
        std::function<TfrmCad_SP*()> cria;
        int tag;
    };
    const Caso casos[] = {
            {"district", [] { return new TfrmCadBairro; }, 100000811},
            {"street", [] { return new TfrmCadLogradouro; }, 100000815},
    };
    // Replaces the login from SetUp with a user who holds no codes, before the forms of the loop
    // are created.
    logaCom({});
    for (const Caso& c : casos) {
        std::unique_ptr<TfrmCad_SP> f(c.cria());
        // The tag is the first code of the form's block of four: 100000811 to 100000814 for
        // districts, 100000815 to 100000818 for streets.
        EXPECT_EQ(f->Tag(), c.tag) << c.nome;
        f->show();
        dialogs->answer(mrOk, QStringLiteral("Sem permissão para Incluir nesta janela!"));
        QTest::mouseClick(f->tbtInclui, Qt::LeftButton);
        // The form must not have entered insert mode, or the next two clicks would be testing a
        // different state.
        EXPECT_EQ(f->Op, TOperacao::b) << c.nome;
        dialogs->answer(mrOk, QStringLiteral("Sem permissão para Alterar nesta janela!"));
        QTest::mouseClick(f->tbtAltera, Qt::LeftButton);
        dialogs->answer(mrOk, QStringLiteral("Sem permissão para Excluir nesta janela!"));
        QTest::mouseClick(f->tbtExclui, Qt::LeftButton);
        dialogs->verifyConsumed();

        // Picked from another form, they are look-ups for this user.
        std::unique_ptr<TfrmCad_SP> p(c.cria());
        // Set before show, so that the form knows when it opens that it is serving another one.
        p->Secundaria = true;
        p->show();
        EXPECT_TRUE(p->ModoLocalizar()) << c.nome;
    }
    // Still the rows set up above: none of the refused clicks changed the tables.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgBairro")), 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), 1);

    // Holding the codes, the same user writes.
    logaCom({100000811, 100000812});
    TfrmCadBairro f;
    // With the city preset the picker is not needed, so two district codes are enough and no code
    // for the city form comes into play.
    f.idCidade = santos;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.EdtNmBairro->setText(QStringLiteral("Boqueirão"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgBairro")), 2);
}

// The same deletion is tried twice: it fails while a district points to the city and succeeds once
// that district is gone.
TEST_F(CidadeBairro, ReferencedRowsAreNotDeleted) {
    const int santos = cidade(QStringLiteral("Santos"));
    const int gonzaga = bairro(QStringLiteral("Gonzaga"), santos);
    TfrmCadCidade f;
    f.show();
    // Answers are used in the order they are queued: first the confirmation, then the message that
    // the deletion failed.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgCidade")), 1);
    // Removed directly in the table while the form stays open, so the second attempt finds nothing
    // that refers to the city.
    exec(QStringLiteral("DELETE FROM tbgBairro WHERE idBairro = :id"),
         {{QStringLiteral("id"), gonzaga}});
    // One answer this time, because a deletion that works shows no message after the confirmation.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgCidade")), 0);
}
