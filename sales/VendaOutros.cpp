// The "Outros" tab of the sale entry: the sale's financial status and the
// actions that change it, the fiscal document's key, the client-brand seller,
// and the warranty link of the "Opções" menu. Every action that writes more
// than one row (a status and its event, a seller and its event, a protocol and
// its notification) writes them in one transaction, and a refusal is shown.
#include "core/BuildSettings.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmLocalizaFuncionarioZorvi.h"
#include "ufrmLink.h"
#include "ufrmVendaProdutos.h"

#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {

// The text doubles as a state: the seller search compares the edit with it to tell whether a
// seller is already shown.
const QString NaoDefinido = QStringLiteral("NÃO DEFINIDO");

// These numbers are the ones stored in idStatusFinanceiro: they are compared with what statusAtual
// reads and written through MudaStatus, so they can't be renumbered here alone.
enum Status { Ativo = 1, Acordo = 2, Cancelada = 3, Desativada = 4 };

// The reason for a status change, or an empty text when the user gave up.
std::optional<QString> Justificativa(const QString& titulo, const QString& rotulo) {
    TfrmMensagemJustificativa f;
    f.setWindowTitle(titulo);
    f.lblTitulo->setText(rotulo);
    // Giving up returns nullopt, while accepting a blank text returns an empty string after the
    // trim. The callers leave silently on the first and ask for a justification on the second.
    if (Local->ShowModal(f) != mrOk) return std::nullopt;
    return f.msg.trimmed();
}

} // namespace

// Creates the tab's widgets once, in three group boxes stacked over a stretch. Values come later
// from MontaOutrasInformacoes and MostraStatus, and no button is connected here.
void TfrmVendaProdutos::montaOutros() {
    auto* raiz = new QVBoxLayout(TabSheet2);

    auto* gbStatus = new QGroupBox(QStringLiteral("Status da Venda"), TabSheet2);
    gbStatus->setObjectName(QStringLiteral("gbStatus"));
    auto* s = new QGridLayout(gbStatus);
    edtStatus = NovoEditLeitura(gbStatus, "edtStatus", QStringLiteral("Status da Venda"), 20);
    edtStatusAdimplenciaOutros = NovoEditLeitura(gbStatus, "edtStatusAdimplenciaOutros", QStringLiteral("Status Adimplência"), 20);
    btnAtivar = new QPushButton(QStringLiteral("Ativar Venda"), gbStatus);
    btnAtivar->setObjectName(QStringLiteral("btnAtivar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar Venda"), gbStatus);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnNegociar = new QPushButton(QStringLiteral("Negociar Venda"), gbStatus);
    btnNegociar->setObjectName(QStringLiteral("btnNegociar"));
    btnDesativar = new QPushButton(QStringLiteral("Desativar Venda"), gbStatus);
    btnDesativar->setObjectName(QStringLiteral("btnDesativar"));
    btnDesativar->setToolTip(QStringLiteral("Ao Desativar uma Venda os Itens e OS serão todos removidos"));
    // Activating and cancelling share one operation code, so a right given for one holds for the
    // other; negotiating and deactivating have their own.
    Local->setTag(btnAtivar, OpAtivarCancelar);
    Local->setTag(btnCancelar, OpAtivarCancelar);
    Local->setTag(btnNegociar, OpNegociar);
    Local->setTag(btnDesativar, OpDesativar);
    // In a dialog, Enter presses an auto-default button. Turning this off keeps a stray Enter from
    // starting a status change.
    for (QPushButton* b : {btnAtivar, btnCancelar, btnNegociar, btnDesativar}) b->setAutoDefault(false);
    Celula(s, 0, 0, QStringLiteral("Status da Venda:"), edtStatus);
    Celula(s, 0, 1, QStringLiteral("Status Adimplência:"), edtStatusAdimplenciaOutros);
    s->addWidget(btnAtivar, 2, 0);
    s->addWidget(btnCancelar, 2, 1);
    s->addWidget(btnNegociar, 2, 2);
    s->addWidget(btnDesativar, 2, 3);
    raiz->addWidget(gbStatus);

    auto* gbFiscal = new QGroupBox(QStringLiteral("Dados Nota Fiscal"), TabSheet2);
    gbFiscal->setObjectName(QStringLiteral("gbFiscal"));
    auto* f = new QGridLayout(gbFiscal);
    edtCodigoFiscal = NovoEditLeitura(gbFiscal, "edtCodigoFiscal", QStringLiteral("Tipo / Código"), 40);
    edtChaveFiscal = NovoEditLeitura(gbFiscal, "edtChaveFiscal", QStringLiteral("Chave"), 48);
    btnCopiaChave = NovoBotao(gbFiscal, "btnCopiaChave", QStringLiteral("Copiar a chave"), QStringLiteral("Copiar"));
    Celula(f, 0, 0, QStringLiteral("Tipo / Código"), edtCodigoFiscal);
    Celula(f, 0, 1, QStringLiteral("Chave"), ComBotao(edtChaveFiscal, btnCopiaChave), 2);
    raiz->addWidget(gbFiscal);

    auto* gbZorvi = new QGroupBox(QStringLiteral("Vendedor ZORVI"), TabSheet2);
    gbZorvi->setObjectName(QStringLiteral("gbVendedorZorvi"));
    auto* z = new QGridLayout(gbZorvi);
    bedtVendedorZorvi = new TButtonedEdit(gbZorvi);
    bedtVendedorZorvi->setNome(QStringLiteral("bedtVendedorZorvi"));
    bedtVendedorZorvi->setToolTip(QStringLiteral("Vendedor Zorvi"));
    // Read-only because the name shown must come from a stored seller; it changes only through the
    // search and removal buttons.
    bedtVendedorZorvi->setReadOnly(true);
    // The search sits at the left and the removal at the right of the edit.
    bedtVendedorZorvi->RightButton->setVisible(false);
    btnLocalizaVendedorZorvi = NovoBotao(gbZorvi, "btnLocalizaVendedorZorvi", QStringLiteral("Vendedor Zorvi"), QStringLiteral("..."));
    btnRemoveVendedorZorvi = NovoBotao(gbZorvi, "btnRemoveVendedorZorvi", QStringLiteral("Remover o vendedor Zorvi"), QStringLiteral("X"));
    edtCarreira = NovoEditLeitura(gbZorvi, "edtCarreira", QStringLiteral("Carreira"), 40);
    auto* linha = new QHBoxLayout;
    linha->addWidget(btnLocalizaVendedorZorvi);
    linha->addWidget(bedtVendedorZorvi, 1);
    linha->addWidget(btnRemoveVendedorZorvi);
    z->addWidget(new QLabel(QStringLiteral("Funcionário:"), gbZorvi), 0, 0);
    z->addLayout(linha, 1, 0);
    Celula(z, 0, 1, QStringLiteral("Carreira:"), edtCarreira);
    raiz->addWidget(gbZorvi);
    raiz->addStretch();
}

// ----------------------------------------------------------------- showing

void TfrmVendaProdutos::MontaOutrasInformacoes() {
    // The query object is shared, so the statement and the parameters of its last user are cleared
    // before the new text is set.
    qryAux->Close();
    qryAux->Parameters.Clear();
    // The left join keeps the sale's row even when its status has no match, so the seller is still
    // read.
    qryAux->SQL.setText(QStringLiteral("SELECT V.idVendedorZorvi, V.idStatusFinanceiro, S.nmStatusFinanceiro AS nmStatus FROM tbgVenda V "
                                       "LEFT JOIN finStatusFinanceiro S ON S.idStatusFinanceiro = V.idStatusFinanceiro "
                                       "WHERE V.idVenda = :v"));
    qryAux->ParamByName(QStringLiteral("v")).Value = ChaveID;
    Local->AbreConexao(*qryAux);
    // A sale that is not found gives seller 0, an empty status name and status 0, which skips the
    // payroll lookup and the colouring below.
    const int funcionario = qryAux->IsEmpty() ? 0 : qryAux->FieldByName(QStringLiteral("idVendedorZorvi")).AsInteger();
    const QString status = qryAux->IsEmpty() ? QString() : qryAux->FieldByName(QStringLiteral("nmStatus")).AsString().trimmed();
    // The colour follows the stored status too: the list row may predate a change made here.
    const int idStatus = qryAux->IsEmpty() ? 0 : qryAux->FieldByName(QStringLiteral("idStatusFinanceiro")).AsInteger();
    // All needed values were copied to locals above, so the shared query can be released before
    // the second lookup.
    qryAux->Close();
    // The employee lives in the payroll database, read on its own connection.
    QString nome = NaoDefinido;
    QString carreira = NaoDefinido;
    // Without a seller, or when the view has no row for the employee, both texts stay at
    // NaoDefinido.
    if (funcionario > 0) {
        db::Query q(DM->Corporativo());
        q.SQL.setText(QStringLiteral("SELECT nmFuncionario, nmUsual FROM dbFolha.vwCarreiraAtiva WHERE idFuncionario = :f"));
        q.ParamByName(QStringLiteral("f")).Value = funcionario;
        Local->AbreConexao(q);
        if (!q.IsEmpty()) {
            nome = q.FieldByName(QStringLiteral("nmFuncionario")).AsString().trimmed();
            carreira = q.FieldByName(QStringLiteral("nmUsual")).AsString().trimmed();
        }
    }
    bedtVendedorZorvi->setText(nome);
    edtCarreira->setText(carreira);
    edtStatus->setText(status);
    // Copied from the form's other edit, not read from the database, so that edit must be filled
    // before this method runs.
    edtStatusAdimplenciaOutros->setText(edtStatusAdimplencia->text());
    CorStatus(idStatus);
}

// Colours the status edit by the stored number, not by the name shown. A value outside the four
// leaves the palette as it is.
void TfrmVendaProdutos::CorStatus(int status) {
    QColor fundo;
    QColor texto;
    switch (status) {
    case Ativo: fundo = QColor(242, 255, 242); texto = QColor(0, 125, 0); break;
    case Acordo: fundo = QColor(255, 249, 249); texto = QColor(255, 204, 0); break;
    case Cancelada: fundo = QColor(255, 253, 249); texto = QColor(128, 0, 0); break;
    case Desativada: fundo = QColor(233, 158, 158); texto = QColor(255, 0, 0); break;
    default: return;
    }
    // Starts from the edit's own palette, so only the background and the text colour change.
    QPalette p = edtStatus->palette();
    p.setColor(QPalette::Base, fundo);
    p.setColor(QPalette::Text, texto);
    edtStatus->setPalette(p);
}

// Updates the display only, without reading or writing the database. MudaStatus callers use it
// after success, so the edit shows what was committed.
void TfrmVendaProdutos::MostraStatus(int status, const QString& nome) {
    CorStatus(status);
    edtStatus->setText(nome);
}

// ---------------------------------------------------------- status changes

bool TfrmVendaProdutos::MudaStatus(int status, const QString& evento, const std::optional<QString>& motivoDesativacao,
                                   const QString& mensagemErro) {
    // The optional reason also selects the work: without it only the status and its event are
    // written, with it the sale's service orders and products are removed too. Cancelling passes
    // nullopt and deactivating passes the typed text. Success is decided by mudou alone, which
    // must be true at the end for anything to be committed.
    bool mudou = false;
    QString falha;
    try {
        // The guard lives inside the try block, so the transaction has ended before the error
        // message below waits for the user.
        db::TransactionGuard tx(*DM->ADOConnection1);
        mudou = Local->AlteraStatusFinanceiro(status, ChaveID, true);
        if (mudou) {
            if (motivoDesativacao) {
                db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDlabOSVenda"));
                sp.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
                sp.ExecProc();
                // A refusal clears mudou, which skips the product removal, the event and the
                // Commit; the status change made just before is then not kept either.
                if (sp.Recusou()) mudou = false;
                // The products as stored now are the ones the deactivation removes.
                else vendas::ExcluiProdutos(ChaveID, vendas::LeProdutos(ChaveID), *motivoDesativacao, true);
            }
            // The event is written last and inside the same transaction, so the history never
            // tells of a change that was not kept.
            if (mudou) GravaEvento(evento, ChaveID, Local->idUsuario, 10);
        }
        if (mudou) tx.Commit();
    } catch (const std::exception& e) {
        // The exception may come after mudou was already set, for instance from the event, so it
        // is cleared here.
        mudou = false;
        falha = ivelo::exceptionMessage(e);
    }
    if (!mudou) {
        // A plain refusal shows only the caller's message; an exception adds its own text below a
        // blank line.
        Local->MSG_OK(falha.isEmpty() ? mensagemErro : mensagemErro + QStringLiteral("\r\r") + falha, true);
        return false;
    }
    return true;
}

// The sale's status as stored now (the list row may be older).
static int statusAtual(int idVenda) {
    // Falls back to 0, which matches none of the Status values.
    return Local->Volte(QStringLiteral("SELECT idStatusFinanceiro FROM tbgVenda WHERE idVenda = :v"), QStringLiteral("idStatusFinanceiro"),
                        Binds{{QStringLiteral("v"), idVenda}}, 0)
        .toInt();
}

// Brings a cancelled or deactivated sale back to active. Only the status and its event are
// written: products removed by a deactivation are not restored here.
void TfrmVendaProdutos::btnAtivarClick() {
    if (!ExigeRegistro()) return;
    const int status = statusAtual(ChaveID);
    if (status == Ativo || status == Acordo) {
        Local->MSG_OK(QStringLiteral("Só é possível ativar vendas com o status 'Cancelada E/ou Desativada'!"));
        return;
    }
    // MudaStatus has already told the user why it failed, so the callers just return.
    if (!MudaStatus(Ativo, QStringLiteral("Venda ativada com sucesso!"), std::nullopt, QStringLiteral("Erro ao alterar o status da venda")))
        return;
    Local->MSG_OK(QStringLiteral("Status alterado com sucesso!"));
    MostraStatus(Ativo, QStringLiteral("ATIVO"));
}

// The status is checked before the reason is asked for, so nobody types a justification for a sale
// that can't be cancelled.
void TfrmVendaProdutos::btnCancelarClick() {
    if (!ExigeRegistro()) return;
    const int status = statusAtual(ChaveID);
    if (status == Acordo) {
        Local->MSG_OK(QStringLiteral("Não é possível cancelar uma venda que possui acordos!"));
        return;
    }
    if (status == Cancelada) {
        Local->MSG_OK(QStringLiteral("A venda já está com o status 'Cancelada'!"));
        return;
    }
    const auto motivo = Justificativa(QStringLiteral("Cancelamento de Venda"), QStringLiteral("Justifique o cancelamento:"));
    if (!motivo) return;
    if (motivo->isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível cancelar a venda!\r\rÉ necessário que o cancelamento tenha uma justificativa."), true);
        return;
    }
    // The reason is kept in the event text: "desistiu" is stored as "Cancelamento da Venda,
    // motivo: desistiu". With nullopt the products and service orders stay.
    if (!MudaStatus(Cancelada, QStringLiteral("Cancelamento da Venda, motivo: ") + *motivo, std::nullopt,
                    QStringLiteral("Erro ao alterar o status da venda")))
        return;
    Local->MSG_OK(QStringLiteral("Status alterado com sucesso!"));
    MostraStatus(Cancelada, QStringLiteral("CANCELADO"));
}

// Only an active sale passes. The confirmation comes last, after the reason, because the step
// removes all products and service orders of the sale.
void TfrmVendaProdutos::btnDesativarClick() {
    if (!ExigeRegistro()) return;
    if (statusAtual(ChaveID) != Ativo) {
        Local->MSG_OK(QStringLiteral("Não é possível Desativar uma venda que não esteja Ativa!"));
        return;
    }
    const auto motivo = Justificativa(QStringLiteral("Desativar Venda"), QStringLiteral("Justificativa:"));
    if (!motivo) return;
    if (motivo->isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível Desativar a venda!\r\rÉ necessário que Seja Informado uma justificativa."), true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja mesmo DESATIVAR a Venda?\rAo Desativar TODOS OS PRODUTOS E OSs DA VENDA SERÃO REMOVIDOS ")) !=
        mrYes)
        return;
    // The reason goes in twice: joined to the event text, and alone as the argument that turns on
    // the removal and is handed to ExcluiProdutos.
    if (!MudaStatus(Desativada, QStringLiteral("Venda Desativada, motivo: ") + *motivo, *motivo,
                    QStringLiteral("Erro Ao Alterar O Status da Venda")))
        return;
    // Called only after the commit, when the stored products have changed; the other status
    // changes leave the products alone and don't need it.
    Cabecalho->AvisaProdutos();
    Local->MSG_OK(QStringLiteral("Status Alterado Com Sucesso!"));
    MostraStatus(Desativada, QStringLiteral("DESATIVADA"));
}

// Negotiation needs at least one invoice that is neither paid nor deleted. This method writes
// nothing itself: the agreement form does the work, and its outcome is read back from a property.
void TfrmVendaProdutos::btnNegociarClick() {
    if (!ExigeRegistro()) return;
    // An existence test: one row with a constant is enough. No fallback is passed, so a null
    // result means no open invoice.
    const bool emAberto = !Local->Volte(QStringLiteral("SELECT 1 AS x FROM tbgFatura WHERE idVenda = :v AND dtPago IS NULL AND flExcluida = 0") +
                                            db::Dialect::limit(1),
                                        QStringLiteral("x"), Binds{{QStringLiteral("v"), ChaveID}})
                               .isNull();
    if (!emAberto) {
        Local->MSG_OK(QStringLiteral("Não existem faturas em aberto!"));
        return;
    }
    // The agreement form belongs to the receivables: reached by name.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(FormAcordo));
    // The cast is null when the form could not be created or is of another kind, and the action
    // then ends without a message.
    auto* f = qobject_cast<TfrmSimples*>(w.get());
    if (!f) return;
    // The form's class is not known here, so the sale is handed over through Qt properties, which
    // must be set before the form is shown.
    f->setProperty("flCadVenda", true);
    f->setProperty("flVenda", true);
    f->setProperty("idVenda", ChaveID);
    f->Position = TfrmSimples::poScreenCenter;
    // Closing with OK is not enough: the form must also report that an agreement was made,
    // otherwise the old status stays on display.
    if (Local->ShowModal(*f) == mrOk && f->property("flAcordoEfetuado").toBool()) MostraStatus(Acordo, QStringLiteral("NEGOCIAÇÃO"));
}

// ----------------------------------------------------- client-brand seller

bool TfrmVendaProdutos::AlteraVendedorZorvi(int idFuncionario) {
    // Sets or removes the seller; 0 means removal and passes through RetornaNulo. It opens no
    // transaction and writes no event, so both callers wrap it in their own transaction with
    // GravaEvento.
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUtbgVendaVendedorZorvi"));
    sp.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    sp.ParamByName(QStringLiteral("@idVendedorZorvi")).Value = TGeral::RetornaNulo(idFuncionario);
    // The login is cut to its first 20 characters.
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin.left(20);
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@Alteracoes")).Value =
        idFuncionario > 0 ? QStringLiteral("Definido o vendedor Zorvi") : QStringLiteral("Removido o vendedor Zorvi");
    sp.ExecProc();
    // The result must be tested: a refusal comes back as false, not as an exception.
    return sp.Sucesso();
}

void TfrmVendaProdutos::btnLocalizaVendedorZorviClick() {
    if (!ExigeRegistro()) return;
    // Defining the first seller needs no extra right, replacing one does. The edit's text decides,
    // so it must already show the current sale.
    if (bedtVendedorZorvi->text() != NaoDefinido && !Local->PossuiOperacao(OpAlterarVendedorZorvi)) {
        Local->MSG_OK(QStringLiteral("Você não tem permissão para alterar o vendedor!"));
        return;
    }
    TfrmLocalizaFuncionarioZorvi f;
    // Leaves without a message when the search was closed or returned no employee key.
    if (Local->ShowModal(f) != mrOk || f.ChaveID <= 0) return;
    // The seller and its event are one change: the event never claims a seller that was not set.
    bool definido = false;
    QString falha;
    try {
        db::TransactionGuard tx(*DM->ADOConnection1);
        // On false neither the event nor the Commit is reached, and the message below is shown
        // without an exception text.
        definido = AlteraVendedorZorvi(f.ChaveID);
        if (definido) {
            GravaEvento(QStringLiteral("Vendedor Zorvi definido com sucesso!"), ChaveID, Local->idUsuario, 3);
            tx.Commit();
        }
    } catch (const std::exception& e) {
        definido = false;
        falha = ivelo::exceptionMessage(e);
    }
    if (!definido) {
        const QString texto = QStringLiteral("Não foi possível definir o vendedor Zorvi!");
        Local->MSG_OK(falha.isEmpty() ? texto : texto + QStringLiteral("\r\r") + falha, true);
        return;
    }
    // The search gives only a key here, so the name and career are read again from the database.
    MontaOutrasInformacoes();
}

// Unlike the search, the removal asks for the right in every case, even when no seller is shown.
void TfrmVendaProdutos::btnRemoveVendedorZorviClick() {
    if (!ExigeRegistro()) return;
    if (!Local->PossuiOperacao(OpAlterarVendedorZorvi)) {
        Local->MSG_OK(QStringLiteral("Você não possui permissão!"));
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja remover a associação ?")) != mrYes) return;
    try {
        db::TransactionGuard tx(*DM->ADOConnection1);
        // Turns a refusal into an exception, so it takes the same way out as a database error: no
        // event, no Commit, one message.
        if (!AlteraVendedorZorvi(0)) throw ivelo::Exception(QStringLiteral("A venda não foi alterada."));
        GravaEvento(QStringLiteral("Vendedor Zorvi removido com sucesso!"), ChaveID, Local->idUsuario, 3);
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    // The result of a removal is known, so the edits are set directly without another query. The
    // same text also lets the search treat the sale as having no seller.
    bedtVendedorZorvi->setText(NaoDefinido);
    edtCarreira->setText(NaoDefinido);
}

// ------------------------------------------------------------ fiscal key

void TfrmVendaProdutos::btnCopiaChaveClick() {
    QGuiApplication::clipboard()->setText(edtChaveFiscal->text());
    Local->MSG_OK(QStringLiteral("Chave Copiado para Área de Transferência"));
}

// ---------------------------------------------------------- warranty link

QString TfrmVendaProdutos::LinkGarantia(const QString& enderecoBase, qint64 idProtocoloEntrega) {
    // Surrounding spaces and trailing slashes are removed so that exactly one slash precedes the
    // path: a base ending in "app//" becomes "app" and then "app/Garantia/".
    QString base = enderecoBase.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // The id is encoded as its decimal text, not as a binary number: 123 becomes "123" and then
    // "MTIz". A reader of the link must decode it the same way.
    return base + QStringLiteral("/Garantia/") + QString::fromLatin1(QByteArray::number(idProtocoloEntrega).toBase64());
}

// Creates a delivery protocol and its notification together, and builds the link from the
// protocol's key. Sale id and code come from the current list row.
void TfrmVendaProdutos::mniLinkGarantiaClick() {
    if (!ExigeRegistro()) return;
    const int venda = QRY->FieldByName(QStringLiteral("idVenda")).AsInteger();
    const QString codigo = QRY->FieldByName(QStringLiteral("cdVenda")).AsString().trimmed();
    // Stays false until the notification is accepted, so each earlier way out counts as a failure.
    bool ok = false;
    qint64 protocolo = 0;
    try {
        db::TransactionGuard tx(*DM->ADOConnection1);
        db::StoredProc spi(DM->ADOConnection1, QStringLiteral("SPIproProtocoloEntrega_ComVenda"));
        // Declared as output before the call, because the new protocol's key is read from it
        // afterwards.
        spi.ParamByName(QStringLiteral("@idProtocoloEntrega")).Direction = db::ParamDirection::Output;
        spi.ParamByName(QStringLiteral("@idUsuarioCadastro")).Value = Local->idUsuario;
        spi.ParamByName(QStringLiteral("@dsDescricaoProtocolo")).Value = QStringLiteral("link para garantia  Venda: ") + codigo;
        // The recipient comes from the build settings, with the literal as fallback; a text that
        // is not a number would become 0 through toInt.
        spi.ParamByName(QStringLiteral("@idUsuarioRecebe")).Value =
            BuildSettings::value(BuildSettings::WarrantyRecipientUser, QStringLiteral("108068")).toInt();
        spi.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        spi.ExecProc();
        protocolo = spi.ParamByName(QStringLiteral("@idProtocoloEntrega")).Value.toLongLong();
        // A call that was not refused must also return a key above 0, since both the notification
        // and the link depend on it.
        if (!spi.Recusou() && protocolo > 0) {
            db::StoredProc spn(DM->ADOConnection1, QStringLiteral("SPIproNotificacao"));
            spn.ParamByName(QStringLiteral("@idNotificacao")).Direction = db::ParamDirection::Output;
            spn.ParamByName(QStringLiteral("@idUsuarioNotifica")).Value = Local->idUsuario;
            spn.ParamByName(QStringLiteral("@idTipoNotificacao")).Value = 5;
            spn.ParamByName(QStringLiteral("@idChaveTabela")).Value = protocolo;
            spn.ExecProc();
            ok = !spn.Recusou();
        }
        // Commits both rows or neither: a refused notification also discards the protocol.
        if (ok) tx.Commit();
    } catch (const std::exception&) {
        // The exception's text is not kept; the user gets the same message as for a refusal.
        ok = false;
    }
    if (!ok) {
        Local->MSG_OK(QStringLiteral("Erro ao Gerar o Link"), true);
        return;
    }
    // Built only after the commit, so a link that is handed out refers to a stored protocol.
    const QString link = LinkGarantia(BuildSettings::value(BuildSettings::ClientWebAppAddress), protocolo);
    QGuiApplication::clipboard()->setText(link);
    Local->MSG_OK(QStringLiteral("Link Gerado com Sucesso.\rLink Copiado para Área de Transferência."));
    // The link is already on the clipboard at this point; the dialog only shows it, and its result
    // is ignored.
    TfrmLink f(this);
    f.edtLink->setText(link);
    Local->ShowModal(f);
}
