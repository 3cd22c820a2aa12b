/*
 * Dialog that shows one correction request of a sale and either files a new one or closes the open
 * one. FormShow calls MontaDados, which loads the request and decides from the mode and the status
 * which buttons and memos are usable. In shop mode btnNovaClick prepares an empty request and
 * btnGravarClick stores it. In attendant mode the attend and reject buttons both go through
 * Conclui, which calls Finaliza for the database work. The caller has to set idVenda or
 * idSolicitacao before showing, because the mode and the query depend on them.
 */
#include "ufrmCadSolicitacaoCorrecaoVenda.h"
#include "core/AtendimentoCorrecao.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These ids are compared with idStatus in MontaDados and sent to the update procedure by Finaliza.
// An open request has status 1, written as a plain number in MontaDados.
constexpr int StatusAtendido = 2;
constexpr int StatusRejeitado = 3;
// Notification type sent by Finaliza; it equals StatusRejeitado only by coincidence and is a
// separate set of ids.
constexpr int NotificacaoCorrecaoVenda = 3;
// Counted after trimming: 19 letters followed by five spaces are refused. The messages spell out
// the 20 in their text, so they must change together with this value.
constexpr int MinimoDescricao = 20;

QLineEdit* edtLeituraSolic(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

// Starts read-only; MontaDados and btnNovaClick unlock a memo when it may be edited. Tab moves to
// the next control instead of entering a tab character.
QPlainTextEdit* memoSolic(QWidget* pai, const char* nome) {
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(QLatin1String(nome));
    m->setTabChangesFocus(true);
    m->setReadOnly(true);
    return m;
}

// A null or invalid date gives an empty text, as with the attendance date of a request nobody has
// attended. 5 March 2024 becomes "05/03/2024".
QString textoData(const db::Field& f) {
    const QDateTime d = f.AsDateTime();
    return f.IsNull() || !d.isValid() ? QString() : d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TfrmCadSolicitacaoCorrecaoVenda::TfrmCadSolicitacaoCorrecaoVenda(QWidget* parent)
    : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmCadSolicitacaoCorrecaoVenda"));
    setWindowTitle(QStringLiteral("Solicitação Correção Venda"));
    // Created once and reused, so MontaDados has to close it and clear its parameters before each
    // load.
    qrySolicitacao = new db::Query(DM->ADOConnection1, this);

    gbSolicitacao = new QGroupBox(QStringLiteral("Dados Solicitação"), this);
    gbSolicitacao->setObjectName(QStringLiteral("gbSolicitacao"));
    edtUsuarioSolicita = edtLeituraSolic(gbSolicitacao, "edtUsuarioSolicita");
    edtnnSolicitacao = edtLeituraSolic(gbSolicitacao, "edtnnSolicitacao");
    edtStatusSolicitacao = edtLeituraSolic(gbSolicitacao, "edtStatusSolicitacao");
    edtdtSolicitacao = edtLeituraSolic(gbSolicitacao, "edtdtSolicitacao");
    mmoSolicitacao = memoSolic(gbSolicitacao, "mmoSolicitacao");
    auto* g1 = new QGridLayout(gbSolicitacao);
    Celula(g1, 0, 0, QStringLiteral("Usuário Solicita"), edtUsuarioSolicita, 3);
    Celula(g1, 1, 0, QStringLiteral("Nº Solicitação"), edtnnSolicitacao);
    Celula(g1, 1, 1, QStringLiteral("Status Solicitação"), edtStatusSolicitacao);
    Celula(g1, 1, 2, QStringLiteral("Data Solicitação"), edtdtSolicitacao);
    Celula(g1, 2, 0, QStringLiteral("Descrição Solicitação"), mmoSolicitacao, 3);

    gbAtendimento = new QGroupBox(QStringLiteral("Dados Atendimento"), this);
    gbAtendimento->setObjectName(QStringLiteral("gbAtendimento"));
    edtUsuarioAtende = edtLeituraSolic(gbAtendimento, "edtUsuarioAtende");
    edtdtAtendimento = edtLeituraSolic(gbAtendimento, "edtdtAtendimento");
    mmoAtendimento = memoSolic(gbAtendimento, "mmoAtendimento");
    auto* g2 = new QGridLayout(gbAtendimento);
    Celula(g2, 0, 0, QStringLiteral("Usuário Atendente"), edtUsuarioAtende, 2);
    Celula(g2, 0, 2, QStringLiteral("Data Atendimento"), edtdtAtendimento);
    Celula(g2, 1, 0, QStringLiteral("Descrição Atendimento"), mmoAtendimento, 3);

    btnNova = NovoBotaoAcao(this, "btnNova", QStringLiteral("Nova"));
    btnGravar = NovoBotaoAcao(this, "btnGravar", QStringLiteral("Gravar"));
    btnAtender = NovoBotaoAcao(this, "btnAtender", QStringLiteral("Atender"));
    btnRejeitar = NovoBotaoAcao(this, "btnRejeitar", QStringLiteral("Rejeitar"));
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", QStringLiteral("Cancelar"));
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btnNova, btnGravar, btnAtender, btnRejeitar}) barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(btnCancelar);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(gbSolicitacao, 1);
    lay->addWidget(gbAtendimento, 1);
    lay->addLayout(barra);
    resize(520, 480);

    Liga(btnNova, &QPushButton::clicked, [this] { btnNovaClick(); });
    Liga(btnGravar, &QPushButton::clicked, [this] { btnGravarClick(); });
    Liga(btnAtender, &QPushButton::clicked, [this] { btnAtenderClick(); });
    Liga(btnRejeitar, &QPushButton::clicked, [this] { btnRejeitarClick(); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { btnCancelarClick(); });
}

// The load waits until the form is shown because the caller sets idVenda and idSolicitacao after
// construction.
void TfrmCadSolicitacaoCorrecaoVenda::FormShow() {
    TfrmSimples::FormShow();
    MontaDados();
}

void TfrmCadSolicitacaoCorrecaoVenda::MontaDados() {
    // The requester is an inner join, as a request is expected to have one. Attendant and status
    // are left joins: a request not yet attended has no attendant, and an inner join would hide
    // it.
    QString sql = QStringLiteral(
            "SELECT S.idSolicitacao, S.idVenda, S.idUsuarioSolicita, S.dtSolicitacao, "
            "S.dsSolicitacao, S.idUsuarioAtende, "
            "S.dtAtendimento, S.dsAtendimento, S.idStatus, PS.nmPessoa AS nmSolicita, PA.nmPessoa "
            "AS nmAtende, ST.nmStatus "
            "FROM tbgVendaSolicitacao S "
            "JOIN tbgPessoa PS ON PS.idPessoa = S.idUsuarioSolicita "
            "LEFT JOIN tbgPessoa PA ON PA.idPessoa = S.idUsuarioAtende "
            "LEFT JOIN tbgStatusSolicitacao ST ON ST.idStatusSolicitacao = S.idStatus ");
    // The two modes bind different parameters, "s" or "v", so one left from an earlier load must
    // not remain.
    qrySolicitacao->Close();
    qrySolicitacao->Parameters.Clear();
    if (ModoAtendente()) {
        sql += QStringLiteral("WHERE S.idSolicitacao = :s");
        qrySolicitacao->SQL.setText(sql);
        qrySolicitacao->ParamByName(QStringLiteral("s")).Value = idSolicitacao;
    } else {
        // A sale can have several requests; the highest id is taken as the latest. With requests 7
        // and 12, request 12 is shown.
        sql += QStringLiteral("WHERE S.idVenda = :v ORDER BY S.idSolicitacao DESC") +
               db::Dialect::limit(1);
        qrySolicitacao->SQL.setText(sql);
        qrySolicitacao->ParamByName(QStringLiteral("v")).Value = idVenda;
    }
    Local->AbreConexao(*qrySolicitacao);

    auto campo = [this](const char* nome) {
        return qrySolicitacao->FieldByName(QLatin1String(nome));
    };
    // Everything is locked first, and the code below opens only what the state allows. btnNova and
    // gbAtendimento are not reset here because both branches set them.
    mmoSolicitacao->setReadOnly(true);
    mmoAtendimento->setReadOnly(true);
    btnGravar->setVisible(false);
    btnAtender->setVisible(false);
    btnRejeitar->setVisible(false);
    // Stays 0 when no request is found, which matches none of the known statuses.
    int status = 0;
    // A sale without a request: the fields are emptied, since a previous load may have filled
    // them, and only a new request is offered.
    if (qrySolicitacao->IsEmpty()) {
        idUsuarioSolicita = 0;
        for (QLineEdit* e : {edtUsuarioSolicita, edtnnSolicitacao, edtStatusSolicitacao,
                             edtdtSolicitacao, edtUsuarioAtende, edtdtAtendimento})
            e->clear();
        mmoSolicitacao->clear();
        mmoAtendimento->clear();
        btnNova->setVisible(true);
        gbAtendimento->setVisible(false);
    } else {
        status = campo("idStatus").AsInteger();
        // The monitor names the request only; its sale is the request's.
        if (ModoAtendente()) idVenda = campo("idVenda").AsInteger();
        idUsuarioSolicita = campo("idUsuarioSolicita").AsInteger();
        edtUsuarioSolicita->setText(campo("nmSolicita").AsString().trimmed());
        edtnnSolicitacao->setText(campo("idSolicitacao").AsString());
        edtStatusSolicitacao->setText(campo("nmStatus").AsString().trimmed());
        edtdtSolicitacao->setText(textoData(campo("dtSolicitacao")));
        mmoSolicitacao->setPlainText(campo("dsSolicitacao").AsString());
        edtUsuarioAtende->setText(campo("nmAtende").AsString().trimmed());
        edtdtAtendimento->setText(textoData(campo("dtAtendimento")));
        mmoAtendimento->setPlainText(campo("dsAtendimento").AsString());
        // A new request is possible only when the latest one has been attended or rejected. With
        // status 1 the button stays hidden, so the shop cannot file a second request from here
        // while one is open.
        btnNova->setVisible(status == StatusAtendido || status == StatusRejeitado);
        gbAtendimento->setVisible(!campo("idUsuarioAtende").IsNull());
    }
    // Runs last because it overrides what the branches above chose. Status 1 shows both buttons,
    // or only the rejection with SomenteRejeicao; status 2 or 3 shows neither, leaving the request
    // readable with just Cancelar.
    if (ModoAtendente()) {
        const bool aberta = !qrySolicitacao->IsEmpty() && status == 1;
        btnAtender->setVisible(aberta && !SomenteRejeicao);
        btnRejeitar->setVisible(aberta);
        btnGravar->setVisible(false);
        btnNova->setVisible(false);
        gbAtendimento->setVisible(true);
        if (aberta) {
            mmoAtendimento->setReadOnly(false);
            mmoAtendimento->setFocus();
        }
    }
}

// Changes the screen only; nothing is stored until btnGravarClick. The server's date, the user's
// name and "ABERTO" are there for display and are not sent with the request.
void TfrmCadSolicitacaoCorrecaoVenda::btnNovaClick() {
    btnNova->setVisible(false);
    btnGravar->setVisible(true);
    edtdtSolicitacao->setText(Local->DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    edtUsuarioSolicita->setText(Local->Nome);
    edtnnSolicitacao->clear();
    edtStatusSolicitacao->setText(QStringLiteral("ABERTO"));
    edtUsuarioAtende->clear();
    edtdtAtendimento->clear();
    mmoAtendimento->clear();
    mmoSolicitacao->clear();
    mmoSolicitacao->setReadOnly(false);
    mmoSolicitacao->setFocus();
}

void TfrmCadSolicitacaoCorrecaoVenda::btnGravarClick() {
    // The length test ignores blanks at both ends, but the text is stored untrimmed.
    if (mmoSolicitacao->toPlainText().trimmed().size() < MinimoDescricao) {
        Local->MSG_OK(QStringLiteral("Informe a Descrição da Solicitação!\rLEMBRETE: A descrição "
                                     "deve conter no Minimo 20 caracteres."),
                      true);
        mmoSolicitacao->setFocus();
        return;
    }
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgVendaSolicitacao"));
    // Null because the request does not exist yet; the new id is not read back here, as the dialog
    // closes after saving.
    sp.ParamByName(QStringLiteral("@idSolicitacao")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
    sp.ParamByName(QStringLiteral("@idUsuarioSolicita")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@dsSolicitacao")).Value = mmoSolicitacao->toPlainText();
    sp.ExecProc();
    // On refusal the dialog stays open with the text still in the memo, so the user can try again.
    if (sp.Recusou()) {
        Local->MSG_OK(QStringLiteral("Erro ao gravar!"), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Solicitação Gravada com Sucesso!"));
    // Closes the dialog and tells a modal caller that a request was filed.
    setModalResult(mrOk);
}

bool TfrmCadSolicitacaoCorrecaoVenda::Finaliza(int idStatus) {
    // The requester hears of it only when the request really changed: the
    // update and the notification are kept or dropped together.
    db::TransactionGuard tx(DM->ADOConnection1);
    // Each return before the commit leaves the guard uncommitted, so an update already made is
    // dropped if the notification is refused.
    db::StoredProc spu(DM->ADOConnection1, QStringLiteral("SPUtbgVendaSolicitacao"));
    spu.ParamByName(QStringLiteral("@idSolicitacao")).Value = idSolicitacao;
    spu.ParamByName(QStringLiteral("@idUsuarioAtende")).Value = Local->idUsuario;
    const QString texto = mmoAtendimento->toPlainText();
    // An empty text is sent as null. That can happen only when attending, since btnRejeitarClick
    // demands a reason.
    spu.ParamByName(QStringLiteral("@dsAtendimento")).Value =
            texto.isEmpty() ? QVariant() : QVariant(texto);
    spu.ParamByName(QStringLiteral("@idStatus")).Value = idStatus;
    spu.ExecProc();
    if (spu.Recusou()) return false;
    db::StoredProc spn(DM->ADOConnection1, QStringLiteral("SPIproNotificacao"));
    spn.ParamByName(QStringLiteral("@idNotificacao")).Value = QVariant();
    // The receiver is the requester that MontaDados read from the request, not the user now
    // attending it.
    spn.ParamByName(QStringLiteral("@idUsuarioNotifica")).Value = idUsuarioSolicita;
    spn.ParamByName(QStringLiteral("@idTipoNotificacao")).Value = NotificacaoCorrecaoVenda;
    spn.ParamByName(QStringLiteral("@idChaveTabela")).Value = idSolicitacao;
    spn.ExecProc();
    if (spn.Recusou()) return false;
    tx.Commit();
    return true;
}

// Common end of attending and rejecting; apart from the status passed on, the two differ only in
// their messages. After a failure the dialog stays open with its text.
void TfrmCadSolicitacaoCorrecaoVenda::Conclui(int idStatus) {
    const bool atende = idStatus == StatusAtendido;
    if (!Finaliza(idStatus)) {
        Local->MSG_OK(atende ? QStringLiteral("Erro ao Atender!")
                             : QStringLiteral("Erro ao Rejeitar!"),
                      true);
        return;
    }
    Local->MSG_OK(atende ? QStringLiteral("Solicitação Atendida com Sucesso!")
                         : QStringLiteral("Solicitação Rejeitada com Sucesso!"));
    // Reached only after Finaliza has committed. idVenda is the request's own sale here, since
    // MontaDados took it from the loaded row in attendant mode.
    AtendimentoCorrecao::Encerra(idVenda);
    setModalResult(mrOk);
}

// Attending needs no description, unlike rejecting, so there is no length test.
void TfrmCadSolicitacaoCorrecaoVenda::btnAtenderClick() { Conclui(StatusAtendido); }

void TfrmCadSolicitacaoCorrecaoVenda::btnRejeitarClick() {
    // The requester must learn why, so a short reason stops here before anything is written, and
    // the focus returns to the memo.
    if (mmoAtendimento->toPlainText().trimmed().size() < MinimoDescricao) {
        Local->MSG_OK(QStringLiteral("Informe o Motivo da Rejeição da Solicitação!\rLEMBRETE: A "
                                     "descrição deve conter no Minimo 20 caracteres."),
                      true);
        mmoAtendimento->setFocus();
        return;
    }
    Conclui(StatusRejeitado);
}

void TfrmCadSolicitacaoCorrecaoVenda::btnCancelarClick() {
    // Attendant mode ends through Fechar; shop mode sets mrCancel, which a modal caller can tell
    // from the mrOk of a saved request.
    if (ModoAtendente())
        Fechar();
    else
        setModalResult(mrCancel);
}
