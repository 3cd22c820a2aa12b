// How the sales and duplicatas of a month stand in the delinquency bands.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "core/DM.h"
#include "core/Geral.h"
#include "reports/ResultadoCompetencia.h"
#include "reports/ufrmImpResultadoCompetencia.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// Checks how one month's sales and duplicatas fall into delinquency bands, first through the
// loader and then through the form built on its result. The first test runs CarregaCompetencia and
// reads dwResultadoCompetencia back row by row. The second has the form compute the same month,
// compares its detail, per-store and summary queries, then previews and exports the report. Both
// tests rest on the instalments written in SetUp, so a change there moves the expected rows of
// both.
class ResultadoCompetenciaTest : public RelatoriosTest {
protected:
    // Today is 15/07/2025. July's documents:
    //  5001 CENTRO: 3 x 100.00, one paid, one due 01/07 open, one due 01/08
    //       -> 1 overdue: ATRASO LEVE;
    //  5002 CENTRO / UNIDADE UM: no instalment -> NÃO FATURADA;
    //  5003 NORTE / UNIDADE DOIS: 2 x 50.00 paid -> QUITADA;
    //  5004 VALE (not the user's): 1 x 30.00 due 01/09 -> EM DIA;
    //  5006 NORTE: 2 x 75.00 due 01/06 and 01/07, open -> ATRASO MODERADO;
    //  duplicata 7001 NORTE: 1 x 40.00 due 01/09 -> EM DIA;
    //  and an instalment replaced by an agreement that counts nowhere.
    // June's 5005 is another competence.
    void SetUp() override {
        RelatoriosTest::SetUp();
        parcela(s1, {}, 100, QDate(2025, 6, 1), true);
        // Unpaid and due before 15/07, so overdue, while the next one, due 01/08, is open without
        // being overdue: 2 open, 1 overdue.
        parcela(s1, {}, 100, QDate(2025, 7, 1), false);
        parcela(s1, {}, 100, QDate(2025, 8, 1), false);
        // The last argument marks this one as replaced. Were it counted, 5001 would show 4
        // instalments and 800.00 instead of 3 and 300.00.
        parcela(s1, {}, 500, QDate(2025, 6, 1), false, true);
        parcela(s3, {}, 50, QDate(2025, 6, 1), true);
        parcela(s3, {}, 50, QDate(2025, 7, 1), true);
        parcela(s4, {}, 30, QDate(2025, 9, 1), false);
        parcela(s6, {}, 75, QDate(2025, 6, 1), false);
        parcela(s6, {}, 75, QDate(2025, 7, 1), false);
        parcela({}, duplicata, 40, QDate(2025, 9, 1), false);
        // Belongs to June's sale 5005; picked up by mistake it would make a seventh row for July.
        parcela(s5, {}, 10, QDate(2025, 6, 1), false);
    }
    // An instalment hangs on a sale or on a duplicata; callers pass an empty QVariant for the
    // other one.
    void parcela(QVariant venda, QVariant dup, double valor, const QDate& vencimento, bool paga,
                 bool excluida = false) {
        fatura(venda, dup, valor, vencimento, paga, excluida);
    }
};

TEST_F(ResultadoCompetenciaTest, TheLoaderComputesOneCompetenceFromTheLedger) {
    // Any day of the month selects it: 20/07 here and 01/07 further down both load July. The
    // result is the number of documents written, 6.
    EXPECT_EQ(competencia::CarregaCompetencia(*DM->ADOConnection1, QDate(2025, 7, 20)), 6);
    // Fields follow the column list passed to linhas. 5001, for instance, reads order 3, 2 open, 1
    // paid, 1 overdue, 3 in total, 100.00 overdue out of 300.00. A null unit arrives as 0 through
    // the COALESCE.
    const QStringList esperado{
            u"0|7001|NORTE|0|EM DIA|clGreen|2|1|0|0|1|0.00|40.00"_s,
            u"1|5001|CENTRO|0|ATRASO LEVE|clYellow|3|2|1|1|3|100.00|300.00"_s,
            u"1|5002|CENTRO|UNIDADE UM|NÃO FATURADA|clSilver|1|0|0|0|0|0.00|0.00"_s,
            u"1|5003|NORTE|UNIDADE DOIS|QUITADA|clBlue|6|0|2|0|2|0.00|100.00"_s,
            u"1|5004|VALE|0|EM DIA|clGreen|2|1|0|0|1|0.00|30.00"_s,
            u"1|5006|NORTE|0|ATRASO MODERADO|$000080FF|4|2|0|2|2|150.00|150.00"_s,
    };
    db::Query q(DM->ADOConnection1);
    // D.id holds either an idVenda or an idDuplicata, and flVenda tells which. Each join tests
    // flVenda too, or a sale and a duplicata with equal ids would match each other's row; COALESCE
    // takes the code from the side that joined.
    q.SQL.setText(u"SELECT D.flVenda, COALESCE(V.cdVenda, X.cdDuplicata) AS cd, D.nmLoja, "
                  u"COALESCE(D.nmUnidade, '0') AS nmUnidade, "
                  "D.nmStatusAdimplencia, D.cdCor, D.nnOrdem, D.qtAbertas, D.qtPagas, "
                  "D.qtVencidas, D.qtTotalFaturas, "
                  "D.vlFaturasVencidas, D.vlTotal FROM dwResultadoCompetencia D "
                  "LEFT JOIN tbgVenda V ON D.flVenda = 1 AND V.idVenda = D.id "
                  "LEFT JOIN finDuplicata X ON D.flVenda = 0 AND X.idDuplicata = D.id "
                  "WHERE D.cdCompetencia = '07/2025' ORDER BY D.flVenda, cd"_s);
    q.Open();
    EXPECT_EQ(linhas(report::QueryDataSource(q),
                     {u"flVenda"_s, u"cd"_s, u"nmLoja"_s, u"nmUnidade"_s, u"nmStatusAdimplencia"_s,
                      u"cdCor"_s, u"nnOrdem"_s, u"qtAbertas"_s, u"qtPagas"_s, u"qtVencidas"_s,
                      u"qtTotalFaturas"_s, u"vlFaturasVencidas"_s, u"vlTotal"_s}),
              esperado);
    // Run again after a payment: the competence is replaced, not added to.
    exec(u"UPDATE tbgFatura SET dtPago = :d, vlPago = vlFatura WHERE idVenda = :v"_s,
         {{u"d"_s, QDateTime(QDate(2025, 7, 15), QTime(8, 0))}, {u"v"_s, s6}});
    EXPECT_EQ(competencia::CarregaCompetencia(*DM->ADOConnection1, QDate(2025, 7, 1)), 6);
    EXPECT_EQ(
            scalar(u"SELECT nmStatusAdimplencia FROM dwResultadoCompetencia WHERE flVenda = 1 AND id = :v"_s,
                   {{u"v"_s, s6}})
                    .toString(),
            u"QUITADA"_s);
    // No filter on the competence here: appended rows would give 12.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM dwResultadoCompetencia"_s).toInt(), 6);
}

TEST_F(ResultadoCompetenciaTest, ThreeLevelsOfTheVisibleStores) {
    TfrmImpResultadoCompetencia f;
    f.show();
    EXPECT_EQ(f.cmbCompetencia->count(), 0);
    // The reply is registered before the call because the message comes up inside Prepara.
    dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
    EXPECT_FALSE(f.Prepara()) << "no competence computed yet";
    EXPECT_EQ(f.medtCalcular->text(), u"06/2025"_s);
    f.medtCalcular->setText(u"07/2025"_s);
    f.btnCalcularClick();
    EXPECT_EQ(f.cmbCompetencia->currentText(), u"07/2025"_s);
    struct Caso {
        const char* nome;
        int loja;
        QStringList unidades;
        QStringList relatorio, lojas, resumo;
    };
    // VALE's 30.00 is in the table but not among the visible stores, so EM DIA shows only the
    // duplicata's 40.00. Detail rows go by store, unit and band order; the store rows drop the
    // unit, which puts NÃO FATURADA (1) ahead of ATRASO LEVE (3) in CENTRO.
    const Caso casos[] = {
            {"every visible store",
             0,
             {},
             {u"CENTRO|LOJA MATRIZ|ATRASO LEVE|1|2|1|1|100.00|300.00"_s,
              u"CENTRO|UNIDADE UM|NÃO FATURADA|1|0|0|0|0.00|0.00"_s,
              u"NORTE|LOJA MATRIZ|EM DIA|1|1|0|0|0.00|40.00"_s,
              u"NORTE|LOJA MATRIZ|ATRASO MODERADO|1|2|0|2|150.00|150.00"_s,
              u"NORTE|UNIDADE DOIS|QUITADA|1|0|2|0|0.00|100.00"_s},
             {u"CENTRO|NÃO FATURADA|1|0|0|0|0.00|0.00"_s,
              u"CENTRO|ATRASO LEVE|1|2|1|1|100.00|300.00"_s, u"NORTE|EM DIA|1|1|0|0|0.00|40.00"_s,
              u"NORTE|ATRASO MODERADO|1|2|0|2|150.00|150.00"_s,
              u"NORTE|QUITADA|1|0|2|0|0.00|100.00"_s},
             {u"|NÃO FATURADA|1|0|0|0|0.00|0.00"_s, u"|EM DIA|1|1|0|0|0.00|40.00"_s,
              u"|ATRASO LEVE|1|2|1|1|100.00|300.00"_s, u"|ATRASO MODERADO|1|2|0|2|150.00|150.00"_s,
              u"|QUITADA|1|0|2|0|0.00|100.00"_s}},
            {"only the rows without a unit",
             0,
             {u"- LOJA MATRIZ -"_s},
             {u"CENTRO|LOJA MATRIZ|ATRASO LEVE|1|2|1|1|100.00|300.00"_s,
              u"NORTE|LOJA MATRIZ|EM DIA|1|1|0|0|0.00|40.00"_s,
              u"NORTE|LOJA MATRIZ|ATRASO MODERADO|1|2|0|2|150.00|150.00"_s},
             {u"CENTRO|ATRASO LEVE|1|2|1|1|100.00|300.00"_s, u"NORTE|EM DIA|1|1|0|0|0.00|40.00"_s,
              u"NORTE|ATRASO MODERADO|1|2|0|2|150.00|150.00"_s},
             {u"|EM DIA|1|1|0|0|0.00|40.00"_s, u"|ATRASO LEVE|1|2|1|1|100.00|300.00"_s,
              u"|ATRASO MODERADO|1|2|0|2|150.00|150.00"_s}},
    };
    const QStringList valores{
            u"nmStatusAdimplencia"_s, u"qtVendasDuplicatas"_s, u"qtAbertas"_s, u"qtPagas"_s,
            u"qtVencidas"_s,          u"vlFaturasVencidas"_s,  u"vlTotal"_s};
    for (const Caso& k : casos) {
        // The form is shared by the cases, so the previous ticks must go first. With nothing
        // ticked the units are not filtered.
        f.Filtro->Unidades->MarcaTodos(false);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(report::QueryDataSource(*f.qryRelatorio),
                         QStringList{u"nmLoja"_s, u"nmUnidade"_s} + valores),
                  k.relatorio)
                << k.nome;
        EXPECT_EQ(linhas(report::QueryDataSource(*f.qryRelatorioLoja),
                         QStringList{u"nmLoja"_s} + valores),
                  k.lojas)
                << k.nome;
        QStringList resumo = linhas(report::QueryDataSource(*f.qryResumo), valores);
        // The summary has no store column; the leading bar stands for the empty name in the
        // expected rows.
        for (QString& r : resumo) r.prepend(u'|');
        EXPECT_EQ(resumo, k.resumo) << k.nome;
    }
    f.Filtro->Unidades->MarcaTodos(false);
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"Competencia"_s).toText(), u"07/2025"_s);
    // The export writes decimals with a comma; the 3 after the counts is the total of instalments,
    // which the column lists above leave out.
    ConfereExportacao(f.frxReport, u"Relatorio"_s,
                      {u"CENTRO"_s, u"LOJA MATRIZ"_s, u"ATRASO LEVE"_s, u"1"_s, u"2"_s, u"1"_s,
                       u"1"_s, u"3"_s, u"100,00"_s, u"300,00"_s});
}
