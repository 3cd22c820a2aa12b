// The NFC-e screen of a manager-route sale and its cancel/void dialog: which
// action each situation allows, the dialog's limits, and the actions through
// the fake cloud.
#include "NFCeManagerTest.h"
#include "fiscal/manager/ufrmCancelaInutilizaNFC.h"
#include "fiscal/manager/ufrmNotaFiscalConsumidor.h"

#include <QApplication>
#include <QTest>

namespace {

// Drives the real sale screen with its row forced into a chosen situation in the database. The
// helpers are used in a fixed order: situacao and justifica come before the click that depends on
// them, abre fills the list, and seleciona picks the row the next button acts on.
class NFCeTelaTest : public NFCeManagerTest {
protected:
    // The sale, the store and the NF client are assigned before show(), because opening fills the
    // list from them. Pending events are then run so that a test can pick a row straight after
    // this returns.
    void abre(TfrmNotaFiscalConsumidor& f) {
        f.idVenda = idVenda;
        f.idLoja = loja;
        f.NF = cliente_nfce(0);
        f.show();
        QApplication::processEvents();
    }
    // The fatal assertion ends only this helper, not the calling test, so a missing row is
    // reported here and the click that follows still happens. Row 0 is the newest NFC-e.
    void seleciona(TfrmNotaFiscalConsumidor& f, int linha) {
        QTreeWidgetItem* it = f.lsvEmissoes->topLevelItem(linha);
        ASSERT_NE(it, nullptr);
        f.lsvEmissoes->setCurrentItem(it);
        it->setSelected(true);
    }
    // The next justification dialog is answered with `texto` (nullopt: dismissed).
    void justifica(std::optional<QString> texto, bool* inutilizando = nullptr) {
        // Only registers the answer; it runs later, when a button opens a dialog of that class, so
        // it must be called before the click. The lambda copies its captures, but `inutilizando`
        // is a pointer and its target has to outlive that click.
        dialogs->onModal(QStringLiteral("TfrmCancelaInutilizaNFC"), [=](QDialog& d) {
            auto& j = static_cast<TfrmCancelaInutilizaNFC&>(d);
            j.show();
            QApplication::processEvents();
            // Read once the dialog is shown and before any answer, so the caller learns the mode
            // even when the dialog is dismissed.
            if (inutilizando) *inutilizando = j.flInutilizando;
            // The cast gives both returns the type int, which the deduced return type of the
            // lambda requires.
            if (!texto) return static_cast<int>(mrCancel);
            j.mmoJustificativa->setPlainText(*texto);
            QTest::mouseClick(j.btnGravar, Qt::LeftButton);
            // The result comes from the dialog's own handling of the click, so a text it refuses
            // is not reported as accepted.
            return j.result();
        });
    }
    // Puts the only NFC-e row of the sale in a situation, with or without key.
    void situacao(int idNFC, const QVariant& idSituacao, bool comChave) {
        // An invalid QVariant is bound as NULL, which is how a pending row is stored. A screen
        // that is already open does not see this update, so it has to run before abre.
        exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = :s, chNFC = :c WHERE "
                            "idNFC = :n"),
             {{QStringLiteral("s"), idSituacao},
              {QStringLiteral("c"), comChave ? QVariant(Chave) : QVariant()},
              {QStringLiteral("n"), idNFC}});
    }
};

// Opens the justification dialog by itself, without the sale screen, so that the age of the note
// and the mode can be chosen freely for each case.
class CancelaInutilizaTest : public NFCeManagerTest {
protected:
    // A row emitted at `emissao`, the dialog opened on it.
    std::unique_ptr<TfrmCancelaInutilizaNFC> dialogo(const QDateTime& emissao, bool inutilizando) {
        // Each call generates another row and then overwrites its emission date, key and
        // situation, so the age seen by the dialog depends only on `emissao` and the test clock.
        const int n = geraNFCe();
        exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET dtEmissao = :d, chNFC = :c, "
                            "idSituacao = 1 WHERE idNFC = :n"),
             {{QStringLiteral("d"), emissao},
              {QStringLiteral("c"), Chave},
              {QStringLiteral("n"), n}});
        auto d = std::make_unique<TfrmCancelaInutilizaNFC>();
        // Row and mode must be known before show(): the title, the warning and the state of the
        // confirm button are already settled when this returns.
        d->ChaveID = n;
        d->flInutilizando = inutilizando;
        d->show();
        QApplication::processEvents();
        return d;
    }
};

} // namespace

// Before anything is sent the screen says whether its NFC-e are worth anything.
TEST_F(NFCeTelaTest, TheScreenSaysWhenItsNFCeHaveNoFiscalValue) {
    // A missing setting has to behave like "2": only an explicit "1" removes the warning, so a
    // forgotten configuration never looks like production.
    const struct {
        const char* nome;
        const char* ambiente; // nullptr: no setting
        bool aviso;
    } casos[] = {{"no setting: homologation", nullptr, true},
                 {"homologation", "2", true},
                 {"production", "1", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.ambiente)
            qputenv("IVELO_FISCALMANAGERNFCEENVIRONMENT", c.ambiente);
        else
            qunsetenv("IVELO_FISCALMANAGERNFCEENVIRONMENT");
        // Built anew in each pass, after the variable is set, so that no state of the previous
        // environment is carried over.
        TfrmNotaFiscalConsumidor f;
        abre(f);
        EXPECT_EQ(f.lblAmbiente->isVisible(), c.aviso);
        // The text is checked in the production case too: there the label is merely hidden, it
        // does not lose its wording.
        EXPECT_TRUE(f.lblAmbiente->text().contains(QStringLiteral("HOMOLOGAÇÃO")));
        EXPECT_TRUE(f.lblAmbiente->text().contains(QStringLiteral("não tem valor fiscal")));
    }
    // The environment belongs to the whole process, so the "1" of the last case would otherwise
    // reach the tests that run afterwards.
    qunsetenv("IVELO_FISCALMANAGERNFCEENVIRONMENT");
}

TEST_F(NFCeTelaTest, EachActionIsRefusedOutsideTheSituationsThatAllowIt) {
    struct Caso {
        const char* nome;
        QVariant situacao;
        bool comChave;
        // A pointer to member names the button without needing a form, since each case builds its
        // own; `f.*c.botao` later resolves it on that form.
        QPushButton* TfrmNotaFiscalConsumidor::*botao;
        QString mensagem;
    };
    using F = TfrmNotaFiscalConsumidor;
    const QString soPendente =
            QStringLiteral("Só é possível enviar NFCe com a situação 'PENDENTE'!");
    const QString semChave = QStringLiteral("Não é possivel consultar notas 'PENDENTES'!");
    // Messages are compared letter by letter, so the capital in the middle of "canCelar" is part
    // of the expected text.
    const QString soAutorizada =
            QStringLiteral("Só é possível canCelar NFCe com a situação 'AUTORIZADA'!");
    const QString soRejeitada = QStringLiteral("Só é possível inutilizar notas rejeitadas!");
    // The situations used here are NULL for pending, 1 authorized, 2 cancelled and 5 rejected.
    // Only the refused combinations are listed; the allowed ones are exercised by the tests below.
    const Caso casos[] = {
            {"enviar autorizada", 1, true, &F::btnEnviar, soPendente},
            {"enviar rejeitada", 5, true, &F::btnEnviar, soPendente},
            {"consultar pendente", QVariant(), false, &F::btnConsultar, semChave},
            {"imprimir pendente", QVariant(), false, &F::btnImprimir, semChave},
            {"cancelar pendente", QVariant(), false, &F::btnCancelar, soAutorizada},
            {"cancelar rejeitada", 5, true, &F::btnCancelar, soAutorizada},
            {"cancelar cancelada", 2, true, &F::btnCancelar, soAutorizada},
            {"inutilizar pendente", QVariant(), false, &F::btnInutilizar, soRejeitada},
            {"inutilizar autorizada", 1, true, &F::btnInutilizar, soRejeitada},
    };
    const int n = geraNFCe();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same row is rewritten for each case and a new form is opened afterwards, so the
        // screen reads the situation just stored.
        situacao(n, c.situacao, c.comChave);
        TfrmNotaFiscalConsumidor f;
        abre(f);
        seleciona(f, 0);
        // Cleared right before the click, so the exact comparison below also proves that one click
        // gives one message and no second one.
        dialogs->messages.clear();
        QTest::mouseClick(f.*c.botao, Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(), QStringList{c.mensagem});
    }
    // Checked once after the loop: none of the refused clicks, nor generating the row, may have
    // reached the cloud.
    EXPECT_TRUE(nuvem->requests().isEmpty());

    // Without a selected row every action but "Gerar" asks for one.
    TfrmNotaFiscalConsumidor f;
    // The row from above is still listed but not selected, so the refusal is about the selection
    // and not about an empty list.
    abre(f);
    for (QPushButton* b :
         {f.btnEnviar, f.btnConsultar, f.btnImprimir, f.btnCancelar, f.btnInutilizar}) {
        dialogs->messages.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        // These passes have no SCOPED_TRACE, so the object name is what tells which button failed.
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nenhum registro selecionado!")})
                << b->objectName().toStdString();
    }
}

// Follows one sale through a rejected and then an authorized note on a single open form, so each
// step depends on the rows and situations left by the one before.
TEST_F(NFCeTelaTest, GenerateSendAndPrintFollowTheRowsSituation) {
    TfrmNotaFiscalConsumidor f;
    abre(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("SEFAZ - Emissão Fiscal"));
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    ASSERT_EQ(f.lsvEmissoes->topLevelItemCount(), 1);
    QTreeWidgetItem* linha = f.lsvEmissoes->topLevelItem(0);
    EXPECT_EQ(linha->text(TfrmNotaFiscalConsumidor::colStatus), QStringLiteral("PENDENTE"));
    EXPECT_EQ(linha->text(TfrmNotaFiscalConsumidor::colNumero), QStringLiteral("1"));
    EXPECT_EQ(linha->text(TfrmNotaFiscalConsumidor::colSerie), QStringLiteral("001"));
    // A pending row blocks another one: the second click must leave the list at one row.
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Existe uma NFCe pendente!")));
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(f.lsvEmissoes->topLevelItemCount(), 1);

    // Rejected: a new row may be generated, numbered after it.
    rotaNuvem("POST", QStringLiteral("nfce/envia"), ("6101," + Chave + ",Recebido").toUtf8());
    // The reply to the send says only that the note was received. The REJEITADA shown after a
    // single click on send comes from this query, so both routes must be in place before the
    // click.
    rotaNuvem(
            "GET", QStringLiteral("nfce/consulta"),
            consulta(Chave, QStringLiteral("REJEITADA"), QStringLiteral("Rejeição: IE inválida")));
    seleciona(f, 0);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    // The item is fetched again instead of going through `linha`, which would dangle if the action
    // had rebuilt the list.
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor::colStatus),
              QStringLiteral("REJEITADA"));
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor::colChave), Chave);
    QTest::mouseClick(f.btnGerar, Qt::LeftButton);
    // The new row, number 2, stands at index 0 and the rejected one moves down, which is why
    // selecting row 0 below sends the new note.
    ASSERT_EQ(f.lsvEmissoes->topLevelItemCount(), 2);
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor::colNumero),
              QStringLiteral("2"));

    // The second note needs a key of its own; this one differs from Chave in a single digit.
    const QString chave2 =
            QString(Chave).replace(QStringLiteral("0000000011"), QStringLiteral("0000000021"));
    // Replaces the earlier answer of the same route, so the second send no longer gets the
    // rejected note's reply.
    rotaNuvem("POST", QStringLiteral("nfce/envia"), ("6101," + chave2 + ",Recebido").toUtf8());
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              consulta(chave2, QStringLiteral("AUTORIZADA"), QStringLiteral("Autorizado"),
                       QStringLiteral("2")));
    seleciona(f, 0);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor::colStatus),
              QStringLiteral("AUTORIZADA"));
    // True while the sale has an authorized NFC-e and no stock movement; the insert at the end
    // turns the same call false.
    EXPECT_TRUE(f.VerificaEmissao());

    rotaNuvem("GET", QStringLiteral("nfce/imprime"), "https://nuvem.example/danfe/2.pdf");
    seleciona(f, 0);
    QTest::mouseClick(f.btnImprimir, Qt::LeftButton);
    EXPECT_EQ(abertos, QStringList{QStringLiteral("https://nuvem.example/danfe/2.pdf")});
    // An error text of the manager is shown, never opened as an address.
    rotaNuvem("GET", QStringLiteral("nfce/imprime"),
              "EXCEPTION,EspdManException,DANFE indisponível");
    seleciona(f, 0);
    QTest::mouseClick(f.btnImprimir, Qt::LeftButton);
    // The address from the first print is still in the list, so an unchanged size of 1 means that
    // nothing more was opened.
    EXPECT_EQ(abertos.size(), 1);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("DANFE indisponível")));

    // With its stock movement written the sale no longer waits for one.
    exec(QStringLiteral("INSERT INTO estMovimento (idVenda, idLoja, idTipoMovimento, dtMovimento) "
                        "VALUES (:v, :l, 3, :d)"),
         {{QStringLiteral("v"), idVenda},
          {QStringLiteral("l"), loja},
          {QStringLiteral("d"), Agora}});
    // Asked on the same open form without reloading it, so the answer has to come from the
    // database at the moment of the call.
    EXPECT_FALSE(f.VerificaEmissao());
}

TEST_F(NFCeTelaTest, CancellingAskesTheJustificationAndSendsItWithTheKey) {
    const int n = geraNFCe();
    // Authorized and with a key, since cancelling is refused in the other situations and the
    // dialog would not open.
    situacao(n, 1, true);
    TfrmNotaFiscalConsumidor f;
    abre(f);

    // First attempt: dismissing the dialog must stop the action before any request goes out.
    justifica(std::nullopt);
    seleciona(f, 0);
    QTest::mouseClick(f.btnCancelar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Operação cancelada pelo usuário!")));
    EXPECT_TRUE(pedidos(QStringLiteral("nfce/cancela")).isEmpty());

    // Starts as true so that the later EXPECT_FALSE can pass only if the dialog really opened and
    // reported cancel mode.
    bool inutilizando = true;
    // The surrounding blanks must not reach the cloud: the form field checked below holds just the
    // 26 characters between them.
    justifica(QStringLiteral("  Cliente desistiu da compra  "), &inutilizando);
    rotaNuvem("POST", QStringLiteral("nfce/cancela"),
              "135,Evento registrado e vinculado a NF-e,OK");
    rotaNuvem("GET", QStringLiteral("nfce/consulta"),
              consulta(Chave, QStringLiteral("CANCELADA"),
                       QStringLiteral("Cancelamento homologado")));
    seleciona(f, 0);
    QTest::mouseClick(f.btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(inutilizando);
    const auto cancela = pedidos(QStringLiteral("nfce/cancela"));
    // The dismissed attempt sent nothing, so the count over both attempts is exactly one.
    ASSERT_EQ(cancela.size(), 1);
    EXPECT_EQ(campoForm(cancela.at(0), QStringLiteral("ChaveNota")), Chave);
    EXPECT_EQ(campoForm(cancela.at(0), QStringLiteral("Justificativa")),
              QStringLiteral("Cliente desistiu da compra"));
    EXPECT_EQ(f.lsvEmissoes->topLevelItem(0)->text(TfrmNotaFiscalConsumidor::colStatus),
              QStringLiteral("CANCELADA"));
}

TEST_F(NFCeTelaTest, VoidingARejectedNumberReportsTheManagersAnswer) {
    struct Caso {
        const char* nome;
        QByteArray resposta;
        QString mensagem;
    };
    // The query route answers INUTILIZADA in both cases, so the difference in the final message
    // can come only from the reply to the void request.
    const Caso casos[] = {
            {"homologada", "102,OK,Inutilização de número homologado",
             QStringLiteral("Nota fiscal eletrônica inutilizada com sucesso!")},
            {"recusada", "EXCEPTION,EspdManException,Faixa já inutilizada",
             QStringLiteral("Erro ao inutilizar!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Moves the row left by the previous case to situation 6 before another is generated for
        // the same sale; in the first pass there is no row to change.
        exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET idSituacao = 6 WHERE idVenda = :v"),
             {{QStringLiteral("v"), idVenda}});
        const int n = geraNFCe();
        situacao(n, 5, true);
        // Read back from the row because the number grows with each pass, so a fixed value would
        // fit only one of them.
        const QString numero = campo(n, QStringLiteral("cdNFC")).toString();
        TfrmNotaFiscalConsumidor f;
        abre(f);
        rotaNuvem("POST", QStringLiteral("nfce/inutiliza"), c.resposta);
        rotaNuvem("GET", QStringLiteral("nfce/consulta"),
                  consulta(Chave, QStringLiteral("INUTILIZADA"), QStringLiteral("Inutilizada"),
                           numero));
        bool inutilizando = false;
        justifica(QStringLiteral("Numeração rejeitada pela SEFAZ"), &inutilizando);
        // Drops the requests of the earlier pass, so the counts of one below refer to this click
        // alone.
        nuvem->clearRequests();
        dialogs->messages.clear();
        seleciona(f, 0);
        QTest::mouseClick(f.btnInutilizar, Qt::LeftButton);
        EXPECT_TRUE(inutilizando);
        const auto inutiliza = pedidos(QStringLiteral("nfce/inutiliza"));
        ASSERT_EQ(inutiliza.size(), 1);
        // A single number is voided as a range whose two ends are equal.
        EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("NFIni")), numero);
        EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("NFFin")), numero);
        // The series travels without padding, although the list shows it as "001".
        EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("Serie")), QStringLiteral("1"));
        EXPECT_EQ(campoForm(inutiliza.at(0), QStringLiteral("Justificativa")),
                  QStringLiteral("Numeração rejeitada pela SEFAZ"));
        // The situation is queried once even when the void was refused, so the row is refreshed in
        // both outcomes.
        EXPECT_EQ(pedidos(QStringLiteral("nfce/consulta")).size(), 1);
        // Only the last message is compared, because others may come before the outcome.
        EXPECT_EQ(dialogs->texts().last(), c.mensagem);
    }
}

TEST_F(CancelaInutilizaTest, TheJustificationIsTrimmedAndHeldBetween15And1000Characters) {
    struct Caso {
        const char* nome;
        QString texto;
        QString erro; // empty: accepted
    };
    // Length is measured after trimming: 15 blanks count as 0, and 3 + 14 + 3 characters count as
    // 14, so both are too short. The limits themselves, 15 and 1000, are accepted.
    const Caso casos[] = {
            {"14", QString(14, QLatin1Char('a')),
             QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!")},
            {"15", QString(15, QLatin1Char('a')), {}},
            {"15 em branco", QString(15, QLatin1Char(' ')),
             QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!")},
            {"14 entre brancos",
             QStringLiteral("   ") + QString(14, QLatin1Char('a')) + QStringLiteral("   "),
             QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!")},
            {"1000", QString(1000, QLatin1Char('b')), {}},
            {"1001", QString(1001, QLatin1Char('b')),
             QStringLiteral("A justificativa deve conter no máximo 1000 caracteres!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new dialog for each case, so neither a result nor a justification accepted earlier can
        // satisfy the checks.
        auto d = dialogo(Agora, false);
        dialogs->messages.clear();
        d->mmoJustificativa->setPlainText(c.texto);
        QTest::mouseClick(d->btnGravar, Qt::LeftButton);
        if (c.erro.isEmpty()) {
            EXPECT_TRUE(dialogs->messages.empty());
            EXPECT_EQ(d->result(), mrOk);
            EXPECT_EQ(d->Justificativa, c.texto.trimmed());
            // The dialog hands back the key it read from the row, so the caller gets key and
            // justification together.
            EXPECT_EQ(d->chNFC, Chave);
        } else {
            EXPECT_EQ(dialogs->texts(), QStringList{c.erro});
            EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
            // A refused text must not stay in the output field, where a caller could mistake it
            // for a confirmed one.
            EXPECT_TRUE(d->Justificativa.isEmpty());
        }
    }
}

TEST_F(CancelaInutilizaTest, ACancellationIsBlockedAfter30DaysAndAVoidNever) {
    struct Caso {
        const char* nome;
        QDateTime emissao;
        bool inutilizando;
        bool liberado;
    };
    // Complete days since the emission are counted. 31 days less one hour is 743 hours, still 30
    // full days and allowed; one hour more makes 31 and blocks. A void has no limit, hence the 90
    // days.
    const Caso casos[] = {
            {"30 dias", Agora.addDays(-30), false, true},
            {"30 dias e 23 horas", Agora.addDays(-31).addSecs(3600), false, true},
            {"31 dias", Agora.addDays(-31), false, false},
            {"inutilização de 90 dias", Agora.addDays(-90), true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto d = dialogo(c.emissao, c.inutilizando);
        EXPECT_EQ(d->btnGravar->isEnabled(), c.liberado);
        EXPECT_EQ(d->lblAviso->isVisible(), !c.liberado);
        EXPECT_EQ(d->lblTitulo->text(),
                  c.inutilizando ? QStringLiteral("INUTILIZAR NOTA FISCAL DO CONSUMIDOR")
                                 : QStringLiteral("CANCELAR NOTA FISCAL DO CONSUMIDOR"));
    }
}

TEST_F(CancelaInutilizaTest, TheLimitIsCheckedAgainAgainstTheServersClockWhenConfirming) {
    auto d = dialogo(Agora.addDays(-30), false);
    ASSERT_TRUE(d->btnGravar->isEnabled());
    // Long enough to pass the length check, so only the time limit can cause the refusal.
    d->mmoJustificativa->setPlainText(QStringLiteral("Cliente desistiu da compra"));
    // The dialog opened at 30 days and now stands at 31, while its button still shows the state
    // from the opening.
    setClock(Agora.addDays(1));
    // Called directly, so the refusal has to come from the check inside Gravar and not from a
    // disabled button.
    d->Gravar();
    EXPECT_NE(d->result(), mrOk);
    // The refusal also brings the open dialog into the blocked state it would have had if opened
    // now.
    EXPECT_FALSE(d->btnGravar->isEnabled());
    EXPECT_TRUE(d->lblAviso->isVisible());
    EXPECT_TRUE(d->Justificativa.isEmpty());
}
