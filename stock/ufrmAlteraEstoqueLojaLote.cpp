/*
 * Gives one product its stock row in several of the user's stores in a single save. Choosing the
 * product fills the fields and lists the stores that can still receive it, each with a tick box.
 * Saving walks the ticked stores inside one transaction, creating a row in each and, when units
 * were typed, bringing them in by a movement. idProduto links these steps: it is 0 until a product
 * is chosen, the store query and the save both read it, and clearing the form puts it back to 0.
 */
#include "ufrmAlteraEstoqueLojaLote.h"
#include "core/Movimentos.h"
#include "ufrmCadProduto.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Stock adjustment: the line sets the store's stock and records the difference.
constexpr int TipoAcertoLote = movimentos::TipoAcerto;
} // namespace

TfrmAlteraEstoqueLojaLote::TfrmAlteraEstoqueLojaLote(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlteraEstoqueLojaLote"));
    setWindowTitle(QStringLiteral("Alteração de Estoque - Lote"));
    auto* g = new QGridLayout;
    edtCodigo = NovoEditLeitura(this, "edtCodigo", QStringLiteral("Código"), 13);
    edtCodigo->setToolTip(QStringLiteral("Busca atravez do código de barras!"));
    btnProduto = NovoBotao(this, "btnProduto", QStringLiteral("Localizar produto"),
                           QStringLiteral("..."));
    Celula(g, 0, 0, QStringLiteral("Código"), ComBotao(edtCodigo, btnProduto));
    edtReferencia = NovoEditLeitura(this, "edtReferencia", QStringLiteral("Referência"));
    Celula(g, 0, 1, QStringLiteral("Referência"), edtReferencia);
    edtDescricao = NovoEditLeitura(this, "edtDescricao", QStringLiteral("Descrição"));
    Celula(g, 0, 2, QStringLiteral("Descrição"), edtDescricao);
    edtDisponiveis = NovoCampo<TIntegerEdt>(this, "edtDisponiveis", QStringLiteral("Disponíveis"));
    Celula(g, 2, 0, QStringLiteral("Disponíveis"), edtDisponiveis);
    edtQtIdeal = NovoCampo<TIntegerEdt>(this, "edtQtIdeal", QStringLiteral("Qt. Ideal"));
    Celula(g, 2, 1, QStringLiteral("Qt. Ideal"), edtQtIdeal);
    g->setColumnStretch(2, 1);
    clbLojas = new QListWidget(this);
    clbLojas->setObjectName(QStringLiteral("clbLojas"));
    chkTodas = NovaCaixa(this, "chkTodas", QStringLiteral("Marcar / Desmarcar Todas"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Lojas"), this));
    l->addWidget(clbLojas, 1);
    l->addWidget(chkTodas);
    l->addLayout(botoes);
    Liga(btnProduto, &QToolButton::clicked, [this] { btnProdutoClick(); });
    Liga(btnGravar, &QPushButton::clicked, [this] { btnGravarClick(); });
    // Cancelar empties the form and leaves the window open, ready for another product.
    Liga(btnCancelar, &QPushButton::clicked, [this] { LimpaCampos(); });
    // toggled also fires when code changes the box, not just on a click, so code that resets it
    // has to block the signal.
    connect(chkTodas, &QCheckBox::toggled, this, [this](bool marcado) {
        for (int i = 0; i < clbLojas->count(); ++i)
            clbLojas->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    });
    resize(640, 480);
}

// Starts from an empty form at each showing, so a product and ticks from an earlier use are not
// carried over.
void TfrmAlteraEstoqueLojaLote::FormShow() {
    TfrmSimples::FormShow();
    LimpaCampos();
}

void TfrmAlteraEstoqueLojaLote::LimpaCampos() {
    idProduto = 0;
    for (QLineEdit* e : {edtCodigo, edtDescricao, edtReferencia}) e->clear();
    edtDisponiveis->setValor(0);
    edtQtIdeal->setValor(0);
    {
        // Without the blocker, unticking the box would run the toggled handler over store items
        // that are about to be removed. The inner braces end the block as soon as the box is
        // reset.
        const QSignalBlocker b(chkTodas);
        chkTodas->setChecked(false);
    }
    clbLojas->clear();
}

void TfrmAlteraEstoqueLojaLote::btnProdutoClick() {
    TfrmCadProduto f;
    f.OcultarBarraSuperior();
    // An id of 0 means nothing was picked; the product and ticks already on screen then stay as
    // they were.
    if (const int id = SelecionaNoCadastro(*this, f)) EscolheProduto(id);
}

// Looks the product up before touching the form, so an id with no record leaves the previous
// product in place.
void TfrmAlteraEstoqueLojaLote::EscolheProduto(int id) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT cdProduto, dsProduto, cdReferencia FROM tbgProduto WHERE idProduto = :id"));
    q.ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(q);
    if (q.RecordCount() == 0) return;
    // Must be set before MontaLoja, which reads it as the product parameter of its query.
    idProduto = id;
    edtCodigo->setText(q.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed());
    edtDescricao->setText(q.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed());
    edtReferencia->setText(q.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed());
    MontaLoja();
}

// The user's active stores that have no stock row of the product yet.
void TfrmAlteraEstoqueLojaLote::MontaLoja() {
    clbLojas->clear();
    db::Query q(DM->ADOConnection1);
    // With a user linked to active stores 1, 2 and 3 and a product that already has a row in store
    // 2, the list offers 1 and 3.
    q.SQL.setText(QStringLiteral(
            "SELECT L.idLoja, L.nmLoja FROM tbgLoja L "
            "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :u "
            "WHERE L.flDesativada = 0 AND NOT EXISTS (SELECT 1 FROM estProdutoLoja PL "
            "WHERE PL.idLoja = L.idLoja AND PL.idProduto = :p) ORDER BY L.nmLoja"));
    q.ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
    q.ParamByName(QStringLiteral("p")).Value = idProduto;
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QListWidgetItem(q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed(),
                                       clbLojas);
        // The item shows just the name, so the store id travels with it as user data.
        it->setData(Qt::UserRole, q.FieldByName(QStringLiteral("idLoja")).AsInteger());
        // Setting a state is also what makes Qt draw the tick box on the item.
        it->setCheckState(Qt::Unchecked);
    }
}

// One transaction for every store: the row is created empty and the available
// quantity comes in through an adjustment movement, so it can be traced and
// undone like any other stock change. The message counts the rows created.
void TfrmAlteraEstoqueLojaLote::btnGravarClick() {
    if (idProduto <= 0) {
        Local->MSG_OK(QStringLiteral("Selecione o Produto que deseja Movimentar o estoque!"), true);
        edtCodigo->setFocus();
        return;
    }
    const TSelecaoFiltro lojas = SelecaoCheckList(clbLojas);
    // Overwritten on every save attempt that has a product, even when the check below then stops
    // it.
    idLojas = lojas.IdLista();
    if (lojas.Vazia()) {
        Local->MSG_OK(QStringLiteral("Selecione As Lojas que Deseja Movimentar o estoque!"), true);
        return;
    }
    int criadas = 0;
    {
        // Opened outside the loop and committed after the last store, so no store is committed on
        // its own.
        db::TransactionGuard tx(DM->ADOConnection1);
        for (const int loja : lojas.Ids) {
            db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestProdutoLoja"));
            sp.ParamByName(QStringLiteral("@idProdutoLoja")).Direction = db::ParamDirection::Output;
            sp.ParamByName(QStringLiteral("@idProduto")).Value = idProduto;
            // With 5 available and 10 ideal, the row starts at 0 and 10, and the 5 goes to the
            // movement below.
            sp.ParamByName(QStringLiteral("@qtAtual")).Value = 0;
            sp.ParamByName(QStringLiteral("@qtIdeal")).Value = edtQtIdeal->Valor();
            sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            sp.ParamByName(QStringLiteral("@Descricao")).Value =
                    QStringLiteral("ALTERAÇÃO DE ESTOQUE - LOTE");
            sp.ExecProc();
            // Skipping here leaves out both the count and the movement, so a row that already
            // exists keeps its quantity, and the remaining stores are still handled.
            if (sp.Recusou()) continue; // created meanwhile by someone else
            ++criadas;
            // The new row already holds 0, so a quantity of 0 needs no movement.
            if (edtDisponiveis->Valor() != 0) {
                movimentos::Movimento m;
                m.idLoja = loja;
                m.descricao = QStringLiteral("ALTERAÇÃO DE ESTOQUE - LOTE");
                m.idTipo = TipoAcertoLote;
                m.linhas << movimentos::Linha{
                        idProduto, edtDisponiveis->Valor(), {}, edtDescricao->text()};
                // Uses the same connection as the guard, which puts the movement in the same
                // transaction as its row.
                movimentos::Grava(*DM->ADOConnection1, Local->idUsuario, m);
            }
        }
        tx.Commit();
    }
    // Shown after the commit, so the transaction does not stay open while the user reads it. Four
    // ticked stores with one refused give 3.
    Local->MSG_OK(QString::number(criadas) +
                  QStringLiteral(" LOJAS TIVERAM O PRODUTO ADICIONADO COM SUCESSO!"));
    // Also resets idProduto, so a second click on Gravar stops at the first check instead of
    // repeating the save.
    LimpaCampos();
}
