/*
 * Bank account registration screen: a grid of accounts, a page with the account's data and a page
 * with its stores. SetFields brings a record into the controls, and preencheParametros carries
 * them back into either the insert or the update procedure, while homologation and PIX go through
 * a procedure of their own in GravaDetalhes. The chosen bank drives the input masks, the species
 * list and which of two edits holds cdCedente. ChaveID, Op and m_homologada are the shared state:
 * SetKey or SetFields must have set ChaveID before GravaDetalhes or the store methods use it, and
 * the other two decide whether the store page shows.
 */
#include "ufrmCadConta.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "database/procedures/fin/ContaBancaria.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The two captions that lblCedente alternates between; aplicaMascaras swaps them together with the
// edit shown beneath.
const QString RotuloCedente = QStringLiteral("Cód. Beneficiário:");
const QString RotuloConvenio = QStringLiteral("Convênio:");

QVariant textoOuNulo(const QString& t) { return TGeral::RetornaNulo(t); }

} // namespace

// Builds all the controls in code. The order matters at the end: aplicaMascaras touches the masked
// edits, edtConvenio and lblCedente, so it can run only once they exist.
TfrmCadConta::TfrmCadConta(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadConta"));
    setWindowTitle(QStringLiteral("Cadastro de Contas Bancárias"));
    SPI.setProcedureName(QStringLiteral("SPIfinContaBancaria"));
    SPU.setProcedureName(QStringLiteral("SPUfinContaBancaria"));
    SPD.setProcedureName(QStringLiteral("SPDfinContaBancaria"));
    Localiza.Adiciona(QStringLiteral("Banco"), QStringLiteral("B.nmBanco"));
    setTag(100000164);
    setTagInclui(100000165);
    setTagAltera(100000166);
    setTagExclui(100000167);
    LinhasLista = 50;
    // One query object, owned by the form, that the bank, species and store combos all borrow in
    // turn to load their lists. Nothing may count on its contents after another combo has been
    // filled.
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));

    pgcDados->setTabText(0, QStringLiteral("Dados Conta"));
    // Caption and field take a grid row each, which is why the row numbers mostly advance by two.
    // A control added in between has to move everything below it, including the group box on row
    // 23 and the stretch on row 24.
    auto* g = new QGridLayout(tbsPrincipal);
    cbbBanco = NovoCombo(tbsPrincipal, "cbbBanco", QStringLiteral("Banco:"));
    edtCdEmpresa = NovoEdit(tbsPrincipal, "edtCdEmpresa", QStringLiteral("Código da empresa:"), 20);
    SomenteDigitos(edtCdEmpresa);
    edtNmCedente =
            NovoEdit(tbsPrincipal, "edtNmCedente", QStringLiteral("Nome do Beneficiário:"), 50);
    edtCdCNPJCedente = NovoEditMascara(tbsPrincipal, "edtCdCNPJCedente",
                                       QStringLiteral("CNPJ do Beneficiário:"),
                                       QStringLiteral("!99.999.999/9999-99;0;_"));
    // edtCdCedente and edtConvenio are two ways of entering the same column, cdCedente. Which one
    // counts depends on the bank, and loading, checking and saving must all make the same choice.
    edtCdCedente = NovoEditMascara(tbsPrincipal, "edtCdCedente", RotuloCedente,
                                   QStringLiteral("!9999999-9;1;_"));
    edtConvenio = NovoEdit(tbsPrincipal, "edtConvenio", RotuloConvenio, 20);
    edtDsLocalPagamento = NovoEdit(tbsPrincipal, "edtDsLocalPagamento",
                                   QStringLiteral("Local de Pagamento:"), 250);
    edtDsEnderecoBeneficiario = NovoEdit(
            tbsPrincipal, "edtDsEnderecoBeneficiario",
            QStringLiteral("Endereço do Beneficiário (Rua, nº, bairro, cidade, UF, CEP)"), 250);
    edtCdAgencia = NovoEdit(tbsPrincipal, "edtCdAgencia", QStringLiteral("Agência:"));
    edtCdConta = NovoEdit(tbsPrincipal, "edtCdConta", QStringLiteral("Conta:"));
    edtCdCarteira = NovoEdit(tbsPrincipal, "edtCdCarteira", QStringLiteral("Carteira:"));
    cmbEspecieDoc = NovoCombo(tbsPrincipal, "cmbEspecieDoc", QStringLiteral("Espécie Doc."));
    cmbCdAceite = NovoCombo(tbsPrincipal, "cmbCdAceite", QStringLiteral("Aceite:"));
    // The order of these items is relied on by position: SetFields picks index 1 for "A" and index
    // 0 otherwise, and an inclusion starts at index 0, "N".
    cmbCdAceite->addItems({QStringLiteral("N"), QStringLiteral("A")});
    const QString instrucoes =
            QStringLiteral("Instruções (texto de responsabilidade do beneficiário):");
    edtDsInstrucoes1 = NovoEdit(tbsPrincipal, "edtDsInstrucoes1", instrucoes, 75);
    edtDsInstrucoes2 = NovoEdit(tbsPrincipal, "edtDsInstrucoes2", instrucoes, 75);
    edtQtdBoletosARegistrar = NovoEdit(tbsPrincipal, "edtQtdBoletosARegistrar",
                                       QStringLiteral("Quantidade de boletos registrados para cada "
                                                      "cliente ...............................:"),
                                       9);
    SomenteDigitos(edtQtdBoletosARegistrar);
    edtQtdMaximaParcelasAtraso = NovoEdit(
            tbsPrincipal, "edtQtdMaximaParcelasAtraso",
            QStringLiteral(
                    "Quantidade máxima de parcelas em atraso do cliente para registrar boletos:"),
            9);
    SomenteDigitos(edtQtdMaximaParcelasAtraso);
    edtChave240 = NovoEdit(tbsPrincipal, "edtChave240", QStringLiteral("Cód. Chave 240"), 50);
    edtChave400 = NovoEdit(tbsPrincipal, "edtChave400", QStringLiteral("Cód. Chave 400"), 50);
    edtComplemento = NovoEdit(tbsPrincipal, "edtComplemento", QStringLiteral("Complemento"), 5);
    edtcdEstacao = NovoEdit(tbsPrincipal, "edtcdEstacao", QStringLiteral("Cód. Estação"), 5);

    Celula(g, 0, 0, QStringLiteral("Banco:"), cbbBanco);
    Celula(g, 0, 1, QStringLiteral("Código da empresa:"), edtCdEmpresa);
    Celula(g, 0, 2, QStringLiteral("CNPJ do Beneficiário:"), edtCdCNPJCedente);
    Celula(g, 2, 0, QStringLiteral("Nome do Beneficiário:"), edtNmCedente, 2);
    // Placed by hand instead of through Celula because the caption has to be kept in lblCedente to
    // be changed later, and because two edits share the cell below it.
    lblCedente = new QLabel(RotuloCedente, tbsPrincipal);
    lblCedente->setObjectName(QStringLiteral("lblCedente"));
    // Holder for both edits in one cell. As aplicaMascaras shows one and hides the other, the
    // visible one takes the full width.
    auto* cedente = new QWidget(tbsPrincipal);
    auto* lc = new QHBoxLayout(cedente);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(edtCdCedente);
    lc->addWidget(edtConvenio);
    g->addWidget(lblCedente, 2, 2);
    g->addWidget(cedente, 3, 2);
    Celula(g, 4, 0, QStringLiteral("Local de Pagamento:"), edtDsLocalPagamento, 3);
    Celula(g, 6, 0, QStringLiteral("Endereço do Beneficiário (Rua, nº, bairro, cidade, UF, CEP)"),
           edtDsEnderecoBeneficiario, 3);
    Celula(g, 8, 0, QStringLiteral("Agência:"), edtCdAgencia);
    Celula(g, 8, 1, QStringLiteral("Conta:"), edtCdConta);
    Celula(g, 8, 2, QStringLiteral("Carteira:"), edtCdCarteira);
    Celula(g, 10, 0, QStringLiteral("Espécie Doc."), cmbEspecieDoc);
    Celula(g, 10, 1, QStringLiteral("Aceite:"), cmbCdAceite);
    Celula(g, 12, 0, instrucoes, edtDsInstrucoes1, 3);
    g->addWidget(edtDsInstrucoes2, 14, 0, 1, 3);
    Celula(g, 15, 0,
           QStringLiteral("Quantidade de boletos registrados para cada cliente "
                          "...............................:"),
           edtQtdBoletosARegistrar, 3);
    Celula(g, 17, 0,
           QStringLiteral(
                   "Quantidade máxima de parcelas em atraso do cliente para registrar boletos:"),
           edtQtdMaximaParcelasAtraso, 3);
    Celula(g, 19, 0, QStringLiteral("Cód. Chave 240"), edtChave240);
    Celula(g, 19, 1, QStringLiteral("Cód. Chave 400"), edtChave400);
    Celula(g, 21, 0, QStringLiteral("Complemento"), edtComplemento);
    Celula(g, 21, 1, QStringLiteral("Cód. Estação"), edtcdEstacao);

    // Kept in a group of its own so that one setEnabled call opens or closes all of it according
    // to the homologation permission, apart from the other fields.
    grpHomologacao = new QGroupBox(QStringLiteral("Homologação e PIX"), tbsPrincipal);
    grpHomologacao->setObjectName(QStringLiteral("grpHomologacao"));
    auto* gh = new QGridLayout(grpHomologacao);
    chkHomologada = NovaCaixa(grpHomologacao, "chkHomologada", QStringLiteral("Homologada"));
    chkGeraPix = NovaCaixa(grpHomologacao, "chkGeraPix", QStringLiteral("Gera PIX"));
    edtTipoChave =
            NovoEdit(grpHomologacao, "edtTipoChave", QStringLiteral("Tipo da Chave PIX"), 20);
    edtChavePix = NovoEdit(grpHomologacao, "edtChavePix", QStringLiteral("Chave PIX"), 100);
    edtMensagemPix =
            NovoEdit(grpHomologacao, "edtMensagemPix", QStringLiteral("Mensagem PIX"), 250);
    edtURLWebServicePIX = NovoEdit(grpHomologacao, "edtURLWebServicePIX",
                                   QStringLiteral("Endereço do Serviço PIX"), 250);
    gh->addWidget(chkHomologada, 0, 0);
    gh->addWidget(chkGeraPix, 0, 1);
    Celula(gh, 1, 0, QStringLiteral("Tipo da Chave PIX"), edtTipoChave);
    Celula(gh, 1, 1, QStringLiteral("Chave PIX"), edtChavePix);
    Celula(gh, 3, 0, QStringLiteral("Mensagem PIX"), edtMensagemPix, 2);
    Celula(gh, 5, 0, QStringLiteral("Endereço do Serviço PIX"), edtURLWebServicePIX, 2);
    g->addWidget(grpHomologacao, 23, 0, 1, 3);
    g->setRowStretch(24, 1);

    // activated fires only when the user picks an item, not when the code moves the combo.
    // SetFields can therefore select the bank of a record without cbbBancoChange wiping the
    // fields; currentIndexChanged would not allow that.
    connect(cbbBanco, &QComboBox::activated, this, [this] { cbbBancoChange(); });

    // The stores the account collects for.
    tbsLojas = new QWidget;
    // Created without a parent; addTab further down hands the page over to the tab widget, which
    // then owns it.
    tbsLojas->setObjectName(QStringLiteral("tbsLojas"));
    auto* lj = new QGridLayout(tbsLojas);
    cbbLoja = NovoCombo(tbsLojas, "cbbLoja", QStringLiteral("Loja Disponivel P/ Inclusão"));
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), tbsLojas);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    lsvFiliais = new QTreeWidget(tbsLojas);
    lsvFiliais->setObjectName(QStringLiteral("lsvFiliais"));
    lsvFiliais->setHeaderLabels({QStringLiteral("Loja")});
    lsvFiliais->setRootIsDecorated(false);
    lsvFiliais->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvFiliais->setToolTip(
            QStringLiteral("P/ Remover um Item pressione a tecla 'DELETE' no Item selecionado"));
    // The list has no remove button: the DELETE key reaches the form through eventFilter.
    lsvFiliais->installEventFilter(this);
    lj->addWidget(new QLabel(QStringLiteral("Loja Disponivel P/ Inclusão"), tbsLojas), 0, 0);
    lj->addWidget(cbbLoja, 1, 0);
    lj->addWidget(btnAdicionar, 1, 1);
    lj->addWidget(lsvFiliais, 2, 0, 1, 2);
    pgcDados->addTab(tbsLojas, QStringLiteral("Lojas"));
    Liga(btnAdicionar, &QPushButton::clicked, [this] { btnAdicionarClick(); });
    // The stores are read again at every switch to their page, so the lists follow the account
    // currently in ChaveID.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int i) {
        if (pgcDados->widget(i) == tbsLojas) tbsLojasShow();
    });

    // Bank 0 means no bank chosen and gets the general layout, with edtCdCedente visible and
    // edtConvenio hidden.
    aplicaMascaras(0);
    resize(760, 640);
}

int TfrmCadConta::banco() const { return TGeral::ChaveComboBox(cbbBanco); }

// C.* supplies the columns SetFields reads; nmBanco and dsHomologada exist for the grid. The inner
// join drops an account whose bank is not in finBanco, and a null flHomologada falls to the ELSE
// and reads "Não".
void TfrmCadConta::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral(
                       "SELECT C.*, B.nmBanco, CASE WHEN C.flHomologada = 1 THEN 'Sim' ELSE 'Não' "
                       "END AS dsHomologada "
                       "FROM finContaBancaria C INNER JOIN finBanco B ON B.idBanco = C.idBanco"),
               QStringLiteral("C.idContaBancaria"), QStringLiteral("B.nmBanco, C.cdEmpresa"),
               PreencherCampos);
}

// Fills the bank combo, then loads the species for bank 0, so that the species combo has its
// heading item before any bank is picked.
void TfrmCadConta::RetornaDados() {
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT idBanco, nmBanco FROM finBanco ORDER BY nmBanco"),
                  QStringLiteral("--ESCOLHA UM BANCO"), QStringLiteral("idBanco"),
                  QStringLiteral("nmBanco"), cbbBanco);
    carregaEspecies(0);
}

// The key of each item is idBancoEspecie, the link between a bank and a species, not the species
// itself. The same species has another key under another bank, so the list must be reloaded
// whenever the bank changes.
void TfrmCadConta::carregaEspecies(int idBanco) {
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT FB.idBancoEspecie, E.dsEspecie FROM finEspecieDocBanco FB "
                                 "INNER JOIN finEspecieDoc E ON E.idEspecieDoc = FB.idEspecieDoc "
                                 "WHERE FB.idBanco = :b ORDER BY E.cdEspecie"),
                  QStringLiteral("--ESCOLHA UMA ESPECIE"), QStringLiteral("idBancoEspecie"),
                  QStringLiteral("dsEspecie"), cmbEspecieDoc, 0, {{QStringLiteral("b"), idBanco}});
}

// Sets the masks and the cdCedente edit for a bank. Bank 2 takes an agency such as 1234-5, an
// account of nine digits without a dash and a carteira of one character; any other value takes
// 123-4, seven digits plus a dash and a check character, and two characters.
void TfrmCadConta::aplicaMascaras(int idBanco) {
    const bool santander = idBanco == 2;
    ui::setEditMask(edtCdAgencia,
                    santander ? QStringLiteral("!9999-9;1;_") : QStringLiteral("!999-9;1;_"));
    ui::setEditMask(edtCdConta, santander ? QStringLiteral("!999999999;1;_")
                                          : QStringLiteral("!9999999-A;1;_"));
    ui::setEditMask(edtCdCarteira,
                    santander ? QStringLiteral("!A;1;_") : QStringLiteral("!AA;1;_"));
    edtCdCedente->setVisible(!santander);
    edtConvenio->setVisible(santander);
    lblCedente->setText(santander ? RotuloConvenio : RotuloCedente);
}

// Reaction to the user's choice of a bank. The species are reloaded for any bank, but masks and
// typed values change only for banks 1 and 2; with another bank the masks in force and the text
// stay as they are.
void TfrmCadConta::cbbBancoChange() {
    const int b = banco();
    carregaEspecies(b);
    if (b != 1 && b != 2) return;
    aplicaMascaras(b);
    // What was typed belongs to the former bank's format. Both cdCedente edits are cleared,
    // including the one now hidden, so that no old value comes back when the bank is switched
    // again.
    for (QLineEdit* e : {edtCdAgencia, edtCdConta, edtCdCarteira, edtCdCedente, edtConvenio})
        e->clear();
}

// The columns are dropped first, so a repeated call does not double them. The field names must
// match those selected in MontaQry.
void TfrmCadConta::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmBanco"), QStringLiteral("Banco"), 100, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmCedente"), QStringLiteral("Cedente"), 200,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdCNPJ"), QStringLiteral("CNPJ"), 120, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdAgencia"), QStringLiteral("Agência"), 80,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdConta"), QStringLiteral("Conta"), 80, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("dsHomologada"), QStringLiteral("Homologada"), 80,
                           taLeftJustify, dbg, 0);
}

// Fills the parameters that insert and update have in common; the key and the user are left to the
// callers. Homologation and PIX are not among them, since GravaDetalhes writes those. A value
// changed here needs the same change in ValidaGravacao, or the check would judge something other
// than what is saved.
void TfrmCadConta::preencheParametros(db::StoredProc& sp) {
    const int b = banco();
    // Returns a reference to the parameter's value, so that an assignment to p(...) writes
    // straight into the procedure.
    const auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    // The heading item has no positive key; without a chosen species the column goes as null
    // instead of a key that does not exist.
    p("@idBancoEspecie") = TGeral::ChaveComboBox(cmbEspecieDoc) > 0
                                   ? QVariant(TGeral::ChaveComboBox(cmbEspecieDoc))
                                   : QVariant();
    p("@idBanco") = b;
    // toInt gives 0 for empty text, so a blank quantity is saved as 0, not as null.
    p("@QtdBoletoRegistrar") = edtQtdBoletosARegistrar->text().trimmed().toInt();
    p("@QtdMaxParcelaAtraso") = edtQtdMaximaParcelasAtraso->text().trimmed().toInt();
    p("@cdEmpresa") = textoOuNulo(edtCdEmpresa->text().trimmed());
    p("@nmLocalPag") = textoOuNulo(edtDsLocalPagamento->text().trimmed());
    p("@nmCedente") = textoOuNulo(edtNmCedente->text().trimmed());
    p("@cdCNPJ") = textoOuNulo(TextoMascara(edtCdCNPJCedente));
    // The convênio of bank 2 goes as typed.
    p("@cdCedente") =
            b == 2 ? textoOuNulo(edtConvenio->text()) : textoOuNulo(TextoMascara(edtCdCedente));
    p("@nmEnderecoCedente") = textoOuNulo(edtDsEnderecoBeneficiario->text().trimmed());
    p("@dsInstrucao1") = textoOuNulo(edtDsInstrucoes1->text().trimmed());
    p("@dsInstrucao2") = textoOuNulo(edtDsInstrucoes2->text().trimmed());
    // The screen has edits for the first two instructions only; the other four are sent explicitly
    // as null.
    for (const char* n : {"@dsInstrucao3", "@dsInstrucao4", "@dsInstrucao5", "@dsInstrucao6"})
        p(n) = QVariant();
    p("@cdAgencia") = textoOuNulo(TextoMascara(edtCdAgencia));
    p("@cdConta") = textoOuNulo(TextoMascara(edtCdConta));
    p("@cdCarteira") = textoOuNulo(TextoMascara(edtCdCarteira));
    p("@cdAceite") = cmbCdAceite->currentText();
    p("@cdTransmissao240") = textoOuNulo(edtChave240->text().trimmed());
    p("@cdTransmissao400") = textoOuNulo(edtChave400->text().trimmed());
    p("@cdComplemento") = textoOuNulo(edtComplemento->text().trimmed());
    p("@cdEstacao") = textoOuNulo(edtcdEstacao->text().trimmed());
}

// The key goes in as null and comes back filled by the procedure, hence InputOutput; SetKey reads
// it from the same parameter. Resetting it keeps the key of an earlier inclusion from being sent
// again.
void TfrmCadConta::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idContaBancaria")).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(QStringLiteral("@idContaBancaria")).Value = QVariant();
    preencheParametros(SPI);
}

void TfrmCadConta::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idContaBancaria")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    preencheParametros(SPU);
}

void TfrmCadConta::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idContaBancaria")).Value = ChaveID;
}

// Takes the key of the account just inserted; GravaDetalhes and the store methods depend on it.
// The saved flag starts as false, whatever the check box shows, which keeps the store page hidden.
void TfrmCadConta::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idContaBancaria")).Value.toInt();
    m_homologada = false;
    ajustaPaginaLojas();
}

// Loads the current record of QRY into the controls. The masks have to be set before the texts
// that go into them, and the species list before its item is looked up.
void TfrmCadConta::SetFields() {
    const auto f = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    ChaveID = f("idContaBancaria").AsInteger();
    const int b = f("idBanco").AsInteger();
    // Moving the combo by code does not run cbbBancoChange, so the masks and the species are
    // brought up to date explicitly below.
    TGeral::LocalizaItemComboBox(cbbBanco, b);
    aplicaMascaras(b);
    carregaEspecies(b);
    TGeral::LocalizaItemComboBox(cmbEspecieDoc, f("idBancoEspecie").AsInteger());
    edtQtdBoletosARegistrar->setText(QString::number(f("QtdBoletoRegistrar").AsInteger()));
    edtQtdMaximaParcelasAtraso->setText(QString::number(f("QtdMaxParcelaAtraso").AsInteger()));
    edtCdEmpresa->setText(f("cdEmpresa").AsString().trimmed());
    edtNmCedente->setText(f("nmCedente").AsString().trimmed());
    edtCdCNPJCedente->setText(f("cdCNPJ").AsString().trimmed());
    // Both are emptied before one of them is filled; otherwise the hidden edit would keep the
    // value of the previously opened account.
    edtCdCedente->clear();
    edtConvenio->clear();
    (b == 2 ? edtConvenio : edtCdCedente)->setText(f("cdCedente").AsString());
    edtDsLocalPagamento->setText(f("nmLocalPag").AsString().trimmed());
    edtDsEnderecoBeneficiario->setText(f("nmEnderecoCedente").AsString().trimmed());
    edtCdAgencia->setText(f("cdAgencia").AsString().trimmed());
    edtCdConta->setText(f("cdConta").AsString().trimmed());
    edtCdCarteira->setText(f("cdCarteira").AsString().trimmed());
    // Anything other than "A", an empty column included, is shown as "N".
    cmbCdAceite->setCurrentIndex(f("cdAceite").AsString().trimmed() == QLatin1String("A") ? 1 : 0);
    edtDsInstrucoes1->setText(f("dsInstrucao1").AsString().trimmed());
    edtDsInstrucoes2->setText(f("dsInstrucao2").AsString().trimmed());
    edtChave240->setText(f("cdTransmissao240").AsString().trimmed());
    edtChave400->setText(f("cdTransmissao400").AsString());
    edtComplemento->setText(f("cdComplemento").AsString());
    edtcdEstacao->setText(f("cdEstacao").AsString().trimmed());
    // Holds the saved state, not the check box. Ticking the box while editing therefore does not
    // open the store page; GravaDetalhes updates the flag after a successful change.
    m_homologada = f("flHomologada").AsInteger() == 1;
    chkHomologada->setChecked(m_homologada);
    chkGeraPix->setChecked(f("flGeraPix").AsInteger() == 1);
    edtTipoChave->setText(f("cdTipoChave").AsString());
    edtChavePix->setText(f("cdChavePix").AsString());
    edtMensagemPix->setText(f("dsMensagemPix").AsString());
    edtURLWebServicePIX->setText(f("dsURLWebServicePIX").AsString());
    ajustaPaginaLojas();
}

void TfrmCadConta::Foco() {
    edtCdEmpresa->setFocus();
    edtCdEmpresa->selectAll();
}

// Gathers the values just as preencheParametros does and leaves the rules to
// VerificaContaBancaria. A result means a problem, with its message and the column concerned; no
// result lets the save go on.
bool TfrmCadConta::ValidaGravacao() {
    database::CamposContaBancaria c;
    c.idBanco = banco();
    c.nmCedente = edtNmCedente->text().trimmed();
    c.cdCNPJ = TextoMascara(edtCdCNPJCedente);
    // The convênio is left untrimmed here as well, because that is how it is saved.
    c.cdCedente = c.idBanco == 2 ? edtConvenio->text() : TextoMascara(edtCdCedente);
    c.cdAgencia = TextoMascara(edtCdAgencia);
    c.cdConta = TextoMascara(edtCdConta);
    c.cdCarteira = TextoMascara(edtCdCarteira);
    c.cdAceite = cmbCdAceite->currentText();
    c.cdTransmissao400 = edtChave400->text().trimmed();
    c.cdComplemento = edtComplemento->text().trimmed();
    const auto problema = database::VerificaContaBancaria(c);
    if (!problema) return true;
    // Translates the column reported into the control to point at. The keys must be spelled like
    // the columns the check returns, and cdCedente leads to whichever edit is visible for the
    // bank.
    const QHash<QString, QWidget*> controles = {
            {QStringLiteral("idBanco"), cbbBanco},
            {QStringLiteral("nmCedente"), edtNmCedente},
            {QStringLiteral("cdCNPJ"), edtCdCNPJCedente},
            {QStringLiteral("cdCedente"),
             c.idBanco == 2 ? static_cast<QWidget*>(edtConvenio) : edtCdCedente},
            {QStringLiteral("cdAgencia"), edtCdAgencia},
            {QStringLiteral("cdConta"), edtCdConta},
            {QStringLiteral("cdCarteira"), edtCdCarteira},
            {QStringLiteral("cdAceite"), cmbCdAceite},
            {QStringLiteral("cdTransmissao400"), edtChave400},
            {QStringLiteral("cdComplemento"), edtComplemento}};
    // A column missing from the table falls back to the bank combo, so there is always a control
    // to go to.
    return Recusa(problema->mensagem, controles.value(problema->coluna, cbbBanco), true);
}

// Second part of the save: homologation and PIX, by a separate procedure. A user without the
// permission skips it with true, so the account is saved and these columns are not touched from
// here.
bool TfrmCadConta::GravaDetalhes() {
    if (!Local->PossuiOperacao(database::OperacaoHomologaConta)) return true;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUfinContaBancariaHomologacao"));
    sp.ParamByName(QStringLiteral("@idContaBancaria")).Value = ChaveID;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    // Flags travel as 1 and 0, the form SetFields compares with when it loads them.
    sp.ParamByName(QStringLiteral("@flHomologada")).Value = chkHomologada->isChecked() ? 1 : 0;
    sp.ParamByName(QStringLiteral("@flGeraPix")).Value = chkGeraPix->isChecked() ? 1 : 0;
    sp.ParamByName(QStringLiteral("@cdTipoChave")).Value = edtTipoChave->text();
    sp.ParamByName(QStringLiteral("@cdChavePix")).Value = edtChavePix->text();
    sp.ParamByName(QStringLiteral("@dsMensagemPix")).Value = edtMensagemPix->text();
    sp.ParamByName(QStringLiteral("@dsURLWebServicePIX")).Value = edtURLWebServicePIX->text();
    sp.ExecProc();
    // The procedure reports a broken rule through Recusou; the refusal then becomes the result of
    // this method, and m_homologada keeps its former value.
    if (sp.Recusou())
        return RecusaGravacao(QStringLiteral("Uma conta que gera PIX precisa da Chave PIX e do "
                                             "endereço do serviço (https://)."));
    // An account just homologated takes its stores at once; a new one waits
    // until it is opened again.
    if (Op == TOperacao::u) m_homologada = chkHomologada->isChecked();
    return true;
}

// The fields that, in an existing account, only the accounts administrator may change;
// tbtAlteraClick locks them for other users.
QList<QWidget*> TfrmCadConta::camposIdentidade() const {
    return {edtCdEmpresa, edtNmCedente,  edtCdCNPJCedente, cbbBanco,    edtCdAgencia,
            edtCdConta,   edtCdCarteira, cmbCdAceite,      edtConvenio, edtCdCedente,
            edtChave240,  edtChave400,   edtComplemento};
}

// All data fields, the identity ones included: the overlap is what makes the order of the loops in
// tbtAlteraClick matter. The homologation group is absent because it follows another permission.
QList<QWidget*> TfrmCadConta::camposDados() const {
    return camposIdentidade() + QList<QWidget*>{edtDsLocalPagamento,
                                                edtDsEnderecoBeneficiario,
                                                cmbEspecieDoc,
                                                edtDsInstrucoes1,
                                                edtDsInstrucoes2,
                                                edtQtdBoletosARegistrar,
                                                edtQtdMaximaParcelasAtraso,
                                                edtcdEstacao};
}

// The parameter holds the id of a single user: with 7 stored, user 7 gets true and user 8 false.
// Missing, null or zero means that nobody is administrator. It is read at each call, so a change
// counts from the next edit on.
bool TfrmCadConta::administradorContas() const {
    const QVariant adm = DM->ADOConnection1->scalar(
            QStringLiteral("SELECT vlInteger FROM tbgParametro WHERE idParametro = %1")
                    .arg(database::ParametroAdministradorContas));
    return !adm.isNull() && adm.toInt() > 0 && adm.toInt() == Local->idUsuario;
}

void TfrmCadConta::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    // The inherited click may end without entering inclusion; in that case the controls are left
    // alone.
    if (Op != TOperacao::i) return;
    // An earlier edit by someone other than the administrator may have left the identity fields
    // disabled, and a new account needs them all.
    for (QWidget* w : camposDados()) w->setEnabled(true);
    cmbCdAceite->setCurrentIndex(0);
    edtQtdBoletosARegistrar->setText(QStringLiteral("0"));
    edtQtdMaximaParcelasAtraso->setText(QStringLiteral("0"));
    // The account opened before may have been of bank 2; a new one starts again from the general
    // layout until a bank is picked.
    aplicaMascaras(0);
    grpHomologacao->setEnabled(Local->PossuiOperacao(database::OperacaoHomologaConta));
}

void TfrmCadConta::tbtAlteraClick() {
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    if (Op != TOperacao::u) return;
    const bool adm = administradorContas();
    // Open everything first, then settle the identity fields. In the reverse order this loop would
    // unlock them again for every user, since they are part of camposDados.
    for (QWidget* w : camposDados()) w->setEnabled(true);
    for (QWidget* w : camposIdentidade()) w->setEnabled(adm);
    grpHomologacao->setEnabled(Local->PossuiOperacao(database::OperacaoHomologaConta));
    Foco();
}

// This and the next three overrides call the base first and then judge the store page again, so
// that its visibility rests on the Op the base leaves behind.
void TfrmCadConta::tbsDadosShow() {
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    ajustaPaginaLojas();
}

void TfrmCadConta::tbtCancelaClick() {
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
    ajustaPaginaLojas();
}

void TfrmCadConta::tbtExcluiClick() {
    TfrmCad_SPMestreDetalhe::tbtExcluiClick();
    ajustaPaginaLojas();
}

void TfrmCadConta::AjustaAbasAposGravar() {
    TfrmCad_SPMestreDetalhe::AjustaAbasAposGravar();
    ajustaPaginaLojas();
}

// The store page shows only for an account saved as homologated and outside inclusion or edit.
// Adding and removing stores writes to the database at once, under ChaveID, and is not part of the
// form's own save or cancel.
void TfrmCadConta::ajustaPaginaLojas() {
    const bool editando = Op == TOperacao::i || Op == TOperacao::u;
    pgcDados->setTabVisible(pgcDados->indexOf(tbsLojas), m_homologada && !editando);
}

// Reloads both sides of the page. The combo offers stores without a link to any account, so a
// store linked to account 3 is not offered to account 5; the list shows the stores of the account
// in ChaveID.
void TfrmCadConta::tbsLojasShow() {
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT F.idLoja, F.nmLoja FROM tbgLoja F "
                                 "LEFT JOIN finContaBancariaLoja C ON C.idLoja = F.idLoja "
                                 "WHERE C.idLojaContaBancaria IS NULL ORDER BY F.nmLoja"),
                  QStringLiteral("--SELECIONE UMA LOJA"), QStringLiteral("idLoja"),
                  QStringLiteral("nmLoja"), cbbLoja);
    lsvFiliais->clear();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            QStringLiteral("SELECT C.idLojaContaBancaria, F.nmLoja FROM finContaBancariaLoja C "
                           "INNER JOIN tbgLoja F ON F.idLoja = C.idLoja WHERE C.idContaBancaria = "
                           ":c ORDER BY F.nmLoja"));
    q.ParamByName(QStringLiteral("c")).Value = ChaveID;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto* item = new QTreeWidgetItem(
                lsvFiliais, {q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed()});
        // The item carries the key of the link row, not of the store, because that is what
        // removeLojaSelecionada passes to the delete procedure.
        item->setData(0, Qt::UserRole,
                      q.FieldByName(QStringLiteral("idLojaContaBancaria")).AsInteger());
    }
}

void TfrmCadConta::btnAdicionarClick() {
    const int loja = TGeral::ChaveComboBox(cbbLoja);
    // The heading item of the combo has no positive key, so this catches a click without a chosen
    // store.
    if (loja <= 0) {
        Local->MSG_OK(QStringLiteral("Selecione uma Loja!"), true);
        cbbLoja->setFocus();
        return;
    }
    {
        // The procedure object lives only in this block and is gone before the lists are read
        // again.
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIfinContaBancariaLoja"));
        sp.ParamByName(QStringLiteral("@idLojaContaBancaria")).Direction =
                db::ParamDirection::InputOutput;
        sp.ParamByName(QStringLiteral("@idLojaContaBancaria")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
        sp.ParamByName(QStringLiteral("@idContaBancaria")).Value = ChaveID;
        // A refusal of the database reaches the application's error handler.
        sp.ExecProc();
    }
    // The new link takes the store out of the combo and puts it into the list; the focus then
    // returns to the combo for the next one.
    tbsLojasShow();
    cbbLoja->setFocus();
}

void TfrmCadConta::removeLojaSelecionada() {
    QTreeWidgetItem* item = lsvFiliais->currentItem();
    if (!item) {
        Local->MSG_OK(QStringLiteral("Selecione a Loja que deseja Remover"), true);
        return;
    }
    // Anything but an explicit yes, closing the question included, leaves the link in place.
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja Realmente Remover a Loja ") + item->text(0) +
                           QStringLiteral(" ?")) != mrYes)
        return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDfinContaBancariaLoja"));
    sp.ParamByName(QStringLiteral("@idLojaContaBancaria")).Value = item->data(0, Qt::UserRole);
    sp.ExecProc();
    // With the link gone, the store becomes available again in the combo.
    tbsLojasShow();
}

// Receives the events of lsvFiliais, on which the constructor installed the form as filter.
// Returning true consumes the key, so the list does not handle it as well; events not dealt with
// here go on to the base.
bool TfrmCadConta::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lsvFiliais && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (!lsvFiliais->currentItem()) {
            Local->MSG_OK(QStringLiteral("Selecione a Loja que deseja Remover"), true);
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            Evento([this] { removeLojaSelecionada(); });
            return true;
        }
    }
    return TfrmCad_SPMestreDetalhe::eventFilter(watched, event);
}
