// The sale form's lens-order tab and its history, correction and sheet actions
// work on the sale of the list row.
#include "VendaTest.h"
#include "sales/SolicitacoesLentesVenda.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// Opens a saved sale that has one lens order and checks that the order tab, the history and
// correction actions and the options menu all work on that sale. The modal dialogs those actions
// open are answered with a cancel, and each leaves its object name and title in a list that is
// compared at the end.
class VendaAcoesForm : public VendaTest {};

TEST_F(VendaAcoesForm, TheLensOrdersAndTheMenusFollowTheSaleShown) {
    const int v = vendaDireta(loja1, cliente);
    const QString cdVenda = campoVenda(v, QStringLiteral("cdVenda")).toString();
    exec(QStringLiteral("INSERT INTO labOS (cdOS, idVenda, idLoja, idStatusOS, nmPaciente) VALUES "
                        "(4321, :v, :l, 1, 'MARIA DAS DORES')"),
         {{QStringLiteral("v"), v}, {QStringLiteral("l"), loja1}});
    TfrmVendaProdutos f;
    mostra(f, v);
    ASSERT_EQ(f.fraSolicitacoes->lsvSolicitacoes->topLevelItemCount(), 1);
    EXPECT_EQ(f.fraSolicitacoes->lsvSolicitacoes->topLevelItem(0)->text(0), QStringLiteral("4321"));
    EXPECT_EQ(f.fraSolicitacoes->Venda.idVenda, v);

    QStringList abertos;
    // Registered before the triggers, because trigger() runs the action at once and the handler
    // must already be in place. A dialog without lblTitulo leaves just its object name.
    for (const char* nome : {"frmHistoricoVenda", "frmCadSolicitacaoCorrecaoVenda"})
        dialogs->onModal(QLatin1String(nome), [&abertos](QDialog& d) {
            auto* titulo = d.findChild<QLabel*>(QStringLiteral("lblTitulo"));
            abertos << d.objectName() +
                               (titulo ? QStringLiteral(": ") + titulo->text() : QString());
            return static_cast<int>(mrCancel);
        });
    f.mniHistoricoVenda->trigger();
    f.mniCorrecaoVenda->trigger();
    EXPECT_EQ(abertos,
              (QStringList{QStringLiteral("frmHistoricoVenda: HISTÓRICO DA VENDA Nº") + cdVenda,
                           QStringLiteral("frmCadSolicitacaoCorrecaoVenda")}));
    EXPECT_EQ(f.popOpcoes->actions().contains(f.mniImprimirFicha), true);
}

} // namespace
