// The CFOP registration: a complete list whose codes users only adjust.
#include "PersonsTest.h"
#include "core/GeralControles.h"
#include "platform/ui/DBGrid.h"
#include "registrations/ufrmCadCFOP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The editable and the fixed columns of one code, as stored.
struct LinhaCFOP {
    QString cdCFOP, dsCFOP;
    int flEntrada = 0, flDesativado = 0, flDevolucao = 0, idRemetenteCFOP = 0;
    // These stay QVariant so that a stored NULL can be told from a key; toInt would turn both NULL
    // and 0 into 0.
    QVariant idCSOSNPJSN, idCSOSNPJ, idCSOSNPF, idCSTPIS, idCSTCOFINS;
};

} // namespace

// Looks up keys by their visible codes, so the tests can name 5102 or CSOSN 500 without fixing key
// numbers, and reads rows back directly from the table instead of trusting what the form shows.
class CFOP : public PersonsTest {
protected:
    int idCFOP(const QString& cd) {
        return scalar(QStringLiteral("SELECT idCFOP FROM fisCFOP WHERE cdCFOP = :cd"),
                      {{QStringLiteral("cd"), cd}})
                .toInt();
    }
    // The saving test passes an empty code here and counts on getting 0 back, which it reads as
    // "caption item, nothing chosen".
    int idCSOSN(const QString& cd) {
        return scalar(QStringLiteral("SELECT idCSOSN FROM fisCSOSN WHERE cdCSOSN = :cd"),
                      {{QStringLiteral("cd"), cd}})
                .toInt();
    }
    int idPIS(const QString& cd) {
        return scalar(QStringLiteral("SELECT idCSTPIS FROM fisCSTPIS WHERE cdCSTPIS = :cd"),
                      {{QStringLiteral("cd"), cd}})
                .toInt();
    }
    int idCOFINS(const QString& cd) {
        return scalar(QStringLiteral(
                              "SELECT idCSTCOFINS FROM fisCSTCOFINS WHERE cdCSTCOFINS = :cd"),
                      {{QStringLiteral("cd"), cd}})
                .toInt();
    }
    LinhaCFOP linha(const QString& cd) {
        // The cells below are read by position, so a column added to or moved in this SELECT needs
        // the same change in the r.cell indexes.
        const db::ResultSet r = conn().execute(
                QStringLiteral("SELECT cdCFOP, dsCFOP, flEntrada, flDesativado, flDevolucao, "
                               "idRemetenteCFOP, idCSOSNPJSN, idCSOSNPJ, "
                               "idCSOSNPF, idCSTPIS, idCSTCOFINS FROM fisCFOP WHERE cdCFOP = :cd"),
                [&] {
                    // The parameters are built in a lambda called on the spot, which lets the
                    // result be const and initialised in one statement.
                    db::Params p;
                    p.ParamByName(QStringLiteral("cd")).Value = cd;
                    return p;
                }());
        LinhaCFOP l;
        // Anything but exactly one row counts as a failure. ASSERT cannot be used in a function
        // that returns a value, so the failure is recorded and a default row goes back to the
        // caller.
        if (r.rowCount() != 1) {
            ADD_FAILURE() << "no CFOP " << cd.toStdString();
            return l;
        }
        l.cdCFOP = r.cell(0, 0).toString();
        l.dsCFOP = r.cell(0, 1).toString();
        l.flEntrada = r.cell(0, 2).toInt();
        l.flDesativado = r.cell(0, 3).toInt();
        l.flDevolucao = r.cell(0, 4).toInt();
        l.idRemetenteCFOP = r.cell(0, 5).toInt();
        l.idCSOSNPJSN = r.cell(0, 6);
        l.idCSOSNPJ = r.cell(0, 7);
        l.idCSOSNPF = r.cell(0, 8);
        l.idCSTPIS = r.cell(0, 9);
        l.idCSTCOFINS = r.cell(0, 10);
        return l;
    }
    // Codes beyond the seeded ones, so the list has more than 100 rows.
    void maisCodigos(int quantos) {
        // The codes run upwards from 7100, so 120 of them are 7100 to 7219. They sort after the
        // seeded codes starting with 1 to 6 and all match the search 7%.
        for (int i = 0; i < quantos; ++i)
            exec(QStringLiteral("INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada) "
                                "VALUES (:cd, :ds, 3, 0)"),
                 {{QStringLiteral("cd"), QString::number(7100 + i)},
                  {QStringLiteral("ds"), QStringLiteral("EXPORTAÇÃO %1").arg(i)}});
    }
    // Written straight to the table, so a test can start from a deactivated code without depending
    // on the form's own save.
    void desativa(const QString& cd) {
        exec(QStringLiteral("UPDATE fisCFOP SET flDesativado = 1 WHERE cdCFOP = :cd"),
             {{QStringLiteral("cd"), cd}});
    }
    // Puts the list on a code and starts editing it.
    void altera(TfrmCadCFOP& f, const QString& cd) {
        // Both checks return only from this helper. The second one makes sure the click really
        // entered edit mode before a test starts changing controls.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("cdCFOP"), cd)) << cd.toStdString();
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::u);
    }
    // Item 0 is the caption of a combo, the choice that stands for "none" and is saved as NULL.
    static void caption(QComboBox* c) { c->setCurrentIndex(0); }
};

// Here the key is a fixed number on purpose, while the other tests look keys up by code. Changing
// the order or the keys of the seeded rows would break it.
TEST_F(CFOP, TheShopSaleIsTheKeyTheSaleRoutinesName) {
    EXPECT_EQ(idCFOP(QStringLiteral("5102")), 261);
    // Codes added later get keys of their own past it.
    exec(QStringLiteral("INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP) VALUES ('5551', "
                        "'Venda de bem do ativo imobilizado', 1)"));
    // The insert gives no key, so the generated one has to lie beyond the seeded 261 and not fall
    // on a key already taken.
    EXPECT_GT(idCFOP(QStringLiteral("5551")), 261);
}

TEST_F(CFOP, OpeningListsTheFirst100ActiveCodesByCode) {
    // With 120 extra codes the table holds more rows than the list may show, so the count of 100
    // proves the limit. 5102 is switched off because it would otherwise appear among those first
    // rows.
    maisCodigos(120);
    desativa(QStringLiteral("5102"));
    TfrmCadCFOP f;
    f.show();
    const QStringList codigos = coluna(f, QStringLiteral("cdCFOP"));
    ASSERT_EQ(codigos.size(), 100);
    // A sorted copy is compared with the list as shown, which checks the order without writing out
    // a hundred codes. The first code is checked too, since a sorted list could still start at the
    // wrong place.
    QStringList ordenados = codigos;
    ordenados.sort();
    EXPECT_EQ(codigos, ordenados);
    EXPECT_EQ(codigos.first(), QStringLiteral("1102"));
    EXPECT_FALSE(codigos.contains(QStringLiteral("5102")));
    EXPECT_TRUE(codigos.contains(QStringLiteral("5405")));
    // Exactly two columns are expected, so a key or flag column added to the grid would fail here.
    const QList<db::GridColumn>& colunas = f.dbg->datasetModel()->columns();
    ASSERT_EQ(colunas.size(), 2);
    EXPECT_EQ(f.dbg->datasetModel()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("CFOP"));
    EXPECT_EQ(f.dbg->datasetModel()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Descrição"));
}

TEST_F(CFOP, SearchMatchesCodesAsTypedAndDescriptionsAnywhere) {
    // The extra codes give the search 7% a result of 120 rows, above the limit of the opening
    // list. 6202 is switched off so that the pattern 6_02 gives one code or two depending on the
    // check box.
    maisCodigos(120);
    desativa(QStringLiteral("6202"));
    struct Case {
        const char* nome;
        const char* opcao;
        const char* texto;
        bool incluiDesativados;
        QStringList esperado; // empty: compare only the count
        int quantos;
    };
    // A code is compared with the pattern as typed: 510 finds nothing although 5102 begins with
    // it, while 51% finds 5102 and 5152. A description matches anywhere and ignores case and
    // accents, so "devolucao de COMPRA" finds "Devolução de compra". The backslash cases give no
    // rows because no code contains that character.
    const Case casos[] = {
            {"exact code", "Código", "5102", false, {QStringLiteral("5102")}, 1},
            {"no wildcard is added to a code", "Código", "510", false, {}, 0},
            {"typed % wildcard",
             "Código",
             "51%",
             false,
             {QStringLiteral("5102"), QStringLiteral("5152")},
             2},
            {"typed _ wildcard skips the deactivated code",
             "Código",
             "6_02",
             false,
             {QStringLiteral("6102")},
             1},
            {"deactivated code shown when asked",
             "Código",
             "6_02",
             true,
             {QStringLiteral("6102"), QStringLiteral("6202")},
             2},
            {"a search is not limited to 100 rows", "Código", "7%", false, {}, 120},
            {"a backslash is a character", "Código", "510\\", false, {}, 0},
            {"a backslash before a wildcard leaves it a wildcard", "Código", "\\%", false, {}, 0},
            {"description contains, any case and accent",
             "Descrição",
             "devolucao de COMPRA",
             true,
             {QStringLiteral("5202"), QStringLiteral("5411"), QStringLiteral("6202"),
              QStringLiteral("6411")},
             4},
            {"description without the deactivated code",
             "Descrição",
             "devolução de compra",
             false,
             {QStringLiteral("5202"), QStringLiteral("5411"), QStringLiteral("6411")},
             3},
    };
    // Each case opens a new form, so neither the check box nor the search text of the case before
    // can affect the result.
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadCFOP f;
        f.show();
        f.chkIncluiDes->setChecked(c.incluiDesativados);
        pesquisa(f, QString::fromUtf8(c.opcao), QString::fromUtf8(c.texto));
        const QStringList codigos = coluna(f, QStringLiteral("cdCFOP"));
        EXPECT_EQ(codigos.size(), c.quantos);
        // An empty expected list leaves the row count as the only check, which suits both searches
        // that find nothing and the one that finds 120 codes.
        if (!c.esperado.isEmpty()) {
            EXPECT_EQ(codigos, c.esperado);
        }
    }
}

TEST_F(CFOP, TheDataTabShowsTheCodeReadOnlyAndItsTaxSettings) {
    // The three CSOSN columns get different codes, so two combos loaded from each other's column
    // would be noticed. COFINS is left without a value to show how an empty setting is displayed.
    exec(QStringLiteral("UPDATE fisCFOP SET idCSOSNPJSN = :a, idCSOSNPJ = :b, idCSOSNPF = :c, "
                        "idCSTPIS = :p, flDevolucao = 1 "
                        "WHERE cdCFOP = '2202'"),
         {{QStringLiteral("a"), idCSOSN(QStringLiteral("900"))},
          {QStringLiteral("b"), idCSOSN(QStringLiteral("101"))},
          {QStringLiteral("c"), idCSOSN(QStringLiteral("500"))},
          {QStringLiteral("p"), idPIS(QStringLiteral("98"))}});
    TfrmCadCFOP f;
    f.show();
    // The combos come in code order after their caption item.
    ASSERT_EQ(f.cmbDest1->count(), 11);
    // Eleven items are the caption plus ten codes, so index 10 is the last one. Checking the first
    // and last codes covers both ends of the order.
    EXPECT_EQ(f.cmbDest1->itemText(0), QStringLiteral("- CSOSN -"));
    EXPECT_EQ(f.cmbDest1->itemText(1),
              QStringLiteral("101 - Tributada pelo Simples Nacional com permissão de crédito"));
    EXPECT_EQ(f.cmbDest1->itemText(10), QStringLiteral("900 - Outros"));
    // The same count applies here: 34 items are the caption plus 33 codes, with 99 at index 33.
    ASSERT_EQ(f.cmbPIS->count(), 34);
    EXPECT_EQ(f.cmbPIS->itemText(0), QStringLiteral("- PIS -"));
    EXPECT_EQ(f.cmbPIS->itemText(1),
              QStringLiteral("01 - Operação Tributável com Alíquota Básica"));
    EXPECT_EQ(f.cmbPIS->itemText(33), QStringLiteral("99 - Outras Operações"));
    EXPECT_EQ(f.cmbCOFINS->itemText(0), QStringLiteral("- COFINS -"));
    EXPECT_EQ(f.cmbCOFINS->count(), 34);

    // The other tax tab is selected beforehand so that the later check means something: going to
    // the data tab must bring the ICMS tab back to the front.
    f.pgcImpostos->setCurrentWidget(f.tbsCSTPISCOFINS);
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("cdCFOP"), QStringLiteral("2202")));
    // No button is pressed here; changing the page is what has to load the located row into the
    // controls.
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.pgcImpostos->currentWidget(), f.tbsCSTICMS);
    EXPECT_EQ(f.ChaveID, idCFOP(QStringLiteral("2202")));
    EXPECT_EQ(f.edtCodigo->text(), QStringLiteral("2202"));
    EXPECT_EQ(
            f.mmoDescricao->toPlainText(),
            QStringLiteral("Devolução de venda de mercadoria adquirida ou recebida de terceiros"));
    EXPECT_TRUE(f.chkEntrada->isChecked());
    EXPECT_TRUE(f.chkDevolucao->isChecked());
    EXPECT_FALSE(f.chkDesativado->isChecked());
    EXPECT_EQ(f.cmbRemetenteCFOP->currentText(), QStringLiteral("OPERAÇÃO INTERESTADUAL"));
    EXPECT_EQ(TGeralControles::ChaveComboBox(f.cmbDest1), idCSOSN(QStringLiteral("900")));
    EXPECT_EQ(TGeralControles::ChaveComboBox(f.cmbDest2), idCSOSN(QStringLiteral("101")));
    EXPECT_EQ(TGeralControles::ChaveComboBox(f.cmbDest3), idCSOSN(QStringLiteral("500")));
    EXPECT_EQ(TGeralControles::ChaveComboBox(f.cmbPIS), idPIS(QStringLiteral("98")));
    EXPECT_EQ(f.cmbCOFINS->currentIndex(), 0); // none stored: the caption item

    // Edit mode enables the page as a whole, yet the controls for the fixed columns must stay
    // disabled. In Qt a widget inside a disabled parent also reports itself disabled, so the
    // second loop passes only if the page itself is enabled.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_TRUE(f.tbsDados->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{f.edtCodigo, f.mmoDescricao, f.chkEntrada,
                                                      f.cmbRemetenteCFOP})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.chkDesativado, f.chkDevolucao, f.cmbDest1, f.cmbDest2,
                                         f.cmbDest3, f.cmbPIS, f.cmbCOFINS})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(CFOP, SavingWritesTheSettingsAndCaptionItemsAsNull) {
    struct Case {
        const char* nome;
        const char* dest1; // CSOSN codes; "" leaves the caption item
        const char* dest2;
        const char* dest3;
        const char* pis;
        const char* cofins;
        bool devolucao;
        bool desativado;
    };
    // The cases run in order on the same row and build on each other. The first stores every
    // setting, the second must clear those stored values again, and the third starts from an empty
    // row and mixes chosen and empty settings.
    const Case casos[] = {
            {"every setting chosen", "102", "101", "500", "01", "01", true, false},
            {"all back to the caption items", "", "", "", "", "", false, false},
            {"some chosen, switched off", "", "400", "", "49", "", false, true},
    };
    // The key is read once before the loop, because each save must leave the form on this same
    // row.
    const int id = idCFOP(QStringLiteral("5102"));
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadCFOP f;
        // Ticked before the form opens, so the list can find the code even if an earlier case left
        // it deactivated.
        f.chkIncluiDes->setChecked(true);
        f.show();
        altera(f, QStringLiteral("5102"));
        f.chkDevolucao->setChecked(c.devolucao);
        f.chkDesativado->setChecked(c.desativado);
        // Each combo is paired with its code and the key looked up for it. An empty code gives key
        // 0, which later tells the checks to expect NULL in the column.
        const struct {
            QComboBox* cmb;
            const char* cd;
            int chave;
        } combos[] = {
                {f.cmbDest1, c.dest1, idCSOSN(QString::fromUtf8(c.dest1))},
                {f.cmbDest2, c.dest2, idCSOSN(QString::fromUtf8(c.dest2))},
                {f.cmbDest3, c.dest3, idCSOSN(QString::fromUtf8(c.dest3))},
                {f.cmbPIS, c.pis, idPIS(QString::fromUtf8(c.pis))},
                {f.cmbCOFINS, c.cofins, idCOFINS(QString::fromUtf8(c.cofins))},
        };
        // The empty case sets the caption explicitly instead of leaving the combo alone, since it
        // may still hold the value loaded from the row.
        for (const auto& k : combos) {
            if (*k.cd)
                escolhe(k.cmb, k.chave);
            else
                caption(k.cmb);
        }
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // Returning to browse mode is the sign that the save was accepted; otherwise the dialog
        // texts say why it was not.
        EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f.ChaveID, id);

        const LinhaCFOP l = linha(QStringLiteral("5102"));
        EXPECT_EQ(l.flDevolucao, c.devolucao ? 1 : 0);
        EXPECT_EQ(l.flDesativado, c.desativado ? 1 : 0);
        // The stored values are listed in the same order as combos, so one index serves both. For
        // "some chosen", index 1 must hold the key of CSOSN 400 and index 0 must be NULL.
        const QVariant gravados[] = {l.idCSOSNPJSN, l.idCSOSNPJ, l.idCSOSNPF, l.idCSTPIS,
                                     l.idCSTCOFINS};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(gravados[i].isNull(), combos[i].chave == 0)
                    << combos[i].cmb->objectName().toStdString();
            if (combos[i].chave != 0) {
                EXPECT_EQ(gravados[i].toInt(), combos[i].chave);
            }
        }
    }
}

TEST_F(CFOP, TheFormNeverChangesTheCodeItsDescriptionEntryOrSender) {
    // 1202 is an entry code, so unticking the entry box below is a real change that would show up
    // if it were saved.
    const LinhaCFOP antes = linha(QStringLiteral("1202"));
    TfrmCadCFOP f;
    f.show();
    altera(f, QStringLiteral("1202"));
    // Read-only on screen; even when the controls hold other values, the save keeps them.
    f.edtCodigo->setText(QStringLiteral("9999"));
    // Disabled widgets still accept values set from code, which is how this test gets past the
    // screen and checks the save itself.
    f.mmoDescricao->setPlainText(QStringLiteral("OUTRA COISA"));
    f.chkEntrada->setChecked(false);
    TGeralControles::LocalizaItemComboBox(f.cmbRemetenteCFOP, 3);
    // This is the one editable setting changed here. Its new value must be stored, which shows
    // that the save reached the row while the fixed columns stayed as they were.
    f.chkDevolucao->setChecked(false);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Reading by 1202 also checks the code: linha reports a failure if the row had been renamed to
    // 9999.
    const LinhaCFOP depois = linha(QStringLiteral("1202"));
    EXPECT_EQ(depois.dsCFOP, antes.dsCFOP);
    EXPECT_EQ(depois.flEntrada, 1);
    EXPECT_EQ(depois.idRemetenteCFOP, antes.idRemetenteCFOP);
    EXPECT_EQ(depois.flDevolucao, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisCFOP WHERE cdCFOP = '9999'")).toInt(),
              0);
}

TEST_F(CFOP, TheUpdateProcedureWritesOnlyTheEditableColumns) {
    const int id = idCFOP(QStringLiteral("5405"));
    const LinhaCFOP antes = linha(QStringLiteral("5405"));
    // Fills every parameter the form sends; `muda` alters one of them.
    const auto executa = [&](const std::function<void(db::StoredProc&)>& muda) {
        // The fixed columns get values that differ from the stored row, such as code 1234 and
        // sender 3, so a procedure that wrote them would be caught by the final checks.
        db::StoredProc sp(&conn(), QStringLiteral("SPUfisCFOP"));
        sp.ParamByName(QStringLiteral("@idCFOP")).Value = id;
        sp.ParamByName(QStringLiteral("@cdCFOP")).Value = QStringLiteral("1234");
        sp.ParamByName(QStringLiteral("@dsCFOP")).Value = QStringLiteral("TROCADA");
        sp.ParamByName(QStringLiteral("@flEntrada")).Value = true;
        sp.ParamByName(QStringLiteral("@flDesativado")).Value = true;
        sp.ParamByName(QStringLiteral("@flDevolucao")).Value = true;
        sp.ParamByName(QStringLiteral("@idRemetenteCFOP")).Value = 3;
        sp.ParamByName(QStringLiteral("@idCSOSNPJSN")).Value = idCSOSN(QStringLiteral("500"));
        // Key 0 and an empty QVariant are two ways of sending "no setting", and both must end up
        // as NULL.
        sp.ParamByName(QStringLiteral("@idCSOSNPJ")).Value = 0;
        sp.ParamByName(QStringLiteral("@idCSOSNPF")).Value = idCSOSN(QStringLiteral("102"));
        sp.ParamByName(QStringLiteral("@idCSTPIS")).Value = idPIS(QStringLiteral("04"));
        sp.ParamByName(QStringLiteral("@idCSTCOFINS")).Value = QVariant();
        // The change runs after all the defaults and before the call, so it replaces just the
        // parameter under test.
        if (muda) muda(sp);
        sp.ExecProc();
        return sp.Retorno();
    };

    // Unknown keys are refused and leave the row as it was.
    struct Recusa {
        const char* nome;
        const char* parametro;
        QVariant valor;
    };
    // Each entry spoils one parameter of a call that is otherwise valid, so a refusal can only
    // come from that value.
    const Recusa recusas[] = {
            {"unknown code", "@idCFOP", 999999},
            {"no code", "@idCFOP", 0},
            {"unknown CSOSN", "@idCSOSNPJSN", 999},
            {"negative CSOSN", "@idCSOSNPF", -2},
            {"unknown PIS", "@idCSTPIS", 999},
            {"unknown COFINS", "@idCSTCOFINS", 999},
            {"CSOSN that is no number", "@idCSOSNPJ", QStringLiteral("abc")},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.nome);
        // A refused call answers -1, whereas an accepted one answers the key of the row.
        EXPECT_EQ(executa([&](db::StoredProc& sp) {
                      sp.ParamByName(QLatin1String(r.parametro)).Value = r.valor;
                  }).toInt(),
                  -1);
        // The refused call also carried valid settings, such as deactivation and PIS 04. None of
        // them may be stored, so a refusal has to come before any write or undo it.
        const LinhaCFOP l = linha(QStringLiteral("5405"));
        EXPECT_EQ(l.flDesativado, antes.flDesativado);
        EXPECT_TRUE(l.idCSOSNPJSN.isNull());
        EXPECT_TRUE(l.idCSTPIS.isNull());
    }

    // An empty std::function tests false, so nothing is altered and the defaults go out as they
    // are. It comes after the refusals so that they were checked against the untouched row.
    EXPECT_EQ(executa({}).toInt(), id);
    const LinhaCFOP l = linha(QStringLiteral("5405"));
    EXPECT_EQ(l.cdCFOP, QStringLiteral("5405"));
    EXPECT_EQ(l.dsCFOP, antes.dsCFOP);
    // The call sent true for this column; 0 shows that it was ignored.
    EXPECT_EQ(l.flEntrada, 0);
    EXPECT_EQ(l.idRemetenteCFOP, antes.idRemetenteCFOP);
    EXPECT_EQ(l.flDesativado, 1);
    EXPECT_EQ(l.flDevolucao, 1);
    EXPECT_EQ(l.idCSOSNPJSN.toInt(), idCSOSN(QStringLiteral("500")));
    EXPECT_TRUE(l.idCSOSNPJ.isNull()) << "0 is the caption item";
    EXPECT_EQ(l.idCSOSNPF.toInt(), idCSOSN(QStringLiteral("102")));
    EXPECT_EQ(l.idCSTPIS.toInt(), idPIS(QStringLiteral("04")));
    EXPECT_TRUE(l.idCSTCOFINS.isNull());
}

TEST_F(CFOP, InsertAndDeleteOnlyAnswerWithTheirMessages) {
    // The row count is taken before and after, so an insert or delete that happened in spite of
    // the message would be noticed, unless the two cancelled out.
    const int total = contaLinhas(QStringLiteral("fisCFOP"));
    struct Case {
        const char* nome;
        // A pointer to member lets the table name a button before any form exists; f.*c.botao then
        // picks that button on the form of the current case.
        QToolButton* TfrmCadCFOP::*botao;
        const char* mensagem;
    };
    const Case casos[] = {
            {"insert", &TfrmCadCFOP::tbtInclui,
             "TODOS OS CFOP Já foram Cadastrados! Localize o Mesmo."},
            {"delete", &TfrmCadCFOP::tbtExclui, "Sem permissão para excluir!"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadCFOP f;
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("cdCFOP"), QStringLiteral("5929")));
        // The dialog recorder is shared by both cases, so the messages of the one before are
        // cleared to keep the count at one. The answer is registered before the click because the
        // box opens while the click is handled.
        dialogs->messages.clear();
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.*c.botao, Qt::LeftButton);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        // After the message the form must be just where it was: in browse mode, on the list page
        // and on the same code.
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_EQ(f.PGC->currentWidget(), f.tbsLista);
        EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdCFOP")).AsString(), QStringLiteral("5929"));
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("fisCFOP")), total);
}

TEST_F(CFOP, PickModeLeavesTheChosenCodeOnTheList) {
    TfrmCadCFOP f;
    f.Secundaria = true;
    // The handler has to be registered before ShowModal, since it plays the user's part while that
    // call runs. It searches for the code, presses Enter in the grid and hands the dialog's result
    // back.
    dialogs->onModal(QStringLiteral("TfrmCadCFOP"), [&](QDialog& d) {
        d.show();
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("6108"));
        QTest::keyClick(f.dbg, Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(Local->ShowModal(f), mrOk);
    // The chosen key is passed on as text in Coringa.
    EXPECT_EQ(Local->Coringa, QString::number(idCFOP(QStringLiteral("6108"))));
    // The dataset must still stand on the chosen row after the dialog closes, so a caller can read
    // more than the key from it.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idCFOP")).AsInteger(),
              idCFOP(QStringLiteral("6108")));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdCFOP")).AsString(), QStringLiteral("6108"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("dsCFOP")).AsString(),
              QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros, destinada a "
                             "não contribuinte"));
}
