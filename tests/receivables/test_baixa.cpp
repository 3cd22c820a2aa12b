// Postings: one instalment is settled once, whatever the desks do at the same
// time; a multi-method payment writes all its rows or none.
#include "Concurrently.h"
#include "RecebiveisTest.h"
#include "receivables/cashdesk/Estorno.h"

// Runs instalment postings against a test database and checks what they leave behind. A test
// creates a sale and its instalments with the fixture's helpers, posts them through BaixaParcelas
// or BaixaParcelasVariasFormas, or creates them through a stored procedure, and then reads the
// tables back with plain SQL. Refusals arrive as exceptions whose text is matched, so that an
// unrelated failure does not pass for the expected one. The tests share the fixture's connection,
// its payment methods and the global login in Local, and the test that switches login puts it back
// before every case. Dates are relative to a fixed "now", 25 March 2026.
class Baixa : public RecebiveisTest {
protected:
    int pagamentos() { return contaLinhas(QStringLiteral("finPagamento")); }
};

// The instalment is 15 days overdue, so the posting carries interest: 150.00 + 1.00 = 151.00. The
// 1.00 has to be the store's own figure for that delay, because interest that differs from the
// store's rule is refused.
TEST_F(Baixa, PostingFillsThePaymentColumns) {
    const int v = venda();
    const int f = fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 3, 10), QStringLiteral("150.00"));
    // The braces fill instalment id, interest, discount and amount paid, in that order; a default
    // Currency is zero.
    recebiveis::ParcelaBaixa p{f, Currency::fromInt(1), Currency(), Currency::fromInt(151)};
    // The blanks around the authorisation code are deliberate: the column is expected to hold the
    // trimmed text.
    recebiveis::BaixaParcelas(conn(), baixa(), {p}, cartao, QStringLiteral("  AUT123 "));
    db::Params chave;
    chave.ParamByName(QStringLiteral("f")).Value = f;
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT vlPago, vlJuros, vlDesconto, idFormaPagamentoBaixa, "
                           "cdAutorizacaoMaquineta, idLojaBaixa, idUsuario FROM tbgFatura WHERE "
                           "idFatura = :f"),
            chave);
    EXPECT_EQ(Currency::fromVariant(r.cell(0, 0)).toPlainString(), QStringLiteral("151.00"));
    EXPECT_EQ(Currency::fromVariant(r.cell(0, 1)).toPlainString(), QStringLiteral("1.00"));
    // A discount of zero is stored as NULL, not as 0.00.
    EXPECT_TRUE(r.cell(0, 2).isNull());
    EXPECT_EQ(r.cell(0, 3).toInt(), cartao);
    EXPECT_EQ(r.cell(0, 4).toString(), QStringLiteral("AUT123"));
    EXPECT_EQ(r.cell(0, 5).toInt(), loja);
    // Operation 'A' picks the audit row that the posting's update wrote.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmUsuario FROM segFaturaBAK WHERE idFatura = :f AND "
                                    "cdOperacao = 'A'"),
                     {{QStringLiteral("f"), f}})
                      .toString(),
              QStringLiteral("caixa1"))
            << "the audit names the posting login";
}

TEST_F(Baixa, AmountsAreStoredToTheCentTheyWereCheckedAt) {
    const int f =
            fatura(venda(), 0, QStringLiteral("1/1"), QDate(2026, 3, 10), QStringLiteral("150.00"));
    Currency juros, pago;
    // Both amounts have a third decimal, which Currency can hold since it keeps four. ASSERT stops
    // the test here if the text does not parse, because the posting below would then run with
    // other amounts.
    ASSERT_TRUE(Currency::parse(QStringLiteral("1.004"), juros));
    ASSERT_TRUE(Currency::parse(QStringLiteral("151.004"), pago));
    recebiveis::BaixaParcelas(conn(), baixa(),
                              {recebiveis::ParcelaBaixa{f, juros, Currency(), pago}}, cartao,
                              QString());
    db::Params chave;
    chave.ParamByName(QStringLiteral("f")).Value = f;
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT vlPago, vlJuros FROM tbgFatura WHERE idFatura = :f"), chave);
    // Four decimals are printed on purpose. With the default two, a stored 151.0040 would also
    // read 151.00 and the test would miss it.
    EXPECT_EQ(Currency::fromVariant(r.cell(0, 0)).toPlainString(4), QStringLiteral("151.0000"));
    EXPECT_EQ(Currency::fromVariant(r.cell(0, 1)).toPlainString(4), QStringLiteral("1.0000"));
}

TEST_F(Baixa, ASecondPostingOfThePaidInstalmentIsRefused) {
    const int v = venda();
    const int f = fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("60.00"));
    // The first posting stands outside the try block, so if it fails the test fails and the error
    // is not taken for the refusal expected below.
    paga(f, QStringLiteral("60.00"));
    try {
        paga(f, QStringLiteral("60.00"));
        // FAIL records the failure and returns from the test; the catch below does not swallow it.
        FAIL() << "posted twice";
    } catch (const std::exception& e) {
        // The message holds accented letters, so it is decoded as UTF-8 before the search.
        // Matching the text ties the refusal to the instalment being no longer open.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("não está mais em aberto")),
                  -1)
                << e.what();
    }
    // One audit row means that the refused attempt left no trace of a second update.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM segFaturaBAK WHERE idFatura = :f AND "
                                    "cdOperacao = 'A'"),
                     {{QStringLiteral("f"), f}})
                      .toInt(),
              1);
}

TEST_F(Baixa, TwoDesksPostingOneInstalmentAtOnceGiveOnePaymentAndOneRefusal) {
    // On another database the test is skipped, not passed, so a run without PostgreSQL proves
    // nothing about this race.
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "two sessions writing at once need the server";
    const int v = venda();
    const int f = fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("60.00"));
    // The posting and the method id are prepared once, before the workers start. The workers
    // capture them by reference and just read them, while each posts through the connection it is
    // handed.
    const recebiveis::Baixa b = baixa();
    const int forma = dinheiro;
    // A race may not show at the first try, so it is run five times on the same instalment.
    for (int rodada = 0; rodada < 5; ++rodada) {
        // Opens the instalment again by a direct update, without a reversal. The audit rows of
        // earlier rounds stay, and the count after the loop depends on that.
        exec(QStringLiteral(
                     "UPDATE tbgFatura SET vlPago = NULL, dtPago = NULL WHERE idFatura = :f"),
             {{QStringLiteral("f"), f}});
        const QStringList erros = runConcurrently(settings, 2, [&](db::Connection& c, int) {
            // The posting compares its date with the server's, so the worker's session has to be
            // set to the same fixed time as the test.
            c.setClock(Agora);
            recebiveis::ParcelaBaixa p;
            p.idFatura = f;
            p.vlPago = Currency::fromInt(60);
            recebiveis::BaixaParcelas(c, b, {p}, forma, QString());
        });
        int falhas = 0;
        for (const QString& e : erros) {
            // An empty string stands for a worker that finished without an exception.
            if (e.isEmpty()) continue;
            ++falhas;
            EXPECT_NE(e.indexOf(QStringLiteral("não está mais em aberto")), -1) << e.toStdString();
        }
        // No failure would mean that both desks were paid; two would mean that the customer could
        // not pay at all.
        EXPECT_EQ(falhas, 1) << "round " << rodada;
    }
    // Five rounds with one winner each give five rows. The filter on vlPago leaves out audit rows
    // without a paid amount, such as one for the reset at the start of a round.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM segFaturaBAK WHERE idFatura = :f AND "
                                    "cdOperacao = 'A' AND vlPago IS NOT NULL"),
                     {{QStringLiteral("f"), f}})
                      .toInt(),
              5)
            << "one payment per round";
}

TEST_F(Baixa, SeveralMethodsWriteTheirRowsInOneTransaction) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 4, 10), QStringLiteral("60.00"));
    const int f2 = fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 5, 10), QStringLiteral("40.00"));
    // The instalments, 60.00 + 40.00, and the methods, 30.00 + 70.00, both add up to 100.00 but do
    // not match one to one. This shows that only the totals have to agree.
    const QList<recebiveis::ParcelaBaixa> parcelas{
            {f1, Currency(), Currency(), Currency::fromInt(60)},
            {f2, Currency(), Currency(), Currency::fromInt(40)}};
    const qint64 id = recebiveis::BaixaParcelasVariasFormas(
            conn(), baixa(), parcelas,
            {{dinheiro, Currency::fromInt(30), {}, {}},
             {cartao, Currency::fromInt(70), QStringLiteral("A1"), QStringLiteral("N1")}});
    // The payment's header holds the total of the methods, 30.00 + 70.00, and the id returned by
    // the call links the rows counted below to it.
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral(
                                     "SELECT vlRecebido FROM finPagamento WHERE idPagamento = :p"),
                             {{QStringLiteral("p"), id}}))
                      .toPlainString(),
              QStringLiteral("100.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finPagamentoFormaPagamento WHERE "
                                    "idPagamento = :p"),
                     {{QStringLiteral("p"), id}})
                      .toInt(),
              2);
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM finPagamentoFatura WHERE idPagamento = :p"),
                   {{QStringLiteral("p"), id}})
                    .toInt(),
            2);
    // With several methods no single one settled the instalment, so that column stays NULL. The
    // count has no filter on the sale, so it relies on no other test data holding a paid
    // instalment without a method.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE vlPago IS NOT NULL AND "
                                    "idFormaPagamentoBaixa IS NULL"))
                      .toInt(),
              2);
}

TEST_F(Baixa, AMultiMethodPostingThatFailsLeavesNothing) {
    // Each case has one reason to fail. In the first the money is right, 50.00 + 50.00, but the
    // second instalment is already paid; in the second both instalments are open, but 50.00 +
    // 49.99 is a cent short of the 100.00 due.
    struct Case {
        const char* nome;
        bool segundaJaPaga;
        const char* recebido;
    } casos[] = {
            {"uma parcela já paga por outro caixa", true, "100.00"},
            {"valor recebido diferente do devido", false, "99.99"},
    };
    for (const Case& c : casos) {
        const int v = venda();
        const int f1 =
                fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 4, 10), QStringLiteral("60.00"));
        const int f2 =
                fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 5, 10), QStringLiteral("40.00"));
        if (c.segundaJaPaga) paga(f2, QStringLiteral("40.00"));
        // Taken after the preparatory posting, so rows which that one may have written are part of
        // the baseline. The three tables are added up because a partial write could show in just
        // one of them.
        const int antes = contaLinhas(QStringLiteral("finPagamento")) +
                          contaLinhas(QStringLiteral("finPagamentoFormaPagamento")) +
                          contaLinhas(QStringLiteral("finPagamentoFatura"));
        Currency recebido;
        Currency::parse(QString::fromLatin1(c.recebido), recebido);
        EXPECT_ANY_THROW(recebiveis::BaixaParcelasVariasFormas(
                conn(), baixa(),
                {{f1, Currency(), Currency(), Currency::fromInt(60)},
                 {f2, Currency(), Currency(), Currency::fromInt(40)}},
                {{dinheiro, Currency::fromInt(50), {}, {}},
                 {cartao, recebido - Currency::fromInt(50), {}, {}}}))
                << c.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("finPagamento")) +
                          contaLinhas(QStringLiteral("finPagamentoFormaPagamento")) +
                          contaLinhas(QStringLiteral("finPagamentoFatura")),
                  antes)
                << c.nome;
        // The first instalment was open and correctly paid in both cases. NULL here shows that it
        // was not left settled when the payment as a whole failed.
        EXPECT_TRUE(scalar(QStringLiteral("SELECT vlPago FROM tbgFatura WHERE idFatura = :f"),
                           {{QStringLiteral("f"), f1}})
                            .isNull())
                << c.nome;
    }
}

// What a client sends is checked against the instalment: the discount it may
// have (early-payment or the method's while not overdue, at most the interest
// once overdue) and the amount paid = value + interest - discount.
TEST_F(Baixa, TheProcedureRefusesAmountsTheInstalmentDoesNotAllow) {
    // Gives the card method a 3% discount: on an instalment of 100.00 a discount of 3.00 is
    // accepted and 3.01 refused. Cash is left as it is, so the cases can tell the two sources of
    // discount apart.
    exec(QStringLiteral("UPDATE finFormaPagamento SET prcDesconto = 3 WHERE idFormaPagamento = :f"),
         {{QStringLiteral("f"), cartao}});
    // Instalments are worth 100.00. Most refused cases still add up, so that the limit itself is
    // what refuses them: 100.00 + 0.67 - 2.00 = 98.67 is correct arithmetic, but the discount
    // exceeds the interest. Likewise 100.00 - 5.01 = 94.99 fails by one cent over the 5%
    // early-payment discount. The cases paid a cent or more off the value test the sum instead.
    struct Case {
        const char* nome;
        QDate vencimento;
        double prcDesconto; // of the instalment; 0: none
        bool noCartao;
        const char* juros;
        const char* desconto;
        const char* pago;
        bool aceita;
    } casos[] = {
            {"a vencer, desconto forjado", QDate(2026, 4, 10), 0, false, "0", "99.00", "0.50",
             false},
            {"a vencer, desconto forjado e valor coerente", QDate(2026, 4, 10), 0, false, "0",
             "99.00", "1.00", false},
            {"a vencer, pago a menos", QDate(2026, 4, 10), 0, false, "0", "0", "99.00", false},
            {"a vencer, pago a mais", QDate(2026, 4, 10), 0, false, "0", "0", "100.01", false},
            {"a vencer, desconto antecipado da parcela", QDate(2026, 4, 10), 5, false, "0", "5.00",
             "95.00", true},
            {"a vencer, desconto da forma", QDate(2026, 4, 10), 0, true, "0", "3.00", "97.00",
             true},
            {"a vencer, acima do desconto da forma", QDate(2026, 4, 10), 0, true, "0", "3.01",
             "96.99", false},
            {"vencida, desconto dos juros", QDate(2026, 3, 10), 0, false, "0.67", "0.67", "100.00",
             true},
            {"vencida, desconto acima dos juros", QDate(2026, 3, 10), 0, false, "0.67", "2.00",
             "98.67", false},
            // Due three days ago, two grace days left: paid as one not yet due.
            {"vencida na carência, desconto antecipado", QDate(2026, 3, 22), 5, false, "0", "5.00",
             "95.00", true},
            {"vencida na carência, desconto acima do antecipado", QDate(2026, 3, 22), 5, false, "0",
             "5.01", "94.99", false},
            {"juros negativos", QDate(2026, 3, 10), 0, false, "-1.00", "0", "99.00", false},
    };
    for (const Case& c : casos) {
        // Every case gets its own sale and instalment, so one accepted posting cannot make the
        // next case fail as already paid. A null percentage, not zero, stands for an instalment
        // without a discount.
        const int f =
                fatura(venda(), 0, QStringLiteral("1/1"), c.vencimento, QStringLiteral("100.00"),
                       c.prcDesconto > 0 ? QVariant(c.prcDesconto) : QVariant());
        recebiveis::ParcelaBaixa p;
        p.idFatura = f;
        Currency::parse(QString::fromLatin1(c.juros), p.vlJuros);
        Currency::parse(QString::fromLatin1(c.desconto), p.vlDesconto);
        Currency::parse(QString::fromLatin1(c.pago), p.vlPago);
        bool aceita = true;
        QString erro;
        try {
            recebiveis::BaixaParcelas(conn(), baixa(), {p}, c.noCartao ? cartao : dinheiro,
                                      QString());
        } catch (const std::exception& e) {
            aceita = false;
            erro = QString::fromUtf8(e.what());
        }
        // Compares in both directions: a valid amount that is refused fails the test just as a
        // forged one that is accepted does.
        EXPECT_EQ(aceita, c.aceita) << c.nome << ": " << erro.toStdString();
        if (!c.aceita) {
            // The word is common to the refusals expected here, so a database error or another
            // exception does not count as one.
            EXPECT_TRUE(erro.contains(QStringLiteral("recusada")))
                    << c.nome << ": " << erro.toStdString();
            EXPECT_TRUE(scalar(QStringLiteral("SELECT vlPago FROM tbgFatura WHERE idFatura = :f"),
                               {{QStringLiteral("f"), f}})
                                .isNull())
                    << c.nome;
        }
    }
}

// Nothing a marker or a caller says turns the posting's check off: a boleto
// the bank paid is posted only as the bank paid it, and once the posting is
// reversed the mark goes with it; the date is the server's (another day only
// for a holder of the retroactive right, and never a day to come); the
// interest is the store's rule on that day.
TEST_F(Baixa, APostingIsCheckedWhateverItsMarksAndWhateverTheCallerSends) {
    // The boletos below need a bank account to refer to; its id is shared by all of them.
    const int conta = scalar(QStringLiteral("INSERT INTO finContaBancaria (idBanco, nmCedente, "
                                            "cdCNPJ, cdCedente, cdAgencia, cdConta, "
                                            "cdCarteira) VALUES (1, 'ÓTICAS', '11222333000181', "
                                            "'123', '0001', '12345', '09') "
                                            "RETURNING idContaBancaria"))
                              .toInt();
    // A method marked as settling by itself is judged by the instalment's due day instead of
    // today, which the last two cases of the table use.
    const int automatica =
            scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, "
                                  "flBaixaAutomatica) "
                                  "VALUES ('CARTÃO AUTOMÁTICO', 2, 1) RETURNING idFormaPagamento"))
                    .toInt();
    // Raised before each use, so that every boleto gets a number of its own, starting with 1001.
    qint64 nosso = 1000;
    const QDateTime ontem(QDate(2026, 3, 24), QTime(15, 0));
    // The bank's return: the boleto paid, then (unless `soMarca`) its instalment posted with the bank's figures.
    const auto bancoPaga = [&](int f, const char* valor, bool soMarca) {
        const int b = scalar(QStringLiteral("INSERT INTO finBoleto (idFatura, idContaBancaria, "
                                            "idBanco, nnNossoNumero, dtEmissao) "
                                            "VALUES (:f, :c, 1, :n, :d) RETURNING idBoleto"),
                             {{QStringLiteral("f"), f},
                              {QStringLiteral("c"), conta},
                              {QStringLiteral("n"), ++nosso},
                              {QStringLiteral("d"), Agora}})
                              .toInt();
        // The boleto has to be marked paid before the instalment is posted, because the posting is
        // compared with what the bank paid.
        db::StoredProc sp(&conn(), QStringLiteral("SPUfinBoleto_Baixa"));
        sp.ParamByName(QStringLiteral("@idBoleto")).Value = b;
        sp.ParamByName(QStringLiteral("@dtPago")).Value = ontem;
        sp.ParamByName(QStringLiteral("@dtCredito")).Value = ontem;
        sp.ParamByName(QStringLiteral("@vlLiquido")).Value = QString::fromLatin1(valor);
        sp.ParamByName(QStringLiteral("@idUsuarioProcessa")).Value = Local->idUsuario;
        sp.ExecProc();
        // Stopping here leaves a boleto the bank has paid next to an instalment that is still
        // open, the state in which the counter must not take the money again.
        if (soMarca) return;
        recebiveis::ParcelaBaixa p;
        p.idFatura = f;
        Currency::parse(QString::fromLatin1(valor), p.vlPago);
        recebiveis::Baixa banco = baixa();
        // Dated yesterday like the boleto, and accepted though the login lacks the retroactive
        // right, because day and amount agree with the bank's.
        banco.dtPago = ontem;
        recebiveis::BaixaParcelas(conn(), banco, {p}, 117, QString());
    };
    // Gives yesterday as the instalment's day, the one bancoPaga posted it under, so it belongs
    // after a full bancoPaga call.
    const auto estorna = [&](int v, int f) {
        recebiveis::EstornaParcelas(conn(), true, v,
                                    QStringLiteral("Boleto devolvido pelo banco ao cedente"),
                                    Local->idUsuario, QStringLiteral("caixa1"),
                                    {{f, Local->idUsuario, loja, ontem.date()}});
    };
    struct Caso {
        const char* nome;
        QDate vencimento;
        const char* prcDesconto; // of the instalment; empty: none
        int preparo;             // 0 none, 1 bank paid and reversed, 2 bank paid, posting missing
        QDateTime data;
        bool retroativa; // the login holds the retroactive posting right
        bool formaAutomatica;
        const char* juros;
        const char* desconto;
        const char* pago;
        const char* recusa; // part of the refusal; empty: posted
    };
    // Amounts are for instalments of 100.00. Paid as of 10 March, an instalment due on the 15th is
    // not yet overdue and earns 5%, hence 95.00; the same figures are refused or accepted
    // depending on the login's right alone. The wrong interests still add up, 100.00 + 0.10 =
    // 100.10, so the interest rule must refuse them. The right does not help with tomorrow's date,
    // while a method that settles by itself may be dated 10 May because that is its due day.
    const Caso casos[] = {
            {"bank return, reversal, 1.00 at the counter", QDate(2026, 4, 10), "", 1, Agora, false,
             false, "0", "0", "1.00", "difere de valor"},
            {"bank return, reversal, its value at the counter", QDate(2026, 4, 10), "", 1, Agora,
             false, false, "0", "0", "100.00", ""},
            {"a boleto the bank paid: 1.00 at the counter", QDate(2026, 4, 10), "", 2, Agora, false,
             false, "0", "0", "1.00", "pago no banco"},
            {"a boleto the bank paid: its value at the counter", QDate(2026, 4, 10), "", 2, Agora,
             false, false, "0", "0", "100.00", "pago no banco"},
            {"back-dated to take the early-payment discount of an overdue instalment",
             QDate(2026, 3, 15), "5", 0, QDateTime(QDate(2026, 3, 10), QTime(10, 0)), false, false,
             "0", "5.00", "95.00", "difere da data do servidor"},
            {"the same by a holder of the retroactive right: that day's figures",
             QDate(2026, 3, 15), "5", 0, QDateTime(QDate(2026, 3, 10), QTime(10, 0)), true, false,
             "0", "5.00", "95.00", ""},
            {"dated tomorrow", QDate(2026, 4, 10), "", 0, Agora.addDays(1), true, false, "0", "0",
             "100.00", "posterior"},
            {"interest below the store's rule", QDate(2026, 3, 10), "", 0, Agora, false, false,
             "0.10", "0", "100.10", "juros informados"},
            {"interest above the store's rule", QDate(2026, 3, 10), "", 0, Agora, false, false,
             "5.00", "0", "105.00", "juros informados"},
            {"the store's interest", QDate(2026, 3, 10), "", 0, Agora, false, false, "0.67", "0",
             "100.67", ""},
            {"a method that settles by itself, on its due day at its value", QDate(2026, 5, 10), "",
             0, QDateTime(QDate(2026, 5, 10), QTime(0, 0)), false, true, "0", "0", "100.00", ""},
            {"that method on another day", QDate(2026, 5, 10), "", 0,
             QDateTime(QDate(2026, 5, 9), QTime(0, 0)), false, true, "0", "0", "100.00",
             "posterior"},
    };
    // Cases with the retroactive right switch the global login. The original is kept here and
    // restored at the start of each case, or the right would leak into those after it.
    const int semDireito = Local->idUsuario;
    for (const Caso& c : casos) {
        Local->idUsuario = semDireito;
        const int v = venda();
        const int f =
                fatura(v, 0, QStringLiteral("1/1"), c.vencimento, QStringLiteral("100.00"),
                       *c.prcDesconto ? QVariant(QString::fromLatin1(c.prcDesconto)) : QVariant());
        // The method is set on the instalment as well as passed to the posting, so both name the
        // one that settles by itself.
        if (c.formaAutomatica)
            exec(QStringLiteral("UPDATE tbgFatura SET idFormaPagamento = :m WHERE idFatura = :f"),
                 {{QStringLiteral("m"), automatica}, {QStringLiteral("f"), f}});
        // Preparation 1 leaves the instalment open with the bank's mark cleared, so the counter
        // may settle it at its value. Preparation 2 leaves the mark in place, and there even the
        // full 100.00 is refused.
        if (c.preparo == 1) {
            bancoPaga(f, "100.00", false);
            estorna(v, f);
            EXPECT_TRUE(scalar(QStringLiteral("SELECT dtPago FROM finBoleto WHERE idFatura = :f"),
                               {{QStringLiteral("f"), f}})
                                .isNull())
                    << c.nome << ": the reversal clears the bank's mark";
        } else if (c.preparo == 2) {
            bancoPaga(f, "100.00", true);
        }
        recebiveis::Baixa b = baixa();
        b.dtPago = c.data;
        // The posting data was built before the login changed, so the new user's login name has to
        // be copied into it; otherwise the posting would go out under the old name.
        if (c.retroativa) {
            logaCom({100000057}, QStringLiteral("RETAGUARDA"));
            b.nmLogin = scalar(QStringLiteral("SELECT nmLogin FROM segUsuario WHERE idPessoa = :u"),
                               {{QStringLiteral("u"), Local->idUsuario}})
                                .toString();
        }
        recebiveis::ParcelaBaixa p;
        p.idFatura = f;
        Currency::parse(QString::fromLatin1(c.juros), p.vlJuros);
        Currency::parse(QString::fromLatin1(c.desconto), p.vlDesconto);
        Currency::parse(QString::fromLatin1(c.pago), p.vlPago);
        QString erro;
        try {
            recebiveis::BaixaParcelas(conn(), b, {p}, c.formaAutomatica ? automatica : dinheiro,
                                      QString());
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        // An empty text means that the posting must succeed. Otherwise it is the part of the
        // message that tells this refusal from the others, so a case refused for the wrong reason
        // fails.
        const QString recusa = QString::fromLatin1(c.recusa);
        if (recusa.isEmpty()) {
            EXPECT_TRUE(erro.isEmpty()) << c.nome << ": " << erro.toStdString();
            EXPECT_EQ(Currency::fromVariant(scalar(
                              QStringLiteral("SELECT vlPago FROM tbgFatura WHERE idFatura = :f"),
                              {{QStringLiteral("f"), f}})),
                      p.vlPago)
                    << c.nome;
        } else {
            EXPECT_TRUE(erro.contains(recusa)) << c.nome << ": " << erro.toStdString();
            EXPECT_TRUE(scalar(QStringLiteral("SELECT vlPago FROM tbgFatura WHERE idFatura = :f"),
                               {{QStringLiteral("f"), f}})
                                .isNull())
                    << c.nome;
        }
    }
    // The bank's own posting of a boleto it paid goes through.
    const int v = venda();
    const int f = fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("100.00"));
    // The bank received 1.50 more than the value of an instalment not yet due, and no interest is
    // declared. At the counter that sum would not add up; it passes because it equals what the
    // boleto records.
    bancoPaga(f, "101.50", false);
    // A raw value counts ten-thousandths, so 1015000 is 101.50.
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral("SELECT vlPago FROM tbgFatura WHERE idFatura = :f"),
                             {{QStringLiteral("f"), f}})),
              Currency::fromRaw(1015000));
}

// An instalment created already settled is settled at its value: creating it
// paid at less would be a posting no check saw.
TEST_F(Baixa, AnInstalmentCreatedPaidIsPaidAtItsValue) {
    struct Caso {
        const char* nome;
        const char* pago;
        bool comData;
        bool aceita;
    };
    // The instalment is worth 100.00, so 99.99 tests the limit to the cent. The third case has the
    // right amount but no day of payment, which shows that the amount alone is not enough.
    const Caso casos[] = {
            {"paid at 0.00", "0.00", true, false},
            {"paid at a cent less", "99.99", true, false},
            {"paid without a day", "100.00", false, false},
            {"paid at its value", "100.00", true, true},
    };
    for (const Caso& c : casos) {
        // A sale per case lets the count at the end find the row by idVenda, without knowing the
        // id of the instalment.
        const int v = venda();
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgFatura"));
        sp.ParamByName(QStringLiteral("@idFatura")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@idVenda")).Value = v;
        sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = cartao;
        sp.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value = cartao;
        sp.ParamByName(QStringLiteral("@cdReferencia")).Value = QStringLiteral("1/1");
        sp.ParamByName(QStringLiteral("@dtVencimento")).Value = QDate(2026, 4, 10).startOfDay();
        // The day paid is the due day, which lies after the test's "now", and the last case is
        // still accepted with it.
        sp.ParamByName(QStringLiteral("@dtPago")).Value =
                c.comData ? QVariant(QDate(2026, 4, 10).startOfDay()) : QVariant();
        sp.ParamByName(QStringLiteral("@vlFatura")).Value = QStringLiteral("100.00");
        sp.ParamByName(QStringLiteral("@vlPago")).Value = QString::fromLatin1(c.pago);
        sp.ParamByName(QStringLiteral("@idLojaLanca")).Value = loja;
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = QStringLiteral("caixa1");
        bool aceita = true;
        try {
            sp.ExecProc();
        } catch (const std::exception&) {
            // The reason is not examined here; the count below shows whether a row was created.
            aceita = false;
        }
        EXPECT_EQ(aceita, c.aceita) << c.nome;
        // A refused creation must leave no instalment at all, not even an unpaid one.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v"),
                         {{QStringLiteral("v"), v}})
                          .toInt(),
                  c.aceita ? 1 : 0)
                << c.nome;
    }
}
