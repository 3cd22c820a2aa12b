/*
 * Maintains the record in segUsuario that makes a person a user and, on three more pages, the
 * groups, shops and responsibility centres assigned to that user. The constructor gives the base
 * form its stored procedures, search fields and widgets; the overridden hooks then build the list
 * query, copy the current row into the fields and the fields into procedure parameters. Region,
 * shop and unit combos depend on each other and must be filled in that order. ChaveID,
 * idPessoaNova, Login and m_senhaMascara hold the state of the record as loaded, and validation
 * and saving compare the edited fields with them.
 */
#include "ufrmCadUsuario.h"
#include "core/CamposCadastro.h"
#include "core/AbaAtribuicao.h"
#include "core/DialogSeam.h"
#include "core/DM.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "core/Seguranca.h"
#include "core/Senha.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QTabWidget>

namespace {

// Dates are written to the edits and parsed back with this one format, so it must keep the same
// layout as MascaraData: two digits, two digits, four digits, with slashes.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");
// The person registration is reached by class name through FormRegistry, so this form also works
// in a program that does not register it.
const QString ClassePessoaFisica = QStringLiteral("TfrmCadPessoaFisica");

// Decides which rows an assignment list has. With 5 groups and a user in 2 of them, LEFT JOIN
// gives 5 rows, 3 of them with a null flAtribuido, while JOIN gives just the 2. The spaces at both
// ends matter because the pieces of SQL are glued together as they are.
QString juncao(bool todos) {
    return todos ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" JOIN ");
}

// The three configurations follow one pattern: the query must return the aliases chave, coluna1,
// coluna2 and flAtribuido, and take the user as :idPessoa.
TAbaAtribuicao::Config abaGrupos() {
    TAbaAtribuicao::Config c;
    c.nomeLista = QStringLiteral("LSVGrupos");
    c.nomeExibirTodos = QStringLiteral("chbTodosGrupos");
    c.nomeMarcarTodos = QStringLiteral("chbMarcarGrupos");
    c.nomeGravar = QStringLiteral("btnGravarGrupos");
    c.colunas = {QStringLiteral("Grupo"), QStringLiteral("Descrição do Grupo")};
    c.textoExibirTodos = QStringLiteral("Exibir Todos os Grupos");
    c.textoMarcarTodos = QStringLiteral("Marcar / Desmarcar todos");
    // The condition on the person belongs in the ON clause. In a WHERE it would drop the rows with
    // no match in segUsuarioGrupo, and the list of all groups would shrink to the assigned ones.
    c.consulta = [](bool todos) {
        return QStringLiteral("SELECT G.idGrupo AS chave, G.nmGrupo AS coluna1, G.dsGrupo AS "
                              "coluna2, UG.idGrupo AS flAtribuido "
                              "FROM segGrupo G") +
               juncao(todos) +
               QStringLiteral("segUsuarioGrupo UG ON UG.idGrupo = G.idGrupo AND UG.idPessoa = "
                              ":idPessoa ORDER BY G.nmGrupo");
    };
    // Reads the user's current keys from the link table alone, so the result does not depend on
    // whether the list shows all groups or only the assigned ones.
    c.consultaAtribuidos =
            QStringLiteral("SELECT idGrupo FROM segUsuarioGrupo WHERE idPessoa = :idPessoa");
    c.procedimentoExcluiTodos = QStringLiteral("SPDsegUsuarioGrupo");
    c.procedimentoInsere = QStringLiteral("SPIsegUsuarioGrupo");
    c.parametroChave = QStringLiteral("@idGrupo");
    // Group memberships give operation codes: changing them is a right of its
    // own, checked where they are written, whoever opened this form and how.
    c.autoriza = [] { Seguranca::ExigeAlterarGruposDosUsuarios(); };
    c.tagGravar = Seguranca::OperacaoUsuariosDosGrupos;
    c.alteraPermissoes = true;
    return c;
}

// Shop visibility, built like the groups page. This page leaves alteraPermissoes at its default,
// whereas the groups and centres pages turn it on.
TAbaAtribuicao::Config abaLojas() {
    TAbaAtribuicao::Config c;
    c.nomeLista = QStringLiteral("LsvLojas");
    c.nomeExibirTodos = QStringLiteral("chbTodasLojas");
    c.nomeMarcarTodos = QStringLiteral("chbMarcarLojas");
    c.nomeGravar = QStringLiteral("btnGravarLojas");
    c.colunas = {QStringLiteral("Loja"), QStringLiteral("Gerente")};
    c.textoExibirTodos = QStringLiteral("Exibir Todas as Lojas");
    c.textoMarcarTodos = QStringLiteral("Marcar / Desmarcar todas");
    // The manager comes through an inner join, so a shop needs a matching vwUsuario row for its
    // idResponsavel to be listed, even when all shops are asked for.
    c.consulta = [](bool todos) {
        return QStringLiteral("SELECT L.idLoja AS chave, L.nmLoja AS coluna1, U.NomeEUsuario AS "
                              "coluna2, UL.idLoja AS flAtribuido "
                              "FROM vwLoja L JOIN vwUsuario U ON U.idUsuario = L.idResponsavel") +
               juncao(todos) +
               QStringLiteral("segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = "
                              ":idPessoa ORDER BY L.nmLoja");
    };
    c.consultaAtribuidos =
            QStringLiteral("SELECT idLoja FROM segUsuarioLoja WHERE idPessoa = :idPessoa");
    c.procedimentoExcluiTodos = QStringLiteral("SPDsegUsuarioLoja");
    c.procedimentoInsere = QStringLiteral("SPIsegUsuarioLoja");
    c.parametroChave = QStringLiteral("@idLoja");
    return c;
}

TAbaAtribuicao::Config abaCentros() {
    TAbaAtribuicao::Config c;
    c.nomeLista = QStringLiteral("lsvCentro");
    c.nomeExibirTodos = QStringLiteral("chbTodosCentros");
    c.nomeMarcarTodos = QStringLiteral("chbMarcarCentros");
    c.nomeGravar = QStringLiteral("btnGravarCentros");
    c.colunas = {QStringLiteral("Nome"), QStringLiteral("Descrição")};
    c.textoExibirTodos = QStringLiteral("Exibir Todos");
    c.textoMarcarTodos = QStringLiteral("Marcar / Desmarcar todas");
    // As on the other pages, the person is tested inside the ON clause so that unassigned centres
    // survive the LEFT JOIN with a null flAtribuido.
    c.consulta = [](bool todos) {
        return QStringLiteral("SELECT C.idCentroResponsabilidade AS chave, "
                              "C.nmCentroResponsabilidade AS coluna1, "
                              "C.dsCentroResponsabilidade AS coluna2, UC.idCentroResponsabilidade "
                              "AS flAtribuido "
                              "FROM labCentroResponsabilidade C") +
               juncao(todos) +
               QStringLiteral("labUsuarioCentro UC ON UC.idCentroResponsabilidade = "
                              "C.idCentroResponsabilidade "
                              "AND UC.idPessoa = :idPessoa ORDER BY C.nmCentroResponsabilidade");
    };
    c.consultaAtribuidos = QStringLiteral(
            "SELECT idCentroResponsabilidade FROM labUsuarioCentro WHERE idPessoa = :idPessoa");
    c.procedimentoExcluiTodos = QStringLiteral("SPDlabUsuarioCentroTodos");
    c.procedimentoInsere = QStringLiteral("SPIlabUsuarioCentro");
    c.parametroChave = QStringLiteral("@idCentroResponsabilidade");
    c.alteraPermissoes = true; // a centre's laboratory operations
    return c;
}

// Random text as long as a digest, for the password edit of a stored password.
QString novaMascara() {
    // The bytes can start uninitialized because fillRange overwrites them all: 16 / 4 = 4 words of
    // 32 bits. In hexadecimal they become 32 characters, which fits the limit of 100 in edtSenha;
    // a longer text would be cut by the edit and no longer equal m_senhaMascara.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

} // namespace

TfrmCadUsuario::TfrmCadUsuario(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    QtdAbasFixas = 1;
    SPI.setProcedureName(QStringLiteral("SPIsegUsuario"));
    SPU.setProcedureName(QStringLiteral("SPUsegUsuario"));
    SPD.setProcedureName(QStringLiteral("SPDsegUsuario"));
    // These search expressions use the table aliases of the SELECT in MontaQry (P, U, L, UN).
    // Renaming an alias there means changing it here too.
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("P.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("Login"), QStringLiteral("U.nmLogin"));
    Localiza.Adiciona(QStringLiteral("Filial"), QStringLiteral("L.nmLoja"));
    Localiza.Adiciona(QStringLiteral("Unidade"), QStringLiteral("UN.nmUnidade"));
    // The user's account in the administration system is the corporate user it is linked to.
    Localiza.Adiciona(QStringLiteral("Conta do Pelquar"),
                      [](const db::Dialect& d, const QString& p) {
                          // A subquery instead of a join keeps one row per user however many
                          // corporate logins match the text, and leaves the main query without
                          // another table. Users with a null idUsuarioCorporativo are not found by
                          // this search.
                          return QStringLiteral("U.idUsuarioCorporativo IN (SELECT C.idUsuario "
                                                "FROM dbCorporativo.vwUsuario C WHERE ") +
                                 d.contains(QStringLiteral("C.nmLogin"), p) + QLatin1Char(')');
                      });

    auto* form = new QFormLayout(tbsPrincipal);
    bedtNome = new QLineEdit(tbsPrincipal);
    bedtNome->setObjectName(QStringLiteral("bedtNome"));
    // The name belongs to the person's record, not to the user's, so it is not typed here: it
    // comes from SetFields or from the person picked with the button.
    bedtNome->setReadOnly(true);
    bedtNome->setToolTip(QStringLiteral("Nome"));
    bedtNomeBotao = bedtNome->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                        QLineEdit::TrailingPosition);
    bedtNomeBotao->setObjectName(QStringLiteral("bedtNomeBotao"));
    form->addRow(QStringLiteral("Nome"), bedtNome);
    edtLogin = new QLineEdit(tbsPrincipal);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtLogin->setMaxLength(100);
    edtLogin->setToolTip(QStringLiteral("Login"));
    // Typed in upper case.
    connect(edtLogin, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its position is saved first and put back. Typing
        // x between the letters of AB gives AXB with the cursor still after the X. setText does
        // not emit textEdited, so this handler does not call itself.
        const int pos = edtLogin->cursorPosition();
        edtLogin->setText(t.toUpper());
        edtLogin->setCursorPosition(pos);
    });
    form->addRow(QStringLiteral("Login"), edtLogin);
    edtSenha = new QLineEdit(tbsPrincipal);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setMaxLength(100);
    edtSenha->setToolTip(QStringLiteral("Senha"));
    form->addRow(QStringLiteral("Senha"), edtSenha);
    EdtDtInativo = NovoEditMascara(tbsPrincipal, "EdtDtInativo", QStringLiteral("Inativo Desde"),
                                   MascaraData);
    form->addRow(QStringLiteral("Inativo Desde"), EdtDtInativo);
    EdtDtVencimentoSenha = NovoEditMascara(tbsPrincipal, "EdtDtVencimentoSenha",
                                           QStringLiteral("Vencimento da Senha"), MascaraData);
    // Lets eventFilter see the focus leave this edit, which is when a date too far ahead is cut
    // back.
    EdtDtVencimentoSenha->installEventFilter(this);
    form->addRow(QStringLiteral("Vencimento da Senha"), EdtDtVencimentoSenha);
    cmbRegiao = NovoCombo(tbsPrincipal, "cmbRegiao", QStringLiteral("Região"));
    form->addRow(QStringLiteral("Região"), cmbRegiao);
    cmbLoja = NovoCombo(tbsPrincipal, "cmbLoja", QStringLiteral("Loja (Lotação)"));
    form->addRow(QStringLiteral("Loja (Lotação)"), cmbLoja);
    cmbUnidade = NovoCombo(tbsPrincipal, "cmbUnidade", QStringLiteral("Unidade (Lotação)"));
    form->addRow(QStringLiteral("Unidade (Lotação)"), cmbUnidade);
    auto* linhaFuncao = new QHBoxLayout;
    cmbFuncao = NovoCombo(tbsPrincipal, "cmbFuncao", QStringLiteral("Função"));
    btnFuncao = new QPushButton(QStringLiteral("..."), tbsPrincipal);
    btnFuncao->setObjectName(QStringLiteral("btnFuncao"));
    // In a dialog, Enter can press an auto-default button; this keeps it from opening the function
    // window while another field is being filled.
    btnFuncao->setAutoDefault(false);
    linhaFuncao->addWidget(cmbFuncao, 1);
    linhaFuncao->addWidget(btnFuncao);
    form->addRow(QStringLiteral("Função"), linhaFuncao);
    cmbUsuario = NovoCombo(tbsPrincipal, "cmbUsuario", QStringLiteral("Usuário ADM"));
    form->addRow(QStringLiteral("Usuário ADM"), cmbUsuario);

    // The pages are created without a parent; addTab hands them to the tab widget, which deletes
    // them with the form.
    tbsGrupos = new TAbaAtribuicao(abaGrupos());
    tbsGrupos->setObjectName(QStringLiteral("tbsGrupos"));
    pgcDados->addTab(tbsGrupos, QStringLiteral("Grupos"));
    tbsLojas = new TAbaAtribuicao(abaLojas());
    tbsLojas->setObjectName(QStringLiteral("tbsLojas"));
    pgcDados->addTab(tbsLojas, QStringLiteral("Visibilidade Lojas"));
    tbsCentro = new TAbaAtribuicao(abaCentros());
    tbsCentro->setObjectName(QStringLiteral("tbsCentro"));
    pgcDados->addTab(tbsCentro, QStringLiteral("Visibilidade Centro"));

    // Each assignment page loads its list when shown, for the user shown.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int i) {
        // The cast gives null for the main page, which has nothing to load here, and also for
        // index -1, when there is no current page.
        auto* aba = qobject_cast<TAbaAtribuicao*>(pgcDados->widget(i));
        if (!aba || !TemRegistros()) return;
        Evento([this, aba] {
            // The owner is set before Monta so that the page loads for the user now shown and not
            // for the one shown on its last visit.
            aba->idDono = ChaveID;
            aba->Monta();
        });
    });
    // activated is emitted when the user chooses an item, not when code changes the selection.
    // SetFields can therefore select region and shop without triggering these reloads, and has to
    // call MontaLoja and MontaUnidade itself.
    Liga(cmbRegiao, &QComboBox::activated, [this] {
        MontaLoja();
        MontaUnidade();
    });
    Liga(cmbLoja, &QComboBox::activated, [this] { MontaUnidade(); });
    Liga(bedtNomeBotao, &QAction::triggered, [this] { bedtNomeRightButtonClick(); });
    Liga(btnFuncao, &QPushButton::clicked, [this] { btnFuncaoClick(); });
    resize(720, 560);
}

void TfrmCadUsuario::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    // The person is picked in the natural-person registration, when this
    // program has it.
    bedtNomeBotao->setEnabled(FormRegistry::instance().contains(ClassePessoaFisica));
}

void TfrmCadUsuario::FormClose(QCloseEvent* e) {
    // The base goes first because it may refuse to close. The permissions are refreshed only if
    // the event is still accepted afterwards, since assignments changed here may have altered
    // them.
    TfrmCad_SPMestreDetalhe::FormClose(e);
    if (e->isAccepted()) Seguranca::AtualizaPermissoes();
}

bool TfrmCadUsuario::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it still goes on to the base, so the edit loses focus as usual.
    // A new user needs no such limit, because SetInsert never sends a date later than today.
    if (watched == EdtDtVencimentoSenha && event->type() == QEvent::FocusOut && Op == TOperacao::u)
        Evento([this] { AjustaVencimento(); });
    return TfrmCad_SPMestreDetalhe::eventFilter(watched, event);
}

// ------------------------------------------------------------------ hooks

void TfrmCadUsuario::MontaQry(bool PreencherCampos) {
    // LocalizaID works once: it is read here and cleared on the next line, so a later search
    // returns to the full list. Swapping the two lines would lose the request.
    const bool soOUsuario = PreencherCampos || LocalizaID;
    LocalizaID = false;
    // The region is not stored with the user but comes from the shop, through the inner join to
    // tbgLoja. The unit is optional and so uses a LEFT JOIN. A missing corporate link reads as 0,
    // the counterpart of the null that parametrosComuns sends.
    MontaLista(QStringLiteral("SELECT U.idPessoa, COALESCE(U.idUsuarioCorporativo, 0) AS "
                              "idUsuarioCorporativo, P.nmPessoa, U.idLoja, "
                              "U.idUnidade, UN.nmUnidade, U.dtInativo, U.dtVencimentoSenha, "
                              "U.nmLogin, L.idRegiao, U.idFuncao, "
                              "U.nmLogin || ' - ' || P.nmPessoa AS dsUsuario "
                              "FROM segUsuario U "
                              "JOIN tbgPessoa P ON P.idPessoa = U.idPessoa "
                              "JOIN tbgLoja L ON L.idLoja = U.idLoja "
                              "LEFT JOIN tbgUnidade UN ON UN.idUnidade = U.idUnidade"),
               QStringLiteral("U.idPessoa"), QStringLiteral("P.nmPessoa"), soOUsuario);
}

// Fills the combos whose contents do not depend on the user shown; shops and units follow through
// MontaRegiao. They must be filled before SetFields, which only selects items in them.
void TfrmCadUsuario::RetornaDados() {
    MontaRegiao();
    MontaFuncao();
    MontaUsuarioCorporativo();
}

void TfrmCadUsuario::SetVisible() {
    // Clearing first keeps a repeated call from doubling the columns. The field names must be
    // among those selected in MontaQry.
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nmPessoa"), QStringLiteral("Nome"), 250});
    dbg->addColumn({QStringLiteral("nmLogin"), QStringLiteral("Login"), 110});
    db::GridColumn vencimento{QStringLiteral("dtVencimentoSenha"),
                              QStringLiteral("Vencimento da Senha"), 110};
    vencimento.format = db::ColumnFormat::Date;
    dbg->addColumn(vencimento);
    db::GridColumn inativo{QStringLiteral("dtInativo"), QStringLiteral("Inativo desde"), 80};
    inativo.format = db::ColumnFormat::Date;
    dbg->addColumn(inativo);
}

void TfrmCadUsuario::MontaRegiao() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(
            &q,
            QStringLiteral("SELECT R.idRegiao, R.nmRegiao FROM tbgRegiao R ORDER BY R.nmRegiao"),
            QStringLiteral("-- TODAS AS REGIÕES"), QStringLiteral("idRegiao"),
            QStringLiteral("nmRegiao"), cmbRegiao);
    // New contents in the region combo change its selection, so the shops, and through them the
    // units, are loaded again.
    MontaLoja();
}

// "-- TODAS AS REGIÕES" lists the shops of every region.
void TfrmCadUsuario::MontaLoja() {
    const int regiao = TGeral::ChaveComboBox(cmbRegiao);
    db::Query q(DM->ADOConnection1);
    const QString sql =
            QStringLiteral("SELECT L.idLoja, L.nmLoja FROM tbgLoja L %1 ORDER BY L.nmLoja");
    const QString todas = QStringLiteral("- TODAS AS LOJAS -");
    // The %1 in the SQL becomes either the filter or nothing. Region 3 gives WHERE L.idRegiao = :r
    // with r bound to 3; a key of 0 or less removes the clause altogether.
    if (regiao > 0)
        MontaComboSQL(&q, sql.arg(QStringLiteral("WHERE L.idRegiao = :r")), todas,
                      QStringLiteral("idLoja"), QStringLiteral("nmLoja"), cmbLoja, 0,
                      {{QStringLiteral("r"), regiao}});
    else
        MontaComboSQL(&q, sql.arg(QString()), todas, QStringLiteral("idLoja"),
                      QStringLiteral("nmLoja"), cmbLoja);
    // The unit list belongs to the selected shop, which has just changed with the reload; without
    // this call the combo would still offer units of the previous shop.
    MontaUnidade();
}

// Depends on the shop selected at the moment of the call, so the shop must be chosen before this
// runs.
void TfrmCadUsuario::MontaUnidade() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q,
                  QStringLiteral("SELECT U.idUnidade, U.nmUnidade FROM tbgUnidade U WHERE U.idLoja "
                                 "= :l ORDER BY U.nmUnidade"),
                  QStringLiteral("- UNIDADE DO USUÁRIO -"), QStringLiteral("idUnidade"),
                  QStringLiteral("nmUnidade"), cmbUnidade, 0,
                  {{QStringLiteral("l"), TGeral::ChaveComboBox(cmbLoja)}});
}

void TfrmCadUsuario::MontaFuncao() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(
            &q,
            QStringLiteral("SELECT F.idFuncao, F.nmFuncao FROM tbgFuncao F ORDER BY F.nmFuncao"),
            QStringLiteral("- FUNÇÕES -"), QStringLiteral("idFuncao"), QStringLiteral("nmFuncao"),
            cmbFuncao);
}

void TfrmCadUsuario::MontaUsuarioCorporativo() {
    // This list is read through the corporate connection, not ADOConnection1. nmLogin is selected
    // as well as dsUsuario because a DISTINCT query can in general sort only by columns it
    // selects.
    db::Query q(DM->Corporativo());
    MontaComboSQL(
            &q,
            QStringLiteral(
                    "SELECT DISTINCT C.idUsuario, TRIM(C.nmLogin) || ' - ' || TRIM(C.nmUsuario) AS "
                    "dsUsuario, C.nmLogin "
                    "FROM dbCorporativo.vwUsuario C WHERE C.dtInativo IS NULL ORDER BY C.nmLogin"),
            QStringLiteral("- USUÁRIO NO 'dbCorporativo' -"), QStringLiteral("idUsuario"),
            QStringLiteral("dsUsuario"), cmbUsuario);
}

// Turns a date edit into a parameter value: 05/03/2024 becomes that day at midnight, while an
// empty, incomplete or impossible date such as 31/02/2024 becomes null. The null raises no error
// here, so wrong dates have to be refused earlier, in ValidaGravacao.
QVariant TfrmCadUsuario::dataDoCampo(const QLineEdit* edt) const {
    const QDate d = QDate::fromString(ui::maskText(edt), FormatoData);
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// An unchanged placeholder keeps the stored digest (sent as null); anything
// typed, even the same password, becomes a new Argon2id digest.
QVariant TfrmCadUsuario::digestInformado() const {
    // The test of Op matters for a new user: tbtIncluiClick empties m_senhaMascara, so an empty
    // edit would equal it and pass for an unchanged password, although no digest is stored yet.
    if (Op != TOperacao::i && edtSenha->text() == m_senhaMascara) return QVariant();
    return Senha::GeraDigest(edtSenha->text());
}

// Fills the parameters that SPIsegUsuario and SPUsegUsuario share; the person, the password and
// its expiry differ between them and are set by the callers.
void TfrmCadUsuario::parametrosComuns(db::StoredProc& sp) {
    sp.ParamByName(QStringLiteral("@nmLogin")).Value = edtLogin->text();
    sp.ParamByName(QStringLiteral("@dtInativo")).Value = dataDoCampo(EdtDtInativo);
    const int corporativo = TGeral::ChaveComboBox(cmbUsuario);
    // The heading item of the combo means no linked account and is sent as null, not as key 0.
    sp.ParamByName(QStringLiteral("@idUsuarioCorporativo")).Value =
            corporativo > 0 ? QVariant(corporativo) : QVariant();
    // Function and shop go without a null conversion because ValidaGravacao has already refused a
    // record that lacks either. The unit may be left out, so it passes through RetornaNulo.
    sp.ParamByName(QStringLiteral("@idFuncao")).Value = TGeral::ChaveComboBox(cmbFuncao);
    sp.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLoja);
    sp.ParamByName(QStringLiteral("@idUnidade")).Value =
            TGeral::RetornaNulo(TGeral::ChaveComboBox(cmbUnidade));
}

// Every new user's password expires the day it is created, so the first login
// must choose a new one.
void TfrmCadUsuario::SetInsert() {
    parametrosComuns(SPI);
    // For a new user ChaveID is the person picked in bedtNomeRightButtonClick; the user has no
    // separate number.
    SPI.ParamByName(QStringLiteral("@idPessoa")).Value = ChaveID;
    SPI.ParamByName(QStringLiteral("@dsSenha")).Value = digestInformado();
    const QDate hoje = Local->DataServidor().date();
    QVariant vencimento = dataDoCampo(EdtDtVencimentoSenha);
    // Only a date already past is kept. If today is 10/03/2024, an empty field or 15/03/2024
    // becomes 10/03/2024, while 01/03/2024 stays.
    if (vencimento.isNull() || vencimento.toDateTime().date() > hoje)
        vencimento = QDateTime(hoje, QTime(0, 0));
    SPI.ParamByName(QStringLiteral("@dtVencimentoSenha")).Value = vencimento;
    SPI.ParamByName(QStringLiteral("@idUsuarioCadastra")).Value = Local->idUsuario;
}

// A password the administrator sets for someone else expires at once: the
// user must replace it with one only he knows at the next login.
void TfrmCadUsuario::SetUpdate() {
    parametrosComuns(SPU);
    SPU.ParamByName(QStringLiteral("@idPessoa")).Value = ChaveID;
    // Equal to ChaveID unless another person was picked. Moving the user of person 7 to person 12
    // sends @idPessoa = 7 and @idPessoaNova = 12.
    SPU.ParamByName(QStringLiteral("@idPessoaNova")).Value = idPessoaNova;
    SPU.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin;
    const QVariant digest = digestInformado();
    SPU.ParamByName(QStringLiteral("@dsSenha")).Value = digest;
    // Saving can happen while the focus is still in the date edit, before eventFilter has acted,
    // so the limit is applied again. It must come before the next line because it corrects the
    // text of the edit that is read there.
    AjustaVencimento();
    QVariant vencimento = dataDoCampo(EdtDtVencimentoSenha);
    // A null digest means the password was not touched, so the date in the field stands. It also
    // stands when users change their own password, since they already know it.
    if (!digest.isNull() && ChaveID != Local->idUsuario)
        vencimento = QDateTime(Local->DataServidor().date(), QTime(0, 0));
    SPU.ParamByName(QStringLiteral("@dtVencimentoSenha")).Value = vencimento;
    // After the update the user is found under the person it now belongs to.
    if (idPessoaNova > 0) ChaveID = idPessoaNova;
}

void TfrmCadUsuario::SetDelete() { SPD.ParamByName(QStringLiteral("@idPessoa")).Value = ChaveID; }

void TfrmCadUsuario::SetKey() {
    // The key of a new user is the person's id that SetInsert placed in this parameter, so it is
    // read back from there.
    ChaveID = SPI.ParamByName(QStringLiteral("@idPessoa")).Value.toInt();
}

void TfrmCadUsuario::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    // Starting with the same person makes an update without a new pick leave the user where it is.
    idPessoaNova = ChaveID;
    bedtNome->setText(QRY->FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed());
    // Keeps the stored login so that ValidaGravacao can tell a changed login from the user's own.
    Login = QRY->FieldByName(QStringLiteral("nmLogin")).AsString();
    edtLogin->setText(Login);
    // The stored digest never reaches the edit; this random text stands in for it. The same text
    // must go into the edit and m_senhaMascara, as digestInformado detects a new password by
    // comparing the two.
    m_senhaMascara = novaMascara();
    edtSenha->setText(m_senhaMascara);
    for (auto [campo, edt] : {std::pair{"dtInativo", EdtDtInativo},
                              std::pair{"dtVencimentoSenha", EdtDtVencimentoSenha}}) {
        const db::Field f = QRY->FieldByName(QLatin1String(campo));
        // A null date must clear the edit, or the date of the previously shown user would remain.
        edt->setText(f.IsNull() ? QString() : f.AsDateTime().toString(FormatoData));
    }
    TGeral::LocalizaItemComboBox(cmbFuncao,
                                 QRY->FieldByName(QStringLiteral("idFuncao")).AsInteger());
    // The order is fixed: selecting the region, loading its shops, selecting the shop, loading its
    // units, selecting the unit. Each load replaces the list of the next combo, so an item
    // selected earlier would be lost.
    TGeral::LocalizaItemComboBox(cmbRegiao,
                                 QRY->FieldByName(QStringLiteral("idRegiao")).AsInteger());
    MontaLoja();
    TGeral::LocalizaItemComboBox(cmbLoja, QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    MontaUnidade();
    TGeral::LocalizaItemComboBox(cmbUnidade,
                                 QRY->FieldByName(QStringLiteral("idUnidade")).AsInteger());
    TGeral::LocalizaItemComboBox(
            cmbUsuario, QRY->FieldByName(QStringLiteral("idUsuarioCorporativo")).AsInteger());
}

void TfrmCadUsuario::Foco() { bedtNome->setFocus(); }

// -------------------------------------------------------------- buttons

void TfrmCadUsuario::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    // The base may not have started the inclusion; in that case the state of the user shown must
    // stay untouched.
    if (Op != TOperacao::i) return;
    m_senhaMascara.clear();
    // Drops the person of the user shown before, so that the new record starts without a chosen
    // one.
    idPessoaNova = 0;
    MontaLoja();
    EdtDtVencimentoSenha->setText(Local->DataServidor().date().toString(FormatoData));
}

void TfrmCadUsuario::tbtAlteraClick() {
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    // Validation compares against the login as it stood when editing began.
    if (Op == TOperacao::u) Login = edtLogin->text();
}

bool TfrmCadUsuario::ValidaGravacao() {
    const QString login = edtLogin->text();
    // Logins differing only in case count as the same. While updating, the count may include the
    // user's own row, so it is not enough by itself and is combined with loginNovo below.
    const int qt = Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM segUsuario WHERE "
                                               "LOWER(nmLogin) = LOWER(:l)"),
                                QStringLiteral("qt"), {{QStringLiteral("l"), login}}, 0)
                           .toInt();
    if (Op == TOperacao::i)
        EdtDtVencimentoSenha->setText(Local->DataServidor().date().toString(FormatoData));
    // Saving ANA unchanged finds 1 row, its own, and passes because the login is not new. Changing
    // ANA to BIA when BIA exists also finds 1 row, but now the login is new and the record is
    // refused.
    const bool loginNovo = Op == TOperacao::i || login.compare(Login, Qt::CaseInsensitive) != 0;
    if (loginNovo && qt > 0)
        return Recusa(QStringLiteral("Já existe um usuário com o login '") + login +
                              QStringLiteral("'. Não é possível gravar."),
                      edtLogin, true);
    for (auto [edt, nome] : {std::pair{EdtDtInativo, "Inativo Desde"},
                             std::pair{EdtDtVencimentoSenha, "Vencimento da Senha"}}) {
        if (!TGeral::ValidaData(ui::maskEditText(edt), false))
            return Recusa(QStringLiteral("A data do campo '") + QString::fromUtf8(nome) +
                                  QStringLiteral("' está errada!"),
                          edt, true);
    }
    // Index 0 is the heading item and -1 means nothing selected; neither is a real shop. The
    // function below is tested the same way.
    if (cmbLoja->currentIndex() <= 0)
        return Recusa(QStringLiteral("Informe a loja do usuário!"), cmbLoja);
    if (cmbFuncao->currentIndex() <= 0)
        return Recusa(QStringLiteral("Informe a função do usuário!"), cmbFuncao);
    return true;
}

void TfrmCadUsuario::tbtGravaClick() {
    // The base does the validation and saving. If it does not complete, Op keeps its value and the
    // fields keep what was typed, including the password.
    TfrmCad_SPMestreDetalhe::tbtGravaClick();
    // Saved: the fields show the record as stored (a fresh password mask...).
    if (Op == TOperacao::b && TemRegistros()) SetFields();
}

void TfrmCadUsuario::AjustaVencimento() {
    const QDate d = QDate::fromString(ui::maskText(EdtDtVencimentoSenha), FormatoData);
    // An empty or invalid date is left alone here; judging it is up to ValidaGravacao.
    if (!d.isValid()) return;
    // If today is 10/03/2024, the limit is 10/03/2025: that day is accepted, and 11/03/2025 is cut
    // back to it with a message. The corrected date equals the limit, so the second call from
    // SetUpdate stays silent.
    const QDate limite = Local->DataServidor().date().addMonths(12);
    if (d <= limite) return;
    MessageRequest r;
    r.title = TituloPrograma();
    r.text = QStringLiteral("O vencimento da senha será ajustado para no máximo 1 ano!");
    r.standardButtons = {mrOk};
    DialogSeam::message(r);
    EdtDtVencimentoSenha->setText(limite.toString(FormatoData));
}

// The person comes from the natural-person registration in pick mode; while
// updating, picking another person moves the user to that person.
void TfrmCadUsuario::bedtNomeRightButtonClick() {
    if (!FormRegistry::instance().contains(ClassePessoaFisica)) return;
    // The window has this form as parent but is deleted by the unique_ptr when the method ends,
    // also on the early return and the exception; Qt then removes it from the parent's children,
    // so it is not deleted twice.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(ClassePessoaFisica, this));
    auto* f = qobject_cast<TfrmCad_SP*>(w.get());
    if (!f)
        throw ivelo::Exception(QStringLiteral("A janela %1 não é uma janela de cadastro.")
                                       .arg(ClassePessoaFisica));
    f->Secundaria = true;
    f->Consulta = Consulta;
    if (Op == TOperacao::u) {
        // Opens the registration on the person the user belongs to now.
        f->ChaveID = ChaveID;
        // Set by name because only the base type is known here; a misspelled name would compile
        // and the registration would not receive the request.
        f->setProperty("LocalizaID", true);
    }
    f->Position = TfrmSimples::poDesigned;
    f->move(mapToGlobal(QPoint(0, 0)) + QPoint(25, 25));
    // Leaving the window without confirming changes nothing in this form.
    if (Local->ShowModal(*f) != mrOk) return;
    const int escolhida = f->ChaveID;
    idPessoaNova = escolhida;
    // A new user takes the picked person as key at once. While updating, ChaveID must keep the old
    // person, because SetUpdate needs both to find the row and move it.
    if (Op == TOperacao::i) ChaveID = escolhida;
    bedtNome->setText(
            Local->Volte(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :p"),
                         QStringLiteral("nmPessoa"), {{QStringLiteral("p"), escolhida}}, QString())
                    .toString()
                    .trimmed());
}

// A function is picked (or registered first) in the job-function registration.
void TfrmCadUsuario::btnFuncaoClick() {
    QWidget* w = nullptr;
    const QPoint origem = mapToGlobal(QPoint(0, 0)) + QPoint(25, 25);
    const int r = Local->CriaFormSP(QStringLiteral("TfrmCadFuncao"), &w, true, Consulta, origem.x(),
                                    origem.y());
    // Takes ownership before the result is tested, so the window is freed on cancel as well, and
    // it lives until its ChaveID has been read on the last line.
    const std::unique_ptr<QWidget> dono(w);
    if (r != mrOk) return;
    // The function may have been registered just now, so the list is loaded again before the item
    // is selected; otherwise the new key would not be in the combo.
    MontaFuncao();
    TGeral::LocalizaItemComboBox(cmbFuncao, static_cast<TfrmCad_SP*>(w)->ChaveID);
}
