// The release tool writing the version: its row, the installer's digest and the ticket it answers.
#include "VersaoSistemaTest.h"

// Saves a version with no ticket attached, then tries the same number from a second form. The
// first OK must leave one version row and one link row; the second must leave both counts as they
// are.
TEST_F(RegistroVersao, OkRegistersTheVersionOnceWithoutATicket) {
    TfrmCadVersaoSistema f;
    abre(f);
    f.OcultaProtocolo();
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    // OK also copies the notes to the clipboard. The copy keeps its final line break, while the
    // dsVersao column checked below is stored without one.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("- Corrige o caixa\n- Novo relatório de metas\n"));
    ASSERT_EQ(versoes(), 1);
    // The form exposes the new row's key as a property, so the key can be compared with the
    // database instead of assuming a value.
    const int id = f.property("idVersaoSistema").toInt();
    EXPECT_EQ(versao(QStringLiteral("idVersaoSistema")).toInt(), id);
    EXPECT_EQ(versao(QStringLiteral("dsVersao")).toString(),
              QStringLiteral("- Corrige o caixa\n- Novo relatório de metas"));
    EXPECT_EQ(versao(QStringLiteral("dtLancamento")).toDateTime(),
              QDateTime(QDate(2024, 5, 2), QTime(14, 30)));
    EXPECT_EQ(versao(QStringLiteral("flAtiva")).toInt(), 1);
    EXPECT_EQ(versao(QStringLiteral("flVersaoMinima")).toInt(), 1);
    // Folds three number columns into one check: 2.0.1 gives 2 * 1000 + 0 * 100 + 1 = 2001. The
    // fourth part, 15, is not covered here.
    EXPECT_EQ(versao(QStringLiteral("nnVersao1 * 1000 + nnVersao2 * 100 + nnVersao3")).toInt(),
              2001);
    // No installer was uploaded in this test, so the digest stays null.
    EXPECT_TRUE(versao(QStringLiteral("dsSHA256")).isNull());
    // A version without a ticket still gets its link row, with 0 in place of the ticket key.
    EXPECT_EQ(conta(QStringLiteral("proProtocoloVersaoSistema"),
                    QStringLiteral("idVersaoSistema = :v AND idProtocolo = 0"),
                    {{QStringLiteral("v"), id}}),
              1);
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProHistorico")), 0);

    // The same number again is refused with a message; nothing more is written.
    TfrmCadVersaoSistema g;
    abre(g);
    // The answer is queued before the click because the message is raised while the click is being
    // handled.
    dialogs->answer(mrOk, QStringLiteral("A versão 2.0.1.15 do sistema IVELO já está cadastrada!"));
    QTest::mouseClick(g.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_NE(g.result(), mrOk);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(versoes(), 1);
    EXPECT_EQ(conta(QStringLiteral("proProtocoloVersaoSistema")), 1);
}

// With false as the second argument of abre, OK still closes the form with mrOk but adds neither a
// version nor a link.
TEST_F(RegistroVersao, OkWhileEditingWritesNothing) {
    TfrmCadVersaoSistema f;
    abre(f, false);
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(versoes(), 0);
    EXPECT_EQ(conta(QStringLiteral("proProtocoloVersaoSistema")), 0);
}

TEST_F(RegistroVersao, TheUploadedInstallerGoesToTheDownloadFolderAndItsDigestToTheVersion) {
    // The server refuses to replace an existing file, which the second half of this test depends
    // on.
    fakes::FakeFtpServer servidor({.refuseOverwrite = true});
    ASSERT_TRUE(servidor.running()) << servidor.error().toStdString();
    QDir(servidor.root()).mkpath(QStringLiteral("kov/downloads"));
    // Host and port travel in one value joined by a colon. The port comes from the running server,
    // so this has to follow the running() check.
    qputenv("IVELO_FTPHOST",
            (servidor.host() + QLatin1Char(':') + QString::number(servidor.port())).toUtf8());
    qputenv("IVELO_FTPUSER", servidor.config().user.toUtf8());
    qputenv("IVELO_FTPPASSWORD", servidor.config().password.toUtf8());
    qputenv("IVELO_FTPFOLDER", "");
    const QByteArray conteudo("#!/bin/sh\necho instalador 2.0.1.15\n");
    criaInstalador(conteudo);
    // Hashed from the same bytes the installer is made of. toHex gives lower-case digits, so the
    // comparisons below also fix the letter case of the stored digest.
    const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex());

    TfrmCadVersaoSistema f;
    abre(f);
    QTest::mouseClick(f.btnEnviarFTP, Qt::LeftButton);
    QFile enviado(servidor.root() + QStringLiteral("/kov/downloads/Ivelo_2_0_1_15.exe"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly)) << f.mmoLog->toPlainText().toStdString();
    EXPECT_EQ(enviado.readAll(), conteudo);
    EXPECT_TRUE(log(f).contains(QStringLiteral("--- Arquivo enviado")));
    // Before OK the digest is held only by the form; the click below carries it into the version
    // row.
    EXPECT_EQ(f.dsSHA256Enviado(), digest);
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(versao(QStringLiteral("dsSHA256")).toString(), digest);

    // A second upload of the same installer is refused by the server and reported.
    TfrmCadVersaoSistema g;
    abre(g, false);
    dialogs->answer(
            mrOk,
            QStringLiteral("Falha ao enviar, provavelmente o arquivo já existe no servidor!"));
    QTest::mouseClick(g.btnEnviarFTP, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    const QStringList linhas = log(g);
    EXPECT_TRUE(linhas.contains(
            QStringLiteral("Falha ao enviar, provavelmente o arquivo já existe no servidor!")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("--- Arquivo enviado")));
    // A refused upload must not leave a digest behind in the form, even though the local installer
    // could be hashed.
    EXPECT_TRUE(g.dsSHA256Enviado().isEmpty());
    // Environment variables belong to the whole process and would otherwise still be set for tests
    // that run later in it.
    for (const char* k : {"IVELO_FTPHOST", "IVELO_FTPUSER", "IVELO_FTPPASSWORD", "IVELO_FTPFOLDER"})
        qunsetenv(k);
}

// Covers the reverse order: the version is saved first and the installer sent afterwards from
// another form. OK is not pressed the second time, so the upload itself has to update the existing
// row.
TEST_F(RegistroVersao, AnUploadAfterTheVersionWasSavedRecordsItsDigest) {
    fakes::FakeFtpServer servidor;
    ASSERT_TRUE(servidor.running()) << servidor.error().toStdString();
    QDir(servidor.root()).mkpath(QStringLiteral("entrega"));
    qputenv("IVELO_FTPHOST",
            (servidor.host() + QLatin1Char(':') + QString::number(servidor.port())).toUtf8());
    qputenv("IVELO_FTPUSER", servidor.config().user.toUtf8());
    qputenv("IVELO_FTPPASSWORD", servidor.config().password.toUtf8());
    qputenv("IVELO_FTPFOLDER", "entrega");
    criaInstalador("instalador");
    {
        TfrmCadVersaoSistema f;
        abre(f);
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
    }
    // Proves that the digest read at the end comes from the upload and not from the earlier save.
    ASSERT_TRUE(versao(QStringLiteral("dsSHA256")).isNull());
    TfrmCadVersaoSistema f;
    abre(f, false);
    QTest::mouseClick(f.btnEnviarFTP, Qt::LeftButton);
    for (const char* k : {"IVELO_FTPHOST", "IVELO_FTPUSER", "IVELO_FTPPASSWORD", "IVELO_FTPFOLDER"})
        qunsetenv(k);
    EXPECT_TRUE(QFile::exists(servidor.root() + QStringLiteral("/entrega/Ivelo_2_0_1_15.exe")));
    EXPECT_EQ(versao(QStringLiteral("dsSHA256")).toString(),
              QString::fromLatin1(
                      QCryptographicHash::hash("instalador", QCryptographicHash::Sha256).toHex()));
}

// The version row and the ticket's part are kept separately: a failure in the second leaves the
// first in place, and a repeated OK completes only what is missing.
TEST_F(RegistroVersao, OkWritesTheNewHistoryLinesAndConcludesTheTicket) {
    const int id = criaProtocolo(Protocolo().estado(2, 1));
    // Yesterday's line is already stored, so the history count starts at 1 and reaches 2 only when
    // the new line is written.
    criaHistorico(id, QStringLiteral("Registrado."), agora.addDays(-1), idCorporativo);
    TfrmCadVersaoSistema f;
    abre(f);
    f.MontaProtocolo(id);
    // Queued before the action is triggered, which takes it as the text of the new history line.
    dialogs->input(QStringLiteral("Publicado na versão 2.0.1.15."));
    f.Adicionar1->trigger();

    // Without a corporate user the line is refused: the dialog stays open, the version row stays.
    Local->idUsuarioCorporativo = 0;
    dialogs->answer(mrOk, QStringLiteral("Na janela 'Cadastro de Usuários' informe o seu usuário "
                                         "da base 'dbCorporativo'!"));
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_TRUE(f.isVisible());
    EXPECT_NE(f.result(), mrOk);
    EXPECT_EQ(versoes(), 1);
    // Still only yesterday's line. The ticket also keeps its status 2 and has no link to the
    // version yet.
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProHistorico")), 1);
    EXPECT_EQ(campo(id, QStringLiteral("idStatusSolicitacao")).toInt(), 2);
    EXPECT_EQ(conta(QStringLiteral("proProtocoloVersaoSistema")), 0);

    // Fixed, a second OK writes the line and the link once, and not the version again.
    Local->idUsuarioCorporativo = idCorporativo;
    // The same form is used again, with its pending line still in it; reopening it would test
    // something else.
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(versoes(), 1);
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProHistorico")), 2);
    // The line carries the corporate user set just above and the test's own clock value, so user
    // and time can be compared exactly.
    EXPECT_EQ(conta(QStringLiteral("dbCorporativo.ProHistorico"),
                    QStringLiteral("dsHistorico = :t AND idUsuario = :u AND dtHistorico = :d"),
                    {{QStringLiteral("t"), QStringLiteral("Publicado na versão 2.0.1.15.")},
                     {QStringLiteral("u"), idCorporativo},
                     {QStringLiteral("d"), agora}}),
              1);
    // Publishing moves the ticket from request status 2 to 4 and sets its production status to 6.
    EXPECT_EQ(campo(id, QStringLiteral("idStatusSolicitacao")).toInt(), 4);
    EXPECT_EQ(campo(id, QStringLiteral("idStatusProducao")).toInt(), 6);
    EXPECT_EQ(conta(QStringLiteral("proProtocoloVersaoSistema"),
                    QStringLiteral("idVersaoSistema = :v AND idProtocolo = :p"),
                    {{QStringLiteral("v"), f.property("idVersaoSistema")},
                     {QStringLiteral("p"), id}}),
              1);
}
