// The bank files page: remittances of both banks written from the pending
// records of an account, and return files read from an account's folder,
// settling the instalments of the paid boletos once.
#include "ArquivoReferencia.h"
#include "Concurrently.h"
#include "IveloTest.h"
#include "TestTexto.h"
#include "banking/arquivos/PastasBoleto.h"
#include "banking/arquivos/ufrmProcessarArquivosBoleto.h"
#include "core/IniFile.h"
#include "core/ModalResult.h"
#include "banking/arquivos/ArquivosBoleto.h"
#include "platform/db/StoredProc.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fixture with one account at each of two banks, their folders saved in a temporary Config.ini,
// and one sale to hang instalments on. Helpers add boletos with pending records, put return files
// in a folder and reduce an instalment to a short text. Tests drive the form or ArquivosBoleto
// directly, then compare the folder contents and the database.
class ArquivosBoletoTest : public IveloTest {
protected:
    // The clock stands still at this moment. Expected names such as CB161201.REM and every
    // "16/12/2026" posted in place of an unreadable date come from it, so changing it means
    // changing those texts and the reference files' dates.
    static inline const QDateTime Agora{QDate(2026, 12, 16), QTime(10, 30)};

    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas.isValid());
        setClock(Agora);
        Local->Ini = std::make_unique<IniFile>(pastas.filePath(QStringLiteral("Config.ini")));
        // The store goes on the sale and on every boleto as idLojaEmite, and the settled
        // instalments are expected to show it as idLojaBaixa, the last part of what fatura()
        // returns.
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (41, 'LOJA "
                                     "ARQUIVOS') RETURNING idLoja"))
                       .toInt();
        cliente = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES "
                                        "('MARIA DA SILVA', 1) RETURNING idPessoa"))
                          .toInt();
        venda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                      "VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                      "RETURNING idVenda"),
                       {{QStringLiteral("d"), Agora},
                        {QStringLiteral("p"), cliente},
                        {QStringLiteral("l"), loja}})
                        .toInt();
        bradesco = conta(1);
        santander = conta(2);
        // The folders are created before use because PastasBoleto refuses a configured folder that
        // does not exist on disk.
        for (const char* p :
             {"remessa_bradesco", "retorno_bradesco", "remessa_santander", "retorno_santander"})
            ASSERT_TRUE(QDir(pastas.path()).mkdir(QLatin1String(p)));
        // The bank name and account number given here must match what conta() inserts, since the
        // page looks the folders up by that section name. With another spelling the account would
        // have no folder configured.
        PastasBoleto::GravaPastas(
                *Local->Ini,
                PastasBoleto::SecaoConta(QStringLiteral("BRADESCO"), QStringLiteral("0054321-7")),
                pasta("remessa_bradesco"), pasta("retorno_bradesco"));
        PastasBoleto::GravaPastas(
                *Local->Ini,
                PastasBoleto::SecaoConta(QStringLiteral("SANTANDER"), QStringLiteral("013000123")),
                pasta("remessa_santander"), pasta("retorno_santander"));
    }

    // Builds the path only; the directory exists because SetUp made it.
    QString pasta(const char* nome) const { return pastas.filePath(QLatin1String(nome)); }

    // Inserts an account of bank 1 or 2 and returns its id. The banks need different fields: bank
    // 1 gets cdEmpresa, bank 2 gets cdTransmissao400 and cdComplemento, and the fields of the
    // other bank stay Null.
    int conta(int banco) {
        const bool b1 = banco == 1;
        return scalar(QStringLiteral(
                              "INSERT INTO finContaBancaria (idBanco, cdEmpresa, nmCedente, "
                              "cdCNPJ, cdCedente, cdAgencia, cdConta, cdCarteira, "
                              "cdAceite, cdTransmissao400, cdComplemento, flHomologada) VALUES "
                              "(:b, :emp, 'OTICA EXEMPLO LTDA', '11222333000181', :ced, :ag, :ct, "
                              ":cart, 'N', :tr, :comp, 1) "
                              "RETURNING idContaBancaria"),
                      {{QStringLiteral("b"), banco},
                       {QStringLiteral("emp"),
                        b1 ? QVariant(QStringLiteral("4567890")) : QVariant()},
                       {QStringLiteral("ced"),
                        b1 ? QStringLiteral("1234567-8") : QStringLiteral("7654321")},
                       {QStringLiteral("ag"),
                        b1 ? QStringLiteral("432-1") : QStringLiteral("4321-0")},
                       {QStringLiteral("ct"),
                        b1 ? QStringLiteral("0054321-7") : QStringLiteral("013000123")},
                       {QStringLiteral("cart"), b1 ? QStringLiteral("09") : QStringLiteral("1")},
                       {QStringLiteral("tr"),
                        b1 ? QVariant() : QVariant(QStringLiteral("43210765432101300012"))},
                       {QStringLiteral("comp"), b1 ? QVariant() : QVariant(QStringLiteral("I23"))}})
                .toInt();
    }

    // Both keys are kept because the tests look at both sides: the boleto for its occurrences and
    // charges, the instalment for what was posted.
    struct Boleto {
        int idBoleto = 0;
        int idFatura = 0;
    };

    // A boleto of an open instalment of the sale, with its "01" record pending.
    Boleto boleto(int idConta, int banco, qint64 nosso, const QString& dsNosso,
                  const QString& valor, const QString& nome) {
        Boleto b;
        // The instalment is inserted first, as the boleto needs its id for idFatura and for
        // nnDocumento. That number is the id padded with zeros to 9 digits for bank 1 and 10 for
        // bank 2: id 57 becomes 000000057 or 0000000057.
        b.idFatura = scalar(QStringLiteral("INSERT INTO tbgFatura (idVenda, cdReferencia, "
                                           "dtVencimento, vlFatura) "
                                           "VALUES (:v, '1/1', :dt, :vl) RETURNING idFatura"),
                            {{QStringLiteral("v"), venda},
                             {QStringLiteral("dt"), QDate(2027, 1, 20).startOfDay()},
                             {QStringLiteral("vl"), valor}})
                             .toInt();
        b.idBoleto =
                scalar(QStringLiteral(
                               "INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, "
                               "nnNossoNumero, dsNossoNumero, nnDocumento, nnEspecieDoc, "
                               "vlDocumento, dtVencimento, dtEmissao, nmSacado, cdCPFSacado, "
                               "flSacadoPessoaFisica, nmEnderecoSacado, "
                               "nnEnderecoSacado, nmBairroSacado, nmCidadeSacado, cdUFSacado, "
                               "cdCEPSacado, idLojaEmite) VALUES "
                               "(:f, :c, :b, :n, :dn, :doc, 1, :vl, :venc, :emi, :nome, "
                               "'12345678909', 1, 'RUA DAS FLORES', '10', "
                               "'CENTRO', 'CURITIBA', 'PR', '80000000', :l) RETURNING idBoleto"),
                       {{QStringLiteral("f"), b.idFatura},
                        {QStringLiteral("c"), idConta},
                        {QStringLiteral("b"), banco},
                        {QStringLiteral("n"), nosso},
                        {QStringLiteral("dn"), dsNosso},
                        {QStringLiteral("doc"),
                         QStringLiteral("%1").arg(b.idFatura, banco == 1 ? 9 : 10, 10,
                                                  QLatin1Char('0'))},
                        {QStringLiteral("vl"), valor},
                        {QStringLiteral("venc"), QDate(2027, 1, 20).startOfDay()},
                        {QStringLiteral("emi"), Agora},
                        {QStringLiteral("nome"), nome},
                        {QStringLiteral("l"), loja}})
                        .toInt();
        registro(b.idBoleto, "01");
        return b;
    }

    // Leaves idArquivoRemessa Null, and that is what makes the record pending: writing a
    // remittance fills it in. A boleto may have several such records, for example "01" followed by
    // "02".
    void registro(int idBoleto, const char* movimento) {
        exec(QStringLiteral("INSERT INTO finBoletoArquivoRemessa (idBoleto, cdMovimento, "
                            "idUsuario, dtRegistro) VALUES (:b, :m, 1, :d)"),
             {{QStringLiteral("b"), idBoleto},
              {QStringLiteral("m"), QLatin1String(movimento)},
              {QStringLiteral("d"), Agora}});
    }

    // The boletos the return fixtures of tests/data/banking name.
    void boletosDosRetornos() {
        // The order is relied on by index: in boletosBradesco, 0 to 2 are 1234 to 1236 and 3 is
        // 9999.
        for (qint64 n : {1234, 1235, 1236, 9999})
            boletosBradesco << boleto(bradesco, 1, n, dsBradesco(n), QStringLiteral("150.75"),
                                      QStringLiteral("MARIA DA SILVA"));
        const char* textos[] = {"00012343", "00012351", "00012360", "00012378", "00099996"};
        // Five for bank 2: indexes 0 to 3 are 1234 to 1237 and index 4 is 9999. Each text is the
        // number with its check digit, padded to eight characters, so 1234 with digit 3 is
        // 00012343.
        for (int i = 0; i < 5; ++i)
            boletosSantander << boleto(santander, 2, i < 4 ? 1234 + i : 9999,
                                       QLatin1String(textos[i]), QStringLiteral("150.75"),
                                       QStringLiteral("MARIA DA SILVA"));
    }

    // Wallet 09, the number on 11 digits, a dash and the check digit: 1234 gives 0900000001234-6.
    // The digits come from a table, so n may only be 1234, 1235, 1236 or 9999; another number
    // would index outside it.
    static QString dsBradesco(qint64 n) {
        const char* digitos[] = {"6", "4", "2"};
        return QStringLiteral("09%1-%2")
                .arg(n, 11, 10, QLatin1Char('0'))
                .arg(QLatin1String(n == 9999 ? "9" : digitos[n - 1234]));
    }

    void copia(const char* fixture, const QString& destino) {
        // WriteOnly truncates, so copying onto a name already there replaces the contents. The
        // file is closed when f goes out of scope, and with that it is fully written before the
        // page reads it.
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << s(destino);
        f.write(referencia::le(QLatin1String(fixture)));
    }

    static void escolhe(QComboBox* cbb, const QString& inicio) {
        // Starts at 1 to pass over the placeholder and matches on the beginning of the text, as
        // the items start with the bank's name. If the item is already current, setCurrentIndex
        // signals no change and the page does not count again; tests that need a recount call the
        // change handler or go through index 0.
        for (int i = 1; i < cbb->count(); ++i)
            if (cbb->itemText(i).startsWith(inicio)) {
                cbb->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no account " << s(inicio);
    }

    QStringList arquivos(const char* nomePasta) const {
        // A new QDir is made on each call, so files renamed by the page since the last call are
        // seen. Sorting by name lets the tests compare whole lists.
        return QDir(pasta(nomePasta)).entryList(QDir::Files, QDir::Name);
    }

    // Instalment as "vlPago|dtPago|method|user|store", empty parts for Null.
    QString fatura(int idFatura) {
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT vlPago, dtPago, idFormaPagamentoBaixa, "
                                              "idUsuario, idLojaBaixa FROM tbgFatura "
                                              "WHERE idFatura = %1")
                                       .arg(idFatura));
        // A Null vlPago alone decides that the instalment is open. A paid one has its date cut to
        // the day, so a payment posted at 10:30 still compares as 2026-12-16.
        if (r.cell(0, 0).isNull()) return QStringLiteral("aberta");
        return QStringLiteral("%1|%2|%3|%4|%5")
                .arg(Currency::fromVariant(r.cell(0, 0)).toPlainString(),
                     db::typedValue(r.cell(0, 1), db::ColumnKind::DateTime)
                             .toDate()
                             .toString(Qt::ISODate),
                     r.cell(0, 2).toString(), r.cell(0, 3).toString(), r.cell(0, 4).toString());
    }

    // Deleted from disk with everything in it when the fixture is destroyed, so no file is carried
    // over into another test.
    QTemporaryDir pastas;
    int loja = 0, cliente = 0, venda = 0, bradesco = 0, santander = 0;
    // Empty until boletosDosRetornos() is called; tests that index them have to call it first.
    QList<Boleto> boletosBradesco, boletosSantander;
};

// ------------------------------------------------------------------ remittance

TEST_F(ArquivosBoletoTest, ARemittanceOfEachBankIsItsReferenceFile) {
    // Bank 1: three registrations, one of them cancelled too; bank 2: three.
    const Boleto b1 = boleto(bradesco, 1, 1234, dsBradesco(1234), QStringLiteral("150.75"),
                             QStringLiteral("JOÃO DA SILVA SAURO DE ALBUQUERQUE E SOUZA FILHO"));
    boleto(bradesco, 1, 1235, dsBradesco(1235), QStringLiteral("1234.50"),
           QStringLiteral("ANA MARIA"));
    // A second pending record for a boleto that already has one. The page counts records, so the
    // two boletos of bank 1 appear as three, the same count as bank 2's three boletos with one
    // record each.
    registro(b1.idBoleto, "02");
    boleto(santander, 2, 1234, QStringLiteral("00012343"), QStringLiteral("150.75"),
           QStringLiteral("MARIA DA SILVA"));
    boleto(santander, 2, 1235, QStringLiteral("00012351"), QStringLiteral("1234.50"),
           QStringLiteral("JOSÉ PEREIRA"));
    boleto(santander, 2, 1236, QStringLiteral("00012360"), QStringLiteral("0.01"),
           QStringLiteral("EMPRESA X"));

    // What the page must show and write for one account; the reference file has the same name as
    // the file generated.
    struct Caso {
        const char* conta;
        const char* pasta;
        const char* pendentes;
        const char* mensagem;
        const char* arquivo;
    };
    // Both names carry day and month, 1612, and then the file number: two digits for bank 1,
    // giving CB161201.REM, and the plain number for bank 2, giving CS16121.REM.
    const Caso casos[] = {
            {"BRADESCO", "remessa_bradesco", "Existe(m) 3 Boleto(s)\nREMESSA",
             "Arquivo Bradesco Gerado com sucesso!", "CB161201.REM"},
            {"SANTANDER", "remessa_santander", "Existe(m) 3 Boleto(s)\nREMESSA",
             "Arquivo Santander Gerado com sucesso!", "CS16121.REM"},
    };
    TfrmProcessarArquivosBoleto f;
    f.show();
    EXPECT_EQ(f.cbbBanco->itemText(0), QStringLiteral("SELECIONE UMA CONTA BANCÁRIA"));
    EXPECT_EQ(f.lblRemessa->text(), QStringLiteral("REMESSA"));
    EXPECT_FALSE(f.btnRemessa->isEnabled());
    for (const Caso& c : casos) {
        // Choosing the account makes the page count its pending records and enable the button;
        // before that, the button is disabled and the label shows no count.
        escolhe(f.cbbBanco, QLatin1String(c.conta));
        EXPECT_EQ(f.lblRemessa->text(), QLatin1String(c.pendentes)) << c.conta;
        EXPECT_TRUE(f.btnRemessa->isEnabled());
        dialogs->answer(mrOk, QLatin1String(c.mensagem));
        QTest::mouseClick(f.btnRemessa, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        // The list must hold this one name and nothing else, so a stray or temporary file in the
        // folder fails the test too.
        ASSERT_EQ(arquivos(c.pasta), QStringList{QLatin1String(c.arquivo)}) << c.conta;
        QFile gerado(QDir(pasta(c.pasta)).filePath(QLatin1String(c.arquivo)));
        ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
        referencia::confere(QLatin1String(c.arquivo), gerado.readAll());
        // The count is taken again after writing. With nothing pending the button goes off, so the
        // same records cannot be sent twice by a second click.
        EXPECT_EQ(f.lblRemessa->text(), QStringLiteral("Existe(m) 0 Boleto(s)\nREMESSA"))
                << c.conta;
        EXPECT_FALSE(f.btnRemessa->isEnabled());
        // Both accounts are asked for number 1: the numbering runs per account, so writing the
        // file of one bank does not advance the other's.
        EXPECT_EQ(scalar(QStringLiteral("SELECT nmArquivo FROM finArquivoRemessa WHERE nnArquivo = "
                                        "1 AND idContaBancaria = :c"),
                         {{QStringLiteral("c"), QLatin1String(c.conta) == QLatin1String("BRADESCO")
                                                        ? bradesco
                                                        : santander}})
                          .toString(),
                  QLatin1String(c.arquivo));
    }
    // Checked over both accounts: each pending record, the "02" one included, was tied to the file
    // that carried it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finBoletoArquivoRemessa WHERE "
                                    "idArquivoRemessa IS NULL"))
                      .toInt(),
              0);
    // The filter on the user comes before the distinct count, so 1 means that a file row with an
    // id above 1 was recorded under the station's user.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT idUsuario) FROM finArquivoRemessa WHERE "
                                    "idArquivoRemessa > 1 AND idUsuario = :u"),
                     {{QStringLiteral("u"), Local->idUsuario}})
                      .toInt(),
              1);
}

// Two digits name a bank-1 file of the day: after file 99 the names go on
// from the file number's last two digits, and a name already in the folder is
// skipped, never overwritten.
TEST_F(ArquivosBoletoTest, BankOneFileNamesNeverCollideAndNoFileIsOverwritten) {
    // With 99 as the last number, the three files below are 100, 101 and 102. Their last two
    // digits give 00, 01 and 02, but 02 is taken by the file placed next, so the third moves on to
    // 03.
    exec(QStringLiteral("UPDATE finContaBancaria SET nnUltimoArquivoRemessa = 99 WHERE "
                        "idContaBancaria = :c"),
         {{QStringLiteral("c"), bradesco}});
    {
        // The inner block closes the file, so its text is on disk before the page looks for a free
        // name.
        QFile alheio(QDir(pasta("remessa_bradesco")).filePath(QStringLiteral("CB161202.REM")));
        ASSERT_TRUE(alheio.open(QIODevice::WriteOnly));
        alheio.write("ARQUIVO DE OUTRO DIA");
    }
    TfrmProcessarArquivosBoleto f;
    f.show();
    escolhe(f.cbbBanco, QStringLiteral("BRADESCO"));
    // One boleto is added per round, giving one file per round. The account stays selected, so the
    // change handler is called by hand to count the new record; without it the button would remain
    // disabled after the previous file and ignore the click.
    for (qint64 n : {1234, 1235, 1236}) {
        const Boleto b = boleto(bradesco, 1, n, dsBradesco(n), QStringLiteral("10.00"),
                                QStringLiteral("CLIENTE"));
        Q_UNUSED(b);
        f.cbbBancoChange();
        dialogs->answer(mrOk, QStringLiteral("Arquivo Bradesco Gerado com sucesso!"));
        QTest::mouseClick(f.btnRemessa, Qt::LeftButton);
        dialogs->verifyConsumed();
    }
    // Three generated files and the one that was there before: 00 and 01 follow the numbers, 03 is
    // the name found after the taken 02.
    EXPECT_EQ(arquivos("remessa_bradesco"),
              (QStringList{QStringLiteral("CB161200.REM"), QStringLiteral("CB161201.REM"),
                           QStringLiteral("CB161202.REM"), QStringLiteral("CB161203.REM")}));
    QFile alheio(QDir(pasta("remessa_bradesco")).filePath(QStringLiteral("CB161202.REM")));
    ASSERT_TRUE(alheio.open(QIODevice::ReadOnly));
    EXPECT_EQ(alheio.readAll(), QByteArray("ARQUIVO DE OUTRO DIA"));
    // The header carries the whole number; the name the database keeps is the file's.
    const db::ResultSet r = conn().execute(
            QStringLiteral(
                    "SELECT nnArquivo, nmArquivo FROM finArquivoRemessa WHERE idContaBancaria = %1 "
                    "ORDER BY nnArquivo")
                    .arg(bradesco));
    // Ordered by nnArquivo, row 2 is the last file. Its number stays 102 although its name ends in
    // 03: the name skips ahead without using up file numbers.
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.cell(2, 0).toInt(), 102);
    EXPECT_EQ(r.cell(2, 1).toString(), QStringLiteral("CB161203.REM"));
    QFile ultimo(QDir(pasta("remessa_bradesco")).filePath(QStringLiteral("CB161203.REM")));
    ASSERT_TRUE(ultimo.open(QIODevice::ReadOnly));
    // Offset 108 is position 109 of the header: the letters MX followed by the file number on
    // seven digits, so 102 reads 0000102 whatever the name's two digits say.
    EXPECT_EQ(ultimo.readAll().mid(108, 9), QByteArray("MX0000102"));
}

// A field of the wrong length in the account would push all that follows it out of position. The
// account is checked before writing, and a refusal must leave the folder, the file records, the
// numbering and the pending boleto as they were.
TEST_F(ArquivosBoletoTest, AnAccountThatWouldShiftTheRecordsWritesNothing) {
    boleto(santander, 2, 1234, QStringLiteral("00012343"), QStringLiteral("150.75"),
           QStringLiteral("MARIA"));
    // Two characters instead of the three, beginning with I, that the message asks for; conta()
    // had stored I23.
    exec(QStringLiteral(
                 "UPDATE finContaBancaria SET cdComplemento = '12' WHERE idContaBancaria = :c"),
         {{QStringLiteral("c"), santander}});
    TfrmProcessarArquivosBoleto f;
    f.show();
    escolhe(f.cbbBanco, QStringLiteral("SANTANDER"));
    dialogs->answer(mrOk,
                    u("ERRO Santander: O Complemento deve ter 3 caracteres, começando por I"));
    QTest::mouseClick(f.btnRemessa, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_TRUE(arquivos("remessa_santander").isEmpty());
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM finArquivoRemessa WHERE idArquivoRemessa > 1"))
                      .toInt(),
              0);
    // The refused attempt does not use up a number, so the next good file of the account still
    // becomes number 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nnUltimoArquivoRemessa FROM finContaBancaria WHERE "
                                    "idContaBancaria = :c"),
                     {{QStringLiteral("c"), santander}})
                      .toInt(),
              0);
    // The record is still pending, so the boleto goes out once the account is corrected.
    EXPECT_EQ(f.lblRemessa->text(), QStringLiteral("Existe(m) 1 Boleto(s)\nREMESSA"));
}

// ---------------------------------------------------------------------- return

TEST_F(ArquivosBoletoTest, ABankOneReturnSettlesItsPaidBoletosOnce) {
    boletosDosRetornos();
    // Placed with a lower-case extension, which the page still counts as a waiting file. At the
    // end it is found as RETORNO_BRADESCO_400.RETX: upper case, with an X added that takes it out
    // of the count.
    copia("retorno_bradesco_400.RET",
          QDir(pasta("retorno_bradesco")).filePath(QStringLiteral("retorno_bradesco_400.ret")));
    TfrmProcessarArquivosBoleto f;
    f.show();
    f.pgcArquivos->setCurrentWidget(f.tbsRetorno);
    EXPECT_EQ(f.lblRetorno->text(), QStringLiteral("RETORNO"));
    escolhe(f.cbbContaRetorno, QStringLiteral("BRADESCO"));
    EXPECT_EQ(f.lblRetorno->text(), QStringLiteral("Existe(m) 1 Arquivo(s)\nRETORNO"));
    // The payment whose date cannot be read is posted on the server's day, and said so.
    const QString resumo = u("ALERTA\nQtd. BOLETO ARQUIVO :5\nQtd. BOLETO PROCESSADO "
                             ":5\n\nLANÇADAS COM A DATA DO SERVIDOR:\n"
                             "Linha 4 (0900000001236-2): data de ocorrência ('310226') ilegível; "
                             "lançada com a data do servidor, 16/12/2026\n\n"
                             "OCORRÊNCIAS NÃO LANÇADAS:\n"
                             "Linha 6 (0900000001234-6): boleto já baixado; a ocorrência paga "
                             "repetida não foi lançada de novo");
    dialogs->answer(mrOk, QStringLiteral("ALERTA"));
    QTest::mouseClick(f.btnRetorno, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(dialogs->messages.back().text, resumo);

    // Matched by the account's wallet, the 11 digits and the check digit the bank wrote.
    EXPECT_EQ(fatura(boletosBradesco[0].idFatura),
              QStringLiteral("150.75|2026-12-15|117|54404|%1").arg(loja));
    // The occurrence for this boleto is recorded but is not a payment, so its instalment has to
    // stay open.
    EXPECT_EQ(fatura(boletosBradesco[1].idFatura), QStringLiteral("aberta"));
    EXPECT_EQ(fatura(boletosBradesco[2].idFatura),
              QStringLiteral("99.90|2026-12-16|117|54404|%1").arg(loja));
    EXPECT_EQ(fatura(boletosBradesco[3].idFatura),
              QStringLiteral("40.00|2026-12-15|117|54404|%1").arg(loja));
    // The boleto keeps the net value, the charge and the station's user who ran the file. The
    // instalment instead carries 54404, the user configured for postings.
    const db::ResultSet b =
            conn().execute(QStringLiteral("SELECT vlLiquido, vlTarifa, idUsuarioProcessa FROM "
                                          "finBoleto WHERE idBoleto = %1")
                                   .arg(boletosBradesco[0].idBoleto));
    EXPECT_EQ(Currency::fromVariant(b.cell(0, 0)).toPlainString(), QStringLiteral("150.75"));
    EXPECT_EQ(Currency::fromVariant(b.cell(0, 1)).toPlainString(), QStringLiteral("1.95"));
    EXPECT_EQ(b.cell(0, 2).toInt(), Local->idUsuario);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idUsuario FROM finArquivoRetorno")).toInt(),
              Local->idUsuario);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finBoletoArquivoRetorno")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM finBoletoArquivoRetorno WHERE flBoletoPago = 1"))
                      .toInt(),
              4);
    EXPECT_EQ(arquivos("retorno_bradesco"),
              QStringList{QStringLiteral("RETORNO_BRADESCO_400.RETX")});
    EXPECT_EQ(f.lblRetorno->text(), QStringLiteral("Existe(m) 0 Arquivo(s)\nRETORNO"));
    EXPECT_FALSE(f.btnRetorno->isEnabled());
}

TEST_F(ArquivosBoletoTest, BothBankTwoLayoutsWaitingAreEachProcessedInTurn) {
    boletosDosRetornos();
    // The names make the 400 file come first, and the expectations rely on it: the 240 file finds
    // two of its boletos already settled. Read the other way round, the repeats would be reported
    // for the other file.
    copia("retorno_santander_400.TXT",
          QDir(pasta("retorno_santander")).filePath(QStringLiteral("A400.TXT")));
    copia("retorno_santander_240.TXT",
          QDir(pasta("retorno_santander")).filePath(QStringLiteral("B240.txt")));
    TfrmProcessarArquivosBoleto f;
    f.show();
    f.pgcArquivos->setCurrentWidget(f.tbsRetorno);
    escolhe(f.cbbContaRetorno, QStringLiteral("SANTANDER"));
    EXPECT_EQ(f.lblRetorno->text(), QStringLiteral("Existe(m) 2 Arquivo(s)\nRETORNO"));
    // One answer per file: a single click reads every waiting file and shows a summary after each.
    dialogs->answer(mrOk, QStringLiteral("ALERTA"));
    dialogs->answer(mrOk, QStringLiteral("ALERTA"));
    QTest::mouseClick(f.btnRetorno, Qt::LeftButton);
    dialogs->verifyConsumed();
    ASSERT_EQ(dialogs->messages.size(), 2u);
    // 400: 06, 07 and 08 settle; 08 came without a credit date and is posted all the same.
    EXPECT_EQ(dialogs->messages[0].text, u("ALERTA\nQtd. BOLETO ARQUIVO :4\nQtd. BOLETO PROCESSADO "
                                           ":4\n\nLANÇADAS COM A DATA DO SERVIDOR:\n"
                                           "Linha 4 (00012360): data de crédito ('000000') "
                                           "ilegível; lançada com a data do servidor, 16/12/2026"));
    // 240: 07 does not settle; 06 and 17 of boletos the 400 file settled are repeats.
    EXPECT_EQ(dialogs->messages[1].text, u("ALERTA\nQtd. BOLETO ARQUIVO :4\nQtd. BOLETO PROCESSADO "
                                           ":4\n\nOCORRÊNCIAS NÃO LANÇADAS:\n"
                                           "Linha 4 (00012343): boleto já baixado; a ocorrência "
                                           "paga repetida não foi lançada de novo\n"
                                           "Linha 10 (00012360): boleto já baixado; a ocorrência "
                                           "paga repetida não foi lançada de novo"));
    EXPECT_EQ(fatura(boletosSantander[0].idFatura),
              QStringLiteral("150.75|2026-12-15|117|54404|%1").arg(loja));
    EXPECT_EQ(fatura(boletosSantander[1].idFatura),
              QStringLiteral("50.00|2026-12-15|117|54404|%1").arg(loja));
    EXPECT_EQ(fatura(boletosSantander[2].idFatura),
              QStringLiteral("70.00|2026-12-15|117|54404|%1").arg(loja));
    // The boleto 1237 stays open, as a 07 in the 240 layout records an occurrence without
    // settling.
    EXPECT_EQ(fatura(boletosSantander[3].idFatura), QStringLiteral("aberta"));
    EXPECT_EQ(fatura(boletosSantander[4].idFatura),
              QStringLiteral("40.00|2026-12-15|117|54404|%1").arg(loja));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finArquivoRetorno")).toInt(), 2);
    // The 240 file's paid 06 of 00012343 came after the 400 file had settled it.
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM finBoletoArquivoRetorno WHERE idBoleto = :b"),
                     {{QStringLiteral("b"), boletosSantander[0].idBoleto}})
                      .toInt(),
              2);
    // Both layouts end with the same kind of name; B240.txt was written with a lower-case
    // extension and comes out in upper case.
    EXPECT_EQ(arquivos("retorno_santander"),
              (QStringList{QStringLiteral("A400.TXTX"), QStringLiteral("B240.TXTX")}));
}

// Reads the same contents twice under the same name. The second reading must leave the instalment,
// the occurrences and the file record exactly as the first left them, and still clear the file out
// of the waiting list.
TEST_F(ArquivosBoletoTest, AReturnProcessedTwicePostsNothingTheSecondTime) {
    boletosDosRetornos();
    const QString caminho = QDir(pasta("retorno_bradesco")).filePath(QStringLiteral("CB1512.RET"));
    copia("retorno_bradesco_400.RET", caminho);
    TfrmProcessarArquivosBoleto f;
    f.show();
    f.pgcArquivos->setCurrentWidget(f.tbsRetorno);
    escolhe(f.cbbContaRetorno, QStringLiteral("BRADESCO"));
    dialogs->answer(mrOk, QStringLiteral("ALERTA"));
    QTest::mouseClick(f.btnRetorno, Qt::LeftButton);
    // Taken after the first reading, so the later comparisons hold whatever that reading posted.
    const QString depois = fatura(boletosBradesco[0].idFatura);
    const int ocorrencias =
            scalar(QStringLiteral("SELECT COUNT(*) FROM finBoletoArquivoRetorno")).toInt();

    // The same file again, as a failed rename or a copy would leave it.
    copia("retorno_bradesco_400.RET", caminho);
    // Called by hand because the account is already selected and choosing it again would signal no
    // change. The handler counts the new file and enables the button that the first run had left
    // disabled.
    f.cbbContaRetornoChange();
    dialogs->answer(mrOk,
                    u("ALERTA\nO arquivo CB1512.RET já foi processado; nada foi lançado de novo."));
    QTest::mouseClick(f.btnRetorno, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(dialogs->messages.back().text,
              u("ALERTA\nO arquivo CB1512.RET já foi processado; nada foi lançado de novo."));
    EXPECT_EQ(fatura(boletosBradesco[0].idFatura), depois);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finBoletoArquivoRetorno")).toInt(),
              ocorrencias);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finArquivoRetorno")).toInt(), 1);
    // The repeat is renamed as well, or it would be offered again for ever. CB1512.RETX is already
    // there, so a (2) goes before the extension; it lists first because '(' sorts before '.'.
    EXPECT_EQ(arquivos("retorno_bradesco"),
              (QStringList{QStringLiteral("CB1512(2).RETX"), QStringLiteral("CB1512.RETX")}));
}

// The instalment is settled by the procedure for a counter payment, with method 1 and the
// station's user, before the bank's file arrives. The bank's payment then stays on the boleto, and
// the instalment must keep its first settlement.
TEST_F(ArquivosBoletoTest, AnInstalmentPaidAtTheCounterIsNotPostedAgain) {
    boletosDosRetornos();
    db::StoredProc sp(&conn(), QStringLiteral("SPUtbgFatura"));
    sp.ParamByName(QStringLiteral("@idFatura")).Value = boletosBradesco[0].idFatura;
    sp.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value = 1;
    sp.ParamByName(QStringLiteral("@dtPago")).Value = Agora;
    sp.ParamByName(QStringLiteral("@vlPago")).Value = QStringLiteral("150.75");
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@idLojaBaixa")).Value = loja;
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin;
    sp.ExecProc();
    copia("retorno_bradesco_400.RET",
          QDir(pasta("retorno_bradesco")).filePath(QStringLiteral("R.RET")));
    TfrmProcessarArquivosBoleto f;
    f.show();
    f.pgcArquivos->setCurrentWidget(f.tbsRetorno);
    escolhe(f.cbbContaRetorno, QStringLiteral("BRADESCO"));
    dialogs->answer(mrOk, QStringLiteral("ALERTA"));
    QTest::mouseClick(f.btnRetorno, Qt::LeftButton);
    dialogs->verifyConsumed();
    // A search inside the text and not a full comparison, because the same file also brings its
    // unreadable date and its repeated payment into the summary.
    EXPECT_TRUE(dialogs->messages.back().text.contains(
            u("Linha 2 (0900000001234-6): a parcela já estava baixada ou substituída; o pagamento "
              "ficou no boleto, a parcela não foi lançada de novo")))
            << s(dialogs->messages.back().text);
    // Method 1 and the 16th are the counter payment's. Had the file overwritten it, this would
    // read 117, the 15th and the configured posting user.
    EXPECT_EQ(fatura(boletosBradesco[0].idFatura),
              QStringLiteral("150.75|2026-12-16|1|%1|%2").arg(Local->idUsuario).arg(loja));
}

TEST_F(ArquivosBoletoTest, PaymentsArePostedAsTheConfiguredUser) {
    boletosDosRetornos();
    // Changing this parameter is enough to move the posting user from 54404 to 777, which shows
    // that the value is read from the database and not fixed in the code.
    exec(QStringLiteral("UPDATE tbgParametro SET vlInteger = 777 WHERE idParametro = 86"));
    copia("retorno_santander_400.TXT",
          QDir(pasta("retorno_santander")).filePath(QStringLiteral("R.TXT")));
    TfrmProcessarArquivosBoleto f;
    f.show();
    f.pgcArquivos->setCurrentWidget(f.tbsRetorno);
    escolhe(f.cbbContaRetorno, QStringLiteral("SANTANDER"));
    dialogs->answer(mrOk, QStringLiteral("ALERTA"));
    QTest::mouseClick(f.btnRetorno, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(fatura(boletosSantander[0].idFatura),
              QStringLiteral("150.75|2026-12-15|117|777|%1").arg(loja));
}

// Files that are not this account's return, or not a return at all, write
// nothing and keep their names.
TEST_F(ArquivosBoletoTest, RefusedFilesWriteNothingAndKeepTheirNames) {
    // The boletos of the file do exist, so each refusal below comes from the damage done to the
    // file and not from an unknown number.
    boletosDosRetornos();
    // Each variant starts from the good reference file and changes one thing. A line takes 402
    // bytes, 400 positions and the line break, so line n starts at 402 * (n - 1); offsets count
    // from 0 and the positions in messages from 1.
    QByteArray outraConta = referencia::le(QStringLiteral("retorno_santander_400.TXT"));
    outraConta.replace(30, 8, "99999999");
    QByteArray dataRuim = referencia::le(QStringLiteral("retorno_santander_400.TXT"));
    // Offset 94 of the header is position 95, where the file's date stands as day, month and year.
    // Day 32 cannot be read; for the header there is no fallback to the server's date, and the
    // file is refused.
    dataRuim.replace(94, 6, "320126");
    QByteArray codigoRuim = referencia::le(QStringLiteral("retorno_santander_400.TXT"));
    codigoRuim.replace(402 * 3 + 108, 2, "X7");
    // A detail one character short would read every value ten times over.
    QByteArray linhaCurta = referencia::le(QStringLiteral("retorno_santander_400.TXT"));
    linhaCurta.remove(402 * 2 + 50, 1);
    linhaCurta.remove(402 * 3 + 50 - 1, 1);
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        const char* mensagem;
        MsgIcon icone;
    };
    // A first line of 399 positions fits neither layout, so the format itself is refused. Another
    // account's file is the one case shown as information instead of an error.
    const Caso casos[] = {
            {"line of 399", QByteArray(399, '0') + "\r\n",
             "FORMATO DE RETORNO CNAB NÃO RECONHECIDO!\nENTRE EM CONTATO COM O SUPORTE DO SISTEMA",
             MsgIcon::Error},
            {"another account", outraConta,
             "MENSAGEM\nCONTA SELECIONADA É DIFERENTE DA CONTA DO ARQUIVO SELECIONADO!",
             MsgIcon::Information},
            {"header date", dataRuim,
             "ERRO: Linha 1 do arquivo R.TXT: data do arquivo inválida ('320126'). O arquivo não "
             "foi processado.",
             MsgIcon::Error},
            {"non-numeric code", codigoRuim,
             "ERRO: 'X7' não é um número válido (código de ocorrência, linha 4, posições 109 a "
             "110)",
             MsgIcon::Error},
            {"details of 399 positions", linhaCurta,
             "ERRO: As linhas 3, 4 do arquivo não têm 400 posições. O arquivo não foi processado.",
             MsgIcon::Error},
    };
    TfrmProcessarArquivosBoleto f;
    f.show();
    f.pgcArquivos->setCurrentWidget(f.tbsRetorno);
    for (const Caso& c : casos) {
        const QString caminho = QDir(pasta("retorno_santander")).filePath(QStringLiteral("R.TXT"));
        QFile::remove(caminho);
        QFile arq(caminho);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write(c.conteudo);
        // Closed before the click, or the page might read a file whose contents are still in the
        // buffer.
        arq.close();
        // Going back to the placeholder makes the next choice a real change, so the page counts
        // the new file; with the account still selected, the choice would signal nothing.
        f.cbbContaRetorno->setCurrentIndex(0);
        escolhe(f.cbbContaRetorno, QStringLiteral("SANTANDER"));
        // Queued without a text, since the message is compared in full just below.
        dialogs->answer(mrOk);
        QTest::mouseClick(f.btnRetorno, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(dialogs->messages.back().icon, c.icone) << c.nome;
        // A renamed file would show as R.TXTX. Keeping its name leaves it waiting, so it can be
        // read once it is corrected or moved to the right account.
        EXPECT_EQ(arquivos("retorno_santander"), QStringList{QStringLiteral("R.TXT")}) << c.nome;
    }
    // Checked after all five cases, so none of them left a file record or an occurrence behind,
    // including the ones whose fault stood on a detail line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finArquivoRetorno")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finBoletoArquivoRetorno")).toInt(), 0);
    EXPECT_EQ(fatura(boletosSantander[0].idFatura), QStringLiteral("aberta"));
}

// The handlers are called directly because the page disables these buttons in the same situations,
// and a click on a disabled button does nothing. The handlers keep their own checks all the same.
TEST_F(ArquivosBoletoTest, TheButtonsAskForAnAccountAndForFiles) {
    TfrmProcessarArquivosBoleto f;
    f.show();
    struct Caso {
        const char* nome;
        std::function<void()> clica;
        const char* mensagem;
    };
    // The cases share one form, and their order matters: the third selects an account, which would
    // spoil the second if it ran earlier. SetUp left the folder of that account empty.
    const Caso casos[] = {
            {"remittance without account", [&] { f.btnRemessaClick(); }, "Selecione um Banco!"},
            {"return without account", [&] { f.btnRetornoClick(); },
             "Escolha a Conta a ser processada!"},
            {"return without files",
             [&] {
                 escolhe(f.cbbContaRetorno, QStringLiteral("BRADESCO"));
                 f.btnRetornoClick();
             },
             "Não há arquivos a serem processados!"},
    };
    for (const Caso& c : casos) {
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        c.clica();
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
    }
}

// Stations reading one return file at the same moment: one posts it; each
// other finds it read, or is told so by the database, never a key error.
TEST_F(ArquivosBoletoTest, StationsReadingOneFileAtOnceGetOnePosting) {
    // The copies have equal contents and different names, one per station. So a file must be
    // recognised by what it holds, and renaming one copy does not hide the others.
    boletosDosRetornos();
    constexpr int Estacoes = 4;
    QStringList caminhos;
    for (int i = 0; i < Estacoes; ++i) {
        caminhos << QDir(pasta("retorno_santander")).filePath(QStringLiteral("E%1.TXT").arg(i));
        copia("retorno_santander_400.TXT", caminhos.last());
    }
    // Read once on the test's own connection and then only read by the threads, while each thread
    // gets a connection of its own.
    const ArquivosBoleto::ContaArquivo conta = ArquivosBoleto::LeConta(conn(), santander);
    const int usuario = Local->idUsuario;
    // Starts from a value that neither counter below looks for, so a station that ends in an
    // exception is counted through its error alone. Each thread writes its own element and the
    // size is fixed beforehand, so no lock is needed.
    std::vector<ArquivosBoleto::Retorno::Situacao> situacoes(
            Estacoes, ArquivosBoleto::Retorno::Situacao::FormatoInvalido);
    const QStringList erros = runConcurrently(settings, Estacoes, [&](db::Connection& c, int i) {
        c.setClock(Agora);
        situacoes[i] = ArquivosBoleto::ProcessaRetorno(c, conta, caminhos.at(i), usuario,
                                                       QStringLiteral("estacao"))
                               .situacao;
    });
    // The one error accepted is the database's refusal of a second record for the same file,
    // already turned into a message for the user.
    for (const QString& e : erros) EXPECT_EQ(e, u("Este arquivo de retorno já foi processado."));
    int lidos = 0, jaLidos = 0;
    for (int i = 0; i < Estacoes; ++i) {
        if (situacoes[i] == ArquivosBoleto::Retorno::Situacao::Processado) ++lidos;
        if (situacoes[i] == ArquivosBoleto::Retorno::Situacao::JaProcessado) ++jaLidos;
    }
    EXPECT_EQ(lidos, 1);
    // With four stations, one posts and three lose. How many of those see the file as read and how
    // many get the error depends on timing, so only the sum is fixed.
    EXPECT_EQ(jaLidos + erros.size(), Estacoes - 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("finArquivoRetorno")), 1);
    // Four occurrences are one file's worth; had every station posted, there would be sixteen.
    EXPECT_EQ(contaLinhas(QStringLiteral("finBoletoArquivoRetorno")), 4);
    EXPECT_EQ(fatura(boletosSantander[0].idFatura),
              QStringLiteral("150.75|2026-12-15|117|54404|%1").arg(loja));
}

// ------------------------------------------------- every payment, or none of them

// One detail of a bank-2 CNAB 400 return: the boleto (index of the case's
// four, -1 for a number no boleto carries), the code, the dates as written
// and the paid value and interest in cents.
struct Detalhe {
    int boleto;
    const char* codigo;
    // Whole cents: 15075 is 150.75, the value every boleto of these cases has.
    qint64 pago;
    // Day, month and year as the file writes them: by default a payment on 15/12/2026 credited on
    // the 16th. The instalments are expected to show the first of the two.
    const char* ocorrencia = "151226";
    const char* credito = "161226";
    qint64 juros = 0;
};

struct CasoRetorno {
    const char* nome;
    QList<QList<Detalhe>> arquivos; // read in turn
    int falhaNaParcela; // index of the boleto whose instalment the database refuses on the first run; -1 none
    const char*
            relato; // per file: P(rocessed) or R(efused), then S<line> (server date), N<line> (not posted), X<line> (refused)
    QStringList faturas; // the four instalments after the files, "aberta" or "vlPago|dtPago"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoRetorno. It makes a failure show the case's description instead of the bytes of the struct.
void PrintTo(const CasoRetorno& c, std::ostream* os) { *os << c.nome; }

// Runs ArquivosBoleto directly on files it composes from each case, without the form, so results
// and exceptions reach the test as they are.
class RetornoCasos : public ArquivosBoletoTest, public ::testing::WithParamInterface<CasoRetorno> {
protected:
    // A return file of the bank-2 account: the reference file's header and
    // trailer around the details given.
    QByteArray arquivoRetorno(const QList<Detalhe>& detalhes) const {
        // Splitting on the line feed leaves the carriage return at the end of each line, and an
        // empty last element when the file ends with a line break. semCr removes the first; the
        // choice of the trailer below deals with the second.
        const QList<QByteArray> ref =
                referencia::le(QStringLiteral("retorno_santander_400.TXT")).split('\n');
        const auto semCr = [](QByteArray l) { return l.endsWith('\r') ? l.chopped(1) : l; };
        QByteArray out = semCr(ref.at(0)) + "\r\n";
        // The header takes sequence 1, so details start at 2, the same number that the reports use
        // for the line.
        int seq = 2;
        for (const Detalhe& d : detalhes) {
            // Each detail is a copy of the reference's first one with a few fields replaced, so
            // the positions not mentioned in a case keep acceptable contents.
            QByteArray l = semCr(ref.at(1));
            // Takes positions counted from 1, as the messages give them. It overwrites as many
            // bytes as the value has, so the line keeps its length as long as the value fits its
            // field.
            const auto poe = [&l](int pos, const QByteArray& v) {
                l.replace(pos - 1, v.size(), v);
            };
            // 00099996 is the text of 9999, which this suite does not create; it stands for a
            // payment whose boleto the account does not have.
            poe(63, d.boleto < 0 ? QByteArray("00099996") : textos[d.boleto]);
            poe(109, d.codigo);
            poe(111, d.ocorrencia);
            // Cents on 13 digits, so 15075 becomes 0000000015075. The largest value of the cases,
            // 9999999999999, fills the field exactly; one more digit would run into position 267.
            poe(254, QByteArray::number(d.pago).rightJustified(13, '0'));
            poe(267, QByteArray::number(d.juros).rightJustified(13, '0'));
            poe(296, d.credito);
            poe(395, QByteArray::number(seq++).rightJustified(6, '0'));
            out += l + "\r\n";
        }
        // With one final line break the trailer is the last element but one. If that one is empty,
        // because the reference ends with a blank line, the one before it is taken. It is copied
        // as it stands, whatever details were put in.
        QByteArray trailer = semCr(ref.at(ref.size() - 2).isEmpty() ? ref.at(ref.size() - 3)
                                                                    : ref.at(ref.size() - 2));
        return out + trailer + "\r\n";
    }

    // What a run says, in the case's shorthand.
    static QString relata(const ArquivosBoleto::Retorno& r) {
        using S = ArquivosBoleto::Retorno::Situacao;
        QString t = r.situacao == S::Processado ? QStringLiteral("P")
                    : r.situacao == S::Recusado ? QStringLiteral("R")
                                                : QStringLiteral("?");
        // The three lists follow one another, so a report is grouped by kind and not by line: a
        // posting on the server's date comes before a refusal even if its line is later. A line in
        // two lists appears twice.
        for (const auto& l : r.dataServidor) t += QStringLiteral(" S%1").arg(l.linha);
        for (const auto& l : r.naoLancadas) t += QStringLiteral(" N%1").arg(l.linha);
        for (const auto& l : r.recusadas) t += QStringLiteral(" X%1").arg(l.linha);
        return t;
    }

    // The account is read again on each call, so nothing is carried from one run to the next
    // except what is in the database and the folder.
    ArquivosBoleto::Retorno processa(const QString& caminho) {
        return ArquivosBoleto::ProcessaRetorno(conn(), ArquivosBoleto::LeConta(conn(), santander),
                                               caminho, Local->idUsuario, Local->nmLogin);
    }

    // The database refuses any change of one instalment, as a lost
    // connection or a full disk would in the middle of a file.
    void falhaNaFatura(int idFatura) {
        // The two databases need different statements: PostgreSQL raises the error in a function
        // that the trigger calls, SQLite in the trigger body itself. The condition picks a single
        // instalment, so payments on earlier lines go through and the failure comes with work
        // already done.
        if (TestDatabase::isPostgres()) {
            exec(QStringLiteral(
                    "CREATE FUNCTION falha_simulada() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN RAISE EXCEPTION 'falha simulada'; END $$"));
            exec(QStringLiteral("CREATE TRIGGER tr_falha BEFORE UPDATE ON tbgFatura FOR EACH ROW "
                                "WHEN (NEW.idFatura = %1) "
                                "EXECUTE FUNCTION falha_simulada()")
                         .arg(idFatura));
        } else {
            exec(QStringLiteral("CREATE TRIGGER tr_falha BEFORE UPDATE ON tbgFatura FOR EACH ROW "
                                "WHEN NEW.idFatura = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'falha simulada'); END")
                         .arg(idFatura));
        }
    }
    // Removes the trigger so that the same file can be read normally. PostgreSQL wants the table
    // named when dropping a trigger; SQLite takes the name alone.
    void semFalha() {
        exec(TestDatabase::isPostgres() ? QStringLiteral("DROP TRIGGER tr_falha ON tbgFatura")
                                        : QStringLiteral("DROP TRIGGER tr_falha"));
    }

    // Keeps the value and the day: 150.75|2026-12-15|117|... becomes 150.75|2026-12-15, which
    // saves the cases from knowing the store's id, created anew in each test.
    QString faturaCurta(int idFatura) {
        const QString f = fatura(idFatura);
        return f == QLatin1String("aberta") ? f : f.section(QLatin1Char('|'), 0, 1);
    }

    // In the order of Detalhe::boleto and of the boletos that the test creates; the three must be
    // changed together.
    static inline const QByteArray textos[] = {"00012343", "00012351", "00012360", "00012378"};
};

// Runs the case's files in turn and compares the reports and the instalments, then offers the same
// files a second time. A file either has all its payments handled once or, when refused or
// interrupted, leaves nothing behind and stays in the folder.
TEST_P(RetornoCasos, EveryPaidOccurrenceIsPostedOnceOrTheFileWaits) {
    const CasoRetorno& c = GetParam();
    QList<Boleto> bs;
    // Boleto i has number 1234 + i and textos[i], so an index in a detail, in faturas and in
    // falhaNaParcela means the same boleto.
    for (int i = 0; i < 4; ++i)
        bs << boleto(santander, 2, 1234 + i, QString::fromLatin1(textos[i]),
                     QStringLiteral("150.75"), QStringLiteral("MARIA DA SILVA"));
    QStringList relatos;
    for (int i = 0; i < c.arquivos.size(); ++i) {
        const QString caminho =
                QDir(pasta("retorno_santander")).filePath(QStringLiteral("R%1.TXT").arg(i + 1));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arquivoRetorno(c.arquivos.at(i)));
        f.close();
        // The failure is simulated for the first file only. An exception has to leave processa,
        // and everything is then checked as untouched, with boleto 0 the important one: its
        // payment came on the line before the failing one.
        if (i == 0 && c.falhaNaParcela >= 0) {
            falhaNaFatura(bs[c.falhaNaParcela].idFatura);
            EXPECT_THROW(processa(caminho), std::exception);
            // Nothing of the file stays: no payment, no record of the file, its name kept.
            for (const Boleto& b : bs) EXPECT_EQ(fatura(b.idFatura), QStringLiteral("aberta"));
            EXPECT_EQ(contaLinhas(QStringLiteral("finArquivoRetorno")), 0);
            EXPECT_EQ(contaLinhas(QStringLiteral("finBoletoArquivoRetorno")), 0);
            EXPECT_EQ(scalar(QStringLiteral(
                                     "SELECT COUNT(*) FROM finBoleto WHERE dtPago IS NOT NULL"))
                              .toInt(),
                      0);
            EXPECT_TRUE(QFile::exists(caminho));
            // With the trigger gone, the very same file goes through the normal run below, and its
            // report must be that of a first reading, not of a repeat.
            semFalha();
        }
        const ArquivosBoleto::Retorno r = processa(caminho);
        relatos << relata(r);
        // A processed file has been renamed, so the old path is gone; a refused one is still there
        // under its name.
        EXPECT_EQ(QFile::exists(caminho),
                  r.situacao != ArquivosBoleto::Retorno::Situacao::Processado)
                << "file " << i + 1;
    }
    EXPECT_EQ(relatos.join(QStringLiteral(" | ")), QString::fromLatin1(c.relato));
    QStringList faturas;
    for (const Boleto& b : bs) faturas << faturaCurta(b.idFatura);
    EXPECT_EQ(faturas, c.faturas);

    // Whatever was processed is never posted again.
    const int arquivosLidos = contaLinhas(QStringLiteral("finArquivoRetorno"));
    // Writes each file again with the same contents. The path is free where the file was
    // processed, and simply overwritten where it was refused.
    for (int i = 0; i < c.arquivos.size(); ++i) {
        const QString caminho =
                QDir(pasta("retorno_santander")).filePath(QStringLiteral("R%1.TXT").arg(i + 1));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arquivoRetorno(c.arquivos.at(i)));
        f.close();
        const ArquivosBoleto::Retorno r = processa(caminho);
        // A refused file left no record, so it is examined again and refused again, which is
        // right; every other file must be recognised as already read.
        if (r.situacao == ArquivosBoleto::Retorno::Situacao::Recusado) continue;
        EXPECT_EQ(r.situacao, ArquivosBoleto::Retorno::Situacao::JaProcessado) << "file " << i + 1;
    }
    // Together with the instalments compared below, this shows that the second round neither
    // recorded a file nor changed a payment.
    EXPECT_EQ(contaLinhas(QStringLiteral("finArquivoRetorno")), arquivosLidos);
    QStringList depois;
    for (const Boleto& b : bs) depois << faturaCurta(b.idFatura);
    EXPECT_EQ(depois, c.faturas);
}

// Must be the word that fatura() returns for an unpaid instalment.
const QString Aberta = QStringLiteral("aberta");

INSTANTIATE_TEST_SUITE_P(
        Arquivos, RetornoCasos,
        ::testing::Values(
                CasoRetorno{"unreadable dates are posted on the server's day",
                            {{{0, "06", 15075, "000000", "000000"},
                              {1, "06", 15075, "151226", "320126"},
                              {2, "02", 0, "000000", "000000"}}},
                            -1,
                            "P S2 S3",
                            {QStringLiteral("150.75|2026-12-16"),
                             QStringLiteral("150.75|2026-12-15"), Aberta, Aberta}},
                CasoRetorno{"a partial payment and its balance in one file",
                            {{{0, "07", 5000}, {0, "08", 10075}}},
                            -1,
                            "P",
                            {QStringLiteral("150.75|2026-12-15"), Aberta, Aberta, Aberta}},
                CasoRetorno{"a partial payment and its balance in two files",
                            {{{0, "07", 5000, "101226"}}, {{0, "08", 10075}}},
                            -1,
                            "P | P",
                            {QStringLiteral("150.75|2026-12-15"), Aberta, Aberta, Aberta}},
                CasoRetorno{"a payment after a settled boleto is a repeat",
                            {{{0, "06", 15075}, {0, "08", 15075}}},
                            -1,
                            "P N3",
                            {QStringLiteral("150.75|2026-12-15"), Aberta, Aberta, Aberta}},
                CasoRetorno{"a payment of no boleto of the account refuses the file",
                            {{{0, "06", 15075}, {-1, "06", 4000}}},
                            -1,
                            "R X3",
                            {Aberta, Aberta, Aberta, Aberta}},
                CasoRetorno{"a paid value of zero refuses the file",
                            {{{1, "06", 15075}, {0, "06", 0}}},
                            -1,
                            "R X3",
                            {Aberta, Aberta, Aberta, Aberta}},
                CasoRetorno{"a paid value beyond the boleto's refuses the file",
                            {{{0, "06", 15076}, {1, "07", 9999999999999}}},
                            -1,
                            "R X2 X3",
                            {Aberta, Aberta, Aberta, Aberta}},
                CasoRetorno{"interest the line carries is part of what may be paid",
                            {{{0, "06", 15575, "151226", "161226", 500}}},
                            -1,
                            "P",
                            {QStringLiteral("155.75|2026-12-15"), Aberta, Aberta, Aberta}},
                CasoRetorno{"a balance beyond what was left refuses the file",
                            {{{0, "07", 5000}, {0, "08", 10076}}},
                            -1,
                            "R X3",
                            {Aberta, Aberta, Aberta, Aberta}},
                CasoRetorno{
                        "a database failure in the middle leaves the file to be read once later",
                        {{{0, "06", 15075}, {1, "06", 15075}, {2, "06", 15075}}},
                        1,
                        "P",
                        {QStringLiteral("150.75|2026-12-15"), QStringLiteral("150.75|2026-12-15"),
                         QStringLiteral("150.75|2026-12-15"), Aberta}}),
        [](const ::testing::TestParamInfo<CasoRetorno>& i) {
            // Test names may hold only letters, digits and underscores, so the descriptions cannot
            // be used; the name is the case's index, such as caso0, and PrintTo supplies the
            // description.
            return "caso" + std::to_string(i.index);
        });

} // namespace
