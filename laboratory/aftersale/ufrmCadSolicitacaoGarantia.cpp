#include "ufrmCadSolicitacaoGarantia.h"
#include "AbaHistoricoGarantia.h"
#include "AgenteGarantia.h"
#include "ConsultasGarantia.h"
#include "LigacoesSolicitacaoGarantia.h"
#include "ufrmCadStatusSolicitacao.h"
#include "ufrmGerarCreditoGarantia.h"
#include "core/CadastroNecessario.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/ui/DBGrid.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"
#include "sales/ufrmVendaProdutos.h"
#include "ufrmLocalizaProdutoLoja.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString SemFiltro = u"--SEM"_s;
const QString ChaveSolicitacao = u"idSolicitacao"_s;
const QString FormatoData = u"dd/MM/yyyy"_s;
constexpr int TamanhoObservacao = 500;
// The key the check lists keep with each item.
constexpr int PapelChave = Qt::UserRole;

// The dots of the list, one per colour position a status may hold.
const QList<QIcon>& icones() {
    static const QList<QIcon> i = [] {
        QList<QIcon> l;
        for (const TfrmCadStatusSolicitacao::Cor& c : TfrmCadStatusSolicitacao::Cores()) {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(Qt::NoPen);
            g.setBrush(c.cor);
            g.drawEllipse(QRectF(1, 1, 14, 14));
            l << QIcon(p);
        }
        return l;
    }();
    return i;
}

QList<int> marcados(const QListWidget* lista) {
    QList<int> ids;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked) ids << lista->item(i)->data(PapelChave).toInt();
    return ids;
}

QListWidget* novaListaMarcacao(QWidget* pai, const char* nome, const QString& dica) {
    auto* l = NovoCampo<QListWidget>(pai, nome, dica);
    // The ticks side by side, as many columns as the width holds.
    l->setFlow(QListView::LeftToRight);
    l->setWrapping(true);
    l->setResizeMode(QListView::Adjust);
    l->setGridSize(QSize(160, 20));
    l->setMinimumHeight(110);
    return l;
}
} // namespace

TfrmCadSolicitacaoGarantia::TfrmCadSolicitacaoGarantia(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(u"frmCadSolicitacaoGarantia"_s);
    setWindowTitle(u"Cadastro de Solicitação de Garantia"_s);
    SPD.setProcedureName(u"SPDcomSolicitacaoGarantia"_s);
    setTagInclui(garantias::OpRegistrar);
    setTagAltera(garantias::OpAlterarStatus);
    setTagExclui(garantias::OpExcluir);
    // While a request is inserted or edited only its own page shows.
    QtdAbasFixas = 1;
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(u"qryDados"_s);
    qryConsulta = new db::Query(DM->ADOConnection1, this);
    qryConsulta->setObjectName(u"qryConsulta"_s);
    montaLista();
    montaBarra();
    montaDados();
    resize(1000, 640);

    connect(QRY, &db::Query::opened, this, [this] {
        AtualizaTotal();
        AvisaMudancaSolicitacao();
    });
    connect(QRY, &db::Query::closed, this, [this] {
        AtualizaTotal();
        AvisaMudancaSolicitacao();
    });
    connect(QRY, &db::Query::currentChanged, this, [this](int) { AvisaMudancaSolicitacao(); });
    garantias::LigaAnexosEOpcoes(*this);
}

// ------------------------------------------------------------------ list

void TfrmCadSolicitacaoGarantia::montaLista() {
    cmbLocalizaPor->addItems(garantias::TitulosFiltro());
    auto* lista = qobject_cast<QVBoxLayout*>(tbsLista->layout());
    auto* pnlFiltroDois = new QFrame(tbsLista);
    pnlFiltroDois->setObjectName(u"pnlFiltroDois"_s);
    auto* barra = new QHBoxLayout(pnlFiltroDois);
    barra->setContentsMargins(4, 0, 4, 4);
    cbbFiltroDois = new QComboBox(pnlFiltroDois);
    cbbFiltroDois->setObjectName(u"cbbFiltroDois"_s);
    cbbFiltroDois->addItem(SemFiltro);
    cbbFiltroDois->addItems(garantias::TitulosFiltro());
    EdtTextoLocalizaDois = new QLineEdit(pnlFiltroDois);
    EdtTextoLocalizaDois->setObjectName(u"EdtTextoLocalizaDois"_s);
    EdtTextoLocalizaDois->setProperty("EnterAsTab", false);
    barra->addWidget(new QLabel(u"Localizar por:"_s, pnlFiltroDois));
    barra->addWidget(cbbFiltroDois);
    barra->addWidget(new QLabel(u"Informação a ser pesquisada:"_s, pnlFiltroDois));
    barra->addWidget(EdtTextoLocalizaDois, 1);
    lista->insertWidget(lista->indexOf(PNL) + 1, pnlFiltroDois);

    pnlTotal = new QLabel(tbsLista);
    pnlTotal->setObjectName(u"pnlTotal"_s);
    pnlTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrito = pnlTotal->font();
    negrito.setBold(true);
    pnlTotal->setFont(negrito);
    lista->insertWidget(lista->indexOf(dbg) + 1, pnlTotal);

    // The dot of the row's status, drawn in the column without field.
    dbg->datasetModel()->decorator = [this](int linha, int coluna, int papel) -> QVariant {
        if (coluna >= 0 || papel != Qt::DecorationRole) return {};
        const int c = QRY->fieldIndex(u"dsCor"_s);
        if (c < 0) return {};
        const int cor = QRY->value(linha, c).toInt();
        return cor >= 0 && cor < icones().size() ? QVariant(icones()[cor]) : QVariant();
    };
    Liga(EdtTextoLocalizaDois, &QLineEdit::returnPressed, &TfrmCadSolicitacaoGarantia::btnLocalizaClick);
}

void TfrmCadSolicitacaoGarantia::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    cmbLocalizaPor->setCurrentIndex(garantias::FiltroStatus);
}

void TfrmCadSolicitacaoGarantia::MontaQry(bool PreencherCampos) {
    QList<garantias::CriterioLista> criterios;
    if (Op == TOperacao::l) {
        criterios << garantias::CriterioLista{cmbLocalizaPor->currentIndex(), EdtTextoLocaliza->text()};
        if (cbbFiltroDois->currentIndex() > 0)
            criterios << garantias::CriterioLista{cbbFiltroDois->currentIndex() - 1, EdtTextoLocalizaDois->text()};
    }
    const std::optional<int> so = FiltraPelaChave(PreencherCampos) ? std::optional<int>(ChaveID) : std::nullopt;
    garantias::MontaLista(*QRY, Local->idUsuario, so, criterios);
}

void TfrmCadSolicitacaoGarantia::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QString(), QString(), 20, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"cdSolicitacao"_s, u"Nº"_s, 30, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmTipoSolicitacao"_s, u"Tipo"_s, 120, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmLoja"_s, u"Loja"_s, 150, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dtRegistro"_s, u"Registro"_s, 70, taLeftJustify, dbg, 2);
    TGeral::AdicionaColuna(u"Produto"_s, u"Produto"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dsStatus"_s, u"Status"_s, 80, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmPessoa"_s, u"Cliente"_s, 160, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"NomeEUsuario"_s, u"Usuário"_s, 150, taLeftJustify, dbg, 0);
}

void TfrmCadSolicitacaoGarantia::AtualizaTotal() {
    pnlTotal->setText(u"Total Garantias: "_s + QString::number(QRY->Active() ? QRY->RecordCount() : 0));
}

int TfrmCadSolicitacaoGarantia::SolicitacaoAtual() const {
    if (!TemRegistros() || QRY->currentRow() < 0) return 0;
    return QRY->FieldByName(ChaveSolicitacao).AsInteger();
}

void TfrmCadSolicitacaoGarantia::AvisaMudancaSolicitacao() {
    const int atual = SolicitacaoAtual();
    if (atual == m_solicitacaoAvisada) return;
    m_solicitacaoAvisada = atual;
    emit SolicitacaoAtualMudou(atual);
}

void TfrmCadSolicitacaoGarantia::tbsListaShow() {
    cmbLocalizaPor->setCurrentIndex(garantias::FiltroStatus);
    TfrmCad_SPMestreDetalhe::tbsListaShow();
}

void TfrmCadSolicitacaoGarantia::btnLocalizaClick() {
    if (cbbFiltroDois->currentIndex() > 0 && EdtTextoLocalizaDois->text().trimmed().isEmpty()) {
        Local->MSG_OK(u"Selecione um Segundo Filtro! Informe o que Deseja ser Pesquisado."_s);
        EdtTextoLocalizaDois->setFocus();
        return;
    }
    TfrmCad_SPMestreDetalhe::btnLocalizaClick();
}

// --------------------------------------------------------------- toolbar

void TfrmCadSolicitacaoGarantia::montaBarra() {
    tbOpcoes = NovoBotaoBarra(ToolBar1, "tbOpcoes", u"Opções"_s);
    tbOpcoes->setPopupMode(QToolButton::InstantPopup);
    mnuOpcoes = new QMenu(tbOpcoes);
    mnuOpcoes->setObjectName(u"mnuOpcoes"_s);
    tbOpcoes->setMenu(mnuOpcoes);
    auto acao = [this](const char* nome, const QString& texto, int operacao, void (TfrmCadSolicitacaoGarantia::*metodo)()) {
        QAction* a = mnuOpcoes->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        if (operacao != 0) a->setProperty("Tag", operacao);
        Liga(a, &QAction::triggered, metodo);
        return a;
    };
    AbrirVenda1 = acao("AbrirVenda1", u"Abrir Venda"_s, 0, &TfrmCadSolicitacaoGarantia::AbrirVenda1Click);
    GerarCrditodeVenda1 = acao("GerarCrditodeVenda1", u"Gerar Crédito de Venda"_s, garantias::OpGerarCredito,
                               &TfrmCadSolicitacaoGarantia::GerarCrditodeVenda1Click);
    CancelarCrditodeVenda1 = acao("CancelarCrditodeVenda1", u"Cancelar Crédito de Venda"_s, garantias::OpCancelarCredito,
                                  &TfrmCadSolicitacaoGarantia::CancelarCrditodeVenda1Click);

    tbDesativar = NovoBotaoBarra(ToolBar1, "tbDesativar", u"Desativar"_s);
    tbDesativar->setToolTip(u"Ao Clicar irá desativar a Solicitação"_s);
    tbDesativar->setProperty("Tag", garantias::OpDesativar);
    tbgFinalizar = NovoBotaoBarra(ToolBar1, "tbgFinalizar", u"Finalizar"_s);
    tbgFinalizar->setProperty("Tag", garantias::OpFinalizar);
    Liga(tbDesativar, &QToolButton::clicked, &TfrmCadSolicitacaoGarantia::tbDesativarClick);
    Liga(tbgFinalizar, &QToolButton::clicked, &TfrmCadSolicitacaoGarantia::tbgFinalizarClick);
}

void TfrmCadSolicitacaoGarantia::MostraBotoesStatus(bool visiveis) {
    // A button on a toolbar shows and hides through its action.
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        if (w == tbDesativar || w == tbgFinalizar) a->setVisible(visiveis);
    }
}

// ------------------------------------------------------------ data tab

void TfrmCadSolicitacaoGarantia::montaDados() {
    pgcDados->setTabText(0, u"Dados"_s);
    tbsAnexos = new QWidget;
    tbsAnexos->setObjectName(u"tbsAnexos"_s);
    pgcDados->addTab(tbsAnexos, u"Anexos"_s);
    tbsHistorico = new TAbaHistoricoGarantia(this);
    pgcDados->addTab(tbsHistorico, u"Histórico"_s);
    // The notes are read each time their page is shown.
    Liga(pgcDados, &QTabWidget::currentChanged, [this](int i) {
        if (pgcDados->widget(i) == tbsHistorico) tbsHistorico->Monta(SolicitacaoAtual());
    });

    QWidget* p = tbsPrincipal;
    auto* lay = new QVBoxLayout(p);
    auto* gbSolicitacao = new QGroupBox(u"DADOS DA SOLICITAÇÃO"_s, p);
    auto* g1 = new QGridLayout(gbSolicitacao);
    edtDataSolicitacao = NovoEditLeitura(gbSolicitacao, "edtDataSolicitacao", u"Data"_s, 16);
    edtNnSolicitacao = NovoEditLeitura(gbSolicitacao, "edtNnSolicitacao", u"Nº Solicitação"_s, 10);
    cmbStatus = NovoCombo(gbSolicitacao, "cmbStatus", u"Status"_s);
    cmbTipo = NovoCombo(gbSolicitacao, "cmbTipo", u"Tipo"_s);
    cbbTipoOcorrencia = NovoCombo(gbSolicitacao, "cbbTipoOcorrencia", u"Tipo Ocorrência"_s);
    lblTipoOcorrencia = new QLabel(u"Tipo Ocorrência"_s, gbSolicitacao);
    lblTipoOcorrencia->setObjectName(u"lblTipoOcorrencia"_s);
    Celula(g1, 0, 0, u"Data:"_s, edtDataSolicitacao);
    Celula(g1, 0, 1, u"Nº Solicitação:"_s, edtNnSolicitacao);
    Celula(g1, 0, 2, u"Status:"_s, cmbStatus);
    Celula(g1, 0, 3, u"Tipo:"_s, cmbTipo);
    g1->addWidget(lblTipoOcorrencia, 0, 4);
    g1->addWidget(cbbTipoOcorrencia, 1, 4);
    lay->addWidget(gbSolicitacao);

    auto* gbProduto = new QGroupBox(u"INFORMAÇÕES DO PRODUTO"_s, p);
    auto* g2 = new QGridLayout(gbProduto);
    lblCodigo = new QLabel(u"Cód. Venda:"_s, gbProduto);
    lblCodigo->setObjectName(u"lblCodigo"_s);
    edtCodigoVenda = NovoEdit(gbProduto, "edtCodigoVenda", u"Cód Venda"_s, 20);
    edtCodigoVenda->setProperty("EnterAsTab", false);
    MaiusculasAoDigitar(edtCodigoVenda);
    edtCodigoVendaLeftButton = edtCodigoVenda->addAction(style()->standardIcon(QStyle::SP_FileIcon), QLineEdit::LeadingPosition);
    edtCodigoVendaLeftButton->setObjectName(u"edtCodigoVendaLeftButton"_s);
    edtCodigoVendaLeftButton->setToolTip(u"Clique Aqui para Abrir o cadastro da venda"_s);
    edtCodigoVendaRightButton =
        edtCodigoVenda->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    edtCodigoVendaRightButton->setObjectName(u"edtCodigoVendaRightButton"_s);
    edtCodigoVendaRightButton->setToolTip(u"Clique aqui para buscar"_s);
    lblNome = new QLabel(u"Cliente:"_s, gbProduto);
    lblNome->setObjectName(u"lblNome"_s);
    edtNome = NovoEditLeitura(gbProduto, "edtNome", u"Cliente"_s);
    cmbProduto = NovoCombo(gbProduto, "cmbProduto", u"Produto"_s);
    lblRazaoInformada = new QLabel(u"Loja"_s, gbProduto);
    lblRazaoInformada->setObjectName(u"lblRazaoInformada"_s);
    edtLoja = NovoEditLeitura(gbProduto, "edtLoja", u"Loja"_s);
    edtLoja->setMaxLength(250);
    chkPartesOculos = novaListaMarcacao(gbProduto, "chkPartesOculos", u"Parte do Óculos"_s);
    chkTiposAvarias = novaListaMarcacao(gbProduto, "chkTiposAvarias", u"Avaria do Óculos"_s);
    mmoObservacao = NovoCampo<QPlainTextEdit>(gbProduto, "mmoObservacao", u"Observação da Loja"_s);
    mmoObservacao->setTabChangesFocus(true);
    LimitaTexto(mmoObservacao, TamanhoObservacao);
    mmoObservacaoGarantia = NovoCampo<QPlainTextEdit>(gbProduto, "mmoObservacaoGarantia", u"Observação da Garantia"_s);
    mmoObservacaoGarantia->setTabChangesFocus(true);
    LimitaTexto(mmoObservacaoGarantia, TamanhoObservacao);
    g2->addWidget(lblCodigo, 0, 0);
    g2->addWidget(edtCodigoVenda, 1, 0);
    g2->addWidget(lblNome, 0, 1);
    g2->addWidget(edtNome, 1, 1);
    g2->addWidget(lblRazaoInformada, 0, 2);
    g2->addWidget(edtLoja, 1, 2);
    Celula(g2, 2, 0, u"Produto:"_s, cmbProduto, 3);
    Celula(g2, 4, 0, u"Parte do Óculos:"_s, chkPartesOculos);
    Celula(g2, 4, 1, u"Avaria do Óculos:"_s, chkTiposAvarias, 2);
    Celula(g2, 6, 0, u"Observação da Loja:"_s, mmoObservacao);
    Celula(g2, 6, 1, u"Observação da Garantia:"_s, mmoObservacaoGarantia, 2);
    lay->addWidget(gbProduto, 1);

    Liga(cmbTipo, &QComboBox::currentIndexChanged, &TfrmCadSolicitacaoGarantia::cmbTipoChange);
    Liga(edtCodigoVenda, &QLineEdit::returnPressed, &TfrmCadSolicitacaoGarantia::edtCodigoVendaEnter);
    Liga(edtCodigoVendaLeftButton, &QAction::triggered, &TfrmCadSolicitacaoGarantia::edtCodigoVendaLeftButtonClick);
    Liga(edtCodigoVendaRightButton, &QAction::triggered, &TfrmCadSolicitacaoGarantia::edtCodigoVendaRightButtonClick);
}

void TfrmCadSolicitacaoGarantia::RetornaDados() {
    MontaComboSQL(qryDados, u"SELECT idTipoSolicitacao, nmTipoSolicitacao FROM comTipoSolicitacaoGarantia ORDER BY idTipoSolicitacao"_s,
                  QString(), u"idTipoSolicitacao"_s, u"nmTipoSolicitacao"_s, cmbTipo);
    MontaComboSQL(qryDados, u"SELECT idStatusSolicitacao AS idStatus, dsStatus FROM comStatusSolicitacaoGarantia ORDER BY dsStatus"_s,
                  QString(), u"idStatus"_s, u"dsStatus"_s, cmbStatus);
    MontaChecklists(false);
}

void TfrmCadSolicitacaoGarantia::MontaChecklists(bool comMarcas) {
    const bool marca = comMarcas && ChaveID > 0;
    struct Lista {
        QListWidget* lista;
        QString tabela, chave, texto, tabelaMarcas;
    };
    const Lista listas[] = {
        {chkPartesOculos, u"comParteOculos"_s, u"idParte"_s, u"dsParte"_s, u"comSolicitacaoParteOculos"_s},
        {chkTiposAvarias, u"comAvaria"_s, u"idAvaria"_s, u"dsAvaria"_s, u"comSolicitacaoAvaria"_s},
    };
    for (const Lista& l : listas) {
        qryDados->Close();
        qryDados->Parameters.Clear();
        qryDados->SQL.setText(u"SELECT %1, %2 FROM %3 ORDER BY %2"_s.arg(l.chave, l.texto, l.tabela));
        Local->MontaCheckListBox(l.chave, l.texto, l.lista, qryDados);
        if (marca) MarcaItens(l.lista, u"SELECT %1 FROM %2 WHERE idSolicitacao = :s"_s.arg(l.chave, l.tabelaMarcas), l.chave);
    }
}

void TfrmCadSolicitacaoGarantia::MarcaItens(QListWidget* lista, const QString& sql, const QString& coluna) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(sql);
    qryDados->ParamByName(u"s"_s).Value = ChaveID;
    Local->AbreConexao(*qryDados);
    QList<int> ids;
    for (qryDados->First(); !qryDados->Eof(); qryDados->Next()) ids << qryDados->FieldByName(coluna).AsInteger();
    qryDados->Close();
    for (int i = 0; i < lista->count(); ++i)
        if (ids.contains(lista->item(i)->data(PapelChave).toInt())) lista->item(i)->setCheckState(Qt::Checked);
}

void TfrmCadSolicitacaoGarantia::MontaOcorrencias() {
    MontaComboSQL(qryDados,
                  u"SELECT idTipoOcorrencia, nmTipoOcorrencia FROM tbgTipoOcorrencia "
                  "WHERE flDesativada = 0 AND flGeraGarantia = 1 ORDER BY nmTipoOcorrencia"_s,
                  u"--SELECIONE UM TIPO"_s, u"idTipoOcorrencia"_s, u"nmTipoOcorrencia"_s, cbbTipoOcorrencia);
}

bool TfrmCadSolicitacaoGarantia::TipoVenda() const { return TGeral::ChaveComboBox(cmbTipo) == garantias::TipoSolicitacaoVenda; }

void TfrmCadSolicitacaoGarantia::cmbTipoChange() {
    const bool venda = TipoVenda();
    lblCodigo->setText(venda ? u"Cód. Venda:"_s : u"Cód. Prod:"_s);
    lblNome->setText(venda ? u"Cliente:"_s : u"Informação da Nota:"_s);
    edtCodigoVendaLeftButton->setVisible(venda);
    lblRazaoInformada->setVisible(!venda);
    ReiniciaCampos();
}

void TfrmCadSolicitacaoGarantia::ReiniciaCampos() {
    if (Op == TOperacao::i) {
        cmbStatus->setEnabled(false);
        TGeral::LocalizaItemComboBox(cmbStatus, garantias::StatusNova);
        edtCodigoVenda->clear();
        edtNome->clear();
        cmbProduto->clear();
        idVenda = 0;
        idNota = 0;
        m_codigoConsultado.clear();
    } else if (Op == TOperacao::u) {
        cmbStatus->setEnabled(Local->PossuiOperacao(garantias::OpAlterarStatus));
    }
}

void TfrmCadSolicitacaoGarantia::tbsDadosShow() {
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    ReiniciaCampos();
}

void TfrmCadSolicitacaoGarantia::SetFields() {
    const auto campo = [this](const QString& nome) { return QRY->FieldByName(nome); };
    ChaveID = campo(ChaveSolicitacao).AsInteger();
    idVenda = campo(u"idVenda"_s).AsInteger();
    idNota = campo(u"idNota"_s).AsInteger();
    idLoja = campo(u"idLoja"_s).AsInteger();
    idProduto = campo(u"idProduto"_s).AsInteger();
    chNota = campo(u"chNota"_s).AsString().trimmed();
    edtLoja->setText(campo(u"nmLoja"_s).AsString().trimmed());
    edtNnSolicitacao->setText(campo(u"cdSolicitacao"_s).AsString().trimmed());
    edtDataSolicitacao->setText(campo(u"dtRegistro"_s).AsDateTime().toString(u"dd/MM/yyyy hh:mm"_s));
    idStatusAnterior = campo(u"idStatusSolicitacao"_s).AsInteger();
    nmStatusAnterior = campo(u"dsStatus"_s).AsString().trimmed();
    TGeral::LocalizaItemComboBox(cmbStatus, idStatusAnterior);
    TGeral::LocalizaItemComboBox(cmbTipo, campo(u"idTipoSolicitacao"_s).AsInteger());
    cmbTipoChange();
    edtCodigoVenda->setText(campo(u"Codigo"_s).AsString().trimmed());
    mmoObservacao->setPlainText(campo(u"dsObservacao"_s).AsString());
    mmoObservacaoGarantia->setPlainText(campo(u"dsObservacaoGarantia"_s).AsString());
    const QString cdVenda = campo(u"cdVenda"_s).AsString().trimmed();
    const QString cdProduto = campo(u"cdProduto"_s).AsString().trimmed();
    if (TipoVenda()) ConsultaVenda(cdVenda);
    else ConsultaProduto(cdProduto);
    TGeral::LocalizaItemComboBox(cmbProduto, idProduto);
    MontaChecklists(true);
    lblTipoOcorrencia->hide();
    cbbTipoOcorrencia->hide();
}

void TfrmCadSolicitacaoGarantia::Foco() {
    if (cmbTipo->isEnabled()) cmbTipo->setFocus();
}

// One row per product found; the first row brings the sale, invoice and store.
static void preencheConsulta(TfrmCadSolicitacaoGarantia* f, db::Query* q) {
    f->edtCodigoVenda->setText(q->FieldByName(u"COD"_s).AsString().trimmed());
    f->edtNome->setText(q->FieldByName(u"nmPessoa"_s).AsString().trimmed());
    f->idVenda = q->FieldByName(u"idVenda"_s).AsInteger();
    f->idNota = q->FieldByName(u"idNota"_s).AsInteger();
    f->idLoja = q->FieldByName(u"idLoja"_s).AsInteger();
    f->edtLoja->setText(q->FieldByName(u"nmLoja"_s).AsString().trimmed());
    Local->MontaComboBox(QString(), u"idProduto"_s, u"dsProduto"_s, f->cmbProduto, q);
}

void TfrmCadSolicitacaoGarantia::ConsultaVenda(const QString& cdVenda) {
    garantias::ConsultaVenda(*qryConsulta, Local->idUsuario, cdVenda, idProduto);
    MostraConsulta(cdVenda);
}

void TfrmCadSolicitacaoGarantia::ConsultaProduto(const QString& cdProduto) {
    garantias::ConsultaProduto(*qryConsulta, Local->idUsuario, cdProduto, idLoja, idNota);
    MostraConsulta(cdProduto);
}

// Both look-ups answer in the same shape; the code is remembered so a code
// typed over it is searched again before it is used.
void TfrmCadSolicitacaoGarantia::MostraConsulta(const QString& codigo) {
    Local->AbreConexao(*qryConsulta);
    idVenda = 0;
    idNota = 0;
    m_codigoConsultado = codigo.trimmed();
    if (qryConsulta->IsEmpty()) {
        cmbProduto->clear();
        Local->MSG_OK(u"Nenhum registro localizado!"_s);
        edtCodigoVenda->setFocus();
        return;
    }
    preencheConsulta(this, qryConsulta);
    m_codigoConsultado = edtCodigoVenda->text();
}

void TfrmCadSolicitacaoGarantia::edtCodigoVendaEnter() {
    if (TipoVenda()) ConsultaVenda(edtCodigoVenda->text().trimmed());
    else edtCodigoVendaRightButtonClick();
}

void TfrmCadSolicitacaoGarantia::edtCodigoVendaRightButtonClick() {
    if (TipoVenda()) {
        TfrmLocalizaVendaDuplicata f;
        f.flSoVenda = true;
        f.flTodasAsVenda = true;
        if (Local->ShowModal(f) == mrOk) ConsultaVenda(QString::number(f.ChaveCD));
        return;
    }
    // Only products of the user's stores.
    TfrmLocalizaProdutoLoja f;
    f.flSolicitacaoGarantia = true;
    const QString texto = edtCodigoVenda->text().trimmed();
    if (!texto.isEmpty()) {
        f.edtBuscarPor->setText(texto);
        f.MontaLista();
    }
    if (Local->ShowModal(f) != mrOk || !f.qry->Active() || f.qry->IsEmpty()) return;
    idLoja = f.qry->FieldByName(u"idLoja"_s).AsInteger();
    ConsultaProduto(f.qry->FieldByName(u"cdProduto"_s).AsString().trimmed());
}

void TfrmCadSolicitacaoGarantia::edtCodigoVendaLeftButtonClick() {
    const QString codigo = TGeral::RetornaNumeros(edtCodigoVenda->text());
    if (codigo.isEmpty()) {
        Local->MSG_OK(u"Informe a Venda antes de abrir a mesma"_s);
        edtCodigoVenda->setFocus();
        return;
    }
    AbreVenda(codigo);
}

void TfrmCadSolicitacaoGarantia::AbreVenda(const QString& cdVenda) {
    auto* venda = new TfrmVendaProdutos;
    Local->MostraFormulario(venda);
    venda->cmbLocalizaPor->setCurrentIndex(0);
    venda->EdtTextoLocaliza->setText(cdVenda);
    venda->btnLocalizaClick();
}

void TfrmCadSolicitacaoGarantia::AbrirVenda1Click() {
    if (!TemRegistros() || QRY->FieldByName(u"cdVenda"_s).IsNull()) {
        Local->MSG_OK(u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s, true);
        return;
    }
    AbreVenda(QRY->FieldByName(u"cdVenda"_s).AsString().trimmed());
}

// ---------------------------------------------------------------- saving

void TfrmCadSolicitacaoGarantia::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    if (Op != TOperacao::i) return;
    ChaveID = 0;
    idLoja = Local->idLoja;
    idProduto = 0;
    chNota.clear();
    edtLoja->clear();
    edtDataSolicitacao->setText(Local->dtServidor.date().toString(FormatoData));
    MontaChecklists(false);
    ReiniciaCampos();
    MostraBotoesStatus(false);
    lblTipoOcorrencia->show();
    cbbTipoOcorrencia->show();
    MontaOcorrencias();
    OfereceCadastrosFaltantes();
    Foco();
}

// What a new request needs that a new shop may still lack, said before
// anything is typed; one registered over the form counts at once.
void TfrmCadSolicitacaoGarantia::OfereceCadastrosFaltantes() {
    using cadastros::Abertura;
    if (cbbTipoOcorrencia->count() <= 1 &&
        cadastros::OfereceCadastro(u"Nenhum tipo de ocorrência marcado para garantia está cadastrado: toda solicitação nova "
                                   "registra uma ocorrência de um desses tipos."_s,
                                   u"TfrmCadTipoOcorrencia"_s, Abertura::Modal))
        MontaOcorrencias();
    const struct {
        QListWidget* lista;
        QString falta, classe;
    } listas[] = {
        {chkPartesOculos, u"Nenhuma parte de óculos está cadastrada: uma solicitação de venda marca ao menos uma."_s, u"TfrmCadPartesOculos"_s},
        {chkTiposAvarias, u"Nenhum tipo de avaria está cadastrado: uma solicitação de venda marca ao menos um."_s, u"TfrmCadAvaria"_s},
    };
    for (const auto& l : listas)
        if (l.lista->count() == 0 && cadastros::OfereceCadastro(l.falta, l.classe, Abertura::Modal)) MontaChecklists(false);
}

void TfrmCadSolicitacaoGarantia::tbtAlteraClick() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"flFinaliza"_s).AsInteger() != 0) {
        Local->MSG_OK(u"Não é possível alterar uma solicitação finalizada."_s);
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    if (Op == TOperacao::u) MostraBotoesStatus(true);
}

void TfrmCadSolicitacaoGarantia::tbtCancelaClick() {
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
    MostraBotoesStatus(true);
}

bool TfrmCadSolicitacaoGarantia::ValidaGravacao() {
    const QString codigo = edtCodigoVenda->text().trimmed();
    if (codigo.isEmpty()) return Recusa(u"Selecione uma venda."_s, edtCodigoVenda);
    // A code typed but never looked up is looked up now, so what is saved is what is shown.
    if (codigo != m_codigoConsultado) {
        if (TipoVenda()) ConsultaVenda(codigo);
        else ConsultaProduto(codigo);
        if (cmbProduto->count() == 0) return false;
    }
    if (TipoVenda() && marcados(chkPartesOculos).isEmpty()) return Recusa(u"Selecione a(s) parte(s) do óculos."_s, chkPartesOculos);
    if (TipoVenda() && marcados(chkTiposAvarias).isEmpty()) return Recusa(u"Selecione a(s) avaria(s) do óculos."_s, chkTiposAvarias);
    if (Op == TOperacao::i && TGeral::ChaveComboBox(cbbTipoOcorrencia) <= 0)
        return Recusa(u"Selecione o Tipo de Ocorrência"_s, cbbTipoOcorrencia);
    // The occurrence a new request records needs a description.
    if (Op == TOperacao::i && mmoObservacao->toPlainText().trimmed().isEmpty())
        return Recusa(u"Informe a Observação da Loja."_s, mmoObservacao);
    return true;
}

garantias::Dados TfrmCadSolicitacaoGarantia::DadosDaTela() const {
    garantias::Dados d;
    d.idTipoSolicitacao = TGeral::ChaveComboBox(cmbTipo);
    d.idVenda = idVenda;
    d.idNota = idNota;
    d.idProduto = TGeral::ChaveComboBox(cmbProduto);
    d.idLoja = idLoja;
    d.dsObservacao = mmoObservacao->toPlainText();
    d.dsObservacaoGarantia = mmoObservacaoGarantia->toPlainText();
    d.partes = marcados(chkPartesOculos);
    d.avarias = marcados(chkTiposAvarias);
    return d;
}

void TfrmCadSolicitacaoGarantia::tbtGravaClick() {
    if (Op != TOperacao::i && Op != TOperacao::u) return;
    if (!AutorizaEscrita(Op) || !ValidaGravacao()) return;
    garantias::Resultado r;
    try {
        if (Op == TOperacao::i) {
            QDate dia = QDate::fromString(edtDataSolicitacao->text().left(10), FormatoData);
            if (!dia.isValid()) dia = Local->DataServidor().date();
            r = garantias::Registra(*DM->ADOConnection1, garantias::AgenteLogado(), DadosDaTela(), {TGeral::ChaveComboBox(cbbTipoOcorrencia), dia});
        } else {
            r = garantias::Altera(*DM->ADOConnection1, garantias::AgenteLogado(), ChaveID, DadosDaTela(), TGeral::ChaveComboBox(cmbStatus));
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Local->MSG_OK(u"Erro ao gravar solicitação."_s + u'\n' + ivelo::exceptionMessage(e), true);
        return;
    }
    // Refused: nothing was written and the request stays as the user left it.
    if (!r.ok) {
        Local->MSG_OK(r.mensagem, true);
        return;
    }
    ChaveID = r.idSolicitacao;
    ReabreLista(true);
    Op = TOperacao::b;
    RecarregaLinhas();
    AjustaAbasAposGravar();
    TfrmCad::tbtGravaClick();
    MostraBotoesStatus(true);
}

void TfrmCadSolicitacaoGarantia::SetDelete() { SPD.ParamByName(u"@idSolicitacao"_s).Value = ChaveID; }

// -------------------------------------------------------- status actions

void TfrmCadSolicitacaoGarantia::RecarregaAposAcao() {
    Operacao(TOperacao::b);
    PGC->setCurrentWidget(tbsLista);
    LayoutNavegacao();
    ReabreLista(false);
    RecarregaLinhas();
}

void TfrmCadSolicitacaoGarantia::tbgFinalizarClick() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"idStatusSolicitacao"_s).AsInteger() != garantias::StatusEnviadaLoja) {
        Local->MSG_OK(u"Somente Garantias com Status Enviado a Loja Pode Ser Finalizado!"_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Deseja finalizar a solicitação ?"_s) != mrYes) return;
    const garantias::Resultado r = garantias::Finaliza(*DM->ADOConnection1, garantias::AgenteLogado(), SolicitacaoAtual());
    if (!r.ok) {
        Local->MSG_OK(r.mensagem, true);
        return;
    }
    RecarregaAposAcao();
    Local->MSG_OK(u"Solicitação finalizada com sucesso!"_s);
}

void TfrmCadSolicitacaoGarantia::tbDesativarClick() {
    if (!ExigeRegistro()) return;
    const int id = SolicitacaoAtual();
    TfrmMensagemJustificativa j;
    j.setWindowTitle(u"Desativar Solicitação Garantia"_s);
    j.lblTitulo->setText(u"Justificativa:"_s);
    // The justification becomes the request's note.
    LimitaTexto(j.mmoMsg, garantias::TamanhoNota);
    if (Local->ShowModal(j) != mrOk) return;
    if (Local->MSG_SIM_NAO(u"Deseja Desativar a solicitação ?"_s) != mrYes) return;
    const garantias::Resultado r = garantias::Desativa(*DM->ADOConnection1, garantias::AgenteLogado(), id, j.msg);
    if (!r.ok) {
        Local->MSG_OK(r.mensagem, true);
        return;
    }
    RecarregaAposAcao();
    Local->MSG_OK(u"Solicitação Desativada com sucesso!"_s);
}

// --------------------------------------------------------- sale credit

void TfrmCadSolicitacaoGarantia::GerarCrditodeVenda1Click() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"cdVenda"_s).IsNull()) {
        Local->MSG_OK(u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s, true);
        return;
    }
    if (!QRY->FieldByName(u"vlCredito"_s).IsNull()) {
        Local->MSG_OK(u"A venda Selecionada Já possui um Crédito Cadastrado!"_s, true);
        return;
    }
    const int id = SolicitacaoAtual();
    TfrmGerarCreditoGarantia f;
    f.Limites = garantias::Limites(*DM->ADOConnection1, id);
    if (Local->ShowModal(f) != mrOk) return;
    // The sale is read again where the credit is written: a credit given
    // since this list was read is refused there, not overwritten.
    const garantias::Resultado r = garantias::GeraCredito(*DM->ADOConnection1, garantias::AgenteLogado(), id, f.Valor(), f.Descricao(), Local->nmLogin);
    if (!r.ok) {
        Local->MSG_OK(u"Erro ao Gerar o Crédito"_s + u'\n' + r.mensagem.trimmed(), true);
        return;
    }
    Local->MSG_OK(u"Crédito Cadastrado com Sucesso"_s);
}

void TfrmCadSolicitacaoGarantia::CancelarCrditodeVenda1Click() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"cdVenda"_s).IsNull()) {
        Local->MSG_OK(u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s);
        return;
    }
    if (QRY->FieldByName(u"vlCredito"_s).IsNull()) {
        Local->MSG_OK(u"A venda Selecionada NÃO possui um Crédito Cadastrado!"_s);
        return;
    }
    const garantias::Resultado r = garantias::CancelaCredito(*DM->ADOConnection1, garantias::AgenteLogado(), SolicitacaoAtual(), Local->nmLogin);
    if (!r.ok) {
        Local->MSG_OK(u"Erro ao Cancelar o Crédito"_s + u'\n' + r.mensagem, true);
        return;
    }
    Local->MSG_OK(u"Crédito Cancelado com Sucesso"_s);
}
