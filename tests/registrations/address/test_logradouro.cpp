// Streets: the duplicate rule, the similar-street dialog, CEP storage and search.
#include "AddressTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadLogradouro.h"
#include "registrations/ufrmLogradourosSemelhantes.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// Covers the street registration: the rule against repeated names, the dialog that offers similar
// streets, the storing and searching of CEPs, and the choice of a district. SetUp leaves Campinas
// with two districts and a single street, Rua São João in Centro, and the tests lean on that being
// the sole match. Most of them open the form, type, save with tbtGrava and look at the table. A
// repeated name raises first a message and then the similar-street dialog, so both are prepared
// before the save; handlers given to onModal act as the user inside a modal dialog.
class Logradouro : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        logaCom(codigosEndereco());
        campinas = cidade(QStringLiteral("Campinas"));
        centro = bairro(QStringLiteral("Centro"), campinas);
        cambui = bairro(QStringLiteral("Cambuí"), campinas);
        saoJoao = logradouro(QStringLiteral("Rua São João"), centro, QStringLiteral("13010000"));
    }
    // Opens the form in insert mode on a district and types a street name.
    void digita(TfrmCadLogradouro& f, int idBairro, const QString& nome) {
        // Set before show(), since the form takes up the preset district as it opens and enters
        // insert mode. With no district a new street would have nowhere to go.
        f.idBairro = idBairro;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::i);
        f.edtNmLogradouro->setText(nome);
    }
    // The argument must already be folded, as in "rua sao joao", because fold and TRIM are applied
    // to the column alone. The count then takes in spellings that differ in case, accents or outer
    // blanks.
    int ruas(const QString& nomeFolded) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM tbgLogradouro WHERE "
                                     "fold(TRIM(nmLogradouro)) = :n"),
                      {{QStringLiteral("n"), nomeFolded}})
                .toInt();
    }
    static inline const QString duplicado =
            QStringLiteral("Não é permitido incluir este logradouro pois já existe um logradouro "
                           "com este nome no mesmo bairro da mesma cidade.");
    int campinas = 0, centro = 0, cambui = 0, saoJoao = 0;
};

TEST_F(Logradouro, DuplicateRuleIgnoresCaseAccentsAndBlanksWithinOneDistrict) {
    const int santos = cidade(QStringLiteral("Santos"));
    // Same district name as in Campinas but another id, to show that the rule goes by the district
    // and not by its name.
    const int centroSantos = bairro(QStringLiteral("Centro"), santos);
    struct Caso {
        const char* nome;
        const char* digitado;
        int bairro;
        bool repetido;
    };
    // The first three spellings reduce to the stored "Rua São João" in the same district. The
    // others differ in the district or in the name itself: "Joaquim" merely begins like "João"
    // once accents are gone.
    const Caso casos[] = {
            {"upper case without accents", "RUA SAO JOAO", centro, true},
            {"trailing blanks", "Rua São João   ", centro, true},
            {"leading blanks", "  rua são joão", centro, true},
            {"another district of the city", "Rua São João", cambui, false},
            {"a district of the same name in another city", "Rua São João", centroSantos, false},
            {"another name", "Rua São Joaquim", centro, false},
    };
    for (const Caso& c : casos) {
        TfrmCadLogradouro f;
        digita(f, c.bairro, QString::fromUtf8(c.digitado));
        // Counted anew in each pass, since the accepted cases add rows as the loop goes on.
        const int antes = contaLinhas(QStringLiteral("tbgLogradouro"));
        if (c.repetido) {
            dialogs->answer(mrOk, duplicado);
            // The similar-street dialog is cancelled at once here, as this test is about the rule
            // and not about the choice.
            dialogs->onModal(QStringLiteral("TfrmLogradourosSemelhantes"),
                             [](QDialog&) { return static_cast<int>(mrCancel); });
        }
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        dialogs->verifyConsumed();
        if (c.repetido) {
            EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
            // A refused street leaves the form in insert mode, so that the name can be corrected.
            EXPECT_EQ(f.Op, TOperacao::i) << c.nome;
            EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), antes) << c.nome;
        } else {
            EXPECT_EQ(f.Op, TOperacao::b) << c.nome;
            EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), antes + 1) << c.nome;
        }
    }
}

TEST_F(Logradouro, ADuplicateIsNeverSavedWhicheverWayTheSimilarListCloses) {
    struct Caso {
        const char* nome;
        // How the user leaves the dialog. The function returns the dialog's result, which becomes
        // the answer of the modal call.
        std::function<int(TfrmLogradourosSemelhantes&)> fecha;
    };
    const Caso casos[] = {
            {"keep the typed street",
             [](TfrmLogradourosSemelhantes& d) {
                 QTest::mouseClick(d.btnUsarCadastrado, Qt::LeftButton);
                 // An id of 0 means that no listed street was taken.
                 EXPECT_EQ(d.idLogradouro, 0);
                 return d.result();
             }},
            {"Esc",
             [](TfrmLogradourosSemelhantes& d) {
                 QTest::keyClick(d.lsvLogradouros, Qt::Key_Escape);
                 return d.result();
             }},
    };
    for (const Caso& c : casos) {
        TfrmCadLogradouro f;
        digita(f, centro, QStringLiteral("RUA SÃO JOÃO"));
        dialogs->answer(mrOk, duplicado);
        dialogs->onModal(QStringLiteral("TfrmLogradourosSemelhantes"), [&c](QDialog& d) {
            d.show();
            // The cast to a reference throws if a different dialog turns up, so a wrong one can't
            // pass unnoticed.
            auto& s = dynamic_cast<TfrmLogradourosSemelhantes&>(d);
            EXPECT_EQ(linhas(s.lsvLogradouros), QStringList{QStringLiteral("Rua São João")});
            return c.fecha(s);
        });
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(f.Op, TOperacao::i) << c.nome;
        // Still the one street from SetUp, with either way of closing.
        EXPECT_EQ(ruas(QStringLiteral("rua sao joao")), 1) << c.nome;
    }
}

TEST_F(Logradouro, TakingAStreetFromTheSimilarListDiscardsTheTypedOne) {
    // Shared by both blocks below. It first tries without a selection, which must keep the dialog
    // open, and then takes the first street.
    const auto usaPrimeira = [this](QDialog& d) {
        d.show();
        auto& s = dynamic_cast<TfrmLogradourosSemelhantes&>(d);
        // Without a selection the dialog asks for one.
        dialogs->answer(mrOk, QStringLiteral("Selecione um logradouro na lista."));
        QTest::mouseClick(s.btnUsarLista, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
        s.lsvLogradouros->setCurrentItem(s.lsvLogradouros->topLevelItem(0));
        QTest::mouseClick(s.btnUsarLista, Qt::LeftButton);
        return d.result();
    };
    {
        TfrmCadLogradouro f;
        digita(f, centro, QStringLiteral("rua sao joao"));
        dialogs->answer(mrOk, duplicado);
        dialogs->onModal(QStringLiteral("TfrmLogradourosSemelhantes"), usaPrimeira);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // The form moves to the street that already existed: its key, browse mode, and a list
        // reduced to that row.
        EXPECT_EQ(f.ChaveID, saoJoao);
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
        ASSERT_EQ(f.QRY->RecordCount(), 1);
        EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger(), saoJoao);
        EXPECT_EQ(ruas(QStringLiteral("rua sao joao")), 1);
    }
    {
        // Picked from another form, the street taken goes back to the caller.
        TfrmCadLogradouro f;
        f.idBairro = centro;
        // Makes the form act as a picker for another form, in which case taking a street also
        // closes it with mrOk.
        f.Secundaria = true;
        dialogs->onModal(QStringLiteral("TfrmCadLogradouro"), [&](QDialog& d) {
            d.show();
            QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
            f.edtNmLogradouro->setText(QStringLiteral("RUA SÃO JOÃO"));
            dialogs->answer(mrOk, duplicado);
            // Prepared inside the outer handler because the second dialog opens on top of the
            // first, during the click that follows.
            dialogs->onModal(QStringLiteral("TfrmLogradourosSemelhantes"), usaPrimeira);
            QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
            return d.result();
        });
        EXPECT_EQ(Local->ShowModal(f), mrOk);
        // The key of the chosen street reaches the caller as text.
        EXPECT_EQ(Local->Coringa, QString::number(saoJoao));
        EXPECT_EQ(ruas(QStringLiteral("rua sao joao")), 1);
    }
}

// Covers three inputs: 01001-000 is stored as 01001000, with its leading zero and without the
// hyphen, plain digits stay as they are, and an empty field becomes NULL.
TEST_F(Logradouro, TheCepIsStoredAsItsDigitsOrNull) {
    struct Caso {
        const char* nome;
        const char* digitado;
        QVariant esperado;
    };
    const Caso casos[] = {
            {"typed with the hyphen", "01001-000", QStringLiteral("01001000")},
            {"typed as digits", "13015904", QStringLiteral("13015904")},
            {"empty", "", QVariant()},
    };
    int n = 0;
    for (const Caso& c : casos) {
        TfrmCadLogradouro f;
        // A different name in each pass avoids the duplicate rule and lets the query below find
        // the row by name.
        const QString nome = QStringLiteral("Rua %1").arg(++n);
        digita(f, cambui, nome);
        // Keys enter at the cursor, so it is put at the start of the field before typing.
        f.edtCdCEP->setFocus();
        f.edtCdCEP->setCursorPosition(0);
        QTest::keyClicks(f.edtCdCEP, QString::fromUtf8(c.digitado));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        const QVariant cep =
                scalar(QStringLiteral("SELECT cdCEP FROM tbgLogradouro WHERE nmLogradouro = :n"),
                       {{QStringLiteral("n"), nome}});
        // Nullness is compared on its own because an empty string and NULL both give an empty
        // toString(). Without this, storing "" would pass.
        EXPECT_EQ(cep.isNull(), c.esperado.isNull()) << c.nome;
        if (!c.esperado.isNull()) {
            EXPECT_EQ(cep.toString(), c.esperado.toString()) << c.nome;
        }
    }
}

TEST_F(Logradouro, SearchingByCepFindsTheStreetTypedWithTheHyphen) {
    TfrmCadLogradouro f;
    f.show();
    // Text left from another kind of search, which must be gone once CEP is chosen.
    f.EdtTextoLocaliza->setText(QStringLiteral("abc"));
    f.cmbLocalizaPor->setCurrentIndex(f.cmbLocalizaPor->findText(QStringLiteral("CEP")));
    // An empty field under the mask may still show its hyphen, so that is removed before the
    // check.
    EXPECT_TRUE(f.EdtTextoLocaliza->text().remove(QLatin1Char('-')).isEmpty());
    EXPECT_FALSE(f.EdtTextoLocaliza->inputMask().isEmpty());
    f.EdtTextoLocaliza->setFocus();
    f.EdtTextoLocaliza->setCursorPosition(0);
    QTest::keyClicks(f.EdtTextoLocaliza, QStringLiteral("13010000"));
    // Eight digits typed, shown with the hyphen. The street is stored as 13010000, so the search
    // must compare the digits alone.
    EXPECT_EQ(f.EdtTextoLocaliza->text(), QStringLiteral("13010-000"));
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger(), saoJoao);
    // Back to the first criterion: the mask has to go, or names could not be typed.
    f.cmbLocalizaPor->setCurrentIndex(0);
    EXPECT_TRUE(f.EdtTextoLocaliza->inputMask().isEmpty());
    EXPECT_TRUE(f.EdtTextoLocaliza->text().isEmpty());
}

TEST_F(Logradouro, APresetDistrictKeepsListAndNewStreetsThere) {
    // The only street in Cambuí. With the 30 in Centro and Rua São João there are 32, more than
    // the 25 that the open list shows.
    logradouro(QStringLiteral("Rua Coronel Quirino"), cambui);
    for (int i = 0; i < 30; ++i)
        logradouro(QStringLiteral("Rua %1").arg(i, 2, 10, QLatin1Char('0')), centro);
    {
        // Outside a search the list shows its first 25 streets.
        TfrmCadLogradouro f;
        f.show();
        EXPECT_EQ(f.QRY->RecordCount(), 25);
    }
    TfrmCadLogradouro f;
    f.idBairro = cambui;
    f.show();
    // One row out of 32, so the preset district filters the list and not just the insert.
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmLogradouro")).AsString(),
              QStringLiteral("Rua Coronel Quirino"));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.bedtBairro->text(), QStringLiteral("Cambuí"));
    EXPECT_EQ(f.edtCidade->text(), QStringLiteral("Campinas"));
    EXPECT_EQ(f.edtSgEstado->text(), QStringLiteral("SP"));
    EXPECT_EQ(f.nmEstado, QStringLiteral("São Paulo"));
    // The district can't be changed when it was given by the caller, but its name, city and state
    // are filled in.
    EXPECT_FALSE(f.bedtBairro->RightButton->isEnabled());
    EXPECT_TRUE(f.edtNmLogradouro->isEnabled());
    f.edtNmLogradouro->setText(QStringLiteral("Rua Maria Monteiro"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idBairro FROM tbgLogradouro WHERE nmLogradouro = 'Rua "
                                    "Maria Monteiro'"))
                      .toInt(),
              cambui);
}

TEST_F(Logradouro, AlteringChangesOnlyTheCep) {
    TfrmCadLogradouro f;
    // Centro holds one street, so the row being altered must be Rua São João.
    f.idBairro = centro;
    f.show();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    // Name and district are locked when altering, so a street can't be turned into a duplicate or
    // moved this way.
    EXPECT_FALSE(f.edtNmLogradouro->isEnabled());
    EXPECT_FALSE(f.bedtBairro->RightButton->isVisible());
    EXPECT_EQ(f.edtNmLogradouro->text(), QStringLiteral("Rua São João"));
    EXPECT_EQ(f.bedtBairro->text(), QStringLiteral("Centro"));
    f.edtCdCEP->setText(QStringLiteral("13010111"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdCEP FROM tbgLogradouro WHERE idLogradouro = :id"),
                     {{QStringLiteral("id"), saoJoao}})
                      .toString(),
              QStringLiteral("13010111"));
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT nmLogradouro FROM tbgLogradouro WHERE idLogradouro = :id"),
                     {{QStringLiteral("id"), saoJoao}})
                      .toString(),
              QStringLiteral("Rua São João"));
}

// A caller reads the address from the current row of QRY after the form has closed, so state,
// city, district and street must all be there.
TEST_F(Logradouro, PickModeLeavesTheWholeAddressOnTheChosenRow) {
    TfrmCadLogradouro f;
    f.Secundaria = true;
    dialogs->onModal(QStringLiteral("TfrmCadLogradouro"), [&](QDialog& d) {
        d.show();
        // Return on the grid picks the current row, which is the one street from SetUp.
        QTest::keyClick(f.dbg, Qt::Key_Return);
        return d.result();
    });
    ASSERT_EQ(Local->ShowModal(f), mrOk);
    EXPECT_EQ(Local->Coringa, QString::number(saoJoao));
    // Ids and texts share one table because the comparison below is made on strings: the number in
    // idEstado matches its own digits.
    const struct {
        const char* campo;
        QVariant valor;
    } campos[] = {
            {"cdCEP", QStringLiteral("13010000")},
            {"idEstado", SP},
            {"sgEstado", QStringLiteral("SP")},
            {"nmEstado", QStringLiteral("São Paulo")},
            {"idCidade", campinas},
            {"nmCidade", QStringLiteral("Campinas")},
            {"idBairro", centro},
            {"nmBairro", QStringLiteral("Centro")},
            {"idLogradouro", saoJoao},
            {"nmLogradouro", QStringLiteral("Rua São João")},
    };
    for (const auto& c : campos)
        EXPECT_EQ(f.QRY->FieldByName(QLatin1String(c.campo)).AsString(), c.valor.toString())
                << c.campo;
}

TEST_F(Logradouro, TheStreetPicksItsDistrictFromTheDistrictRegistration) {
    TfrmCadLogradouro f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // No district was preset, so the button that opens the district registration is available.
    EXPECT_TRUE(f.bedtBairro->RightButton->isEnabled());
    dialogs->onModal(QStringLiteral("TfrmCadBairro"), [](QDialog& d) {
        // The base class is enough here, as QRY and dbg are reached through it.
        auto& b = dynamic_cast<TfrmCad_SP&>(d);
        d.show();
        EXPECT_TRUE(b.QRY->Locate(QStringLiteral("nmBairro"), QStringLiteral("Cambuí")));
        QTest::keyClick(b.dbg, Qt::Key_Return);
        return d.result();
    });
    // The handler above runs during this call, so the district is already set when it returns.
    f.bedtBairro->RightButton->trigger();
    EXPECT_EQ(f.idBairro, cambui);
    EXPECT_EQ(f.bedtBairro->text(), QStringLiteral("Cambuí"));
    f.edtNmLogradouro->setText(QStringLiteral("Rua Guilherme da Silva"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Read from the table, to confirm that the picked district was saved and not merely shown.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idBairro FROM tbgLogradouro WHERE nmLogradouro = 'Rua "
                                    "Guilherme da Silva'"))
                      .toInt(),
              cambui);
}
