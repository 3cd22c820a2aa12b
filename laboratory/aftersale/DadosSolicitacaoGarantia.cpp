/*
 * Builds the warranty request page, fills it from a stored request or for a new one, looks up the
 * sale or product behind the typed code, and reads the widgets back for a save. MontaListas has to
 * fill the type and status combos before Mostra or IniciaInclusao selects in them. Both look-ups
 * prepare qryConsulta and end in MostraConsulta, which renews the ids, the product combo and
 * m_codigoConsultado. Valida compares the typed code with the remembered one, and DadosDaTela
 * joins the ids to what the widgets hold. The list queries take turns on qryDados.
 */
#include "DadosSolicitacaoGarantia.h"
#include "ConsultasGarantia.h"
#include "ufrmLocalizaProdutoLoja.h"
#include "core/CadastroNecessario.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmCad.h"
#include "platform/db/Query.h"
#include "platform/ui/EnterAsTab.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"
#include "sales/ufrmVendaProdutos.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Used both to write the date of a new request and to read it back in OcorrenciaDaTela, so the two
// must keep the same pattern.
const QString FormatoData = u"dd/MM/yyyy"_s;
constexpr int TamanhoObservacao = 500;
// The key the check lists keep with each item.
constexpr int PapelChave = Qt::UserRole;

// Returns the keys of the ticked items in list order. An empty result means nothing is ticked,
// which Valida refuses for a sale.
QList<int> marcados(const QListWidget* lista) {
    QList<int> ids;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            ids << lista->item(i)->data(PapelChave).toInt();
    return ids;
}

QListWidget* novaListaMarcacao(QWidget* pai, const char* nome, const QString& dica) {
    auto* l = NovoCampo<QListWidget>(pai, nome, dica);
    // The ticks side by side, as many columns as the width holds.
    l->setFlow(QListView::LeftToRight);
    l->setWrapping(true);
    // Adjust lays the items out again whenever the list is resized; without it the columns would
    // stay as first computed.
    l->setResizeMode(QListView::Adjust);
    l->setGridSize(QSize(160, 20));
    l->setMinimumHeight(110);
    return l;
}

// Returns false so that Valida can show the message and refuse the save in a single return
// statement.
bool recusaDados(const QString& mensagem, QWidget* controle) {
    RecusaCampo(mensagem, controle);
    return false;
}
} // namespace

// The layout must exist before the two monta calls, which add their group boxes to layout(), and
// liga comes last because it connects widgets those calls create. The queries have the page as
// parent and go with it.
TDadosSolicitacaoGarantia::TDadosSolicitacaoGarantia(TfrmCad& form, QWidget* parent)
    : QWidget(parent), m_form(form) {
    setObjectName(u"fraDados"_s);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(u"qryDados"_s);
    qryConsulta = new db::Query(DM->ADOConnection1, this);
    qryConsulta->setObjectName(u"qryConsulta"_s);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    montaSolicitacao();
    montaProduto();
    liga();
}

void TDadosSolicitacaoGarantia::montaSolicitacao() {
    auto* gbSolicitacao = new QGroupBox(u"DADOS DA SOLICITAÇÃO"_s, this);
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
    // Celula puts a caption in the given row and its field in the row below. This pair is placed
    // by hand in rows 0 and 1 to match, because the label is needed later: Mostra hides it and
    // IniciaInclusao shows it together with the combo.
    g1->addWidget(lblTipoOcorrencia, 0, 4);
    g1->addWidget(cbbTipoOcorrencia, 1, 4);
    layout()->addWidget(gbSolicitacao);
}

void TDadosSolicitacaoGarantia::montaProduto() {
    auto* gbProduto = new QGroupBox(u"INFORMAÇÕES DO PRODUTO"_s, this);
    auto* g2 = new QGridLayout(gbProduto);
    lblCodigo = new QLabel(u"Cód. Venda:"_s, gbProduto);
    lblCodigo->setObjectName(u"lblCodigo"_s);
    edtCodigoVenda = NovoEdit(gbProduto, "edtCodigoVenda", u"Cód Venda"_s, 20);
    // Enter in this field has to reach edtCodigoVendaEnter, which runs the look-up and moves the
    // focus on by itself once the code is confirmed.
    edtCodigoVenda->setProperty("EnterAsTab", false);
    MaiusculasAoDigitar(edtCodigoVenda);
    // The leading icon opens the sale and is visible only for the sale type (see cmbTipoChange);
    // the trailing one searches for both types.
    edtCodigoVendaLeftButton = edtCodigoVenda->addAction(style()->standardIcon(QStyle::SP_FileIcon),
                                                         QLineEdit::LeadingPosition);
    edtCodigoVendaLeftButton->setObjectName(u"edtCodigoVendaLeftButton"_s);
    edtCodigoVendaLeftButton->setToolTip(u"Clique Aqui para Abrir o cadastro da venda"_s);
    edtCodigoVendaRightButton = edtCodigoVenda->addAction(
            style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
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
    mmoObservacaoGarantia = NovoCampo<QPlainTextEdit>(gbProduto, "mmoObservacaoGarantia",
                                                      u"Observação da Garantia"_s);
    mmoObservacaoGarantia->setTabChangesFocus(true);
    LimitaTexto(mmoObservacaoGarantia, TamanhoObservacao);
    g2->addWidget(lblCodigo, 0, 0);
    g2->addWidget(edtCodigoVenda, 1, 0);
    g2->addWidget(lblNome, 0, 1);
    g2->addWidget(edtNome, 1, 1);
    g2->addWidget(lblRazaoInformada, 0, 2);
    g2->addWidget(edtLoja, 1, 2);
    // Each Celula takes two grid rows, caption and field, so the following blocks start at rows 2,
    // 4 and 6.
    Celula(g2, 2, 0, u"Produto:"_s, cmbProduto, 3);
    Celula(g2, 4, 0, u"Parte do Óculos:"_s, chkPartesOculos);
    Celula(g2, 4, 1, u"Avaria do Óculos:"_s, chkTiposAvarias, 2);
    Celula(g2, 6, 0, u"Observação da Loja:"_s, mmoObservacao);
    Celula(g2, 6, 1, u"Observação da Garantia:"_s, mmoObservacaoGarantia, 2);
    // The cast is needed because QLayout::addWidget takes no stretch. With a stretch of 1 this box
    // gets the spare height, and the request box above keeps its own.
    static_cast<QVBoxLayout*>(layout())->addWidget(gbProduto, 1);
}

void TDadosSolicitacaoGarantia::liga() {
    // Qt emits currentIndexChanged for changes made by code too, so cmbTipoChange can also run
    // while the combo is being filled or a request is being loaded, not only on a user's choice.
    m_form.Liga(cmbTipo, &QComboBox::currentIndexChanged, [this] { cmbTipoChange(); });
    m_form.Liga(edtCodigoVenda, &QLineEdit::returnPressed, [this] { edtCodigoVendaEnter(); });
    m_form.Liga(edtCodigoVendaLeftButton, &QAction::triggered,
                [this] { edtCodigoVendaLeftButtonClick(); });
    m_form.Liga(edtCodigoVendaRightButton, &QAction::triggered,
                [this] { edtCodigoVendaRightButtonClick(); });
}

// ------------------------------------------------------------------ lists

void TDadosSolicitacaoGarantia::MontaListas() {
    // The occurrence types are left out here: only a new request uses them, and IniciaInclusao
    // loads them.
    MontaComboSQL(
            qryDados,
            u"SELECT idTipoSolicitacao, nmTipoSolicitacao FROM comTipoSolicitacaoGarantia ORDER BY idTipoSolicitacao"_s,
            QString(), u"idTipoSolicitacao"_s, u"nmTipoSolicitacao"_s, cmbTipo);
    MontaComboSQL(
            qryDados,
            u"SELECT idStatusSolicitacao AS idStatus, dsStatus FROM comStatusSolicitacaoGarantia ORDER BY dsStatus"_s,
            QString(), u"idStatus"_s, u"dsStatus"_s, cmbStatus);
    MontaChecklists(0);
}

// The ticks of request idSolicitacao are shown (none for 0).
void TDadosSolicitacaoGarantia::MontaChecklists(int idSolicitacao) {
    struct Lista {
        QListWidget* lista;
        QString tabela, chave, texto, tabelaMarcas;
    };
    // One row per check list: the widget, the table of possible items, its key and text columns,
    // and the table holding a request's ticks. The tick table must name its key column as the item
    // table does, since l.chave serves both queries.
    const Lista listas[] = {
            {chkPartesOculos, u"comParteOculos"_s, u"idParte"_s, u"dsParte"_s,
             u"comSolicitacaoParteOculos"_s},
            {chkTiposAvarias, u"comAvaria"_s, u"idAvaria"_s, u"dsAvaria"_s,
             u"comSolicitacaoAvaria"_s},
    };
    for (const Lista& l : listas) {
        // MarcaItens leaves its parameter s on this same query, so it is closed and cleared before
        // the next list's SQL, which has no parameters.
        qryDados->Close();
        qryDados->Parameters.Clear();
        // For the parts this gives SELECT idParte, dsParte FROM comParteOculos ORDER BY dsParte;
        // %2 is used twice. The names come from the table above, never from typed text.
        qryDados->SQL.setText(
                u"SELECT %1, %2 FROM %3 ORDER BY %2"_s.arg(l.chave, l.texto, l.tabela));
        Local->MontaCheckListBox(l.chave, l.texto, l.lista, qryDados);
        if (idSolicitacao > 0)
            MarcaItens(l.lista,
                       u"SELECT %1 FROM %2 WHERE idSolicitacao = :s"_s.arg(l.chave, l.tabelaMarcas),
                       l.chave, idSolicitacao);
    }
}

// Collects the ticked keys first, then passes once over the list. It only sets ticks and never
// removes one, so the list must have been filled just before, as MontaChecklists does; a key
// without an item in the list is passed over.
void TDadosSolicitacaoGarantia::MarcaItens(QListWidget* lista, const QString& sql,
                                           const QString& coluna, int idSolicitacao) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(sql);
    qryDados->ParamByName(u"s"_s).Value = idSolicitacao;
    Local->AbreConexao(*qryDados);
    QList<int> ids;
    for (qryDados->First(); !qryDados->Eof(); qryDados->Next())
        ids << qryDados->FieldByName(coluna).AsInteger();
    qryDados->Close();
    for (int i = 0; i < lista->count(); ++i)
        if (ids.contains(lista->item(i)->data(PapelChave).toInt()))
            lista->item(i)->setCheckState(Qt::Checked);
}

// Offers only types that are active and marked as generating a warranty. The prompt entry comes
// first, which is why OfereceCadastrosFaltantes takes a count of 1 as empty.
void TDadosSolicitacaoGarantia::MontaOcorrencias() {
    MontaComboSQL(qryDados,
                  u"SELECT idTipoOcorrencia, nmTipoOcorrencia FROM tbgTipoOcorrencia "
                  "WHERE flDesativada = 0 AND flGeraGarantia = 1 ORDER BY nmTipoOcorrencia"_s,
                  u"--SELECIONE UM TIPO"_s, u"idTipoOcorrencia"_s, u"nmTipoOcorrencia"_s,
                  cbbTipoOcorrencia);
}

// --------------------------------------------------------------- showing

bool TDadosSolicitacaoGarantia::TipoVenda() const {
    // Decides between the two ways the page works: by sale, or by a store's product for every
    // other type.
    return TGeral::ChaveComboBox(cmbTipo) == garantias::TipoSolicitacaoVenda;
}

// Renames the captions for the chosen type, then lets ReiniciaCampos drop the code, name and
// products when inserting, because a code typed for one type means nothing for the other.
void TDadosSolicitacaoGarantia::cmbTipoChange() {
    const bool venda = TipoVenda();
    lblCodigo->setText(venda ? u"Cód. Venda:"_s : u"Cód. Prod:"_s);
    lblNome->setText(venda ? u"Cliente:"_s : u"Informação da Nota:"_s);
    edtCodigoVendaLeftButton->setVisible(venda);
    lblRazaoInformada->setVisible(!venda);
    ReiniciaCampos();
}

void TDadosSolicitacaoGarantia::ReiniciaCampos() {
    // A new request starts with the status fixed at StatusNova and no sale, invoice or products.
    // An edit keeps all its data and only has the status combo opened or closed; while browsing
    // nothing changes here.
    if (m_form.Op == TOperacao::i) {
        cmbStatus->setEnabled(false);
        TGeral::LocalizaItemComboBox(cmbStatus, garantias::StatusNova);
        edtCodigoVenda->clear();
        edtNome->clear();
        cmbProduto->clear();
        idVenda = 0;
        idNota = 0;
        // Forgetting the last code makes the next one typed count as not yet looked up.
        m_codigoConsultado.clear();
    } else if (m_form.Op == TOperacao::u) {
        // The combo is only a convenience for the user; garantias::Altera asks for the same
        // permission again when the status differs.
        cmbStatus->setEnabled(Local->PossuiOperacao(garantias::OpAlterarStatus));
    }
}

void TDadosSolicitacaoGarantia::Mostra(db::Query& linha, int idSolicitacao) {
    const auto campo = [&linha](const QString& nome) { return linha.FieldByName(nome); };
    // The ids come before the look-up further down, because ConsultaVenda passes idProduto to its
    // query and ConsultaProduto passes idLoja and idNota.
    idVenda = campo(u"idVenda"_s).AsInteger();
    idNota = campo(u"idNota"_s).AsInteger();
    idLoja = campo(u"idLoja"_s).AsInteger();
    idProduto = campo(u"idProduto"_s).AsInteger();
    chNota = campo(u"chNota"_s).AsString().trimmed();
    edtLoja->setText(campo(u"nmLoja"_s).AsString().trimmed());
    edtNnSolicitacao->setText(campo(u"cdSolicitacao"_s).AsString().trimmed());
    edtDataSolicitacao->setText(
            campo(u"dtRegistro"_s).AsDateTime().toString(u"dd/MM/yyyy hh:mm"_s));
    idStatusAnterior = campo(u"idStatusSolicitacao"_s).AsInteger();
    nmStatusAnterior = campo(u"dsStatus"_s).AsString().trimmed();
    TGeral::LocalizaItemComboBox(cmbStatus, idStatusAnterior);
    TGeral::LocalizaItemComboBox(cmbTipo, campo(u"idTipoSolicitacao"_s).AsInteger());
    // Called directly because the signal fires only when the index changes: two requests of the
    // same type shown one after the other would not raise it.
    cmbTipoChange();
    // Has to follow cmbTipoChange, which can clear this field through ReiniciaCampos.
    edtCodigoVenda->setText(campo(u"Codigo"_s).AsString().trimmed());
    mmoObservacao->setPlainText(campo(u"dsObservacao"_s).AsString());
    mmoObservacaoGarantia->setPlainText(campo(u"dsObservacaoGarantia"_s).AsString());
    const QString cdVenda = campo(u"cdVenda"_s).AsString().trimmed();
    const QString cdProduto = campo(u"cdProduto"_s).AsString().trimmed();
    // The look-up zeroes idVenda and idNota and takes them, the store and the code again from its
    // own first row. If it finds nothing, the message appears and the product combo stays empty.
    if (TipoVenda())
        ConsultaVenda(cdVenda);
    else
        ConsultaProduto(cdProduto);
    // Only possible after the look-up, which is what fills the product combo.
    TGeral::LocalizaItemComboBox(cmbProduto, idProduto);
    MontaChecklists(idSolicitacao);
    // The occurrence type is asked for only when a request is created, so a stored one shows
    // neither the label nor the combo.
    lblTipoOcorrencia->hide();
    cbbTipoOcorrencia->hide();
}

// The form's operation must already be insertion when this runs: ReiniciaCampos clears the code,
// client and products only in that case.
void TDadosSolicitacaoGarantia::IniciaInclusao() {
    idLoja = Local->idLoja;
    // Cleared so that the next sale look-up does not carry the product of the request shown
    // before.
    idProduto = 0;
    chNota.clear();
    edtLoja->clear();
    edtDataSolicitacao->setText(Local->dtServidor.date().toString(FormatoData));
    MontaChecklists(0);
    ReiniciaCampos();
    lblTipoOcorrencia->show();
    cbbTipoOcorrencia->show();
    MontaOcorrencias();
    OfereceCadastrosFaltantes();
    Foco();
}

// What a new request needs that a new shop may still lack, said before
// anything is typed; one registered over the form counts at once.
void TDadosSolicitacaoGarantia::OfereceCadastrosFaltantes() {
    using cadastros::Abertura;
    // A count of 1 is the prompt alone, so there is no type to choose. The combo is filled again
    // only when the offer returns true.
    if (cbbTipoOcorrencia->count() <= 1 &&
        cadastros::OfereceCadastro(u"Nenhum tipo de ocorrência marcado para garantia está "
                                   u"cadastrado: toda solicitação nova "
                                   "registra uma ocorrência de um desses tipos."_s,
                                   u"TfrmCadTipoOcorrencia"_s, Abertura::Modal))
        MontaOcorrencias();
    const struct {
        QListWidget* lista;
        QString falta, classe;
    } listas[] = {
            {chkPartesOculos,
             u"Nenhuma parte de óculos está cadastrada: uma solicitação de venda marca ao menos uma."_s,
             u"TfrmCadPartesOculos"_s},
            {chkTiposAvarias,
             u"Nenhum tipo de avaria está cadastrado: uma solicitação de venda marca ao menos um."_s,
             u"TfrmCadAvaria"_s},
    };
    // The registration is offered only for a list with no items. The refill rebuilds both lists
    // without ticks, which loses nothing because the user has not ticked anything yet, and the
    // next turn then tests the renewed count.
    for (const auto& l : listas)
        if (l.lista->count() == 0 && cadastros::OfereceCadastro(l.falta, l.classe, Abertura::Modal))
            MontaChecklists(0);
}

void TDadosSolicitacaoGarantia::Foco() {
    if (cmbTipo->isEnabled()) cmbTipo->setFocus();
}

// --------------------------------------------------------------- look-ups

// One row per product found; the first row brings the sale, invoice and store.
void TDadosSolicitacaoGarantia::preencheConsulta() {
    // Needs an open query with at least one row, which MostraConsulta checks first. The single
    // fields are read while the query stands on its first row, before the combo is filled from all
    // of them.
    db::Query* q = qryConsulta;
    edtCodigoVenda->setText(q->FieldByName(u"COD"_s).AsString().trimmed());
    edtNome->setText(q->FieldByName(u"nmPessoa"_s).AsString().trimmed());
    idVenda = q->FieldByName(u"idVenda"_s).AsInteger();
    idNota = q->FieldByName(u"idNota"_s).AsInteger();
    idLoja = q->FieldByName(u"idLoja"_s).AsInteger();
    edtLoja->setText(q->FieldByName(u"nmLoja"_s).AsString().trimmed());
    Local->MontaComboBox(QString(), u"idProduto"_s, u"dsProduto"_s, cmbProduto, q);
}

void TDadosSolicitacaoGarantia::ConsultaVenda(const QString& cdVenda) {
    garantias::ConsultaVenda(*qryConsulta, Local->idUsuario, cdVenda, idProduto);
    MostraConsulta(cdVenda);
}

// Searches with the idLoja and idNota held at that moment, so a caller that wants another store
// must set idLoja beforehand.
void TDadosSolicitacaoGarantia::ConsultaProduto(const QString& cdProduto) {
    garantias::ConsultaProduto(*qryConsulta, Local->idUsuario, cdProduto, idLoja, idNota);
    MostraConsulta(cdProduto);
}

// Both look-ups answer in the same shape; the code is remembered so a code
// typed over it is searched again before it is used.
void TDadosSolicitacaoGarantia::MostraConsulta(const QString& codigo) {
    Local->AbreConexao(*qryConsulta);
    // Reset before the test for an empty answer, so a failed search cannot leave the previous sale
    // or invoice attached to the new code.
    idVenda = 0;
    idNota = 0;
    m_codigoConsultado = codigo.trimmed();
    if (qryConsulta->IsEmpty()) {
        cmbProduto->clear();
        Local->MSG_OK(u"Nenhum registro localizado!"_s);
        edtCodigoVenda->setFocus();
        return;
    }
    preencheConsulta();
    // preencheConsulta has rewritten the field with the row's COD. Remembering that text, rather
    // than the one searched for, keeps edtCodigoVendaEnter and Valida from searching again when
    // the two are written differently.
    m_codigoConsultado = edtCodigoVenda->text();
}

void TDadosSolicitacaoGarantia::edtCodigoVendaEnter() {
    // The code just looked up is confirmed: Enter goes on to its products, as
    // it does from every field, instead of looking it up again over the choice made.
    if (cmbProduto->count() > 0 && edtCodigoVenda->text() == m_codigoConsultado)
        return EnterAsTab::avanca(edtCodigoVenda);
    // A sale code is searched directly. A product goes through the search window, because the row
    // picked there also tells which store is meant.
    if (TipoVenda())
        ConsultaVenda(edtCodigoVenda->text().trimmed());
    else
        edtCodigoVendaRightButtonClick();
}

void TDadosSolicitacaoGarantia::edtCodigoVendaRightButtonClick() {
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
    // A text already typed is searched as soon as the window is prepared, so the user finds the
    // results waiting.
    if (!texto.isEmpty()) {
        f.edtBuscarPor->setText(texto);
        f.MontaLista();
    }
    // Active is tested before IsEmpty, and the window may be confirmed with no search made or no
    // row found; in those cases the page stays as it was.
    if (Local->ShowModal(f) != mrOk || !f.qry->Active() || f.qry->IsEmpty()) return;
    // The chosen row's store must be in place before ConsultaProduto, which reads idLoja.
    idLoja = f.qry->FieldByName(u"idLoja"_s).AsInteger();
    ConsultaProduto(f.qry->FieldByName(u"cdProduto"_s).AsString().trimmed());
}

void TDadosSolicitacaoGarantia::edtCodigoVendaLeftButtonClick() {
    const QString codigo = TGeral::RetornaNumeros(edtCodigoVenda->text());
    if (codigo.isEmpty()) {
        Local->MSG_OK(u"Informe a Venda antes de abrir a mesma"_s);
        edtCodigoVenda->setFocus();
        return;
    }
    AbreVenda(codigo);
}

// The sale form is shown first and then driven as a user would: search field, text, button. Index
// 0 must remain the search by sale code in that form's combo.
void TDadosSolicitacaoGarantia::AbreVenda(const QString& cdVenda) {
    auto* venda = new TfrmVendaProdutos;
    Local->MostraFormulario(venda);
    venda->cmbLocalizaPor->setCurrentIndex(0);
    venda->EdtTextoLocaliza->setText(cdVenda);
    venda->btnLocalizaClick();
}

// ----------------------------------------------------------------- saving

bool TDadosSolicitacaoGarantia::Valida() {
    const QString codigo = edtCodigoVenda->text().trimmed();
    if (codigo.isEmpty()) return recusaDados(u"Selecione uma venda."_s, edtCodigoVenda);
    // A code typed but never looked up is looked up now, so what is saved is what is shown.
    if (codigo != m_codigoConsultado) {
        // Unlike Enter in the field, this opens no search window for a product: the code is
        // searched in the store already held in idLoja.
        if (TipoVenda())
            ConsultaVenda(codigo);
        else
            ConsultaProduto(codigo);
        // The look-up has already told the user that nothing was found, so no second message is
        // given.
        if (cmbProduto->count() == 0) return false;
    }
    const bool incluindo = m_form.Op == TOperacao::i;
    // Parts and damages are demanded only for a sale; a request on a store's product may leave
    // both lists without ticks.
    if (TipoVenda() && marcados(chkPartesOculos).isEmpty())
        return recusaDados(u"Selecione a(s) parte(s) do óculos."_s, chkPartesOculos);
    if (TipoVenda() && marcados(chkTiposAvarias).isEmpty())
        return recusaDados(u"Selecione a(s) avaria(s) do óculos."_s, chkTiposAvarias);
    // A key of 0 or less means no real type was chosen. Edits skip this and the next check, since
    // only a new request records an occurrence.
    if (incluindo && TGeral::ChaveComboBox(cbbTipoOcorrencia) <= 0)
        return recusaDados(u"Selecione o Tipo de Ocorrência"_s, cbbTipoOcorrencia);
    // The occurrence a new request records needs a description.
    if (incluindo && mmoObservacao->toPlainText().trimmed().isEmpty())
        return recusaDados(u"Informe a Observação da Loja."_s, mmoObservacao);
    return true;
}

// The product is read from the combo, where the user may have changed it, and not from idProduto,
// which keeps the one loaded by Mostra. Sale, invoice and store come from the ids because their
// widgets hold only text.
garantias::Dados TDadosSolicitacaoGarantia::DadosDaTela() const {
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

garantias::Ocorrencia TDadosSolicitacaoGarantia::OcorrenciaDaTela() const {
    // A stored request shows date and time, 16 characters, and a new one the date alone, 10
    // characters; the first ten are the day in both. An empty or unreadable field falls back to
    // the server's date.
    QDate dia = QDate::fromString(edtDataSolicitacao->text().left(10), FormatoData);
    if (!dia.isValid()) dia = Local->DataServidor().date();
    return {TGeral::ChaveComboBox(cbbTipoOcorrencia), dia};
}

int TDadosSolicitacaoGarantia::StatusEscolhido() const { return TGeral::ChaveComboBox(cmbStatus); }
