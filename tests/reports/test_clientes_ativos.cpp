// Customers with business in a period.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "platform/excel/Workbook.h"
#include "reports/ufrmImpClientesAtivos.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

// Ticks one kind of filter per case, runs Prepara and compares the names in order, so a repeated
// customer or a changed sort fails too. ANA has both a sale and a duplicata and must still come
// out once.
TEST_F(RelatoriosTest, ActiveCustomersOfSalesAndDuplicatasOnce) {
    struct Caso {
        const char* nome;
        QStringList regioes, lojas, unidades, cidades;
        QStringList clientes;
    };
    // The NORTE and REGIAO SUL cases give the same three names because that store is in that
    // region. BRUNO is missing from both, and from the generic unit. CARLA has no address, so a
    // city filter cannot match her although she is listed when nothing is ticked.
    const Caso casos[] = {
            {"nothing ticked: the listed stores, cancelled sales too, a customer once",
             {},
             {},
             {},
             {},
             {u"ANA"_s, u"BRUNO"_s, u"CARLA"_s, u"DIEGO"_s}},
            {"a store: its sales and duplicatas",
             {},
             {u"NORTE"_s},
             {},
             {},
             {u"ANA"_s, u"CARLA"_s, u"DIEGO"_s}},
            {"a region", {u"REGIAO SUL"_s}, {}, {}, {}, {u"ANA"_s, u"CARLA"_s, u"DIEGO"_s}},
            {"the generic unit: sales and duplicatas without a unit",
             {},
             {},
             {u"- LOJA MATRIZ -"_s},
             {},
             {u"ANA"_s, u"DIEGO"_s}},
            {"a city drops the customers without a street",
             {},
             {},
             {},
             {u"CIDADE A - ZZ"_s},
             {u"ANA"_s}},
    };
    for (const Caso& k : casos) {
        TfrmImpClientesAtivos f;
        f.show();
        // The period is typed even though the form opens on the same dates, so these cases do not
        // hang on the default.
        f.edtInicio->setText(u"01/07/2025"_s);
        f.edtFinal->setText(u"31/07/2025"_s);
        for (const QString& r : k.regioes) marca(f.Filtro->Regioes, r);
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        for (const QString& c : k.cidades) marca(f.clbCidades, c);
        // ASSERT rather than EXPECT: the line below reads the query that Prepara has to have
        // filled.
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(report::QueryDataSource(*f.qryRelatorio), {u"nmPessoa"_s}), k.clientes)
                << k.nome;
    }
}

TEST_F(RelatoriosTest, ActiveCustomersShowDocumentPhonesAddressAndACountedSheet) {
    // Runs before Prepara so that the query meets a customer without a document. DIEGO must stay
    // in the list with an empty cell, and he makes the count in the sheet differ from the number
    // of rows.
    exec(u"UPDATE tbgPessoaFisica SET cdCPF = NULL WHERE idPessoa = :p"_s, {{u"p"_s, diego}});
    TfrmImpClientesAtivos f;
    f.show();
    EXPECT_EQ(f.edtInicio->text(), u"01/07/2025"_s);
    EXPECT_EQ(f.edtFinal->text(), u"31/07/2025"_s);
    ASSERT_TRUE(f.Prepara());
    // The phones are three fixed places joined with bars, and N/D fills a missing one, so ANA's
    // second place stays visible between the other two. CARLA's missing address gives four empty
    // cells instead of dropping her row.
    EXPECT_EQ(
            linhas(report::QueryDataSource(*f.qryRelatorio),
                   {u"nmPessoa"_s, u"cdCPFCNPJ"_s, u"Telefones"_s, u"nmLogradouro"_s, u"nmBairro"_s,
                    u"CidadeUF"_s, u"cdCEP"_s}),
            (QStringList{
                    u"ANA|123.456.789-09|(19) 99999-8888 | N/D | (19) 3333-4444|RUA A, 10|BAIRRO A1|CIDADE A - ZZ|13000-000"_s,
                    u"BRUNO|123.456.789-09|N/D | N/D | N/D|RUA B, 10|BAIRRO B1|CIDADE B - ZZ|13100-000"_s,
                    u"CARLA|123.456.789-09|N/D | N/D | N/D||||"_s,
                    u"DIEGO||N/D | N/D | N/D|RUA B, 10|BAIRRO B1|CIDADE B - ZZ|13100-000"_s}));
    // Builds the sheet from the rows that Prepara loaded above, so it must come after it.
    f.MontaExcel();
    const excel::Worksheet& s = f.Excel.sheet(0);
    EXPECT_EQ(s.name(), u"Clientes"_s);
    EXPECT_EQ(s.text(1, 1), u"Clientes Ativos"_s);
    EXPECT_EQ(s.text(2, 1), u"Periodo de: 01/07/2025 até 31/07/2025"_s);
    EXPECT_EQ(s.text(3, 1), u"Lojas: --TODAS AS LOJAS"_s);
    EXPECT_EQ(s.text(5, 3), u"Contatos "_s);
    EXPECT_EQ(s.text(9, 1), u"DIEGO"_s);
    // The headings are in row 5 and the four customers in rows 6 to 9, which puts the totals in
    // row 10. The formula's range has to follow the number of customers: B6:B9 covers exactly
    // these rows.
    EXPECT_EQ(s.text(10, 1), u"TOTAIS"_s);
    // Customers without a document are listed but not counted.
    EXPECT_EQ(s.formula(10, 2), u"=COUNTA(B6:B9)"_s);
    // The preview opens as a modal dialog inside the click, so its answer has to be in place
    // beforehand.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"PERIODO"_s).toText(),
              u"PerÍodo: 01/07/2025 a 31/07/2025"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"LOJAS"_s).toText(), u"Lojas: --TODAS AS LOJAS"_s);
    ConfereExportacao(f.frxReport, u"Relatorio"_s,
                      {u"ANA"_s, u"123.456.789-09"_s, u"(19) 99999-8888 | N/D | (19) 3333-4444"_s,
                       u"RUA A, 10"_s, u"BAIRRO A1"_s, u"CIDADE A - ZZ"_s, u"13000-000"_s});
}

TEST_F(RelatoriosTest, ActiveCustomersCheckTheDates) {
    struct Caso {
        const char* nome;
        QString inicio, fim, mensagem;
    };
    // The first two cases each spoil one date and leave the other valid, so the message tells
    // which check fired. The third passes both checks and is refused because the query finds
    // nothing: Prepara returns false for that as well, so no report follows.
    const Caso casos[] = {
            {"start", u"32/07/2025"_s, u"31/07/2025"_s, u"Verifique a data inicial!"_s},
            {"end", u"01/07/2025"_s, u"  /  /    "_s, u"Verifique a data final!"_s},
            {"nothing", u"01/01/2020"_s, u"31/01/2020"_s, u"Nenhum lançamento encontrado!"_s}};
    for (const Caso& k : casos) {
        TfrmImpClientesAtivos f;
        f.show();
        f.edtInicio->setText(k.inicio);
        f.edtFinal->setText(k.fim);
        // Queued first, because the message appears while Prepara is running.
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(f.Prepara()) << k.nome;
        EXPECT_EQ(dialogs->messages.back().text, k.mensagem) << k.nome;
    }
}
