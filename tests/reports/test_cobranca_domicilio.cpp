// Open instalments to fetch at the customer's door.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "platform/ui/RadioGroup.h"
#include "reports/ufrmImpCobrancaEmDomicilio.h"

#include <QDateEdit>

using namespace Qt::StringLiterals;

// Prepares instalments that each differ from a listed one in a single respect, such as being paid,
// deleted or collected another way, so a lost condition in the query shows up as an extra row. It
// also creates one collection area and one call-centre area for the area filters.
class CobrancaDomicilioTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        const int domicilio =
                scalar(u"SELECT idTipoCobranca FROM finTipoCobranca WHERE flDomicilio = 1"_s)
                        .toInt();
        // Several types may be collected otherwise, so MIN reduces them to one value for scalar.
        const int carne =
                scalar(u"SELECT MIN(idTipoCobranca) FROM finTipoCobranca WHERE flDomicilio = 0"_s)
                        .toInt();
        // Home collection: 5001 (ANA, city A), 5002 (BRUNO, city B, UNIDADE
        // UM), 5003 (CARLA, no address), 5006 (DIEGO, city B); 5005 is
        // collected otherwise; 5004 is a store the user does not see.
        for (int v : {s1, s2, s3, s4, s6})
            exec(u"UPDATE tbgVenda SET idTipoCobranca = :t WHERE idVenda = :v"_s,
                 {{u"t"_s, domicilio}, {u"v"_s, v}});
        exec(u"UPDATE tbgVenda SET idTipoCobranca = :t WHERE idVenda = :v"_s,
             {{u"t"_s, carne}, {u"v"_s, s5}});
        // Paid, so it stays out although its due date is in July. The next line is the open
        // instalment that sale 5001 is listed with.
        fatura(s1, {}, 50, QDate(2025, 7, 5), true);
        fatura(s1, {}, 50, QDate(2025, 7, 10), false);
        // Due in July and unpaid, so the deleted flag is what keeps it out.
        fatura(s1, {}, 80, QDate(2025, 7, 12), false, true);
        // Due outside July, for a sale inside it: this row separates the two date modes, since it
        // may appear by sale date but not by due date.
        fatura(s2, {}, 200, QDate(2025, 8, 20), false);
        // Open and due in July, yet absent from the expected rows: CARLA has no address to collect
        // at.
        fatura(s3, {}, 100, QDate(2025, 7, 20), false);
        fatura(s4, {}, 100, QDate(2025, 7, 20), false);
        // Same due date as the listed instalment of 5001, so the collection type is what excludes
        // it.
        fatura(s5, {}, 100, QDate(2025, 7, 10), false);
        fatura(s6, {}, 150, QDate(2025, 7, 15), false);
        fatura({}, duplicata, 40, QDate(2025, 7, 25), false);
        const int areaA = area(u"AREA A"_s, false);
        const int callB = area(u"CALL B"_s, true);
        // The area is linked to CENTRO and city A, yet the area case also expects duplicata 7001
        // of store NORTE. The filter therefore goes by the customer's city and not by the store in
        // this row.
        exec(u"INSERT INTO finAreaCidade (idArea, idLoja, idCidade) VALUES (:a, :l, :c)"_s,
             {{u"a"_s, areaA}, {u"l"_s, centro}, {u"c"_s, cidadeA}});
        exec(u"INSERT INTO finAreaCidade (idArea, idLoja, idCidade) VALUES (:a, :l, :c)"_s,
             {{u"a"_s, callB}, {u"l"_s, lojaNorte}, {u"c"_s, cidadeB}});
    }
    // RETURNING hands back the new id from the INSERT itself, so no second query has to look the
    // area up by name.
    int area(const QString& nome, bool call) {
        return scalar(u"INSERT INTO finArea (nmArea, flCallCenter) VALUES (:n, :c) RETURNING idArea"_s,
                      {{u"n"_s, nome}, {u"c"_s, call ? 1 : 0}})
                .toInt();
    }
};

TEST_F(CobrancaDomicilioTest, OpenInstalmentsOfHomeCollectionAndDuplicatas) {
    struct Caso {
        const char* nome;
        int data;
        QStringList unidades, areas, call;
        QStringList linhas;
    };
    // The last two cells come from different sources: C1 is a formatted phone, while
    // cdTelefoneFixo arrives as bare digits. BRUNO and DIEGO have neither, so their rows end in
    // two empty cells.
    const QString v5001 =
            u"CENTRO|Venda|5001|ANA|10/07/2025|50.00|RUA A|BAIRRO A1|CIDADE A - ZZ|(19) 99999-8888|1933334444"_s;
    const QString v5002 =
            u"CENTRO|Venda|5002|BRUNO|20/08/2025|200.00|RUA B|BAIRRO B1|CIDADE B - ZZ||"_s;
    const QString d7001 =
            u"NORTE|Duplicata|7001|ANA|25/07/2025|40.00|RUA A|BAIRRO A1|CIDADE A - ZZ|(19) 99999-8888|1933334444"_s;
    const QString v5006 =
            u"NORTE|Venda|5006|DIEGO|15/07/2025|150.00|RUA B|BAIRRO B1|CIDADE B - ZZ||"_s;
    // The same data is read under two date modes. Sale 5002 is due on 20/08/2025, so it appears
    // with DaVenda and not with DoVencimento; the unit case uses DaVenda for that reason. Rows are
    // grouped by store, CENTRO before NORTE. Inside NORTE the due date does not decide the order:
    // 7001, due on the 25th, precedes 5006, due on the 15th.
    const Caso casos[] = {
            {"by due date",
             TfrmImpCobrancaEmDomicilio::DoVencimento,
             {},
             {},
             {},
             {v5001, d7001, v5006}},
            {"by sale date: every open instalment of a sale of the period",
             TfrmImpCobrancaEmDomicilio::DaVenda,
             {},
             {},
             {},
             {v5001, v5002, d7001, v5006}},
            {"a collection area by the customer's city",
             TfrmImpCobrancaEmDomicilio::DoVencimento,
             {},
             {u"AREA A"_s},
             {},
             {v5001, d7001}},
            {"a call-centre area",
             TfrmImpCobrancaEmDomicilio::DoVencimento,
             {},
             {},
             {u"CALL B"_s},
             {v5006}},
            {"a unit", TfrmImpCobrancaEmDomicilio::DaVenda, {u"UNIDADE UM"_s}, {}, {}, {v5002}},
            {"no unit",
             TfrmImpCobrancaEmDomicilio::DoVencimento,
             {u"- UNIDADE NÃO INFORMADA -"_s},
             {},
             {},
             {v5001, d7001, v5006}},
    };
    for (const Caso& k : casos) {
        TfrmImpCobrancaEmDomicilio f;
        f.show();
        // The index comes from the form's own constants, so a case names the date mode instead of
        // a position in the group.
        f.rgFiltroData->setItemIndex(k.data);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        // Collection areas and call-centre areas are two lists on the form, split by the flag that
        // area stores, so each name is ticked in its own list.
        for (const QString& a : k.areas) marca(f.clbArea, a);
        for (const QString& a : k.call) marca(f.clbAreaCall, a);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(report::QueryDataSource(*f.qryRelatorio),
                         {u"nmLoja"_s, u"Tipo"_s, u"cdVenda"_s, u"nmPessoa"_s, u"dtVencimento"_s,
                          u"vlFatura"_s, u"nmLogradouro"_s, u"nmBairro"_s, u"nmCidade"_s, u"C1"_s,
                          u"cdTelefoneFixo"_s}),
                  k.linhas)
                << k.nome;
    }
}

TEST_F(CobrancaDomicilioTest, TheFilterTextsAndAnEmptyResult) {
    TfrmImpCobrancaEmDomicilio f;
    f.show();
    EXPECT_EQ(f.Filtro->Periodo->dtpInicio->date(), QDate(2025, 7, 1));
    EXPECT_EQ(f.Filtro->Periodo->dtpFim->date(), QDate(2025, 7, 31));
    // Both regions are ticked to check the caption: a complete selection must read like an empty
    // one, not as a list of names.
    marca(f.Filtro->Regioes, u"REGIAO NORTE"_s);
    marca(f.Filtro->Regioes, u"REGIAO SUL"_s);
    marca(f.Filtro->Lojas, u"NORTE"_s);
    // Set before the click, because the preview would otherwise wait for an answer inside it.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    // Prepara is not called beforehand, so the click itself has to load the rows and fill the
    // captions read below.
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"DataF"_s).toText(), u"Filtro Por Data Do Vencimento"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"Periodo"_s).toText(),
              u"Periodo De 01/07/2025 Até 31/07/2025"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"RegiaoF"_s).toText(), u"Regiões: TODAS AS REGIÕES"_s)
            << "every region ticked reads as none";
    EXPECT_EQ(f.frxReport.variableValue(u"lojaF"_s).toText(), u"Lojas: NORTE"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"UnidadeF"_s).toText(), u"Unidade: TODAS AS UNIDADES"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"AreaF"_s).toText(), u"Área: TODAS AS ÁREAS"_s);
    // With NORTE ticked, sale 5001 of CENTRO is out, and the row looked for is ANA's duplicata.
    // Amounts use a decimal comma here, unlike the plain 40.00 of the row comparison.
    ConfereExportacao(f.frxReport, u"RelatorioDomicilio"_s,
                      {u"NORTE"_s, u"Duplicata"_s, u"7001"_s, u"08/07/2025"_s, u"ANA"_s, u"1/1"_s,
                       u"25/07/2025"_s, u"40,00"_s, u"RUA A"_s, u"10"_s, u""_s, u"BAIRRO A1"_s,
                       u"CIDADE A - ZZ"_s, u"(19) 99999-8888"_s, u""_s, u"1933334444"_s});
    // The same form is used again with a period that has no data, so a result left from the first
    // run must not make Prepara succeed.
    f.Filtro->Periodo->dtpInicio->setDate(QDate(2020, 1, 1));
    f.Filtro->Periodo->dtpFim->setDate(QDate(2020, 1, 31));
    dialogs->answer(mrOk, u"Nenhum registro localizado!"_s);
    EXPECT_FALSE(f.Prepara());
}
