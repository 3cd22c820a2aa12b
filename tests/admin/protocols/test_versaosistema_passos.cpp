// The release tool: developer commands, failed uploads and the ticket page.
#include "VersaoSistemaTest.h"

#include <QTemporaryDir>

// Exercises the release form by clicking its steps and comparing the commands they issue, and the
// lines they log, with exact expectations. In place of real processes, executor records each
// command with its folder in chamadas and gives back the replies queued in respostas. Button1
// makes the installer, Button3 commits and pushes, and Button2 updates the sources; after Button2
// the tests call AguardaAtualizacoes before reading results. The last tests leave the commands
// aside and cover the ticket page, where history lines are added, edited and removed and a ticket
// is picked in another form.
TEST_F(VersaoSistema, EachStepRunsItsCommandsWithTheirExactArguments) {
    TfrmCadVersaoSistema f;
    abre(f);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    QTest::mouseClick(f.Button3, Qt::LeftButton);
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    f.AguardaAtualizacoes();

    const QString app = TGeral::DiretorioAplicacao();
    // Two calls for the installer, two for commit and push and one for the update. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(executor.chamadas.size(), 5u);
    EXPECT_EQ(executor.chamadas[0].comando,
              cmd(QStringLiteral("cpack"),
                  {QStringLiteral("--config"),
                   QStringLiteral("/srv/fontes/ivelo/build/CPackConfig.cmake"),
                   QStringLiteral("-G"), QStringLiteral("STGZ"), QStringLiteral("-B"),
                   app + QStringLiteral("Instalador/Output"), QStringLiteral("-D"),
                   QStringLiteral("CPACK_PACKAGE_FILE_NAME=Ivelo_2_0_1_15"), QStringLiteral("-D"),
                   QStringLiteral("CPACK_PACKAGE_VERSION=2.0.1.15")}));
    EXPECT_EQ(executor.chamadas[0].pasta, QStringLiteral("/srv/fontes/ivelo/build"));
    // CPack's STGZ generator writes a self-extracting .sh file, so a second command is needed to
    // give the installer its .exe name in the same folder.
    EXPECT_EQ(executor.chamadas[1].comando,
              cmd(QStringLiteral("cmake"),
                  {QStringLiteral("-E"), QStringLiteral("rename"),
                   app + QStringLiteral("Instalador/Output/Ivelo_2_0_1_15.sh"),
                   app + QStringLiteral("Instalador/Output/Ivelo_2_0_1_15.exe")}));
    // The description's lines joined by " | " make the commit message.
    EXPECT_EQ(executor.chamadas[2].comando,
              cmd(QStringLiteral("git"),
                  {QStringLiteral("commit"), QStringLiteral("--all"),
                   QStringLiteral("--message=- Corrige o caixa | - Novo relatório de metas | ")}));
    EXPECT_EQ(executor.chamadas[2].pasta, app);
    EXPECT_EQ(executor.chamadas[3].comando, cmd(QStringLiteral("git"), {QStringLiteral("push")}));
    EXPECT_EQ(executor.chamadas[4].comando,
              cmd(QStringLiteral("git"), {QStringLiteral("pull"), QStringLiteral("--ff-only")}));
    // The update runs in the source folder while the commit runs in the application's own. With
    // --ff-only git stops with an error when a merge would be needed.
    EXPECT_EQ(executor.chamadas[4].pasta, QStringLiteral("/srv/fontes/ivelo"));

    const QStringList linhas = log(f);
    for (const char* esperado : {"--- Gerando instalador...", "Instalador Gerado com sucesso.",
                                 "--- Commitando alterações...", "--- Commit Finalizado!",
                                 "--- Atualizando...", "--- Atualização Finalizada!"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(esperado))) << esperado;
    // Every command and its output are shown.
    EXPECT_TRUE(linhas.contains(QStringLiteral("> git push")));
    // This counts whole log lines equal to ok, one for the output of each of the five commands.
    EXPECT_EQ(linhas.count(QStringLiteral("ok")), 5);
    EXPECT_LT(linhas.indexOf(QStringLiteral("--- Commitando alterações...")),
              linhas.indexOf(QStringLiteral("--- Commit Finalizado!")));
}

// The installer is made of the program the build tree holds, which calls
// itself by the release number it was built with: only that number is
// packaged, so no client installs a program that still calls itself older.
TEST_F(VersaoSistema, TheInstallerIsMadeOnlyUnderTheNumberTheProgramWasBuiltWith) {
    // A temporary folder takes the place of the build tree, so each case can decide what its CMake
    // cache says. The directory is deleted when build goes out of scope.
    QTemporaryDir build;
    qputenv("IVELO_RELEASEBUILDFOLDER", build.path().toUtf8());
    const struct {
        const char* nome;
        const char* cache; // the build tree's CMake cache; none when empty
        bool gera;
    } casos[] = {
            {"built as 2.0.1.14", "CMAKE_PROJECT_VERSION:STATIC=2.0.1.14\n", false},
            {"built as 2.0.1.15", "CMAKE_PROJECT_VERSION:STATIC=2.0.1.15\n", true},
            {"no build tree to tell", "", true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        // The file from the case before must go, or the last case would still find a version and
        // would not test a missing cache.
        QFile::remove(build.filePath(QStringLiteral("CMakeCache.txt")));
        if (*k.cache) {
            QFile c(build.filePath(QStringLiteral("CMakeCache.txt")));
            ASSERT_TRUE(c.open(QIODevice::WriteOnly));
            // Another entry comes first, so the version has to be found by its key and not by its
            // place in the file.
            c.write(QByteArrayLiteral("CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\n") + k.cache);
        }
        // The recorder belongs to the fixture and outlives each form, so it is emptied to make the
        // count below cover this case alone.
        executor.chamadas.clear();
        TfrmCadVersaoSistema f;
        abre(f);
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        // Two calls are the packaging and the rename. When the numbers differ the step stops
        // before the first of them, so none is recorded.
        EXPECT_EQ(executor.chamadas.size(), k.gera ? 2u : 0u);
        EXPECT_EQ(log(f).contains(QStringLiteral("Instalador Gerado com sucesso.")), k.gera);
        // The refusal must name the number entered, the number found in the cache and the folder
        // it was read from, so the user can see what to change.
        if (!k.gera)
            EXPECT_TRUE(log(f).contains(
                    QStringLiteral("A versão informada (2.0.1.15) não é a do programa compilado em "
                                   "%1 (2.0.1.14): altere o número da versão no CMakeLists.txt, "
                                   "compile e gere o instalador de novo.")
                            .arg(build.path())))
                    << f.mmoLog->toPlainText().toStdString();
    }
}

TEST_F(VersaoSistema, AHostileCommitMessageStaysOneArgument) {
    // Holds quotes, a command separator, two forms of command substitution, a placeholder in
    // braces and something like an option. Only its two line breaks may change, each becoming a
    // bar between spaces; {pasta} must come through unexpanded.
    const QString hostil =
            QStringLiteral("\"; rm -rf ~ #\n$(touch /tmp/ivelo-x) `id` {pasta} $HOME\n' --amend");
    const QString esperado =
            QStringLiteral("\"; rm -rf ~ # | $(touch /tmp/ivelo-x) `id` {pasta} $HOME | ' --amend");
    {
        TfrmCadVersaoSistema f;
        abre(f);
        f.mmoDsAtualizacao->setPlainText(hostil);
        QTest::mouseClick(f.Button3, Qt::LeftButton);
        ASSERT_FALSE(executor.chamadas.empty());
        EXPECT_EQ(executor.chamadas[0].comando.argumentos,
                  (QStringList{QStringLiteral("commit"), QStringLiteral("--all"),
                               QStringLiteral("--message=") + esperado}));
    }
    // The program's own runner hands the text to the program untouched: no shell reads it.
    ExecutorComandos::Instala(nullptr);
    // The brackets mark where the argument begins and ends. If the text were split, printf would
    // reuse its format for each piece and print several bracketed parts, so the single line
    // expected below would be missing.
    qputenv("IVELO_RELEASECOMMITCOMMANDS", R"([["printf", "[%s]", "{mensagem}"]])");
    TfrmCadVersaoSistema f;
    abre(f);
    f.mmoDsAtualizacao->setPlainText(hostil);
    QTest::mouseClick(f.Button3, Qt::LeftButton);
    qunsetenv("IVELO_RELEASECOMMITCOMMANDS");
    EXPECT_TRUE(log(f).contains(QLatin1Char('[') + esperado + QLatin1Char(']')))
            << f.mmoLog->toPlainText().toStdString();
    EXPECT_TRUE(log(f).contains(QStringLiteral("--- Commit Finalizado!")));
    // A shell would have run the touch inside the message and created this file.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/ivelo-x")));
}

TEST_F(VersaoSistema, AFailingCommandStopsItsStepWithItsMessage) {
    TfrmCadVersaoSistema f;
    abre(f);
    // The queued reply goes to the next command run, here the commit, which then reports exit code
    // 1 with this output.
    executor.respostas << falhou(1, QStringLiteral("nothing to commit, working tree clean"));
    QTest::mouseClick(f.Button3, Qt::LeftButton);
    // The push after the failed commit never ran.
    ASSERT_EQ(executor.chamadas.size(), 1u);
    QStringList linhas = log(f);
    EXPECT_TRUE(linhas.contains(QStringLiteral("nothing to commit, working tree clean")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("\"git\" terminou com o código 1.")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("--- Falha no commit!")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("--- Commit Finalizado!")));

    // A program that cannot be started has no exit code, so the log gives the system's reason in
    // place of the code. The step then ends with its own failure line, as after a bad exit.
    executor.respostas << naoIniciou(QStringLiteral("No such file or directory"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    linhas = log(f);
    EXPECT_TRUE(linhas.contains(
            QStringLiteral("Não foi possível executar \"cpack\": No such file or directory")));
    EXPECT_TRUE(
            linhas.contains(QStringLiteral("Erro ao tentar executar o gerador do instalador.")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("Instalador Gerado com sucesso.")));

    executor.respostas << falhou(128, QStringLiteral("fatal: not a git repository"));
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    // The wait comes before the log is read, since the update's closing line may not be there when
    // the click returns.
    f.AguardaAtualizacoes();
    linhas = log(f);
    EXPECT_TRUE(linhas.contains(QStringLiteral("--- Falha na atualização!")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("--- Atualização Finalizada!")));
}

TEST_F(VersaoSistema, ConfiguredCommandsReplaceTheDefaults) {
    // A setting is a JSON list of commands, each a list of arguments. Placeholders are filled in
    // inside an argument too, so NOME={nome} becomes NOME=Ivelo_2_0_1_15.
    qputenv("IVELO_RELEASEINSTALLERCOMMANDS",
            R"([["make", "-C", "{build}", "pacote", "NOME={nome}"], ["sha256sum", "{saida}/{nome}.sh"]])");
    TfrmCadVersaoSistema f;
    abre(f);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    qunsetenv("IVELO_RELEASEINSTALLERCOMMANDS");
    // The configured list replaces the whole default one: these two commands run and the usual
    // rename does not.
    ASSERT_EQ(executor.chamadas.size(), 2u);
    EXPECT_EQ(executor.chamadas[0].comando,
              cmd(QStringLiteral("make"),
                  {QStringLiteral("-C"), QStringLiteral("/srv/fontes/ivelo/build"),
                   QStringLiteral("pacote"), QStringLiteral("NOME=Ivelo_2_0_1_15")}));
    EXPECT_EQ(executor.chamadas[1].comando.argumentos,
              QStringList{saida + QStringLiteral("Ivelo_2_0_1_15.sh")});

    // A setting that is no list of commands is an error, and nothing runs.
    qputenv("IVELO_RELEASEUPDATECOMMANDS", "git pull");
    dialogs->answer(
            mrOk, QStringLiteral("\"ReleaseUpdateCommands\" deve ser uma lista JSON de comandos"));
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    qunsetenv("IVELO_RELEASEUPDATECOMMANDS");
    f.AguardaAtualizacoes();
    // Still the two calls from the installer step, so the bad setting stopped the update before
    // any command.
    EXPECT_EQ(executor.chamadas.size(), 2u);
}

TEST_F(VersaoSistema, AMissingInstallerIsAFailedUpload) {
    TfrmCadVersaoSistema f;
    abre(f);
    // No step here makes an installer before the upload. The same text must appear both in the
    // message box and in the log.
    dialogs->answer(
            mrOk,
            QStringLiteral("Falha ao enviar, provavelmente o arquivo já existe no servidor!"));
    QTest::mouseClick(f.btnEnviarFTP, Qt::LeftButton);
    EXPECT_TRUE(log(f).contains(
            QStringLiteral("Falha ao enviar, provavelmente o arquivo já existe no servidor!")));
    // The hash stays empty after a failed upload, so it cannot be taken for that of a file that
    // was sent.
    EXPECT_TRUE(f.dsSHA256Enviado().isEmpty());
}

TEST_F(VersaoSistema, TheTicketPageShowsTheTicketAndItsHistory) {
    const int tecnico = criaUsuarioCorporativo(QStringLiteral("JOÃO TÉCNICO"));
    const int id = criaProtocolo(Protocolo(QStringLiteral("RELATÓRIO DE METAS")).estado(2, 6));
    criaHistorico(id, QStringLiteral("Em desenvolvimento."), agora.addDays(1), tecnico);
    TfrmCadVersaoSistema f;
    abre(f);
    // Calling by name through the meta-object works only while MontaProtocolo stays invokable with
    // a single int, and the assertion fails if that changes.
    ASSERT_TRUE(QMetaObject::invokeMethod(&f, "MontaProtocolo", Q_ARG(int, id)));
    EXPECT_EQ(f.property("Protocolo").toInt(), id);
    EXPECT_EQ(f.bedtBusca->text(), campo(id, QStringLiteral("nnProtocolo")).toString());
    EXPECT_EQ(f.edtStatus->text(), QStringLiteral("CONCLUÍDO"));
    EXPECT_EQ(f.edtAssunto->text(), QStringLiteral("ÓTICAS ZORVI - VOQA"));
    EXPECT_EQ(f.edtSolicitante->text(), QStringLiteral("MARIA SOLICITANTE"));
    EXPECT_EQ(f.edtDtSolicitacao->text(), QStringLiteral("02/05/2024 14:30"));
    EXPECT_EQ(f.rchDescricao->toPlainText(), QStringLiteral("Texto da solicitação"));
    ASSERT_EQ(f.lsvHistorico->topLevelItemCount(), 1);
    QTreeWidgetItem* item = f.lsvHistorico->topLevelItem(0);
    // One day after the clock's 02/05/2024 14:30, the same moment the page shows as the request
    // date above.
    EXPECT_EQ(item->text(0), QStringLiteral("03/05/2024 14:30"));
    EXPECT_EQ(item->text(1), QStringLiteral("Em desenvolvimento."));
    EXPECT_EQ(item->text(2), QStringLiteral("JOÃO TÉCNICO"));
}

TEST_F(VersaoSistema, NewHistoryLinesCanBeEditedAndRemovedStoredOnesCannot) {
    const int id = criaProtocolo(Protocolo());
    criaHistorico(id, QStringLiteral("Registrado."), agora, idCorporativo);
    TfrmCadVersaoSistema f;
    abre(f);
    f.MontaProtocolo(id);
    f.PageControl1->setCurrentWidget(f.tbsProtocolo);

    // Nothing is selected yet, so the first attempt gets its own message. The stored line is then
    // selected and refuses both change and removal.
    dialogs->answer(mrOk, QStringLiteral("Nenhum registro selecionado!"));
    f.Alterar1->trigger();
    f.lsvHistorico->setCurrentItem(f.lsvHistorico->topLevelItem(0));
    dialogs->answer(mrOk, QStringLiteral("Não é possível alterar esse registro!"));
    f.Alterar1->trigger();
    dialogs->answer(mrOk, QStringLiteral("Não é possível remover esse registro!"));
    f.Remover1->trigger();
    // At this point messages holds the three refusals, which are shown as information and not as
    // errors.
    for (const MessageRequest& m : dialogs->messages) EXPECT_EQ(m.icon, MsgIcon::Information);

    // Moving the clock on by 600 seconds gives the new line the time 14:40, which tells it apart
    // from the stored line at 14:30.
    setClock(agora.addSecs(600));
    dialogs->input(QStringLiteral("  Versão 2.0.1.15 publicada.  "));
    f.Adicionar1->trigger();
    EXPECT_EQ(dialogs->inputs.back().title, QStringLiteral("Histórico do Protocolo"));
    EXPECT_EQ(dialogs->inputs.back().prompt, QStringLiteral("Descrição:"));
    ASSERT_EQ(f.lsvHistorico->topLevelItemCount(), 2);
    QTreeWidgetItem* novo = f.lsvHistorico->topLevelItem(1);
    EXPECT_EQ(novo->text(0), QStringLiteral("02/05/2024 14:40"));
    EXPECT_EQ(novo->text(1), QStringLiteral("Versão 2.0.1.15 publicada."));
    EXPECT_EQ(novo->text(2), QStringLiteral("MARIA SOLICITANTE"));
    // Only the difference in colour between an added line and a stored one is checked, so the
    // shades themselves may change.
    EXPECT_NE(novo->foreground(0).color(), f.lsvHistorico->topLevelItem(0)->foreground(0).color());

    // Blank answers change nothing.
    dialogs->input(QStringLiteral("   "));
    f.Adicionar1->trigger();
    EXPECT_EQ(f.lsvHistorico->topLevelItemCount(), 2);

    // The edit has to change this same item, because its text is read again through novo below.
    f.lsvHistorico->setCurrentItem(novo);
    dialogs->input(QStringLiteral("Versão publicada."));
    f.Alterar1->trigger();
    EXPECT_EQ(dialogs->inputs.back().initial, QStringLiteral("Versão 2.0.1.15 publicada."));
    EXPECT_EQ(novo->text(1), QStringLiteral("Versão publicada."));
    dialogs->answer(mrNo, QStringLiteral("Tem certeza que deseja remover ?"));
    f.Remover1->trigger();
    EXPECT_EQ(f.lsvHistorico->topLevelItemCount(), 2);
    // Once this is confirmed the item is gone from the list, so novo must not be used after the
    // click.
    dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja remover ?"));
    f.Remover1->trigger();
    EXPECT_EQ(f.lsvHistorico->topLevelItemCount(), 1);
}

TEST_F(VersaoSistema, TheTicketIsPickedInTheTicketRegistration) {
    const int id = criaProtocolo(Protocolo(QStringLiteral("ESCOLHIDO")));
    TfrmCadVersaoSistema f;
    abre(f);
    // Registered before the button is triggered, because the ticket form opens and closes within
    // that call. The two flags and the height are checked first, as the release form has to set
    // them before opening it.
    dialogs->onModal(QStringLiteral("TfrmCadProtocolo"), [&](QDialog& d) {
        auto& p = static_cast<TfrmCadProtocolo&>(d);
        EXPECT_TRUE(p.Secundaria);
        EXPECT_TRUE(p.SomenteAbaPrincipal);
        EXPECT_EQ(p.height(), 448);
        // A child widget is never visible while its window is hidden, so without this call the
        // toolbar check would pass for the wrong reason.
        p.show();
        EXPECT_FALSE(p.ToolBar1->isVisible());
        // Moves the form's query to the wanted ticket, and the OK button then hands back the row
        // the query stands on.
        EXPECT_TRUE(p.QRY->Locate(QStringLiteral("idProtocolo"), id));
        p.btnOK->click();
        return p.result();
    });
    f.PageControl1->setCurrentWidget(f.tbsProtocolo);
    f.bedtBuscaRightButton->trigger();
    EXPECT_EQ(f.property("Protocolo").toInt(), id);
    EXPECT_EQ(f.bedtBusca->text(), campo(id, QStringLiteral("nnProtocolo")).toString());
}
