// The revenue of two periods side by side, and its workbook.
#include "RelatoriosTest.h"
#include "platform/excel/Workbook.h"
#include "platform/report/DataSource.h"
#include "reports/ufrmImpAnaliseResultadoReceita.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// Adds card and debit forms, a fee and instalments to the sales of the base fixture, then runs the
// revenue form on them. The base SetUp must run first, because the new rows refer to s1, s2, s6
// and duplicata. A test makes its form, sets the periods, ticks filters if it needs them and
// compares the text from resultado().
class AnaliseReceitaTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        // Both card forms have type 3 and are reported under that type's name, whereas the last
        // form appears under its own.
        visa = forma(u"VISA TESTE"_s, 3, false);
        master = forma(u"MASTER TESTE"_s, 3, false);
        debito = forma(u"DEBITO TESTE"_s, 4, true);
        outra = forma(u"OUTRA TESTE"_s, 16, false);
        exec(u"INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) VALUES (:f, 3, 6)"_s,
             {{u"f"_s, visa}});
        // 5001: three instalments of 100.00 by card, a fee of 6 % for three,
        // the first paid in June, the second in July; the sale has two
        // payment lines of that card.
        linha(s1, visa, QDate(2025, 6, 1));
        linha(s1, visa, QDate(2025, 6, 1));
        parcela(s1, {}, visa, 100, QDate(2025, 6, 10));
        parcela(s1, {}, visa, 100, QDate(2025, 7, 10));
        parcela(s1, {}, visa, 100, {});
        // 5002: debit paid at once, recorded in two lines in July, paid in August.
        linha(s2, debito, QDate(2025, 7, 5));
        linha(s2, debito, QDate(2025, 7, 6));
        parcela(s2, {}, debito, 200, QDate(2025, 8, 5));
        // 5006 (NORTE): one instalment by the other card in July, no fee for one.
        parcela(s6, {}, master, 150, QDate(2025, 7, 20));
        // The duplicata (NORTE): a method of the type "99" in June.
        parcela({}, duplicata, outra, 50, QDate(2025, 6, 15));
    }
    int forma(const QString& nome, int tipo, bool avista) {
        return scalar(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, idTipoForma, "
                      u"flParcelamentoAvista) "
                      "VALUES (:n, 1, :t, :a) RETURNING idFormaPagamento"_s,
                      {{u"n"_s, nome}, {u"t"_s, tipo}, {u"a"_s, avista ? 1 : 0}})
                .toInt();
    }
    // The amount of 10 is a filler: the expected revenue comes from the instalments that parcela()
    // writes. The date matters for debit, which counts in July, when its lines were recorded,
    // although it was paid in August.
    void linha(int venda, int forma, const QDate& dia) {
        exec(u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, vlParcela, dtRegistro) VALUES (:v, :f, 1, 10, :d)"_s,
             {{u"v"_s, venda}, {u"f"_s, forma}, {u"d"_s, QDateTime(dia, QTime(9, 0))}});
    }
    // An invalid pago leaves the instalment open, with payment date and amount NULL. The due date
    // is 1 June for every instalment, so it can't explain why one falls in a given period.
    void parcela(QVariant venda, QVariant dup, int forma, double valor, const QDate& pago) {
        exec(u"INSERT INTO tbgFatura (idVenda, idDuplicata, idFormaPagamento, cdReferencia, "
             u"dtVencimento, vlFatura, dtPago, vlPago) "
             "VALUES (:v, :d, :f, '1/3', :vc, :vl, :dp, :vp)"_s,
             {{u"v"_s, venda},
              {u"d"_s, dup},
              {u"f"_s, forma},
              {u"vc"_s, QDateTime(QDate(2025, 6, 1), QTime(0, 0))},
              {u"vl"_s, valor},
              {u"dp"_s, pago.isValid() ? QVariant(QDateTime(pago, QTime(11, 0))) : QVariant()},
              {u"vp"_s, pago.isValid() ? QVariant(valor) : QVariant()}});
    }
    // The periods are typed after show(), because the fields hold default periods once the form is
    // open.
    void junhoJulho(TfrmImpAnaliseResultadoReceita& f) {
        f.show();
        f.edtPeriodo1->setText(u"06/2025"_s);
        f.edtPeriodo2->setText(u"07/2025"_s);
    }
    // Prepara() has to accept the periods before MontaRelatorio() fills qryRelatorio. Each period
    // has four columns, the last being the amount paid less the fee: 100.00 - 6.00 = 94.00.
    QStringList resultado(TfrmImpAnaliseResultadoReceita& f) {
        EXPECT_TRUE(f.Prepara());
        f.MontaRelatorio();
        return linhas(report::QueryDataSource(*f.qryRelatorio),
                      {u"nmLoja"_s, u"dsFormaPagamento"_s, u"vlFaturaP1"_s, u"vlPagoP1"_s,
                       u"vlReterP1"_s, u"vlSubTotalP1"_s, u"vlFaturaP2"_s, u"vlPagoP2"_s,
                       u"vlReterP2"_s, u"vlSubTotalP2"_s});
    }
    int visa = 0, master = 0, debito = 0, outra = 0;
};

TEST_F(AnaliseReceitaTest, TwoMonthsSideBySide) {
    struct Caso {
        const char* nome;
        QStringList lojas, formas;
        QStringList linhas;
    };
    const QString credito =
            u"CENTRO|CARTÃO DE CRÉDITO|100.00|100.00|6.00|94.00|100.00|100.00|6.00|94.00"_s;
    // The first period has no debit revenue and its four columns are NULL, hence empty. In the
    // second the fee is 0.00, because there is revenue but no fee row for this form.
    const QString debitoCentro = u"CENTRO|CARTÃO DE DÉBITO|||||200.00|200.00|0.00|200.00"_s;
    const QString creditoNorte = u"NORTE|CARTÃO DE CRÉDITO|||||150.00|150.00|0.00|150.00"_s;
    const QString outraNorte = u"NORTE|OUTRA TESTE|50.00|50.00|0.00|50.00||||"_s;
    const Caso casos[] = {
            {"every store: each instalment once, however many lines its method has",
             {},
             {},
             {credito, debitoCentro, creditoNorte, outraNorte}},
            {"a store", {u"NORTE"_s}, {}, {creditoNorte, outraNorte}},
            {"two methods of one type share a row",
             {},
             {u"MASTER TESTE"_s, u"VISA TESTE"_s},
             {credito, creditoNorte}},
    };
    for (const Caso& k : casos) {
        // A new form for each case keeps the ticks of one case out of the next.
        TfrmImpAnaliseResultadoReceita f;
        junhoJulho(f);
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        for (const QString& m : k.formas) marca(f.clbFormaPagamento, m);
        EXPECT_EQ(resultado(f), k.linhas) << k.nome;
    }
}

// The fee is that of the document's live plan: an instalment an agreement
// replaced is no longer part of it.
TEST_F(AnaliseReceitaTest, AReplacedInstalmentLeavesThePlanAndTheFeeStays) {
    struct Caso {
        const char* nome;
        const char* marca;
        QString linha;
    };
    const Caso casos[] = {
            {"an open instalment replaced by an agreement", "flExcluida = 1",
             u"CENTRO|CARTÃO DE CRÉDITO|100.00|100.00|6.00|94.00|100.00|100.00|6.00|94.00"_s},
    };
    for (const Caso& k : casos) {
        // A fourth card instalment of 5001, no longer live.
        parcela(s1, {}, visa, 100, {});
        // MAX(idFatura) finds the instalment inserted just above, so the insert must come first.
        // Visa has a fee row for three instalments only; were this fourth one counted, that row
        // would no longer fit and the expected 6.00 would be lost.
        exec(u"UPDATE tbgFatura SET "_s + QString::fromLatin1(k.marca) +
                     u" WHERE idFatura = (SELECT MAX(idFatura) FROM tbgFatura WHERE idVenda = :v)"_s,
             {{u"v"_s, s1}});
        TfrmImpAnaliseResultadoReceita f;
        junhoJulho(f);
        marca(f.clbFormaPagamento, u"VISA TESTE"_s);
        EXPECT_EQ(resultado(f), QStringList{k.linha}) << k.nome;
    }
}

TEST_F(AnaliseReceitaTest, YearlyAndThePeriodChecks) {
    TfrmImpAnaliseResultadoReceita f;
    f.show();
    // The defaults come from the server's month, July 2025, and the same month a year before.
    // Changing the type below rewrites both fields as years.
    EXPECT_EQ(f.edtPeriodo1->text(), u"07/2024"_s);
    EXPECT_EQ(f.edtPeriodo2->text(), u"07/2025"_s);
    f.cbbTipo->setCurrentIndex(TfrmImpAnaliseResultadoReceita::Anual);
    EXPECT_EQ(f.edtPeriodo1->text(), u"2024"_s);
    EXPECT_EQ(f.edtPeriodo2->text(), u"2025"_s);
    // Both paid card instalments now fall in the second period: 200.00 at 6 % gives 12.00, leaving
    // 188.00. The open third one adds no revenue but still makes it a plan of three. Nothing was
    // paid in 2024, so the first period is empty.
    EXPECT_EQ(resultado(f),
              (QStringList{u"CENTRO|CARTÃO DE CRÉDITO|||||200.00|200.00|12.00|188.00"_s,
                           u"CENTRO|CARTÃO DE DÉBITO|||||200.00|200.00|0.00|200.00"_s,
                           u"NORTE|CARTÃO DE CRÉDITO|||||150.00|150.00|0.00|150.00"_s,
                           u"NORTE|OUTRA TESTE|||||50.00|50.00|0.00|50.00"_s}));
    EXPECT_EQ(f.P2.Inicio, QDate(2025, 1, 1));
    EXPECT_EQ(f.P2.Fim, QDate(2025, 12, 31));
    f.cbbTipo->setCurrentIndex(TfrmImpAnaliseResultadoReceita::Mensal);
    f.edtPeriodo1->setText(u"13/2025"_s);
    // The answer is prepared before the call, because the message appears while Prepara() is
    // running.
    dialogs->answer(mrOk, u"A data do 1º Período é Invalida"_s);
    EXPECT_FALSE(f.Prepara());
    // The first period is made valid again so that the check reaches the second.
    f.edtPeriodo1->setText(u"06/2025"_s);
    f.edtPeriodo2->setText(u"  /    "_s);
    dialogs->answer(mrOk, u"A data do 2º Período é Invalida"_s);
    EXPECT_FALSE(f.Prepara());
}

TEST_F(AnaliseReceitaTest, WorkbookBlocksPerStoreWithSumFormulas) {
    TfrmImpAnaliseResultadoReceita f;
    junhoJulho(f);
    QString aberto;
    // The opener records the path and reports success instead of starting a program. It holds a
    // reference to the local variable aberto, so it is removed right after the click.
    excel::setFileOpener([&aberto](const QString& p) {
        aberto = p;
        return true;
    });
    f.btnExcelClick();
    excel::setFileOpener({});
    EXPECT_FALSE(aberto.isEmpty());
    const excel::Worksheet& s = f.Excel.sheet(0);
    EXPECT_EQ(s.value(1, 1).toString(), u"ANÁLISE RESULTADO MENSAL"_s);
    EXPECT_EQ(s.value(2, 1).toString(), u"P1: 06/2025"_s);
    EXPECT_EQ(s.value(3, 1).toString(), u"P2: 07/2025"_s);
    // Rows and columns count from 1. Column 1 has the name, 2 to 5 the first period, 6 is a blank
    // gap and 7 to 10 the second period. A store block takes a title, a heading, its rows and a
    // total, followed by one empty row: CENTRO ends at 10, so NORTE starts at 12.
    struct Celula {
        int linha, coluna;
        QString texto;
    };
    // CENTRO: title 6, heading 7, rows 8-9, totals 10; NORTE from 12.
    const Celula celulas[] = {
            {6, 1, u"CENTRO"_s},           {7, 1, u"Forma De Pagamento"_s},
            {7, 4, u"Total Réter (P1)"_s}, {8, 1, u"CARTÃO DE CRÉDITO"_s},
            {9, 1, u"CARTÃO DE DÉBITO"_s}, {9, 2, u"R$ 0,00"_s},
            {9, 10, u"R$ 200,00"_s},       {10, 1, u"TOTAIS"_s},
            {10, 2, u"=SUM(B8:B9)"_s},     {10, 5, u"=SUM(E8:E9)"_s},
            {10, 6, u"     "_s},           {10, 10, u"=SUM(J8:J9)"_s},
            {12, 1, u"NORTE"_s},           {14, 1, u"CARTÃO DE CRÉDITO"_s},
            {15, 1, u"OUTRA TESTE"_s},     {16, 4, u"=SUM(D14:D15)"_s},
            {16, 7, u"=SUM(G14:G15)"_s},
    };
    // The debit's first period, empty in the query, is shown as R$ 0,00 in the sheet. Each SUM
    // covers only the rows of its own store.
    for (const Celula& c : celulas)
        EXPECT_EQ(s.text(c.linha, c.coluna), c.texto) << c.linha << "," << c.coluna;
    EXPECT_TRUE(s.merges().contains(excel::Range{6, 1, 6, 10}));
    // The total of NORTE is the last row: 12 for the title, 13 for the heading, 14 and 15 for the
    // forms, 16 for the total, with no grand total below.
    EXPECT_EQ(s.lastRow(), 16);
}
