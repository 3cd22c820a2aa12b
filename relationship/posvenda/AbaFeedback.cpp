#include "AbaFeedback.h"
#include "PosVendaRegistros.h"
#include "ufrmFeedbackVenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAbaFeedback::TAbaFeedback(TfrmSimples* form, QWidget* parent) : QWidget(parent), m_form(form) {
    setObjectName(u"abaFeedback"_s);
    lsvFeedback = new QTreeWidget(this);
    lsvFeedback->setObjectName(u"lsvFeedback"_s);
    lsvFeedback->setHeaderLabels({u"Data"_s, u"Descrição"_s, u"Comentário"_s, u"Funcionário"_s});
    lsvFeedback->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvFeedback->header()->resizeSection(0, 110);
    lsvFeedback->header()->resizeSection(1, 200);
    lsvFeedback->header()->resizeSection(2, 300);
    grpElogios = new QTreeWidgetItem(lsvFeedback, {u"ELOGIOS"_s});
    grpReclamacoes = new QTreeWidgetItem(lsvFeedback, {u"RECLAMAÇÕES"_s});
    for (QTreeWidgetItem* g : {grpElogios, grpReclamacoes}) {
        g->setFirstColumnSpanned(true);
        g->setFlags(Qt::ItemIsEnabled);
    }
    btnNovoRegistro = NovoBotaoAcao(this, "btnNovoRegistro", u"Novo Registro"_s);
    btnExcluiRegistro = NovoBotaoAcao(this, "btnExcluiRegistro", u"Excluir Registro"_s);

    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(u"Elogios e Reclamações:"_s, this));
    topo->addStretch();
    topo->addWidget(btnNovoRegistro);
    topo->addWidget(btnExcluiRegistro);
    l->addLayout(topo);
    l->addWidget(lsvFeedback, 1);

    m_form->Liga(btnNovoRegistro, &QPushButton::clicked, [this] { NovoRegistro(); });
    m_form->Liga(btnExcluiRegistro, &QPushButton::clicked, [this] { ExcluiRegistro(); });
}

void TAbaFeedback::Mostra() {
    MontaListaFeedback();
    btnExcluiRegistro->setEnabled(Local->PossuiOperacao(OperacaoExcluiFeedback));
}

void TAbaFeedback::MontaListaFeedback() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT F.idFeedback, F.dtRegistro, F.dsObservacao, T.dsTipoFeedback, "
                  u"T.flNegativo, U.NomeEUsuario "
                  "FROM comFeedback F "
                  "JOIN comTipoFeedback T ON T.idTipoFeedback = F.idTipoFeedback "
                  "JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
                  "WHERE F.idVenda = :venda ORDER BY F.dtRegistro DESC, F.idFeedback DESC"_s);
    q.ParamByName(u"venda"_s).Value = idVenda();
    Local->AbreConexao(q);
    qDeleteAll(grpElogios->takeChildren());
    qDeleteAll(grpReclamacoes->takeChildren());
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                q.FieldByName(u"flNegativo"_s).AsBoolean() ? grpReclamacoes : grpElogios,
                {q.FieldByName(u"dtRegistro"_s).AsDateTime().toString(u"dd/MM/yyyy"_s),
                 q.FieldByName(u"dsTipoFeedback"_s).AsString().trimmed(),
                 q.FieldByName(u"dsObservacao"_s).AsString().trimmed(),
                 q.FieldByName(u"NomeEUsuario"_s).AsString().trimmed()});
        it->setData(0, Qt::UserRole, q.FieldByName(u"idFeedback"_s).AsInteger());
    }
    lsvFeedback->expandAll();
}

void TAbaFeedback::NovoRegistro() {
    TfrmFeedbackVenda f;
    if (Local->ShowModal(f) != mrOk) return;
    if (!posvenda::GravaFeedback(*DM->ADOConnection1, idVenda(), f.idTipoFeedback(), f.Observacao(),
                                 false, Local->idUsuario)) {
        Local->MSG_OK(u"Não foi possível adicionar a observação!"_s, true);
        return;
    }
    Local->MSG_OK(u"Observação adicionada com sucesso!"_s);
    MontaListaFeedback();
}

void TAbaFeedback::ExcluiRegistro() {
    const QTreeWidgetItem* it = lsvFeedback->currentItem();
    if (!it || !it->isSelected() || !it->parent()) {
        Local->MSG_OK(u"Selecione ao menos um registo!"_s);
        lsvFeedback->setFocus();
        return;
    }
    // The button follows the permission; the removal checks it again.
    if (!Local->PossuiOperacao(OperacaoExcluiFeedback)) {
        Local->MSG_OK(u"Sem permissão para Excluir nesta janela!"_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja excluir o registro selecionado ?"_s) != mrYes)
        return;
    if (!posvenda::ExcluiFeedback(*DM->ADOConnection1, it->data(0, Qt::UserRole).toInt()))
        Local->MSG_OK(u"Não foi possível excluir o registro!"_s, true);
    MontaListaFeedback();
}
