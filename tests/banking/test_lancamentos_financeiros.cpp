// Financial movement types and entries: what a save sends, the one boleto
// instalment of an entry, its boleto, and an entry whose instalment exists
// neither changes what the boleto was made from nor disappears.
#include "BoletoTest.h"
#include "banking/lancamentos/ufrmCadLancamentoFinanceiro.h"
#include "banking/lancamentos/ufrmCadTipoMovimentoFinanceiro.h"
#include "core/ModalResult.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Drives the forms for movement types and financial entries by clicks and direct handler calls,
// then checks the messages, the form state and the rows in the database. SetUp logs in an operator
// holding these operations and creates the store link, employee, types and payment methods that
// the entries refer to. Each expected message is queued before the action that raises it, and
// verifyConsumed afterwards proves that it appeared. Some tests then call the stored procedures
// directly, to show that the database refuses what the form refuses.
constexpr int OpLancamento[] = {100000023, 100000051, 100000052, 100000096,
                                100000169, 100000170, 100000219};

class Lancamentos : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        if (HasFatalFailure()) return;
        // Sets the session's server time to the fixed test time, which is the date a new entry is
        // expected to start with.
        Local->dtServidor = Agora;
        logaCom(QList<int>(std::begin(OpLancamento), std::end(OpLancamento)),
                QStringLiteral("OPERADOR CAIXA"));
        // Must follow the login, because it links the user held in Local->idUsuario. The entry
        // list shows only the stores linked to the user, so without this row it would be empty.
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
        const int juridica = pessoaJuridica(QStringLiteral("OTICA MODELO LTDA"), CNPJ);
        exec(QStringLiteral("UPDATE tbgLoja SET idPessoaJuridica = :p WHERE idLoja = :l"),
             {{QStringLiteral("p"), juridica}, {QStringLiteral("l"), loja}});
        // The employee is both a person with a CPF and a user of the store. The boleto test later
        // expects this name as the payer.
        funcionario =
                pessoaFisica(QStringLiteral("JOAO FUNCIONARIO"), QStringLiteral("11144477735"));
        exec(QStringLiteral(
                     "INSERT INTO segUsuario (idPessoa, nmLogin, idLoja) VALUES (:p, 'joao', :l)"),
             {{QStringLiteral("p"), funcionario}, {QStringLiteral("l"), loja}});
        saida = tipo(QStringLiteral("DESPESA COM MATERIAL"), false);
        entrada = tipo(QStringLiteral("APORTE"), true);
        // Inserted only when absent, so the test works whether or not the database already holds
        // this id, and a duplicate key cannot stop SetUp.
        exec(QStringLiteral(
                "INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, idTipoVenda) "
                "SELECT 117, 'BOLETO', 3 WHERE NOT EXISTS (SELECT 1 FROM finFormaPagamento WHERE "
                "idFormaPagamento = 117)"));
        exec(QStringLiteral(
                "INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, idTipoVenda) "
                "SELECT 1, 'DINHEIRO', 1 WHERE NOT EXISTS (SELECT 1 FROM finFormaPagamento WHERE "
                "idFormaPagamento = 1)"));
    }

    int tipo(const QString& ds, bool flEntrada) {
        return scalar(QStringLiteral("INSERT INTO finTipoMovimento (dsTipoMovimento, flEntrada) "
                                     "VALUES (:d, :f) RETURNING idTipoMovimento"),
                      {{QStringLiteral("d"), ds}, {QStringLiteral("f"), flEntrada ? 1 : 0}})
                .toInt();
    }

    // An entry written straight into the table.
    int movimento(int idFormaPagamento, const QString& valor = QStringLiteral("150.00")) {
        // Bypasses the form and its procedures, so none of the save checks apply. Every entry gets
        // the exit type, the employee and Agora for both dates; tests that need another date or
        // store update the row afterwards. The payment method decides whether the entry can have a
        // boleto.
        return scalar(QStringLiteral("INSERT INTO finMovimentoFinanceiro (cdMovimentoFinanceiro, "
                                     "dsMovimentoFinanceiro, idLoja, idFuncionario, "
                                     "idTipoMovimento, vlMovimento, dtMovimento, dtRegistro, "
                                     "idFormaPagamento, idUsuarioGrava) "
                                     "VALUES (nextval('sq_cdmovimentofinanceiro'), 'CONSERTO', :l, "
                                     ":f, :t, :v, :d, :d, :fp, :u) "
                                     "RETURNING idMovimentoFinanceiro"),
                      {{QStringLiteral("l"), loja},
                       {QStringLiteral("f"), funcionario},
                       {QStringLiteral("t"), saida},
                       {QStringLiteral("v"), valor},
                       {QStringLiteral("d"), Agora},
                       {QStringLiteral("fp"), idFormaPagamento},
                       {QStringLiteral("u"), Local->idUsuario}})
                .toInt();
    }

    // Selects by the id stored with the item, not by its position, so the order of the list does
    // not matter. A missing id gives -1 and fails here, but the assertion leaves only this helper
    // and the calling test goes on.
    static void escolhe(QComboBox* c, int id) {
        const int i = c->findData(id);
        ASSERT_GE(i, 0) << c->objectName().toStdString() << " " << id;
        c->setCurrentIndex(i);
    }

    // The form on the entry's "Boletos" page.
    void abreBoletos(TfrmCadLancamentoFinanceiro& f, int id) {
        f.show();
        // The instalments shown belong to the current record of QRY, so the entry is located
        // before the pages are switched.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idMovimentoFinanceiro"), id));
        f.PGC->setCurrentWidget(f.tbsDados);
        ASSERT_TRUE(f.pgcDados->isTabVisible(f.pgcDados->indexOf(f.tbsBoletos)));
        f.pgcDados->setCurrentWidget(f.tbsBoletos);
    }

    // Generating and cancelling act on the checked rows. The marks live on the tree items, so call
    // this again whenever the list may have been rebuilt.
    static void marcaTodas(TfrmCadLancamentoFinanceiro& f) {
        for (int i = 0; i < f.lsvFaturas->topLevelItemCount(); ++i)
            f.lsvFaturas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    int funcionario = 0, saida = 0, entrada = 0;
};

TEST_F(Lancamentos, ATypeNeedsADescriptionAndIsAnExitUnlessTold) {
    TfrmCadTipoMovimentoFinanceiro f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // Blanks alone count as no description: the save is refused although the field is not empty.
    f.edtDescricao->setText(QStringLiteral("   "));
    dialogs->answer(mrOk, QStringLiteral("Informe a descrição!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    // A refused save leaves the form in insert mode with the focus on the faulty field, so the
    // text can be corrected and saved without starting over.
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.focusWidget(), f.edtDescricao);

    f.edtDescricao->setText(QStringLiteral("TARIFA BANCÁRIA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // The type combo was not touched for this record, so the stored 0 is the default, shown in the
    // list as an exit.
    EXPECT_EQ(scalar(QStringLiteral("SELECT flEntrada FROM finTipoMovimento WHERE dsTipoMovimento "
                                    "= 'TARIFA BANCÁRIA'"))
                      .toInt(),
              0);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("Tipo")).AsString(), QStringLiteral("SAÍDA"));

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtDescricao->setText(QStringLiteral("VENDA DE SUCATA"));
    // The second item of the combo is the entry kind and is stored as 1.
    f.cmbTipo->setCurrentIndex(1);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flEntrada FROM finTipoMovimento WHERE dsTipoMovimento "
                                    "= 'VENDA DE SUCATA'"))
                      .toInt(),
              1);

    // A type that entries use stays.
    movimento(1);
    db::StoredProc sp(&conn(), QStringLiteral("SPDfinTipoMovimento"));
    // Calls the delete procedure without the form. One entry now uses this type, so the procedure
    // returns -1 and the row stays.
    sp.ParamByName(QStringLiteral("@idTipoMovimento")).Value = saida;
    sp.ExecProc();
    EXPECT_EQ(sp.Retorno().toInt(), -1);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM finTipoMovimento WHERE idTipoMovimento = :t"),
                     {{QStringLiteral("t"), saida}})
                      .toInt(),
              1);
}

TEST_F(Lancamentos, SavingChecksEachFieldInTurnAndStoresBlanksAsNull) {
    TfrmCadLancamentoFinanceiro f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.dedtMovimento->dateTime(), Agora);
    EXPECT_FALSE(f.dedtRegistro->isEnabled());
    // One round of the save loop: the message expected, the widget that must receive the focus,
    // and the action that fills that field so the next round gets past it.
    struct Passo {
        const char* mensagem;
        std::function<void()> corrige;
        QWidget* foco;
    };
    // The order here is the order in which the save checks its fields, and only the first missing
    // one is reported. Once the store is chosen, for instance, the next click asks for the
    // employee. Moving a check in the form means moving its row here.
    const Passo passos[] = {
            {"Informe a Loja!", [&] { escolhe(f.cmbLojaCadastro, loja); }, f.cmbLojaCadastro},
            {"Informe o funcionário responsável!", [&] { escolhe(f.cmbFuncionario, funcionario); },
             f.cmbFuncionario},
            {"Informe o tipo do movimento!", [&] { escolhe(f.cmbTipoMovimento, saida); },
             f.cmbTipoMovimento},
            {"Informe o valor do lançamento!", [&] { f.fedtvlLancamento->setValor(89.9); },
             f.fedtvlLancamento},
            {"Informe a forma de pagamento do lançamento!",
             [&] { escolhe(f.cmbFormaPagamento, 1); }, f.cmbFormaPagamento},
            {"Informe a descricrição do lançamento!",
             [&] { f.mmoDescricao->setPlainText(QStringLiteral("  PEÇAS  ")); }, f.mmoDescricao},
    };
    for (const Passo& p : passos) {
        dialogs->answer(mrOk, QString::fromUtf8(p.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(f.Op, TOperacao::i) << p.mensagem;
        EXPECT_EQ(f.focusWidget(), p.foco) << p.mensagem;
        // The field is filled only after the focus check, so this round sees the state the refusal
        // left behind.
        p.corrige();
    }
    // None of the six refused saves may leave a row.
    EXPECT_EQ(contaLinhas(QStringLiteral("finMovimentoFinanceiro")), 0);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // Joins the columns into one string with N standing for NULL, so a blank stored as NULL
    // differs from 0 or empty text. Without COALESCE a single NULL would turn the whole string
    // into NULL. The description also comes back without the blanks typed around it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsMovimentoFinanceiro || '|' || "
                                    "COALESCE(CAST(idUnidade AS VARCHAR(10)), 'N') || '|' || "
                                    "COALESCE(CAST(qtItens AS VARCHAR(10)), 'N') || '|' || "
                                    "COALESCE(cdDocumento, 'N') || '|' || "
                                    "idUsuarioGrava FROM finMovimentoFinanceiro"))
                      .toString(),
              QStringLiteral("PEÇAS|N|N|N|%1").arg(Local->idUsuario));
    // Both sides are compared as Currency, so 89.9 is not at the mercy of binary rounding.
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral("SELECT vlMovimento FROM finMovimentoFinanceiro"))),
              Currency::fromDouble(89.9));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdMovimentoFinanceiro")).AsString(),
              scalar(QStringLiteral("SELECT cdMovimentoFinanceiro FROM finMovimentoFinanceiro"))
                      .toString());

    // Editing with the count left at 0 stores 0.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT qtItens FROM finMovimentoFinanceiro")).toInt(), 0);
    // toInt gives 0 for NULL too, so only this second check proves that a real 0 was stored.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT qtItens FROM finMovimentoFinanceiro")).isNull());
}

TEST_F(Lancamentos, TheListShowsTheUsersStoresLatestFirstAndSearchesByAValidPeriod) {
    const int outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (32, "
                                                "'OUTRA LOJA') RETURNING idLoja"))
                                  .toInt();
    const int antigo = movimento(1);
    exec(QStringLiteral("UPDATE finMovimentoFinanceiro SET dtMovimento = :d WHERE "
                        "idMovimentoFinanceiro = :id"),
         {{QStringLiteral("d"), QDateTime(QDate(2025, 2, 28), QTime(10, 0))},
          {QStringLiteral("id"), antigo}});
    const int recente = movimento(1);
    // The third entry is moved to a store the user is not linked to, so it must be missing from
    // the list: three rows exist and two are shown.
    const int alheio = movimento(1);
    exec(QStringLiteral(
                 "UPDATE finMovimentoFinanceiro SET idLoja = :l WHERE idMovimentoFinanceiro = :id"),
         {{QStringLiteral("l"), outraLoja}, {QStringLiteral("id"), alheio}});
    TfrmCadLancamentoFinanceiro f;
    f.show();
    ASSERT_EQ(f.QRY->RecordCount(), 2);
    f.QRY->First();
    // The entry from 28 February was inserted first but comes last, since the list runs from the
    // latest date back.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idMovimentoFinanceiro")).AsInteger(), recente);
    EXPECT_EQ(f.dbg->cellText(f.dbg->model()->index(0, 2)), QStringLiteral("R$ 150,00"));

    ASSERT_EQ(f.cmbLocalizaPor->currentText(), QStringLiteral("Data"));
    // February has no 31st, so the first date is invalid. The search must stop with a message and
    // keep the two rows already shown.
    f.EdtTextoLocaliza->setText(QStringLiteral("De: 31/02/2025  até:  28/02/2025"));
    dialogs->answer(mrOk, QStringLiteral("A data inicial foi digitada errada."));
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(f.QRY->RecordCount(), 2);
    // Position 4 is just after "De: ", at the first digit of the faulty date, ready for retyping.
    EXPECT_EQ(f.EdtTextoLocaliza->cursorPosition(), 4);

    // The old entry is dated 28 February at 10:00, so finding it shows that the closing day counts
    // past midnight.
    f.EdtTextoLocaliza->setText(QStringLiteral("De: 01/02/2025  até:  28/02/2025"));
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idMovimentoFinanceiro")).AsInteger(), antigo);

    // Typed text is a value, never SQL.
    f.cmbLocalizaPor->setCurrentIndex(3);
    // The period mask must be gone once another field is chosen; otherwise the free text below
    // would not fit in the box.
    EXPECT_TRUE(ui::editMask(f.EdtTextoLocaliza).isEmpty());
    // Spliced into the query, this text would match every row. As a bound value it matches none.
    f.EdtTextoLocaliza->setText(QStringLiteral("' OR 1=1 --"));
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    EXPECT_EQ(f.QRY->RecordCount(), 0);
}

TEST_F(Lancamentos, OnlyABoletoEntryGetsOneInstalmentDueFifteenDaysFromToday) {
    const int dinheiro = movimento(1);
    const int boleto = movimento(117, QStringLiteral("250.40"));
    {
        TfrmCadLancamentoFinanceiro f;
        abreBoletos(f, dinheiro);
        // The entry is paid in cash, so asking for an instalment gives a message and adds no
        // fatura.
        dialogs->answer(
                mrOk, QStringLiteral("Movimentos com a forma de pagamento diferente de 'BOLETO'"));
        QTest::mouseClick(f.ToolButton1, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 0);
    }
    // A day after login: the due date counts from the server's today.
    setClock(Agora.addDays(1));
    TfrmCadLancamentoFinanceiro f;
    abreBoletos(f, boleto);
    dialogs->answer(mrOk, QStringLiteral("Fatura lançada com sucesso!"));
    QTest::mouseClick(f.ToolButton1, Qt::LeftButton);
    dialogs->verifyConsumed();
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 1);
    const QTreeWidgetItem* it = f.lsvFaturas->topLevelItem(0);
    EXPECT_EQ(it->text(0), QStringLiteral("01/01"));
    // The clock now stands at 11 March, and 15 days later is 26 March. Counting from the login
    // time would give the 25th.
    EXPECT_EQ(it->text(1), QStringLiteral("26/03/2025"));
    EXPECT_EQ(it->text(2), QStringLiteral("250,40"));
    // Column 4 describes the boleto and stays empty until one is issued for the instalment.
    EXPECT_TRUE(it->text(4).isEmpty());
    // The view must find the entry's store from the instalment.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idLoja FROM vwFaturaGeracaoBoleto WHERE "
                                    "idMovimentoFinanceiro = :m"),
                     {{QStringLiteral("m"), boleto}})
                      .toInt(),
              loja);

    dialogs->answer(mrOk, QStringLiteral("O Boleto já foi lançado!"));
    QTest::mouseClick(f.ToolButton1, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 1);

    // The database holds the same line for a caller that skips the form.
    db::StoredProc sp(&conn(), QStringLiteral("SPItbgFaturamovimento"));
    // The id is declared in both directions so that the procedure can hand a new one back; no
    // value goes in.
    sp.ParamByName(QStringLiteral("@idFatura")).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(QStringLiteral("@idMovimentoFinanceiro")).Value = boleto;
    sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = 117;
    sp.ParamByName(QStringLiteral("@cdReferencia")).Value = QStringLiteral("01/01");
    sp.ParamByName(QStringLiteral("@dtVencimento")).Value = Agora;
    sp.ParamByName(QStringLiteral("@vlFatura")).Value = QStringLiteral("250.40");
    sp.ParamByName(QStringLiteral("@idLojaLanca")).Value = loja;
    sp.ExecProc();
    // Only a result other than 1 is required here; the count below proves that no second
    // instalment was added.
    EXPECT_NE(sp.Retorno().toInt(), 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 1);
}

TEST_F(Lancamentos, AnEntryWithAnInstalmentKeepsWhatItsBoletoWasMadeFromAndStays) {
    const int id = movimento(117);
    // Only the instalment is inserted, with no boleto, so the refusals below come from the fatura
    // alone.
    exec(QStringLiteral("INSERT INTO tbgFatura (idMovimentoFinanceiro, idFormaPagamento, "
                        "cdReferencia, dtVencimento, vlFatura, flExcluida) "
                        "VALUES (:m, 117, '01/01', :d, 150, 0)"),
         {{QStringLiteral("m"), id}, {QStringLiteral("d"), Agora.addDays(15)}});
    TfrmCadLancamentoFinanceiro f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idMovimentoFinanceiro"), id));
    dialogs->answer(mrOk, QStringLiteral("já possui fatura lançada e não pode ser excluído"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finMovimentoFinanceiro")), 1);

    // Located again so that the edit works on this entry wherever the refused delete left the
    // cursor.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idMovimentoFinanceiro"), id));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    // The instalment was made for 150, so 99 is refused and the form stays in edit mode with the
    // change pending.
    f.fedtvlLancamento->setValor(99);
    dialogs->answer(mrOk, QStringLiteral("não podem ser alterados"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(f.Op, TOperacao::u);
    // With the value back at 150 the save passes and the new description is stored. What counts is
    // whether the protected values differ from the stored ones, not whether the field was touched.
    f.fedtvlLancamento->setValor(150);
    f.mmoDescricao->setPlainText(QStringLiteral("CONSERTO DE ARMAÇÃO"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsMovimentoFinanceiro FROM finMovimentoFinanceiro"))
                      .toString(),
              QStringLiteral("CONSERTO DE ARMAÇÃO"));

    // The procedures refuse the same, whoever calls them.
    db::StoredProc spd(&conn(), QStringLiteral("SPDfinMovimentoFinanceiro"));
    spd.ParamByName(QStringLiteral("@idMovimentoFinanceiro")).Value = id;
    spd.ExecProc();
    EXPECT_EQ(spd.Retorno().toInt(), -1);
    db::StoredProc spu(&conn(), QStringLiteral("SPUfinMovimentoFinanceiro"));
    // A full set of parameters in which the amount differs from the stored 150, so the update
    // procedure has a protected change to refuse.
    const QList<std::pair<const char*, QVariant>> valores = {
            {"@idMovimentoFinanceiro", id},
            {"@dsMovimentoFinanceiro", QStringLiteral("X")},
            {"@idLoja", loja},
            {"@idFuncionario", funcionario},
            {"@idTipoMovimento", saida},
            {"@qtItens", 0},
            {"@vlMovimento", QStringLiteral("1.00")},
            {"@dtMovimento", Agora},
            {"@idFormaPagamento", 117}};
    for (const auto& [nome, valor] : valores) spu.ParamByName(QLatin1String(nome)).Value = valor;
    spu.ExecProc();
    EXPECT_EQ(spu.Retorno().toInt(), -1);
    // The amount is still 150, so the refused update wrote nothing.
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral("SELECT vlMovimento FROM finMovimentoFinanceiro"))),
              Currency::fromInt(150));
    EXPECT_EQ(contaLinhas(QStringLiteral("finMovimentoFinanceiro")), 1);
}

TEST_F(Lancamentos, ABoletoIsIssuedForAnInstalmentNotYetOverdueThenCancelledAndIssuedAgain) {
    // Issuing needs a bank account for the store; its bank name later appears in the instalment
    // list.
    conta(1, loja);
    const int id = movimento(117);
    const int fatura = scalar(QStringLiteral("INSERT INTO tbgFatura (idMovimentoFinanceiro, "
                                             "idFormaPagamento, cdReferencia, dtVencimento, "
                                             "vlFatura, flExcluida) VALUES (:m, 117, '01/01', :d, "
                                             "150, 0) RETURNING idFatura"),
                              {{QStringLiteral("m"), id},
                               {QStringLiteral("d"), QDate(2025, 3, 9).startOfDay()}})
                               .toInt();
    TfrmCadLancamentoFinanceiro f;
    abreBoletos(f, id);
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 1);
    // Nothing is checked yet, and the form answers with the same message as for an overdue
    // instalment.
    dialogs->answer(mrOk,
                    QStringLiteral("Para gerar pagamentos a mensalidade não pode estar vencida!"));
    f.menuGerarBoletoClick();
    dialogs->verifyConsumed();

    // Now the row is checked, but its due date of 9 March is one day before the test's today, so
    // the refusal stands and no boleto is created.
    marcaTodas(f);
    dialogs->answer(mrOk,
                    QStringLiteral("Para gerar pagamentos a mensalidade não pode estar vencida!"));
    f.menuGerarBoletoClick();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")), 0);

    // Due on the current day, 10 March, is not yet overdue, so this is the earliest date that
    // passes.
    exec(QStringLiteral("UPDATE tbgFatura SET dtVencimento = :d WHERE idFatura = :f"),
         {{QStringLiteral("d"), QDate(2025, 3, 10).startOfDay()}, {QStringLiteral("f"), fatura}});
    // The update went straight to the table, so the form has to reload before it sees the new due
    // date.
    f.CarregaFaturas();
    marcaTodas(f);
    dialogs->answer(mrOk, QStringLiteral("Boletos Gerados com Sucesso!"));
    f.menuGerarBoletoClick();
    dialogs->verifyConsumed();
    // Calling back() on an empty list is undefined, so the test stops here if no message was
    // recorded.
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_NE(dialogs->messages.back().icon, MsgIcon::Error);
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 1);
    EXPECT_TRUE(f.lsvFaturas->topLevelItem(0)->text(4).endsWith(QStringLiteral(" - BRADESCO")))
            << f.lsvFaturas->topLevelItem(0)->text(4).toStdString();
    // The payer is the employee responsible for the entry, not the store.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmSacado FROM finBoleto")).toString(),
              QStringLiteral("JOAO FUNCIONARIO"));

    // The instalment now has a standing boleto, and a second one is refused while it lasts.
    marcaTodas(f);
    dialogs->answer(mrOk,
                    QStringLiteral("Já existe boleto lançado para alguma fatura selecionada."));
    f.menuGerarBoletoClick();
    dialogs->verifyConsumed();

    // Cancelling with nothing checked must be refused too, so the mark is taken off by hand.
    f.lsvFaturas->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dialogs->answer(mrOk, QStringLiteral("ERRO: Selecione os boletos que serão cancelados."));
    f.menuCancelarBoletoClick();
    dialogs->verifyConsumed();
    marcaTodas(f);
    dialogs->answer(mrOk, QStringLiteral("Operação realizada com sucesso!"));
    f.menuCancelarBoletoClick();
    dialogs->verifyConsumed();
    // The list has refreshed itself after cancelling: the boleto column is empty without a reload
    // by the test.
    EXPECT_TRUE(f.lsvFaturas->topLevelItem(0)->text(4).isEmpty());

    // This action needs instalments that have a boleto, and a cancelled one no longer counts.
    marcaTodas(f);
    dialogs->answer(mrOk,
                    QStringLiteral("Selecione somente faturas que possuem boletos associados!"));
    f.ToolButton7Click();
    dialogs->verifyConsumed();
    marcaTodas(f);
    // A cancelled boleto does not block a new one, so the same instalment can be issued again.
    dialogs->answer(mrOk, QStringLiteral("Boletos Gerados com Sucesso!"));
    f.menuGerarBoletoClick();
    dialogs->verifyConsumed();
    EXPECT_FALSE(f.lsvFaturas->topLevelItem(0)->text(4).isEmpty());
}

TEST_F(Lancamentos, EditingAndDeletingNeedTheirOwnOperations) {
    const int id = movimento(1);
    // The entry is created under the full operator first; this user has only the first operation
    // of the list.
    logaCom({100000023}, QStringLiteral("SEM DIREITOS"));
    // The new user needs a store link of its own, or the list would be empty and Locate would fail
    // before any permission is tested.
    exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
         {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
    TfrmCadLancamentoFinanceiro f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idMovimentoFinanceiro"), id));
    dialogs->answer(mrOk, QStringLiteral("Você não possui permissão para alterar os registros"));
    // The handlers are called directly because a mouse click does nothing on a disabled button.
    // This way the check inside the handler is tested as well.
    f.tbtAlteraClick();
    dialogs->answer(mrOk, QStringLiteral("Você não possui permissão para remover os registros"));
    f.tbtExcluiClick();
    dialogs->verifyConsumed();
    EXPECT_EQ(f.Op, TOperacao::b);
    // Creating the instalment depends on an operation this user does not have, so its button is
    // disabled.
    EXPECT_FALSE(f.ToolButton1->isEnabled());
    EXPECT_EQ(contaLinhas(QStringLiteral("finMovimentoFinanceiro")), 1);
}

} // namespace
