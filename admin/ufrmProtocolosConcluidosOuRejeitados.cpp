#include "ufrmProtocolosConcluidosOuRejeitados.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One row at a time: the status buttons act on the selected protocol.
QTreeWidget* listaSelecaoUnica(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* l = NovaLista(pai, nome, colunas);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    return l;
}

QString dataHora(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

} // namespace

TfrmProtocolosConcluidosOuRejeitados::TfrmProtocolosConcluidosOuRejeitados(QWidget* parent)
    : TfrmSimples(parent),
      spAlteraStatus(DM->ADOConnection2, QStringLiteral("SPUproProtocolo_AlteraStatus")),
      spHistorico(DM->ADOConnection2, QStringLiteral("SPIproHistorico2")),
      spRejeicaoLida(DM->ADOConnection2, QStringLiteral("SPUproProtocolo_RejeicaoLida")) {
    setObjectName(QStringLiteral("frmProtocolosConcluidosOuRejeitados"));
    setWindowTitle(QStringLiteral("Protocolos Concluídos ou Rejeitados"));
    qryProtocolos = new db::Query(DM->ADOConnection2, this);
    qryProtocolos->setObjectName(QStringLiteral("qryProtocolos"));
    qryHistorico = new db::Query(DM->ADOConnection2, this);
    qryHistorico->setObjectName(QStringLiteral("qryHistorico"));

    auto* lay = new QVBoxLayout(this);
    lblConcluidos = new QLabel(QStringLiteral("Os protocolos concluídos pelo departamento de TI "
                                              "devem ser aprovados ou reprovados."),
                               this);
    lblConcluidos->setObjectName(QStringLiteral("lblConcluidos"));
    lblRejeitados = new QLabel(QStringLiteral("Os protocolos rejeitados pelo departamento de TI "
                                              "devem ser marcados como lidos."),
                               this);
    lblRejeitados->setObjectName(QStringLiteral("lblRejeitados"));
    QFont negrito = lblConcluidos->font();
    negrito.setBold(true);
    lblConcluidos->setFont(negrito);
    lblRejeitados->setFont(negrito);
    lay->addWidget(lblConcluidos);
    lay->addWidget(lblRejeitados);

    lsvProtocolos = listaSelecaoUnica(this, "lsvProtocolos",
                                      {QStringLiteral("Número"), QStringLiteral("Data"),
                                       QStringLiteral("Título"), QStringLiteral("Status"),
                                       QStringLiteral("Cód. Status")});
    lsvProtocolos->setColumnWidth(colNumero, 70);
    lsvProtocolos->setColumnWidth(colData, 120);
    lsvProtocolos->setColumnWidth(colTitulo, 300);
    lsvProtocolos->setColumnWidth(colStatus, 140);
    // The state code is for the buttons, not for the eye.
    lsvProtocolos->setColumnHidden(colCodigoStatus, true);
    lay->addWidget(lsvProtocolos, 1);

    lsvHistorico = listaSelecaoUnica(this, "lsvHistorico",
                                     {QStringLiteral("Data"), QStringLiteral("Descrição"),
                                      QStringLiteral("Usuário"), QStringLiteral("Nº Equip")});
    lsvHistorico->setColumnWidth(0, 120);
    lsvHistorico->setColumnWidth(1, 380);
    lsvHistorico->setColumnWidth(2, 160);
    lay->addWidget(lsvHistorico, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnAprovar = new QPushButton(QStringLiteral("Aprovar"), this);
    btnAprovar->setObjectName(QStringLiteral("btnAprovar"));
    btnReprovar = new QPushButton(QStringLiteral("Reprovar"), this);
    btnReprovar->setObjectName(QStringLiteral("btnReprovar"));
    btnLido = new QPushButton(QStringLiteral("Lido"), this);
    btnLido->setObjectName(QStringLiteral("btnLido"));
    for (QPushButton* b : {btnAprovar, btnReprovar, btnLido}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    lay->addLayout(botoes);
    habilitaBotoes(false, false);

    Liga(lsvProtocolos, &QTreeWidget::itemSelectionChanged, [this] { lsvProtocolosSelectItem(); });
    Liga(btnAprovar, &QPushButton::clicked, [this] { btnAprovarClick(); });
    Liga(btnReprovar, &QPushButton::clicked, [this] { btnReprovarClick(); });
    Liga(btnLido, &QPushButton::clicked, [this] { btnLidoClick(); });
    resize(780, 520);
}

void TfrmProtocolosConcluidosOuRejeitados::FormShow() {
    TfrmSimples::FormShow();
    // Opened from the menu the list is built here; after login the main window built it already.
    if (!m_montado) MontaProtocolos();
}

int TfrmProtocolosConcluidosOuRejeitados::MontaProtocolos() {
    m_montado = true;
    qryProtocolos->setConnection(DM->Corporativo());
    qryProtocolos->Close();
    qryProtocolos->Parameters.Clear();
    qryProtocolos->SQL.setText(
            QStringLiteral("SELECT P.idProtocolo, P.nnProtocolo, P.dtProtocolo, P.dsTitulo, "
                           "P.idStatusSolicitacao, SS.nmStatusSolicitacao "
                           "FROM dbCorporativo.ProProtocolo P "
                           "LEFT JOIN dbCorporativo.proStatusSolicitacao SS ON "
                           "SS.idStatusSolicitacao = P.idStatusSolicitacao "
                           "WHERE P.idSolicitante = :idSolicitante "
                           "AND (P.idStatusProducao IN (6, 11) OR (P.idStatusSolicitacao = 3 AND "
                           "P.flRejeicaoLida = 0)) "
                           "ORDER BY P.dtProtocolo, P.idProtocolo"));
    qryProtocolos->ParamByName(QStringLiteral("idSolicitante")).Value = Local->idUsuarioCorporativo;
    qryProtocolos->Open();
    // Rebuilding is not a change of selection: the actions decide what the history shows.
    const QSignalBlocker bloqueio(lsvProtocolos);
    lsvProtocolos->clear();
    for (qryProtocolos->First(); !qryProtocolos->Eof(); qryProtocolos->Next()) {
        auto* item = new QTreeWidgetItem(lsvProtocolos);
        item->setText(colNumero,
                      qryProtocolos->FieldByName(QStringLiteral("nnProtocolo")).AsString());
        item->setText(
                colData,
                dataHora(qryProtocolos->FieldByName(QStringLiteral("dtProtocolo")).AsDateTime()));
        item->setText(colTitulo, qryProtocolos->FieldByName(QStringLiteral("dsTitulo")).AsString());
        item->setText(colStatus,
                      qryProtocolos->FieldByName(QStringLiteral("nmStatusSolicitacao")).AsString());
        item->setText(colCodigoStatus,
                      qryProtocolos->FieldByName(QStringLiteral("idStatusSolicitacao")).AsString());
        item->setData(colNumero, Qt::UserRole,
                      qryProtocolos->FieldByName(QStringLiteral("idProtocolo")).AsInteger());
    }
    return lsvProtocolos->topLevelItemCount();
}

QTreeWidgetItem* TfrmProtocolosConcluidosOuRejeitados::selecionado() const {
    const QList<QTreeWidgetItem*> itens = lsvProtocolos->selectedItems();
    return itens.isEmpty() ? nullptr : itens.first();
}

void TfrmProtocolosConcluidosOuRejeitados::habilitaBotoes(bool lido, bool aprovarReprovar) {
    btnLido->setEnabled(lido);
    btnAprovar->setEnabled(aprovarReprovar);
    btnReprovar->setEnabled(aprovarReprovar);
}

void TfrmProtocolosConcluidosOuRejeitados::lsvProtocolosSelectItem() {
    QTreeWidgetItem* item = selecionado();
    if (!item) {
        lsvHistorico->clear();
        habilitaBotoes(false, false);
        return;
    }
    MontaHistorico();
    const int estado = item->text(colCodigoStatus).toInt();
    habilitaBotoes(estado == 3, estado == 4);
}

void TfrmProtocolosConcluidosOuRejeitados::MontaHistorico() {
    lsvHistorico->clear();
    QTreeWidgetItem* item = selecionado();
    if (!item) return;
    qryHistorico->setConnection(DM->Corporativo());
    qryHistorico->Close();
    qryHistorico->Parameters.Clear();
    qryHistorico->SQL.setText(QStringLiteral(
            "SELECT H.dtHistorico, H.dsHistorico, U.nmUsuario, E.nnTombamentoKOV "
            "FROM dbCorporativo.ProHistorico H "
            "JOIN dbCorporativo.vwUsuario U ON U.idUsuario = H.idUsuario "
            "LEFT JOIN dbCorporativo.proEquipamento E ON E.idEquipamento = H.idEquipamento "
            "WHERE H.idProtocolo = :idProtocolo "
            "ORDER BY H.dtHistorico, H.idHistorico"));
    qryHistorico->ParamByName(QStringLiteral("idProtocolo")).Value =
            item->data(colNumero, Qt::UserRole);
    qryHistorico->Open();
    for (qryHistorico->First(); !qryHistorico->Eof(); qryHistorico->Next()) {
        auto* linha = new QTreeWidgetItem(lsvHistorico);
        linha->setText(
                0, dataHora(qryHistorico->FieldByName(QStringLiteral("dtHistorico")).AsDateTime()));
        linha->setText(
                1, qryHistorico->FieldByName(QStringLiteral("dsHistorico")).AsString().trimmed());
        linha->setText(2,
                       qryHistorico->FieldByName(QStringLiteral("nmUsuario")).AsString().trimmed());
        linha->setText(
                3,
                qryHistorico->FieldByName(QStringLiteral("nnTombamentoKOV")).AsString().trimmed());
    }
}

void TfrmProtocolosConcluidosOuRejeitados::AlteraStatusProtocolo(int idStatusProducao,
                                                                 int idStatusSolicitacao) {
    QTreeWidgetItem* item = selecionado();
    if (!item) throw ivelo::Exception(QStringLiteral("Nenhum protocolo selecionado."));
    spAlteraStatus.setConnection(DM->Corporativo());
    spAlteraStatus.Parameters.Clear();
    spAlteraStatus.ParamByName(QStringLiteral("@idProtocolo")).Value =
            item->data(colNumero, Qt::UserRole);
    spAlteraStatus.ParamByName(QStringLiteral("@idStatusSolicitacao")).Value = idStatusSolicitacao;
    spAlteraStatus.ParamByName(QStringLiteral("@idStatusProducao")).Value = idStatusProducao;
    spAlteraStatus.ExecProc();
    spAlteraStatus.ExigeChave(
            QStringLiteral("O protocolo nº %1 não foi encontrado.").arg(item->text(colNumero)));
}

void TfrmProtocolosConcluidosOuRejeitados::InsereHistorico(const QString& dsHistorico) {
    QTreeWidgetItem* item = selecionado();
    if (!item) throw ivelo::Exception(QStringLiteral("Nenhum protocolo selecionado."));
    spHistorico.setConnection(DM->Corporativo());
    spHistorico.Parameters.Clear();
    spHistorico.ParamByName(QStringLiteral("@dtHistorico")).Value = Local->DataServidor();
    spHistorico.ParamByName(QStringLiteral("@dsHistorico")).Value = dsHistorico;
    spHistorico.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuarioCorporativo;
    spHistorico.ParamByName(QStringLiteral("@idProtocolo")).Value =
            item->data(colNumero, Qt::UserRole);
    spHistorico.ParamByName(QStringLiteral("@idEquipamento")).Value = QVariant();
    spHistorico.ExecProc();
    // The author must be a corporate user; a line nobody signs is refused.
    spHistorico.ExigeChave(QStringLiteral(
            "Não foi possível gravar o histórico do protocolo: verifique o seu usuário "
            "da base 'dbCorporativo'."));
}

void TfrmProtocolosConcluidosOuRejeitados::aposAcao(bool limpaHistorico) {
    MontaProtocolos();
    if (limpaHistorico) lsvHistorico->clear();
    habilitaBotoes(false, false);
}

void TfrmProtocolosConcluidosOuRejeitados::btnAprovarClick() {
    QTreeWidgetItem* item = selecionado();
    if (!item) {
        Local->MSG_OK(QStringLiteral("Selecione um protocolo para aprovar."), true);
        lsvProtocolos->setFocus();
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja aprovar o protocolo?")) != mrYes) return;
    const QString numero = item->text(colNumero);
    try {
        db::TransactionGuard tx(DM->Corporativo());
        AlteraStatusProtocolo(5, 4);
        InsereHistorico(QStringLiteral("Protocolo aprovado."));
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("O protocolo nº ") + numero +
                  QStringLiteral(" foi aprovado por você!"));
    aposAcao(true);
}

void TfrmProtocolosConcluidosOuRejeitados::btnReprovarClick() {
    QTreeWidgetItem* item = selecionado();
    if (!item) return;
    QString motivo;
    {
        TfrmMensagemJustificativa frm(this);
        frm.setWindowTitle(QStringLiteral("Reprovar Protocolo"));
        frm.lblTitulo->setText(QStringLiteral("Justificativa:"));
        if (Local->ShowModal(frm) != mrOk) return;
        motivo = frm.msg.trimmed();
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja reprovar o protocolo?")) != mrYes) return;
    const QString numero = item->text(colNumero);
    try {
        db::TransactionGuard tx(DM->Corporativo());
        // Back to the IT department as a new ticket.
        AlteraStatusProtocolo(1, 1);
        InsereHistorico(QStringLiteral("Protocolo reprovado. MOTIVO: ") + motivo);
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("O protocolo nº ") + numero +
                  QStringLiteral(" foi reprovado por você!"));
    aposAcao(false);
}

void TfrmProtocolosConcluidosOuRejeitados::btnLidoClick() {
    QTreeWidgetItem* item = selecionado();
    if (!item) {
        Local->MSG_OK(QStringLiteral("Selecione um protocolo para Marcar como Lido."), true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja marcar este protocolo como Lido?")) != mrYes)
        return;
    try {
        spRejeicaoLida.setConnection(DM->Corporativo());
        spRejeicaoLida.Parameters.Clear();
        spRejeicaoLida.ParamByName(QStringLiteral("@idProtocolo")).Value =
                item->data(colNumero, Qt::UserRole);
        spRejeicaoLida.ParamByName(QStringLiteral("@flRejeicaoLida")).Value = true;
        spRejeicaoLida.ExecProc();
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e), true);
        return;
    }
    aposAcao(true);
}
