// The database side of boletos: nosso-números issued per account without
// repeats (also from several workstations at once), one standing boleto per
// instalment, and the queue rules that keep what the bank was told.
#include "BoletoTest.h"
#include "Concurrently.h"

namespace {

class BoletoProcedimentos : public BoletoTest {
protected:
    struct Emitido {
        qint64 idBoleto = 0;
        QString nossoNumero;
    };

    Emitido emite(int idFatura, int idConta, int banco) {
        db::StoredProc sp(&conn(), QStringLiteral("SPIfinBoleto_nnNossoNumero"));
        sp.ParamByName(QStringLiteral("@idFatura")).Value = idFatura;
        sp.ParamByName(QStringLiteral("@idContaBancaria")).Value = idConta;
        sp.ParamByName(QStringLiteral("@idBanco")).Value = banco;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
        return {sp.ParamByName(QStringLiteral("@idBoleto")).Value.toLongLong(),
                sp.ParamByName(QStringLiteral("@nnNossoNumero")).Value.toString()};
    }

    void registro(qint64 idBoleto, const QString& movimento, const QVariant& arquivo) {
        db::StoredProc sp(&conn(), QStringLiteral("SPIfinBoletoArquivoRemessa"));
        sp.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
        sp.ParamByName(QStringLiteral("@idArquivoRemessa")).Value = arquivo;
        sp.ParamByName(QStringLiteral("@cdMovimento")).Value = movimento;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    }

    void executa(const QString& proc, const QString& param, qint64 valor) {
        db::StoredProc sp(&conn(), proc);
        sp.ParamByName(param).Value = valor;
        sp.ExecProc();
    }
};

TEST_F(BoletoProcedimentos, NumbersFollowEachAccountOnItsOwn) {
    const int outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (32, "
                                                "'LOJA DOIS') RETURNING idLoja"))
                                  .toInt();
    const int santander = conta(2, loja);
    const int bradesco = conta(1, outraLoja);
    const int vendaDois =
            scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                  "VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                  "RETURNING idVenda"),
                   {{QStringLiteral("d"), Agora},
                    {QStringLiteral("p"), cliente},
                    {QStringLiteral("l"), outraLoja}})
                    .toInt();
    const QDate venc(2025, 4, 10);
    EXPECT_EQ(emite(fatura(venc, QStringLiteral("10.00")), santander, 2).nossoNumero,
              QStringLiteral("1"));
    EXPECT_EQ(emite(fatura(venc, QStringLiteral("10.00")), santander, 2).nossoNumero,
              QStringLiteral("2"));
    EXPECT_EQ(emite(fatura(venc, QStringLiteral("10.00"), vendaDois), bradesco, 1).nossoNumero,
              QStringLiteral("1"));
    EXPECT_EQ(emite(fatura(venc, QStringLiteral("10.00")), santander, 2).nossoNumero,
              QStringLiteral("3"));
}

TEST_F(BoletoProcedimentos, RefusesWhatWouldGiveAWrongOrSecondBoleto) {
    const int santander = conta(2, loja);
    const int semLoja = conta(2, 0);
    const QDate venc(2025, 4, 10);
    const int paga = fatura(venc, QStringLiteral("10.00"));
    exec(QStringLiteral("UPDATE tbgFatura SET vlPago = 10, dtPago = :d WHERE idFatura = :f"),
         {{QStringLiteral("d"), Agora}, {QStringLiteral("f"), paga}});
    const int excluida = fatura(venc, QStringLiteral("10.00"));
    exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura = :f"),
         {{QStringLiteral("f"), excluida}});
    const int comBoleto = fatura(venc, QStringLiteral("10.00"));
    emite(comBoleto, santander, 2);
    const int aberta = fatura(venc, QStringLiteral("10.00"));

    struct Caso {
        const char* nome;
        int fatura, conta, banco;
    } casos[] = {
            {"paid instalment", paga, santander, 2},
            {"instalment replaced by an agreement", excluida, santander, 2},
            {"instalment with a standing boleto", comBoleto, santander, 2},
            {"account of no store of the instalment", aberta, semLoja, 2},
            {"bank other than the account's", aberta, santander, 1},
    };
    for (const Caso& c : casos) {
        EXPECT_THROW(emite(c.fatura, c.conta, c.banco), db::DbError) << c.nome;
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("finBoleto")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nnUltimoNossoNumero FROM finContaBancaria WHERE "
                                    "idContaBancaria = :c"),
                     {{QStringLiteral("c"), santander}})
                      .toInt(),
              1);
}

TEST_F(BoletoProcedimentos, ACancelledBoletoLetsTheInstalmentHaveANewOne) {
    const int santander = conta(2, loja);
    const int f = fatura(QDate(2025, 4, 10), QStringLiteral("10.00"));
    const Emitido primeiro = emite(f, santander, 2);
    registro(primeiro.idBoleto, QStringLiteral("01"), QVariant());
    registro(primeiro.idBoleto, QStringLiteral("02"), QVariant());
    const Emitido segundo = emite(f, santander, 2);
    EXPECT_EQ(segundo.nossoNumero, QStringLiteral("2"));
    EXPECT_EQ(ultimoBoleto(f), segundo.idBoleto);
}

TEST_F(BoletoProcedimentos, Bank2StopsBeforeANumberItsCodesWouldCut) {
    const int santander = conta(2, loja);
    exec(QStringLiteral("UPDATE finContaBancaria SET nnUltimoNossoNumero = 9999998 WHERE "
                        "idContaBancaria = :c"),
         {{QStringLiteral("c"), santander}});
    EXPECT_EQ(emite(fatura(QDate(2025, 4, 10), QStringLiteral("10.00")), santander, 2).nossoNumero,
              QStringLiteral("9999999"));
    EXPECT_THROW(emite(fatura(QDate(2025, 4, 10), QStringLiteral("10.00")), santander, 2),
                 db::DbError);
}

TEST_F(BoletoProcedimentos, QueueKeepsWhatTheBankWasTold) {
    const int santander = conta(2, loja);
    const Emitido b = emite(fatura(QDate(2025, 4, 10), QStringLiteral("10.00")), santander, 2);
    // Only a PIX registration is stored as sent, and always with file 1.
    EXPECT_THROW(registro(b.idBoleto, QStringLiteral("01"), 1), db::DbError);
    EXPECT_THROW(registro(b.idBoleto, QStringLiteral("PX"), QVariant()), db::DbError);
    EXPECT_THROW(registro(b.idBoleto, QStringLiteral("03"), QVariant()), db::DbError);
    registro(b.idBoleto, QStringLiteral("01"), QVariant());
    EXPECT_EQ(registros(b.idBoleto), QStringList{QStringLiteral("01:-")});
    // A boleto with a record cannot go before its record; a record sent in a file never goes.
    EXPECT_THROW(executa(QStringLiteral("SPDfinBoleto"), QStringLiteral("@idBoleto"), b.idBoleto),
                 db::DbError);
    const qint64 arquivo =
            scalar(QStringLiteral(
                           "INSERT INTO finArquivoRemessa (nnArquivo, nmArquivo, idBanco, "
                           "idContaBancaria, dtGeracao) "
                           "VALUES (1, 'CS10031.REM', 2, :c, :d) RETURNING idArquivoRemessa"),
                   {{QStringLiteral("c"), santander}, {QStringLiteral("d"), Agora}})
                    .toLongLong();
    const qint64 idRegistro = scalar(QStringLiteral("SELECT idBoletoArquivoRemessa FROM "
                                                    "finBoletoArquivoRemessa WHERE idBoleto = :b"),
                                     {{QStringLiteral("b"), b.idBoleto}})
                                      .toLongLong();
    exec(QStringLiteral("UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = :a WHERE "
                        "idBoletoArquivoRemessa = :r"),
         {{QStringLiteral("a"), arquivo}, {QStringLiteral("r"), idRegistro}});
    EXPECT_THROW(executa(QStringLiteral("SPDfinBoletoArquivoRemessa"),
                         QStringLiteral("@idBoletoArquivoRemessa"), idRegistro),
                 db::DbError);
    EXPECT_EQ(registros(b.idBoleto).size(), 1);
}

TEST_F(BoletoProcedimentos, PendingViewListsRegistrationsAndCancellationsOnly) {
    const int santander = conta(2, loja);
    const Emitido a = emite(fatura(QDate(2025, 4, 10), QStringLiteral("10.00")), santander, 2);
    const Emitido b = emite(fatura(QDate(2025, 4, 10), QStringLiteral("12.50")), santander, 2);
    registro(a.idBoleto, QStringLiteral("01"), QVariant());
    registro(a.idBoleto, QStringLiteral("02"), QVariant());
    registro(b.idBoleto, QStringLiteral("PX"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vwBoletosArquivoRemessa WHERE "
                                    "idContaBancaria = :c"),
                     {{QStringLiteral("c"), santander}})
                      .toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM vwBoletosArquivoRemessa WHERE idBoleto = :b"),
                     {{QStringLiteral("b"), b.idBoleto}})
                      .toInt(),
              0);
}

TEST_F(BoletoProcedimentos, WorkstationsAtOnceGetDistinctNumbers) {
    const int santander = conta(2, loja);
    QList<int> faturas;
    for (int i = 0; i < 8; ++i) faturas << fatura(QDate(2025, 4, 10), QStringLiteral("10.00"));
    const QStringList erros = runConcurrently(settings, 4, [&](db::Connection& c, int indice) {
        for (int k = 0; k < 2; ++k) {
            db::StoredProc sp(&c, QStringLiteral("SPIfinBoleto_nnNossoNumero"));
            sp.ParamByName(QStringLiteral("@idFatura")).Value = faturas.at(indice * 2 + k);
            sp.ParamByName(QStringLiteral("@idContaBancaria")).Value = santander;
            sp.ParamByName(QStringLiteral("@idBanco")).Value = 2;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = 1;
            sp.ExecProc();
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT nnNossoNumero) FROM finBoleto")).toInt(),
              8);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(nnNossoNumero) FROM finBoleto")).toInt(), 8);
}

} // namespace
