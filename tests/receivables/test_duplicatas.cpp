// Duplicatas: the plan of a new one, its save and deletion as one action each,
// the status actions with their events and the look-up of sales and duplicatas.
#include "RecebiveisTest.h"
#include "core/AbaLinhas.h"
#include "core/ModalResult.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/duplicatas/Duplicatas.h"
#include "receivables/duplicatas/ufrmCadDuplicata.h"
#include "receivables/duplicatas/ufrmObservacaoCobranca.h"
#include "receivables/ledger/Eventos.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace recebiveis;

namespace {

// Drives the duplicata form, its plan function, the delete procedure and the look-up form against
// the test database, and reads the tables back to see what was really written. SetUp logs a user
// in, ties him to the store and gives the customer a known code. The helpers then either type a
// duplicata into the form or insert one straight into the tables in a chosen state. Tests that
// expect a message queue its answer on the shared dialogs object before the click, because the
// modal opens inside the call, and check afterwards that the answer was consumed. Local, conn()
// and dialogs come from the base fixture, so a value a test changes in Local is seen by each form
// it creates afterwards.
class Duplicatas : public RecebiveisTest {
protected:
    void SetUp() override {
        RecebiveisTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the inserts below would run with a user, store or customer that may not exist.
        if (HasFatalFailure()) return;
        logaCom({100000017, 100000065, 100000066, 100000067, 100000074});
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
        Local->idLoja = loja;
        // Code 12 is what the look-up test types in its customer code case, so the two must change
        // together.
        exec(QStringLiteral("UPDATE tbgPessoa SET cdPessoa = 12 WHERE idPessoa = :p"),
             {{QStringLiteral("p"), cliente}});
        outro = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, cdPessoa) "
                                      "VALUES ('MARIA DEVEDORA', 1, 123) "
                                      "RETURNING idPessoa"))
                        .toInt();
    }

    // A new duplicata typed into the form: customer, store, value and count.
    void preenche(TfrmCadDuplicata& f, const QString& valor, int parcelas) {
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        // ASSERT needs a void function and leaves only this helper, not the test. Callers
        // therefore follow up with ASSERT_FALSE(HasFatalFailure()) before they use the form.
        ASSERT_EQ(f.Op, TOperacao::i);
        // Chosen by key and not by position, so the order of the stores in the combo does not
        // matter. A key that is absent gives index -1, which means no selection.
        f.cmbLoja->setCurrentIndex(f.cmbLoja->findData(loja));
        // Typed with a decimal comma, as in "100,00", while the assertions compare
        // toPlainString(), which uses a point: "100.00".
        f.fedtValor->setText(valor);
        f.iedtQtParcelas->setText(QString::number(parcelas));
        f.cmbConvenio->setCurrentIndex(f.cmbConvenio->findData(SemConvenio));
    }

    // The customer found by the CPF typed.
    void escolheCliente(TfrmCadDuplicata& f) {
        f.edtCPF->setText(QStringLiteral("12345678909"));
        // The CPF row has to exist before edtCPFKeyDown searches for it. The NOT EXISTS guard lets
        // a test call this helper more than once on the same database, as the save test does for
        // each of its cases.
        exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) SELECT :p, "
                            "'12345678909' WHERE NOT EXISTS "
                            "(SELECT 1 FROM tbgPessoaFisica WHERE idPessoa = :p)"),
             {{QStringLiteral("p"), cliente}});
        f.edtCPFKeyDown();
        ASSERT_EQ(f.idPessoa(), cliente);
    }

    // Gives each instalment that belongs to a duplicata as "reference=value", for example
    // "1/2=0.01", in the order of their keys. One string per row means that a single list
    // comparison catches a missing, repeated or wrongly valued instalment. The reference is
    // trimmed so that padding in the column does not affect the comparison.
    QStringList parcelasGravadas() {
        QStringList out;
        db::Query q(&conn());
        q.SQL.setText(QStringLiteral("SELECT cdReferencia, vlFatura FROM tbgFatura WHERE "
                                     "idDuplicata IS NOT NULL ORDER BY idFatura"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed() +
                            QLatin1Char('=') +
                            q.FieldByName(QStringLiteral("vlFatura")).AsCurrency().toPlainString();
        return out;
    }

    // Builds a duplicata by SQL, past the form, so any status can be set without going through the
    // status actions. Each instalment is worth 10.00 and falls due on day n of April 2026, so the
    // two counts together must stay within 30. For example (Ativa, 1, 2) gives 1/9 paid on top of
    // 2/9 and 3/9 open, 30.00 in all; the "/9" is fixed and does not follow the count.
    int duplicataCom(int status, int parcelasPagas, int abertas) {
        const int d = duplicata();
        exec(QStringLiteral("UPDATE finDuplicata SET idStatusFinanceiro = :s, dtEmissao = :e WHERE "
                            "idDuplicata = :d"),
             {{QStringLiteral("s"), status},
              {QStringLiteral("e"), Agora},
              {QStringLiteral("d"), d}});
        for (int n = 1; n <= parcelasPagas + abertas; ++n) {
            const int f = fatura(0, d, QStringLiteral("%1/9").arg(n), QDate(2026, 4, n),
                                 QStringLiteral("10.00"));
            // The paid instalments come first, so they have the earliest due dates and the tests
            // can tell by position which rows are paid.
            if (n <= parcelasPagas) paga(f, QStringLiteral("10.00"));
        }
        return d;
    }

    int eventos(int d, int tipo) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM finDuplicataEvento WHERE idDuplicata = "
                                     ":d AND idTipoEvento = :t"),
                      {{QStringLiteral("d"), d}, {QStringLiteral("t"), tipo}})
                .toInt();
    }

    int outro = 0;
};

// Checks PlanoDuplicata by itself, with no form and no saved row. The due dates show that months
// are counted from the first date and not from the previous instalment: 31 January gives 28
// February and then 31 March, where stepping on from 28 February would give 28 March.
TEST_F(Duplicatas, ThePlanSplitsToTheCentAndClampsTheMonths) {
    // The three lists run in parallel, one entry per instalment. Empty lists mean that the plan
    // itself must come back empty.
    struct Caso {
        const char* nome;
        const char* total;
        int n;
        QDate primeiro;
        QStringList referencias;
        QStringList vencimentos;
        QStringList valores;
    };
    // A remainder goes to the front: 100.00 in three is 33.33 each with one cent over, so the
    // first is 33.34 and the sum is again 100.00. A zero total, a count of zero and a count of
    // 1000 each give an empty plan instead of an error; "0001/1000" would take nine characters
    // where seven is the limit checked below.
    const Caso casos[] = {
            {"four from the 31st",
             "100.00",
             4,
             QDate(2026, 1, 31),
             {"1/4", "2/4", "3/4", "4/4"},
             {"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30"},
             {"25.00", "25.00", "25.00", "25.00"}},
            {"leap year february",
             "60.00",
             2,
             QDate(2028, 1, 31),
             {"1/2", "2/2"},
             {"2028-01-31", "2028-02-29"},
             {"30.00", "30.00"}},
            {"three leave a cent over",
             "100.00",
             3,
             QDate(2026, 3, 10),
             {"1/3", "2/3", "3/3"},
             {"2026-03-10", "2026-04-10", "2026-05-10"},
             {"33.34", "33.33", "33.33"}},
            {"nothing to split", "0.00", 3, QDate(2026, 3, 10), {}, {}, {}},
            {"no instalments", "100.00", 0, QDate(2026, 3, 10), {}, {}, {}},
            {"references past the column", "1000.00", 1000, QDate(2026, 3, 10), {}, {}, {}},
    };
    for (const Caso& c : casos) {
        Currency total;
        Currency::parse(QString::fromUtf8(c.total), total);
        const QList<ParcelaPlanejada> plano = PlanoDuplicata(total, c.n, c.primeiro);
        QStringList refs, vencs, vals;
        Currency soma;
        // Split into three lists so that a failure prints the whole column of references, dates or
        // values and not just one differing instalment.
        for (const ParcelaPlanejada& p : plano) {
            refs << p.cdReferencia;
            vencs << p.dtVencimento.toString(Qt::ISODate);
            vals << p.vlFatura.toPlainString();
            soma += p.vlFatura;
        }
        EXPECT_EQ(refs, c.referencias) << c.nome;
        EXPECT_EQ(vencs, c.vencimentos) << c.nome;
        EXPECT_EQ(vals, c.valores) << c.nome;
        // An empty plan is left out because its sum is zero while the requested total may not be,
        // as with 100.00 in no instalments.
        if (!plano.isEmpty()) EXPECT_EQ(soma, total) << c.nome;
    }
    // References are as wide as the count and always fit the column.
    const QList<ParcelaPlanejada> doze =
            PlanoDuplicata(Currency::fromInt(120), 12, QDate(2026, 1, 5));
    // The number is padded with zeros to the width of the count: 12 has two digits, so 1 becomes
    // "01".
    EXPECT_EQ(doze.first().cdReferencia, QStringLiteral("01/12"));
    // The largest count allowed is the widest reference: three digits, a slash and three digits
    // make exactly the seven characters checked below.
    const QList<ParcelaPlanejada> maximo =
            PlanoDuplicata(Currency::fromInt(999), MaxParcelasDuplicata, QDate(2026, 1, 5));
    EXPECT_EQ(maximo.first().cdReferencia, QStringLiteral("001/999"));
    EXPECT_LE(maximo.last().cdReferencia.size(), 7);
}

// Both cases fill in the same valid form and differ only in the user's store. When the instalments
// fail, the count of duplicatas must be zero as well, which shows that the header and its
// instalments are saved as one unit.
TEST_F(Duplicatas, ANewDuplicataIsSavedWithItsWholePlanOrNotAtAll) {
    struct Caso {
        const char* nome;
        bool lojaLancamentoExiste; // the instalments name the user's store; a missing one makes them fail
        int duplicatas, parcelas;
    };
    const Caso casos[] = {{"saved", true, 1, 3}, {"an instalment refused", false, 0, 0}};
    for (const Caso& c : casos) {
        // The cases share one database and the counts below cover whole tables, so each case
        // starts empty. Instalments go first because they point at the duplicata.
        exec(QStringLiteral("DELETE FROM tbgFatura"));
        exec(QStringLiteral("DELETE FROM finDuplicata"));
        // Set before the form is created. The form's own store is still chosen as loja in
        // preenche, so the header stays valid and what fails is the writing of the instalments.
        Local->idLoja = c.lojaLancamentoExiste ? loja : 987654;
        TfrmCadDuplicata f;
        preenche(f, QStringLiteral("100,00"), 3);
        escolheCliente(f);
        ASSERT_FALSE(HasFatalFailure()) << c.nome;
        // The plan is already on the list before anything is saved; it follows from the value and
        // the count typed in.
        EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 3) << c.nome;
        EXPECT_EQ(f.TotalLista().toPlainString(), QStringLiteral("100.00")) << c.nome;
        if (!c.lojaLancamentoExiste)
            dialogs->answer(mrOk, QStringLiteral("Aconteceu um erro ao tentar gravar"));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // Fails the case if the expected error message was not shown, so a save that fails
        // silently does not pass.
        dialogs->verifyConsumed();
        EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), c.duplicatas) << c.nome;
        EXPECT_EQ(scalar(QStringLiteral(
                                 "SELECT COUNT(*) FROM tbgFatura WHERE idDuplicata IS NOT NULL"))
                          .toInt(),
                  c.parcelas)
                << c.nome;
        EXPECT_EQ(f.Op, c.duplicatas ? TOperacao::b : TOperacao::i) << c.nome;
        // Sums what the database holds and not what the list shows: 33.34 + 33.33 + 33.33 must
        // come back as 100.00 after being stored.
        if (c.duplicatas)
            EXPECT_EQ(Currency::fromVariant(
                              scalar(QStringLiteral("SELECT SUM(vlFatura) FROM tbgFatura")))
                              .toPlainString(),
                      QStringLiteral("100.00"));
    }
}

// An instalment the database refuses (here one of nothing: two cents in
// three) is shown and leaves nothing written; the form keeps the plan, and
// once corrected the duplicata is saved with each instalment written once.
TEST_F(Duplicatas, APlanTheDatabaseRefusesIsShownAndWrittenOnceCorrected) {
    TfrmCadDuplicata f;
    // Two cents in three instalments leave 0.01, 0.01 and 0.00. The plan is accepted on the form,
    // so the refusal comes at the save, when the database meets the zero.
    preenche(f, QStringLiteral("0,02"), 3);
    escolheCliente(f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 3);
    dialogs->answer(mrOk, QStringLiteral("Não foi possível gravar as parcelas da duplicata!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
    // Checked along with the header because the two instalments of 0.01 are valid in themselves
    // and could otherwise stay behind.
    EXPECT_EQ(parcelasGravadas(), QStringList());
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 3);

    // Changing the count rebuilds the plan at once, without reopening the form: 0.02 in two is
    // 0.01 each, which the database takes.
    f.iedtQtParcelas->setText(QStringLiteral("2"));
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 2);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 1);
    // The exact list also proves that the first attempt left nothing behind, as a leftover row
    // would appear here as an extra entry.
    EXPECT_EQ(parcelasGravadas(),
              (QStringList{QStringLiteral("1/2=0.01"), QStringLiteral("2/2=0.01")}));
}

// The boleto actions take the instalments ticked on the list, known by their
// keys; paid ones show green; the written plan is never removed from the list.
TEST_F(Duplicatas, TheWrittenInstalmentsAreTickedForTheBoletoActionsAndStay) {
    int previews = 0;
    // A printed document: its exports follow the page.
    dialogs->confereExportacaoDasPreviews = false;
    // Answers each preview that opens and counts it, so the test can tell that one print action
    // opens one preview. The counter is captured by reference and must outlive the handler's last
    // call.
    dialogs->onEveryModal(QStringLiteral("report::PreviewDialog"), [&previews](QDialog&) {
        ++previews;
        return static_cast<int>(mrOk);
    });
    const int d = duplicataCom(Ativa, 1, 2);
    QList<int> chaves;
    // Keys are read in due date order so that chaves[i] is the instalment on row i of the form's
    // list: 0 is paid, 1 and 2 are open.
    db::Query q(&conn());
    q.SQL.setText(QStringLiteral(
            "SELECT idFatura FROM tbgFatura WHERE idDuplicata = :d ORDER BY dtVencimento"));
    q.ParamByName(QStringLiteral("d")).Value = d;
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        chaves << q.FieldByName(QStringLiteral("idFatura")).AsInteger();
    // Must stop the test here, since chaves[1] and chaves[2] are indexed below.
    ASSERT_EQ(chaves.size(), 3);
    // The open instalments carry boletos.
    exec(QStringLiteral("INSERT INTO finContaBancaria (idBanco, nmCedente, cdCNPJ, cdCedente, "
                        "cdAgencia, cdConta, cdCarteira) VALUES (2, 'OTICA', '11222333000181', "
                        "'7654321', '1234-5', '123456789', '1')"));
    // Shifted by one against the list: boletos[0] belongs to the instalment on row 1 and
    // boletos[1] to the one on row 2. The INSERT ... SELECT writes one boleto per bank account, so
    // it relies on there being a single account.
    QList<int> boletos;
    for (int i : {1, 2})
        boletos << scalar(QStringLiteral("INSERT INTO finBoleto (idFatura, idContaBancaria, "
                                         "idBanco, nnNossoNumero, dtEmissao) SELECT :f, "
                                         "C.idContaBancaria, C.idBanco, :n, CURRENT_TIMESTAMP "
                                         "FROM finContaBancaria C RETURNING idBoleto"),
                          {{QStringLiteral("f"), chaves[i]}, {QStringLiteral("n"), 100 + i}})
                           .toInt();
    // The condition goes into the SQL text as it is written. Ordering by idBoleto gives the order
    // in which boletos was filled, so the two lists can be compared directly.
    const auto boletosMarcados = [this](const char* condicao) {
        QList<int> out;
        db::Query b(&conn());
        b.SQL.setText(QStringLiteral("SELECT idBoleto FROM finBoleto WHERE ") +
                      QLatin1String(condicao) + QStringLiteral(" ORDER BY idBoleto"));
        b.Open();
        for (b.First(); !b.Eof(); b.Next())
            out << b.FieldByName(QStringLiteral("idBoleto")).AsInteger();
        return out;
    };

    TfrmCadDuplicata f;
    f.show();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 3);
    QTreeWidget* l = f.lsvFaturas;
    EXPECT_EQ(l->topLevelItem(0)->foreground(0).color(), QColor(Qt::darkGreen));
    EXPECT_EQ(l->topLevelItem(1)->foreground(0).color(), QColor(Qt::black));
    // The paid instalment counts too: three of 10.00 make 30.00.
    EXPECT_EQ(f.TotalLista().toPlainString(), QStringLiteral("30.00"));

    // Del asks nothing and removes nothing.
    l->setCurrentItem(l->topLevelItem(1));
    QTest::keyClick(l, Qt::Key_Delete);
    EXPECT_EQ(l->topLevelItemCount(), 3);
    EXPECT_TRUE(dialogs->messages.empty());

    // Nothing ticked: no boleto to cancel.
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        l->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    dialogs->answer(mrOk, QStringLiteral("ERRO: Selecione os boletos que serão cancelados."));
    f.menuCancelarBoletoClick();
    dialogs->verifyConsumed();

    // Only the ticked instalments' boletos are printed.
    l->topLevelItem(2)->setCheckState(0, Qt::Checked);
    f.btnImpBoletoClick();
    EXPECT_EQ(previews, 1);
    // Row 2 is ticked, which is boletos[1]; the boleto of row 1 must stay unprinted.
    EXPECT_EQ(boletosMarcados("flImpresso = 1"), QList<int>{boletos[1]});
    l->topLevelItem(1)->setCheckState(0, Qt::Checked);
    f.btnImpBoletoClick();
    EXPECT_EQ(previews, 2);
    // Rows 1 and 2 are now both ticked, so the second run prints one boleto again and adds the
    // other. Both end up marked.
    EXPECT_EQ(boletosMarcados("flImpresso = 1"), boletos);
    // Printed, so the bank is told of each cancellation.
    dialogs->answer(mrOk, QStringLiteral("Operação realizada com sucesso!"));
    f.menuCancelarBoletoClick();
    dialogs->verifyConsumed();
    // Each boleto must have its own '02' entry in finBoletoArquivoRemessa; a cancellation recorded
    // for just one of the two ticked rows would give a shorter list.
    EXPECT_EQ(boletosMarcados("idBoleto IN (SELECT idBoleto FROM finBoletoArquivoRemessa WHERE "
                              "cdMovimento = '02')"),
              boletos);
}

// Calls the stored procedure directly, so the refusals tested are the database's own and do not
// depend on the form's checks. The obstacle is put on the last instalment, with two deletable ones
// before it, so that a partial deletion would show up as fewer than three rows.
TEST_F(Duplicatas, DeletionTakesTheInstalmentsOrNothing) {
    struct Caso {
        const char* nome;
        const char* preparo; // done to the last instalment; null: nothing
        const char* recusa;  // part of the refusal; null: deleted
    };
    const Caso casos[] = {
            {"all open", nullptr, nullptr},
            {"last one paid",
             "UPDATE tbgFatura SET vlPago = 10, dtPago = CURRENT_TIMESTAMP WHERE idFatura = :f",
             "já foi paga"},
            {"last one with a boleto",
             "INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, nnNossoNumero, dtEmissao) "
             "SELECT :f, C.idContaBancaria, C.idBanco, 1, CURRENT_TIMESTAMP FROM finContaBancaria "
             "C",
             "possui boleto"},
    };
    // The boleto case selects from finContaBancaria. With no account there it would insert
    // nothing, and the deletion would then meet no obstacle.
    const int conta = scalar(QStringLiteral("INSERT INTO finContaBancaria (idBanco, nmCedente, "
                                            "cdCNPJ, cdCedente, cdAgencia, cdConta, cdCarteira) "
                                            "VALUES (2, 'OTICA', '11222333000181', '7654321', "
                                            "'1234-5', '123456789', '1') "
                                            "RETURNING idContaBancaria"))
                              .toInt();
    ASSERT_GT(conta, 0);
    for (const Caso& c : casos) {
        const int d = duplicataCom(Ativa, 0, 3);
        // Gives the duplicata an event row as well, so the deletion also has to work when there is
        // history pointing at it.
        RegistraEventoDuplicata(conn(), d, Local->idUsuario, EventoBoleto, QStringLiteral("x"));
        // Instalments are created in sequence, so the highest key is the third one, 3/9.
        const int ultima =
                scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura WHERE idDuplicata = :d"),
                       {{QStringLiteral("d"), d}})
                        .toInt();
        if (c.preparo) exec(QString::fromUtf8(c.preparo), {{QStringLiteral("f"), ultima}});
        db::StoredProc sp(&conn(), QStringLiteral("SPDfinDuplicata"));
        sp.ParamByName(QStringLiteral("@idDuplicata")).Value = d;
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = QStringLiteral("caixa1");
        QString erro;
        // A refusal arrives as an exception. Its text is kept so that the rows can be counted
        // afterwards in both outcomes; an empty text means that the procedure went through.
        try {
            sp.ExecProc();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        const int restantes =
                scalar(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idDuplicata = :d"),
                       {{QStringLiteral("d"), d}})
                        .toInt();
        const int existe =
                scalar(QStringLiteral("SELECT COUNT(*) FROM finDuplicata WHERE idDuplicata = :d"),
                       {{QStringLiteral("d"), d}})
                        .toInt();
        if (c.recusa) {
            EXPECT_NE(erro.indexOf(QString::fromUtf8(c.recusa)), -1)
                    << c.nome << ": " << erro.toStdString();
            EXPECT_EQ(restantes, 3)
                    << c.nome << ": the instalments deleted before the refusal are back";
            EXPECT_EQ(existe, 1) << c.nome;
        } else {
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
            EXPECT_EQ(restantes, 0) << c.nome;
            EXPECT_EQ(existe, 0) << c.nome;
        }
    }
}

// Covers the form's own check, where the previous test covers the procedure. The paid instalment
// is the first of three, and all three must still be there after the refusal.
TEST_F(Duplicatas, TheFormRefusesToDeleteAPaidDuplicataBeforeTouchingIt) {
    const int d = duplicataCom(Ativa, 1, 2);
    TfrmCadDuplicata f;
    f.show();
    // The record is opened by its key: ChaveID first, then TemRegistros, then SetFields to bring
    // it into the form, and the delete button only after that.
    f.ChaveID = d;
    dialogs->answer(mrOk, QStringLiteral("Existe uma ou mais faturas que já foram pagas"));
    ASSERT_TRUE(f.TemRegistros());
    f.SetFields();
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idDuplicata = :d"),
                     {{QStringLiteral("d"), d}})
                      .toInt(),
              3);
}

TEST_F(Duplicatas, StatusActionsWriteTheirEventsOrNothing) {
    struct Caso {
        const char* nome;
        int status;
        bool ativar;               // else cancel
        const char* justificativa; // null: the justification dialog must not open
        const char* mensagem;
        int statusFinal;
        const char* evento; // part of the type-10 event; null: none
    };
    // An accepted action changes the status and writes one text made of a fixed phrase, " -
    // motivo: " and the justification. That text is compared whole, spelling included, so
    // rewording it in the program breaks these cases. A refused action must leave the status as it
    // was and write no type-10 event.
    const Caso casos[] = {
            {"activate a cancelled one", Cancelada, true, "cliente quitou por fora do sistema",
             "Status alterado com sucesso!", Ativa,
             "Duplicatava ativada com sucesso! - motivo: cliente quitou por fora do sistema"},
            {"activate an active one", Ativa, true, nullptr,
             "Só é possível ativar duplicatas com o status 'Cancelada'!", Ativa, nullptr},
            {"cancel an active one", Ativa, false, "duplicata lançada em duplicidade",
             "Status alterado com sucesso!", Cancelada,
             "Cancelamento da Duplicata - motivo: duplicata lançada em duplicidade"},
            {"cancel a cancelled one", Cancelada, false, nullptr,
             "A venda já está com o status 'Cancelada'!", Cancelada, nullptr},
            {"cancel a deactivated one", Desativada, false, nullptr,
             "Não é possível cancelar uma duplicata desativada!", Desativada, nullptr},
            {"cancel one with agreements without the right", ComAcordo, false, nullptr,
             "Não é possível cancelar uma duplicata que possui acordos!", ComAcordo, nullptr},
            {"blank justification", Ativa, false, "                         ",
             "É necessário que o cancelamento tenha uma justificativa.", Ativa, nullptr},
    };
    for (const Caso& c : casos) {
        // A new duplicata for each case, so the event query below cannot pick up a text written by
        // an earlier one.
        const int d = duplicataCom(c.status, 0, 1);
        TfrmCadDuplicata f;
        f.show();
        f.ChaveID = d;
        // The query is built for the key and opened before TemRegistros and SetFields read from
        // it.
        f.MontaQry(true);
        Local->AbreConexao(*f.QRY);
        ASSERT_TRUE(f.TemRegistros()) << c.nome;
        f.SetFields();
        // Makes sure that the form holds the status under test; otherwise a refusal could come
        // from some other state and still look right.
        ASSERT_EQ(f.idStatus(), c.status) << c.nome;
        if (c.justificativa) {
            const QString texto = QString::fromUtf8(c.justificativa);
            // Fills in the message and returns mrOk without going through the dialog's own
            // buttons. In the blank case the refusal therefore has to come from the code that runs
            // after the dialog closes. The text is captured by value, so the handler has its own
            // copy.
            dialogs->onModal(QStringLiteral("TfrmMensagemJustificativa"), [texto](QDialog& dlg) {
                auto& j = static_cast<TfrmMensagemJustificativa&>(dlg);
                j.msg = texto;
                return static_cast<int>(mrOk);
            });
        }
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        if (c.ativar)
            f.btnAtivarVendaClick();
        else
            f.btnCancelarVendaClick();
        dialogs->verifyConsumed();
        // Checked on the form and in the table, since either could be updated without the other.
        EXPECT_EQ(f.idStatus(), c.statusFinal) << c.nome;
        EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusFinanceiro FROM finDuplicata WHERE "
                                        "idDuplicata = :d"),
                         {{QStringLiteral("d"), d}})
                          .toInt(),
                  c.statusFinal)
                << c.nome;
        // With no matching row the result is a null QVariant, which is how the refused cases are
        // recognised.
        const QVariant evento =
                scalar(QStringLiteral("SELECT dsEvento FROM finDuplicataEvento WHERE idDuplicata = "
                                      ":d AND idTipoEvento = 10"),
                       {{QStringLiteral("d"), d}});
        if (c.evento)
            EXPECT_EQ(evento.toString(), QString::fromUtf8(c.evento)) << c.nome;
        else
            EXPECT_TRUE(evento.isNull()) << c.nome;
    }
}

TEST_F(Duplicatas, CollectionNotesAreKeptNewestFirst) {
    const int d = duplicataCom(Ativa, 0, 1);
    TfrmCadDuplicata f;
    f.show();
    f.ChaveID = d;
    // The blank note sits between two valid ones, so its refusal must neither add a row nor
    // prevent the next note from being saved.
    for (const QString& nota : {QStringLiteral("ligou e prometeu pagar"), QStringLiteral("   "),
                                QStringLiteral("não atendeu")}) {
        // Here the dialog's own Button1Click runs and its result is passed on, so the refusal of a
        // blank note is the dialog's doing.
        dialogs->onModal(QStringLiteral("TfrmObservacaoCobranca"), [nota, this](QDialog& dlg) {
            auto& o = static_cast<TfrmObservacaoCobranca&>(dlg);
            o.edtObservacao->setPlainText(nota);
            o.Button1Click();
            return o.result();
        });
        if (nota.trimmed().isEmpty()) dialogs->answer(mrOk, QStringLiteral("Informe a Observação"));
        // The clock moves by the length of the note: 22 days after Agora for the first and 11 for
        // the last. The last note is thus written under an earlier clock and is still expected on
        // top, so the list goes by order of writing and not by this clock.
        setClock(Agora.addDays(nota.size()));
        f.Button7Click();
        dialogs->verifyConsumed();
    }
    ASSERT_EQ(f.lsvCobranca->topLevelItemCount(), 2);
    EXPECT_EQ(f.lsvCobranca->topLevelItem(0)->text(2), QStringLiteral("não atendeu"));
    EXPECT_EQ(f.lsvCobranca->topLevelItem(1)->text(2), QStringLiteral("ligou e prometeu pagar"));
}

// One sale has 40.00 open and 60.00 paid, another is fully paid at 70.00, and the duplicata has
// two open instalments of 10.00. The ordinary search must show 40.00 and 20.00 and leave the paid
// sale out.
TEST_F(Duplicatas, TheLookUpFindsWhatIsOwedByEachFilter) {
    const int vendaAberta = venda();
    fatura(vendaAberta, 0, QStringLiteral("1/2"), QDate(2026, 4, 10), QStringLiteral("40.00"));
    paga(fatura(vendaAberta, 0, QStringLiteral("2/2"), QDate(2026, 5, 10), QStringLiteral("60.00")),
         QStringLiteral("60.00"));
    const int vendaQuitada = venda();
    paga(fatura(vendaQuitada, 0, QStringLiteral("1/1"), QDate(2026, 4, 10),
                QStringLiteral("70.00")),
         QStringLiteral("70.00"));
    const int dup = duplicataCom(Ativa, 0, 2);
    // The codes are read back from the tables because the rows were created without the test
    // choosing them.
    const QString cdVenda =
            scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                   {{QStringLiteral("v"), vendaAberta}})
                    .toString();
    const QString cdDup =
            scalar(QStringLiteral("SELECT cdDuplicata FROM finDuplicata WHERE idDuplicata = :d"),
                   {{QStringLiteral("d"), dup}})
                    .toString();
    struct Caso {
        const char* nome;
        int opcao;
        QString texto;
        bool soVenda, todas;
        QStringList esperado; // "TIPO:valor"
        const char* recusa = nullptr;
    };
    // Asking for everything changes the amounts as well as the rows: the open sale shows 40.00 +
    // 60.00 = 100.00 and the paid one appears with 70.00. Upper and lower case find the same
    // customer. Restricting the search to sales hides a duplicata even when its exact code is
    // typed.
    const Caso casos[] = {
            {"customer name",
             TfrmLocalizaVendaDuplicata::Cliente,
             QStringLiteral("pagadora"),
             false,
             false,
             {QStringLiteral("VENDA:40.00"), QStringLiteral("DUPLICATA:20.00")}},
            {"customer name, everything",
             TfrmLocalizaVendaDuplicata::Cliente,
             QStringLiteral("PAGADORA"),
             false,
             true,
             {QStringLiteral("VENDA:100.00"), QStringLiteral("VENDA:70.00"),
              QStringLiteral("DUPLICATA:20.00")}},
            {"customer code is exact",
             TfrmLocalizaVendaDuplicata::CodigoCliente,
             QStringLiteral("12"),
             false,
             false,
             {QStringLiteral("VENDA:40.00"), QStringLiteral("DUPLICATA:20.00")}},
            {"sale code",
             TfrmLocalizaVendaDuplicata::Venda,
             cdVenda,
             false,
             false,
             {QStringLiteral("VENDA:40.00")}},
            {"duplicata code",
             TfrmLocalizaVendaDuplicata::Duplicata,
             cdDup,
             false,
             false,
             {QStringLiteral("DUPLICATA:20.00")}},
            {"duplicata code, sales only",
             TfrmLocalizaVendaDuplicata::Duplicata,
             cdDup,
             true,
             false,
             {}},
            {"customer code not a number",
             TfrmLocalizaVendaDuplicata::CodigoCliente,
             QStringLiteral("12A"),
             false,
             false,
             {},
             "Informe somente números"},
    };
    for (const Caso& c : casos) {
        TfrmLocalizaVendaDuplicata f;
        // Both flags are set before the search runs, as they decide which rows it returns.
        f.flSoVenda = c.soVenda;
        f.flTodasAsVenda = c.todas;
        f.show();
        f.cmbLocalizaPor->setCurrentIndex(c.opcao);
        f.bedtCodigo->setText(c.texto);
        if (c.recusa) dialogs->answer(mrOk, QString::fromUtf8(c.recusa));
        f.bedtCodigoKeyDown();
        dialogs->verifyConsumed();
        QStringList achados;
        // A refused input such as "12A" may leave the query closed, so it is read only when
        // active; the list of finds then stays empty, as that case expects.
        if (f.QRY->Active())
            for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
                achados << f.QRY->FieldByName(QStringLiteral("TIPO")).AsString() +
                                   QLatin1Char(':') +
                                   f.QRY->FieldByName(QStringLiteral("vlTotal"))
                                           .AsCurrency()
                                           .toPlainString();
        // Both sides are sorted because the order of the rows is not part of what is tested.
        achados.sort();
        QStringList esperado = c.esperado;
        esperado.sort();
        EXPECT_EQ(achados, esperado) << c.nome;
    }
    // The pick hands back the key, the code and the kind.
    TfrmLocalizaVendaDuplicata f;
    f.show();
    f.cmbLocalizaPor->setCurrentIndex(TfrmLocalizaVendaDuplicata::Duplicata);
    f.bedtCodigo->setText(cdDup);
    f.bedtCodigoKeyDown();
    // The code typed matches a single row, so the pick needs no selection first.
    f.Button2Click();
    EXPECT_EQ(f.ChaveID, dup);
    EXPECT_EQ(QString::number(f.ChaveCD), cdDup);
    // Sales and duplicatas have keys from different tables, so the caller needs this flag to know
    // which one ChaveID refers to.
    EXPECT_FALSE(f.flVenda);
    EXPECT_EQ(f.result(), mrOk);
}

} // namespace
