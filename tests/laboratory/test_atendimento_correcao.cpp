// The back office's work list of sale-correction requests: the list and its
// filters, the status changes of the pop-up menu (a rejection always through
// the request dialog, with its reason and the requester's notification), a
// request opened beside its sale, and an occurrence on the request's sale.
#include "PosVendaTest.h"
#include "core/AtendimentoCorrecao.h"
#include "laboratory/aftersale/ufrmAtendimentoSolicitacaoCorrecao.h"
#include "laboratory/aftersale/ufrmCadOcorrencia.h"
#include "platform/ui/TButtonedEdit.h"
#include "sales/ufrmCadSolicitacaoCorrecaoVenda.h"
#include "sales/ufrmVendaProdutos.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The open window of a form class shown as a window of its own.
template <typename T>
T* janelaAberta() {
    // Searches the whole application, so a window left visible by an earlier test would be found
    // as well. The cast gives null for other classes and hidden windows are passed over, so null
    // means that no window of the class is on screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<T*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// Keeps the rows in their displayed order, so comparing the result with an expected list checks
// the sorting and the number of rows as well as the texts.
QStringList colunaLista(const QTreeWidget* l, int coluna) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(coluna);
    return out;
}

// Gives each test two stores with one sale each and three requests, one in each status: 1 open, 2
// attended, 3 rejected. The tests reach them through the keys kept in the fields below.
class Atendimento : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the inserts below would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        const int r = regiao(u"SUL"_s);
        centro = loja(1, u"LOJA CENTRO"_s, r);
        bairro = loja(2, u"LOJA BAIRRO"_s, r);
        maria = usuario(u"MARIA VENDEDORA"_s, u"maria"_s);
        vendaCentro = venda(501, centro, pessoa(u"CLIENTE CENTRO"_s));
        vendaBairro = venda(502, bairro, pessoa(u"CLIENTE BAIRRO"_s));
        // Called without a status, which leaves the request at 1, open; the tests compare
        // status(aberta) with that value.
        aberta = solicitacao(vendaCentro, maria, QDate(2026, 3, 5));
        atendida = solicitacao(vendaBairro, maria, QDate(2026, 3, 10), 2, idAtendente);
        // Stands on the same sale as the open request but in the month before, so a March period
        // hides it and a period without a start brings it back.
        rejeitadaFevereiro = solicitacao(vendaCentro, maria, QDate(2026, 2, 20), 3, idAtendente);
    }
    // Goes through the button itself, so its connection to the form is tested too. Callers read
    // the list straight after, which means it has to be filled before the click returns.
    void filtra(TfrmAtendimentoSolicitacaoCorrecao& f) {
        QTest::mouseClick(f.btnFiltrar, Qt::LeftButton);
    }
    // Selects the row of the request.
    void seleciona(TfrmAtendimentoSolicitacaoCorrecao& f, int idSolicitacao) {
        // Column 4 holds the request's number. A status change builds the list again, so a test
        // has to select the row anew before its next action.
        for (int i = 0; i < f.LSV->topLevelItemCount(); ++i)
            if (f.LSV->topLevelItem(i)->text(4) == QString::number(idSolicitacao)) {
                f.LSV->setCurrentItem(f.LSV->topLevelItem(i));
                return;
            }
        // This failure does not stop the test: the earlier selection stays, and what follows would
        // act on that row.
        ADD_FAILURE() << "no row for request " << idSolicitacao;
    }
    // Reads the stored status instead of the one on screen, so a list that merely looks right
    // cannot satisfy a test.
    int status(int idSolicitacao) {
        return scalar(u"SELECT idStatus FROM tbgVendaSolicitacao WHERE idSolicitacao = :s"_s,
                      {{u"s"_s, idSolicitacao}})
                .toInt();
    }
    // Gives each notification as type/user/key in the order of insertion. A rejection of request 7
    // asked for by user 4 would read "3/4/7".
    QStringList notificacoes() {
        const db::ResultSet r = conn().execute(
                u"SELECT idTipoNotificacao, idUsuarioNotifica, idChaveTabela FROM proNotificacao ORDER BY idNotificacao"_s);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << u"%1/%2/%3"_s.arg(r.cell(i, 0).toString(), r.cell(i, 1).toString(),
                                     r.cell(i, 2).toString());
        return out;
    }
    // Database keys, not the codes people see: the sale with code 501 is looked up by the key in
    // vendaCentro.
    int centro = 0, bairro = 0, maria = 0, vendaCentro = 0, vendaBairro = 0;
    int aberta = 0, atendida = 0, rejeitadaFevereiro = 0;
};

TEST_F(Atendimento, NothingIsListedBeforeFiltrarAndTheFiltersNarrowTheList) {
    TfrmAtendimentoSolicitacaoCorrecao f;
    f.show();
    EXPECT_EQ(f.LSV->topLevelItemCount(), 0);
    // The period offered at first spans a whole month. Later tests press the filter button without
    // setting dates and rely on it to reach the two March requests.
    EXPECT_EQ(f.edtInicio->text(), u"01/03/2026"_s);
    EXPECT_EQ(f.edtFim->text(), u"31/03/2026"_s);
    EXPECT_EQ(f.cmbLoja->itemText(0), u"- TODAS AS LOJAS -"_s);
    EXPECT_EQ(f.cmbStatus->itemText(0), u"- TODOS OS STATUS -"_s);

    struct Caso {
        const char* nome;
        QString inicio, fim;
        const char* loja;   // "" for every store
        const char* status; // "" for every status
        QList<int> lista;
    };
    // The expected rows are in order. In the last case the February request comes first although
    // it was inserted last, so the list is not sorted by insertion. The request of 10 March must
    // appear when the period ends on that very day, and the blank start is a date mask without
    // digits.
    const Caso casos[] = {
            {"the month", u"01/03/2026"_s, u"31/03/2026"_s, "", "", {aberta, atendida}},
            {"one store", u"01/03/2026"_s, u"31/03/2026"_s, "LOJA BAIRRO", "", {atendida}},
            {"one status", u"01/01/2026"_s, u"31/03/2026"_s, "", "REJEITADO", {rejeitadaFevereiro}},
            {"the last day included", u"01/03/2026"_s, u"10/03/2026"_s, "", "", {aberta, atendida}},
            {"a blank start is no limit",
             u"  /  /    "_s,
             u"05/03/2026"_s,
             "",
             "",
             {rejeitadaFevereiro, aberta}},
    };
    for (const Caso& c : casos) {
        f.edtInicio->setText(c.inicio);
        f.edtFim->setText(c.fim);
        // Index 0 is the entry for all stores. A name that is not in the combo box would give -1
        // and leave nothing chosen, which is not the same as no filter.
        f.cmbLoja->setCurrentIndex(*c.loja ? f.cmbLoja->findText(QString::fromUtf8(c.loja)) : 0);
        f.cmbStatus->setCurrentIndex(*c.status ? f.cmbStatus->findText(QString::fromUtf8(c.status))
                                               : 0);
        filtra(f);
        QStringList esperadas;
        for (int s : c.lista) esperadas << QString::number(s);
        EXPECT_EQ(colunaLista(f.LSV, 4), esperadas) << c.nome;
        // The label holds the word, a line break and the number of rows, so it has to follow each
        // new filtering.
        EXPECT_EQ(f.lblTotalOS->text(), u"TOTAL\n"_s + QString::number(c.lista.size())) << c.nome;
    }
    // What a row shows of an attended request.
    f.edtInicio->setText(u"01/03/2026"_s);
    f.edtFim->setText(u"31/03/2026"_s);
    f.cmbLoja->setCurrentIndex(f.cmbLoja->findText(u"LOJA BAIRRO"_s));
    f.cmbStatus->setCurrentIndex(0);
    filtra(f);
    // Stops here when the row is missing, because the loop below reads row 0 without testing it.
    ASSERT_EQ(f.LSV->topLevelItemCount(), 1);
    QStringList linha;
    // Starts at column 1 and leaves column 0 out. The expected values run from the sale's code to
    // the name of the user who attended, in column 9.
    for (int c = 1; c <= 9; ++c) linha << f.LSV->topLevelItem(0)->text(c);
    EXPECT_EQ(linha, (QStringList{u"502"_s, u"CLIENTE BAIRRO"_s, u"LOJA BAIRRO"_s,
                                  QString::number(atendida), u"10/03/2026"_s, u"MARIA VENDEDORA"_s,
                                  u"ATENDIDO"_s, u"10/03/2026"_s, u"ANA RETAGUARDA"_s}));
}

// Both wrong dates have the right shape but do not exist in the calendar. Each case spoils one
// date only, so the message shows which of the two was caught.
TEST_F(Atendimento, ADateThatIsNoDateStopsTheList) {
    TfrmAtendimentoSolicitacaoCorrecao f;
    f.show();
    struct Caso {
        const char* nome;
        QString inicio, fim;
        const char* mensagem;
    };
    const Caso casos[] = {
            {"start", u"32/03/2026"_s, u"31/03/2026"_s, "Verifique a Data Inicial Informada!"},
            {"end", u"01/03/2026"_s, u"31/02/2026"_s, "Verifique a Data Final Informada!"},
    };
    for (const Caso& c : casos) {
        f.edtInicio->setText(c.inicio);
        f.edtFim->setText(c.fim);
        // The answer is queued before the click, because the message comes up while the click is
        // still being handled.
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        filtra(f);
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
        EXPECT_EQ(f.LSV->topLevelItemCount(), 0) << c.nome;
    }
}

// The list is filled but no row has been selected, so this also requires that filtering leaves no
// current row behind.
TEST_F(Atendimento, EveryActionNeedsASelectedRequest) {
    TfrmAtendimentoSolicitacaoCorrecao f;
    f.show();
    filtra(f);
    // The double click is called as a method and the others as menu actions. All five have to end
    // in the same message.
    const std::function<void()> acoes[] = {
            [&] { f.LSVDblClick(); },
            [&] { f.MarcarComoAtendida1->trigger(); },
            [&] { f.RejeitarAtendimento1->trigger(); },
            [&] { f.MarcarComoNoAtendida1->trigger(); },
            [&] { f.IncluirOcorrncia1->trigger(); },
    };
    for (const auto& acao : acoes) {
        dialogs->answer(mrOk, u"Selecione Uma Solicitação Para Abrir o Atendimento!"_s);
        acao();
    }
    // Checked once after all five actions: none of them may have changed the open request or
    // registered an occurrence.
    EXPECT_EQ(status(aberta), 1);
    EXPECT_EQ(contaLinhas(u"tbgOcorrencia"_s), 0);
}

// Takes one request through the statuses 1, 2, 1 and 3, then tries to attend it once more. Each
// step starts from the state that the step before left in the database.
TEST_F(Atendimento, AttendReopenAndRejectRoundTripWithTheRequesterNotifiedOfTheRejection) {
    TfrmAtendimentoSolicitacaoCorrecao f;
    f.show();
    filtra(f);
    seleciona(f, aberta);
    dialogs->answer(mrOk, u"Solicitação Atendida com Sucesso!"_s);
    f.MarcarComoAtendida1->trigger();
    EXPECT_EQ(status(aberta), 2);
    EXPECT_EQ(scalar(u"SELECT idUsuarioAtende FROM tbgVendaSolicitacao WHERE idSolicitacao = :s"_s,
                     {{u"s"_s, aberta}})
                      .toInt(),
              idAtendente);
    // Attending from the menu notifies nobody, unlike attending in the request window, which the
    // next test covers.
    EXPECT_TRUE(notificacoes().isEmpty());

    seleciona(f, aberta);
    dialogs->answer(mrOk, u"Solicitação Marcada Como Não Atendida com Sucesso!"_s);
    f.MarcarComoNoAtendida1->trigger();
    EXPECT_EQ(status(aberta), 1);
    const db::ResultSet r = conn().execute(
            u"SELECT idUsuarioAtende, dsAtendimento, dtAtendimento FROM tbgVendaSolicitacao WHERE idSolicitacao = "_s +
            QString::number(aberta));
    // Reopening has to set the three attendance columns back to null; an empty text or a zero
    // would fail here.
    EXPECT_TRUE(r.cell(0, 0).isNull());
    EXPECT_TRUE(r.cell(0, 1).isNull());
    EXPECT_TRUE(r.cell(0, 2).isNull());
    seleciona(f, aberta);
    EXPECT_EQ(f.LSV->currentItem()->text(7), u"ABERTO"_s) << "the list was built again";
    EXPECT_EQ(f.LSV->currentItem()->text(9), QString());

    // The rejection goes through the request dialog: reason of 20 characters
    // or more, kept with the rejection, and the requester is notified.
    const QString motivo = u"Vendedor correto já está na venda"_s;
    // The handler is registered before the menu action, since the dialog runs inside that action.
    // It plays the user's part and hands the dialog's result back.
    dialogs->onModal(u"frmCadSolicitacaoCorrecaoVenda"_s, [&](QDialog& d) {
        auto& pedido = static_cast<TfrmCadSolicitacaoCorrecaoVenda&>(d);
        // A button counts as visible only when its window is shown, so the check on the reject
        // button needs this first.
        pedido.show();
        EXPECT_FALSE(pedido.btnAtender->isVisible()) << "rejection only";
        EXPECT_TRUE(pedido.btnRejeitar->isVisible());
        // This reason has 12 characters and is refused; the one accepted below has 33.
        pedido.mmoAtendimento->setPlainText(u"curto demais"_s);
        dialogs->answer(mrOk, u"Informe o Motivo da Rejeição da Solicitação!"_s);
        QTest::mouseClick(pedido.btnRejeitar, Qt::LeftButton);
        // The refused attempt leaves the request open and the dialog in use for a second try.
        EXPECT_EQ(status(aberta), 1);
        pedido.mmoAtendimento->setPlainText(motivo);
        dialogs->answer(mrOk, u"Solicitação Rejeitada com Sucesso!"_s);
        QTest::mouseClick(pedido.btnRejeitar, Qt::LeftButton);
        return pedido.result();
    });
    seleciona(f, aberta);
    f.RejeitarAtendimento1->trigger();
    EXPECT_EQ(status(aberta), 3);
    EXPECT_EQ(scalar(u"SELECT dsAtendimento FROM tbgVendaSolicitacao WHERE idSolicitacao = :s"_s,
                     {{u"s"_s, aberta}})
                      .toString(),
              motivo);
    // Exactly one entry, addressed to the requester: the refused attempt with the short reason
    // must not have left a notification.
    EXPECT_EQ(notificacoes(), QStringList{u"3/%1/%2"_s.arg(maria).arg(aberta)});
    seleciona(f, aberta);
    EXPECT_EQ(f.LSV->currentItem()->text(7), u"REJEITADO"_s);

    // A request settled already is not settled again.
    dialogs->answer(mrOk, u"Erro ao Atender!"_s);
    // The rejected row is still selected from above, so the refusal comes from its status and not
    // from a missing selection.
    f.MarcarComoAtendida1->trigger();
    EXPECT_EQ(status(aberta), 3);
}

TEST_F(Atendimento, AnOpenRequestOpensBesideItsSaleWhichClosesWhenTheRequestIsAttended) {
    TfrmAtendimentoSolicitacaoCorrecao f;
    f.show();
    filtra(f);
    seleciona(f, aberta);
    f.LSVDblClick();
    auto* pedido = janelaAberta<TfrmCadSolicitacaoCorrecaoVenda>();
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->idSolicitacao, aberta);
    EXPECT_TRUE(pedido->btnAtender->isVisible());
    auto* venda = janelaAberta<TfrmVendaProdutos>();
    ASSERT_TRUE(venda);
    EXPECT_EQ(venda->windowTitle(), TfrmAtendimentoSolicitacaoCorrecao::TituloVendaAtendimento);
    EXPECT_TRUE(venda->flCorrecaoSolicitacao);
    // The sale window arrives with its search filled in: the sale's code, and the choice to search
    // by code.
    EXPECT_EQ(venda->EdtTextoLocaliza->text(), u"501"_s);
    EXPECT_EQ(venda->cmbLocalizaPor->currentText(), u"Código"_s);
    // The open sale windows are looked up by the sale's key, not by the code 501 shown in the
    // search field.
    EXPECT_EQ(AtendimentoCorrecao::Abertas(vendaCentro), QList<TfrmSimples*>{venda});

    // Becomes null by itself if the window is deleted, so the check below holds whether closing
    // hides the window or destroys it.
    QPointer<TfrmVendaProdutos> vigia(venda);
    dialogs->answer(mrOk, u"Solicitação Atendida com Sucesso!"_s);
    QTest::mouseClick(pedido->btnAtender, Qt::LeftButton);
    // Lets events posted during the closing run before the window is checked.
    QApplication::processEvents();
    EXPECT_EQ(status(aberta), 2);
    EXPECT_TRUE(vigia.isNull() || !vigia->isVisible()) << "the sale window closed with the request";
    // Here attending does notify the requester, with the same type 3 as a rejection.
    EXPECT_EQ(notificacoes(), QStringList{u"3/%1/%2"_s.arg(maria).arg(aberta)});
}

TEST_F(Atendimento, ASettledRequestOpensAloneAndReadOnly) {
    TfrmAtendimentoSolicitacaoCorrecao f;
    f.show();
    filtra(f);
    seleciona(f, atendida);
    f.LSVDblClick();
    auto* pedido = janelaAberta<TfrmCadSolicitacaoCorrecaoVenda>();
    ASSERT_TRUE(pedido);
    EXPECT_FALSE(pedido->btnAtender->isVisible());
    EXPECT_FALSE(pedido->btnRejeitar->isVisible());
    // Only the request window may open; the sale window belongs to requests that can still be
    // attended.
    EXPECT_EQ(janelaAberta<TfrmVendaProdutos>(), nullptr);
}

TEST_F(Atendimento, AnOccurrenceIsRegisteredOnTheRequestsSaleWithItsProductsOffered) {
    // Product, sale line and occurrence type are created before the form opens, so that its combo
    // boxes can offer them.
    const int armacao = produto(u"A1"_s, u"ARMACAO ACETATO"_s);
    vendeProduto(vendaCentro, armacao);
    tipo(u"CORRECAO DE VENDA"_s);
    TfrmAtendimentoSolicitacaoCorrecao f;
    f.show();
    filtra(f);
    seleciona(f, aberta);
    f.IncluirOcorrncia1->trigger();
    auto* o = janelaAberta<TfrmCadOcorrencia>();
    ASSERT_TRUE(o);
    ASSERT_EQ(o->Op, TOperacao::i);
    // The field shows the code of the sale, while idVenda below holds its key.
    EXPECT_EQ(o->edtVenda->text(), u"501"_s);
    EXPECT_EQ(o->idVenda, vendaCentro);
    EXPECT_EQ(o->lblRegistrado->text(), u"Registrado Por: ANA RETAGUARDA"_s);
    // One entry stands before the single product sold, which is why the product is found and
    // chosen at index 1.
    ASSERT_EQ(o->cbbProdutoVenda->count(), 2);
    EXPECT_EQ(o->cbbProdutoVenda->itemText(1), u"ARMACAO ACETATO"_s);
    o->cbbTipoOcorrencia->setCurrentIndex(1);
    o->cbbProdutoVenda->setCurrentIndex(1);
    o->edtDescricao->setPlainText(u"Venda corrigida a pedido da loja"_s);
    QTest::mouseClick(o->tbtGrava, Qt::LeftButton);
    // The combo box shows a description, but the key of the product is what has to be stored.
    EXPECT_EQ(scalar(u"SELECT idProduto FROM tbgOcorrencia WHERE idVenda = :v"_s,
                     {{u"v"_s, vendaCentro}})
                      .toInt(),
              armacao);
}

} // namespace
