#include "ufrmCad_SP.h"
#include "AbaLinhas.h"
#include "DM.h"
#include "Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardaPaginas.h"
#include "platform/ui/EnterAsTab.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCad_SP::TfrmCad_SP(QWidget* parent)
    : TfrmCad(parent),
      SPI(DM->ADOConnection1, QStringLiteral("SPItipos")),
      SPU(DM->ADOConnection1, QStringLiteral("SPUtipos")),
      SPD(DM->ADOConnection1, QStringLiteral("SPDtipos")) {
    Position = poMainFormCenter;
    QRY = new db::Query(DM->ADOConnection1, this);
    QRY->setObjectName(QStringLiteral("QRY"));
    montaTela();
}

void TfrmCad_SP::montaTela() {
    PGC = new QTabWidget(this);
    PGC->setObjectName(QStringLiteral("PGC"));
    tbsLista = new QWidget;
    tbsLista->setObjectName(QStringLiteral("tbsLista"));
    tbsDados = new QWidget;
    tbsDados->setObjectName(QStringLiteral("tbsDados"));
    PGC->addTab(tbsLista, QStringLiteral("&Lista"));
    PGC->addTab(tbsDados, QStringLiteral("&Dados"));
    PGC->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 75px; min-height: 23px; }"));
    LayoutPrincipal->addWidget(PGC, 1);

    auto* lista = new QVBoxLayout(tbsLista);
    PNL = new QFrame(tbsLista);
    PNL->setObjectName(QStringLiteral("PNL"));
    auto* barra = new QHBoxLayout(PNL);
    barra->setContentsMargins(4, 4, 4, 4);
    Label1 = new QLabel(QStringLiteral("Localizar por:"), PNL);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbLocalizaPor = new QComboBox(PNL);
    cmbLocalizaPor->setObjectName(QStringLiteral("cmbLocalizaPor"));
    Label2 = new QLabel(QStringLiteral("Informação a ser pesquisada:"), PNL);
    Label2->setObjectName(QStringLiteral("Label2"));
    EdtTextoLocaliza = new QLineEdit(PNL);
    EdtTextoLocaliza->setObjectName(QStringLiteral("EdtTextoLocaliza"));
    EdtTextoLocaliza->setToolTip(QStringLiteral("Deve se Informar o que se deseja Pesquisar"));
    EdtTextoLocaliza->setProperty("EnterAsTab", false);
    BtnLocaliza = new QToolButton(PNL);
    BtnLocaliza->setObjectName(QStringLiteral("BtnLocaliza"));
    BtnLocaliza->setText(QStringLiteral("Buscar"));
    barra->addWidget(Label1);
    barra->addWidget(cmbLocalizaPor);
    barra->addWidget(Label2);
    barra->addWidget(EdtTextoLocaliza, 1);
    barra->addWidget(BtnLocaliza);
    lista->addWidget(PNL);

    dbg = new DBGrid(tbsLista);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setQuery(QRY);
    lista->addWidget(dbg, 1);

    pnlBaixo = new QFrame(tbsLista);
    pnlBaixo->setObjectName(QStringLiteral("pnlBaixo"));
    auto* baixo = new QHBoxLayout(pnlBaixo);
    baixo->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), pnlBaixo);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    baixo->addWidget(btnOK);
    lista->addWidget(pnlBaixo);
    pnlBaixo->hide();

    new GuardaPaginas(PGC, [this](int nova) { return PGCChanging(nova); });
    connect(PGC, &QTabWidget::currentChanged, this, [this](int i) {
        Evento([this, i] {
            if (PGC->widget(i) == tbsDados)
                tbsDadosShow();
            else if (PGC->widget(i) == tbsLista)
                tbsListaShow();
        });
    });
    Liga(dbg, &DBGrid::rowActivated, [this] { dbgDblClick(); });
    connect(dbg, &DBGrid::keyPressed, this,
            [this](QKeyEvent* e) { Evento([this, e] { dbgKeyDown(e); }); });
    // Enter-as-Tab is off while the grid has the focus (Enter picks a row) and
    // back on when the focus leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        if (antes == dbg && agora != dbg) ACBrEnterTab1->enabled = true;
    });
    Liga(EdtTextoLocaliza, &QLineEdit::returnPressed, [this] {
        // Picking, with nothing typed: Enter takes the highlighted row.
        if (Secundaria && EdtTextoLocaliza->text().isEmpty() && TemRegistros()) return btnOKClick();
        btnLocalizaClick();
    });
    Liga(BtnLocaliza, &QToolButton::clicked, [this] { btnLocalizaClick(); });
    Liga(btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
}

// ------------------------------------------------------------------ hooks

void TfrmCad_SP::MontaQry(bool) {}
void TfrmCad_SP::RetornaDados() {}
void TfrmCad_SP::SetVisible() {}
void TfrmCad_SP::SetInsert() {}
void TfrmCad_SP::SetUpdate() {}
void TfrmCad_SP::SetDelete() {}
void TfrmCad_SP::SetKey() {}
void TfrmCad_SP::SetFields() {}
void TfrmCad_SP::Foco() {}
bool TfrmCad_SP::ValidaGravacao() { return true; }

bool TfrmCad_SP::GravaDetalhes() {
    for (TAbaLinhas* aba : m_abasLinhas)
        if (!aba->GravaPendentes(ChaveID)) return RecusaGravacao(aba->UltimaFalha());
    return true;
}

bool TfrmCad_SP::RecusaGravacao(const QString& mensagem) {
    m_falhaGravacao = mensagem;
    return false;
}

void TfrmCad_SP::AdicionaAbaLinhas(TAbaLinhas* aba) { m_abasLinhas << aba; }

void TfrmCad_SP::PreencheRegistro() {
    if (RetornaDadosAoMudar) RetornaDados();
    if (Op == TOperacao::i)
        Limpa();
    else if (TemRegistros())
        SetFields();
    const bool editando = Op == TOperacao::i || Op == TOperacao::u;
    // On an insert the record has no lines yet; with no row, no record is shown.
    const int dono = Op == TOperacao::i || !TemRegistros() ? 0 : ChaveID;
    for (TAbaLinhas* aba : m_abasLinhas) {
        aba->setAcumula(editando);
        aba->Monta(dono);
    }
}

void TfrmCad_SP::RecarregaLinhas() {
    for (TAbaLinhas* aba : m_abasLinhas) {
        aba->setAcumula(false);
        aba->Monta(TemRegistros() ? ChaveID : 0);
    }
}

// ------------------------------------------------------------ query helpers

bool TfrmCad_SP::TemRegistros() const { return QRY->Active() && QRY->RecordCount() > 0; }

bool TfrmCad_SP::ExigeRegistro() {
    if (TemRegistros()) return true;
    Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
    return false;
}

bool TfrmCad_SP::FiltraPelaChave(bool PreencherCampos) const {
    return Op == TOperacao::i || Op == TOperacao::u || PreencherCampos;
}

QString TfrmCad_SP::CondicaoLocaliza() {
    return Localiza.Condicao(cmbLocalizaPor->currentIndex(), EdtTextoLocaliza->text(), *QRY);
}

QString TfrmCad_SP::LimiteLista() const {
    return Op == TOperacao::l ? QString() : db::Dialect::limit(LinhasLista);
}

bool TfrmCad_SP::ExisteEmOutro(const QString& tabela, const QString& coluna, const QVariant& valor,
                               const QString& colunaChave) const {
    const QString sql =
            QStringLiteral("SELECT COUNT(*) AS qt FROM %1 WHERE %2 = :valor AND %3 <> :id")
                    .arg(tabela, coluna, colunaChave);
    return Local->Volte(sql, QStringLiteral("qt"),
                        Binds{{QStringLiteral("valor"), valor},
                              {QStringLiteral("id"), Op == TOperacao::u ? ChaveID : 0}},
                        0)
                   .toInt() > 0;
}

void TfrmCad_SP::MontaLista(const QString& select, const QString& colunaChave, const QString& ordem,
                            bool PreencherCampos, const QString& filtro) {
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    QRY->SQL.Add(select);
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    if (!filtro.isEmpty()) QRY->SQL.Add(QStringLiteral("AND (") + filtro + QLatin1Char(')'));
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND ") + colunaChave + QStringLiteral(" = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        const QString c = CondicaoLocaliza();
        if (!c.isEmpty()) QRY->SQL.Add(c);
    }
    QRY->SQL.Add(QStringLiteral("ORDER BY ") + ordem);
    const QString limite = LimiteLista();
    if (!limite.isEmpty()) QRY->SQL.Add(limite.trimmed());
}

void TfrmCad_SP::ReabreLista(bool PreencherCampos) {
    QRY->Close();
    MontaQry(PreencherCampos);
    Local->AbreConexao(*QRY);
    SetVisible();
}

void TfrmCad_SP::CarregaAuxiliares() {
    RetornaDados();
    SetVisible();
}

// ------------------------------------------------------------------- show

void TfrmCad_SP::FormShow() {
    TfrmCad::FormShow();
    if (Tag() != 0) {
        Consulta = !Local->PossuiOperacao(Tag());
    } else {
        // The permission pass enables every control without a code; the ones
        // the form itself keeps off (a code shown read-only, a number the
        // database keeps) stay off.
        QList<QWidget*> desligados;
        for (QWidget* w : findChildren<QWidget*>())
            if (w->testAttribute(Qt::WA_ForceDisabled) && w->property("Tag").toInt() == 0)
                desligados << w;
        Local->DesabilitaOperacoes(this);
        for (QWidget* w : desligados) w->setEnabled(false);
    }
    NaoInclui = !PermiteBotao(tbtInclui);
    NaoAltera = !PermiteBotao(tbtAltera);
    NaoExclui = !PermiteBotao(tbtExclui);

    PGC->setCurrentWidget(tbsLista);
    if (cmbLocalizaPor->count() == 0) Localiza.PreencheCombo(cmbLocalizaPor);
    cmbLocalizaPor->setCurrentIndex(cmbLocalizaPor->count() > 0 ? 0 : -1);
    QRY->Close();
    Operacao(TOperacao::b);

    MontaQry(false);
    Local->AbreConexao(*QRY);
    CarregaAuxiliares();

    pnlBaixo->hide();
    if (Secundaria) {
        pnlBaixo->show();
        if (Consulta) {
            m_modoLocalizar = true;
            QString titulo = windowTitle();
            if (titulo.contains(QStringLiteral("Cadastro de"), Qt::CaseInsensitive)) {
                const qsizetype p =
                        titulo.indexOf(QStringLiteral("Cadastro de "), 0, Qt::CaseInsensitive);
                if (p >= 0) titulo.replace(p, 12, QStringLiteral("Localizar "));
                setWindowTitle(titulo);
            }
            ToolBar1->hide();
            PGC->tabBar()->hide();
            PGC->setCurrentWidget(tbsLista);
        }
    }
    EdtTextoLocaliza->setFocus();
}

void TfrmCad_SP::tbsListaShow() { dbg->setFocus(); }

void TfrmCad_SP::tbsDadosShow() {
    const bool habilitado = Op == TOperacao::i || Op == TOperacao::u;
    tbsDados->setEnabled(habilitado);
    PreencheRegistro();
    if (habilitado) Foco();
}

void TfrmCad_SP::MostraAbaDados() {
    if (PGC->currentWidget() == tbsDados)
        tbsDadosShow();
    else
        PGC->setCurrentWidget(tbsDados);
}

bool TfrmCad_SP::PGCChanging(int) {
    if (!TemRegistros()) return false;
    if (PGC->currentWidget() == tbsDados && (Op == TOperacao::i || Op == TOperacao::u))
        return false;
    return true;
}

// ---------------------------------------------------------------- buttons

void TfrmCad_SP::tbtIncluiClick() {
    TfrmCad::tbtIncluiClick();
    if (NaoInclui) return;
    MostraAbaDados();
}

void TfrmCad_SP::tbtAlteraClick() {
    if (!ExigeRegistro()) return;
    TfrmCad::tbtAlteraClick();
    if (NaoAltera) return;
    MostraAbaDados();
}

void TfrmCad_SP::tbtCancelaClick() {
    Operacao(TOperacao::b);
    tbsDados->setEnabled(false);
    RecarregaLinhas();
}

bool TfrmCad_SP::AutorizaEscrita(TOperacao op) {
    QToolButton* botao = nullptr;
    bool* flag = nullptr;
    QString acao;
    switch (op) {
    case TOperacao::i:
        botao = tbtInclui;
        flag = &NaoInclui;
        acao = QStringLiteral("Incluir");
        break;
    case TOperacao::u:
        botao = tbtAltera;
        flag = &NaoAltera;
        acao = QStringLiteral("Alterar");
        break;
    case TOperacao::d:
        botao = tbtExclui;
        flag = &NaoExclui;
        acao = QStringLiteral("Excluir");
        break;
    default: return true;
    }
    // A look-up form writes nothing, whatever its buttons' codes.
    const bool permitido = PermiteBotao(botao) && !m_modoLocalizar;
    *flag = !permitido;
    if (!permitido) Local->MSG_OK(QStringLiteral("Sem permissão para %1 nesta janela!").arg(acao));
    return permitido;
}

bool TfrmCad_SP::GravaRegistro() {
    if (Op != TOperacao::i && Op != TOperacao::u) return true;
    const bool inserindo = Op == TOperacao::i;
    db::StoredProc& sp = inserindo ? SPI : SPU;
    const int chaveAntes = ChaveID;
    m_falhaGravacao.clear();
    bool gravou = false;
    try {
        db::TransactionGuard tx(sp.connection());
        if (inserindo)
            SetInsert();
        else
            SetUpdate();
        sp.ExecProc();
        if (sp.Recusou()) {
            m_falhaGravacao = inserindo ? QStringLiteral("Tentativa de Inserir falhou!")
                                        : QStringLiteral("Tentativa de Alterar falhou!");
        } else {
            if (inserindo) SetKey();
            gravou = GravaDetalhes();
        }
        if (gravou)
            tx.Commit();
        else
            tx.Rollback();
    } catch (...) {
        // Rolled back: the key SetKey read belongs to nothing.
        ChaveID = chaveAntes;
        throw;
    }
    if (gravou) {
        // Every registration says it saved, the same way and in the same place.
        Local->AvisoBarraDeStatus(MsgRegistroGravado);
        return true;
    }
    ChaveID = chaveAntes;
    // Shown after the rollback, so no lock is held while the user reads.
    if (!m_falhaGravacao.isEmpty()) Local->MSG_OK(m_falhaGravacao, true);
    return false;
}

void TfrmCad_SP::AjustaAbasAposGravar() { tbsDados->setEnabled(false); }

void TfrmCad_SP::tbtGravaClick() {
    if (!AutorizaEscrita(Op)) return;
    if ((Op == TOperacao::i || Op == TOperacao::u) && !ValidaGravacao()) return;
    try {
        // A document that could not be saved stays as the user left it.
        if (!GravaRegistro() && Documento) return;
        ReabreLista(true);
        Op = TOperacao::b;
        RecarregaLinhas();
        AjustaAbasAposGravar();
        TfrmCad::tbtGravaClick();
        if (Secundaria) btnOKClick();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("Aconteceu um erro ao tentar gravar: ") +
                              QStringLiteral("\r\r") + ivelo::exceptionMessage(e),
                      true);
    }
}

bool TfrmCad_SP::ExcluiRegistro() {
    if (!AutorizaEscrita(TOperacao::d)) return false;
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja realmente excluir este cadastro?")) != mrYes)
        return false;
    try {
        SetDelete();
        SPD.ExecProc();
        if (SPD.Recusou()) {
            Local->MSG_OK(QStringLiteral("Tentativa de Excluir falhou!"), true);
            return false;
        }
        return true;
    } catch (...) {
        tbtCancelaClick();
        throw;
    }
}

void TfrmCad_SP::tbtExcluiClick() {
    if (!ExigeRegistro()) return;
    TfrmCad::tbtExcluiClick();
    if (NaoExclui) return;
    MostraAbaDados();
    ExcluiRegistro();
    QRY->Close();
    Operacao(TOperacao::b);
    MontaQry(false);
    Local->AbreConexao(*QRY);
    SetVisible();
    PGC->setCurrentWidget(tbsLista);
    tbsDados->setEnabled(false);
    RecarregaLinhas();
}

// ------------------------------------------------------- search and grid

void TfrmCad_SP::btnLocalizaClick() {
    if (EdtTextoLocaliza->text().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe o que se desejar Pesquisar."));
        return;
    }
    // Op is set directly, so the buttons keep their state; it goes back to b
    // even when the query fails.
    Op = TOperacao::l;
    struct Volta {
        TfrmCad_SP* f;
        ~Volta() {
            if (f->Op == TOperacao::l) f->Op = TOperacao::b;
        }
    } volta{this};
    QRY->Close();
    MontaQry(false);
    Local->AbreConexao(*QRY);
    Op = TOperacao::b;
    SetVisible();
}

QStringList TfrmCad_SP::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < cmbLocalizaPor->count(); ++i) t << cmbLocalizaPor->itemText(i);
    return t;
}

// Typed text is literal unless an option is declared a pattern; a form that
// fills the combo itself and has such an option says so in an override.
bool TfrmCad_SP::BuscaComoTexto(int opcao) const {
    return Localiza.Count() != cmbLocalizaPor->count() || Localiza.ComoTexto(opcao);
}

void TfrmCad_SP::Busca(int opcao, const QString& texto) {
    cmbLocalizaPor->setCurrentIndex(opcao);
    EdtTextoLocaliza->setText(texto);
    btnLocalizaClick();
}

int TfrmCad_SP::Encontrados() const { return QRY->Active() ? QRY->RecordCount() : 0; }

void TfrmCad_SP::dbgKeyDown(QKeyEvent* e) {
    // Enter must reach the grid (it picks the row).
    ACBrEnterTab1->enabled = false;
    if (e->key() == Qt::Key_F5) {
        e->accept();
        QRY->Close();
        Operacao(TOperacao::b);
        MontaQry(false);
        Local->AbreConexao(*QRY);
        SetVisible();
    }
}

void TfrmCad_SP::dbgDblClick() {
    if (!TemRegistros()) return;
    if (Secundaria)
        btnOKClick();
    else
        PGC->setCurrentWidget(tbsDados);
}

void TfrmCad_SP::btnOKClick() {
    // Nothing to pick: no key, not even one of a record shown before.
    if (!TemRegistros()) {
        Local->Coringa.clear();
        return;
    }
    SetFields();
    Local->Coringa = QString::number(ChaveID);
    setModalResult(mrOk);
}
