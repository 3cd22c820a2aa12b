/*
 * Registers shops, each with its company, address and fiscal settings, which are saved together in
 * one procedure call. The list row reaches the controls through SetFields, which reads the company
 * separately with CarregaPessoaJuridica; on the way back ValidaGravacao checks the controls and
 * parametros fills the procedure for insert and update alike. Lookups, company and stored settings
 * share qryDados, so a row must be read out before the next loader runs. Code, CNPJ and activation
 * code are remembered as loaded, to tell later what the user changed. The shop type opens or
 * closes the company group, and a user permission does the same for the fiscal settings.
 */
#include "ufrmCadLoja.h"
#include "core/CamposCadastro.h"
#include "platform/ui/TButtonedEdit.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/Segredo.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"
#include "ufrmCadPessoaJuridica.h"
#include "ufrmCadRegiao.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the text handler in montaParametros and by parametros, so that screen and save cut at
// the same length.
constexpr int TamanhoSignAC = 500;

// Makes a framed panel whose title is a bold label in the first row of a vertical layout. Callers
// add their controls through the panel's layout(), so these land below the title. The panel
// belongs to pai, which deletes it.
QFrame* NovoPainel(QWidget* pai, const char* nome, const QString& titulo) {
    auto* p = new QFrame(pai);
    p->setObjectName(QLatin1String(nome));
    p->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(p);
    auto* rotulo = new QLabel(titulo, p);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    lay->addWidget(rotulo);
    return p;
}

} // namespace

TfrmCadLoja::TfrmCadLoja(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadLoja"));
    setWindowTitle(QStringLiteral("Cadastro de Loja"));
    SPI.setProcedureName(QStringLiteral("SPItbgLoja"));
    SPU.setProcedureName(QStringLiteral("SPUtbgLoja"));
    SPD.setProcedureName(QStringLiteral("SPDtbgLoja"));
    QtdAbasFixas = 2;
    LinhasLista = 20;
    Localiza.Adiciona(QStringLiteral("Nome da Filial"), QStringLiteral("L.nmLoja"));
    Localiza.Adiciona(QStringLiteral("Nome Fantasia"), QStringLiteral("L.nmFantasia"));
    Localiza.Adiciona(QStringLiteral("Razão Social"), QStringLiteral("L.nmRazaoSocial"));
    Localiza.Adiciona(QStringLiteral("Coordenador"), QStringLiteral("U.nmUsuario"));
    Localiza.Adiciona(QStringLiteral("Regional"), QStringLiteral("R.nmRegiao"));
    // The CNPJ matches what was typed exactly (an alphanumeric one's letters in upper case).
    Localiza.Adiciona(QStringLiteral("CNPJ"), [](const db::Dialect&, const QString& p) {
        // UPPER acts on the typed value alone and the column is compared as stored, so 12abc finds
        // a shop whose CNPJ is stored as 12ABC and not one stored in lower case.
        return QStringLiteral("L.cdCNPJ = UPPER(%1)").arg(p);
    });
    // Has to exist before montaTela, which hands it to the address controls. The form is its
    // parent and deletes it.
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    montaTela();

    // The activated signal comes from a choice by the user, not from code that sets the index.
    // Loading a shop therefore does not run cmbTipoLojaChange, which could wipe the company;
    // SetFields and tbsDadosShow call HabilitaPessoaJuridica themselves instead.
    Liga(cmbTipoLoja, &QComboBox::activated, [this] { cmbTipoLojaChange(); });
    Liga(btnRegiao, &QToolButton::clicked, [this] { btnRegiaoClick(); });
    Liga(bedtPessoa, &TButtonedEdit::RightButtonClick, [this] { bedtPessoaRightButtonClick(); });
    resize(940, 680);
}

TfrmCadLoja::~TfrmCadLoja() = default;

// ------------------------------------------------------------------ layout

void TfrmCadLoja::montaTela() {
    montaPrincipal();
    // Created without a parent because addTab gives it one, and the tab widget owns it from then
    // on.
    tbsParametros = new QWidget;
    tbsParametros->setObjectName(QStringLiteral("tbsParametros"));
    pgcDados->addTab(tbsParametros, QStringLiteral("Parâmetros"));
    montaParametros();
}

void TfrmCadLoja::montaPrincipal() {
    auto* raiz = new QVBoxLayout(tbsPrincipal);

    gbDados = new QGroupBox(QStringLiteral("DADOS"), tbsPrincipal);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    auto* d = new QGridLayout(gbDados);
    edtCodigoLoja = NovoCampo<TIntegerEdt>(gbDados, "edtCodigoLoja", QStringLiteral("Código"));
    edtNomeLoja = NovoEdit(gbDados, "edtNomeLoja", QStringLiteral("Descrição Loja"), 100);
    MaiusculasAoDigitar(edtNomeLoja);
    cmbGerente = NovoCombo(gbDados, "cmbGerente", QStringLiteral("Responsavel"));
    cmbRegiao = NovoCombo(gbDados, "cmbRegiao", QStringLiteral("Região"));
    btnRegiao = NovoBotao(gbDados, "btnRegiao", QStringLiteral("Cadastro de regiões"));
    cmbTipoLoja = NovoCombo(gbDados, "cmbTipoLoja", QStringLiteral("Tipo Loja"));
    edtQtdDias = NovoCampo<TIntegerEdt>(gbDados, "edtQtdDias",
                                        QStringLiteral("Qtd. Dias Lançamento Venda Retroativo"));
    cbbFilialFinanceira =
            NovoCombo(gbDados, "cbbFilialFinanceira", QStringLiteral("Filial Financeira"));
    Celula(d, 0, 0, QStringLiteral("Código"), edtCodigoLoja);
    Celula(d, 0, 1, QStringLiteral("Descrição Loja"), edtNomeLoja, 3);
    Celula(d, 0, 4, QStringLiteral("Responsavel"), cmbGerente, 2);
    Celula(d, 1, 0, QStringLiteral("Região"), cmbRegiao, 2);
    // This is a raw grid position, unlike those given to Celula: with a caption row above each
    // control row, cell row 1 has its controls in grid row 3, and column 2 is the first one free
    // after the region combo.
    d->addWidget(btnRegiao, 3, 2);
    Celula(d, 1, 3, QStringLiteral("Tipo Loja"), cmbTipoLoja);
    Celula(d, 1, 4, QStringLiteral("Qtd. Dias Lançamento Venda Retroativo"), edtQtdDias);
    Celula(d, 1, 5, QStringLiteral("Filial Financeira"), cbbFilialFinanceira);
    raiz->addWidget(gbDados);

    pnlInformacoes =
            NovoPainel(tbsPrincipal, "pnlInformacoes", QStringLiteral("INFORMAÇÕES DA LOJA"));
    chkDesativada = new QCheckBox(QStringLiteral("DESATIVADA"), pnlInformacoes);
    chkDesativada->setObjectName(QStringLiteral("chkDesativada"));
    chkDesativada->setToolTip(QStringLiteral("DESATIVADA"));
    pnlInformacoes->layout()->addWidget(chkDesativada);
    raiz->addWidget(pnlInformacoes);

    // Every control of the company is a direct child of its group (or of the
    // address group inside it), so clearing the groups clears them all.
    GroupBox5 = new QGroupBox(QStringLiteral("PESSOA JURÍDICA"), tbsPrincipal);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    auto* pj = new QGridLayout(GroupBox5);
    bedtPessoa = new TButtonedEdit(GroupBox5);
    bedtPessoa->setNome(QStringLiteral("bedtPessoa"));
    // The name can be typed as well as picked with the button, and parametros sends whatever text
    // is here.
    bedtPessoa->setReadOnly(false);
    bedtPessoa->setToolTip(QStringLiteral("Nome Fantasia"));
    // The person's name column holds 200 characters.
    bedtPessoa->setMaxLength(200);
    MaiusculasAoDigitar(bedtPessoa);
    edtRazaoSocial = NovoEdit(GroupBox5, "edtRazaoSocial", QStringLiteral("Razão Social"), 150);
    MaiusculasAoDigitar(edtRazaoSocial);
    medtCNPJ = NovoEditMascara(GroupBox5, "medtCNPJ", QStringLiteral("CNPJ"), TGeral::MascaraCNPJ);
    EdtDsEmail = NovoEdit(GroupBox5, "EdtDsEmail", QStringLiteral("Email"), 100);
    medtTel1 = NovoEditMascara(GroupBox5, "medtTel1", QStringLiteral("Celular 1"), MascaraCelular);
    medtTel2 = NovoEditMascara(GroupBox5, "medtTel2", QStringLiteral("Celular 2"), MascaraCelular);
    medtTelF = NovoEditMascara(GroupBox5, "medtTelF", QStringLiteral("Telefone Fixo"), MascaraFixo);
    cmbCRT = NovoCombo(GroupBox5, "cmbCRT", QStringLiteral("CRT"));
    edtIE = NovoEdit(GroupBox5, "edtIE", QStringLiteral("Inscrição Estadual"), 20);
    SomenteDigitos(edtIE);
    edtIM = NovoEdit(GroupBox5, "edtIM", QStringLiteral("Inscrição Municipal"), 20);
    SomenteDigitos(edtIM);
    Celula(pj, 0, 0, QStringLiteral("Nome Fantasia"), bedtPessoa, 2);
    Celula(pj, 0, 2, QStringLiteral("Razão Social"), edtRazaoSocial, 2);
    Celula(pj, 0, 4, QStringLiteral("CNPJ"), medtCNPJ);
    Celula(pj, 1, 0, QStringLiteral("Email"), EdtDsEmail, 2);
    Celula(pj, 1, 2, QStringLiteral("Celular 1"), medtTel1);
    Celula(pj, 1, 3, QStringLiteral("Celular 2"), medtTel2);
    Celula(pj, 1, 4, QStringLiteral("Telefone Fixo"), medtTelF);
    Celula(pj, 2, 0, QStringLiteral("CRT"), cmbCRT, 2);
    Celula(pj, 2, 2, QStringLiteral("Inscrição Estadual"), edtIE);
    Celula(pj, 2, 3, QStringLiteral("Inscrição Municipal"), edtIM);

    // The address controls listed here get their values from this call and from nowhere else in
    // the form, so it must run before any shop is loaded. They read their lists through the same
    // qryDados. As cepAoMontarLogradouro is off, CarregaPessoaJuridica asks for the CEP itself
    // with MostraCEP.
    Endereco = TCascataEndereco::Monta(this, GroupBox5, qryDados,
                                       {cmbEstadoL, cmbCidadeL, cmbBairro, cmbLogradouro, medtCEP,
                                        edtNumero, edtComplemento, SpeedButton1, SpeedButton2,
                                        &SpeedButton4},
                                       {.rotuloEstado = QStringLiteral("Estado"),
                                        .texto = TCascataEndereco::TextoEstado::SiglaNome,
                                        .cepAoMontarLogradouro = false});
    gbEndereco = Endereco->Caixa();
    // The three cell rows above fill grid rows 0 to 5, so the address starts at row 6 and spans
    // the five columns in use.
    pj->addWidget(gbEndereco, 6, 0, 1, 5);
    raiz->addWidget(GroupBox5);
    raiz->addStretch();
}

void TfrmCadLoja::montaParametros() {
    auto* raiz = new QVBoxLayout(tbsParametros);

    gbCFE = new QGroupBox(QStringLiteral("CFe"), tbsParametros);
    gbCFE->setObjectName(QStringLiteral("gbCFE"));
    auto* c = new QGridLayout(gbCFE);
    mmoSignAC = new QPlainTextEdit(gbCFE);
    mmoSignAC->setObjectName(QStringLiteral("mmoSignAC"));
    mmoSignAC->setToolTip(QStringLiteral("Assinatura da Loja (SignAC)"));
    // Without this, the Tab key would put a tab character into the signature instead of moving to
    // the next control.
    mmoSignAC->setTabChangesFocus(true);
    mmoSignAC->setMaximumHeight(90);
    // The column holds 500 characters; what goes beyond is not taken.
    connect(mmoSignAC, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = mmoSignAC->toPlainText();
        // Text within the limit is left alone, so ordinary typing keeps its cursor position and
        // its undo history.
        if (t.size() <= TamanhoSignAC) return;
        // Replacing the text emits textChanged again; the blocker keeps this handler from being
        // called from within itself.
        const QSignalBlocker bloqueio(mmoSignAC);
        // The first 500 characters stay: pasting 520 into an empty box loses the last 20.
        mmoSignAC->setPlainText(t.left(TamanhoSignAC));
        // setPlainText sends the cursor back to the start, and the user was most likely typing at
        // the end.
        mmoSignAC->moveCursor(QTextCursor::End);
    });
    edtAtivacao = NovoEdit(gbCFE, "edtAtivacao", QStringLiteral("Codigo de ativação"), 20);
    // A secret: never shown in the clear.
    edtAtivacao->setEchoMode(QLineEdit::Password);
    edtRequisicao = NovoEdit(gbCFE, "edtRequisicao", QStringLiteral("Chave de requisição"), 50);
    // Generated at save, never typed.
    edtRequisicao->setEnabled(false);
    edtChaveAcessoValidador = NovoEdit(gbCFE, "edtChaveAcessoValidador",
                                       QStringLiteral("Chave Acesso Validador"), 50);
    Celula(c, 0, 0, QStringLiteral("Assinatura da Loja (SignAC)"), mmoSignAC, 3);
    Celula(c, 1, 0, QStringLiteral("Codigo de ativação"), edtAtivacao);
    Celula(c, 1, 1, QStringLiteral("Chave de requisição"), edtRequisicao);
    Celula(c, 1, 2, QStringLiteral("Chave Acesso Validador"), edtChaveAcessoValidador);
    raiz->addWidget(gbCFE);

    pnlParametrosAtendimento = NovoPainel(tbsParametros, "pnlParametrosAtendimento",
                                          QStringLiteral("PARÂMETROS ATENDIMENTO"));
    auto* linha = new QHBoxLayout;
    gbNumeracao =
            new QGroupBox(QStringLiteral("Configuração de Númeração"), pnlParametrosAtendimento);
    gbNumeracao->setObjectName(QStringLiteral("gbNumeracao"));
    auto* n = new QGridLayout(gbNumeracao);
    edtSerie = NovoEdit(gbNumeracao, "edtSerie", QStringLiteral("Série:"), 10);
    iedtUltimaNFe =
            NovoCampo<TIntegerEdt>(gbNumeracao, "iedtUltimaNFe", QStringLiteral("Última NFe:"));
    iedtProximaNFe =
            NovoCampo<TIntegerEdt>(gbNumeracao, "iedtProximaNFe", QStringLiteral("Próxima NFe:"));
    // Shown for information: SetFields fills it from the row, and parametros does not send it
    // back.
    iedtProximaNFe->setEnabled(false);
    iedtProximaNFe->setFocusPolicy(Qt::NoFocus);
    Celula(n, 0, 0, QStringLiteral("Série:"), edtSerie);
    Celula(n, 0, 1, QStringLiteral("Última NFe:"), iedtUltimaNFe);
    Celula(n, 0, 2, QStringLiteral("Próxima NFe:"), iedtProximaNFe);
    linha->addWidget(gbNumeracao, 2);
    rgTipoEmissao = new RadioGroup(QStringLiteral("Sistema Emissão Cumpom Fiscal"),
                                   pnlParametrosAtendimento);
    rgTipoEmissao->setObjectName(QStringLiteral("rgTipoEmissao"));
    rgTipoEmissao->setToolTip(QStringLiteral("Sistema Emissão Cumpom Fiscal"));
    // The order of the items carries meaning: SetFields and parametros tie index 1 to flENotas
    // being true and index 0 to false. A new item or another order needs both methods changed.
    rgTipoEmissao->setItems({QStringLiteral("TecnoSpeed"), QStringLiteral("E-notas")});
    rgTipoEmissao->setItemIndex(0);
    linha->addWidget(rgTipoEmissao, 1);
    pnlParametrosAtendimento->layout()->addItem(linha);
    gbENotas = new QGroupBox(QStringLiteral("Integração com eNotas"), pnlParametrosAtendimento);
    gbENotas->setObjectName(QStringLiteral("gbENotas"));
    auto* en = new QGridLayout(gbENotas);
    edtIdEmpresaENotas = NovoEdit(gbENotas, "edtIdEmpresaENotas",
                                  QStringLiteral("ID da empresa no cadastro do eNotas:"), 50);
    Celula(en, 0, 0, QStringLiteral("ID da empresa no cadastro do eNotas:"), edtIdEmpresaENotas);
    pnlParametrosAtendimento->layout()->addWidget(gbENotas);
    raiz->addWidget(pnlParametrosAtendimento);
    raiz->addStretch();
}

// -------------------------------------------------------------------- list

void TfrmCadLoja::MontaQry(bool PreencherCampos) {
    // The activation code is not among the columns: only its own read, for a
    // holder of the fiscal operation, ever fetches it. Shops without a
    // responsible or a region (those of type 3 among them) are listed too.
    MontaLista(QStringLiteral("SELECT L.idLoja, L.cdLoja, L.nmLoja, L.idTipoLoja, L.idResponsavel, "
                              "L.idRegiao, L.idPessoaJuridica, L.nmFantasia, "
                              "UPPER(L.nmRazaoSocial) AS nmRazaoSocial, L.cdCNPJ, "
                              "formatarCNPJ(L.cdCNPJ) AS CNPJ, L.flDesativada, "
                              "CASE WHEN L.flDesativada = 0 THEN 'Sim' ELSE 'Não' END AS Status, "
                              "L.SignAC, L.chAcessoValidador, L.chRequisicao, "
                              "L.cdSerie, L.cdUltimaNFe, L.cdProximaNFe, L.QtdDiasRetroativoVenda, "
                              "L.flENotas, L.dsIdEmpresaENotas, "
                              "L.idFilialFinanceira, U.nmUsuario, R.nmRegiao "
                              "FROM vwLoja L "
                              "LEFT JOIN vwUsuario U ON U.idUsuario = L.idResponsavel "
                              "LEFT JOIN tbgRegiao R ON L.idRegiao = R.idRegiao"),
               QStringLiteral("L.idLoja"), QStringLiteral("L.nmLoja, L.idLoja"), PreencherCampos);
}

void TfrmCadLoja::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdLoja"), QStringLiteral("Cód"), 30, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("nmLoja"), QStringLiteral("Loja"), 200, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmRazaoSocial"), QStringLiteral("Empresa"), 180,
                           taLeftJustify, dbg, 0);
    // Uses the formatted alias CNPJ; the plain cdCNPJ is in the query as well, but has no column
    // here.
    TGeral::AdicionaColuna(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 120, taLeftJustify, dbg,
                           0);
    // The query turns the flag round for this column: flDesativada 0 gives Sim, meaning that the
    // shop is active.
    TGeral::AdicionaColuna(QStringLiteral("Status"), QStringLiteral("Ativa"), 65, taCenter, dbg, 0);
}

// ----------------------------------------------------------------- lookups

void TfrmCadLoja::MontaGerente(int idUsuario) {
    // A key of 0 stands for no choice, which is how RetornaDados starts the combo and what
    // ValidaGravacao refuses for shops that need a responsible. The list is loaded through
    // qryDados, as in the other Monta methods here, so no row of that query may still be needed
    // when they are called.
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT idUsuario, nmUsuario FROM vwUsuario ORDER BY nmUsuario"),
                  QStringLiteral("- RESPONSÁVEL"), QStringLiteral("idUsuario"),
                  QStringLiteral("nmUsuario"), cmbGerente, idUsuario);
}

void TfrmCadLoja::MontaRegiao(int idRegiao) {
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT idRegiao, nmRegiao FROM tbgRegiao ORDER BY nmRegiao"),
                  QStringLiteral("- REGIÃO"), QStringLiteral("idRegiao"),
                  QStringLiteral("nmRegiao"), cmbRegiao, idRegiao);
}

void TfrmCadLoja::MontaTipoLoja(int idTipoLoja) {
    // Ordered by key, unlike the other lists here, which go by name.
    MontaComboSQL(
            qryDados,
            QStringLiteral("SELECT idTipoLoja, nmTipoLoja FROM estTipoLoja ORDER BY idTipoLoja"),
            QStringLiteral("- TODOS OS TIPOS"), QStringLiteral("idTipoLoja"),
            QStringLiteral("nmTipoLoja"), cmbTipoLoja, idTipoLoja);
}

void TfrmCadLoja::MontaFilialFinanceira(int idFilial) {
    // These branches come from the dbTUVOR schema and only from the companies 110 and 162. A
    // branch of any other company is not in the list, even if a shop points to it.
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT idFilial, nmFilial FROM dbTUVOR.vwFilial WHERE idEmpresa "
                                 "IN (110, 162) ORDER BY nmFilial"),
                  QStringLiteral("- FILIAL FINANCEIRA"), QStringLiteral("idFilial"),
                  QStringLiteral("nmFilial"), cbbFilialFinanceira, idFilial);
}

void TfrmCadLoja::MontaCRT(int idCRT) {
    MontaComboCRT(qryDados, cmbCRT, QStringLiteral("- CÓDIGO DE REGIME TRIBUTÁRIO -"), idCRT);
}

// Loads every list of the form with nothing chosen. The calls run one after the other over the
// same query, so each one is done with it before the next begins.
void TfrmCadLoja::RetornaDados() {
    MontaFilialFinanceira(0);
    MontaRegiao(0);
    MontaGerente(0);
    MontaTipoLoja(0);
    MontaCRT(0);
    Endereco->Carrega(0, 0, 0, 0);
}

// ----------------------------------------------------------------- showing

bool TfrmCadLoja::PossuiParametrosFiscais() const {
    // Asked in one place by the enabling, the loading, the validation and the save, so that what
    // the user can edit and what is written follow the same permission.
    return Local->PossuiOperacao(OperacaoParametrosFiscais);
}

// Opens the fiscal controls to holders of the permission. The series and the last number have a
// further condition: each locks by itself once the shop has it stored. With the permission, a
// stored series and no last number, the series is locked and the last number can still be typed.
// Without the permission both are locked.
void TfrmCadLoja::HabilitaParametrosFiscais(bool serieGravada, bool ultimaGravada) {
    const bool permitido = PossuiParametrosFiscais();
    gbCFE->setEnabled(permitido);
    gbNumeracao->setEnabled(permitido);
    rgTipoEmissao->setEnabled(permitido);
    // The background colour is set by hand for the two numbering edits, so a locked one looks
    // different from an open one.
    const QColor fundoBloqueado = QGuiApplication::palette().color(QPalette::Button);
    auto ajusta = [&](QWidget* w, bool gravado) {
        const bool editavel = permitido && !gravado;
        w->setEnabled(editavel);
        // A locked edit also leaves the Tab order and does not take the focus on a click.
        w->setFocusPolicy(editavel ? Qt::StrongFocus : Qt::NoFocus);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, editavel ? QColor(Qt::white) : fundoBloqueado);
        w->setPalette(p);
    };
    ajusta(edtSerie, serieGravada);
    ajusta(iedtUltimaNFe, ultimaGravada);
}

void TfrmCadLoja::HabilitaPessoaJuridica() {
    // Reads the type from the combo, so it must run after the combo has its selection. Disabling
    // the group also disables everything inside it, the address included.
    GroupBox5->setEnabled(TGeral::ChaveComboBox(cmbTipoLoja) != TipoSemPessoaJuridica);
}

// Fills the company and address controls from the person with this key. When no row is found, as
// for a shop without a company, each of them is emptied instead, so nothing of the shop shown
// before remains. comoCarregada tells the company stored with the shop from one just picked by the
// user.
void TfrmCadLoja::CarregaPessoaJuridica(int idPessoa, bool comoCarregada) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    // The address is an outer join, so a person without a street is still found and just gets
    // address keys of 0.
    qryDados->SQL.setText(
            QStringLiteral("SELECT P.nmPessoa, P.nmRazaoSocial, P.cdCPFCNPJ, P.cdIE, P.cdIM, "
                           "P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2, "
                           "P.dsEmail, P.idCRT, E.idEstado, E.idCidade, E.idBairro, "
                           "P.idLogradouro, P.nnEndereco, P.dsComplemento "
                           "FROM vwPessoa P LEFT JOIN vwEndereco E ON E.idLogradouro = "
                           "P.idLogradouro WHERE P.idPessoa = :id"));
    qryDados->ParamByName(QStringLiteral("id")).Value = idPessoa;
    Local->AbreConexao(*qryDados);
    // The lookup query is reused by the loaders below: the row is read first.
    auto campo = [this](const char* nome) {
        return qryDados->FieldByName(QLatin1String(nome)).AsString();
    };
    auto chave = [this](const char* nome) {
        return qryDados->FieldByName(QLatin1String(nome)).AsInteger();
    };
    const bool achou = !qryDados->IsEmpty();
    const QString cnpj = achou ? campo("cdCPFCNPJ").trimmed() : QString();
    bedtPessoa->setText(achou ? campo("nmPessoa") : QString());
    edtRazaoSocial->setText(achou ? campo("nmRazaoSocial") : QString());
    medtCNPJ->setText(cnpj);
    edtIE->setText(achou ? campo("cdIE") : QString());
    edtIM->setText(achou ? campo("cdIM") : QString());
    medtTelF->setText(achou ? campo("cdTelefoneFixo") : QString());
    medtTel1->setText(achou ? campo("cdTelefoneC1") : QString());
    medtTel2->setText(achou ? campo("cdTelefoneC2") : QString());
    EdtDsEmail->setText(achou ? campo("dsEmail") : QString());
    // These are plain copies, taken while the row is open: MontaCRT and the address loader run
    // their own SQL on qryDados, after which the row is gone.
    const int idCRT = achou ? chave("idCRT") : 0;
    const int idEstado = achou ? chave("idEstado") : 0;
    const int idCidade = achou ? chave("idCidade") : 0;
    const int idBairro = achou ? chave("idBairro") : 0;
    const int idLogradouro = achou ? chave("idLogradouro") : 0;
    const QString numero = achou ? campo("nnEndereco") : QString();
    const QString complemento = achou ? campo("dsComplemento").trimmed() : QString();
    qryDados->Close();
    // ValidaGravacao skips the duplicate test while the CNPJ still equals this one, so it may hold
    // only what the shop already had.
    if (comoCarregada) cdCNPJ = cnpj;
    MontaCRT(idCRT);
    Endereco->Carrega(idEstado, idCidade, idBairro, idLogradouro);
    edtNumero->setText(numero);
    edtComplemento->setText(complemento);
    // Comes after the address is loaded, since the CEP shown is that of the selected street.
    Endereco->MostraCEP();
}

void TfrmCadLoja::SetFields() {
    auto campo = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    ChaveID = campo("idLoja").AsInteger();
    // Kept apart from the edit so that ValidaGravacao can tell whether the user changed the code.
    cdLoja = campo("cdLoja").AsInteger();
    edtCodigoLoja->setValor(cdLoja);
    edtNomeLoja->setText(campo("nmLoja").AsString());
    edtQtdDias->setValor(campo("QtdDiasRetroativoVenda").AsInteger());
    rgTipoEmissao->setItemIndex(campo("flENotas").AsBoolean() ? 1 : 0);
    MontaGerente(campo("idResponsavel").AsInteger());
    MontaRegiao(campo("idRegiao").AsInteger());
    MontaTipoLoja(campo("idTipoLoja").AsInteger());

    idPessoaJuridica = campo("idPessoaJuridica").AsInteger();
    // True because this is the company the shop is stored with, so its CNPJ becomes the reference
    // for later changes.
    CarregaPessoaJuridica(idPessoaJuridica, true);
    // Needed here because loading the type from code does not trigger the combo's handler, and it
    // has to follow MontaTipoLoja, whose selection it reads.
    HabilitaPessoaJuridica();

    mmoSignAC->setPlainText(campo("SignAC").AsString());
    edtRequisicao->setText(campo("chRequisicao").AsString());
    edtChaveAcessoValidador->setText(campo("chAcessoValidador").AsString());
    MontaFilialFinanceira(campo("idFilialFinanceira").AsInteger());
    chkDesativada->setChecked(campo("flDesativada").AsBoolean());

    // The activation code is opened only for who may see the fiscal settings,
    // and even then only into the masked edit. One that cannot be opened with
    // this installation's key stays stored as it is (see AtivacaoParaGravar).
    m_ativacaoCarregada.clear();
    if (PossuiParametrosFiscais()) {
        // Read by its own query since the list leaves this column out, and not read at all for a
        // user without the permission, whose edit stays empty.
        const QVariant selado =
                Local->Volte(QStringLiteral("SELECT cdAtivacao FROM tbgLoja WHERE idLoja = :id"),
                             QStringLiteral("cdAtivacao"), Binds{{QStringLiteral("id"), ChaveID}});
        if (Segredo::Selado(selado)) {
            try {
                m_ativacaoCarregada = Segredo::Abre(selado);
            } catch (const Segredo::Erro&) {
                // The edit then shows nothing. If it is still empty at save, it equals this empty
                // text, and AtivacaoParaGravar hands back the stored value unchanged.
                m_ativacaoCarregada.clear();
            }
        } else {
            // A value stored unsealed is shown as it is, and the next save by a holder of the
            // permission seals it.
            m_ativacaoCarregada = selado.toString().trimmed();
        }
    }
    edtAtivacao->setText(m_ativacaoCarregada);

    // What locks the numbering is whether the column is Null, not its value: a stored 0 would lock
    // it as well.
    const bool serieGravada = !campo("cdSerie").IsNull();
    const bool ultimaGravada = !campo("cdUltimaNFe").IsNull();
    // Runs for each shop shown, because a shop with no numbering must reopen the edits that the
    // previous one may have locked.
    HabilitaParametrosFiscais(serieGravada, ultimaGravada);
    edtSerie->setText(campo("cdSerie").AsString());
    if (ultimaGravada)
        iedtUltimaNFe->setValor(campo("cdUltimaNFe").AsInteger());
    else
        iedtUltimaNFe->Clear();
    if (campo("cdProximaNFe").IsNull())
        iedtProximaNFe->Clear();
    else
        iedtProximaNFe->setValor(campo("cdProximaNFe").AsInteger());
    edtIdEmpresaENotas->setText(campo("dsIdEmpresaENotas").AsString());
}

void TfrmCadLoja::tbsDadosShow() {
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    // A new shop starts without anything remembered from the one shown before. A code or CNPJ left
    // over would make ValidaGravacao and AtivacaoParaGravar compare against another shop's data.
    if (Op == TOperacao::i) {
        cdLoja = 0;
        cdCNPJ.clear();
        idPessoaJuridica = 0;
        m_ativacaoCarregada.clear();
        Endereco->Carrega(0, 0, 0, 0);
        rgTipoEmissao->setItemIndex(0);
        // Nothing is stored yet, so a holder of the permission gets both numbering edits open.
        HabilitaParametrosFiscais(false, false);
        HabilitaPessoaJuridica();
    }
}

void TfrmCadLoja::Foco() {
    edtCodigoLoja->setFocus();
    edtCodigoLoja->selectAll();
}

// ------------------------------------------------------------------ events

void TfrmCadLoja::cmbTipoLojaChange() {
    // Changing to the type without a company empties the company and forgets its key, so that no
    // hidden data is saved with the shop. The address group sits inside the company group and is
    // cleared by a call of its own.
    if (TGeral::ChaveComboBox(cmbTipoLoja) == TipoSemPessoaJuridica) {
        Local->LimpaGroupBox(GroupBox5);
        Local->LimpaGroupBox(gbEndereco);
        idPessoaJuridica = 0;
    }
    // Runs for every type, so going back to one with a company opens the group again, though what
    // was cleared does not return.
    HabilitaPessoaJuridica();
}

void TfrmCadLoja::btnRegiaoClick() {
    TfrmCadRegiao f;
    f.Secundaria = true;
    // The picked key comes back as text in Local->Coringa. A cancelled form or a blank text leaves
    // the region as it was.
    if (Local->ShowModal(f) != mrOk || Local->Coringa.trimmed().isEmpty()) return;
    // Loads the list again rather than just selecting, so a region registered a moment ago in that
    // form is there to be chosen.
    MontaRegiao(Local->Coringa.toInt());
}

void TfrmCadLoja::bedtPessoaRightButtonClick() {
    TfrmCadPessoaJuridica f;
    f.Secundaria = true;
    f.flLoja = true;
    // While altering a shop that has a company, the search form receives that company's key to
    // locate it; in other cases it opens without one.
    if (Op == TOperacao::u && idPessoaJuridica > 0) {
        f.ChaveID = idPessoaJuridica;
        f.LocalizaID = true;
    }
    if (Local->ShowModal(f) != mrOk || Local->Coringa.trimmed().isEmpty()) return;
    // This key serves to load and to reopen the company. It is not sent at save: parametros passes
    // the company's data field by field.
    idPessoaJuridica = Local->Coringa.toInt();
    // The picked company's CNPJ is not the loaded one: if another shop has
    // it, the duplicate test still refuses it.
    CarregaPessoaJuridica(idPessoaJuridica, false);
}

// -------------------------------------------------------------------- save

QVariant TfrmCadLoja::AtivacaoParaGravar(const QVariant& armazenada) const {
    const QString t = edtAtivacao->text().trimmed();
    // A sealed code the user did not touch goes back exactly as stored, without being sealed
    // again. This also covers one that could not be opened, since loaded text and edit are then
    // both empty.
    if (Segredo::Selado(armazenada) && t == m_ativacaoCarregada) return armazenada;
    // An emptied edit clears the stored code, and anything else is sealed before it leaves the
    // form: a newly typed code, or an old one that was stored unsealed.
    return t.isEmpty() ? QVariant() : QVariant(Segredo::Fecha(t));
}

// Fills what insert and update have in common; SetInsert and SetUpdate add the keys themselves.
// ValidaGravacao must have run before, because it may generate the request key that is read here
// from its edit.
void TfrmCadLoja::parametros(db::StoredProc& sp) {
    // Returns a reference to the parameter's value, so the assignments below write straight into
    // the procedure.
    auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    auto nulo = [](const QVariant& v) { return TGeral::RetornaNulo(v); };
    p("@cdLoja") = edtCodigoLoja->Valor();
    p("@nmLoja") = edtNomeLoja->text().trimmed();
    p("@idTipoLoja") = nulo(TGeral::ChaveComboBox(cmbTipoLoja));
    p("@idResponsavel") = nulo(TGeral::ChaveComboBox(cmbGerente));
    p("@idRegiao") = nulo(TGeral::ChaveComboBox(cmbRegiao));
    p("@nmPessoa") = bedtPessoa->text().trimmed();
    p("@nmRazaoSocial") = edtRazaoSocial->text().trimmed();
    p("@cdCNPJ") = nulo(TextoMascara(medtCNPJ));
    p("@cdIE") = nulo(edtIE->text());
    p("@cdIM") = nulo(edtIM->text());
    p("@cdTelefoneFixo") = nulo(TextoMascara(medtTelF));
    p("@cdTelefoneC1") = nulo(TextoMascara(medtTel1));
    p("@cdTelefoneC2") = nulo(TextoMascara(medtTel2));
    p("@dsEmail") = nulo(EdtDsEmail->text());
    p("@idCRT") = nulo(TGeral::ChaveComboBox(cmbCRT));
    p("@idLogradouro") = nulo(TGeral::ChaveComboBox(cmbLogradouro));
    p("@nnEndereco") = nulo(edtNumero->text());
    p("@dsComplemento") = nulo(edtComplemento->text());
    p("@chRequisicao") = nulo(edtRequisicao->text());
    p("@flDesativada") = chkDesativada->isChecked();
    p("@QtdDiasRetroativoVenda") = edtQtdDias->Valor();
    // Never Null: a blank id is an empty text (a null QString would bind as Null).
    QString idENotas = edtIdEmpresaENotas->text();
    if (idENotas.isNull()) idENotas = QStringLiteral("");
    p("@dsIdEmpresaENotas") = idENotas;
    p("@idFilialFinanceira") = nulo(TGeral::ChaveComboBox(cbbFilialFinanceira));

    // The fiscal settings come from the controls only for who may change them.
    // Anyone else writes what the shop has stored (read here, not from the
    // controls), or nothing on a new shop.
    if (Op == TOperacao::u) {
        qryDados->Close();
        qryDados->Parameters.Clear();
        // Read at the moment of saving, so a user without the permission writes back the current
        // stored values, not those from when the shop was opened.
        qryDados->SQL.setText(QStringLiteral(
                "SELECT SignAC, cdAtivacao, chAcessoValidador, cdSerie, cdUltimaNFe, flENotas "
                "FROM tbgLoja WHERE idLoja = :id"));
        qryDados->ParamByName(QStringLiteral("id")).Value = ChaveID;
        Local->AbreConexao(*qryDados);
    }
    // The operation is tested first: on an insert the query was not opened here, and whether it is
    // empty would say nothing about the new shop.
    const bool gravada = Op == TOperacao::u && !qryDados->IsEmpty();
    auto armazenado = [&](const char* nome) {
        // Gives Null for a new shop, or for one whose row is no longer there.
        return gravada ? qryDados->FieldByName(QLatin1String(nome)).Value() : QVariant();
    };
    if (PossuiParametrosFiscais()) {
        p("@SignAC") = nulo(mmoSignAC->toPlainText().left(TamanhoSignAC));
        p("@chAcessoValidador") = nulo(edtChaveAcessoValidador->text());
        // The stored value goes along so that an unchanged code can be kept as it is.
        p("@cdAtivacao") = AtivacaoParaGravar(armazenado("cdAtivacao"));
        p("@cdSerie") = nulo(edtSerie->text());
        // The edit shows 0 when nothing was typed; NF-e numbers start at 1, and a
        // 0 stored would fix the numbering for good before anyone set it.
        p("@cdUltimaNFe") =
                iedtUltimaNFe->Valor() > 0 ? QVariant(iedtUltimaNFe->Valor()) : QVariant();
        p("@flENotas") = rgTipoEmissao->ItemIndex() == 1;
    } else {
        p("@SignAC") = armazenado("SignAC");
        p("@chAcessoValidador") = armazenado("chAcessoValidador");
        p("@cdAtivacao") = armazenado("cdAtivacao");
        p("@cdSerie") = armazenado("cdSerie");
        p("@cdUltimaNFe") = armazenado("cdUltimaNFe");
        // Testing gravada first gives a plain false on a new shop.
        p("@flENotas") = gravada && armazenado("flENotas").toBool();
    }
    // Closed only now, because armazenado reads from the open row up to the last parameter.
    qryDados->Close();
}

void TfrmCadLoja::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idLoja")).Direction = db::ParamDirection::Output;
    // The procedure also returns the key of the company, which is saved in the same call as the
    // shop.
    SPI.ParamByName(QStringLiteral("@idPessoa")).Direction = db::ParamDirection::Output;
    parametros(SPI);
}

void TfrmCadLoja::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idLoja")).Value = ChaveID;
    db::Param& pessoa = SPU.ParamByName(QStringLiteral("@idPessoa"));
    pessoa.Direction = db::ParamDirection::InputOutput;
    // Goes in as Null and can come back filled; the company is described by its fields, not by the
    // key held in idPessoaJuridica.
    pessoa.Value = QVariant();
    parametros(SPU);
}

void TfrmCadLoja::SetDelete() { SPD.ParamByName(QStringLiteral("@idLoja")).Value = ChaveID; }

// Reads the insert procedure, since an update keeps the key it already has. It is valid only after
// that procedure has run.
void TfrmCadLoja::SetKey() { ChaveID = SPI.ParamByName(QStringLiteral("@idLoja")).Value.toInt(); }

// Counts the other shops whose company has this CNPJ. When shop 7 is altered, its own row is left
// out, so it does not clash with itself. On an insert the excluded key is 0, and every registered
// shop counts.
bool TfrmCadLoja::ExisteCNPJ(const QString& cnpj) {
    return Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM tbgLoja L "
                                       "INNER JOIN tbgPessoaJuridica PJ ON PJ.idPessoa = "
                                       "L.idPessoaJuridica "
                                       "WHERE PJ.cdCNPJ = :cnpj AND L.idLoja <> :id"),
                        QStringLiteral("qt"),
                        Binds{{QStringLiteral("cnpj"), cnpj},
                              {QStringLiteral("id"), Op == TOperacao::u ? ChaveID : 0}},
                        0)
                   .toInt() > 0;
}

// Checks one field after another and stops at the first refusal, naming the control concerned.
// Code, name, region and type are asked of every shop, while the rest depends on the type.
bool TfrmCadLoja::ValidaGravacao() {
    const int codigo = edtCodigoLoja->Valor();
    if (codigo == 0) return Recusa(QStringLiteral("Informe o campo 'Código'!"), edtCodigoLoja);
    // An unchanged code is not tested: a shop loaded with code 12 and saved with 12 goes on, while
    // changing it to 15 looks for another shop with 15.
    if ((Op == TOperacao::i || codigo != cdLoja) &&
        ExisteEmOutro(QStringLiteral("tbgLoja"), QStringLiteral("cdLoja"), codigo,
                      QStringLiteral("idLoja")))
        return Recusa(QStringLiteral("Já existe uma loja cadastrada com esse código!"),
                      edtCodigoLoja);
    if (edtNomeLoja->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe o campo 'Nome'!"), edtNomeLoja);
    if (TGeral::ChaveComboBox(cmbRegiao) == 0)
        return Recusa(QStringLiteral("Informe o campo 'Região'!"), cmbRegiao);
    if (TGeral::ChaveComboBox(cmbTipoLoja) == 0)
        return Recusa(QStringLiteral("Informe o campo 'Tipo Loja'!"), cmbTipoLoja);
    // A shop without a company of its own needs nothing more, not even a request key.
    if (TGeral::ChaveComboBox(cmbTipoLoja) != TipoSemPessoaJuridica) {
        if (TGeral::ChaveComboBox(cmbGerente) == 0)
            return Recusa(QStringLiteral("Informe o campo 'Responsável'!"), cmbGerente);
        if (bedtPessoa->text().trimmed().isEmpty())
            return Recusa(QStringLiteral("Informe o campo 'Nome Fantasía'!"), bedtPessoa);
        if (edtRazaoSocial->text().trimmed().isEmpty())
            return Recusa(QStringLiteral("Informe o campo 'Razão Social'!"), edtRazaoSocial);
        const QString cnpj = TextoMascara(medtCNPJ);
        // The comparison is with the CNPJ loaded with the shop, not with that of a company picked
        // since, so a picked company is tested like a typed one.
        if ((Op == TOperacao::i || cnpj != cdCNPJ) && ExisteCNPJ(cnpj))
            return Recusa(QStringLiteral("Já existe uma loja cadastrada com esse CNPJ!"), medtCNPJ);
        if (!TGeral::ValidaCNPJ(cnpj))
            return Recusa(QStringLiteral("Verifique o CNPJ informado!"), medtCNPJ);
        // The email may be left blank; only one that was typed has to be valid.
        const QString email = EdtDsEmail->text().trimmed();
        if (!email.isEmpty() && !TGeral::ValidaEmail(email))
            return Recusa(QStringLiteral("O email informado é inválido!"), EdtDsEmail);
        // Any one of the three numbers is enough.
        if (TextoMascara(medtTel1).isEmpty() && TextoMascara(medtTel2).isEmpty() &&
            TextoMascara(medtTelF).isEmpty())
            return Recusa(QStringLiteral("Informe ao menos um telefone para contato!"), medtTel1);
        if (TGeral::ChaveComboBox(cmbCRT) == 0)
            return Recusa(QStringLiteral("Informe o 'Regime tributário'!"), cmbCRT);
        if (Endereco->idLogradouro() == 0)
            return Recusa(QStringLiteral("Informe o Logradouro!"), cmbLogradouro);
        if (edtNumero->text().trimmed().isEmpty())
            return Recusa(QStringLiteral("Informe o número da residência!"), edtNumero);
        // The signature is asked only of who can type it: anyone else
        // saves the shop with the signature it has.
        if (PossuiParametrosFiscais() && !chkDesativada->isChecked() &&
            mmoSignAC->toPlainText().trimmed().isEmpty())
            return Recusa(QStringLiteral("Informe a chave da loja!"), mmoSignAC);
        // Comes after every refusal, so a key is generated only for a shop that passed the other
        // checks. A key already there is kept, and parametros later reads it from this edit.
        if (edtRequisicao->text().trimmed().isEmpty()) edtRequisicao->setText(TGeral::GerarGuid());
        // The new key is tested again after each replacement, so the loop ends only with a key
        // that no other shop has.
        while (ExisteEmOutro(QStringLiteral("tbgLoja"), QStringLiteral("chRequisicao"),
                             edtRequisicao->text().trimmed(), QStringLiteral("idLoja")))
            edtRequisicao->setText(TGeral::GerarGuid());
    }
    return true;
}
