// Open receivables: the instalment rows and the summary per store under each
// filter, the report's pages, the ";" file with hostile customer text, and
// the two-sheet workbook read back.
#include "ContasReceberTest.h"
#include "ExportacaoRelatorio.h"
#include "Golden.h"
#include "core/ArquivoCSV.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Document.h"
#include "receivables/reports/ContasReceber.h"
#include "receivables/reports/ufrmImpContasReceber.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

// Runs the open receivables form over the fixture's customers and stores and checks what it hands
// on: the detail rows, the store summary, the printed document, the CSV bytes and the workbook.
// Every test builds and shows its own form, sets its filters, then calls Prepara or a button
// handler. Message boxes are scripted, so an answer is queued in dialogs before the call that will
// show the box. The expected lateness is counted up to 25/03/2026, which makes an instalment due
// on 01/03/2026 24 days late. This list fixes which fields are compared and in what order.
const QStringList ColunasAbertas{QStringLiteral("nmCidade"),     QStringLiteral("nmBairro"),
                                 QStringLiteral("nmPessoa"),     QStringLiteral("Tipo"),
                                 QStringLiteral("cdReferencia"), QStringLiteral("dtVencimento"),
                                 QStringLiteral("qtDias"),       QStringLiteral("vlFatura"),
                                 QStringLiteral("vlMulta"),      QStringLiteral("nmLoja")};

} // namespace

class ContasReceber : public ContasReceberTest {
protected:
    // The rows of s2 and d1 (same district) in the order of their keys.
    QStringList jardim() {
        const QString venda = QStringLiteral(
                "BRASILIA|JARDIM|DANIEL|VENDA|3|01/03/2026|24|50.00|0.63|LOJA RECEBER");
        const QString dup = QStringLiteral(
                "BRASILIA|JARDIM|DANIEL|DUPLICATA|2/2|15/03/2026|10|200.00|0.67|LOJA RECEBER");
        // Both rows share city, district and customer, so only their keys are left to order them.
        // Choosing the order from the keys keeps the test independent of which one the fixture
        // inserted first.
        return d1 < s2 ? QStringList{dup, venda} : QStringList{venda, dup};
    }
    bool prepara(TfrmImpContasReceber& f) {
        // The text is the message expected when the filters match nothing; a false result means
        // there is nothing to show. The CSV test calls Prepara directly because it needs another
        // message and true as the second argument.
        return f.Prepara(QStringLiteral("Nenhum lançamento encontrado!"), false);
    }
};

// Each case changes one filter group on a fresh form and compares the complete list of rows, so a
// row too many fails as surely as one missing. Rows are expected by city, then district, then
// customer.
TEST_F(ContasReceber, RowsFollowEveryFilterAndOnlyTheUsersStores) {
    const QString carla =
            QStringLiteral("BRASILIA|CENTRO|CARLA|VENDA|3|25/03/2026|0|40.00|0.00|LOJA RECEBER");
    const QString eduarda =
            QStringLiteral("FORMOSA|CENTRO|EDUARDA|VENDA|3|01/03/2026|24|30.00|0.00|LOJA SUL");
    // A customer without an address is still listed, with N/D for city and district, and sorts
    // after the real cities. The city filter is what drops him.
    const QString fabio = QStringLiteral("N/D|N/D|FABIO|VENDA|3|20/03/2026|5|80.00|0.00|LOJA SUL");
    struct Caso {
        const char* nome;
        std::function<void(TfrmImpContasReceber&)> ajusta;
        QStringList linhas;
    };
    // The region case and the store case expect the same two rows, reached through different
    // filters. The February case counts lateness across the month end: 10/02 to 25/03 is 18 + 25 =
    // 43 days.
    const Caso casos[] = {
            {"defaults: this month to today, every visible store, sales and duplicatas; LOJA "
             "OUTRA's sale is not the user's",
             [](TfrmImpContasReceber&) {},
             QStringList{carla} + jardim() + QStringList{eduarda, fabio}},
            {"a region and no store: that region's stores",
             [this](TfrmImpContasReceber& f) { marca(f.Filtro->Regioes, sul); },
             {eduarda, fabio}},
            {"one store",
             [this](TfrmImpContasReceber& f) { marca(f.Filtro->Lojas, lojaSul); },
             {eduarda, fabio}},
            {"customers reported to the credit bureau",
             [](TfrmImpContasReceber& f) { f.cmbNegativacao->setCurrentIndex(1); },
             {eduarda}},
            {"customers not reported",
             [](TfrmImpContasReceber& f) { f.cmbNegativacao->setCurrentIndex(2); },
             QStringList{carla} + jardim() + QStringList{fabio}},
            {"a city: customers without address drop out",
             [this](TfrmImpContasReceber& f) { marca(f.Endereco->clbCidade, formosa); },
             {eduarda}},
            {"no band ticked: no band restriction",
             [](TfrmImpContasReceber& f) { f.clbAdimplencia->MarcaTodos(false); },
             QStringList{carla} + jardim() + QStringList{eduarda, fabio}},
            {"one band",
             [](TfrmImpContasReceber& f) {
                 // The form opens with several bands already ticked, band 2 among them, so without
                 // clearing them first the tick below would narrow nothing.
                 f.clbAdimplencia->MarcaTodos(false);
                 marca(f.clbAdimplencia, 2);
             },
             {eduarda}},
            {"February: overdue interest after the grace, the paid instalment left out",
             [](TfrmImpContasReceber& f) {
                 // Both ends are moved, because the default range starts on 01/03/2026 and would
                 // hide every February instalment.
                 f.edtIni->setText(QStringLiteral("01/02/2026"));
                 f.edtFim->setText(QStringLiteral("28/02/2026"));
             },
             {QStringLiteral(
                      "BRASILIA|CENTRO|CARLA|VENDA|2|10/02/2026|43|100.00|2.53|LOJA RECEBER"),
              QStringLiteral(
                      "BRASILIA|JARDIM|DANIEL|VENDA|2|01/02/2026|52|50.00|1.57|LOJA RECEBER"),
              QStringLiteral("FORMOSA|CENTRO|EDUARDA|VENDA|2|01/02/2026|52|30.00|0.00|LOJA SUL"),
              QStringLiteral("SÃO JOÃO|VILA "
                             "ÁGUA|=HYPERLINK(\"http://x\";\"y\")|DUPLICATA|-1/1|03/02/"
                             "2026|50|150.00|4.50|LOJA RECEBER")}},
    };
    for (const Caso& c : casos) {
        // A new form for each case brings back the default dates and ticks, so no filter leaks
        // into the next case.
        TfrmImpContasReceber f;
        f.show();
        c.ajusta(f);
        // A failure here leaves the whole test, so the cases after it are not run; the case name
        // tells where it stopped.
        ASSERT_TRUE(prepara(f)) << c.nome;
        EXPECT_EQ(texto(linhas(*f.Relatorio, ColunasAbertas)), texto(c.linhas)) << c.nome;
    }
}

// Checks the state that the other tests take as their starting point: the first day of the month
// to the current day, the user's stores and the default bands.
TEST_F(ContasReceber, OpensWithThisMonthAndBandsOtherThanNotInvoicedAndSettled) {
    TfrmImpContasReceber f;
    f.show();
    EXPECT_EQ(f.edtIni->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(f.edtFim->text(), QStringLiteral("25/03/2026"));
    EXPECT_EQ(f.Filtro->Lojas->clb->count(), 2) << "only the user's stores";
    for (int i = 0; i < f.clbAdimplencia->clb->count(); ++i) {
        const int id = f.clbAdimplencia->clb->item(i)->data(Qt::UserRole).toInt();
        // The item's key is compared rather than its position, so the check holds in whatever
        // order the bands are listed. Bands 1 and 8 must start unticked and the others ticked.
        EXPECT_EQ(f.clbAdimplencia->clb->item(i)->checkState() == Qt::Checked, id != 1 && id != 8)
                << id;
    }
    // Ticking a city lists its districts only.
    EXPECT_GE(f.Endereco->clbBairro->clb->count(), 5);
    // Ticking the city must reload the district list at once: at least five districts before, one
    // after.
    marca(f.Endereco->clbCidade, formosa);
    // Cidades holds the ticked keys as text, so a single tick gives just that number.
    EXPECT_EQ(f.Endereco->Cidades, QString::number(formosa));
    ASSERT_EQ(f.Endereco->clbBairro->clb->count(), 1);
    EXPECT_EQ(f.Endereco->clbBairro->clb->item(0)->text(), QStringLiteral("CENTRO"));
    // Each click toggles the box, so two clicks return it to the state it had, this time with no
    // city ticked. The empty text then stands for no restriction, and the district list fills up
    // again.
    f.Endereco->clbCidade->chkTodos->click();
    f.Endereco->clbCidade->chkTodos->click();
    EXPECT_TRUE(f.Endereco->Cidades.isEmpty()) << "unmarking every city lifts the restriction";
    EXPECT_GE(f.Endereco->clbBairro->clb->count(), 5);
}

TEST_F(ContasReceber, DatesAreCheckedAndAnEmptyResultIsSaid) {
    struct Caso {
        const char* nome;
        QString ini, fim, mensagem;
    };
    // 31/02/2026 has the right shape but is no day of the calendar. A first date after the last is
    // not refused as a date: the search runs, finds nothing and gives the message handed over by
    // prepara().
    const Caso casos[] = {
            {"blank first date", QString(), QStringLiteral("25/03/2026"),
             QStringLiteral("Verifique a data inicial!")},
            {"invalid last date", QStringLiteral("01/03/2026"), QStringLiteral("31/02/2026"),
             QStringLiteral("Verifique a data final!")},
            {"first after last", QStringLiteral("25/03/2026"), QStringLiteral("01/03/2026"),
             QStringLiteral("Nenhum lançamento encontrado!")},
    };
    for (const Caso& c : casos) {
        TfrmImpContasReceber f;
        f.show();
        f.edtIni->setText(c.ini);
        f.edtFim->setText(c.fim);
        // Queued before Prepara, which shows its message while it runs and needs the reply ready.
        dialogs->answer(mrOk, c.mensagem);
        EXPECT_FALSE(prepara(f)) << c.nome;
        dialogs->verifyConsumed();
    }
}

TEST_F(ContasReceber, ReportGroupsByCityAndSummarisesPerStore) {
    TfrmImpContasReceber f;
    f.show();
    ASSERT_TRUE(prepara(f));
    f.MontaResumoLoja();
    // LOJA RECEBER adds 40.00 + 50.00 + 200.00 = 290.00 and the charges 0.63 + 0.67 = 1.30, hence
    // 291.30. LOJA SUL adds 30.00 + 80.00 with no charge.
    EXPECT_EQ(linhas(*f.ResumoLoja,
                     {QStringLiteral("nmLoja"), QStringLiteral("Qtd"), QStringLiteral("vlFatura"),
                      QStringLiteral("vlMulta"), QStringLiteral("vlTotal")}),
              (QStringList{QStringLiteral("LOJA RECEBER|3|290.00|1.30|291.30"),
                           QStringLiteral("LOJA SUL|2|110.00|0.00|110.00")}));
    // The datasets are registered under these names before the layout is loaded and prepared; the
    // preview test asks for its columns by the same name.
    f.frxReport.setDataset(QStringLiteral("Relatorio"), f.Relatorio);
    f.frxReport.setDataset(QStringLiteral("ResumoLoja"), f.ResumoLoja);
    TFiltroRelatorio::Carrega(
            f.frxReport, QStringLiteral("ContasReceberGeral.fr3"),
            {{QStringLiteral("Lojas"), QStringLiteral("Lojas: TODAS AS LOJAS")},
             {QStringLiteral("PerIodo"), QStringLiteral("PerÍodo: 01/03/2026 a 25/03/2026")}});
    const report::Document& doc = f.frxReport.prepare();
    // The prepared pages are searched by item name, so the test depends on what was printed and
    // not on where it stands on the page.
    QStringList cidades, totais, clientes;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items) {
            if (item.name == QLatin1String("cidade")) cidades << item.text;
            if (item.name == QLatin1String("totalTotais")) totais << item.text;
            if (item.name == QLatin1String("qtResumo")) clientes << item.text;
        }
    // Three customers' lines fall under BRASILIA - DF and FORMOSA - GO, plus one without address,
    // yet each city heading is expected once.
    EXPECT_EQ(cidades, (QStringList{QStringLiteral("BRASILIA - DF"), QStringLiteral("FORMOSA - GO"),
                                    QStringLiteral("N/D")}));
    EXPECT_EQ(clientes.size(), 5) << "one line per sale or duplicata";
    // The grand total is 400.00 of instalments plus 1.30 of charges, equal to the two store totals
    // 291.30 + 110.00, printed with a decimal comma.
    EXPECT_EQ(totais, QStringList{QStringLiteral("401,30")});
    EXPECT_TRUE(doc.pages.front().texts().contains(QStringLiteral("Lojas: TODAS AS LOJAS")));
}

// The preview's own CSV and workbook: the customer, printed in the group
// header, is the first column, and every other column stays in its place.
TEST_F(ContasReceber, ThePreviewsExportsKeepTheCustomerAndEveryColumn) {
    TfrmImpContasReceber f;
    f.show();
    // The preview is modal, so this handler closes it; otherwise the button handler below would
    // not return.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"),
                     [](QDialog&) { return static_cast<int>(mrOk); });
    f.btnVisualizarClick();
    EXPECT_EQ(report::headingsOf(f.frxReport.columns(QStringLiteral("Relatorio"))).first(),
              QStringLiteral("Cliente"));
    // The empty strings hold the place of blank columns. There are 19 values, so a dropped or
    // shifted column shows up as a mismatch.
    ConfereExportacao(f.frxReport, QStringLiteral("Relatorio"),
                      {"CARLA", "", "000.000.000-05", "", "RUA UM", "10", "CENTRO", "BRASILIA",
                       "DF", "", "VENDA", "25/03/2026", "6", "3", "25/03/2026", "0", "40,00",
                       "0,00", "40,00"});
}

TEST_F(ContasReceber, CsvQuotesFieldsAndDisarmsFormulas) {
    TfrmImpContasReceber f;
    f.show();
    // Only the first date moves: the instalment of the customer with the formula as a name is due
    // on 03/02/2026, before the default range.
    f.edtIni->setText(QStringLiteral("01/02/2026"));
    marca(f.Endereco->clbCidade, saoJoao);
    ASSERT_TRUE(f.Prepara(QStringLiteral("Não Há dados Para se Mostrar!"), true));
    // These bytes are the yardstick for the rest of the test: each file that MontaCSV saves must
    // equal them exactly.
    const QByteArray conteudo = csv::Conteudo(f.LinhasCSV());
    ComparaGolden(QStringLiteral("receivables"), QStringLiteral("Lista.CSV"), conteudo);
    EXPECT_TRUE(conteudo.endsWith(";150,00;4,50;154,50\r\n"));

    // Into a folder chosen with or without its closing separator; an existing
    // file is replaced only when the user says so.
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("Lista.CSV"));
    // The folder question is answered with a trailing slash here and without one further down;
    // both must lead to the same file.
    dialogs->input(pasta.path() + QLatin1Char('/'));
    dialogs->answer(mrOk, QStringLiteral("Arquivo Salvo com SUcesso!"));
    f.MontaCSV();
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), conteudo);
    lido.close();

    QFile antigo(arquivo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    // Short foreign content makes it plain whether the next call replaced the file or left it
    // alone.
    antigo.write("antigo");
    antigo.close();
    dialogs->input(pasta.path());
    dialogs->answer(mrNo, QStringLiteral("já existe"));
    f.MontaCSV();
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("antigo"));
    lido.close();

    dialogs->input(pasta.path());
    dialogs->answer(mrYes, QStringLiteral("já existe"));
    dialogs->answer(mrOk, QStringLiteral("Arquivo Salvo com SUcesso!"));
    f.MontaCSV();
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), conteudo);
    lido.close();

    // Cancelling the folder writes nothing and says nothing.
    ASSERT_TRUE(QFile::remove(arquivo));
    // An empty optional stands for cancelling. The file was removed just before, so its existence
    // afterwards would prove a write.
    dialogs->input(std::nullopt);
    f.MontaCSV();
    EXPECT_FALSE(QFile::exists(arquivo));
    dialogs->verifyConsumed();
}

TEST_F(ContasReceber, WorkbookHasTheRowsAndTheStoreSummaryWithTotals) {
    TfrmImpContasReceber f;
    f.show();
    QTemporaryDir pasta;
    // Sends the workbook to a folder that is deleted when the test ends.
    Local->PastaTemporaria = pasta.path() + QLatin1Char('/');
    QString aberto;
    // Stands in for opening the file on the desktop and keeps the path so that the workbook can be
    // read back.
    excel::setFileOpener([&aberto](const QString& p) {
        aberto = p;
        return true;
    });
    f.Excel1Click();
    // The opener refers to the local variable aberto, so it must be taken out before this test
    // returns.
    excel::setFileOpener({});
    ASSERT_FALSE(aberto.isEmpty());
    const excel::Workbook wb = excel::readWorkbook(aberto);
    ASSERT_EQ(wb.sheetCount(), 2);
    const excel::Worksheet& a = wb.sheet(0);
    const excel::Worksheet& r = wb.sheet(1);
    EXPECT_EQ(a.name(), QStringLiteral("Analítico"));
    EXPECT_EQ(r.name(), QStringLiteral("Resumo - Loja"));
    EXPECT_EQ(a.text(1, 1), QStringLiteral("Contas A Receber"));
    EXPECT_EQ(a.text(2, 1), QStringLiteral("Periodo de: 01/03/2026 até 25/03/2026"));
    EXPECT_EQ(a.text(5, 2), QStringLiteral("Nascimento "));
    EXPECT_EQ(a.text(5, 19), QStringLiteral("vl. total"));
    EXPECT_EQ(a.text(6, 1), QStringLiteral("CARLA"));
    EXPECT_EQ(a.text(6, 15), QStringLiteral("25/03/2026"));
    // Rows and columns count from 1, with headings on row 5: five instalments fill rows 6 to 10.
    EXPECT_EQ(a.lastRow(), 10) << "five instalments from row 6, no total line";
    EXPECT_DOUBLE_EQ(a.value(6, 17).toDouble(), 40.0);
    EXPECT_EQ(r.text(5, 2), QStringLiteral("Qtd "));
    EXPECT_EQ(r.text(6, 1), QStringLiteral("LOJA RECEBER"));
    EXPECT_EQ(r.text(8, 1), QStringLiteral("TOTAIS"));
    // The two stores stand on rows 6 and 7, so the totals row is 8 and its sums must span exactly
    // those two.
    EXPECT_EQ(r.formula(8, 2), QStringLiteral("=SUM(B6:B7)"));
    EXPECT_EQ(r.formula(8, 5), QStringLiteral("=SUM(E6:E7)"));
    EXPECT_DOUBLE_EQ(r.value(6, 5).toDouble(), 291.30);
}
