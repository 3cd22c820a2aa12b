// Bands kept by the database as instalments are written, paid, fall due or go
// into an agreement; agreements with their status moves, cancel and break.
#include "RecebiveisTest.h"
#include "receivables/agreements/Acordos.h"

#include <functional>

// Checks the payment band that the database derives for a sale or duplicata, and what agreements
// do to it. Each test builds its own sale or duplicata through the inherited fixture helpers,
// changes instalments, band settings, agreements or the clock, then reads the band back and
// compares it with a fixed number. The two helpers here serve the agreement tests: one fills a
// ready-made agreement, the other reads a column of the stored one. Within a test the order of
// steps matters, since every expectation rests on the state left by the steps before it.
class Adimplencia : public RecebiveisTest {
protected:
    // Gives a baseline worth 100, dated by the fixture's Agora and carrying the number of breaking
    // days read from the database. A test whose instalments add up to something else has to
    // overwrite vlOriginal, as the ones with a single instalment of 50 do.
    recebiveis::AcordoNovo acordo(int idVenda) {
        recebiveis::AcordoNovo a;
        a.idVenda = idVenda;
        a.idFuncionario = Local->idUsuario;
        a.idUsuarioGrava = Local->idUsuario;
        a.dtAcordo = Agora.date();
        a.vlOriginal = Currency::fromInt(100);
        a.nmLogin = QStringLiteral("caixa1");
        a.diasQuebra = recebiveis::DiasQuebraAcordo(conn());
        return a;
    }
    // The column name is spliced into the SQL text because a bound parameter can only stand for a
    // value, so callers should pass literal column names. The id is bound as usual.
    QVariant campoAcordo(qint64 id, const QString& coluna) {
        return scalar(QStringLiteral("SELECT %1 FROM finAcordo WHERE idAcordo = :a").arg(coluna),
                      {{QStringLiteral("a"), id}});
    }
};

TEST_F(Adimplencia, TheBandFollowsTheCountsOfTheInstalments) {
    const int v = venda();
    EXPECT_EQ(banda(v), 1) << "no instalment yet";
    const int f1 = fatura(v, 0, QStringLiteral("1/3"), QDate(2026, 3, 1), QStringLiteral("10.00"));
    EXPECT_EQ(banda(v), 4) << "one overdue";
    const int f2 = fatura(v, 0, QStringLiteral("2/3"), QDate(2026, 3, 20), QStringLiteral("10.00"));
    EXPECT_EQ(banda(v), 5) << "two overdue";
    const int f3 = fatura(v, 0, QStringLiteral("3/3"), QDate(2026, 4, 20), QStringLiteral("10.00"));
    EXPECT_EQ(banda(v), 5) << "the third is not due";
    paga(f1, QStringLiteral("10.00"));
    EXPECT_EQ(banda(v), 4) << "after posting one";
    paga(f2, QStringLiteral("10.00"));
    EXPECT_EQ(banda(v), 3) << "none overdue";
    // By now only f3 is open, due 20 April, so moving to the 21st makes it overdue without any
    // instalment being written. That is why prAtualizaRecebiveis runs before the band is read
    // again.
    setClock(QDateTime(QDate(2026, 4, 21), QTime(9, 0)));
    db::StoredProc sp(&conn(), QStringLiteral("prAtualizaRecebiveis"));
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ExecProc();
    EXPECT_EQ(banda(v), 4) << "the due date passed";
    paga(f3, QStringLiteral("10.00"));
    EXPECT_EQ(banda(v), 8) << "all paid";
}

// The band kept on the duplicata is the one the view computes from its live
// instalments at every step, counts included.
TEST_F(Adimplencia, ADuplicataKeepsTheBandTheViewComputesFromItsLiveInstalments) {
    const int d = duplicata();
    // Declared outside the table because the lambdas capture them by reference: an early step
    // stores the id and a later step reads it. Building the table runs none of the lambdas, so the
    // ids stay 0 until the loop reaches the step that creates the instalment.
    int f1 = 0, f2 = 0, f3 = 0;
    struct Passo {
        const char* nome;
        std::function<void()> acao;
        // Expected state after the step has run, not before it. The open count includes the
        // overdue ones: with three unpaid instalments, two of them late, the row reads 5, 0, 3, 2.
        int banda, pagas, abertas, vencidas;
    } passos[] = {
            {"no instalment yet", [] {}, 1, 0, 0, 0},
            {"one overdue",
             [&] {
                 f1 = fatura(0, d, QStringLiteral("1/3"), QDate(2026, 3, 1),
                             QStringLiteral("10.00"));
             },
             4, 0, 1, 1},
            {"two overdue",
             [&] {
                 f2 = fatura(0, d, QStringLiteral("2/3"), QDate(2026, 3, 20),
                             QStringLiteral("10.00"));
             },
             5, 0, 2, 2},
            {"the third is not due",
             [&] {
                 f3 = fatura(0, d, QStringLiteral("3/3"), QDate(2026, 4, 20),
                             QStringLiteral("10.00"));
             },
             5, 0, 3, 2},
            {"one replaced by an agreement",
             [&] {
                 // Only the exclusion flag is set here, with no agreement behind it. Taking f2 out
                 // of the live instalments lowers the open count from 3 to 2 and the overdue count
                 // from 2 to 1, which moves the band from 5 to 4.
                 exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura = :f"),
                      {{QStringLiteral("f"), f2}});
             },
             4, 0, 2, 1},
            {"the overdue one posted", [&] { paga(f1, QStringLiteral("10.00")); }, 3, 1, 1, 0},
            {"every live one posted", [&] { paga(f3, QStringLiteral("10.00")); }, 8, 2, 0, 0},
    };
    // The steps build on one another and must run in table order; posting f1 before it exists, for
    // example, would pass id 0. The stored band and the view are each compared with the table, so
    // a disagreement between them shows which side is wrong.
    for (const Passo& p : passos) {
        p.acao();
        EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusAdimplencia FROM finDuplicata WHERE "
                                        "idDuplicata = :d"),
                         {{QStringLiteral("d"), d}})
                          .toInt(),
                  p.banda)
                << p.nome;
        // Reads one column of the view's row for this duplicata. The flVenda = 0 condition goes
        // with the id, because the row wanted is that of a duplicata and not of a sale.
        const auto visao = [&](const char* coluna) {
            return scalar(QStringLiteral("SELECT %1 FROM vwStatusAdimplenciaDevido WHERE flVenda = "
                                         "0 AND id = :d")
                                  .arg(QLatin1String(coluna)),
                          {{QStringLiteral("d"), d}})
                    .toInt();
        };
        EXPECT_EQ(visao("idStatusAdimplencia"), p.banda) << p.nome;
        EXPECT_EQ(visao("qtdPagas"), p.pagas) << p.nome;
        EXPECT_EQ(visao("qtdAbertas"), p.abertas) << p.nome;
        EXPECT_EQ(visao("qtdVencidas"), p.vencidas) << p.nome;
    }
}

TEST_F(Adimplencia, OverlappingBandsTakeTheLowestOrderAndGapsTheNearestBelow) {
    const int v = venda();
    for (int i = 0; i < 4; ++i)
        fatura(v, 0, QStringLiteral("%1/4").arg(i + 1), QDate(2026, 3, 1 + i),
               QStringLiteral("10.00"));
    EXPECT_EQ(banda(v), 2) << "three or more overdue";
    // A band covering the same counts but shown first wins.
    db::StoredProc sp(&conn(), QStringLiteral("SPItbgStatusAdimplencia"));
    // The key is left null and the one to use afterwards is taken from Retorno.
    sp.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@nmStatusAdimplencia")).Value = QStringLiteral("CRÍTICO");
    // The range starts at exactly the 4 overdue instalments created above, and the paid range 0 to
    // 0 fits because nothing was paid. Band 2 covers the same counts, so order 0 is what decides
    // between them.
    sp.ParamByName(QStringLiteral("@qtVencidasInicio")).Value = 4;
    sp.ParamByName(QStringLiteral("@qtVencidasFim")).Value = 10;
    sp.ParamByName(QStringLiteral("@qtPagasInicio")).Value = 0;
    sp.ParamByName(QStringLiteral("@qtPagasFim")).Value = 0;
    sp.ParamByName(QStringLiteral("@nnOrdem")).Value = 0;
    sp.ParamByName(QStringLiteral("@cdCor")).Value = QStringLiteral("clMaroon");
    sp.ExecProc();
    const int critico = sp.Retorno().toInt();
    // No instalment was touched since the last reading, so this also shows that a change to the
    // band table reaches sales that already exist.
    EXPECT_EQ(banda(v), critico);
    // Narrowed so nothing covers 4 overdue: the band starting nearest below.
    exec(QStringLiteral(
            "UPDATE tbgStatusAdimplencia SET qtVencidasFim = 3 WHERE idStatusAdimplencia = 2"));
    // Both changes are needed to open the gap: band 2 now ends at 3, and the new band, which still
    // covers 4, has to go. After that, 4 overdue falls in no range and band 2 is reached only by
    // the nearest-below rule.
    db::StoredProc apaga(&conn(), QStringLiteral("SPDtbgStatusAdimplencia"));
    apaga.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value = critico;
    apaga.ExecProc();
    EXPECT_EQ(apaga.Retorno().toInt(), critico);
    EXPECT_EQ(banda(v), 2);
}

TEST_F(Adimplencia, FixedBandsAndBandsOfAgreementsAreNotDeleted) {
    // These are the bands the other tests meet at the two ends: 1 for no instalment yet and 8 for
    // all paid. A refused deletion is reported as -1, whereas a successful one returns the deleted
    // key.
    for (int chave : {1, 8}) {
        db::StoredProc sp(&conn(), QStringLiteral("SPDtbgStatusAdimplencia"));
        sp.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value = chave;
        sp.ExecProc();
        EXPECT_EQ(sp.Retorno().toInt(), -1) << chave;
    }
    // The return value alone would not prove that the rows survived, so they are counted as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgStatusAdimplencia WHERE "
                                    "idStatusAdimplencia IN (1, 8)"))
                      .toInt(),
              2);
}

TEST_F(Adimplencia, AValueAgreementReplacesTheOpenInstalmentsAndMovesTheBand) {
    const int v = venda();
    // Both overdue, still in the grace days: no interest to renegotiate.
    const int f1 = fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 3, 20), QStringLiteral("50.00"));
    const int f2 = fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 3, 21), QStringLiteral("50.00"));
    EXPECT_EQ(banda(v), 5);
    QList<recebiveis::ParcelaAcordo> novas;
    // Turns the planned split into instalments, adding the fixture's carne and loja to each. Three
    // equal parts of 33.33 make only 99.99, so the plan has to place the odd cent somewhere; the
    // sum of 100.0 checked further down depends on it.
    for (const recebiveis::ParcelaPlanejada& p :
         recebiveis::PlanejaParcelas(Currency::fromInt(100), 3, QDate(2026, 4, 30)))
        novas << recebiveis::ParcelaAcordo{carne, p.cdReferencia, p.dtVencimento, p.vlFatura, loja};
    // The last argument lists the instalments being replaced. They are flagged as excluded rather
    // than deleted, which is what lets the cancellation bring them back.
    const qint64 id = recebiveis::GravaAcordoValor(conn(), acordo(v), novas, {f1, f2});
    EXPECT_EQ(campoAcordo(id, QStringLiteral("idStatusAcordo")).toInt(), 1);
    EXPECT_EQ(campoAcordo(id, QStringLiteral("idStatusAdimplencia")).toInt(), 5)
            << "the band when it was made";
    EXPECT_EQ(banda(v), 3) << "only the agreement's instalments, none due";
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusFinanceiro FROM tbgVenda WHERE idVenda = :v"),
                     {{QStringLiteral("v"), v}})
                      .toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND "
                                    "idTipoEvento = 1"),
                     {{QStringLiteral("v"), v}})
                      .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(vlFatura) FROM tbgFatura WHERE idAcordo = :a"),
                     {{QStringLiteral("a"), id}})
                      .toDouble(),
              100.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finFaturaAcordo WHERE idAcordo = :a"),
                     {{QStringLiteral("a"), id}})
                      .toInt(),
              3);

    // Asserted rather than expected, because everything after it describes the state following a
    // successful cancellation.
    ASSERT_TRUE(recebiveis::CancelaAcordo(conn(), id, true, QStringLiteral("caixa1")));
    EXPECT_EQ(campoAcordo(id, QStringLiteral("idStatusAcordo")).toInt(), 4);
    // Two live rows can only be right if both halves happened: leaving the agreement's three in
    // place would give 5, and not restoring the old ones would give 0.
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v AND flExcluida = 0"),
                   {{QStringLiteral("v"), v}})
                    .toInt(),
            2)
            << "the replaced instalments are back, the agreement's are gone";
    EXPECT_EQ(banda(v), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusFinanceiro FROM tbgVenda WHERE idVenda = :v"),
                     {{QStringLiteral("v"), v}})
                      .toInt(),
              1);
    EXPECT_FALSE(recebiveis::CancelaAcordo(conn(), id, true, QStringLiteral("caixa1")))
            << "cancelled once only";
}

TEST_F(Adimplencia, AnAgreementEventThatCannotBeWrittenUndoesTheAgreement) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 3, 1), QStringLiteral("50.00"));
    // Writing a value agreement records an event of type 1 on the sale. With that type gone, the
    // failure comes from the event and not from the agreement's own figures, which agree at 50.
    exec(QStringLiteral("DELETE FROM tbgTipoEvento WHERE idTipoEvento = 1"));
    recebiveis::AcordoNovo a = acordo(v);
    a.vlOriginal = Currency::fromInt(50);
    EXPECT_ANY_THROW(recebiveis::GravaAcordoValor(
            conn(), a,
            {{carne, QStringLiteral("1/1"), QDate(2026, 4, 30), Currency::fromInt(50), loja}},
            {f1}));
    // The exception must leave no trace on either side: no agreement row, and the old instalment
    // still live. Otherwise the sale could lose its debt without gaining the one meant to replace
    // it.
    EXPECT_EQ(contaLinhas(QStringLiteral("finAcordo")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flExcluida FROM tbgFatura WHERE idFatura = :f"),
                     {{QStringLiteral("f"), f1}})
                      .toInt(),
              0);
}

TEST_F(Adimplencia, ADueDateAgreementBreaksWhenItsDeadlinePassesUnpaid) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 3, 1), QStringLiteral("50.00"));
    recebiveis::AcordoNovo a = acordo(v);
    a.vlOriginal = Currency::fromInt(50);
    // 50 × 0.02 × 19 / 30 = 0.633, rounded to 0.63.
    a.vlMulta = Currency::fromDouble(0.63); // 19 days after the grace at 2 % a month
    // This kind of agreement keeps the same instalment and gives it a new due date, so f1 moves
    // from 1 March to 1 April and stops counting as overdue.
    const qint64 id = recebiveis::GravaAcordoVencimento(conn(), a, {{f1, QDate(2026, 4, 1)}});
    EXPECT_EQ(banda(v), 3);
    // 19 days past the new due date with nothing paid. The test relies on the breaking days loaded
    // by acordo() having run out by then.
    setClock(QDateTime(QDate(2026, 4, 20), QTime(9, 0)));
    db::StoredProc sp(&conn(), QStringLiteral("prAtualizaRecebiveis"));
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ExecProc();
    EXPECT_EQ(campoAcordo(id, QStringLiteral("idStatusAcordo")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND "
                                    "idTipoEvento = 14"),
                     {{QStringLiteral("v"), v}})
                      .toInt(),
              1);
    // A second run with the same clock must find the agreement already broken and add no further
    // event of type 14.
    sp.ExecProc();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND "
                                    "idTipoEvento = 14"),
                     {{QStringLiteral("v"), v}})
                      .toInt(),
              1)
            << "recorded once";
    // The instalment is still unpaid and past its new date, so the sale is back to one overdue.
    EXPECT_EQ(banda(v), 4);
}
