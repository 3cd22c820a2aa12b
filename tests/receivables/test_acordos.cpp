// Debt agreements through their forms: discount caps by the rights held (also
// after "Outra Venda" and where the agreement is written), new instalments
// to the cent, a save that writes all or nothing, due-date agreements,
// viewing and cancelling, and the agreements report's datasets.
#include "RecebiveisTest.h"
#include "core/ModalResult.h"
#include "database/procedures/fin/DescontoAcordo.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/agreements/Acordos.h"
#include "receivables/agreements/ufrmAcordo.h"
#include "receivables/agreements/ufrmAcordoVencimento.h"
#include "receivables/agreements/ufrmImpAcordosRealizados.h"
#include "receivables/agreements/ufrmVisualizaAcordo.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"
#include "tests/platform/report/ReportTestUtil.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace recebiveis {
namespace {

// Drives the agreement forms as a user would and also calls the writing functions directly, to
// check that the database refuses what the form refuses. Forms are modal in places, so a test
// queues the answers in dialogs before the action that raises them, and verifyConsumed fails it
// when an expected message did not appear.
class Acordos : public RecebiveisTest {
protected:
    void SetUp() override {
        RecebiveisTest::SetUp();
        if (HasFatalFailure()) return;
        // loja exists only after the parent's SetUp, and logaNaLoja needs it for the user's shop
        // link. The empty list logs in without any operation, so tests that need a right log in
        // again.
        Local->idLoja = loja;
        logaNaLoja({});
    }

    // A sale with open instalments of these values, due on 10/04/2026 on (no interest).
    int vendaAberta(const QList<const char*>& valores, const QDate& primeiro = QDate(2026, 4, 10)) {
        const int v = venda();
        int i = 0;
        for (const char* vl : valores) {
            // References run "1/2", "2/2". Due dates are counted from the first one, so 10/04 is
            // followed by 10/05.
            fatura(v, 0, QStringLiteral("%1/%2").arg(i + 1).arg(valores.size()),
                   primeiro.addMonths(i), QString::fromLatin1(vl));
            ++i;
        }
        return v;
    }

    // Logs in with just these operations and links the user to the shop, without which the
    // agreement view and report would find nothing of it. The login name matches the one the
    // fixture's postings use.
    void logaNaLoja(const QList<int>& codigos) {
        logaCom(codigos);
        Local->nmLogin = QStringLiteral("caixa1");
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
    }

    // The lookup answers with this sale.
    void escolheVenda(int idVenda) {
        const int cd = scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                              {{QStringLiteral("v"), idVenda}})
                               .toInt();
        // Stands in for the user's pick by filling the fields the caller reads after mrOk. It must
        // be registered before the lookup opens, which happens in show() on a form without a
        // preset sale or in btnOutraContratoClick. The cast relies on the dialog name given here.
        dialogs->onModal(QStringLiteral("frmLocalizaVendaDuplicata"), [idVenda, cd](QDialog& d) {
            auto& f = static_cast<TfrmLocalizaVendaDuplicata&>(d);
            f.flVenda = true;
            f.ChaveID = idVenda;
            f.ChaveCD = cd;
            return static_cast<int>(mrOk);
        });
    }

    // An agreement form over a preset sale, shown.
    std::unique_ptr<TfrmAcordo> formAcordo(int idVenda) {
        auto f = std::make_unique<TfrmAcordo>();
        // Set before show(), so the form loads this sale at once and no lookup answer has to be
        // queued.
        f->flCadVenda = true;
        f->flVenda = true;
        f->idVenda = idVenda;
        f->show();
        return f;
    }

    // Writes the number with a decimal comma, 15.01 as "15,01", and calls MostraValor by hand
    // because no focus change happens in the test.
    static void digita(TFloatEdt* e, double v) {
        e->setText(QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
        e->MostraValor();
    }

    // Adds one entry in the order a user would: the method first, with its change handler called
    // by hand, then value, number of instalments and first due date, and last the button. A
    // refused entry leaves the simulation list unchanged, so tests count its lines afterwards.
    static void entrada(TfrmAcordo& f, int forma, double valor, int parcelas, const QDate& venc) {
        f.cmbFormaPagamento->setCurrentIndex(f.cmbFormaPagamento->findData(forma));
        f.cmbFormaPagamentoChange();
        digita(f.fedtVlForma, valor);
        f.iedtQtParcelas->setValor(parcelas);
        f.dtpPrimeiroVencimento->setDate(venc);
        f.btnIncluirParcelaClick();
    }

    // Picks the logged-in user as the employee responsible for the agreement.
    static void funcionario(QComboBox* cmb) {
        cmb->setCurrentIndex(cmb->findData(Local->idUsuario));
    }

    int conta(const QString& sql, Binds b = {}) { return scalar(sql, b).toInt(); }
};

// Checks SimulaAcordo alone, without form or database rows: numbering, due dates and the split of
// each entry.
TEST_F(Acordos, NewInstalmentsAreNumberedAcrossEntriesAndSplitToTheCent) {
    struct Caso {
        const char* nome;
        QList<EntradaAcordo> entradas;
        QStringList refs, vencimentos, valores;
    };
    const auto e = [](const char* vl, int n, const QDate& d) {
        EntradaAcordo x;
        Currency::parse(QString::fromLatin1(vl), x.vlForma);
        x.qtForma = n;
        x.dtVencimento = d;
        return x;
    };
    // 100.00 in three leaves one cent over, and the first instalment takes it: 33.34 + 33.33 +
    // 33.33. From 31/01 the dates go to 28/02 and back to 31/03, because months are counted from
    // the first date and not from the previous one. Two entries of 1 and 2 instalments share one
    // numbering up to 03, while each entry keeps its own dates and its own split.
    const Caso casos[] = {
            {"100 in three",
             {e("100.00", 3, QDate(2026, 4, 10))},
             {"01/03", "02/03", "03/03"},
             {"2026-04-10", "2026-05-10", "2026-06-10"},
             {"33.34", "33.33", "33.33"}},
            {"end of month",
             {e("30.00", 3, QDate(2026, 1, 31))},
             {"01/03", "02/03", "03/03"},
             {"2026-01-31", "2026-02-28", "2026-03-31"},
             {"10.00", "10.00", "10.00"}},
            {"two entries",
             {e("50.00", 1, QDate(2026, 4, 1)), e("20.00", 2, QDate(2026, 5, 1))},
             {"01/03", "02/03", "03/03"},
             {"2026-04-01", "2026-05-01", "2026-06-01"},
             {"50.00", "10.00", "10.00"}},
    };
    for (const Caso& c : casos) {
        const QList<ParcelaSimulada> s = SimulaAcordo(c.entradas);
        // Fatal, because the loop below indexes the expected lists by the simulated position.
        ASSERT_EQ(s.size(), c.refs.size()) << c.nome;
        for (int i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].cdReferencia, c.refs[i]) << c.nome;
            EXPECT_EQ(s[i].dtVencimento.toString(Qt::ISODate), c.vencimentos[i]) << c.nome;
            EXPECT_EQ(s[i].vlFatura.toPlainString(2), c.valores[i]) << c.nome;
        }
    }
    // The reference is padded to the width of the total: 120 instalments need three digits, while
    // three still print with two, as 01/03 above.
    const QList<ParcelaSimulada> longa = SimulaAcordo({e("1200.00", 120, QDate(2026, 4, 1))});
    EXPECT_EQ(longa.first().cdReferencia, QStringLiteral("001/120"));
    EXPECT_EQ(longa.last().cdReferencia, QStringLiteral("120/120"));
}

// Runs each case twice, first by typing the discount in the form and then by calling
// GravaAcordoValor as a client that skips the form would.
TEST_F(Acordos, DiscountCapsFollowTheRightsHeldInTheFormAndWhereTheAgreementIsWritten) {
    struct Caso {
        const char* nome;
        QList<int> codigos;
        QList<int> negados;
        double desconto;    // on a total of 100.00
        const char* recusa; // null: accepted
    };
    // A cap is inclusive: 15 passes and 15.01 does not. With several caps held the smallest
    // applies, so 20 is refused under 75% and 15%. A denial takes its grant away: with the whole
    // total denied and 25% held, 30 is measured against 25%.
    const Caso casos[] = {
            {"no cap held", {}, {}, 5, "Você não é autorizado a liberar descontos!"},
            {"15% at the cap", {OpDescontoAcordo15}, {}, 15, nullptr},
            {"15% above",
             {OpDescontoAcordo15},
             {},
             15.01,
             "O valor do desconto não deve exceder 15% do valor total!"},
            {"75% and 15%: the smaller wins",
             {OpDescontoAcordo75, OpDescontoAcordo15},
             {},
             20,
             "O valor do desconto não deve exceder 15% do valor total!"},
            {"50%", {OpDescontoAcordo50}, {}, 50, nullptr},
            {"75% above",
             {OpDescontoAcordo75},
             {},
             76,
             "O valor do desconto não deve exceder 75% do valor total!"},
            {"whole total", {OpDescontoAcordoTotal}, {}, 100, nullptr},
            {"above the total",
             {OpDescontoAcordoTotal},
             {},
             100.01,
             "Verifique o valor correto do desconto!"},
            {"whole total denied",
             {OpDescontoAcordoTotal, OpDescontoAcordo25},
             {OpDescontoAcordoTotal},
             30,
             "O valor do desconto não deve exceder 25% do valor total!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        logaNaLoja(c.codigos);
        // Denials are added after the login and live only in the client's memory.
        for (int n : c.negados) Local->Negacoes.Add(QString::number(n));
        // The two instalments add up to 100.00, so a discount in money is also its percentage.
        const int v = vendaAberta({"60.00", "40.00"});
        auto f = formAcordo(v);
        ASSERT_EQ(f->edtVlNegociar->Valor(), 100.0);
        // Queued before typing, because the message appears while the value is being taken.
        if (c.recusa) dialogs->answer(mrOk, QString::fromUtf8(c.recusa));
        digita(f->fedtDesconto, c.desconto);
        // A refused discount is reset to zero, not lowered to the cap.
        EXPECT_EQ(f->fedtDesconto->Valor(), c.recusa ? 0.0 : c.desconto);
        dialogs->verifyConsumed();
        f->close();

        // The database holds grants only: a denial is the client's, so the
        // procedure is asked about what the user was granted.
        if (!c.negados.isEmpty()) continue;
        AcordoNovo a;
        a.idVenda = v;
        a.idFuncionario = Local->idUsuario;
        a.idUsuarioGrava = Local->idUsuario;
        a.dtAcordo = Agora.date();
        a.vlOriginal = Currency::fromInt(100);
        // Goes from double to exact cents, so that 15.01 is compared as 15.01 and not as its
        // nearest binary fraction.
        a.vlDesconto = Currency::fromDouble(c.desconto).roundedToCents();
        a.nmLogin = Local->nmLogin;
        a.diasQuebra = DiasQuebraAcordo(conn());
        // The sale has exactly two instalments, so the lowest and highest keys are the complete
        // list of what the agreement replaces.
        const QList<qint64> abertas{
                scalar(QStringLiteral("SELECT MIN(idFatura) FROM tbgFatura WHERE idVenda = :v"),
                       {{QStringLiteral("v"), v}})
                        .toLongLong(),
                scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura WHERE idVenda = :v"),
                       {{QStringLiteral("v"), v}})
                        .toLongLong()};
        const Currency resto = a.vlOriginal - a.vlDesconto;
        QList<ParcelaAcordo> novas;
        // A discount of the whole total leaves nothing to pay, and the agreement is then written
        // without new instalments.
        if (resto > Currency())
            novas << ParcelaAcordo{carne, QStringLiteral("01/01"), QDate(2026, 4, 30), resto, loja};
        // The comparison is by content, through QByteArray. The discount above the total matches
        // neither branch: it is asked of the form only.
        if (c.recusa && QByteArray(c.recusa) != "Verifique o valor correto do desconto!") {
            EXPECT_ANY_THROW(GravaAcordoValor(conn(), a, novas, abertas));
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM finAcordo WHERE idVenda = :v"),
                            {{QStringLiteral("v"), v}}),
                      0);
        } else if (!c.recusa) {
            EXPECT_GT(GravaAcordoValor(conn(), a, novas, abertas), 0);
        }
    }
}

// The cap has to be measured again when the sale changes, since the same amount is a larger share
// of a smaller total.
TEST_F(Acordos, AnotherSaleMeasuresTheDiscountAlreadyTypedAgainstItsOwnTotal) {
    logaNaLoja({OpDescontoAcordo25});
    const int grande = vendaAberta({"200.00"});
    const int pequena = vendaAberta({"100.00"});
    // The form has no preset sale here, so show() opens the lookup and this answer must already be
    // waiting.
    escolheVenda(grande);
    TfrmAcordo f;
    f.show();
    ASSERT_EQ(f.edtVlNegociar->Valor(), 200.0);
    digita(f.fedtDesconto, 40);
    EXPECT_EQ(f.fedtDesconto->Valor(), 40.0) << "20% of 200.00";
    escolheVenda(pequena);
    // 40.00 is 40% of the new total of 100.00 and the cap is 25%, so changing the sale raises the
    // message itself, without new typing. The discount falls to 0 and the whole 100.00 remains to
    // be covered.
    dialogs->answer(mrOk,
                    QStringLiteral("O valor do desconto não deve exceder 25% do valor total!"));
    f.btnOutraContratoClick();
    EXPECT_EQ(f.edtVlNegociar->Valor(), 100.0);
    EXPECT_EQ(f.fedtDesconto->Valor(), 0.0) << "40% of the new total";
    EXPECT_EQ(f.fedtVlRestante->Valor(), 100.0);
    dialogs->verifyConsumed();
}

// Follows one agreement from the form to the database, with an overdue instalment, two payment
// methods and a split that does not divide evenly.
TEST_F(Acordos, TheAgreementSavesItsInstalmentsToTheCentAndReplacesTheOpenOnes) {
    exec(QStringLiteral(
                 "UPDATE finFormaPagamento SET flEmiteCarne = 1 WHERE idFormaPagamento = :f"),
         {{QStringLiteral("f"), carne}});
    // A fee of 3.5% on a single card instalment: 0.40 less 3.5% is 0.386, stored as 0.39, which
    // the query on vlFaturaTaxa checks below.
    exec(QStringLiteral("INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) "
                        "VALUES (:f, 1, 3.5)"),
         {{QStringLiteral("f"), cartao}});
    const int v = venda();
    fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 3, 10),
           QStringLiteral("60.00")); // 10 days late after grace: 0.40
    fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 4, 10), QStringLiteral("40.00"));
    auto f = formAcordo(v);
    EXPECT_EQ(f->fedtMulta->Valor(), 0.40);
    // The amount to negotiate is both instalments plus the interest: 60.00 + 40.00 + 0.40.
    ASSERT_EQ(f->edtVlNegociar->Valor(), 100.40);
    funcionario(f->cmbFuncionario);
    // The two entries cover the 100.40 exactly. The card's single instalment is numbered 01/04, so
    // the booklet starts at 02/04 and its first line carries the extra cent, 33,34.
    entrada(*f, cartao, 0.40, 1, QDate(2026, 4, 1));
    entrada(*f, carne, 100.00, 3, QDate(2026, 4, 30));
    EXPECT_EQ(f->fedtVlRestante->Valor(), 0.0);
    ASSERT_EQ(f->lsvVisualizacao->topLevelItemCount(), 4);
    EXPECT_EQ(f->lsvVisualizacao->topLevelItem(1)->text(0), QStringLiteral("02/04"));
    EXPECT_EQ(f->lsvVisualizacao->topLevelItem(1)->text(2), QStringLiteral("33,34"));
    // Answers are used in the order the form asks: the confirmation, which names the customer,
    // then the notice of success.
    dialogs->answer(mrYes, QStringLiteral("JOANA PAGADORA"));
    dialogs->answer(mrOk, QStringLiteral("Acordo gravado com sucesso!"));
    f->btnGravaClick();
    dialogs->verifyConsumed();
    EXPECT_TRUE(f->flAcordoEfetuado);
    const qint64 acordo =
            scalar(QStringLiteral("SELECT idAcordo FROM finAcordo WHERE idVenda = :v"),
                   {{QStringLiteral("v"), v}})
                    .toLongLong();
    // 0.40 + 33.34 + 33.33 + 33.33 = 100.40. Both sides are rounded to cents, so that the way the
    // sum or the literal is represented cannot decide the comparison.
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral(
                                     "SELECT SUM(vlFatura) FROM tbgFatura WHERE idAcordo = :a"),
                             {{QStringLiteral("a"), acordo}}))
                      .roundedToCents(),
              Currency::fromDouble(100.40).roundedToCents())
            << "every cent of the total";
    // The replaced instalments stay in the table, marked as excluded. Cancelling an agreement
    // depends on that, because it opens them again.
    EXPECT_EQ(conta(QStringLiteral(
                            "SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v AND flExcluida = 1"),
                    {{QStringLiteral("v"), v}}),
              2);
    // The card instalment is settled at once, net of the machine's fee.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idAcordo = :a AND vlPago "
                                   "IS NOT NULL AND idFormaPagamento = :c "
                                   "AND vlFaturaTaxa = 0.39"),
                    {{QStringLiteral("a"), acordo}, {QStringLiteral("c"), cartao}}),
              1);
    // One event on the sale for the whole agreement, not one per instalment.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND "
                                   "idTipoEvento = 1"),
                    {{QStringLiteral("v"), v}}),
              1);
}

// Between filling the form and saving it, the debt changes under it. The save must then leave the
// database as it was, and the form must keep what the user had entered.
TEST_F(Acordos, ASaveThatFailsHalfwayLeavesNothingAndTheSimulationStays) {
    const int v = vendaAberta({"50.00", "50.00"});
    auto f = formAcordo(v);
    funcionario(f->cmbFuncionario);
    entrada(*f, carne, 100.00, 2, QDate(2026, 4, 30));
    // Meanwhile a cash desk posts one of the instalments being replaced.
    paga(scalar(QStringLiteral("SELECT MIN(idFatura) FROM tbgFatura WHERE idVenda = :v"),
                {{QStringLiteral("v"), v}})
                 .toInt(),
         QStringLiteral("50.00"));
    // Three dialogs in this order: the user confirms, the refusal gives its reason, and the form
    // reports that the save failed.
    dialogs->answer(mrYes, QStringLiteral("Deseja confirmar a transação ?"));
    // The agreement no longer covers what is open: refused before anything is written.
    dialogs->answer(mrOk, QStringLiteral("não está em aberto"));
    dialogs->answer(mrOk, QStringLiteral("Ocorreu um Erro ao Gravar o Acordo!"));
    f->btnGravaClick();
    dialogs->verifyConsumed();
    EXPECT_FALSE(f->flAcordoEfetuado);
    EXPECT_EQ(contaLinhas(QStringLiteral("finAcordo")), 0);
    // Still the two original instalments, one now paid. No new one was added.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v"),
                    {{QStringLiteral("v"), v}}),
              2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND "
                                   "idTipoEvento = 1"),
                    {{QStringLiteral("v"), v}}),
              0);
    // The sale keeps the financial status that it also has after an agreement is cancelled, so the
    // failed save did not move it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusFinanceiro FROM tbgVenda WHERE idVenda = :v"),
                     {{QStringLiteral("v"), v}})
                      .toInt(),
              1);
    // The two simulated lines remain on screen, so the entries need not be typed again.
    EXPECT_EQ(f->lsvVisualizacao->topLevelItemCount(), 2);
}

// Tries entries above and below the total, then writes directly what the form would not let
// through.
TEST_F(Acordos, EntriesMustCoverTheTotalExactlyAndOnlyMethodsInUseAreOffered) {
    // Has the same type as the booklet method and differs from it by the flag set next, so its
    // absence from the list can only come from that flag. It must be disabled before the form is
    // created and its list filled.
    const int desativada = forma(QStringLiteral("CHEQUE ANTIGO"), 3);
    exec(QStringLiteral(
                 "UPDATE finFormaPagamento SET flDesativada = 1 WHERE idFormaPagamento = :f"),
         {{QStringLiteral("f"), desativada}});
    const int v = vendaAberta({"100.00"});
    auto f = formAcordo(v);
    EXPECT_EQ(f->cmbFormaPagamento->findData(desativada), -1);
    funcionario(f->cmbFuncionario);
    // 120.00 exceeds the 100.00 that remains, so the entry itself is refused and no line appears.
    dialogs->answer(mrOk, QStringLiteral("Verifique o valor restante!"));
    entrada(*f, carne, 120.00, 1, QDate(2026, 4, 30));
    EXPECT_EQ(f->lsvVisualizacao->topLevelItemCount(), 0) << "more than what remains";
    // 90.00 is accepted as an entry, since more can follow. The same message then comes from the
    // save, because 10.00 is uncovered.
    entrada(*f, carne, 90.00, 1, QDate(2026, 4, 30));
    dialogs->answer(mrOk, QStringLiteral("Verifique o valor restante!"));
    f->btnGravaClick();
    EXPECT_EQ(contaLinhas(QStringLiteral("finAcordo")), 0) << "10.00 still uncovered";
    dialogs->verifyConsumed();
    // Nor can a client write instalments beyond the agreed total.
    AcordoNovo a;
    a.idVenda = v;
    a.idUsuarioGrava = Local->idUsuario;
    a.dtAcordo = Agora.date();
    a.vlOriginal = Currency::fromInt(100);
    a.nmLogin = Local->nmLogin;
    // Called past the form. Besides throwing, it must leave finAcordo empty, which the next line
    // checks.
    EXPECT_ANY_THROW(GravaAcordoValor(
            conn(), a,
            {{carne, QStringLiteral("01/01"), QDate(2026, 4, 30), Currency::fromInt(120), loja}},
            {}));
    EXPECT_EQ(contaLinhas(QStringLiteral("finAcordo")), 0);
}

// The procedure works out what is renegotiated from the instalments the
// agreement covers; a client cannot make them worth less than they are.
TEST_F(Acordos, TheAgreementsOriginalValueComesFromTheInstalmentsItReplaces) {
    // original is the value the client claims, and soAPrimeira cuts the list of covered
    // instalments to the first one. Claim and covered instalments have to agree: 100.00 for 60.00
    // + 40.00 passes, while 50.00 or 150.00 for both, or 100.00 for the 60.00 one alone, does not.
    struct Caso {
        const char* nome;
        const char* original;
        bool soAPrimeira; // replaces only the 60.00 one
        bool aceito;
    } casos[] = {
            {"as instalments", "100.00", false, true},
            {"forged below the instalments", "50.00", false, false},
            {"one instalment left out", "100.00", true, false},
            {"above the instalments", "150.00", false, false},
    };
    for (const Caso& c : casos) {
        // A new sale per case, so that counting agreements by sale is not disturbed by the case
        // accepted before.
        const int v = vendaAberta({"60.00", "40.00"});
        AcordoNovo a;
        a.idVenda = v;
        a.idFuncionario = Local->idUsuario;
        a.idUsuarioGrava = Local->idUsuario;
        a.dtAcordo = Agora.date();
        Currency::parse(QString::fromLatin1(c.original), a.vlOriginal);
        a.nmLogin = Local->nmLogin;
        a.diasQuebra = DiasQuebraAcordo(conn());
        QList<qint64> abertas{
                scalar(QStringLiteral("SELECT MIN(idFatura) FROM tbgFatura WHERE idVenda = :v"),
                       {{QStringLiteral("v"), v}})
                        .toLongLong()};
        if (!c.soAPrimeira)
            abertas << scalar(QStringLiteral(
                                      "SELECT MAX(idFatura) FROM tbgFatura WHERE idVenda = :v"),
                              {{QStringLiteral("v"), v}})
                               .toLongLong();
        // The new instalment equals the claimed value, so new and claimed amounts agree with each
        // other and the refusal has to come from the instalments being replaced.
        const QList<ParcelaAcordo> novas{
                {carne, QStringLiteral("01/01"), QDate(2026, 4, 30), a.vlOriginal, loja}};
        if (c.aceito) {
            EXPECT_GT(GravaAcordoValor(conn(), a, novas, abertas), 0) << c.nome;
            // The instalment list shows what is owed now: the agreement's, not the ones it replaced.
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM vwFatura WHERE idVenda = :v"),
                            {{QStringLiteral("v"), v}}),
                      1)
                    << c.nome;
        } else {
            EXPECT_ANY_THROW(GravaAcordoValor(conn(), a, novas, abertas)) << c.nome;
            // The refusal must also leave no agreement row behind for this sale.
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM finAcordo WHERE idVenda = :v"),
                            {{QStringLiteral("v"), v}}),
                      0)
                    << c.nome;
        }
    }
}

// The surcharge comes on top of what is owed: the values cover the total
// exactly, "Restante:" goes below zero by the surcharge, and the new
// instalments add up to the total plus the surcharge.
TEST_F(Acordos, ASurchargeRaisesWhatIsOwedForItsHolderOnly) {
    // The field for the surcharge is enabled by this operation; the last part of the test logs in
    // without it.
    logaNaLoja({OpAcrescimoAcordo});
    // Due a year ago: 24.00 of interest, room for the surcharge.
    const int v = vendaAberta({"76.00"}, QDate(2025, 3, 25));
    auto f = formAcordo(v);
    funcionario(f->cmbFuncionario);
    ASSERT_TRUE(f->fedtVlAcressimo->isEnabled());
    // 365 days late less 5 of grace make 360 days, or twelve months at 2%: 76.00 x 24% = 18.24.
    // The total owed is therefore 94.24.
    ASSERT_EQ(f->fedtMulta->Valor(), 18.24);
    digita(f->fedtVlAcressimo, 10);
    // The entry covers the 94.24 and the surcharge of 10.00 is put on top, so the form shows 94.24
    // - 94.24 - 10.00 = -10.00 as remaining, and that is the state in which the save is accepted.
    entrada(*f, carne, 94.24, 2, QDate(2026, 4, 30));
    EXPECT_EQ(f->fedtVlRestante->Valor(), -10.0);
    dialogs->answer(mrYes, QStringLiteral("JOANA PAGADORA"));
    dialogs->answer(mrOk, QStringLiteral("Acordo gravado com sucesso!"));
    f->btnGravaClick();
    dialogs->verifyConsumed();
    ASSERT_TRUE(f->flAcordoEfetuado);
    const qint64 acordo =
            scalar(QStringLiteral("SELECT idAcordo FROM finAcordo WHERE idVenda = :v"),
                   {{QStringLiteral("v"), v}})
                    .toLongLong();
    // 94.24 + 10.00. The surcharge ends up in the new instalments, not only in the agreement's own
    // row.
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral(
                                     "SELECT SUM(vlFatura) FROM tbgFatura WHERE idAcordo = :a"),
                             {{QStringLiteral("a"), acordo}}))
                      .toPlainString(),
              QStringLiteral("104.24"));

    // A value short of the total is not made up by a surcharge.
    const int outra = vendaAberta({"76.00"}, QDate(2025, 3, 25));
    auto g = formAcordo(outra);
    funcionario(g->cmbFuncionario);
    digita(g->fedtVlAcressimo, 10);
    // 84.24 + 10.00 equals the total and brings the remaining value to 0, yet the save is refused:
    // with a surcharge, zero remaining means that the entries fall 10.00 short of the debt.
    entrada(*g, carne, 84.24, 1, QDate(2026, 4, 30));
    EXPECT_EQ(g->fedtVlRestante->Valor(), 0.0);
    dialogs->answer(mrOk, QStringLiteral("Verifique o valor restante!"));
    g->btnGravaClick();
    dialogs->verifyConsumed();
    EXPECT_FALSE(g->flAcordoEfetuado);

    // Without the operation the procedure refuses it whatever the client sends.
    logaNaLoja({});
    const int terceira = vendaAberta({"100.00"});
    AcordoNovo a;
    a.idVenda = terceira;
    a.idUsuarioGrava = Local->idUsuario;
    a.dtAcordo = Agora.date();
    a.vlOriginal = Currency::fromInt(100);
    a.vlAcrescimo = Currency::fromInt(10);
    a.nmLogin = Local->nmLogin;
    const qint64 aberta =
            scalar(QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idVenda = :v"),
                   {{QStringLiteral("v"), terceira}})
                    .toLongLong();
    // The amounts are consistent, 100.00 + 10.00 = 110.00, and the covered instalment is the right
    // one.
    EXPECT_ANY_THROW(GravaAcordoValor(
            conn(), a,
            {{carne, QStringLiteral("01/01"), QDate(2026, 4, 30), Currency::fromInt(110), loja}},
            {aberta}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM finAcordo WHERE idVenda = :v"),
                    {{QStringLiteral("v"), terceira}}),
              0);
}

// The surcharges of an agreement together never pass its interest (the late
// interest of what it renegotiates, by the store's rule): checked as each
// entry is added, at save, and where the agreement is written.
TEST_F(Acordos, TheSurchargeIsBoundByTheAgreementsInterest) {
    // The right is held in each case, so a refusal here is about the amount.
    logaNaLoja({OpAcrescimoAcordo});
    struct Caso {
        const char* nome;
        const char* divida;
        QDate vencimento;
        const char* acrescimo;
        bool aceito;
    };
    // 100.00 due on 10/03 owes 0.67 on 25/03; 76.00 due a year ago 18.24.
    const Caso casos[] = {
            {"+999,999.00 on a 100.00 debt", "100.00", QDate(2026, 3, 10), "999999.00", false},
            {"a surcharge on a debt not yet due", "100.00", QDate(2026, 4, 10), "0.01", false},
            {"the interest itself", "100.00", QDate(2026, 3, 10), "0.67", true},
            {"a cent over the interest", "100.00", QDate(2026, 3, 10), "0.68", false},
            {"within a year's interest", "76.00", QDate(2025, 3, 25), "18.24", true},
    };
    for (const Caso& c : casos) {
        const int v = vendaAberta({c.divida}, c.vencimento);
        // Takes value, interest and key of the instalment as the ledger gives them now, so the
        // direct call sends the right debt and only the surcharge varies.
        const ParcelaCarne p = ConsultaCarne(conn(), codigoCarne(v)).first();
        Currency acrescimo;
        Currency::parse(QString::fromLatin1(c.acrescimo), acrescimo);
        AcordoNovo a;
        a.idVenda = v;
        a.idFuncionario = Local->idUsuario;
        a.idUsuarioGrava = Local->idUsuario;
        a.dtAcordo = Agora.date();
        a.vlOriginal = p.vlFatura;
        a.vlMulta = p.vlMulta;
        a.vlAcrescimo = acrescimo;
        a.nmLogin = Local->nmLogin;
        bool aceito = true;
        QString erro;
        try {
            // The new instalment is debt + interest + surcharge, which keeps the totals consistent
            // and leaves the surcharge as the one thing to refuse.
            GravaAcordoValor(conn(), a,
                             {{carne, QStringLiteral("01/01"), QDate(2026, 4, 30),
                               p.vlFatura + p.vlMulta + acrescimo, loja}},
                             {p.idFatura});
        } catch (const std::exception& e) {
            // Caught here rather than with EXPECT_ANY_THROW, because the text is checked below: a
            // refusal for another reason must not count.
            aceito = false;
            erro = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(aceito, c.aceito) << c.nome << ": " << erro.toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM finAcordo WHERE idVenda = :v"),
                        {{QStringLiteral("v"), v}}),
                  c.aceito ? 1 : 0)
                << c.nome;
        if (!c.aceito)
            EXPECT_TRUE(erro.contains(QStringLiteral("Verifique o valor do acréscimo!")))
                    << c.nome << ": " << erro.toStdString();

        // The form refuses the entry before anything is written.
        auto f = formAcordo(vendaAberta({c.divida}, c.vencimento));
        // The form works on a second sale with the same debt, since the first one may already be
        // under the agreement just written.
        funcionario(f->cmbFuncionario);
        digita(f->fedtVlAcressimo,
               Currency::fromVariant(QString::fromLatin1(c.acrescimo)).toDouble());
        // An answer is queued only when a refusal is expected. In accepted cases nothing may be
        // left waiting.
        if (!c.aceito) dialogs->answer(mrOk, QStringLiteral("Verifique o valor do acréscimo!"));
        // The entry covers debt and interest without the surcharge, which the form adds on top.
        entrada(*f, carne, (p.vlFatura + p.vlMulta).toDouble(), 1, QDate(2026, 4, 30));
        dialogs->verifyConsumed();
        EXPECT_EQ(f->lsvVisualizacao->topLevelItemCount(), c.aceito ? 1 : 0) << c.nome;
    }
}

// Unlike an agreement on values, this one keeps the instalment rows and changes their due dates in
// place. The test covers the list, the choice of new dates and the date of the agreement itself.
TEST_F(Acordos, ADueDateAgreementMovesOnlyOverdueInstalmentsAndRecordsWhatItMoved) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/3"), QDate(2026, 3, 1), QStringLiteral("30.00"));
    fatura(v, 0, QStringLiteral("2/3"), QDate(2026, 3, 20), QStringLiteral("20.00"));
    fatura(v, 0, QStringLiteral("3/3"), QDate(2026, 3, 25),
           QStringLiteral("10.00")); // due today: not listed
    escolheVenda(v);
    TfrmAcordoVencimento f;
    f.show();
    // Of the three instalments, those due on 01/03 and 20/03 are overdue on 25/03, and they make
    // the 50.00 checked next.
    ASSERT_EQ(f.lsvParcelas->topLevelItemCount(), 2);
    EXPECT_EQ(f.fedtOriginal->Valor(), 50.0);
    f.lsvParcelas->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // One day before the clock's date, so adding is refused and the list of changes stays empty.
    f.EdtNovoVencimento->setDate(QDate(2026, 3, 24));
    dialogs->answer(mrOk, QStringLiteral("Não se Pode Incluir com Vencimento Retroativo"));
    f.btnAddClick();
    EXPECT_EQ(f.lsvVisualizacao->topLevelItemCount(), 0);
    f.EdtNovoVencimento->setDate(QDate(2026, 4, 15));
    f.btnAddClick();
    f.lsvParcelas->topLevelItem(0)->setCheckState(0, Qt::Checked);
    f.EdtNovoVencimento->setDate(QDate(2026, 4, 20));
    f.btnAddClick();
    // The same instalment was added twice, with 15/04 and then 20/04. The second date replaces the
    // first; two lines would move one instalment twice.
    ASSERT_EQ(f.lsvVisualizacao->topLevelItemCount(), 1) << "one line, the later choice";
    EXPECT_EQ(f.lsvVisualizacao->topLevelItem(0)->text(1), QStringLiteral("20/04/2026"));
    funcionario(f.cmbFuncionario);
    // The window stayed open past midnight: the agreement is dated by the server's today.
    setClock(QDateTime(QDate(2026, 3, 26), QTime(0, 5)));
    // The form still proposes 25/03 as the agreement's date while the server is already on 26/03,
    // so the save is refused until the date is changed below.
    dialogs->answer(mrOk, QStringLiteral("Não se Pode Gravar Acordo Retroativos"));
    f.btnGravaClick();
    f.dtpAcordo->setDate(QDate(2026, 3, 26));
    dialogs->answer(mrYes, QStringLiteral("Deseja confirmar a transação ?"));
    dialogs->answer(mrOk, QStringLiteral("Acordo gravado com sucesso!"));
    f.btnGravaClick();
    dialogs->verifyConsumed();
    EXPECT_EQ(scalar(QStringLiteral("SELECT vlOriginal FROM finAcordo WHERE idVenda = :v"),
                     {{QStringLiteral("v"), v}})
                      .toDouble(),
              30.0)
            << "only the instalment moved";
    // Read by the original key, which shows that the same row now carries the later of the two
    // chosen dates.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dtVencimento FROM tbgFatura WHERE idFatura = :f"),
                     {{QStringLiteral("f"), f1}})
                      .toDateTime()
                      .date(),
              QDate(2026, 4, 20));
    // The save button is off after success, so the same agreement cannot be written twice from
    // this window.
    EXPECT_FALSE(f.btnGrava->isEnabled());
}

// Makes an agreement and cancels it, then makes a second one over the same sale and pays part of
// it, which must block cancelling.
TEST_F(Acordos, CancellingRestoresTheSaleAndIsRefusedOnceAnInstalmentIsPaid) {
    const int v = vendaAberta({"50.00", "50.00"});
    // These keys serve both agreements. That works because cancelling the first opens the same
    // rows again instead of creating copies.
    const QList<qint64> abertas{
            scalar(QStringLiteral("SELECT MIN(idFatura) FROM tbgFatura WHERE idVenda = :v"),
                   {{QStringLiteral("v"), v}})
                    .toLongLong(),
            scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura WHERE idVenda = :v"),
                   {{QStringLiteral("v"), v}})
                    .toLongLong()};
    AcordoNovo a;
    a.idVenda = v;
    a.idFuncionario = Local->idUsuario;
    a.idUsuarioGrava = Local->idUsuario;
    a.dtAcordo = Agora.date();
    a.vlOriginal = Currency::fromInt(100);
    a.nmLogin = Local->nmLogin;
    // Plans 100.00 in two instalments of 50.00 starting on 30/04 and turns them into booklet
    // instalments of this shop. It is called once per agreement, so each gets its own list.
    const auto novas = [this] {
        QList<ParcelaAcordo> n;
        for (const ParcelaPlanejada& p :
             PlanejaParcelas(Currency::fromInt(100), 2, QDate(2026, 4, 30)))
            n << ParcelaAcordo{carne, p.cdReferencia, p.dtVencimento, p.vlFatura, loja};
        return n;
    };
    const qint64 primeiro = GravaAcordoValor(conn(), a, novas(), abertas);

    const int cd = scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                          {{QStringLiteral("v"), v}})
                           .toInt();
    TfrmVisualizaAcordo f;
    f.show();
    // Searches by sale code. The key handler is called by hand after the text is set, and it runs
    // the query.
    f.cmbLocalizaPor->setCurrentIndex(TfrmVisualizaAcordo::Venda);
    f.bedtCodigo->setText(QString::number(cd));
    f.bedtCodigoKeyDown();
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja cancelar o acordo ?"));
    dialogs->answer(mrOk, QStringLiteral("Acordo cancelado com sucesso!"));
    f.Button2Click();
    // Status 4 is what a cancelled agreement shows; an active one shows 1, as the end of the test
    // checks.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusAcordo FROM finAcordo WHERE idAcordo = :a"),
                     {{QStringLiteral("a"), primeiro}})
                      .toInt(),
              4);
    // Exactly two also means that the agreement's own instalments are no longer active, since they
    // belong to the same sale and would make it four.
    EXPECT_EQ(conta(QStringLiteral(
                            "SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v AND flExcluida = 0"),
                    {{QStringLiteral("v"), v}}),
              2)
            << "the replaced instalments are open again";
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusFinanceiro FROM tbgVenda WHERE idVenda = :v"),
                     {{QStringLiteral("v"), v}})
                      .toInt(),
              1);
    // Cancelling again is refused with its own message, without the question whether to cancel.
    dialogs->answer(mrOk, QStringLiteral("Acordo Já se Encontra Cancelado"));
    f.Button2Click();

    // A second agreement, one of its instalments paid: refused by the form
    // and by the database alike.
    const qint64 segundo = GravaAcordoValor(conn(), a, novas(), abertas);
    paga(scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura WHERE idAcordo = :a"),
                {{QStringLiteral("a"), segundo}})
                 .toInt(),
         QStringLiteral("50.00"));
    // Runs the search again, because the second agreement was written after the last query. The
    // sale now has two, so the record is located by key before the button is pressed.
    f.bedtCodigoKeyDown();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idAcordo"), segundo));
    dialogs->answer(mrOk, QStringLiteral("Não é possível cancelada um acordo com faturas pagas!"));
    f.Button2Click();
    // Called directly, the cancellation reports the refusal by returning false, not by an
    // exception, so callers must look at the result.
    EXPECT_FALSE(CancelaAcordo(conn(), segundo, true, Local->nmLogin))
            << "without the form's check";
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusAcordo FROM finAcordo WHERE idAcordo = :a"),
                     {{QStringLiteral("a"), segundo}})
                      .toInt(),
              1);
    dialogs->verifyConsumed();
}

// The shop created here gets no row in segUsuarioLoja, which is what puts it outside the user's
// reach.
TEST_F(Acordos, TheViewFindsOnlyAgreementsOfTheUsersStores) {
    const int outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (78, "
                                                "'LOJA ALHEIA') RETURNING idLoja"))
                                  .toInt();
    const int v = vendaAberta({"10.00"});
    // The sale helper writes to the fixture's shop, so the sale is moved afterwards.
    exec(QStringLiteral("UPDATE tbgVenda SET idLoja = :l WHERE idVenda = :v"),
         {{QStringLiteral("l"), outraLoja}, {QStringLiteral("v"), v}});
    AcordoNovo a;
    a.idVenda = v;
    a.idUsuarioGrava = Local->idUsuario;
    a.dtAcordo = Agora.date();
    a.vlOriginal = Currency::fromInt(10);
    a.nmLogin = Local->nmLogin;
    GravaAcordoVencimento(
            conn(), a,
            {{scalar(QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idVenda = :v"),
                     {{QStringLiteral("v"), v}})
                      .toLongLong(),
              QDate(2026, 5, 1)}});
    TfrmVisualizaAcordo f;
    f.show();
    f.bedtCodigo->setText(QStringLiteral("JOANA"));
    // The customer is JOANA PAGADORA and the agreement exists, so the message shows that it was
    // left out because of its shop.
    dialogs->answer(mrOk, QStringLiteral("Nenhum acordo encontrado!"));
    f.bedtCodigoKeyDown();
    dialogs->verifyConsumed();
}

TEST_F(Acordos, TheReportsDatasetsSumTheAgreementsPerStoreAndEmployee) {
    // Two agreements of the user's store (one without employee), one of a
    // store he does not work for.
    const int outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (78, "
                                                "'LOJA ALHEIA') RETURNING idLoja"))
                                  .toInt();
    // Makes an agreement over a sale that has one open instalment, replacing it with the given
    // values; the original value is their sum, so they must add up to that instalment. An employee
    // of 0 means none.
    const auto acordo = [this](int v, qint64 funcionario, const QList<const char*>& valores) {
        const QList<qint64> abertas{
                scalar(QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idVenda = :v"),
                       {{QStringLiteral("v"), v}})
                        .toLongLong()};
        AcordoNovo a;
        a.idVenda = v;
        a.idFuncionario = funcionario;
        a.idUsuarioGrava = Local->idUsuario;
        a.dtAcordo = QDate(2026, 3, 31);
        a.nmLogin = Local->nmLogin;
        QList<ParcelaAcordo> novas;
        int i = 0;
        for (const char* vl : valores) {
            Currency c;
            Currency::parse(QString::fromLatin1(vl), c);
            a.vlOriginal += c;
            // Braces evaluate their items from left to right, so ++i comes before the due date is
            // computed: the first instalment is "1/3" and falls on 01/05, not on 01/04.
            novas << ParcelaAcordo{carne, QStringLiteral("%1/%2").arg(++i).arg(valores.size()),
                                   QDate(2026, 4, 1).addMonths(i), c, loja};
        }
        return GravaAcordoValor(conn(), a, novas, abertas);
    };
    // The book for the report: 90.00 in three instalments with one paid, 40.00 in one without
    // employee, and 70.00 at the other shop, which must not show up in any total.
    const int v1 = vendaAberta({"90.00"});
    const qint64 a1 = acordo(v1, Local->idUsuario, {"30.00", "30.00", "30.00"});
    paga(scalar(QStringLiteral("SELECT MIN(idFatura) FROM tbgFatura WHERE idAcordo = :a"),
                {{QStringLiteral("a"), a1}})
                 .toInt(),
         QStringLiteral("30.00"));
    acordo(vendaAberta({"40.00"}), 0, {"40.00"});
    const int alheia = vendaAberta({"70.00"});
    exec(QStringLiteral("UPDATE tbgVenda SET idLoja = :l WHERE idVenda = :v"),
         {{QStringLiteral("l"), outraLoja}, {QStringLiteral("v"), alheia}});
    acordo(alheia, Local->idUsuario, {"70.00"});

    // Moved only now, so the payment above keeps the date 25/03 that is checked later. Database
    // clock and client clock move together to the day the agreements were made.
    setClock(QDateTime(QDate(2026, 3, 31), QTime(18, 0)));
    Local->dtServidor = QDateTime(QDate(2026, 3, 31), QTime(18, 0));
    TfrmImpAcordosRealizados f;
    f.show();
    ASSERT_TRUE(f.MontaDados()) << "an agreement made on the end day is included";
    EXPECT_EQ(f.Lojas, QStringLiteral("TODAS AS LOJAS"));
    EXPECT_EQ(f.qryAcordos->rowCount(), 4)
            << "three instalments of one, one of the other; the other store's left out";
    // Reads a cell by column name, so the checks do not depend on column order.
    const auto valor = [](const std::shared_ptr<report::TableDataSource>& t, int row,
                          const char* col) {
        return t->value(row, t->columnIndex(QString::fromLatin1(col)));
    };
    // One shop in the summary: 90.00 + 40.00 = 130.00 in four instalments and two agreements, of
    // which 30.00 in one instalment is paid, leaving 100.00.
    ASSERT_EQ(f.qryResumoLoja->rowCount(), 1);
    EXPECT_EQ(valor(f.qryResumoLoja, 0, "Total").toMoney(), Currency::fromInt(130));
    EXPECT_EQ(valor(f.qryResumoLoja, 0, "TotalPago").toMoney(), Currency::fromInt(30));
    EXPECT_EQ(valor(f.qryResumoLoja, 0, "vlRestante").toMoney(), Currency::fromInt(100));
    EXPECT_EQ(valor(f.qryResumoLoja, 0, "QtdFatura").toInt(), 4);
    EXPECT_EQ(valor(f.qryResumoLoja, 0, "QtdPago").toInt(), 1);
    EXPECT_EQ(valor(f.qryResumoLoja, 0, "QtdAcordo").toInt(), 2);
    ASSERT_EQ(f.qryResumoFuncionario->rowCount(), 2);
    EXPECT_EQ(valor(f.qryResumoFuncionario, 0, "nmUsuario").toText(),
              QStringLiteral("- SEM FUNCIONÁRIO DEFINIDO -"))
            << "an agreement without employee is reported";
    // With no payment the paid total is null, not zero, while the remaining value still comes out
    // as the full 40.00.
    EXPECT_TRUE(valor(f.qryResumoFuncionario, 0, "TotalPago").isNull()) << "nothing paid";
    EXPECT_EQ(valor(f.qryResumoFuncionario, 0, "vlRestante").toMoney(), Currency::fromInt(40));
    EXPECT_EQ(valor(f.qryResumoFuncionario, 1, "qtAcordoTotal").toInt(), 2);
    int pagas = 0;
    for (int r = 0; r < f.qryAcordos->rowCount(); ++r)
        if (!valor(f.qryAcordos, r, "dtPago").isNull()) {
            ++pagas;
            // The detail rows carry date and paid value already formatted as text for the layout,
            // so they are compared as printed.
            EXPECT_EQ(valor(f.qryAcordos, r, "dtPago").toText(), QStringLiteral("25/03/2026"));
            EXPECT_EQ(valor(f.qryAcordos, r, "vlPagoFormatado").toText(),
                      QStringLiteral("R$ 30,00"));
        }
    EXPECT_EQ(pagas, 1);
    // The layout prints every instalment and the store's summary from these datasets.
    f.frxReport.setDataset(QStringLiteral("Relatorio"), f.qryAcordos);
    f.frxReport.setDataset(QStringLiteral("ResumoLoja"), f.qryResumoLoja);
    f.frxReport.setDataset(QStringLiteral("ResumoFuncionario"), f.qryResumoFuncionario);
    // The layout is loaded with its period and shop captions after the datasets are attached, and
    // prepare then builds the document that is inspected.
    TFiltroRelatorio::Carrega(
            f.frxReport, QStringLiteral("AcordosRealizados.fr3"),
            {{QStringLiteral("PERIODO"), QStringLiteral("Perído De 01/03/2026 a 31/03/2026")},
             {QStringLiteral("LOJAVISUALIZA"), QStringLiteral("Lojas: TODAS AS LOJAS")}});
    const report::Document& doc = f.frxReport.prepare();
    // One printed reference per instalment, four in all, and a single line in the shop summary.
    EXPECT_EQ(rt::texts(doc, QStringLiteral("cdReferencia")).size(), 4);
    EXPECT_EQ(rt::texts(doc, QStringLiteral("resumoLoja")),
              QStringList{QStringLiteral("LOJA RECEBER")});

    // Only the instalments paid in a period.
    f.chkFaturas->setChecked(true);
    // The same day at both ends. The payment was made at 10:00 on 25/03, so the whole end day has
    // to count for its row to be found; the other three instalments are unpaid and drop out.
    f.dtiniPag->setDate(QDate(2026, 3, 25));
    f.dtFimPag->setDate(QDate(2026, 3, 25));
    ASSERT_TRUE(f.MontaDados());
    EXPECT_EQ(f.qryAcordos->rowCount(), 1);
}

} // namespace
} // namespace recebiveis
