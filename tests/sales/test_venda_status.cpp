// The sale's status actions and the client-brand seller: each change and its
// event are written together, or neither is.
#include "VendaTest.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmLocalizaFuncionarioZorvi.h"
#include "sales/VendaAcoes.h"
#include "sales/VendaOutrosAba.h"

#include <QPushButton>

namespace {

// Goes in through the stubbed justification dialog and is expected back at the end of the event
// text, so one constant shows that the reason reaches the event.
const QString Motivo = QStringLiteral("Cliente desistiu da compra na loja");

// One row is one complete scenario with its own sale and form. The status numbers follow the case
// names: 1 is active, 2 has an agreement, 3 is cancelled and 4 is deactivated.
struct CasoStatus {
    const char* nome;
    int inicial;
    // A pointer to member, because the table is built before any form exists; the loop applies it
    // to the tab of each new form.
    QPushButton* TVendaOutrosAba::*botao;
    int final;
    QStringList mensagens;
    QString evento; // empty: none written
};

} // namespace

TEST_F(VendaTest, StatusActionsChangeTheStatusWithTheirEvent) {
    usuario({TVendaOutrosAba::OpAtivarCancelar, TVendaOutrosAba::OpDesativar});
    const QString ok = QStringLiteral("Status alterado com sucesso!");
    const CasoStatus casos[] = {
            {"activate an active sale",
             1,
             &TVendaOutrosAba::btnAtivar,
             1,
             {QStringLiteral(
                     "Só é possível ativar vendas com o status 'Cancelada E/ou Desativada'!")},
             {}},
            {"activate a cancelled sale",
             3,
             &TVendaOutrosAba::btnAtivar,
             1,
             {ok},
             QStringLiteral("10: Venda ativada com sucesso!")},
            {"activate a deactivated sale",
             4,
             &TVendaOutrosAba::btnAtivar,
             1,
             {ok},
             QStringLiteral("10: Venda ativada com sucesso!")},
            {"cancel an active sale",
             1,
             &TVendaOutrosAba::btnCancelar,
             3,
             {ok},
             QStringLiteral("10: Cancelamento da Venda, motivo: ") + Motivo},
            {"cancel a sale with an agreement",
             2,
             &TVendaOutrosAba::btnCancelar,
             2,
             {QStringLiteral("Não é possível cancelar uma venda que possui acordos!")},
             {}},
            {"cancel a cancelled sale",
             3,
             &TVendaOutrosAba::btnCancelar,
             3,
             {QStringLiteral("A venda já está com o status 'Cancelada'!")},
             {}},
            {"deactivate a cancelled sale",
             3,
             &TVendaOutrosAba::btnDesativar,
             3,
             {QStringLiteral("Não é possível Desativar uma venda que não esteja Ativa!")},
             {}},
    };
    // Registered once for all the cases that ask for a reason. The handler writes msg itself
    // instead of typing into the dialog, and its unchecked cast relies on the registered name
    // belonging to that class.
    dialogs->onEveryModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg = Motivo;
        return int(mrOk);
    });
    for (const CasoStatus& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages pile up in the shared dialogs object across iterations; without this reset a
        // case would also see those of the cases before it.
        dialogs->messages.clear();
        // A fresh sale per case keeps the event check apart, since eventos is asked for this id
        // and the events of earlier cases belong to other sales.
        const int id = vendaDireta(loja1, cliente, Agora, c.inicial);
        TfrmVendaProdutos f;
        mostra(f, id);
        f.pgcDados->setCurrentWidget(f.TabSheet2);
        QTest::mouseClick(f.TabSheet2->*c.botao, Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(), c.mensagens);
        EXPECT_EQ(campoVenda(id, QStringLiteral("idStatusFinanceiro")).toInt(), c.final);
        // A refused action expects an empty list; wrapping the empty text would give a list of one
        // empty string, which is not equal to it.
        EXPECT_EQ(eventos(id), c.evento.isEmpty() ? QStringList() : QStringList{c.evento});
    }
}

// The same sale is deactivated twice through the same open form: first with the event type
// missing, then with it restored. The lens order row shows whether its deletion was undone in the
// first round and kept in the second.
TEST_F(VendaTest, DeactivationRemovesLensOrdersInOneTransactionWithItsEvent) {
    usuario({TVendaOutrosAba::OpDesativar});
    const int id = vendaDireta(loja1, cliente);
    exec(QStringLiteral("INSERT INTO labOS (cdOS, idVenda) VALUES (1, :v)"),
         {{QStringLiteral("v"), id}});
    TfrmVendaProdutos f;
    mostra(f, id);
    dialogs->onEveryModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg = Motivo;
        return int(mrOk);
    });

    // The event cannot be written: nothing changes.
    exec(QStringLiteral("DELETE FROM tbgTipoEvento WHERE idTipoEvento = 10"));
    // The answer is prepared before the click because the click does not return until the modal
    // confirmation has closed. It is given again for the second attempt.
    dialogs->answer(mrYes, QStringLiteral("DESATIVAR"));
    QTest::mouseClick(f.TabSheet2->btnDesativar, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Erro Ao Alterar O Status da Venda")));
    EXPECT_EQ(campoVenda(id, QStringLiteral("idStatusFinanceiro")).toInt(), 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("labOS")), 1);

    exec(QStringLiteral("INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (10, "
                        "'STATUS DA VENDA')"));
    dialogs->messages.clear();
    dialogs->answer(mrYes, QStringLiteral("DESATIVAR"));
    QTest::mouseClick(f.TabSheet2->btnDesativar, Qt::LeftButton);
    // Looks at the last message alone, so earlier ones in the same action are allowed. The text
    // differs in capitals from the one the table test expects, and the comparison is
    // case-sensitive.
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("Status Alterado Com Sucesso!"));
    EXPECT_EQ(campoVenda(id, QStringLiteral("idStatusFinanceiro")).toInt(), 4);
    EXPECT_EQ(contaLinhas(QStringLiteral("labOS")), 0);
    // One entry after two attempts: the failed one left no event behind.
    EXPECT_EQ(eventos(id), QStringList{QStringLiteral("10: Venda Desativada, motivo: ") + Motivo});
    EXPECT_EQ(f.TabSheet2->edtStatus->text(), QStringLiteral("DESATIVADA"));
}

TEST_F(VendaTest, ClientBrandSellerEventOnlyWhenTheSellerWasSet) {
    const int cargo = scalar(QStringLiteral("INSERT INTO dbFolha.tbgCargoNivel (nmUsual) VALUES "
                                            "('CONSULTORA') RETURNING idCargoNivel"))
                              .toInt();
    const int funcionario =
            scalar(QStringLiteral("INSERT INTO dbFolha.tbgFuncionario (nmFuncionario, cpf) VALUES "
                                  "('ANA ZORVI', '11122233344') "
                                  "RETURNING idFuncionario"))
                    .toInt();
    exec(QStringLiteral(
                 "INSERT INTO dbFolha.tbgCarreira (idFuncionario, idCargoNivel) VALUES (:f, :c)"),
         {{QStringLiteral("f"), funcionario}, {QStringLiteral("c"), cargo}});
    const int id = vendaDireta(loja1, cliente);
    TfrmVendaProdutos f;
    mostra(f, id);
    f.pgcDados->setCurrentWidget(f.TabSheet2);
    EXPECT_EQ(f.TabSheet2->bedtVendedorZorvi->text(), QStringLiteral("NÃO DEFINIDO"));
    // Captures the id by value and is registered twice, for the first choice and for the one the
    // database refuses. Setting ChaveID stands for picking the employee in the search.
    auto escolheFuncionario = [funcionario](QDialog& d) {
        static_cast<TfrmLocalizaFuncionarioZorvi&>(d).ChaveID = funcionario;
        return int(mrOk);
    };

    // Setting the first seller needs no operation.
    dialogs->onModal(QStringLiteral("frmLocalizaFuncionarioZorvi"), escolheFuncionario);
    QTest::mouseClick(f.TabSheet2->btnLocalizaVendedorZorvi, Qt::LeftButton);
    EXPECT_EQ(campoVenda(id, QStringLiteral("idVendedorZorvi")).toInt(), funcionario);
    EXPECT_EQ(f.TabSheet2->bedtVendedorZorvi->text(), QStringLiteral("ANA ZORVI"));
    EXPECT_EQ(f.TabSheet2->edtCarreira->text(), QStringLiteral("CONSULTORA"));
    EXPECT_EQ(eventos(id), QStringList{QStringLiteral("3: Vendedor Zorvi definido com sucesso!")});

    // Replacing it does.
    QTest::mouseClick(f.TabSheet2->btnLocalizaVendedorZorvi, Qt::LeftButton);
    // The list has not been cleared since the test began, so this single entry also proves that
    // setting the first seller showed no message.
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("Você não tem permissão para alterar o vendedor!")});

    // A seller change the database refuses writes no event.
    usuario({TVendaOutrosAba::OpAlterarVendedorZorvi});
    dialogs->messages.clear();
    // Removes the event of the first choice, so the count of zero at the end speaks for the
    // refused change alone.
    exec(QStringLiteral("DELETE FROM tbgEventoVenda"));
    exec(QStringLiteral("DELETE FROM tbgVendaAlteracao"));
    // The sale disappears beneath the open form, which was loaded with it; the seller change then
    // has no row to update.
    exec(QStringLiteral("DELETE FROM tbgVenda WHERE idVenda = :v"), {{QStringLiteral("v"), id}});
    dialogs->onModal(QStringLiteral("frmLocalizaFuncionarioZorvi"), escolheFuncionario);
    QTest::mouseClick(f.TabSheet2->btnLocalizaVendedorZorvi, Qt::LeftButton);
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("Não foi possível definir o vendedor Zorvi!")});
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgEventoVenda")), 0);
}

TEST_F(VendaTest, WarrantyLinkWritesProtocolAndNotificationTogether) {
    // The id is encoded as its decimal digits in Base64: "123" becomes "MTIz". The slash at the
    // end of the address is not doubled, and the address without a slash used below gives the same
    // path.
    EXPECT_EQ(VendaAcoes::LinkGarantia(QStringLiteral("https://app.example.com/"), 123),
              QStringLiteral("https://app.example.com/Garantia/MTIz"));
    qputenv("IVELO_WARRANTYRECIPIENTUSER", "4242");
    qputenv("IVELO_CLIENTWEBAPPADDRESS", "https://app.example.com");
    const int id = vendaDireta(loja1, cliente);
    TfrmVendaProdutos f;
    f.show();
    // The menu action works on the current record, so without this match the rest would speak of
    // another sale; ASSERT ends the test there.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idVenda"), id));
    QString link;
    dialogs->onModal(QStringLiteral("frmLink"), [&link](QDialog& d) {
        link = d.findChild<QLineEdit*>(QStringLiteral("edtLink"))->text();
        return int(mrOk);
    });
    f.mniLinkGarantia->trigger();
    qunsetenv("IVELO_WARRANTYRECIPIENTUSER");
    qunsetenv("IVELO_CLIENTWEBAPPADDRESS");
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral(
                      "Link Gerado com Sucesso.\rLink Copiado para Área de Transferência.")});
    const int protocolo =
            scalar(QStringLiteral(
                           "SELECT idProtocoloEntrega FROM proProtocoloEntrega WHERE idVenda = :v"),
                   {{QStringLiteral("v"), id}})
                    .toInt();
    // Built from the stored row and not from a fixed id, so the link must name the protocol that
    // was really written. With id 1 it would end in "MQ==", padding included.
    EXPECT_EQ(link, QStringLiteral("https://app.example.com/Garantia/") +
                            QString::fromLatin1(QByteArray::number(protocolo).toBase64()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT idUsuarioRecebe FROM proProtocoloEntrega WHERE "
                                    "idProtocoloEntrega = :p"),
                     {{QStringLiteral("p"), protocolo}})
                      .toInt(),
              4242);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsDescricaoProtocolo FROM proProtocoloEntrega WHERE "
                                    "idProtocoloEntrega = :p"),
                     {{QStringLiteral("p"), protocolo}})
                      .toString(),
              QStringLiteral("link para garantia  Venda: ") +
                      campoVenda(id, QStringLiteral("cdVenda")).toString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM proNotificacao WHERE idTipoNotificacao = "
                                    "5 AND idChaveTabela = :p"),
                     {{QStringLiteral("p"), protocolo}})
                      .toInt(),
              1);

    // The notification cannot be written: neither is the protocol.
    exec(QStringLiteral("DELETE FROM proNotificacao"));
    exec(QStringLiteral("DELETE FROM proTipoNotificacao WHERE idTipoNotificacao = 5"));
    dialogs->messages.clear();
    f.mniLinkGarantia->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Erro ao Gerar o Link")});
    EXPECT_EQ(contaLinhas(QStringLiteral("proProtocoloEntrega")), 1);
}
