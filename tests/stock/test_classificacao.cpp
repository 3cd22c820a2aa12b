// Groups, brands, models, manufacturers and materials.
#include "StockTest.h"
#include "core/FormRegistry.h"
#include "platform/ui/DBGrid.h"
#include "stock/StockForms.h"
#include "stock/ufrmCadFabricante.h"
#include "stock/ufrmCadGrupo.h"
#include "stock/ufrmCadMarca.h"
#include "stock/ufrmCadMaterial.h"
#include "stock/ufrmCadModelo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Runs the same blank-name, save, edit and search scenarios over five registration forms that
// share one base class, by clicking their buttons and then reading back both the form's dataset
// and the database table. One static list of cases supplies each form's factory and expected
// texts, and the loops pass it through small helpers that count rows, list names and search.
// Further tests cover the group's check boxes, a brand that a product refers to, and picking a
// model for a caller. Dialog answers are queued before the click that opens the dialog.
struct Caso {
    const char* classe;
    // Allocates a new form on each call; the caller owns it, so the loops wrap the result in a
    // unique_ptr.
    std::function<TfrmCadClassificacao*()> cria;
    const char* titulo;
    // Goes into SQL text as an identifier, which cannot be a bound parameter, and also names the
    // table that is seeded and counted.
    const char* tabela;
    // Object name passed to findChild, which matches case exactly: the material form's edit is
    // "edtnmMaterial", with a small n unlike the other four.
    const char* edit;
    const char* localiza;
    // Compared as a whole list, so the order of the grid's columns counts as well as their titles.
    QStringList colunas;
    const char* mensagemNomeVazio; // nullptr: a blank name is saved
};

const std::vector<Caso>& casos() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every test.
    static const std::vector<Caso> c{
            {"TfrmCadGrupo",
             [] { return new TfrmCadGrupo; },
             "Cadastro de Grupo",
             "tbgGrupo",
             "edtNmGrupo",
             "Grupo",
             {QStringLiteral("Grupo"), QStringLiteral("Limita Valor")},
             nullptr},
            {"TfrmCadMarca",
             [] { return new TfrmCadMarca; },
             "Cadastro de Marca",
             "tbgMarca",
             "edtNmMarca",
             "Marca",
             {QStringLiteral("Marca")},
             "Informe o nome da Marca!"},
            {"TfrmCadModelo",
             [] { return new TfrmCadModelo; },
             "Cadastro de Modelo",
             "tbgModelo",
             "edtNmModelo",
             "Modelo",
             {QStringLiteral("Modelo")},
             nullptr},
            {"TfrmCadFabricante",
             [] { return new TfrmCadFabricante; },
             "Cadastro de Frabricantes",
             "tbgFabricante",
             "edtNmFabricante",
             "Fabricante",
             {QStringLiteral("Fabricante")},
             "Informe o nome do fabricante!"},
            {"TfrmCadMaterial",
             [] { return new TfrmCadMaterial; },
             "Cadastro de Materiais",
             "tbgMaterial",
             "edtnmMaterial",
             "Material",
             {QStringLiteral("Material")},
             nullptr},
    };
    return c;
}

QStringList titulosColunas(TfrmCad_SP& f) {
    QStringList out;
    for (const db::GridColumn& c : f.dbg->datasetModel()->columns()) out << c.title;
    return out;
}

QStringList nomesNaLista(TfrmCadClassificacao& f) {
    QStringList out;
    // The name column is looked up through the form's own definition, which lets one helper serve
    // all five tables.
    const int col = f.QRY->fieldIndex(f.Definicao().nome);
    for (int r = 0; r < f.QRY->RecordCount(); ++r) out << f.QRY->value(r, col).toString();
    return out;
}

} // namespace

class Classificacao : public StockTest {
protected:
    // Counts the table itself, whatever the form's list is showing at that moment.
    int linhas(const Caso& c) { return contaLinhas(QLatin1String(c.tabela)); }
    // Replaces the earlier search text, so consecutive searches on one form do not add up.
    void pesquisa(TfrmCad_SP& f, const QString& texto) {
        f.EdtTextoLocaliza->setText(texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    }
};

TEST_F(Classificacao, EveryFormIsRegisteredWithItsCaptionSearchAndColumns) {
    // Must come before the create calls below, which find each form by its class name.
    registerStockForms();
    for (const Caso& c : casos()) {
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(QLatin1String(c.classe)));
        ASSERT_NE(w, nullptr) << c.classe;
        // The cast gives null for a widget of another type; ownership stays with w either way.
        auto* f = qobject_cast<TfrmCadClassificacao*>(w.get());
        ASSERT_NE(f, nullptr) << c.classe;
        f->show();
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo)) << c.classe;
        EXPECT_NE(f->findChild<QLineEdit*>(QLatin1String(c.edit)), nullptr) << c.classe;
        ASSERT_EQ(f->cmbLocalizaPor->count(), 1) << c.classe;
        EXPECT_EQ(f->cmbLocalizaPor->itemText(0), QString::fromUtf8(c.localiza)) << c.classe;
        EXPECT_EQ(titulosColunas(*f), c.colunas) << c.classe;
    }
}

TEST_F(Classificacao, ABlankNameIsRefusedOnlyWhereTheFormChecksIt) {
    for (const Caso& c : casos()) {
        std::unique_ptr<TfrmCadClassificacao> f(c.cria());
        f->show();
        const int antes = linhas(c);
        QTest::mouseClick(f->tbtInclui, Qt::LeftButton);
        f->edtNome->setText(QStringLiteral("   "));
        // Queued only for forms that check the name, and before the save click, because the
        // message opens while that click is handled.
        if (c.mensagemNomeVazio) dialogs->answer(mrOk, QString::fromUtf8(c.mensagemNomeVazio));
        QTest::mouseClick(f->tbtGrava, Qt::LeftButton);
        if (c.mensagemNomeVazio) {
            EXPECT_EQ(linhas(c), antes) << c.classe;
            EXPECT_EQ(f->Op, TOperacao::i) << c.classe;
        } else {
            // Handed to the procedure unchanged.
            EXPECT_EQ(linhas(c), antes + 1) << c.classe;
            EXPECT_EQ(f->Op, TOperacao::b) << c.classe;
            // Reading the row by its new key shows that the three spaces reached the table
            // untrimmed.
            EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id")
                                     .arg(f->Definicao().nome, QLatin1String(c.tabela),
                                          f->Definicao().chave),
                             {{QStringLiteral("id"), f->ChaveID}})
                              .toString(),
                      QStringLiteral("   "))
                    << c.classe;
        }
        // Checked in each pass, so an expected message that never appeared is reported during its
        // own form's turn.
        dialogs->verifyConsumed();
    }
}

TEST_F(Classificacao, ANameIsSavedAsTypedAndTheListShowsTheSavedRow) {
    for (const Caso& c : casos()) {
        // A second row makes the list check meaningful: with "OUTRO" in the table, a list of
        // everything would hold two names instead of the saved one.
        criaClassificacao(QLatin1String(c.tabela), QStringLiteral("OUTRO"));
        std::unique_ptr<TfrmCadClassificacao> f(c.cria());
        f->show();
        QTest::mouseClick(f->tbtInclui, Qt::LeftButton);
        f->edtNome->setText(QStringLiteral(" Novo Nome "));
        QTest::mouseClick(f->tbtGrava, Qt::LeftButton);
        EXPECT_EQ(nomesNaLista(*f), QStringList{QStringLiteral(" Novo Nome ")}) << c.classe;
        EXPECT_GT(f->ChaveID, 0) << c.classe;

        // Edits the row just saved without selecting it again, so it relies on the list still
        // standing on that row.
        QTest::mouseClick(f->tbtAltera, Qt::LeftButton);
        f->edtNome->setText(QStringLiteral("NOME CORRIGIDO"));
        QTest::mouseClick(f->tbtGrava, Qt::LeftButton);
        EXPECT_EQ(nomesNaLista(*f), QStringList{QStringLiteral("NOME CORRIGIDO")}) << c.classe;
    }
}

TEST_F(Classificacao, SearchesFilterByNameMaterialsIncluded) {
    for (const Caso& c : casos()) {
        // Chosen so that "aceti" matches inside METAL ACETINADO but not ACETATO, which has
        // "aceta"; this covers case and a match in mid-name. "titanio" finding TITÂNIO covers
        // accents.
        for (const char* n : {"ACETATO", "TITÂNIO", "METAL ACETINADO"})
            criaClassificacao(QLatin1String(c.tabela), QString::fromUtf8(n));
        std::unique_ptr<TfrmCadClassificacao> f(c.cria());
        f->show();
        pesquisa(*f, QStringLiteral("aceti"));
        EXPECT_EQ(nomesNaLista(*f), QStringList{QStringLiteral("METAL ACETINADO")}) << c.classe;
        pesquisa(*f, QStringLiteral("titanio"));
        EXPECT_EQ(nomesNaLista(*f), QStringList{QStringLiteral("TITÂNIO")}) << c.classe;
        // The quote must be searched for as plain text: spliced into the SQL, the OR 1=1 would
        // list all three rows instead of none.
        pesquisa(*f, QStringLiteral("' OR 1=1 --"));
        EXPECT_TRUE(nomesNaLista(*f).isEmpty()) << c.classe;
    }
}

TEST_F(Classificacao, GroupFlagsAreSavedAndTheLimitColumnReadsThem) {
    TfrmCadGrupo f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtNmGrupo->setText(QStringLiteral("LENTES DE CONTATO"));
    // Two of the four flags are set, giving 1, 0, 0, 1 in the query below, so a flag saved in a
    // neighbour's column would show.
    f.chkValorTabela->setChecked(true);
    f.chkPar->setChecked(true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("Limite")).AsString(), QStringLiteral("SIM"));
    // Column 1 is "Limita Valor", the second title in the group's case.
    EXPECT_EQ(f.dbg->cellText(f.dbg->model()->index(0, 1)), QStringLiteral("SIM"));
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT flValorTabela, flSolicitaOS, flReceituario, flVendaPar "
                           "FROM tbgGrupo WHERE nmGrupo = 'LENTES DE CONTATO'"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toInt(), 1);
    EXPECT_EQ(r.cell(0, 1).toInt(), 0);
    EXPECT_EQ(r.cell(0, 2).toInt(), 0);
    EXPECT_EQ(r.cell(0, 3).toInt(), 1);

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // Checked before anything is changed, to show that editing loads the boxes from the saved row.
    EXPECT_TRUE(f.chkValorTabela->isChecked());
    EXPECT_TRUE(f.chkPar->isChecked());
    // One flag goes off while another goes on, so the limit turning to "NÃO" follows the table
    // value flag and not just any checked box.
    f.chkValorTabela->setChecked(false);
    f.chkSolicitaOS->setChecked(true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("Limite")).AsString(), QStringLiteral("NÃO"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("flSolicitaOS")).AsInteger(), 1);
}

TEST_F(Classificacao, AClassificationProductsUseIsNotDeleted) {
    const int marca = criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("ZORVI"));
    const int produto = criaProduto({QStringLiteral("100"), QStringLiteral("ARMAÇÃO")});
    // This reference from a product is what makes the first deletion fail.
    exec(QStringLiteral("UPDATE tbgProduto SET idMarca = :m WHERE idProduto = :p"),
         {{QStringLiteral("m"), marca}, {QStringLiteral("p"), produto}});
    TfrmCadMarca f;
    f.show();
    // Answers are listed in the order the dialogs open: the confirmation, then the failure
    // message.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgMarca")), 1);

    // With the reference gone, the same open form deletes the brand, and only the confirmation is
    // expected.
    exec(QStringLiteral("UPDATE tbgProduto SET idMarca = NULL"));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgMarca")), 0);
}

TEST_F(Classificacao, PickModeHandsTheChosenKeyBack) {
    criaClassificacao(QStringLiteral("tbgModelo"), QStringLiteral("AVIADOR"));
    const int redondo = criaClassificacao(QStringLiteral("tbgModelo"), QStringLiteral("REDONDO"));
    TfrmCadModelo f;
    // Set before show, since the panel with the OK button is expected to be visible once the form
    // appears.
    f.Secundaria = true;
    f.show();
    EXPECT_TRUE(f.pnlBaixo->isVisible());
    // Moves to the second model created, so a form that handed back the first one would not pass.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idModelo"), redondo));
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.ModalResult(), mrOk);
    // The chosen key travels as text through the shared Local object, while the modal result only
    // says that a choice was made.
    EXPECT_EQ(Local->Coringa, QString::number(redondo));
}
