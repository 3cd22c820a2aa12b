// Cancelling a boleto: what the bank already knows of it decides between a
// cancellation record and deleting it; every refusal and failure is shown and
// leaves everything as it was.
#include "BoletoTest.h"
#include "banking/boleto/GeraBoleto.h"

namespace {

// Each test gets its boleto from novoBoleto, changes its state through printing, enviaRegistro or
// a blocking row, then calls uBoleto::CancelaBoleto. The outcome is read from the return value,
// the scripted dialogs and the rows left in the database.
class CancelaBoleto : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // account would be created on a half-built fixture.
        if (HasFatalFailure()) return;
        idConta = conta(2, loja);
    }

    // A boleto of a new instalment with its pending registration.
    int novoBoleto() {
        // The boleto is made by the production code, so its pending registration is the one
        // GeraBoleto writes and not a hand-made row.
        const int f = fatura(QDate(2025, 4, 10), QStringLiteral("10.00"));
        QString erro;
        // A fatal ASSERT can't be used here because the method returns a value.
        EXPECT_TRUE(uBoleto::GeraBoleto(f, erro)) << erro.toStdString();
        return ultimoBoleto(f);
    }

    // The bank received the boleto's pending registration in a file.
    void enviaRegistro(int idBoleto) {
        const qint64 arquivo =
                scalar(QStringLiteral(
                               "INSERT INTO finArquivoRemessa (nnArquivo, nmArquivo, idBanco, "
                               "idContaBancaria, dtGeracao) "
                               "VALUES (1, 'CS10031.REM', 2, :c, :d) RETURNING idArquivoRemessa"),
                       {{QStringLiteral("c"), idConta}, {QStringLiteral("d"), Agora}})
                        .toLongLong();
        // The IS NULL condition attaches the new file to records still pending; a record already
        // tied to a file keeps it.
        exec(QStringLiteral("UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = :a WHERE "
                            "idBoleto = :b AND idArquivoRemessa IS NULL"),
             {{QStringLiteral("a"), arquivo}, {QStringLiteral("b"), idBoleto}});
    }

    bool existe(int idBoleto) {
        return !scalar(QStringLiteral("SELECT idBoleto FROM finBoleto WHERE idBoleto = :b"),
                       {{QStringLiteral("b"), idBoleto}})
                        .isNull();
    }

    int idConta = 0;
};

TEST_F(CancelaBoleto, WhatTheBankKnowsDecidesWhatACancellationDoes) {
    struct Caso {
        const char* nome;
        bool impresso;
        bool enviado;
        // Results of two cancellations in a row and what is left.
        bool primeiro, segundo;
        bool existeNoFim;
        // Each text is a record code, a colon and the file: "-" while none is set, and "F"
        // standing for whichever file id was generated.
        QStringList registrosNoFim;
        const char* mensagemDoSegundo; // empty: none
    };
    // The first case deletes the boleto, so the second call finds nothing. The second succeeds
    // twice and gains one "02" record per call. In the third the second call is refused, leaving a
    // single "02".
    const Caso casos[] = {
            {"never printed, never sent",
             false,
             false,
             true,
             false,
             false,
             {},
             "O boleto não existe mais"},
            {"printed, registration pending",
             true,
             false,
             true,
             true,
             true,
             {QStringLiteral("01:-"), QStringLiteral("02:-"), QStringLiteral("02:-")},
             ""},
            {"sent, never printed",
             false,
             true,
             true,
             false,
             true,
             {QStringLiteral("01:F"), QStringLiteral("02:-")},
             "O cancelamento deste boleto já foi enviado ao banco."},
    };
    for (const Caso& c : casos) {
        const int id = novoBoleto();
        if (c.impresso) uBoleto::MarcaBoletoImpresso(id);
        if (c.enviado) enviaRegistro(id);
        // The dialogs object is shared by the loop's cases, so old messages must go before this
        // case's count is checked.
        dialogs->messages.clear();
        // Testing the first character tells an empty text from a real one; an answer is scripted
        // just for the cases that expect a message.
        if (*c.mensagemDoSegundo) dialogs->answer(mrOk, QString::fromUtf8(c.mensagemDoSegundo));
        QString erro;
        EXPECT_EQ(uBoleto::CancelaBoleto(id, &erro), c.primeiro) << c.nome;
        // This call reuses erro, so the text checked below is the one the second cancellation
        // left.
        EXPECT_EQ(uBoleto::CancelaBoleto(id, &erro), c.segundo) << c.nome;
        EXPECT_EQ(existe(id), c.existeNoFim) << c.nome;
        QStringList fim = registros(id);
        for (QString& r : fim) {
            // File ids are generated and can't be written in the table: "01:57" keeps its first
            // three characters and becomes "01:F", while "02:-" stays.
            if (!r.endsWith(QLatin1String(":-"))) r = r.left(3) + QLatin1Char('F');
        }
        EXPECT_EQ(fim, c.registrosNoFim) << c.nome;
        EXPECT_EQ(dialogs->messages.size(), *c.mensagemDoSegundo ? 1u : 0u) << c.nome;
        if (*c.mensagemDoSegundo) {
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.mensagemDoSegundo)))
                    << c.nome << erro.toStdString();
        }
        dialogs->verifyConsumed();
    }
}

TEST_F(CancelaBoleto, AFailureIsShownAndUndoesEverythingTheCancellationDid) {
    const int id = novoBoleto();
    // Something else still points to the boleto: its delete fails after its
    // pending registration was deleted.
    exec(QStringLiteral("CREATE TABLE tst_ocorrencia (idBoleto INTEGER NOT NULL REFERENCES "
                        "finBoleto (idBoleto))"));
    // This row must exist before the cancellation, because the foreign key is what makes the
    // boleto's delete fail.
    exec(QStringLiteral("INSERT INTO tst_ocorrencia (idBoleto) VALUES (:b)"),
         {{QStringLiteral("b"), id}});
    dialogs->answer(mrOk, QStringLiteral("ERRO: "));
    QString erro;
    EXPECT_FALSE(uBoleto::CancelaBoleto(id, &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("ERRO: "))) << erro.toStdString();
    EXPECT_TRUE(existe(id));
    // The registration being back proves the rollback, not just that the boleto survived.
    EXPECT_EQ(registros(id), QStringList{QStringLiteral("01:-")});
    dialogs->verifyConsumed();
}

TEST_F(CancelaBoleto, InsideTheCallersTransactionAFailureLeavesTheCallersWorkToTheCaller) {
    const int id = novoBoleto();
    exec(QStringLiteral("CREATE TABLE tst_ocorrencia (idBoleto INTEGER NOT NULL REFERENCES "
                        "finBoleto (idBoleto))"));
    exec(QStringLiteral("INSERT INTO tst_ocorrencia (idBoleto) VALUES (:b)"),
         {{QStringLiteral("b"), id}});
    dialogs->answer(mrOk, QStringLiteral("ERRO: "));
    // The guard opens after the boleto and the blocking row are set up, so the cancellation runs
    // inside a transaction it did not start.
    db::TransactionGuard tx(conn());
    // With no WHERE, every row gets '9/9', so the MIN read after the failure equals it only if
    // this write is still in place.
    exec(QStringLiteral("UPDATE tbgFatura SET cdReferencia = '9/9'"));
    EXPECT_FALSE(uBoleto::CancelaBoleto(id));
    // The caller's transaction is still usable and its own write still there.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(cdReferencia) FROM tbgFatura")).toString(),
              QStringLiteral("9/9"));
    // Read before the caller's rollback, so the restored registration is the work of CancelaBoleto
    // itself and not of tx.
    EXPECT_EQ(registros(id), QStringList{QStringLiteral("01:-")});
    tx.Rollback();
    dialogs->verifyConsumed();
}

} // namespace
