// Monthly store goals: the competences, their generation and each store's
// three amounts.
#include "RelatoriosTest.h"
#include "database/Procedures.h"
#include "core/ModalResult.h"
#include "platform/ui/NumericEdits.h"
#include "reports/metas/Metas.h"
#include "reports/metas/ufrmCompetenciasMeta.h"
#include "reports/metas/ufrmEditaMetasCompetencia.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// A text that does not parse marks the test as failed but still returns a Currency, so the caller
// runs on; the text in the message tells which entry was wrong.
Currency dinheiroMeta(const char* texto) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(texto), c)) << texto;
    return c;
}

// Cells are compared as the user sees them, in column order, so a change of number format or of
// column order breaks the expectations built on this.
QStringList linhasMetas(const QTreeWidget* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QStringList celulas;
        for (int c = 0; c < l->columnCount(); ++c) celulas << l->topLevelItem(i)->text(c);
        out << celulas.join(u'|');
    }
    return out;
}

// The text must equal the whole first column. A missing row fails the test without stopping it,
// and the null returned makes duploCliqueMetas click on the empty space instead.
QTreeWidgetItem* linhaMetas(QTreeWidget* l, const QString& texto) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(0) == texto) return l->topLevelItem(i);
    ADD_FAILURE() << "no row " << texto.toStdString();
    return nullptr;
}

// A double click on a row (or, without one, on the list's empty space).
void duploCliqueMetas(QTreeWidget* l, QTreeWidgetItem* it) {
    // Both points are in viewport coordinates, which is why the clicks go to the viewport and not
    // to the list. The empty-space point lies 5 pixels above the bottom edge, so it works only
    // while the rows do not reach that far down.
    const QPoint ponto =
            it ? l->visualItemRect(it).center() : QPoint(5, l->viewport()->height() - 5);
    // A single click comes first, as in a real double click, so the row is already current when
    // the double click arrives.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, ponto);
}

// Types a value into an edit and leaves it, as the user does.
void digitaESaiMeta(TFloatEdt* e, const QString& texto, QWidget* proximo) {
    // Selecting the old content makes the typed text replace it. The last step matters most:
    // moving the focus to another widget is what sets off the form's reaction to leaving the edit,
    // so the window must be active before this is called.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
    proximo->setFocus();
}
} // namespace

// A valid text becomes the first day of its month. The result is optional, and value_or turns "no
// month" into an invalid QDate, which is what the {} entries stand for. The month needs both
// digits: " 7/2025" is refused although a 7 can be read in it.
TEST(Metas, CompetenceIsAMonthWrittenMmYyyy) {
    struct Caso {
        const char* texto;
        QDate esperado;
    };
    const Caso casos[] = {
            {"07/2025", QDate(2025, 7, 1)},
            {"12/2024", QDate(2024, 12, 1)},
            {"13/2025", {}},
            {"00/2025", {}},
            {"  /2025", {}},
            {" 7/2025", {}},
            {"07/", {}},
            {"", {}},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(metas::Competencia(QString::fromLatin1(k.texto)).value_or(QDate()), k.esperado)
                << k.texto;
}

// The proposal is the goal plus the percentage, rounded to the cent: 1234.56 + 7.5 % = 1327.152,
// which gives 1327.15, and 0.05 + 10 % = 0.055, which gives 0.06. A percentage of 0 returns the
// goal itself.
TEST(Metas, HigherGoalsAreProposedFromTheStandartOne) {
    struct Caso {
        const char* standart;
        double percentual;
        const char* proposta;
    };
    const Caso casos[] = {
            {"1000", 10, "1100.00"}, {"1000", 20, "1200.00"},     {"1000", 0, "1000.00"},
            {"0", 10, "0.00"},       {"1234.56", 7.5, "1327.15"}, {"0.05", 10, "0.06"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(metas::Proposta(dinheiroMeta(k.standart), k.percentual).toPlainString(2),
                  QString::fromLatin1(k.proposta))
                << k.standart << " + " << k.percentual << "%";
}

// The two shares add up to 100 in each row, and sales beyond the goal stop at 0.00 missing and
// 100.00 reached. For 240 of 290 the missing part is 50 / 290 = 17.241 %, shown as 17.24, and the
// reached part is 82.758 %, shown as 82.76. A goal of 0 must be handled before any division.
TEST(Metas, ShareOfAGoalStillMissingAndReached) {
    struct Caso {
        const char* nome;
        const char *realizado, *meta, *aAtingir, *atingido;
    };
    const Caso casos[] = {
            {"exactly the goal", "1000", "1000", "0.00", "100.00"},
            {"beyond the goal", "1500", "1000", "0.00", "100.00"},
            {"85 % of the goal", "850", "1000", "15.00", "85.00"},
            {"79 % of the goal", "790", "1000", "21.00", "79.00"},
            {"no sales", "0", "1000", "100.00", "0.00"},
            {"a goal of 0 counts as reached", "0", "0", "0.00", "100.00"},
            {"rounded once to the cent", "240", "290", "17.24", "82.76"},
    };
    for (const Caso& k : casos) {
        const metas::TAtingimento a =
                metas::Atingimento(dinheiroMeta(k.realizado), dinheiroMeta(k.meta));
        EXPECT_EQ(a.aAtingir.toPlainString(2), QString::fromLatin1(k.aAtingir)) << k.nome;
        EXPECT_EQ(a.atingido.toPlainString(2), QString::fromLatin1(k.atingido)) << k.nome;
    }
}

TEST(Metas, CellColoursFollowTheNumbers) {
    const QColor verde(0, 128, 0), laranja(255, 128, 0), vermelho(Qt::red);
    struct Caso {
        const char* aAtingir;
        QColor cor;
    };
    // The limits are tested on both sides: exactly 0 is green, anything above it up to and
    // including 20 is orange, and 20.01 is already red. A negative share is red too, so the green
    // test has to be for equality with 0 and not for "0 or less".
    const Caso percentuais[] = {
            {"0", verde},        {"0.01", laranja}, {"15", laranja},     {"20", laranja},
            {"20.01", vermelho}, {"100", vermelho}, {"-0.01", vermelho},
    };
    for (const Caso& k : percentuais) {
        const metas::TEstiloCelula e = metas::EstiloPercentual(dinheiroMeta(k.aAtingir));
        EXPECT_EQ(e.texto, k.cor) << k.aAtingir;
        EXPECT_FALSE(e.fundo.isValid()) << k.aAtingir << ": the window's colour";
        EXPECT_FALSE(e.negrito) << k.aAtingir;
    }
    struct CasoSaldo {
        const char* saldo;
        QColor cor, fundo;
    };
    // Here 0 belongs to the good side: only a balance below zero is red. Unlike the percentage
    // cells, these also set a background and bold type.
    const CasoSaldo saldos[] = {
            {"-0.01", vermelho, QColor(254, 197, 197)},
            {"0", verde, QColor(213, 255, 213)},
            {"0.01", verde, QColor(213, 255, 213)},
    };
    for (const CasoSaldo& k : saldos) {
        const metas::TEstiloCelula e = metas::EstiloSaldo(dinheiroMeta(k.saldo));
        EXPECT_EQ(e.texto, k.cor) << k.saldo;
        EXPECT_EQ(e.fundo, k.fundo) << k.saldo;
        EXPECT_TRUE(e.negrito) << k.saldo;
    }
}

class EditaMetasTest : public IveloTest {};

// The percentages are plain fields that the opener fills in before the dialog is shown. Leaving
// Standart with 1000 gives 1000 + 10 % = 1100 and 1000 + 20 % = 1200.
TEST_F(EditaMetasTest, LeavingStandartProposesThePremiumAndMasterGoals) {
    TfrmEditaMetasCompetencia f;
    f.prPremium = 10;
    f.prMaster = 20;
    f.show();
    f.activateWindow();
    // Focus changes reach the edits only in an active window. Without this wait the proposals
    // might not be made and the checks below would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.windowTitle(), u"Editar Metass"_s);
    digitaESaiMeta(f.edtStandart, u"1000"_s, f.edtPremium);
    EXPECT_EQ(f.edtPremium->Valor(), 1100.0);
    EXPECT_EQ(f.edtMaster->Valor(), 1200.0);
    // Premium as typed; Master proposed from Standart again.
    f.edtMaster->setValor(5000);
    // Leaving Premium replaces the 5000 in Master with 1000 + 20 % = 1200. Had it been worked out
    // from the Premium of 1500, it would be 1800.
    digitaESaiMeta(f.edtPremium, u"1500"_s, f.edtMaster);
    EXPECT_EQ(f.edtPremium->Valor(), 1500.0);
    EXPECT_EQ(f.edtMaster->Valor(), 1200.0);
}

// The edits are checked in the order Standart, Premium, Master, and the first negative one stops
// the saving: with -1 in both Premium and Master the focus lands on Premium.
TEST_F(EditaMetasTest, NegativeGoalsAreRefusedZeroIsAccepted) {
    struct Caso {
        const char* nome;
        double standart, premium, master;
        const char* foco; // the edit refused, empty when accepted
    };
    const Caso casos[] = {
            {"zero everywhere", 0, 0, 0, ""},
            {"Standart below zero", -0.01, 10, 10, "edtStandart"},
            {"Premium below zero", 10, -0.01, 10, "edtPremium"},
            {"Master below zero", 10, 10, -0.01, "edtMaster"},
            {"the first in order is named", 10, -1, -1, "edtPremium"},
    };
    for (const Caso& k : casos) {
        TfrmEditaMetasCompetencia f;
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        // The values are set without moving the focus, so no proposal overwrites the amounts under
        // test.
        f.edtStandart->setValor(k.standart);
        f.edtPremium->setValor(k.premium);
        f.edtMaster->setValor(k.master);
        const bool recusa = *k.foco != 0;
        // An answer is prepared only when a refusal is expected; verifyConsumed at the end of the
        // round then fails if the message did not appear.
        if (recusa) dialogs->answer(mrOk, u"Informe um valor maior ou igual a zero!"_s);
        f.btnSalvarClick();
        // A QDialog's result starts at 0, so 0 here means that the refused save left the dialog
        // open.
        EXPECT_EQ(f.result(), recusa ? 0 : int(mrOk)) << k.nome;
        if (recusa) {
            // No widget may have the focus, in which case focusWidget() is null; the empty name
            // then makes the comparison fail instead of crashing the test.
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                  : QString(),
                      QString::fromLatin1(k.foco))
                    << k.nome;
        }
        dialogs->verifyConsumed();
    }
}

class CompetenciasMetaTest : public RelatoriosTest {
protected:
    // A competence with its percentages and a goal row for each of the three stores.
    int competencia(const QString& cd, double standart, double premium, double master) {
        // Only the competence row is written here; goals are added by separate calls to meta(),
        // which needs the key that RETURNING hands back. Several tests rely on a competence that
        // has no goals at all.
        const int id =
                scalar(u"INSERT INTO comMetaCompetencia (cdCompetencia, prMetaStandart, "
                       u"prMetaPremium, prMetaMaster) "
                       "VALUES (:c, :s, :p, :m) RETURNING idCompetencia"_s,
                       {{u"c"_s, cd}, {u"s"_s, standart}, {u"p"_s, premium}, {u"m"_s, master}})
                        .toInt();
        return id;
    }
    // A store for which this is not called has no goal row, which is different from a row with
    // zeros: metasDe() leaves the first out and shows the second as 0.00.
    void meta(int idCompetencia, int idLoja, double s, double p, double m) {
        exec(u"INSERT INTO comMetaCompetenciaLoja (idCompetencia, idLoja, vlMetaStandart, "
             u"vlMetaPremium, vlMetaMaster) "
             "VALUES (:c, :l, :s, :p, :m)"_s,
             {{u"c"_s, idCompetencia}, {u"l"_s, idLoja}, {u"s"_s, s}, {u"p"_s, p}, {u"m"_s, m}});
    }
    // Reads the goals straight from the database, to check what was written apart from what the
    // form shows. The inner joins drop stores without a goal row, and the limit to the three known
    // stores keeps other ones out of the result. Amounts come with a point and two decimals, where
    // the lists on screen use a comma.
    QStringList metasDe(const QString& cd) {
        db::Query q(&conn());
        q.SQL.setText(
                u"SELECT L.nmLoja, ML.vlMetaStandart, ML.vlMetaPremium, ML.vlMetaMaster FROM "
                u"comMetaCompetenciaLoja ML "
                "JOIN comMetaCompetencia MC ON MC.idCompetencia = ML.idCompetencia JOIN tbgLoja L "
                "ON L.idLoja = ML.idLoja "
                "WHERE MC.cdCompetencia = :c AND L.idLoja IN (:a, :b, :v) ORDER BY L.nmLoja"_s);
        q.ParamByName(u"c"_s).Value = cd;
        q.ParamByName(u"a"_s).Value = centro;
        q.ParamByName(u"b"_s).Value = lojaNorte;
        q.ParamByName(u"v"_s).Value = vale;
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(u"nmLoja"_s).AsString() + u"|"_s +
                            q.FieldByName(u"vlMetaStandart"_s).AsCurrency().toPlainString(2) +
                            u"|"_s +
                            q.FieldByName(u"vlMetaPremium"_s).AsCurrency().toPlainString(2) +
                            u"|"_s + q.FieldByName(u"vlMetaMaster"_s).AsCurrency().toPlainString(2);
        return out;
    }
    // Success and refusal both end in a message, so one helper serves both. The answer must be
    // prepared before the click, because the message box is modal and the click returns only after
    // it is closed.
    void gera(TfrmCompetenciasMeta& f, const QString& texto, const QString& mensagem) {
        f.edtNovaCompetencia->setText(texto);
        dialogs->answer(mrOk, mensagem);
        QTest::mouseClick(f.btnGerar, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().text, mensagem) << texto.toStdString();
    }
};

// The order follows the date, not the text or the order of insertion: sorted as text in descending
// order, 12/2024 would come before 07/2025.
TEST_F(CompetenciasMetaTest, CompetencesAreListedNewestMonthFirst) {
    competencia(u"12/2024"_s, 0, 10, 20);
    competencia(u"07/2025"_s, 0, 12.5, 1234.5);
    competencia(u"01/2025"_s, 0, 10, 20);
    TfrmCompetenciasMeta f;
    f.show();
    EXPECT_EQ(linhasMetas(f.lvLojas),
              (QStringList{u"07/2025|0,00|12,50|1.234,50"_s, u"01/2025|0,00|10,00|20,00"_s,
                           u"12/2024|0,00|10,00|20,00"_s}));
}

TEST_F(CompetenciasMetaTest, GeneratingAMonthGivesEveryStoreItsGoalsCarriedFromTheMonthBefore) {
    // VALE gets no goal in June on purpose. In July it must still receive a row, with zeros, while
    // the other two carry their June amounts over.
    const int junho = competencia(u"06/2025"_s, 5, 15, 30);
    meta(junho, centro, 1000, 1150, 1300);
    meta(junho, lojaNorte, 2000, 2300, 2600);
    TfrmCompetenciasMeta f;
    f.show();
    gera(f, u"07/2025"_s, u"Competência Gerada com Sucesso!"_s);
    // The mask leaves its slash and blanks in the text even when the edit is empty, so they are
    // removed before comparing.
    EXPECT_EQ(f.edtNovaCompetencia->text().remove(u'/').trimmed(), QString())
            << "the edit is cleared";
    EXPECT_EQ(linhasMetas(f.lvLojas),
              (QStringList{u"07/2025|5,00|15,00|30,00"_s, u"06/2025|5,00|15,00|30,00"_s}));
    EXPECT_EQ(metasDe(u"07/2025"_s),
              (QStringList{u"CENTRO|1000.00|1150.00|1300.00"_s, u"NORTE|2000.00|2300.00|2600.00"_s,
                           u"VALE|0.00|0.00|0.00"_s}));
    // The very first competence takes the default percentages, a deactivated store gets no goal.
    exec(u"UPDATE tbgLoja SET flDesativada = 1 WHERE idLoja = :l"_s, {{u"l"_s, vale}});
    // June and July 2025 already exist, but they come later than January 2020. "The month before"
    // therefore goes by date: nothing is carried back, and the goals are 0.00 with percentages 0,
    // 10 and 20.
    gera(f, u"01/2020"_s, u"Competência Gerada com Sucesso!"_s);
    EXPECT_EQ(linhasMetas(f.lvLojas).last(), u"01/2020|0,00|10,00|20,00"_s);
    EXPECT_EQ(metasDe(u"01/2020"_s),
              (QStringList{u"CENTRO|0.00|0.00|0.00"_s, u"NORTE|0.00|0.00|0.00"_s}));
}

TEST_F(CompetenciasMetaTest, AMonthIsGeneratedOnlyOnce) {
    struct Caso {
        const char* nome;
        const char* texto;
        const char* mensagem;
    };
    const Caso casos[] = {
            {"month 13", "13/2025", "Informe uma Competência a Ser Gerada!"},
            {"blank month", "  /2025", "Informe uma Competência a Ser Gerada!"},
            {"a month the list shows", "06/2025",
             "Já existe uma Meta Gerada pra Competência Informada!"},
            // Generated by another workstation after the list was read: the database refuses it.
            {"a month generated meanwhile", "08/2025",
             "Já existe uma Meta Gerada pra Competência Informada!"},
    };
    competencia(u"06/2025"_s, 0, 10, 20);
    TfrmCompetenciasMeta f;
    f.show();
    // Inserted after show(), so the form's list does not contain it and the form's own check lets
    // it pass.
    competencia(u"08/2025"_s, 0, 10, 20);
    for (const Caso& k : casos) {
        gera(f, QString::fromLatin1(k.texto), QString::fromUtf8(k.mensagem));
        // The two competences are the ones inserted above, and neither has goal rows. A refused
        // generation that left anything behind would change one of these counts.
        EXPECT_EQ(contaLinhas(u"comMetaCompetencia"_s), 2) << k.nome;
        EXPECT_EQ(contaLinhas(u"comMetaCompetenciaLoja"_s), 0) << k.nome;
    }
}

// Neither a database error nor a generation that answers no key is reported as success.
TEST_F(CompetenciasMetaTest, AFailedGenerationSaysSoAndWritesNothing) {
    TfrmCompetenciasMeta f;
    f.show();
    // With this table gone the generation fails at the store goals. The competence must then be
    // undone as well, or the month would count as generated and could not be tried again.
    exec(u"DROP TABLE comMetaCompetenciaLoja"_s);
    gera(f, u"07/2025"_s, u"Erro Ao gerar Nova Competência"_s);
    EXPECT_EQ(contaLinhas(u"comMetaCompetencia"_s), 0)
            << "the competence went with its store goals";
    EXPECT_EQ(f.lvLojas->topLevelItemCount(), 0);

    // The procedure registry is shared by the whole test program. The destructor puts the real
    // procedures back however the test ends, so the stub below cannot leak into later tests; it is
    // declared before the stub is registered for that reason.
    struct Restaura {
        ~Restaura() { database::registerComMetas(); }
    } restaura;
    // This stub raises no error but answers -1 and gives no key, so the form has to look at the
    // answer and cannot take the absence of an exception as success.
    db::ProcRegistry::add(u"prGeraCompetenciaMetaFilial"_s,
                          {u"@idCompetencia"_s, u"@cdCompetencia"_s},
                          [](db::ProcContext& c) { c.setRetorno(-1); });
    gera(f, u"07/2025"_s, u"Erro Ao gerar Nova Competência"_s);
    EXPECT_EQ(f.edtNovaCompetencia->text(), u"07/2025"_s) << "kept for another try";
}

TEST_F(CompetenciasMetaTest, TheStoreViewShowsOnlyTheUsersStoresAndChangesOneGoal) {
    const int julho = competencia(u"07/2025"_s, 0, 10, 20);
    meta(julho, centro, 1000, 1100, 1200);
    // The 500.5 gives the dialog check below a fraction to carry, and a double holds it exactly,
    // so it can be compared with ==.
    meta(julho, lojaNorte, 500.5, 600, 700);
    meta(julho, vale, 3000, 3300, 3600);
    TfrmCompetenciasMeta f;
    f.show();
    duploCliqueMetas(f.lvLojas, linhaMetas(f.lvLojas, u"07/2025"_s));
    EXPECT_TRUE(f.pnlDados->isVisible());
    EXPECT_FALSE(f.lvLojas->isVisible());
    EXPECT_FALSE(f.pnlNovo->isVisible());
    EXPECT_EQ(f.lblTitulo->text(), u"Competência 07/2025"_s);
    // VALE has goals in this month too, but it is not one of the user's stores and so is missing
    // from the list.
    EXPECT_EQ(linhasMetas(f.lvDados),
              (QStringList{u"CENTRO|1000,00|1100,00|1200,00"_s, u"NORTE|500,50|600,00|700,00"_s}));

    // Cancelled: nothing written.
    dialogs->onModal(u"TfrmEditaMetasCompetencia"_s, [](QDialog&) { return int(mrCancel); });
    duploCliqueMetas(f.lvDados, linhaMetas(f.lvDados, u"NORTE"_s));
    // Confirmed: the dialog got the row and the competence's percentages.
    double premium = 0, standart = 0;
    // The dialog exists only while it is modal, so its values are copied out here and checked
    // after it closes. The cast to a reference throws if another kind of dialog opens.
    dialogs->onModal(u"TfrmEditaMetasCompetencia"_s, [&](QDialog& d) {
        auto& e = dynamic_cast<TfrmEditaMetasCompetencia&>(d);
        standart = e.edtStandart->Valor();
        premium = e.prPremium;
        e.edtStandart->setValor(800);
        e.edtPremium->setValor(880);
        // Master is deliberately not 800 + 20 % = 960.00: the .25 shows that the amount entered is
        // saved, not the proposed one.
        e.edtMaster->setValor(960.25);
        return int(mrOk);
    });
    duploCliqueMetas(f.lvDados, linhaMetas(f.lvDados, u"NORTE"_s));
    EXPECT_EQ(standart, 500.5);
    EXPECT_EQ(premium, 10.0);
    EXPECT_EQ(linhasMetas(f.lvDados),
              (QStringList{u"CENTRO|1000,00|1100,00|1200,00"_s, u"NORTE|800,00|880,00|960,25"_s}));
    // The list shows two stores but the table holds three. This confirms that only NORTE changed,
    // including against VALE, which the screen does not show.
    EXPECT_EQ(metasDe(u"07/2025"_s),
              (QStringList{u"CENTRO|1000.00|1100.00|1200.00"_s, u"NORTE|800.00|880.00|960.25"_s,
                           u"VALE|3000.00|3300.00|3600.00"_s}));

    QTest::mouseClick(f.btnVoltar, Qt::LeftButton);
    EXPECT_TRUE(f.lvLojas->isVisible());
    EXPECT_TRUE(f.pnlNovo->isVisible());
    EXPECT_EQ(f.lblTitulo->text(), u"Competência"_s);
}

TEST_F(CompetenciasMetaTest, NothingSelectedIsSaidSo) {
    TfrmCompetenciasMeta f;
    f.show();
    dialogs->answer(mrOk, u"Selecione a Competência que deseja Visualizar!"_s);
    // The list is still empty here, so the double click finds no row to open.
    duploCliqueMetas(f.lvLojas, nullptr);
    dialogs->verifyConsumed();
    EXPECT_FALSE(f.pnlDados->isVisible());
    competencia(u"07/2025"_s, 0, 10, 20);
    // The competence was inserted after the form had read its list, so the list is read again
    // before the row can be found.
    f.MontaCompetencias();
    duploCliqueMetas(f.lvLojas, linhaMetas(f.lvLojas, u"07/2025"_s));
    // The remaining steps click inside this panel, so the test stops here if it did not open. It
    // opens even for a competence without goals, and its empty list is what the next double click
    // needs.
    ASSERT_TRUE(f.pnlDados->isVisible());
    dialogs->answer(mrOk, u"Selecione a Loja que deseja Editar!"_s);
    duploCliqueMetas(f.lvDados, nullptr);
    dialogs->verifyConsumed();
}

// A goal is never negative, and a row that is gone is not reported as saved.
TEST_F(CompetenciasMetaTest, TheGoalProcedureRefusesNegativeAmountsAndMissingRows) {
    const int julho = competencia(u"07/2025"_s, 0, 10, 20);
    meta(julho, centro, 1000, 1100, 1200);
    // The table holds just the one goal row inserted above, so the query needs no condition.
    const int registro = scalar(u"SELECT idRegistro FROM comMetaCompetenciaLoja"_s).toInt();
    struct Caso {
        const char* nome;
        int registro;
        const char* standart;
        qint64 chave;
    };
    // The procedure answers the key of the row it changed, or 0 when it changed none. The table's
    // only row has the key registro, so registro + 100 matches nothing. Zero is the lowest amount
    // accepted.
    const Caso casos[] = {
            {"a negative amount", registro, "-0.01", 0},
            {"a row that is not there", registro + 100, "10", 0},
            {"zero", registro, "0", registro},
    };
    for (const Caso& k : casos) {
        db::StoredProc sp(&conn(), u"SPUcomMetaCompetenciaLoja_metas"_s);
        sp.ParamByName(u"@idRegistro"_s).Value = k.registro;
        // Passed as text, so that -0.01 arrives as the exact decimal.
        sp.ParamByName(u"@vlMetaStandart"_s).Value = QString::fromLatin1(k.standart);
        sp.ParamByName(u"@vlMetaPremium"_s).Value = 0;
        sp.ParamByName(u"@vlMetaMaster"_s).Value = 0;
        sp.ExecProc();
        EXPECT_EQ(sp.Chave(), k.chave) << k.nome;
    }
    // The accepted case runs last and sets the three amounts to zero, replacing the 1000, 1100 and
    // 1200 written at the start.
    EXPECT_EQ(metasDe(u"07/2025"_s), QStringList{u"CENTRO|0.00|0.00|0.00"_s});
}
