/*
 * Edits parameter sets: the company a set belongs to, its interest terms, a group name and two
 * secrets, with a second page that links shops to the set. The list query fills the controls
 * through SetFields, which fetches the secrets in a separate query and opens them only for a
 * permitted user. Insert and update share their inputs through parametros. The flag
 * m_editaSegredos ties loading to saving: the secrets are written only when they were opened, or
 * when a permitted user started a new record; otherwise Null is sent.
 */
#include "ufrmCadParametrosEmpresa.h"
#include "core/AbaAtribuicao.h"
#include "core/CamposCadastro.h"
#include "platform/ui/TButtonedEdit.h"
#include "core/DM.h"
#include "core/EAbort.h"
#include "core/Local.h"
#include "core/Segredo.h"
#include "platform/db/Exception.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FieldSizing.h"
#include "platform/ui/NumericEdits.h"
#include "ufrmCadPessoaJuridica.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// What the procedures receive for a secret: sealed text, or an empty text
// that clears it. Never Null, which would keep the stored value.
QVariant selado(const QString& claro) {
    const QString s = Segredo::Fecha(claro);
    // An empty result may also be a null QString, which a database layer can bind as Null; the
    // literal is empty without being null.
    return s.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The set's shops. Every shop is listed whoever its responsible user is: a
// linked shop missing from the list would lose its link at the next "Gravar".
// A shop another set holds is never offered.
TAbaAtribuicao::Config abaLojas() {
    TAbaAtribuicao::Config c;
    c.nomeLista = QStringLiteral("LsvLojas");
    c.nomeExibirTodos = QStringLiteral("chkExibirTodas");
    c.nomeMarcarTodos = QStringLiteral("chkMarcarTodas");
    c.nomeGravar = QStringLiteral("btnGravaLojas");
    c.colunas = {QStringLiteral("Loja"), QStringLiteral("Empresa"), QStringLiteral("Responsável")};
    c.textoExibirTodos = QStringLiteral("&Exibir Todos as Lojas");
    c.textoMarcarTodos = QStringLiteral("&Marcar / Desmarcar todas");
    c.titulo = QStringLiteral("Lojas do grupo:");
    c.parametroDono = QStringLiteral("@idParametroEmpresa");
    // Both forms of the query return the key, three display columns and flAtribuido, which holds
    // the shop's id when the shop is linked to this set and Null when it is not.
    c.consulta = [](bool todos) {
        const QString select =
                QStringLiteral("SELECT L.idLoja AS chave, L.nmLoja AS coluna1, L.nmRazaoSocial AS "
                               "coluna2, U.NomeEUsuario AS coluna3, "
                               "PL.idLoja AS flAtribuido FROM vwLoja L LEFT JOIN vwUsuario U ON "
                               "U.idUsuario = L.idResponsavel ");
        // The id breaks ties, so shops with the same name keep a stable order.
        const QString ordem = QStringLiteral(" ORDER BY L.nmLoja, L.idLoja");
        // The INNER JOIN keeps only the shops already linked to this set, so flAtribuido is filled
        // in every row.
        if (!todos)
            return select +
                   QStringLiteral("INNER JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = L.idLoja "
                                  "AND PL.idParametroEmpresa = :idParametroEmpresa") +
                   ordem;
        // The set condition stands in the join and not in WHERE, so an unlinked shop stays in the
        // result with a Null flAtribuido. For set 5, a shop linked to 5 comes with its id there, a
        // shop linked to no set comes with Null, and a shop linked to set 7 is dropped by the NOT
        // IN.
        return select +
               QStringLiteral(
                       "LEFT JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = L.idLoja "
                       "AND PL.idParametroEmpresa = :idParametroEmpresa "
                       "WHERE L.idLoja NOT IN (SELECT O.idLoja FROM tbgParametrosEmpresaLoja O "
                       "WHERE O.idParametroEmpresa <> :idParametroEmpresa)") +
               ordem;
    };
    c.consultaAtribuidos = QStringLiteral("SELECT idLoja FROM tbgParametrosEmpresaLoja WHERE "
                                          "idParametroEmpresa = :idParametroEmpresa");
    c.procedimentoExcluiTodos = QStringLiteral("SPDtbgParametrosEmpresaLoja");
    c.procedimentoInsere = QStringLiteral("SPItbgParametrosEmpresaLoja");
    c.parametroChave = QStringLiteral("@idLoja");
    c.falhaExclui =
            QStringLiteral("Não foi possível gravar as lojas: este cadastro não existe mais.");
    // The text tells the user that the set's shops are unchanged, which holds only where the
    // delete and the inserts before the refused shop are undone together.
    c.falhaInsere = [](const QString& loja) {
        return QStringLiteral(
                       "A loja %1 já pertence a outro grupo de parâmetros ou não existe mais. "
                       "As lojas deste grupo não foram alteradas.")
                .arg(loja);
    };
    return c;
}

} // namespace

// The controls are built before the signals are connected, because the connections use pointers
// that montaTela fills.
TfrmCadParametrosEmpresa::TfrmCadParametrosEmpresa(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadParametrosEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro de Parametros"));
    SPI.setProcedureName(QStringLiteral("SPItbgParametrosEmpresa"));
    SPU.setProcedureName(QStringLiteral("SPUtbgParametrosEmpresa"));
    SPD.setProcedureName(QStringLiteral("SPDtbgParametrosEmpresa"));
    // These columns use the PJ alias from the query in MontaQry; changing the alias there breaks
    // the searches here.
    Localiza.Adiciona(QStringLiteral("CNPJ"), QStringLiteral("PJ.cdCNPJ"));
    Localiza.Adiciona(QStringLiteral("Nome Fantasia"), QStringLiteral("PJ.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("Razão Social"), QStringLiteral("PJ.nmRazaoSocial"));
    // A query of its own, so that reading the secrets does not disturb QRY and its current row.
    // The form is its parent and deletes it.
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    montaTela();

    Liga(bedtRazao, &TButtonedEdit::RightButtonClick, [this] { bedtRazaoRightButtonClick(); });
    Liga(bedtSenha, &TButtonedEdit::RightButtonClick, [this] { bedtSenhaRightButtonClick(); });
    // The shops are loaded at each switch to their page, for the set current at that moment. The
    // page is recognised by its widget and not by its index, so adding or moving tabs does not
    // matter.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int i) {
        if (pgcDados->widget(i) == tbsLojas) Evento([this] { MontaLojas(); });
    });
    resize(720, 520);
}

// Fills the data page, then adds the shop page behind it. It runs once, from the constructor, and
// creates the controls that every other method here relies on.
void TfrmCadParametrosEmpresa::montaTela() {
    pgcDados->setTabText(0, QStringLiteral("Dados"));
    auto* raiz = new QVBoxLayout(tbsPrincipal);

    auto* empresa = new QGridLayout;
    bedtRazao = new TButtonedEdit(tbsPrincipal);
    bedtRazao->setNome(QStringLiteral("bedtRazao"));
    bedtRazao->setToolTip(QStringLiteral("Razão Social (Matriz)"));
    edtNmFantasia = NovoEdit(tbsPrincipal, "edtNmFantasia", QStringLiteral("Nome Fantasia"));
    // Trade name and CNPJ are only displayed. What a save sends is idPessoaJuridica, so text typed
    // here would be lost.
    edtNmFantasia->setReadOnly(true);
    medtCNPJ = NovoEdit(tbsPrincipal, "medtCNPJ", QStringLiteral("CNPJ"));
    medtCNPJ->setReadOnly(true);
    // The sample has the 18 characters of a formatted CNPJ, punctuation included.
    ui::fitLineEdit(medtCNPJ, QStringLiteral("00.000.000/0000-00"));
    Celula(empresa, 0, 0, QStringLiteral("Razão Social (Matriz):"), bedtRazao, 2);
    Celula(empresa, 1, 0, QStringLiteral("Nome Fantasia:"), edtNmFantasia);
    Celula(empresa, 1, 1, QStringLiteral("CNPJ:"), medtCNPJ);
    raiz->addLayout(empresa);

    raiz->addWidget(new QLabel(QStringLiteral("Token IBPT API:"), tbsPrincipal));
    mmoToken = new QPlainTextEdit(tbsPrincipal);
    mmoToken->setObjectName(QStringLiteral("mmoToken"));
    mmoToken->setToolTip(QStringLiteral("Token IBPT API"));
    // Tab moves on to the next field instead of putting a tab character into the token.
    mmoToken->setTabChangesFocus(true);
    mmoToken->setMaximumHeight(80);
    raiz->addWidget(mmoToken);

    auto* linha = new QHBoxLayout;
    auto* juros = new QGroupBox(QStringLiteral("JUROS"), tbsPrincipal);
    juros->setObjectName(QStringLiteral("gbJuros"));
    auto* j = new QGridLayout(juros);
    fedtJuros = new TFloatEdt(juros);
    fedtJuros->setObjectName(QStringLiteral("fedtJuros"));
    fedtJuros->setToolTip(QStringLiteral("Juros"));
    iedtDiasJuros = new TIntegerEdt(juros);
    iedtDiasJuros->setObjectName(QStringLiteral("iedtDiasJuros"));
    iedtDiasJuros->setToolTip(QStringLiteral("A partir de (Dias)"));
    j->addWidget(new QLabel(QStringLiteral("Juros:"), juros), 0, 0);
    j->addWidget(fedtJuros, 0, 1);
    j->addWidget(new QLabel(QStringLiteral("% a.m"), juros), 0, 2);
    j->addWidget(new QLabel(QStringLiteral("A partir de (Dias):"), juros), 1, 0);
    j->addWidget(iedtDiasJuros, 1, 1);
    linha->addWidget(juros);

    auto* saas = new QGroupBox(QStringLiteral("GRUPO SaaS"), tbsPrincipal);
    saas->setObjectName(QStringLiteral("gbGrupoSaaS"));
    auto* s = new QGridLayout(saas);
    edtGrupo = NovoEdit(saas, "edtGrupo", QStringLiteral("Nome do Grupo"), 100);
    bedtSenha = new TButtonedEdit(saas);
    bedtSenha->setNome(QStringLiteral("bedtSenha"));
    // The password is typed straight into this field; its button only switches between hidden and
    // visible text.
    bedtSenha->setReadOnly(false);
    bedtSenha->setMaxLength(100);
    bedtSenha->setToolTip(QStringLiteral("Senha"));
    // 42 is the character code of the asterisk, drawn in place of each hidden character.
    bedtSenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    s->addWidget(new QLabel(QStringLiteral("Nome do Grupo:"), saas), 0, 0);
    s->addWidget(edtGrupo, 0, 1);
    s->addWidget(new QLabel(QStringLiteral("Senha:"), saas), 1, 0);
    s->addWidget(bedtSenha, 1, 1);
    linha->addWidget(saas, 1);
    raiz->addLayout(linha);
    raiz->addStretch();
    // The field starts hidden, and this call also gives the button its first tooltip.
    MascaraSenha();

    // The page is created without a parent; addTab below hands it to the tab widget, which then
    // owns it.
    tbsLojas = new TAbaAtribuicao(abaLojas());
    tbsLojas->setObjectName(QStringLiteral("tbsLojas"));
    pgcDados->addTab(tbsLojas, QStringLiteral("Lojas"));
    tbsLojas->lista->header()->resizeSection(0, 200);
    tbsLojas->lista->header()->resizeSection(1, 220);
    // These pointers lead into the page and are valid only as long as it exists.
    LsvLojas = tbsLojas->lista;
    chkExibirTodas = tbsLojas->chbExibirTodos;
    chkMarcarTodas = tbsLojas->chbMarcarTodos;
    btnGravaLojas = tbsLojas->btnGravar;
}

// ------------------------------------------------------------------- list

void TfrmCadParametrosEmpresa::MontaQry(bool PreencherCampos) {
    // The secrets stay out of the list: SetFields reads them on their own,
    // and only for a user who may see them. A set without a company is listed too.
    const QString distinto = Op == TOperacao::l ? QString() : QStringLiteral("DISTINCT ");
    // DISTINCT is left out when Op is l. Both ORDER BY columns also appear in the select list, as
    // servers such as SQL Server demand with DISTINCT, so keep the two in step when changing
    // either. The key at the end of the order separates sets of companies with the same name.
    MontaLista(
            QStringLiteral("SELECT ") + distinto +
                    QStringLiteral(
                            "PE.idParametrosEmpresa, PJ.idPessoa, PJ.nmPessoa, PJ.nmRazaoSocial, "
                            "PJ.cdCNPJ, "
                            "formatarCNPJ(PJ.cdCNPJ) AS CNPJ, PE.vlJuros, PE.qtDiasJuros, "
                            "PE.nmGrupo "
                            "FROM tbgParametrosEmpresa PE "
                            "LEFT JOIN vwPessoaJuridica PJ ON PJ.idPessoa = PE.idPessoaJuridica"),
            QStringLiteral("PE.idParametrosEmpresa"),
            QStringLiteral("PJ.nmRazaoSocial, PE.idParametrosEmpresa"), PreencherCampos);
}

// The grid shows the formatted CNPJ column, while the search set up in the constructor works on
// the raw cdCNPJ.
void TfrmCadParametrosEmpresa::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmRazaoSocial"), QStringLiteral("Razão Social"), 180,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmPessoa"), QStringLiteral("Nome Fantasia"), 180,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 150, taLeftJustify, dbg,
                           0);
}

// ------------------------------------------------------------- procedures

void TfrmCadParametrosEmpresa::parametros(db::StoredProc& sp) {
    // Insert and update both come through here, so a new column is added once. The key is left to
    // the callers, because the insert receives it back and the update sends it.
    sp.ParamByName(QStringLiteral("@idPessoaJuridica")).Value = idPessoaJuridica;
    sp.ParamByName(QStringLiteral("@qtDiasJuros")).Value = iedtDiasJuros->Valor();
    sp.ParamByName(QStringLiteral("@vlJuros")).Value = fedtJuros->Valor();
    sp.ParamByName(QStringLiteral("@nmGrupo")).Value = edtGrupo->text().trimmed();
    // Null keeps the stored secrets: what a user who may not see them sends.
    if (m_editaSegredos && Local->PossuiOperacao(OperacaoParametrosFiscais)) {
        // The flag alone is not enough: the user's right is asked again at the moment of saving.
        sp.ParamByName(QStringLiteral("@TokenIBPT")).Value =
                selado(mmoToken->toPlainText().trimmed());
        sp.ParamByName(QStringLiteral("@dsSenha")).Value = selado(bedtSenha->text().trimmed());
    } else {
        sp.ParamByName(QStringLiteral("@TokenIBPT")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@dsSenha")).Value = QVariant();
    }
}

// Clearing first removes what an earlier insert left in SPI, including the key it returned.
void TfrmCadParametrosEmpresa::SetInsert() {
    SPI.Parameters.Clear();
    db::Param& chave = SPI.ParamByName(QStringLiteral("@idParametrosEmpresa"));
    // The key goes in as Null and comes back with the new number, which SetKey reads. As a plain
    // input parameter it would bring nothing back.
    chave.Direction = db::ParamDirection::InputOutput;
    chave.Value = QVariant();
    parametros(SPI);
}

// ChaveID is the key SetFields took from the row shown, so the update reaches that set and no
// other.
void TfrmCadParametrosEmpresa::SetUpdate() {
    SPU.Parameters.Clear();
    SPU.ParamByName(QStringLiteral("@idParametrosEmpresa")).Value = ChaveID;
    parametros(SPU);
}

void TfrmCadParametrosEmpresa::SetDelete() {
    SPD.Parameters.Clear();
    SPD.ParamByName(QStringLiteral("@idParametrosEmpresa")).Value = ChaveID;
}

// Valid only after the insert has run and before the next SetInsert clears the parameters. A Null
// key would become 0 here.
void TfrmCadParametrosEmpresa::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idParametrosEmpresa")).Value.toInt();
}

// ------------------------------------------------------------------ fields

void TfrmCadParametrosEmpresa::SetFields() {
    // The key is taken first because the query for the secrets further down depends on it.
    ChaveID = QRY->FieldByName(QStringLiteral("idParametrosEmpresa")).AsInteger();
    idPessoaJuridica = QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    bedtRazao->setText(QRY->FieldByName(QStringLiteral("nmRazaoSocial")).AsString().trimmed());
    edtNmFantasia->setText(QRY->FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed());
    medtCNPJ->setText(QRY->FieldByName(QStringLiteral("CNPJ")).AsString().trimmed());
    fedtJuros->setValor(QRY->FieldByName(QStringLiteral("vlJuros")).AsFloat());
    iedtDiasJuros->setValor(QRY->FieldByName(QStringLiteral("qtDiasJuros")).AsInteger());
    edtGrupo->setText(QRY->FieldByName(QStringLiteral("nmGrupo")).AsString().trimmed());
    // Hides the password again before another record's value arrives, even if the user had made
    // the last one visible.
    MascaraSenha();

    // Empties and locks both secrets before the early return and before anything can fail, so the
    // previous record's token neither stays on screen nor gets saved into this one.
    LiberaSegredos(false);
    if (!Local->PossuiOperacao(OperacaoParametrosFiscais)) return;
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral(
            "SELECT TokenIBPT, dsSenha FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :id"));
    qryDados->ParamByName(QStringLiteral("id")).Value = ChaveID;
    Local->AbreConexao(*qryDados);
    // Both values are taken out before the query is closed, since they are read from its current
    // row.
    const QVariant token = qryDados->FieldByName(QStringLiteral("TokenIBPT")).Value();
    const QVariant senha = qryDados->FieldByName(QStringLiteral("dsSenha")).Value();
    qryDados->Close();
    try {
        // Both texts are opened before either field is filled. If the second one fails, the first
        // is not shown either and m_editaSegredos stays false.
        const QString tokenAberto = Segredo::Abre(token);
        const QString senhaAberta = Segredo::Abre(senha);
        // This has to come before the texts are set, because it clears both fields.
        LiberaSegredos(true);
        mmoToken->setPlainText(tokenAberto);
        bedtSenha->setText(senhaAberta);
    } catch (const Segredo::Erro& e) {
        // Left closed: a save then keeps what is stored instead of clearing it.
        Local->MSG_OK(QStringLiteral("Não foi possível abrir o token e a senha deste cadastro: ") +
                              QString::fromUtf8(e.what()),
                      true);
    }
}

// Keeps the flag and the enabled state of the two fields in step. It empties the fields in both
// cases, even when unlocking, so a caller fills them afterwards.
void TfrmCadParametrosEmpresa::LiberaSegredos(bool liberar) {
    m_editaSegredos = liberar;
    mmoToken->clear();
    bedtSenha->clear();
    mmoToken->setEnabled(liberar);
    bedtSenha->setEnabled(liberar);
}

void TfrmCadParametrosEmpresa::Foco() {
    bedtRazao->setFocus();
    bedtRazao->selectAll();
}

void TfrmCadParametrosEmpresa::tbsDadosShow() {
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    // A new record has no stored secrets to open, so the user's right alone decides whether the
    // fields are unlocked. The company key is reset as well; otherwise the previous record's
    // company would be saved with the new set.
    if (Op == TOperacao::i) {
        idPessoaJuridica = 0;
        LiberaSegredos(Local->PossuiOperacao(OperacaoParametrosFiscais));
        MascaraSenha();
    }
}

// ----------------------------------------------------------------- password

void TfrmCadParametrosEmpresa::AjustaAbasAposGravar() {
    TfrmCad_SPMestreDetalhe::AjustaAbasAposGravar();
    // A password shown to be checked while typing is hidden again once saved.
    MascaraSenha();
}

// Only the display changes: text() still returns the real password, so a save works the same
// whether it is hidden or visible.
void TfrmCadParametrosEmpresa::MascaraSenha() {
    bedtSenha->setEchoMode(QLineEdit::Password);
    bedtSenha->RightButton->setToolTip(QStringLiteral("Mostrar a senha"));
}

void TfrmCadParametrosEmpresa::bedtSenhaRightButtonClick() {
    // The echo mode itself is the state, so there is no separate flag that could disagree with
    // what is on screen.
    if (bedtSenha->echoMode() == QLineEdit::Password) {
        bedtSenha->setEchoMode(QLineEdit::Normal);
        bedtSenha->RightButton->setToolTip(QStringLiteral("Ocultar a senha"));
    } else {
        MascaraSenha();
    }
}

// ------------------------------------------------------------------ company

void TfrmCadParametrosEmpresa::bedtRazaoRightButtonClick() {
    // The picker lives on the stack, so its current row has to be read before this method returns.
    TfrmCadPessoaJuridica f;
    f.Secundaria = true;
    f.flLoja = true;
    f.OcultarBarraSuperior();
    // Closing the picker any other way leaves the company shown and its key as they were.
    if (Local->ShowModal(f) != mrOk) return;
    if (f.TemRegistros()) {
        edtNmFantasia->setText(f.QRY->FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed());
        bedtRazao->setText(
                f.QRY->FieldByName(QStringLiteral("nmRazaoSocial")).AsString().trimmed());
        medtCNPJ->setText(f.QRY->FieldByName(QStringLiteral("CNPJ")).AsString().trimmed());
    }
    // The chosen key arrives through the shared Local->Coringa and not from the row. It is cleared
    // after reading so that a later reader does not take it for its own result.
    idPessoaJuridica = Local->Coringa.toInt();
    Local->Coringa.clear();
}

// ------------------------------------------------------------------- shops

void TfrmCadParametrosEmpresa::MontaLojas() {
    // The owner is set before Monta, because the shop queries select by it.
    tbsLojas->idDono = ChaveID;
    tbsLojas->Monta();
}
