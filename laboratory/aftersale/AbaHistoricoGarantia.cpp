#include "AbaHistoricoGarantia.h"
#include "AgenteGarantia.h"
#include "ConsultasGarantia.h"
#include "ufrmHistoricoGarantia.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The note's key kept with its item.
constexpr int PapelHistorico = Qt::UserRole;
} // namespace

TAbaHistoricoGarantia::TAbaHistoricoGarantia(TfrmSimples* form) : m_form(form) {
    setObjectName(u"tbsHistorico"_s);
    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* titulo = new QLabel(u"HISTÓRICO DA SOLICITAÇÃO"_s, this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    btnIncluir = NovoBotaoAcao(this, "btnIncluir", u"Incluir"_s);
    btnIncluir->setProperty("Tag", garantias::OpIncluirNota);
    topo->addWidget(titulo, 1);
    topo->addWidget(btnIncluir);
    lay->addLayout(topo);
    lvHistorico = NovaLista(this, "lvHistorico", {u"Descrição"_s, u"Data"_s, u"Usuário"_s});
    lvHistorico->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvHistorico->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHistorico->header()->resizeSection(0, 500);
    lvHistorico->header()->resizeSection(1, 90);
    lvHistorico->installEventFilter(this);
    lay->addWidget(lvHistorico, 1);
    form->Liga(btnIncluir, &QPushButton::clicked, [this] { btnIncluirClick(); });
}

void TAbaHistoricoGarantia::Monta(int idSolicitacao) {
    m_idSolicitacao = idSolicitacao;
    lvHistorico->clear();
    if (idSolicitacao <= 0) return;
    db::Query qry(DM->ADOConnection1);
    garantias::MontaNotas(qry, idSolicitacao, Local->idUsuario);
    Local->AbreConexao(qry);
    for (qry.First(); !qry.Eof(); qry.Next()) {
        auto* item = new QTreeWidgetItem(lvHistorico);
        item->setText(0, qry.FieldByName(u"dsHistorico"_s).AsString().trimmed());
        item->setText(1, qry.FieldByName(u"dtRegistro"_s).AsDateTime().toString(u"dd/MM/yyyy"_s));
        item->setText(2, qry.FieldByName(u"nmLogin"_s).AsString().trimmed());
        item->setData(0, PapelHistorico, qry.FieldByName(u"idHistorico"_s).AsInteger());
    }
}

void TAbaHistoricoGarantia::btnIncluirClick() {
    if (m_idSolicitacao <= 0) return;
    TfrmHistoricoGarantia f;
    f.idSolicitacao = m_idSolicitacao;
    if (Local->ShowModal(f) == mrOk) Monta(m_idSolicitacao);
}

void TAbaHistoricoGarantia::lvHistoricoDelete() {
    if (!Local->PossuiOperacao(garantias::OpRemoverNota)) {
        Local->MSG_OK(u"SEM PERMISSÃO PARA REMOVER HISTÓRICO!"_s, true);
        return;
    }
    if (lvHistorico->selectedItems().isEmpty()) {
        Local->MSG_OK(u"Não Há Histórico para remover."_s);
        return;
    }
    QTreeWidgetItem* atual = lvHistorico->currentItem();
    if (!atual) {
        Local->MSG_OK(u"Selecione o Histórico que deseja Remover."_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Deseja Mesmo REMOVER DEFINITAVEMENTE o Histórico Selecionado?"_s) !=
        mrYes)
        return;
    const garantias::Resultado r = garantias::RemoveNota(
            *DM->ADOConnection1, garantias::AgenteLogado(), atual->data(0, PapelHistorico).toInt());
    if (!r.ok) Local->MSG_OK(r.mensagem, true);
    Monta(m_idSolicitacao);
}

bool TAbaHistoricoGarantia::eventFilter(QObject* o, QEvent* e) {
    if (o == lvHistorico && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        m_form->Evento([this] { lvHistoricoDelete(); });
        return true;
    }
    return QWidget::eventFilter(o, e);
}
