// The processed-boletos report: occurrences of the user's stores only, the
// usual occurrences ticked at start, the "mark all" boxes, the optional
// periods, and a boleto counted once in the summaries however many
// occurrences it had.
#include "BoletoTest.h"
#include "banking/relatorios/ufrmImpBoletosProcessados.h"
#include "core/ModalResult.h"
#include "platform/db/Currency.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Checks the report form by inserting rows, opening it, setting its filters and calling
// MontaRelatorio, then reading the queries that call leaves filled. SetUp links the logged-in user
// to loja but not to alheia, and creates the account and return file whose ids boleto and
// ocorrencia write into their rows, so both helpers depend on it having run. Because the filters
// stay on the form between calls, the later steps of a test start from whatever the earlier ones
// left ticked or typed.
class BoletosProcessados : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone, so without
        // this check the inserts below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        Local->dtServidor = Agora;
        logaCom({100000250}, QStringLiteral("FINANCEIRO"));
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
        idConta = conta(2, 0);
        alheia = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (88, 'LOJA "
                                       "ALHEIA') RETURNING idLoja"))
                         .toInt();
        arquivo = scalar(QStringLiteral(
                                 "INSERT INTO finArquivoRetorno (idBanco, idContaBancaria, dsHash, "
                                 "idUsuario, dtGeracao, dtProcessamento) "
                                 "VALUES (2, :c, 'abc', :u, :d, :d) RETURNING idArquivoRetorno"),
                         {{QStringLiteral("c"), idConta},
                          {QStringLiteral("u"), Local->idUsuario},
                          {QStringLiteral("d"), Agora}})
                          .toInt();
    }

    // Creates a new fatura on each call, so two boletos never share one. nosso is stored both as a
    // number and as text, and idLoja becomes the issuing store, which the tests use to put a
    // boleto inside or outside the user's reach.
    int boleto(int idLoja, qint64 nosso) {
        const int f = fatura(QDate(2025, 3, 20), QStringLiteral("120.00"));
        return scalar(QStringLiteral("INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, "
                                     "nnNossoNumero, dsNossoNumero, dtEmissao, idLojaEmite) "
                                     "VALUES (:f, :c, 2, :n, :ds, :d, :l) RETURNING idBoleto"),
                      {{QStringLiteral("f"), f},
                       {QStringLiteral("c"), idConta},
                       {QStringLiteral("n"), nosso},
                       {QStringLiteral("ds"), QString::number(nosso)},
                       {QStringLiteral("d"), Agora},
                       {QStringLiteral("l"), idLoja}})
                .toInt();
    }

    // May be called several times for one boleto, giving it several occurrences in the same return
    // file. The amounts travel as text, so no binary rounding happens before they reach the
    // database.
    void ocorrencia(int idBoleto, const char* codigo, const char* liquido, const char* tarifa) {
        exec(QStringLiteral("INSERT INTO finBoletoArquivoRetorno (idBoleto, idArquivoRetorno, "
                            "cdMovimento, dtCredito, vlLiquido, vlTarifa) "
                            "VALUES (:b, :a, :c, :d, :l, :t)"),
             {{QStringLiteral("b"), idBoleto},
              {QStringLiteral("a"), arquivo},
              {QStringLiteral("c"), QString::fromUtf8(codigo)},
              {QStringLiteral("d"), Agora},
              {QStringLiteral("l"), QString::fromUtf8(liquido)},
              {QStringLiteral("t"), QString::fromUtf8(tarifa)}});
    }

    // The cast is needed because reading moves the cursor, which is left at the end: callers must
    // call First() before reading again. Sorting makes the comparison independent of row order,
    // while duplicates are kept, so a row returned twice still fails the test.
    static QStringList codigos(const db::Query& q) {
        QStringList out;
        db::Query& m = const_cast<db::Query&>(q);
        for (m.First(); !m.Eof(); m.Next())
            out << m.FieldByName(QStringLiteral("cdMovimento")).AsString();
        out.sort();
        return out;
    }

    int idConta = 0, alheia = 0, arquivo = 0;
};

TEST_F(BoletosProcessados, TheUsersStoresOccurrencesWithTheSettlementsTickedAtStart) {
    const int nosso = boleto(loja, 1001);
    ocorrencia(nosso, "02", "0", "1.50");
    ocorrencia(nosso, "06", "118.50", "1.50");
    ocorrencia(nosso, "99", "0", "0");
    // Same code and amounts as the settlement above: if this store leaked in, "06" would appear
    // twice and the totals below would grow.
    const int dela = boleto(alheia, 1002);
    ocorrencia(dela, "06", "118.50", "1.50");

    TfrmImpBoletosProcessados f;
    f.show();
    // The item text begins with the two-character occurrence code, which is how the boxes are
    // identified here.
    QStringList marcadas;
    for (int i = 0; i < f.clbOcorrencia->clb->count(); ++i)
        if (f.clbOcorrencia->clb->item(i)->checkState() == Qt::Checked)
            marcadas << f.clbOcorrencia->clb->item(i)->text().left(2);
    EXPECT_TRUE(marcadas.contains(QStringLiteral("06")));
    EXPECT_TRUE(marcadas.contains(QStringLiteral("28")));
    EXPECT_FALSE(marcadas.contains(QStringLiteral("02")));

    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(codigos(f.qryBoletosProcessados), QStringList{QStringLiteral("06")});

    // Every occurrence unticked: all of the user's store, the unknown code with no description.
    f.clbOcorrencia->chkTodos->click();
    // The first click ticks the whole list and the second clears it. An empty selection means no
    // filter on the occurrence, not an empty report.
    f.clbOcorrencia->chkTodos->click();
    ASSERT_TRUE(f.clbOcorrencia->Selecao().Vazia());
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(codigos(f.qryBoletosProcessados),
              (QStringList{QStringLiteral("02"), QStringLiteral("06"), QStringLiteral("99")}));
    for (f.qryBoletosProcessados.First(); !f.qryBoletosProcessados.Eof();
         f.qryBoletosProcessados.Next())
        if (f.qryBoletosProcessados.FieldByName(QStringLiteral("cdMovimento")).AsString() ==
            QLatin1String("99"))
            EXPECT_TRUE(f.qryBoletosProcessados.FieldByName(QStringLiteral("dsOcorrencia"))
                                .AsString()
                                .isEmpty());
    // Three occurrences of one boleto: the count stays 1, the paid total is 0 + 118.50 + 0 =
    // 118.50 and the fees are 1.50 + 1.50 + 0 = 3.00.
    ASSERT_EQ(f.qryResumo.RecordCount(), 1);
    EXPECT_EQ(f.qryResumo.FieldByName(QStringLiteral("QtdBoleto")).AsInteger(), 1);
    EXPECT_EQ(f.qryResumo.FieldByName(QStringLiteral("vlPagoTotal")).AsCurrency().roundedToCents(),
              Currency::fromDouble(118.5));
    EXPECT_EQ(
            f.qryResumo.FieldByName(QStringLiteral("vlTarifaTotal")).AsCurrency().roundedToCents(),
            Currency::fromDouble(3));
    ASSERT_EQ(f.qryResumoLojaEmite.RecordCount(), 1);
    EXPECT_EQ(f.qryResumoLojaEmite.FieldByName(QStringLiteral("nmLojaEmite")).AsString(),
              QStringLiteral("LOJA BOLETO"));

    // The "mark all" boxes tick their lists.
    for (TListaFiltro* l : {f.clbLoja, f.clbLojaPaga}) {
        l->chkTodos->click();
        EXPECT_FALSE(l->Selecao().Vazia()) << l->objectName().toStdString();
        EXPECT_TRUE(l->Selecao().Todos);
    }

    // A sale code is a value, never SQL.
    f.clbLoja->chkTodos->click();
    // These second clicks clear both store lists, leaving the sale code as the sole filter set by
    // the test.
    f.clbLojaPaga->chkTodos->click();
    // Pasted into the SQL this text would be true for every row; bound as a value it matches no
    // sale, hence zero rows.
    f.edtcdVenda->setText(QStringLiteral("1 OR 1=1"));
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(f.qryBoletosProcessados.RecordCount(), 0);
    f.edtcdVenda->setText(scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                                 {{QStringLiteral("v"), venda}})
                                  .toString());
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(f.qryBoletosProcessados.RecordCount(), 3);

    // The handler has to be registered before the click, since the preview is modal. It closes the
    // preview at once, and verifyConsumed then proves it was really opened.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    dialogs->verifyConsumed();
    EXPECT_GT(f.frxReport.document().pages.size(), 0u);
}

TEST_F(BoletosProcessados, ATickedPeriodNeedsBothDatesAndFiltersItsOwnColumn) {
    const int b = boleto(loja, 2001);
    ocorrencia(b, "06", "50", "1");
    TfrmImpBoletosProcessados f;
    f.show();
    EXPECT_FALSE(f.EdtDtCreditoIni->isEnabled());
    f.ChbDataCredito->setChecked(true);
    EXPECT_TRUE(f.EdtDtCreditoIni->isEnabled());
    EXPECT_EQ(f.EdtDtCreditoIni->text(), QStringLiteral("10/03/2025"));
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(f.qryBoletosProcessados.RecordCount(), 1);

    // The row is credited at Agora, so moving the period to 11 and 12 March must drop it.
    f.EdtDtCreditoIni->setText(QStringLiteral("11/03/2025"));
    f.EdtDtCreditoFim->setText(QStringLiteral("12/03/2025"));
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(f.qryBoletosProcessados.RecordCount(), 0);

    f.ChbDataPagamentoFatura->setChecked(true);
    // With the box ticked and the end date empty, MontaRelatorio must warn, return false and put
    // the focus on the empty field, so the user lands where the date is missing.
    f.EdtDtPagamentoFimFatura->clear();
    dialogs->answer(mrOk, QStringLiteral("Digite uma data Final"));
    EXPECT_FALSE(f.MontaRelatorio());
    dialogs->verifyConsumed();
    EXPECT_EQ(f.focusWidget(), f.EdtDtPagamentoFimFatura);
}

} // namespace
