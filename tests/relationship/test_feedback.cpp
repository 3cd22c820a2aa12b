// Feedback types and the compliments-and-complaints report.
#include "ExportacaoRelatorio.h"
#include "PosVendaTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/RadioGroup.h"
#include "relationship/posvenda/ufrmCadTipoFeedback.h"
#include "relationship/posvenda/ufrmImpFeedback.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Checks the form that maintains feedback types and the report that lists the feedback itself,
// working through their controls and reading back their queries. The type tests save through
// grava() and read the list through lista(), after a reload with F5. The report tests start from
// sales and feedback placed around the limits of May 2026; they set the filters, call Prepara()
// and then read qryRelatorio. Prepara() has to come first, because the lines and the header
// variables are read only after it has succeeded.
class TiposFeedback : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000143});
    }
    // Walks the form's own query to its end, so the current record is lost and a test must locate
    // its record again before changing or deleting it.
    QStringList lista(TfrmCadTipoFeedback& f) {
        QStringList out;
        for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
            out << f.QRY->FieldByName(u"dsTipoFeedback"_s).AsString() + u" / "_s +
                            f.QRY->FieldByName(u"Tipo"_s).AsString();
        return out;
    }
    // Saves one new type. The kind is the radio index: 0 for positive, 1 for negative.
    void grava(TfrmCadTipoFeedback& f, const QString& descricao, int tipo) {
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtDescricao->setText(descricao);
        f.rgTipo->setItemIndex(tipo);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    }
};

TEST_F(TiposFeedback, TypesAreSavedPositiveOrNegativeAndListedPositiveFirst) {
    TfrmCadTipoFeedback f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.rgTipo->ItemIndex(), 0); // "Positivo" by default
    // This entry was opened only to read the default, so it is cancelled before grava() opens its
    // own.
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    // The complaint is saved first, so that listing it last shows sorting and not the order of
    // entry.
    grava(f, u"ATRASO NA ENTREGA"_s, 1);
    grava(f, u"BOM ATENDIMENTO"_s, 0);
    grava(f, u"ARMAÇÃO BONITA"_s, 0);
    EXPECT_EQ(
            scalar(u"SELECT flNegativo FROM comTipoFeedback WHERE dsTipoFeedback = 'ATRASO NA ENTREGA'"_s)
                    .toInt(),
            1);
    // The grid is reloaded with F5 on the list page, so the check reads the saved rows.
    f.PGC->setCurrentWidget(f.tbsLista);
    QTest::keyClick(f.dbg, Qt::Key_F5);
    EXPECT_EQ(lista(f),
              (QStringList{u"ARMAÇÃO BONITA / Positivo"_s, u"BOM ATENDIMENTO / Positivo"_s,
                           u"ATRASO NA ENTREGA / Negativo"_s}));

    // Changing the kind makes it a complaint.
    ASSERT_TRUE(f.QRY->Locate(u"dsTipoFeedback"_s, u"BOM ATENDIMENTO"_s));
    // Editing must load the stored kind into the radio group, hence the 0 checked before it is
    // switched to 1.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_EQ(f.rgTipo->ItemIndex(), 0);
    f.rgTipo->setItemIndex(1);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(
            scalar(u"SELECT flNegativo FROM comTipoFeedback WHERE dsTipoFeedback = 'BOM ATENDIMENTO'"_s)
                    .toInt(),
            1);

    // Here the search goes by the kind's word: "posit" finds "Positivo" by its beginning and in
    // lower case. BOM ATENDIMENTO has just become negative, so one type is left.
    f.cmbLocalizaPor->setCurrentIndex(1);
    f.EdtTextoLocaliza->setText(u"posit"_s);
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    EXPECT_EQ(lista(f), QStringList{u"ARMAÇÃO BONITA / Positivo"_s});
}

TEST_F(TiposFeedback, ADescriptionIsRequiredAndATypeInUseStays) {
    TfrmCadTipoFeedback f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    dialogs->answer(mrOk, u"Informe a descrição!"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"comTipoFeedback"_s), 0);
    // The refused save leaves the new entry open, so it is cancelled before the list is used.
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);

    const int tipo = novoTipoFeedback(u"RECLAMAÇÃO DO PREÇO"_s, true);
    const int loja = novaLoja(5, u"LOJA"_s, true);
    // A feedback that refers to the type is what makes the deletion below fail.
    novoFeedback(novaVenda(77, loja, novoCliente(u"JOAO"_s, u"11144477735"_s, 9)), tipo,
                 QDateTime::currentDateTime());
    f.PGC->setCurrentWidget(f.tbsLista);
    QTest::keyClick(f.dbg, Qt::Key_F5);
    ASSERT_TRUE(f.QRY->Locate(u"idTipoFeedback"_s, tipo));
    // Two boxes appear in this order: the confirmation, then the failure. The row must still be
    // there afterwards.
    dialogs->answer(mrYes, u"Deseja realmente excluir este cadastro?"_s);
    dialogs->answer(mrOk, u"Tentativa de Excluir falhou!"_s);
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"comTipoFeedback"_s), 1);
}

// Feedback for sales in two linked stores, in a unit of one of them and in a store that is not
// linked. All but the last entry fall in May 2026, so each filter has lines to keep and lines to
// drop.
class RelatorioFeedback : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000142}, u"OPERADORA"_s);
        centro = novaLoja(10, u"LOJA CENTRO"_s, true);
        norte = novaLoja(20, u"LOJA NORTE"_s, true);
        alheia = novaLoja(30, u"LOJA ALHEIA"_s, false);
        shopping = novaUnidade(centro, u"Quiosque Shopping"_s);
        elogio = novoTipoFeedback(u"BOM ATENDIMENTO"_s, false);
        reclamacao = novoTipoFeedback(u"ATRASO"_s, true);
        const int ana = novoCliente(u"ANA"_s, u"52998224725"_s, 1);
        const int beto = novoCliente(u"BETO"_s, u"11144477735"_s, 2);
        // A sale of last year, whose feedback came this month.
        const int vendaCentro =
                novaVenda(101, centro, ana, 0, QDateTime(QDate(2025, 11, 3), QTime(9, 0)));
        // The one sale made in the unit; the others belong to their store directly and are listed
        // under VENDAS DA LOJA.
        const int vendaShopping = novaVenda(102, centro, beto, shopping);
        const int vendaNorte = novaVenda(201, norte, ana);
        const int vendaAlheia = novaVenda(301, alheia, beto);
        novoFeedback(vendaCentro, reclamacao, QDateTime(QDate(2026, 5, 2), QTime(8, 0)),
                     u"DEMOROU"_s);
        // One minute before the end of the last day: the final date must count as a whole day. The
        // entry at midnight on 1 June, a minute later, must stay out.
        novoFeedback(vendaCentro, elogio, QDateTime(QDate(2026, 5, 31), QTime(23, 59)));
        novoFeedback(vendaShopping, elogio, QDateTime(QDate(2026, 5, 15), QTime(10, 0)));
        novoFeedback(vendaNorte, reclamacao, QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        // Inside the period but in a store the user is not linked to, so no filter may bring it
        // up.
        novoFeedback(vendaAlheia, reclamacao, QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        novoFeedback(vendaCentro, elogio,
                     QDateTime(QDate(2026, 6, 1), QTime(0, 0))); // after the period
    }
    // Sets every item, ticked or not, so nothing remains from the previous case.
    void marcaUnidades(TfrmImpFeedback& f, const QStringList& nomes) {
        QListWidget* clb = f.clbUnidades->clb;
        for (int i = 0; i < clb->count(); ++i)
            clb->item(i)->setCheckState(nomes.contains(clb->item(i)->text()) ? Qt::Checked
                                                                             : Qt::Unchecked);
    }
    // Gives each line as sale, kind and day of the feedback, in the query's own order, so
    // comparing the lists also checks the sorting.
    QStringList linhas(TfrmImpFeedback& f) {
        QStringList out;
        for (f.qryRelatorio->First(); !f.qryRelatorio->Eof(); f.qryRelatorio->Next())
            out << f.qryRelatorio->FieldByName(u"cdVenda"_s).AsString() + u" "_s +
                            f.qryRelatorio->FieldByName(u"Tipo"_s).AsString() + u" "_s +
                            f.qryRelatorio->FieldByName(u"dtRegistro"_s)
                                    .AsDateTime()
                                    .toString(u"dd/MM"_s);
        return out;
    }
    int centro = 0, norte = 0, alheia = 0, shopping = 0, elogio = 0, reclamacao = 0;
};

TEST_F(RelatorioFeedback, TheFiltersSelectTheFeedbackOfThePeriodInTheUsersStores) {
    // Both times are set before the form is built, because its period is filled as it opens; here
    // it comes out as 1 to 31 May.
    setClock(QDateTime(QDate(2026, 5, 31), QTime(15, 0)));
    Local->dtServidor = QDateTime(QDate(2026, 5, 31), QTime(15, 0));
    TfrmImpFeedback f;
    f.show();
    EXPECT_EQ(f.dtpInicio->date(), QDate(2026, 5, 1));
    EXPECT_EQ(f.dtpFim->date(), QDate(2026, 5, 31));
    // The user's stores only, and the units of those.
    ASSERT_EQ(f.cmbLoja->count(), 3);
    // Three entries: this one for no filter, then the two linked stores, LOJA CENTRO at index 1
    // and LOJA NORTE at index 2.
    EXPECT_EQ(f.cmbLoja->itemText(0), u"- SEM FILTRO POR LOJA -"_s);
    ASSERT_EQ(f.clbUnidades->clb->count(), 2);
    EXPECT_EQ(f.clbUnidades->clb->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(f.clbUnidades->clb->item(1)->text(), u"QUIOSQUE SHOPPING"_s);

    // The expected lines are not in date order: within sale 101 the compliment of 31/05 comes
    // before the complaint of 02/05, and the unit's sale 102 follows the store's own. LOJA NORTE
    // has a single complaint, so asking it for compliments gives no lines.
    const struct Case {
        const char* nome;
        int loja; // index in the combo
        QStringList unidades;
        int tipo;
        QStringList linhas;
        const char* legendaUnidades;
    } casos[] = {
            {"default: the sales without a unit of every store of the user",
             0,
             {u"VENDAS DA LOJA"_s},
             TfrmImpFeedback::Todos,
             {u"101 ELOGIO 31/05"_s, u"101 RECLAMAÇÃO 02/05"_s, u"201 RECLAMAÇÃO 20/05"_s},
             "VENDAS DA LOJA"},
            {"nothing ticked is every unit",
             0,
             {},
             TfrmImpFeedback::Todos,
             {u"101 ELOGIO 31/05"_s, u"101 RECLAMAÇÃO 02/05"_s, u"102 ELOGIO 15/05"_s,
              u"201 RECLAMAÇÃO 20/05"_s},
             "- TODAS AS UNIDADES"},
            {"a unit alone",
             0,
             {u"QUIOSQUE SHOPPING"_s},
             TfrmImpFeedback::Todos,
             {u"102 ELOGIO 15/05"_s},
             "QUIOSQUE SHOPPING"},
            {"complaints only",
             0,
             {},
             TfrmImpFeedback::Negativo,
             {u"101 RECLAMAÇÃO 02/05"_s, u"201 RECLAMAÇÃO 20/05"_s},
             "- TODAS AS UNIDADES"},
            {"one store, compliments", 2, {}, TfrmImpFeedback::Positivo, {}, "- TODAS AS UNIDADES"},
            {"the other store",
             1,
             {},
             TfrmImpFeedback::Positivo,
             {u"101 ELOGIO 31/05"_s, u"102 ELOGIO 15/05"_s},
             "- TODAS AS UNIDADES"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // The units are ticked after the store is chosen, so that the ticks apply to the list as
        // that choice leaves it.
        f.cmbLoja->setCurrentIndex(c.loja);
        marcaUnidades(f, c.unidades);
        f.cmbTipoFeedback->setCurrentIndex(c.tipo);
        // With no lines Prepara() shows its message and returns false, so there is nothing further
        // to read for this case.
        if (c.linhas.isEmpty()) {
            dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
            EXPECT_FALSE(f.Prepara());
            continue;
        }
        ASSERT_TRUE(f.Prepara());
        EXPECT_EQ(linhas(f), c.linhas);
        // The header variables are read by position: 0 is the period, 1 the store and 2 the units,
        // so their order matters here.
        EXPECT_EQ(f.Variaveis.value(0).second, u"01/05/2026 a 31/05/2026"_s);
        EXPECT_EQ(f.Variaveis.value(1).second, f.cmbLoja->currentText());
        EXPECT_EQ(f.Variaveis.value(2).second, QString::fromUtf8(c.legendaUnidades));
    }
}

TEST_F(RelatorioFeedback, TheReportPrintsItsLinesAndExportsItsDeclaredColumns) {
    TfrmImpFeedback f;
    f.show();
    // Ten days leave just the complaint of 2 May on sale 101, so the printed page and the export
    // each have one known line.
    f.dtpInicio->setDate(QDate(2026, 5, 1));
    f.dtpFim->setDate(QDate(2026, 5, 10));
    ASSERT_TRUE(f.Prepara());
    // The variables must be complete before the report is loaded with them, which is why Prepara()
    // runs first.
    TFiltroRelatorio::Carrega(f.frxReport, u"Feedback.fr3"_s, f.Variaveis);
    const QStringList textos = f.frxReport.prepare().pages[0].texts();
    EXPECT_TRUE(textos.contains(u"ELOGIOS E RECLAMAÇÕES"_s));
    EXPECT_TRUE(textos.contains(u"LOJA CENTRO"_s));
    EXPECT_TRUE(textos.contains(u"VENDAS DA LOJA"_s));
    EXPECT_TRUE(textos.contains(u"DEMOROU"_s));
    EXPECT_TRUE(textos.contains(u"PERÍODO: 01/05/2026 a 10/05/2026"_s));
    // The sale dates from 03/11/2025 and its feedback from 02/05/2026: the period applies to the
    // feedback, not to the sale. The last value is read from the query's current record, which
    // with a single line is the exported one.
    ConfereExportacao(f.frxReport, u"Relatorio"_s,
                      {u"LOJA CENTRO"_s, u""_s, u"02/05/2026 08:00"_s, u"RECLAMAÇÃO"_s, u"101"_s,
                       u"03/11/2025"_s, u"ANA"_s, u"ATRASO"_s, u"DEMOROU"_s,
                       f.qryRelatorio->FieldByName(u"NomeEUsuario"_s).AsString()});
}

} // namespace
