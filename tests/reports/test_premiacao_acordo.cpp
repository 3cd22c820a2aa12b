// The agreement recovery award: what each agreement's instalments paid in a
// period, written into the "PREMIAÇÃO ACORDOS" workbook.
#include "PremiacaoTest.h"
#include "platform/excel/Workbook.h"
#include "reports/premiacao/ufrmimpPremiacaoRecuperacaoAcordo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

// Holds three agreements that belong in the award and three that miss it for one reason each, so a
// condition dropped from the report's query shows up as an extra row. The helpers write the
// records directly, and the tests then work only through the form.
class PremiacaoAcordo : public PremiacaoTest {
protected:
    void SetUp() override {
        PremiacaoTest::SetUp();
        // The user is linked to both stores, and the expected rows and the store filter cover
        // agreements from the two of them.
        for (int l : {lojaGerente, lojaOutra})
            exec(u"INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"_s,
                 {{u"u"_s, Local->idUsuario}, {u"l"_s, l}});
        // The client must exist before the first call to venda, which reads this member for the
        // sale's person.
        cliente =
                scalar(u"INSERT INTO tbgPessoa (nmPessoa) VALUES ('CLIENTE ACORDO') RETURNING idPessoa"_s)
                        .toInt();
        // The period the form proposes: 01/03/2025 to 10/03/2025.
        const int a1 = acordo(venda(2001, lojaGerente), {}, 2, 1, em(5, 3), 300, 30, vendedorA);
        // Two of the three instalments fall between 01/03 and 10/03, so the recovered amount is 50
        // + 60 = 110 and the 70 of the 15th stays out. The discount is 30 on an original 300,
        // shown as 10,00.
        paga(a1, 50, em(2, 3));
        paga(a1, 60, em(9, 3));
        paga(a1, 70, em(15, 3));
        // This agreement is based on a duplicata instead of a sale, so its type, purchase date and
        // code in the workbook must come from this record.
        const int duplicata = scalar(u"INSERT INTO finDuplicata (cdDuplicata, idPessoa, idLoja, "
                                     u"dtEmissao, dtRegistro) "
                                     "VALUES (7001, :p, :l, :d, :d) RETURNING idDuplicata"_s,
                                     {{u"p"_s, cliente}, {u"l"_s, lojaOutra}, {u"d"_s, em(10, 1)}})
                                      .toInt();
        // A debt recorded as 0 has no discount share, and does not stop the report.
        paga(acordo({}, duplicata, 4, 2, em(6, 3), 0, 5, vendedorB), 40, em(3, 3));
        // The discount is left null here, and the workbook shows it as 0,00. That differs from the
        // agreement with an original amount of 0, whose discount cell stays blank.
        paga(acordo(venda(2003, lojaOutra), {}, 5, 1, em(7, 3), 200, {}, vendedorA), 25, em(4, 3));
        // The next three agreements are excluded in turn by their payment status 3, by their
        // agreement status 3, and by an instalment paid on 20/02, before the period.
        paga(acordo(venda(2004, lojaOutra), {}, 3, 1, em(7, 3), 100, 10, vendedorA), 10, em(4, 3));
        paga(acordo(venda(2005, lojaOutra), {}, 2, 3, em(7, 3), 100, 10, vendedorA), 10, em(4, 3));
        paga(acordo(venda(2006, lojaOutra), {}, 2, 1, em(7, 3), 100, 10, vendedorA), 10, em(20, 2));
    }

    // A bare sale without product lines or payments, enough for the report to read its code,
    // store, client and date. Within this class the name hides the longer venda used by the award
    // report's tests.
    int venda(int codigo, int idLoja) {
        return scalar(u"INSERT INTO tbgVenda (cdVenda, idLoja, idPessoa, dtVenda, dtRegistro) VALUES (:c, :l, :p, :d, :d) RETURNING idVenda"_s,
                      {{u"c"_s, codigo}, {u"l"_s, idLoja}, {u"p"_s, cliente}, {u"d"_s, em(15, 1)}})
                .toInt();
    }
    // The sale, the duplicata and the discount are QVariants so that an empty one can stand for no
    // value. Callers give either a sale or a duplicata. The two status numbers are neighbouring
    // ints, payment status first, and swapping them would compile.
    int acordo(QVariant idVenda, QVariant idDuplicata, int adimplencia, int status,
               const QDateTime& dia, double original, QVariant desconto, int funcionario) {
        return scalar(u"INSERT INTO finAcordo (idVenda, idDuplicata, idFuncionario, dtAcordo, "
                      u"dtRegistro, vlOriginal, vlDesconto, "
                      "idStatusAdimplencia, idStatusAcordo) VALUES (:v, :d, :f, :dt, :dt, :o, :ds, :a, :s) RETURNING idAcordo"_s,
                      {{u"v"_s, idVenda},
                       {u"d"_s, idDuplicata},
                       {u"f"_s, funcionario},
                       {u"dt"_s, dia},
                       {u"o"_s, original},
                       {u"ds"_s, desconto},
                       {u"a"_s, adimplencia},
                       {u"s"_s, status}})
                .toInt();
    }
    // An instalment needs two records: the invoice, with the same date and amount for due and
    // paid, and the link to its agreement. The id returned by the first insert is what the second
    // one refers to.
    void paga(int idAcordo, double valor, const QDateTime& dia) {
        const int fatura = scalar(u"INSERT INTO tbgFatura (cdReferencia, dtVencimento, vlFatura, "
                                  u"dtPago, vlPago, idAcordo) "
                                  "VALUES ('1/1', :d, :v, :d, :v, :a) RETURNING idFatura"_s,
                                  {{u"d"_s, dia}, {u"v"_s, valor}, {u"a"_s, idAcordo}})
                                   .toInt();
        exec(u"INSERT INTO finFaturaAcordo (idAcordo, idFatura) VALUES (:a, :f)"_s,
             {{u"a"_s, idAcordo}, {u"f"_s, fatura}});
    }
    // Requires exactly one match, so a misspelt name is reported instead of leaving the list
    // unticked and the filter off. The assertion leaves only this helper; the calling test goes
    // on.
    static void marca(TListaFiltro* lista, const QString& texto) {
        const auto achados = lista->clb->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << texto.toStdString();
        achados.first()->setCheckState(Qt::Checked);
    }
    // Data starts at row 6, below the headings in row 5, and runs over the same 11 columns.
    static QStringList linhas(const excel::Worksheet& s) {
        QStringList out;
        for (int r = 6; r <= s.lastRow(); ++r) {
            QStringList celulas;
            for (int c = 1; c <= 11; ++c) celulas << s.text(r, c);
            out << celulas.join(u'|');
        }
        return out;
    }

    int cliente = 0;
};

TEST_F(PremiacaoAcordo, EachAgreementWithWhatItsInstalmentsPaidInThePeriod) {
    TfrmimpPremiacaoRecuperacaoAcordo f;
    f.show();
    EXPECT_EQ(f.dtpIni->date(), QDate(2025, 3, 1));
    EXPECT_EQ(f.dtpFim->date(), QDate(2025, 3, 10));
    // Only the statuses that count for the award, and no "all" box there.
    EXPECT_EQ(f.clbStatuAcordo->clb->count(), 3);
    EXPECT_TRUE(f.clbStatuAcordo->chkTodos->isHidden());
    // MontaExcel is reached only if Prepara found agreements, the same order the other tests rely
    // on when they read the query after it.
    ASSERT_TRUE(f.Prepara());
    f.MontaExcel();
    const excel::Worksheet& s = f.Excel.sheet(0);
    EXPECT_EQ(s.text(1, 1), u"PREMIAÇÃO ACORDOS"_s);
    EXPECT_EQ(s.text(2, 1), u"Período De 01/03/2025 a 10/03/2025"_s);
    EXPECT_EQ(s.paperSize(), 9);
    QStringList cabecalho;
    for (int c = 1; c <= 11; ++c) cabecalho << s.text(5, c);
    EXPECT_EQ(cabecalho,
              (QStringList{u"Loja"_s, u"Cliente "_s, u"Tipo"_s, u"dt. Compra"_s, u"Cód. Compra"_s,
                           u"dt. Acordo"_s, u"vl. Original"_s, u"Desconto(%)"_s,
                           u"vl. Recuperado"_s, u"Executante"_s, u"Status Adimplência"_s}));
    EXPECT_EQ(
            linhas(s),
            (QStringList{
                    u"LOJA DO GIL|CLIENTE ACORDO|Venda|15/01/2025|2001|05/03/2025|R$ 300,00|10,00|R$ 110,00|ANA VENDEDORA|INADIMPLENTE"_s,
                    u"LOJA OUTRA|CLIENTE ACORDO|Duplicata|10/01/2025|7001|06/03/2025|R$ 0,00||R$ 40,00|BIA VENDEDORA|ATRASO LEVE"_s,
                    u"LOJA OUTRA|CLIENTE ACORDO|Venda|15/01/2025|2003|07/03/2025|R$ 200,00|0,00|R$ 25,00|ANA VENDEDORA|ATRASO MODERADO"_s}));
}

// Each case ticks one entry in one list and leaves the other two untouched. An unticked list must
// not restrict anything, otherwise no case would return its agreement.
TEST_F(PremiacaoAcordo, TheTickedListsNarrowTheAgreements) {
    struct Caso {
        const char* nome;
        QString loja, executante, status;
        QStringList codigos;
    };
    const Caso casos[] = {
            {"a store", u"LOJA DO GIL"_s, QString(), QString(), {u"2001"_s}},
            {"an employee", QString(), u"bia - BIA VENDEDORA"_s, QString(), {u"7001"_s}},
            {"a status", QString(), QString(), u"ATRASO MODERADO"_s, {u"2003"_s}},
    };
    for (const Caso& c : casos) {
        TfrmimpPremiacaoRecuperacaoAcordo f;
        f.show();
        if (!c.loja.isEmpty()) marca(f.clbLojas, c.loja);
        if (!c.executante.isEmpty()) marca(f.clbVendedor, c.executante);
        if (!c.status.isEmpty()) marca(f.clbStatuAcordo, c.status);
        ASSERT_TRUE(f.Prepara()) << c.nome;
        QStringList codigos;
        // The cd field carries the sale's code or the duplicata's, whichever the agreement is
        // based on, which is why 7001 can appear beside the sale codes.
        for (f.qryRelatorio->First(); !f.qryRelatorio->Eof(); f.qryRelatorio->Next())
            codigos << f.qryRelatorio->FieldByName(u"cd"_s).AsString();
        EXPECT_EQ(codigos, c.codigos) << c.nome;
    }
}

// The fixture's instalments are all paid in 2025, so January 2024 is a valid period without data.
// Prepara must return false and report it with the error icon.
TEST_F(PremiacaoAcordo, NothingPaidInThePeriodSaysSo) {
    TfrmimpPremiacaoRecuperacaoAcordo f;
    f.show();
    f.dtpIni->setDate(QDate(2024, 1, 1));
    f.dtpFim->setDate(QDate(2024, 1, 31));
    dialogs->answer(mrOk, u"Não Há dados Para Montar"_s);
    EXPECT_FALSE(f.Prepara());
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
}
