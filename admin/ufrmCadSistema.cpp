#include "ufrmCadSistema.h"
#include "core/DM.h"
#include "JanelaVersaoSistema.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Sub-item 1 ("Versão") carries the minimum flag.
constexpr int ColunaVersao = 1;
constexpr int PapelMinima = Qt::UserRole + 1;

QString textoVersaoSql(const db::Dialect& d, const QString& alias) {
    QStringList partes;
    for (int i = 1; i <= 4; ++i)
        partes << d.castText(alias + QStringLiteral(".nnVersao") + QString::number(i));
    return partes.join(QStringLiteral(" || '.' || "));
}
} // namespace

TfrmCadSistema::TfrmCadSistema(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadSistema"));
    setWindowTitle(QStringLiteral("Cadastro de Sistemas"));
    QtdAbasFixas = 1;
    SPI.setProcedureName(QStringLiteral("SPIsegSistema"));
    SPU.setProcedureName(QStringLiteral("SPUsegSistema"));
    SPD.setProcedureName(QStringLiteral("SPDsegSistema"));
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("S.nmSistema"));

    pgcDados->setTabText(0, QStringLiteral("Cadastro"));
    auto* form = new QFormLayout(tbsPrincipal);
    edtNmSistema = new QLineEdit(tbsPrincipal);
    edtNmSistema->setObjectName(QStringLiteral("edtNmSistema"));
    edtNmSistema->setMaxLength(80);
    edtNmSistema->setToolTip(QStringLiteral("Nome"));
    form->addRow(QStringLiteral("Nome"), edtNmSistema);
    edtURL = new QLineEdit(tbsPrincipal);
    edtURL->setObjectName(QStringLiteral("edtURL"));
    edtURL->setMaxLength(250);
    edtURL->setToolTip(QStringLiteral("Caminho do Arquivo"));
    form->addRow(QStringLiteral("Caminho do Arquivo"), edtURL);
    chbFlExibirNoPortal = new QCheckBox(QStringLiteral("Exibir no Portal"), tbsPrincipal);
    chbFlExibirNoPortal->setObjectName(QStringLiteral("chbFlExibirNoPortal"));
    form->addRow(chbFlExibirNoPortal);
    chbAtivo = new QCheckBox(QStringLiteral("Ativo"), tbsPrincipal);
    chbAtivo->setObjectName(QStringLiteral("chbAtivo"));
    form->addRow(chbAtivo);

    tbsVersoes = new QWidget;
    tbsVersoes->setObjectName(QStringLiteral("tbsVersoes"));
    pgcDados->addTab(tbsVersoes, QStringLiteral("Versões"));
    auto* versoes = new QVBoxLayout(tbsVersoes);
    lblVersoes = new QLabel(QStringLiteral("Versões do sistema"), tbsVersoes);
    lblVersoes->setObjectName(QStringLiteral("lblVersoes"));
    versoes->addWidget(lblVersoes);
    lsvVersoes = new QTreeWidget(tbsVersoes);
    lsvVersoes->setObjectName(QStringLiteral("lsvVersoes"));
    lsvVersoes->setHeaderLabels({QStringLiteral("Ativa"), QStringLiteral("Versão"),
                                 QStringLiteral("Data"), QStringLiteral("Descrição"),
                                 QStringLiteral("idProtocolo")});
    lsvVersoes->setRootIsDecorated(false);
    lsvVersoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvVersoes->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvVersoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvVersoes->setContextMenuPolicy(Qt::CustomContextMenu);
    versoes->addWidget(lsvVersoes, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnIncluir = new QPushButton(QStringLiteral("Incluir"), tbsVersoes);
    btnIncluir->setObjectName(QStringLiteral("btnIncluir"));
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), tbsVersoes);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnExcluir = new QPushButton(QStringLiteral("Excluir"), tbsVersoes);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    versoes->addLayout(botoes);

    popAcoes = new QMenu(this);
    popAcoes->setObjectName(QStringLiteral("popAcoes"));
    Aterar1 = popAcoes->addAction(QStringLiteral("Aterar"));
    Aterar1->setObjectName(QStringLiteral("Aterar1"));
    popAcoes->addSeparator();
    Excluir1 = popAcoes->addAction(QStringLiteral("Excluir"));
    Excluir1->setObjectName(QStringLiteral("Excluir1"));
    popAcoes->addSeparator();
    Minima1 = popAcoes->addAction(QStringLiteral("Mínima"));
    Minima1->setObjectName(QStringLiteral("Minima1"));
    popAcoes->addSeparator();
    Ativar1 = popAcoes->addAction(QStringLiteral("Ativar"));
    Ativar1->setObjectName(QStringLiteral("Ativar1"));
    Desativar1 = popAcoes->addAction(QStringLiteral("Desativar"));
    Desativar1->setObjectName(QStringLiteral("Desativar1"));

    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int i) {
        if (pgcDados->widget(i) == tbsVersoes && TemRegistros()) Evento([this] { MontaVersoes(); });
    });
    connect(lsvVersoes, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popAcoes->popup(lsvVersoes->viewport()->mapToGlobal(p)); });
    Liga(lsvVersoes, &QTreeWidget::itemDoubleClicked, [this] { btnAlterarClick(); });
    Liga(btnIncluir, &QPushButton::clicked, [this] { btnIncluirClick(); });
    Liga(btnAlterar, &QPushButton::clicked, [this] { btnAlterarClick(); });
    Liga(Aterar1, &QAction::triggered, [this] { btnAlterarClick(); });
    Liga(btnExcluir, &QPushButton::clicked, [this] { btnExcluirClick(); });
    Liga(Excluir1, &QAction::triggered, [this] { btnExcluirClick(); });
    Liga(Minima1, &QAction::triggered, [this] { MinimaClick(); });
    Liga(Ativar1, &QAction::triggered, [this] { AtivarClick(); });
    Liga(Desativar1, &QAction::triggered, [this] { DesativarClick(); });
    resize(640, 480);
}

// Systems are browsed here, not edited: the registration toolbar is hidden.
void TfrmCadSistema::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    OcultarBarraSuperior();
    habilitaFerramenta();
}

// Without the release tool in this program nothing can be prepared or edited.
void TfrmCadSistema::habilitaFerramenta() {
    const bool disponivel = JanelaVersaoSistema::Disponivel();
    btnIncluir->setEnabled(disponivel);
    btnAlterar->setEnabled(disponivel);
    Aterar1->setEnabled(disponivel);
}

// ------------------------------------------------------------------ hooks

void TfrmCadSistema::MontaQry(bool PreencherCampos) {
    const db::Dialect& d = DM->ADOConnection1->dialect();
    MontaLista(QStringLiteral("SELECT S.idSistema, S.nmSistema, S.dtLancamento, S.dsURL, "
                              "S.flAtiva, S.flExibirNoPortal, "
                              "S.nmSistema AS Nome, S.dtLancamento AS DtLancamento, "
                              "COALESCE((SELECT ") +
                       textoVersaoSql(d, QStringLiteral("V")) +
                       QStringLiteral(
                               " FROM segVersaoSistema V WHERE V.idSistema = S.idSistema "
                               "ORDER BY V.idVersaoSistema DESC LIMIT 1), '1.0.0.0') AS Versao, "
                               "CASE WHEN S.flAtiva = 1 THEN 'Ativo' ELSE 'Inativo' END AS Status "
                               "FROM segSistema S"),
               QStringLiteral("S.idSistema"), QStringLiteral("S.nmSistema"), PreencherCampos);
}

void TfrmCadSistema::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("Nome"), QStringLiteral("Nome"), 210});
    db::GridColumn data{QStringLiteral("DtLancamento"), QStringLiteral("Dt. Lançamento"), 90};
    data.format = db::ColumnFormat::Date;
    dbg->addColumn(data);
    dbg->addColumn({QStringLiteral("Versao"), QStringLiteral("Versão"), 60});
    dbg->addColumn({QStringLiteral("Status"), QStringLiteral("Status"), 60});
}

void TfrmCadSistema::SetInsert() {
    SPI.ParamByName(QStringLiteral("@nmSistema")).Value = edtNmSistema->text();
    SPI.ParamByName(QStringLiteral("@dsURL")).Value = edtURL->text();
    SPI.ParamByName(QStringLiteral("@dtLancamento")).Value = Local->DataServidor();
    SPI.ParamByName(QStringLiteral("@flExibirNoPortal")).Value = chbFlExibirNoPortal->isChecked();
    SPI.ParamByName(QStringLiteral("@flAtiva")).Value = chbAtivo->isChecked();
}

void TfrmCadSistema::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idSistema")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmSistema")).Value = edtNmSistema->text();
    SPU.ParamByName(QStringLiteral("@dsURL")).Value = edtURL->text();
    SPU.ParamByName(QStringLiteral("@flExibirNoPortal")).Value = chbFlExibirNoPortal->isChecked();
    SPU.ParamByName(QStringLiteral("@flAtiva")).Value = chbAtivo->isChecked();
}

void TfrmCadSistema::SetDelete() { SPD.ParamByName(QStringLiteral("@idSistema")).Value = ChaveID; }

void TfrmCadSistema::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idSistema")).Value.toInt();
}

void TfrmCadSistema::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idSistema")).AsInteger();
    edtNmSistema->setText(QRY->FieldByName(QStringLiteral("nmSistema")).AsString().trimmed());
    edtURL->setText(QRY->FieldByName(QStringLiteral("dsURL")).AsString().trimmed());
    chbFlExibirNoPortal->setChecked(
            QRY->FieldByName(QStringLiteral("flExibirNoPortal")).AsBoolean());
    chbAtivo->setChecked(QRY->FieldByName(QStringLiteral("flAtiva")).AsBoolean());
}

void TfrmCadSistema::Foco() {
    edtNmSistema->setFocus();
    edtNmSistema->selectAll();
}

// ---------------------------------------------------------------- versions

TfrmCadSistema::Partes TfrmCadSistema::ProximaVersao(const Partes& ultima) {
    Partes p = ultima;
    ++p[3];
    for (int i = 3; i > 0; --i) {
        if (p[i] < 10) break;
        p[i] = 0;
        ++p[i - 1];
    }
    return p;
}

QString TfrmCadSistema::TextoVersao(const Partes& p) {
    return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
}

// The parts are whole numbers, so 10.0.0.0 comes after 9.9.9.9.
TfrmCadSistema::Partes TfrmCadSistema::SugereVersao() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT V.nnVersao1, V.nnVersao2, V.nnVersao3, V.nnVersao4 FROM segVersaoSistema V "
            "WHERE V.idSistema = :s "
            "ORDER BY V.nnVersao1 DESC, V.nnVersao2 DESC, V.nnVersao3 DESC, V.nnVersao4 DESC LIMIT "
            "1"));
    q.ParamByName(QStringLiteral("s")).Value = ChaveID;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return {1, 0, 0, 0};
    Partes ultima;
    for (int i = 0; i < 4; ++i)
        ultima[i] = q.FieldByName(QStringLiteral("nnVersao%1").arg(i + 1)).AsInteger();
    return ProximaVersao(ultima);
}

void TfrmCadSistema::MontaVersoes() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT V.idVersaoSistema, SUBSTR(V.dsVersao, 1, 100) AS dsVersao, V.dtLancamento, "
            "V.flAtiva, "
            "CASE WHEN V.flAtiva = 1 THEN 'Sim' ELSE 'Não' END AS Ativa, "
            "V.nnVersao1, V.nnVersao2, V.nnVersao3, V.nnVersao4, V.idSistema, V.flVersaoMinima, "
            "COALESCE(PV.idProtocolo, 0) AS idProtocolo "
            "FROM segVersaoSistema V LEFT JOIN proProtocoloVersaoSistema PV ON PV.idVersaoSistema "
            "= V.idVersaoSistema "
            "WHERE V.idSistema = :s "
            "ORDER BY V.nnVersao1 DESC, V.nnVersao2 DESC, V.nnVersao3 DESC, V.nnVersao4 DESC"));
    q.ParamByName(QStringLiteral("s")).Value = ChaveID;
    Local->AbreConexao(q);
    lsvVersoes->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        Partes p;
        for (int i = 0; i < 4; ++i)
            p[i] = q.FieldByName(QStringLiteral("nnVersao%1").arg(i + 1)).AsInteger();
        const bool minima = q.FieldByName(QStringLiteral("flVersaoMinima")).AsBoolean();
        auto* it = new QTreeWidgetItem(
                lsvVersoes, {q.FieldByName(QStringLiteral("Ativa")).AsString(), TextoVersao(p),
                             q.FieldByName(QStringLiteral("dtLancamento"))
                                     .AsDateTime()
                                     .toString(QStringLiteral("dd/MM/yyyy")),
                             q.FieldByName(QStringLiteral("dsVersao")).AsString(),
                             q.FieldByName(QStringLiteral("idProtocolo")).AsString()});
        it->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idVersaoSistema")).AsInteger());
        it->setData(ColunaVersao, PapelMinima, minima);
        const QBrush cor = minima ? QBrush(Qt::red) : lsvVersoes->palette().windowText();
        for (int c = 0; c < lsvVersoes->columnCount(); ++c) it->setForeground(c, cor);
    }
}

QTreeWidgetItem* TfrmCadSistema::versaoSelecionada() const {
    const QList<QTreeWidgetItem*> sel = lsvVersoes->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

bool TfrmCadSistema::ehMinima(const QTreeWidgetItem* it) {
    return it->data(ColunaVersao, PapelMinima).toBool();
}

void TfrmCadSistema::btnIncluirClick() {
    if (!TemRegistros()) return;
    std::unique_ptr<QDialog> janela = JanelaVersaoSistema::Cria(this);
    if (!janela) return;
    const Partes sugestao = SugereVersao();
    const QDateTime agora = Local->DataServidor();
    JanelaVersaoSistema::PreparaInclusao(*janela, sugestao, agora.date(),
                                         agora.toString(QStringLiteral("HH:mm")), ChaveID,
                                         edtNmSistema->text().trimmed());
    JanelaVersaoSistema::Centraliza(*janela, this);
    Local->ShowModal(*janela);
    janela.reset();
    MontaVersoes();
}

void TfrmCadSistema::btnAlterarClick() {
    if (!JanelaVersaoSistema::Disponivel()) return;
    QTreeWidgetItem* it = versaoSelecionada();
    if (!it) {
        Local->MSG_OK(QStringLiteral("Selecione uma versão para alterar."), true);
        return;
    }
    idVersaoSistema = it->data(0, Qt::UserRole).toInt();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT V.nnVersao1, V.nnVersao2, V.nnVersao3, V.nnVersao4, V.dtLancamento, V.flAtiva, "
            "V.flVersaoMinima, COALESCE(PV.idProtocolo, 0) AS idProtocolo "
            "FROM segVersaoSistema V "
            "LEFT JOIN proProtocoloVersaoSistema PV ON PV.idVersaoSistema = V.idVersaoSistema "
            "WHERE V.idVersaoSistema = :v"));
    q.ParamByName(QStringLiteral("v")).Value = idVersaoSistema;
    Local->AbreConexao(q);
    if (q.IsEmpty()) {
        MontaVersoes();
        return;
    }
    JanelaVersaoSistema::Dados d;
    for (int i = 0; i < 4; ++i)
        d.partes[i] = q.FieldByName(QStringLiteral("nnVersao%1").arg(i + 1)).AsInteger();
    const QDateTime lancamento = q.FieldByName(QStringLiteral("dtLancamento")).AsDateTime();
    d.data = lancamento.date();
    d.hora = lancamento.toString(QStringLiteral("HH:mm"));
    d.ativa = q.FieldByName(QStringLiteral("flAtiva")).AsBoolean();
    d.minima = q.FieldByName(QStringLiteral("flVersaoMinima")).AsBoolean();
    d.descricao = Local->Volte(QStringLiteral("SELECT dsVersao FROM segVersaoSistema WHERE "
                                              "idVersaoSistema = :v"),
                               QStringLiteral("dsVersao"), {{QStringLiteral("v"), idVersaoSistema}},
                               QString())
                          .toString();

    std::unique_ptr<QDialog> janela = JanelaVersaoSistema::Cria(this);
    if (!janela) return;
    JanelaVersaoSistema::PreparaAlteracao(*janela, d, ChaveID, edtNmSistema->text().trimmed(),
                                          q.FieldByName(QStringLiteral("idProtocolo")).AsInteger());
    JanelaVersaoSistema::Centraliza(*janela, this);
    if (Local->ShowModal(*janela) != mrOk) return;
    const JanelaVersaoSistema::Dados novo = JanelaVersaoSistema::Le(*janela);
    janela.reset();

    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUSegVersaoSistema"));
    sp.ParamByName(QStringLiteral("@idVersaoSistema")).Value = idVersaoSistema;
    sp.ParamByName(QStringLiteral("@dsVersao")).Value = novo.descricao;
    sp.ParamByName(QStringLiteral("@dtLancamento")).Value =
            QDateTime(novo.data, QTime::fromString(novo.hora, QStringLiteral("HH:mm")));
    sp.ParamByName(QStringLiteral("@flAtiva")).Value = novo.ativa;
    sp.ParamByName(QStringLiteral("@flVersaoMinima")).Value = novo.minima;
    for (int i = 0; i < 4; ++i)
        sp.ParamByName(QStringLiteral("@nnVersao%1").arg(i + 1)).Value = novo.partes[i];
    sp.ParamByName(QStringLiteral("@idSistema")).Value = ChaveID;
    sp.ExecProc();
    MontaVersoes();
}

void TfrmCadSistema::btnExcluirClick() {
    QTreeWidgetItem* it = versaoSelecionada();
    if (!it) {
        Local->MSG_OK(QStringLiteral("Selecione uma versão para excluir."), true);
        return;
    }
    if (ehMinima(it)) {
        Local->MSG_OK(QStringLiteral("A versão mínima não pode excluída."), true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja realmente EXCLUIR estI versão?")) != mrYes)
        return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDSegVersaoSistema"));
    sp.ParamByName(QStringLiteral("@idVersaoSistema")).Value = it->data(0, Qt::UserRole).toInt();
    sp.ExecProc();
    MontaVersoes();
}

void TfrmCadSistema::MinimaClick() {
    QTreeWidgetItem* it = versaoSelecionada();
    if (!it) {
        Local->MSG_OK(QStringLiteral("Selecione uma versão para definir como versão mínima."),
                      true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral(
                "Deseja realmente definir esta versão como a versão mínima?")) != mrYes)
        return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUSegVersaoSistema_flVersaoMinima"));
    sp.ParamByName(QStringLiteral("@idVersaoSistema")).Value = it->data(0, Qt::UserRole).toInt();
    sp.ExecProc();
    MontaVersoes();
}

void TfrmCadSistema::AtivarClick() {
    QTreeWidgetItem* it = versaoSelecionada();
    if (!it) {
        Local->MSG_OK(QStringLiteral("Selecione uma versão para ativar."), true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja realmente ATIVAR esta versão?")) != mrYes) return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUSegVersaoSistema_flAtiva"));
    sp.ParamByName(QStringLiteral("@idVersaoSistema")).Value = it->data(0, Qt::UserRole).toInt();
    sp.ParamByName(QStringLiteral("@flAtiva")).Value = true;
    sp.ExecProc();
    MontaVersoes();
}

void TfrmCadSistema::DesativarClick() {
    QTreeWidgetItem* it = versaoSelecionada();
    if (!it) {
        Local->MSG_OK(QStringLiteral("Selecione uma versão para desativar."), true);
        return;
    }
    if (ehMinima(it)) {
        Local->MSG_OK(QStringLiteral("Esta é a versão mínima exigida e não pode ser desativada.\r"
                                     "Defina outra versão para ser a versão mínima para poder "
                                     "desativar esta versão."),
                      true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja realmente DESATIVAR esta versão?")) != mrYes)
        return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUSegVersaoSistema_flAtiva"));
    sp.ParamByName(QStringLiteral("@idVersaoSistema")).Value = it->data(0, Qt::UserRole).toInt();
    sp.ParamByName(QStringLiteral("@flAtiva")).Value = false;
    sp.ExecProc();
    MontaVersoes();
}
