/*
 * Runs the fiscal monitor form: the user chooses a document kind and a store, searches, and gets a
 * list with counters, a total and two printed reports. MontaLoja fills Loja, Buscar turns the
 * controls into a filter and opens qry, and montaRegistros copies the result into list rows while
 * counting them. The total and the removal of a coupon work from the data stored in those rows,
 * but the reports read qry itself, so the list and qry must be filled and cleared together. The
 * helpers outside the class handle the store lookup, the period fields and the captions, and
 * depend only on the widgets passed to them.
 */
#include "MonitorFiscal.h"
#include "ConsultaMonitor.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Icones.h"
#include "core/Local.h"
#include "core/ufrmCad_SP.h"
#include "database/Procedures.h"
#include "platform/db/StoredProc.h"
#include "platform/report/Report.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Outside any namespace, as the resource system requires: the layouts live in
// this library and must be linked in with it.
static void iniciaModelosMonitor() { Q_INIT_RESOURCE(RelatoriosMonitor); }

namespace monitor {

// The form's constructor calls this, so the layouts are registered before a report asks for one.
void IniciaModelos() { iniciaModelosMonitor(); }

// The join with segUsuarioLoja makes a store the user is not linked to look the same as an unknown
// code: both return nullopt, and the caller cannot tell them apart.
std::optional<LojaMonitor> LojaDoUsuario(int cdLoja) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT L.idLoja, L.cdLoja, L.nmLoja, L.cdCNPJ, L.nmGrupo, L.dsIdEmpresaENotas FROM "
            "vwLoja L "
            "INNER JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :u "
            "WHERE L.cdLoja = :c"));
    q.ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
    q.ParamByName(QStringLiteral("c")).Value = cdLoja;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return std::nullopt;
    const auto texto = [&q](const char* c) {
        return q.FieldByName(QLatin1String(c)).AsString().trimmed();
    };
    LojaMonitor l;
    l.idLoja = q.FieldByName(QStringLiteral("idLoja")).AsInteger();
    l.cdLoja = q.FieldByName(QStringLiteral("cdLoja")).AsInteger();
    l.nmLoja = texto("nmLoja");
    l.nmGrupo = texto("nmGrupo");
    l.CNPJLoja = texto("cdCNPJ");
    l.dsIdEmpresaENotas = texto("dsIdEmpresaENotas");
    return l;
}

QIcon IconeStatus(Icone i) {
    switch (i) {
    case Icone::Autorizado: return Icones::DoTema("emblem-default", QStyle::SP_DialogApplyButton);
    case Icone::Cancelado: return Icones::DoTema("process-stop", QStyle::SP_DialogCancelButton);
    case Icone::Pendente: return Icones::DoTema("appointment-soon", QStyle::SP_MessageBoxWarning);
    case Icone::Inutilizado: return Icones::DoTema("edit-delete", QStyle::SP_TrashIcon);
    case Icone::Rejeitado: return Icones::DoTema("dialog-error", QStyle::SP_MessageBoxCritical);
    // Leaves the switch for the generic file icon below, which also serves a value outside the
    // enumeration.
    case Icone::Neutro: break;
    }
    return Icones::DoTema("text-x-generic", QStyle::SP_FileIcon);
}

// The period is read only when the filter is on. Callers may pass the fields' current period in
// either case.
QString TextoPeriodo(bool filtro, const TPeriodo& periodo) {
    return filtro ? periodo.TextoCurto().toUpper() : QStringLiteral("- TODO O PERÍODO -");
}

namespace {

// The bar is the button's parent and frees it, so the pointer returned is for use and not for
// deletion.
QToolButton* botaoBarra(QToolBar* barra, const char* nome, const QString& texto, const char* icone,
                        QStyle::StandardPixmap reserva) {
    auto* b = new QToolButton(barra);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setIcon(Icones::DoTema(icone, reserva));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra->addWidget(b);
    return b;
}

QLabel* rotuloContador(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

} // namespace

// Keeps the caption up to the colon and writes the number anew: "Autorizados: 3" with n = 5
// becomes "Autorizados: 5". It can therefore run any number of times, and also after the caption
// has been changed. With no colon indexOf gives -1, left(-1) returns the whole text, and the
// number is added after it.
void EscreveContador(QLabel* l, int n) {
    const QString t = l->text();
    l->setText(t.left(t.indexOf(QLatin1Char(':'))) + QStringLiteral(": ") + QString::number(n) +
               QStringLiteral("  "));
}

TCampoPeriodo* NovoPeriodo(QWidget* pai, QCheckBox* filtro) {
    TDefinicaoPeriodo def;
    def.NomeInicio = QStringLiteral("dedtIni");
    def.NomeFim = QStringLiteral("dedtFim");
    def.RotuloInicio.clear();
    def.RotuloFim.clear();
    def.Controle = TControlePeriodo::Seletor;
    def.Padrao = TPadraoPeriodo::InicioMesAteHoje;
    auto* periodo = new TCampoPeriodo(def, pai);
    // Needed once here because toggled is emitted only when the box changes, so the fields would
    // otherwise not match its initial state.
    SegueFiltro(periodo, filtro);
    // The period field is the context object, so the connection ends with it and the lambda cannot
    // run on a destroyed field. The box is the sender, so its own destruction ends the connection
    // too.
    QObject::connect(filtro, &QCheckBox::toggled, periodo,
                     [periodo, filtro] { SegueFiltro(periodo, filtro); });
    return periodo;
}

// Only enables or disables the fields and keeps their dates. Whether the period counts in a search
// is decided by the box, which Buscar tests itself.
void SegueFiltro(TCampoPeriodo* periodo, const QCheckBox* filtro) {
    periodo->dtpInicio->setEnabled(filtro->isChecked());
    periodo->dtpFim->setEnabled(filtro->isChecked());
}

void PeriodoPadrao(TCampoPeriodo* periodo) {
    // Takes the server date already held by Local when it is valid, and calls DataServidor only
    // otherwise.
    periodo->AplicaPadrao(Local->dtServidor.isValid() ? Local->dtServidor.date()
                                                      : Local->DataServidor().date());
}

// On failure the name is cleared but the typed code stays, with the focus on it, ready to be
// corrected. The empty result is returned as well, so a caller that assigns it loses its former
// store and cannot go on searching the old one under a new code.
std::optional<LojaMonitor> MostraLoja(int cdLoja, TIntegerEdt* codigo, QLineEdit* nome) {
    std::optional<LojaMonitor> loja = LojaDoUsuario(cdLoja);
    if (!loja) {
        nome->clear();
        Local->MSG_OK(QStringLiteral("Nenhuma Loja com esse código foi encontrada!"));
        codigo->setFocus();
        return loja;
    }
    codigo->setValor(loja->cdLoja);
    nome->setText(loja->nmLoja);
    return loja;
}

std::optional<int> EscolheLoja(QWidget* form) {
    QWidget* w = nullptr;
    // The picker's position is given in screen coordinates, so the point 25 pixels inside the form
    // is converted first.
    const QPoint origem = form->mapToGlobal(QPoint(25, 25));
    const int r = Local->CriaFormSP_MestreDetalhe(QStringLiteral("TfrmCadLoja"), &w, true, true,
                                                  origem.x(), origem.y());
    // Takes ownership of the picker before the result is tested, so it is destroyed on both ways
    // out. It must live until ChaveID has been read below.
    const std::unique_ptr<QWidget> dono(w);
    if (r != mrOk) return std::nullopt;
    // The picker yields the store's internal key, while MostraLoja looks stores up by their code,
    // hence the translation. The cast requires the form created above to derive from TfrmCad_SP.
    return Local
            ->Volte(QStringLiteral("SELECT cdLoja FROM tbgLoja WHERE idLoja = :id"),
                    QStringLiteral("cdLoja"),
                    {{QStringLiteral("id"), static_cast<TfrmCad_SP*>(w)->ChaveID}})
            .toInt();
}

// Converts to double for display only. Sums are made on Currency values, as in Total.
QString Dinheiro(Currency v) {
    return QStringLiteral("R$ ") + regional::formatGrouped(v.toDouble(), 2);
}

TfrmMonitorFiscalBase::TfrmMonitorFiscalBase(Rota rota, const QStringList& tipos, QWidget* parent)
    : TfrmSimples(parent), qry(new db::Query(DM->ADOConnection1)), m_rota(rota) {
    IniciaModelos();
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbDanfe = botaoBarra(ToolBar1, "tbDanfe", QStringLiteral("DANFE"), "document-print-preview",
                         QStyle::SP_FileDialogContentsView);
    ToolButton2 = botaoBarra(ToolBar1, "ToolButton2", QStringLiteral("Arquivos XML"),
                             "document-save", QStyle::SP_DialogSaveButton);
    ToolButton3 = botaoBarra(ToolBar1, "ToolButton3", QStringLiteral("Relatório"), "document-print",
                             QStyle::SP_FileDialogDetailedView);
    ToolButton5 = botaoBarra(ToolBar1, "ToolButton5", QStringLiteral("Remover CFe"), "edit-delete",
                             QStyle::SP_TrashIcon);
    tbtExtrato = botaoBarra(ToolBar1, "tbtExtrato", QStringLiteral("Extrato"), "x-office-document",
                            QStyle::SP_FileIcon);

    cmbDocFiscal = NovoCombo(this, "cmbDocFiscal", QStringLiteral("Doc. Fiscal"));
    // The texts must come in the order of the Tipo values, because TipoAtual casts the index
    // straight to Tipo. Adding the first item already changes the current index, but nothing is
    // connected yet, so cmbDocFiscalChange does not run on a half-built form.
    cmbDocFiscal->addItems(tipos);
    iedtCdLoja = new TIntegerEdt(this);
    iedtCdLoja->setObjectName(QStringLiteral("iedtCdLoja"));
    iedtCdLoja->setMaxDigitado(9);
    SpeedButton3 = NovoBotao(this, "SpeedButton3", QStringLiteral("Localizar loja"),
                             QStringLiteral("..."));
    edtLoja = NovoEditLeitura(this, "edtLoja", QStringLiteral("Loja"), 30);
    chkVenda = NovaCaixa(this, "chkVenda", QStringLiteral("Cód. Venda"));
    iedtVenda = new TIntegerEdt(this);
    iedtVenda->setObjectName(QStringLiteral("iedtVenda"));
    iedtVenda->setMaxDigitado(9);
    chkFiltroData = NovaCaixa(this, "chkFiltroData", QStringLiteral("Filtrar por data de emissão"));
    Periodo = NovoPeriodo(this, chkFiltroData);
    // Shortcuts to the two editors inside Periodo, which remains their owner.
    dedtIni = Periodo->dtpInicio;
    dedtFim = Periodo->dtpFim;
    Button1 = new QPushButton(QStringLiteral("Buscar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Doc. Fiscal:"), this));
    filtros->addWidget(cmbDocFiscal);
    filtros->addWidget(new QLabel(QStringLiteral("Loja:"), this));
    filtros->addWidget(iedtCdLoja);
    filtros->addWidget(SpeedButton3);
    filtros->addWidget(edtLoja, 1);
    filtros->addWidget(chkVenda);
    filtros->addWidget(iedtVenda);
    filtros->addWidget(chkFiltroData);
    filtros->addWidget(Periodo);
    filtros->addWidget(Button1);

    QStringList colunas{QStringLiteral("Status"),       QStringLiteral("Data Evento"),
                        QStringLiteral("Código"),       QStringLiteral("Chave"),
                        QStringLiteral("CFOP"),         QStringLiteral("Valor "),
                        QStringLiteral("Emitente"),     QStringLiteral("Destinatário"),
                        QStringLiteral("Data Emissão"), QStringLiteral("Usuário")};
    // This column exists on the ENotas route only, and adicionaLinha applies the same test before
    // writing to it. It comes last so that the other column positions are the same on both routes.
    if (rota == Rota::ENotas) colunas << QStringLiteral("ID da Nota");
    lsvRegistros = NovaLista(this, "lsvRegistros", colunas);
    // Several rows can be selected on the ENotas route and one on the other, so code that acts on
    // a selection should go through Selecionados where there may be more than one.
    lsvRegistros->setSelectionMode(rota == Rota::ENotas ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
    // Keeps the rows in the order of the query. With sorting on, a row could also move while
    // adicionaLinha is still filling in its cells.
    lsvRegistros->setSortingEnabled(false);

    // The counter captions need their colon, since EscreveContador cuts the text there. lblTotal
    // is different: mostraTotal replaces its whole text.
    lblTotal = rotuloContador(this, "lblTotal", QStringLiteral("TOTAL:"));
    lblAutorizados = rotuloContador(this, "lblAutorizados", QStringLiteral("Autorizados:"));
    lblCancelados = rotuloContador(this, "lblCancelados", QStringLiteral("Cancelados:"));
    lblPendentes = rotuloContador(this, "lblPendentes", QStringLiteral("Pendentes:"));
    lblInutilizadas = rotuloContador(this, "lblInutilizadas", QStringLiteral("Inutilizadas:"));
    lblRejeitadas = rotuloContador(this, "lblRejeitadas", QStringLiteral("Rejeitadas:"));
    lblComXML = rotuloContador(this, "lblComXML", QStringLiteral("Notas com XML:"));
    lblSemXML = rotuloContador(this, "lblSemXML", QStringLiteral("Notas sem XML:"));
    auto* rodape = new QHBoxLayout;
    for (QLabel* l : {lblAutorizados, lblPendentes, lblInutilizadas, lblCancelados, lblRejeitadas,
                      lblComXML, lblSemXML})
        rodape->addWidget(l);
    rodape->addStretch(1);
    rodape->addWidget(lblTotal);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(ToolBar1);
    lay->addLayout(filtros);
    lay->addWidget(lsvRegistros, 1);
    lay->addLayout(rodape);
    resize(1150, 560);

    // Turns a member function into a slot that runs it through Evento. The pointer is captured by
    // value because the slot outlives this call. The slot takes no arguments, so Qt drops those of
    // signals such as currentIndexChanged(int).
    const auto evento = [this](auto fn) {
        return [this, fn] { Evento([this, fn] { (this->*fn)(); }); };
    };
    connect(cmbDocFiscal, &QComboBox::currentIndexChanged, this,
            evento(&TfrmMonitorFiscalBase::cmbDocFiscalChange));
    Liga(iedtCdLoja, &QLineEdit::returnPressed, [this] { MontaLoja(iedtCdLoja->Valor()); });
    Liga(iedtVenda, &QLineEdit::returnPressed, [this] { MontaLoja(iedtCdLoja->Valor()); });
    connect(SpeedButton3, &QToolButton::clicked, this,
            evento(&TfrmMonitorFiscalBase::SpeedButton3Click));
    connect(Button1, &QPushButton::clicked, this, evento(&TfrmMonitorFiscalBase::Buscar));
    connect(tbDanfe, &QToolButton::clicked, this, evento(&TfrmMonitorFiscalBase::tbDanfeClick));
    connect(ToolButton2, &QToolButton::clicked, this,
            evento(&TfrmMonitorFiscalBase::ToolButton2Click));
    connect(ToolButton3, &QToolButton::clicked, this,
            evento(&TfrmMonitorFiscalBase::ToolButton3Click));
    connect(ToolButton5, &QToolButton::clicked, this,
            evento(&TfrmMonitorFiscalBase::ToolButton5Click));
    connect(tbtExtrato, &QToolButton::clicked, this,
            evento(&TfrmMonitorFiscalBase::tbtExtratoClick));
}

// qry is held by a plain pointer created in the constructor, so it is released here. The widgets
// go with their Qt parent.
TfrmMonitorFiscalBase::~TfrmMonitorFiscalBase() { delete qry; }

void TfrmMonitorFiscalBase::FormShow() {
    TfrmSimples::FormShow();
    PeriodoPadrao(Periodo);
    Local->DesabilitaOperacoes(this);
    // Comes after DesabilitaOperacoes, which is given the whole form, so that the date fields end
    // up in the state the box asks for.
    SegueFiltro(Periodo, chkFiltroData);
    // Set before the call below so that it sees no change of kind: the captions, flags and visible
    // counters are set up without clearing the list.
    m_tipoAnterior = cmbDocFiscal->currentIndex();
    cmbDocFiscalChange();
}

Tipo TfrmMonitorFiscalBase::TipoAtual() const {
    // An index of -1, when nothing is selected, is read as the first kind instead of being cast to
    // a value outside Tipo.
    return static_cast<Tipo>(std::max(0, cmbDocFiscal->currentIndex()));
}

// The reports test the list for rows and then read qry, so clearing one without the other would
// let them print rows the user no longer sees.
void TfrmMonitorFiscalBase::limpaLista() {
    lsvRegistros->clear();
    qry->Close();
}

void TfrmMonitorFiscalBase::cmbDocFiscalChange() {
    // Rows of one kind must not stay under another, because TipoAtual decides how their status
    // numbers are read. Calls that find the same index, such as the one from FormShow, leave the
    // list alone.
    if (cmbDocFiscal->currentIndex() != m_tipoAnterior) limpaLista();
    m_tipoAnterior = cmbDocFiscal->currentIndex();
    const Tipo t = TipoAtual();
    flCupomFiscal = t == Tipo::Cupom;
    flNotaFiscalConsumidor = t == Tipo::NFCe;
    flNotaFiscal = t == Tipo::NFeSaida;
    // Received notes match none of the three flags and get an empty docTipo.
    docTipo = flCupomFiscal            ? QStringLiteral("cfesat")
              : flNotaFiscalConsumidor ? QStringLiteral("nfce")
              : flNotaFiscal           ? QStringLiteral("nfe")
                                       : QString();
    // A code typed for one kind is not carried over to the next, where the field may be disabled
    // and the user could not clear it.
    chkVenda->setChecked(false);
    iedtVenda->Clear();
    // On the ENotas route the sale filter is open whatever the kind, on the other only for
    // coupons. Buscar tests the enabled state again before using the code.
    const bool porVenda = m_rota == Rota::ENotas || flCupomFiscal;
    chkVenda->setEnabled(porVenda);
    iedtVenda->setEnabled(porVenda);

    const bool notas = flNotaFiscalConsumidor || flNotaFiscal;
    const bool entrada = t == Tipo::NFeEntrada;
    // The new caption has no number. mostraContadores writes it back at the end of this method, so
    // it has to run after these lines.
    lblAutorizados->setText(flCupomFiscal ? QStringLiteral("Autorizados:")
                                          : QStringLiteral("Autorizadas:"));
    lblCancelados->setText(flCupomFiscal ? QStringLiteral("Cancelados:")
                                         : QStringLiteral("Canceladas:"));
    // The visible counters are those adicionaLinha can raise for the kind: authorised and
    // cancelled for coupons, all five situations for issued notes, and with or without XML for
    // received ones.
    lblAutorizados->setVisible(!entrada);
    lblCancelados->setVisible(!entrada);
    lblPendentes->setVisible(notas);
    lblInutilizadas->setVisible(notas);
    lblRejeitadas->setVisible(notas);
    lblComXML->setVisible(entrada);
    lblSemXML->setVisible(entrada);
    TipoMudou();
    mostraContadores();
    mostraTotal();
}

// The list is cleared before the lookup, so rows of the former store do not remain beside the new
// name, even when the code is not found. Loja is then empty and Buscar refuses to run.
void TfrmMonitorFiscalBase::MontaLoja(int cdLoja) {
    limpaLista();
    Loja = MostraLoja(cdLoja, iedtCdLoja, edtLoja);
}

void TfrmMonitorFiscalBase::SpeedButton3Click() {
    if (const std::optional<int> cd = EscolheLoja(this)) MontaLoja(*cd);
}

void TfrmMonitorFiscalBase::Buscar() {
    // Stops before anything is reset, so a refused search leaves the list, the counters and qry as
    // they were.
    if (!Loja || edtLoja->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe uma loja para realizar a busca!"));
        iedtCdLoja->setFocus();
        return;
    }
    // adicionaLinha only adds to these, so without the reset a search with 12 authorised rows
    // followed by one with 5 would show 17.
    qtA = qtC = qtP = qtI = qtR = qtNFComXML = qtNFSemXML = 0;
    FiltroMonitor f;
    f.tipo = TipoAtual();
    f.rota = m_rota;
    f.idLoja = Loja->idLoja;
    // A code of 0 means no sale filter, so a ticked box with 0 in the field still lists all sales.
    if (chkVenda->isChecked() && chkVenda->isEnabled()) f.cdVenda = iedtVenda->Valor();
    // With the box clear both dates stay empty, and the query gets neither the period condition
    // nor its values.
    if (chkFiltroData->isChecked()) {
        const TPeriodo p = *Periodo->Le();
        f.inicio = p.Inicio;
        f.fim = p.Fim;
    }
    MontaConsulta(*qry, f);
    Local->AbreConexao(*qry);
    Local->SalvaTextoSQL(*qry, QStringLiteral("Monitor de Emissões - MontaQry.sql"));
    montaRegistros();
}

// Reads the open query from start to end and returns to the first row, since the reports use the
// same query afterwards. With no result the loop does not run, and the labels show the counters
// Buscar has just zeroed and a total of 0.
void TfrmMonitorFiscalBase::montaRegistros() {
    lsvRegistros->clear();
    for (qry->First(); !qry->Eof(); qry->Next()) adicionaLinha();
    qry->First();
    mostraContadores();
    mostraTotal();
}

// Turns the query's current row into a list row and raises one counter at most. It relies on
// TipoAtual still being the kind that was searched, which holds because a change of kind clears
// the list.
void TfrmMonitorFiscalBase::adicionaLinha() {
    const auto texto = [this](const char* c) {
        return qry->FieldByName(QLatin1String(c)).AsString().trimmed();
    };
    const auto dataHora = [this](const char* c) {
        const db::Field& f = qry->FieldByName(QLatin1String(c));
        // A null date leaves the cell empty instead of showing a made-up one.
        return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    };
    const int status = qry->FieldByName(QStringLiteral("idStatus")).AsInteger();
    Icone icone = Icone::Neutro;
    switch (TipoAtual()) {
    case Tipo::Cupom:
        // These numbers are event types, and rows are events: a coupon with events 1 and 2 adds
        // one to the authorised and one to the cancelled. Other types, such as 7, keep the neutral
        // icon and are not counted.
        if (status == 1 || status == 3) {
            icone = Icone::Autorizado;
            ++qtA;
        } else if (status == 2 || status == 4) {
            icone = Icone::Cancelado;
            ++qtC;
        }
        break;
    case Tipo::NFCe:
    case Tipo::NFeSaida:
        // A situation none of these names is shown as such and counted nowhere.
        switch (status) {
        case 1:
            icone = Icone::Autorizado;
            ++qtA;
            break;
        case 2:
            icone = Icone::Cancelado;
            ++qtC;
            break;
        // 0 also stands for notes with no situation at all, because the queries turn null into 0.
        case 0:
        case 3:
        case 4:
            icone = Icone::Pendente;
            ++qtP;
            break;
        case 5:
            icone = Icone::Rejeitado;
            ++qtR;
            break;
        case 6:
            icone = Icone::Inutilizado;
            ++qtI;
            break;
        default: break;
        }
        break;
    case Tipo::NFeEntrada:
        // For received notes the icon tells whether there is an XML, not the status. A note
        // without one keeps the neutral icon but is still counted, on the other label.
        if (qry->FieldByName(QStringLiteral("flPossuiAnexo")).AsInteger() == 1) {
            icone = Icone::Autorizado;
            ++qtNFComXML;
        } else
            ++qtNFSemXML;
        break;
    }

    // Creating the item with the list as parent appends it, so the rows follow the query's order.
    auto* item = new QTreeWidgetItem(lsvRegistros);
    item->setIcon(cStatus, IconeStatus(icone));
    item->setText(cStatus, texto("nmStatus"));
    // The status cell carries the row's keys as hidden data, so a handler can act on a row without
    // moving the query's cursor. ToolButton5Click reads Id and Status back from here.
    item->setData(cStatus, Papel::Id, qry->FieldByName(QStringLiteral("id")).AsInteger());
    item->setData(cStatus, Papel::Status, status);
    item->setData(cStatus, Papel::Icone, static_cast<int>(icone));
    item->setData(cStatus, Papel::IdNota, texto("dsIDNota"));
    item->setData(cStatus, Papel::Manual, qry->FieldByName(QStringLiteral("flManual")).AsInteger());
    item->setData(cStatus, Papel::Anexo,
                  qry->FieldByName(QStringLiteral("flPossuiAnexo")).AsInteger());
    item->setText(cDataEvento, dataHora("Data"));
    item->setText(cCodigo, texto("cd"));
    item->setText(cChave, texto("ch"));
    item->setData(cChave, Papel::Contabiliza,
                  qry->FieldByName(QStringLiteral("flContabiliza")).AsInteger());
    item->setText(cCFOP, texto("cdCFOP"));
    const Currency valor = qry->FieldByName(QStringLiteral("vlMovimento")).AsCurrency();
    item->setText(cValor, Dinheiro(valor));
    // Stores the exact integer behind the amount. Total rebuilds the Currency with fromRaw, so
    // both ends must use the same raw form.
    item->setData(cValor, Papel::Valor, QVariant::fromValue<qint64>(valor.raw()));
    item->setTextAlignment(cValor, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(cEmitente, texto("nmEmitente"));
    item->setText(cDestinatario, texto("nmDestinatario"));
    item->setText(cDataEmissao, dataHora("dtEmissao"));
    item->setText(cUsuario, texto("NomeEUsuario"));
    if (m_rota == Rota::ENotas) item->setText(cIdNota, texto("dsIDNota"));
}

void TfrmMonitorFiscalBase::mostraContadores() {
    EscreveContador(lblAutorizados, qtA);
    EscreveContador(lblCancelados, qtC);
    EscreveContador(lblPendentes, qtP);
    EscreveContador(lblInutilizadas, qtI);
    EscreveContador(lblRejeitadas, qtR);
    EscreveContador(lblComXML, qtNFComXML);
    EscreveContador(lblSemXML, qtNFSemXML);
}

// Summed from the amounts the rows keep, never read back from their text.
Currency TfrmMonitorFiscalBase::Total() const {
    Currency total;
    for (int i = 0; i < lsvRegistros->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvRegistros->topLevelItem(i);
        // Rows that do not count are shown with their amount but left out: a valid 10.00 and a
        // cancelled 5.00 give a total of 10.00.
        if (it->data(cChave, Papel::Contabiliza).toInt() == 1)
            total = total + Currency::fromRaw(it->data(cValor, Papel::Valor).toLongLong());
    }
    return total;
}

void TfrmMonitorFiscalBase::mostraTotal() {
    lblTotal->setText(QStringLiteral("TOTAL: ") + Dinheiro(Total()));
}

// Goes through the rows from top to bottom, so the result follows the list's order and not the
// order in which they were clicked.
QList<QTreeWidgetItem*> TfrmMonitorFiscalBase::Selecionados() const {
    QList<QTreeWidgetItem*> l;
    for (int i = 0; i < lsvRegistros->topLevelItemCount(); ++i)
        if (lsvRegistros->topLevelItem(i)->isSelected()) l << lsvRegistros->topLevelItem(i);
    return l;
}

namespace {

using report::ColumnKind;
using namespace Qt::StringLiterals;

// The first text of each entry must match a column name in the queries of MontaConsulta. As those
// names are the same for all four kinds, one set of columns serves them all.
const report::Columns ColunasMonitoramento{
        {u"nmStatus"_s, u"Status"_s, ColumnKind::Text},
        {u"Data"_s, u"Data Evento"_s, ColumnKind::DateTime},
        {u"cd"_s, u"Código"_s, ColumnKind::Text},
        {u"ch"_s, u"Chave"_s, ColumnKind::Text},
        {u"cdCFOP"_s, u"CFOP"_s, ColumnKind::Text},
        {u"vlMovimento"_s, u"Valor"_s, ColumnKind::Money},
        {u"nmEmitente"_s, u"Emitente"_s, ColumnKind::Text},
        {u"nmDestinatario"_s, u"Destinatário"_s, ColumnKind::Text},
        {u"NomeEUsuario"_s, u"Usuário"_s, ColumnKind::Text}};
// Relies on dtExtrato and dsFormaPagamento, which the queries supply for all kinds, with an empty
// payment text for the two NF-e ones.
const report::Columns ColunasExtrato{{u"dtExtrato"_s, u"Data"_s, ColumnKind::DateTime},
                                     {u"cd"_s, u"Número"_s, ColumnKind::Text},
                                     {u"vlMovimento"_s, u"Valor"_s, ColumnKind::Money},
                                     {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
                                     {u"dsFormaPagamento"_s, u"Pagamento"_s, ColumnKind::Text}};

} // namespace

// Hands qry itself to the report, so what is printed is the result of the last search and qry must
// still be open. Without a store the heading gets an empty text.
void TfrmMonitorFiscalBase::PreparaRelatorio(report::Report& rep) {
    rep.setDataset(QStringLiteral("Relatorio"), *qry);
    rep.setColumns(QStringLiteral("Relatorio"), ColunasMonitoramento);
    TFiltroRelatorio::Carrega(
            rep, QStringLiteral("MonitoramentoFiscal.fr3"),
            {{QStringLiteral("PERIODO"), TextoPeriodo(chkFiltroData->isChecked(), *Periodo->Le())},
             {QStringLiteral("LOJAVISUALIZA"), Loja ? Loja->nmLoja.toUpper() : QString()},
             {QStringLiteral("Tipo"), cmbDocFiscal->currentText().toUpper()}});
}

// Prints the period without looking at the filter box. tbtExtratoClick makes sure that it is
// ticked before calling this.
void TfrmMonitorFiscalBase::PreparaExtrato(report::Report& rep) {
    rep.setDataset(QStringLiteral("Relatorio"), *qry);
    rep.setColumns(QStringLiteral("Relatorio"), ColunasExtrato);
    const QString periodo = QStringLiteral("Peródio De ") + Periodo->Le()->Texto();
    TFiltroRelatorio::Carrega(rep, QStringLiteral("ExtratoFiscal.fr3"),
                              {{QStringLiteral("Periodo"), periodo.toUpper()},
                               {QStringLiteral("Tipo"), cmbDocFiscal->currentText().toUpper()}});
}

void TfrmMonitorFiscalBase::ToolButton3Click() {
    // The report covers all rows found, so the number of rows is tested and not the selection.
    if (lsvRegistros->topLevelItemCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    report::Report rep;
    PreparaRelatorio(rep);
    rep.showPreview(this);
}

void TfrmMonitorFiscalBase::tbtExtratoClick() {
    if (lsvRegistros->topLevelItemCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"), true);
        lsvRegistros->setFocus();
        return;
    }
    // The statement's heading names a period, so it is refused when the search was not limited to
    // one.
    if (!chkFiltroData->isChecked()) {
        Local->MSG_OK(QStringLiteral("para Gerar o Extrato, Informe o Periodo Desejado!"), true);
        chkFiltroData->setFocus();
        return;
    }
    report::Report rep;
    PreparaExtrato(rep);
    rep.showPreview(this);
}

// Only a coupon the checkout recorded without the manager's confirmation
// (event 7) may go; the database checks the same again, and the right.
void TfrmMonitorFiscalBase::ToolButton5Click() {
    if (!flCupomFiscal) {
        Local->MSG_OK(QStringLiteral("Esta funcionalidade restringe-se a emissões de CFe."));
        return;
    }
    QTreeWidgetItem* item = lsvRegistros->currentItem();
    // In Qt the current row and the selected row are separate: a row can stay current after being
    // deselected. Both are tested so that a row not highlighted is not removed.
    if (!item || !item->isSelected()) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado"), true);
        return;
    }
    // The test uses the event of the chosen row, as stored by adicionaLinha, and not the coupon's
    // other events.
    if (item->data(cStatus, Papel::Status).toInt() != database::StatusEmitidoComErro) {
        Local->MSG_OK(QStringLiteral("Esta emissão foi autorizada e homologada pela SEFAZ-CE."));
        return;
    }
    // Checked before the confirmation, so a user without the right is not asked a question whose
    // answer would not matter.
    if (!Local->PossuiOperacao(database::OperacaoRemoverCupom)) {
        Local->MSG_OK(QStringLiteral("Você não tem permissão para remover cupons fiscais."), true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja remover ?")) != mrYes) return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDfisCupomFiscal"));
    sp.ParamByName(QStringLiteral("@idCupomFiscal")).Value = item->data(cStatus, Papel::Id).toInt();
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ExecProc();
    // A failed removal leaves the list as it is, without a new search.
    if (!sp.Sucesso()) {
        Local->MSG_OK(QStringLiteral("O cupom fiscal não foi removido."), true);
        return;
    }
    // Searches again instead of deleting the row, so that the list, the counters, the total and
    // the query behind the reports stay in agreement.
    Buscar();
}

} // namespace monitor
