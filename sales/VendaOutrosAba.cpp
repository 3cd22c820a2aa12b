/*
 * Shows a sale's financial status, fiscal document and seller, and runs the actions that change
 * the status or the seller. The constructor builds three groups of widgets and then connects their
 * buttons; Monta fills the status and seller from the database, while MostraDocumento receives the
 * fiscal texts from its caller. A status handler checks the status as stored, asks for a reason
 * where one is needed and hands over to MudaStatus, which writes the change and its event
 * together. Seller changes go through GravaVendedor in the same way. The sale's id, its event log
 * and its form come from the shared TVendaCabecalho, and most actions begin with its ExigeVenda.
 */
#include "VendaOutrosAba.h"
#include "ProdutosVenda.h"
#include "VendaCabecalho.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "core/ufrmSimples.h"
#include "platform/db/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmLocalizaFuncionarioZorvi.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Doubles as state: btnLocalizaVendedorZorviClick compares the edit's text with this constant to
// tell whether a seller is set, so each place that clears the seller must write exactly this text.
const QString NaoDefinido = u"NÃO DEFINIDO"_s;

// These numbers are the values stored in idStatusFinanceiro. They are compared with what
// statusAtual reads and passed on when a status is written, so renumbering them would break their
// match with the stored rows.
enum Status { Ativo = 1, Acordo = 2, Cancelada = 3, Desativada = 4 };

// The reason for a status change, or nothing when the user gave up.
std::optional<QString> Justificativa(const QString& titulo, const QString& rotulo) {
    TfrmMensagemJustificativa f;
    f.setWindowTitle(titulo);
    f.lblTitulo->setText(rotulo);
    if (Local->ShowModal(f) != mrOk) return std::nullopt;
    // Confirming with nothing but blanks gives an empty string, not nullopt. Callers therefore
    // test both: nullopt ends the action silently, an empty reason ends it with a message.
    return f.msg.trimmed();
}

// The sale's status as stored now (the list row may be older).
int statusAtual(int idVenda) {
    return Local
            ->Volte(u"SELECT idStatusFinanceiro FROM tbgVenda WHERE idVenda = :v"_s,
                    u"idStatusFinanceiro"_s, Binds{{u"v"_s, idVenda}}, 0)
            .toInt();
}

} // namespace

// The three monta methods create the widgets that liga connects, so liga has to run last. The sale
// is kept as a reference and must outlive this tab.
TVendaOutrosAba::TVendaOutrosAba(TVendaCabecalho& venda, QWidget* parent)
    : QWidget(parent), m_venda(venda) {
    setObjectName(u"TabSheet2"_s);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(montaStatus());
    raiz->addWidget(montaFiscal());
    raiz->addWidget(montaVendedor());
    raiz->addStretch();
    liga();
}

QGroupBox* TVendaOutrosAba::montaStatus() {
    auto* gbStatus = new QGroupBox(u"Status da Venda"_s, this);
    gbStatus->setObjectName(u"gbStatus"_s);
    auto* s = new QGridLayout(gbStatus);
    edtStatus = NovoEditLeitura(gbStatus, "edtStatus", u"Status da Venda"_s, 20);
    edtStatusAdimplenciaOutros =
            NovoEditLeitura(gbStatus, "edtStatusAdimplenciaOutros", u"Status Adimplência"_s, 20);
    btnAtivar = new QPushButton(u"Ativar Venda"_s, gbStatus);
    btnAtivar->setObjectName(u"btnAtivar"_s);
    btnCancelar = new QPushButton(u"Cancelar Venda"_s, gbStatus);
    btnCancelar->setObjectName(u"btnCancelar"_s);
    btnNegociar = new QPushButton(u"Negociar Venda"_s, gbStatus);
    btnNegociar->setObjectName(u"btnNegociar"_s);
    btnDesativar = new QPushButton(u"Desativar Venda"_s, gbStatus);
    btnDesativar->setObjectName(u"btnDesativar"_s);
    btnDesativar->setToolTip(u"Ao Desativar uma Venda os Itens e OS serão todos removidos"_s);
    // Activating and cancelling carry the same operation number, so the two cannot be told apart
    // by tag. The seller's operation is tagged on no button here; its handlers ask PossuiOperacao
    // when clicked.
    Local->setTag(btnAtivar, OpAtivarCancelar);
    Local->setTag(btnCancelar, OpAtivarCancelar);
    Local->setTag(btnNegociar, OpNegociar);
    Local->setTag(btnDesativar, OpDesativar);
    // Inside a dialog, Qt makes push buttons auto-default, and Enter could then press one of them.
    // Here that could start a cancellation or a deactivation.
    for (QPushButton* b : {btnAtivar, btnCancelar, btnNegociar, btnDesativar})
        b->setAutoDefault(false);
    Celula(s, 0, 0, u"Status da Venda:"_s, edtStatus);
    Celula(s, 0, 1, u"Status Adimplência:"_s, edtStatusAdimplenciaOutros);
    s->addWidget(btnAtivar, 2, 0);
    s->addWidget(btnCancelar, 2, 1);
    s->addWidget(btnNegociar, 2, 2);
    s->addWidget(btnDesativar, 2, 3);
    return gbStatus;
}

QGroupBox* TVendaOutrosAba::montaFiscal() {
    auto* gbFiscal = new QGroupBox(u"Dados Nota Fiscal"_s, this);
    gbFiscal->setObjectName(u"gbFiscal"_s);
    auto* f = new QGridLayout(gbFiscal);
    edtCodigoFiscal = NovoEditLeitura(gbFiscal, "edtCodigoFiscal", u"Tipo / Código"_s, 40);
    edtChaveFiscal = NovoEditLeitura(gbFiscal, "edtChaveFiscal", u"Chave"_s, 48);
    btnCopiaChave = NovoBotao(gbFiscal, "btnCopiaChave", u"Copiar a chave"_s, u"Copiar"_s);
    Celula(f, 0, 0, u"Tipo / Código"_s, edtCodigoFiscal);
    Celula(f, 0, 1, u"Chave"_s, ComBotao(edtChaveFiscal, btnCopiaChave), 2);
    return gbFiscal;
}

QGroupBox* TVendaOutrosAba::montaVendedor() {
    auto* gbZorvi = new QGroupBox(u"Vendedor ZORVI"_s, this);
    gbZorvi->setObjectName(u"gbVendedorZorvi"_s);
    auto* z = new QGridLayout(gbZorvi);
    bedtVendedorZorvi = new TButtonedEdit(gbZorvi);
    bedtVendedorZorvi->setNome(u"bedtVendedorZorvi"_s);
    bedtVendedorZorvi->setToolTip(u"Vendedor Zorvi"_s);
    // The text must change only through Monta and the removal handler, because the search handler
    // takes it as the sign of whether a seller is set.
    bedtVendedorZorvi->setReadOnly(true);
    // The search sits at the left and the removal at the right of the edit.
    bedtVendedorZorvi->RightButton->setVisible(false);
    btnLocalizaVendedorZorvi =
            NovoBotao(gbZorvi, "btnLocalizaVendedorZorvi", u"Vendedor Zorvi"_s, u"..."_s);
    btnRemoveVendedorZorvi =
            NovoBotao(gbZorvi, "btnRemoveVendedorZorvi", u"Remover o vendedor Zorvi"_s, u"X"_s);
    edtCarreira = NovoEditLeitura(gbZorvi, "edtCarreira", u"Carreira"_s, 40);
    auto* linha = new QHBoxLayout;
    linha->addWidget(btnLocalizaVendedorZorvi);
    // The stretch gives the spare width to the name; the two buttons keep their own size.
    linha->addWidget(bedtVendedorZorvi, 1);
    linha->addWidget(btnRemoveVendedorZorvi);
    z->addWidget(new QLabel(u"Funcionário:"_s, gbZorvi), 0, 0);
    z->addLayout(linha, 1, 0);
    Celula(z, 0, 1, u"Carreira:"_s, edtCarreira);
    return gbZorvi;
}

void TVendaOutrosAba::liga() {
    TfrmSimples& f = m_venda.Form();
    f.Liga(btnAtivar, &QPushButton::clicked, [this] { btnAtivarClick(); });
    f.Liga(btnCancelar, &QPushButton::clicked, [this] { btnCancelarClick(); });
    f.Liga(btnDesativar, &QPushButton::clicked, [this] { btnDesativarClick(); });
    f.Liga(btnNegociar, &QPushButton::clicked, [this] { btnNegociarClick(); });
    f.Liga(btnLocalizaVendedorZorvi, &QToolButton::clicked,
           [this] { btnLocalizaVendedorZorviClick(); });
    f.Liga(btnRemoveVendedorZorvi, &QToolButton::clicked,
           [this] { btnRemoveVendedorZorviClick(); });
    f.Liga(btnCopiaChave, &QToolButton::clicked, [this] { btnCopiaChaveClick(); });
}

void TVendaOutrosAba::AjustaPermissoes() {
    // The AND can only switch the button off, never on. A button already disabled by the
    // permission pass stays disabled, and running this before that pass would let the pass
    // override the result.
    btnNegociar->setEnabled(btnNegociar->isEnabled() &&
                            FormRegistry::instance().contains(FormAcordo));
}

// ----------------------------------------------------------------- showing

void TVendaOutrosAba::MostraDocumento(const QString& tipo, const QString& codigo,
                                      const QString& chave) {
    // An empty type blanks the whole field, so a lone code never appears behind a bare slash. Type
    // "A" with code "12" gives "A / 12".
    edtCodigoFiscal->setText(tipo.isEmpty() ? QString() : tipo + u" / "_s + codigo);
    edtChaveFiscal->setText(chave);
}

void TVendaOutrosAba::Monta() {
    db::Query q(DM->ADOConnection1);
    // The LEFT JOIN keeps the sale's row even if its status has no match in finStatusFinanceiro;
    // an inner join would lose the seller along with the status name.
    q.SQL.setText(
            u"SELECT V.idVendedorZorvi, V.idStatusFinanceiro, S.nmStatusFinanceiro AS nmStatus "
            u"FROM tbgVenda V "
            "LEFT JOIN finStatusFinanceiro S ON S.idStatusFinanceiro = V.idStatusFinanceiro WHERE V.idVenda = :v"_s);
    q.ParamByName(u"v"_s).Value = m_venda.idVenda();
    Local->AbreConexao(q);
    // With no row for the sale the employee becomes 0, which skips the payroll query below and
    // leaves both seller fields at NaoDefinido.
    const int funcionario = q.IsEmpty() ? 0 : q.FieldByName(u"idVendedorZorvi"_s).AsInteger();
    const QString status =
            q.IsEmpty() ? QString() : q.FieldByName(u"nmStatus"_s).AsString().trimmed();
    // The colour follows the stored status too: the list row may predate a change made here.
    const int idStatus = q.IsEmpty() ? 0 : q.FieldByName(u"idStatusFinanceiro"_s).AsInteger();
    // The employee lives in the payroll database, read on its own connection.
    QString nome = NaoDefinido;
    QString carreira = NaoDefinido;
    if (funcionario > 0) {
        db::Query c(DM->Corporativo());
        c.SQL.setText(
                u"SELECT nmFuncionario, nmUsual FROM dbFolha.vwCarreiraAtiva WHERE idFuncionario = :f"_s);
        c.ParamByName(u"f"_s).Value = funcionario;
        Local->AbreConexao(c);
        // An employee id that the view does not return also leaves NaoDefinido on screen.
        if (!c.IsEmpty()) {
            nome = c.FieldByName(u"nmFuncionario"_s).AsString().trimmed();
            carreira = c.FieldByName(u"nmUsual"_s).AsString().trimmed();
        }
    }
    bedtVendedorZorvi->setText(nome);
    edtCarreira->setText(carreira);
    edtStatus->setText(status);
    // Unlike the status beside it, this text comes from the row already loaded in the sale, so it
    // is only as recent as that row.
    edtStatusAdimplenciaOutros->setText(m_venda.Atual().nmStatusAdimplencia);
    CorStatus(idStatus);
}

void TVendaOutrosAba::CorStatus(int status) {
    QColor fundo;
    QColor texto;
    switch (status) {
    case Ativo:
        fundo = QColor(242, 255, 242);
        texto = QColor(0, 125, 0);
        break;
    case Acordo:
        fundo = QColor(255, 249, 249);
        texto = QColor(255, 204, 0);
        break;
    case Cancelada:
        fundo = QColor(255, 253, 249);
        texto = QColor(128, 0, 0);
        break;
    case Desativada:
        fundo = QColor(233, 158, 158);
        texto = QColor(255, 0, 0);
        break;
    // Leaves before the palette is touched, since both colours are still invalid QColor values at
    // this point.
    default: return;
    }
    // Starting from the edit's own palette limits the change to the background and the text; its
    // other colour roles stay as they were.
    QPalette p = edtStatus->palette();
    p.setColor(QPalette::Base, fundo);
    p.setColor(QPalette::Text, texto);
    edtStatus->setPalette(p);
}

// Reads nothing back: the caller passes the name to show once its change has gone through. The
// next Monta replaces it with the name stored in finStatusFinanceiro.
void TVendaOutrosAba::MostraStatus(int status, const QString& nome) {
    CorStatus(status);
    edtStatus->setText(nome);
}

// ---------------------------------------------------------- status changes

bool TVendaOutrosAba::MudaStatus(int status, const QString& evento,
                                 const std::optional<QString>& motivoDesativacao,
                                 const QString& mensagemErro) {
    const int idVenda = m_venda.idVenda();
    bool mudou = false;
    QString falha;
    try {
        // The guard lives inside the try block, so it is gone before the message box further down
        // opens. No transaction of this method waits for the user to press OK.
        db::TransactionGuard tx(*DM->ADOConnection1);
        mudou = Local->AlteraStatusFinanceiro(status, idVenda, true);
        // The optional reason is what marks a deactivation. Activating and cancelling pass nullopt
        // and so leave lens orders and products alone.
        if (mudou && motivoDesativacao) {
            db::StoredProc sp(DM->ADOConnection1, u"SPDlabOSVenda"_s);
            sp.ParamByName(u"@idVenda"_s).Value = idVenda;
            sp.ExecProc();
            // The lens orders go first. If the procedure refuses, mudou turns false, which skips
            // the product removal, the event and the Commit, so the status change made above is
            // not committed either.
            if (sp.Recusou()) mudou = false;
            // The products as stored now are the ones the deactivation removes.
            else
                vendas::ExcluiProdutos(idVenda, vendas::LeProdutos(idVenda), *motivoDesativacao,
                                       true);
        }
        // The event is written before the Commit, inside the same transaction, and only when every
        // earlier step succeeded.
        if (mudou) {
            m_venda.GravaEvento(evento, 10);
            tx.Commit();
        }
    } catch (const std::exception& e) {
        mudou = false;
        // Only keeps the text. Showing it here would mix the two kinds of failure, which the block
        // below reports in one place.
        falha = ivelo::exceptionMessage(e);
    }
    if (!mudou) {
        // A plain refusal leaves falha empty and shows just the caller's message; an exception
        // adds its own text after a blank line.
        Local->MSG_OK(falha.isEmpty() ? mensagemErro : mensagemErro + u"\r\r"_s + falha, true);
        return false;
    }
    return true;
}

void TVendaOutrosAba::btnAtivarClick() {
    if (!m_venda.ExigeVenda()) return;
    const int status = statusAtual(m_venda.idVenda());
    // Ativo (1) and Acordo (2) are turned away, so Cancelada (3) and Desativada (4) go on to be
    // activated.
    if (status == Ativo || status == Acordo) {
        Local->MSG_OK(u"Só é possível ativar vendas com o status 'Cancelada E/ou Desativada'!"_s);
        return;
    }
    // Passing nullopt means only the status and its event are written through MudaStatus; this
    // handler takes no step to bring back products removed by an earlier deactivation.
    if (!MudaStatus(Ativo, u"Venda ativada com sucesso!"_s, std::nullopt,
                    u"Erro ao alterar o status da venda"_s))
        return;
    Local->MSG_OK(u"Status alterado com sucesso!"_s);
    MostraStatus(Ativo, u"ATIVO"_s);
}

void TVendaOutrosAba::btnCancelarClick() {
    if (!m_venda.ExigeVenda()) return;
    const int status = statusAtual(m_venda.idVenda());
    // Only an agreement or an existing cancellation stops this action. A deactivated sale can
    // still be cancelled, whereas deactivating demands an active one.
    if (status == Acordo) {
        Local->MSG_OK(u"Não é possível cancelar uma venda que possui acordos!"_s);
        return;
    }
    if (status == Cancelada) {
        Local->MSG_OK(u"A venda já está com o status 'Cancelada'!"_s);
        return;
    }
    const auto motivo = Justificativa(u"Cancelamento de Venda"_s, u"Justifique o cancelamento:"_s);
    if (!motivo) return;
    if (motivo->isEmpty()) {
        Local->MSG_OK(
                u"Não foi possível cancelar a venda!\r\rÉ necessário que o cancelamento tenha uma justificativa."_s,
                true);
        return;
    }
    // The reason is kept only as part of the event text; no separate field receives it here.
    if (!MudaStatus(Cancelada, u"Cancelamento da Venda, motivo: "_s + *motivo, std::nullopt,
                    u"Erro ao alterar o status da venda"_s))
        return;
    Local->MSG_OK(u"Status alterado com sucesso!"_s);
    MostraStatus(Cancelada, u"CANCELADO"_s);
}

void TVendaOutrosAba::btnDesativarClick() {
    if (!m_venda.ExigeVenda()) return;
    // Stricter than cancelling: a sale under agreement, cancelled or already deactivated stops
    // here, before the user is asked for a reason.
    if (statusAtual(m_venda.idVenda()) != Ativo) {
        Local->MSG_OK(u"Não é possível Desativar uma venda que não esteja Ativa!"_s);
        return;
    }
    const auto motivo = Justificativa(u"Desativar Venda"_s, u"Justificativa:"_s);
    if (!motivo) return;
    if (motivo->isEmpty()) {
        Local->MSG_OK(
                u"Não foi possível Desativar a venda!\r\rÉ necessário que Seja Informado uma justificativa."_s,
                true);
        return;
    }
    if (Local->MSG_SIM_NAO(
                u"Deseja mesmo DESATIVAR a Venda?\rAo Desativar TODOS OS PRODUTOS E OSs DA VENDA SERÃO REMOVIDOS "_s) !=
        mrYes)
        return;
    // The reason goes in twice on purpose: once inside the event text, and once as the value that
    // makes MudaStatus remove the lens orders and products.
    if (!MudaStatus(Desativada, u"Venda Desativada, motivo: "_s + *motivo, *motivo,
                    u"Erro Ao Alterar O Status da Venda"_s))
        return;
    // Comes after MudaStatus has returned true, so the removal is already committed when the sale
    // is told that its products changed.
    m_venda.AvisaProdutos();
    Local->MSG_OK(u"Status Alterado Com Sucesso!"_s);
    MostraStatus(Desativada, u"DESATIVADA"_s);
}

void TVendaOutrosAba::btnNegociarClick() {
    if (!m_venda.ExigeVenda()) return;
    const int idVenda = m_venda.idVenda();
    // Looks for a single invoice that is unpaid and not excluded. A null result means no row was
    // found, hence nothing to negotiate. The row limit comes from the dialect because its syntax
    // differs between databases.
    const bool emAberto =
            !Local->Volte(u"SELECT 1 AS x FROM tbgFatura WHERE idVenda = :v AND dtPago IS NULL AND flExcluida = 0"_s +
                                  db::Dialect::limit(1),
                          u"x"_s, Binds{{u"v"_s, idVenda}})
                     .isNull();
    if (!emAberto) {
        Local->MSG_OK(u"Não existem faturas em aberto!"_s);
        return;
    }
    // The agreement form belongs to the receivables: reached by name.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(FormAcordo));
    // The cast gives null both when nothing was created and when the widget is not a TfrmSimples;
    // the click then does nothing. The unique_ptr destroys the form on every way out.
    auto* f = qobject_cast<TfrmSimples*>(w.get());
    if (!f) return;
    // The form's class is unknown here, so its input and its result travel as Qt dynamic
    // properties under agreed names. They have to be set before ShowModal.
    f->setProperty("flCadVenda", true);
    f->setProperty("flVenda", true);
    f->setProperty("idVenda", idVenda);
    f->Position = TfrmSimples::poScreenCenter;
    // OK alone is not enough: the form must also have set flAcordoEfetuado. A property never set
    // reads as false. This handler writes no status itself and only updates the display.
    if (Local->ShowModal(*f) == mrOk && f->property("flAcordoEfetuado").toBool())
        MostraStatus(Acordo, u"NEGOCIAÇÃO"_s);
}

// ----------------------------------------------------- client-brand seller

bool TVendaOutrosAba::AlteraVendedorZorvi(int idFuncionario) {
    // Serves both setting and removing: an id of 0 means no seller, which also picks the text
    // recorded in @Alteracoes.
    db::StoredProc sp(DM->ADOConnection1, u"SPUtbgVendaVendedorZorvi"_s);
    sp.ParamByName(u"@idVenda"_s).Value = m_venda.idVenda();
    sp.ParamByName(u"@idVendedorZorvi"_s).Value = TGeral::RetornaNulo(idFuncionario);
    // The login is cut to its first 20 characters.
    sp.ParamByName(u"@nmLoginConectado"_s).Value = Local->nmLogin.left(20);
    sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
    sp.ParamByName(u"@Alteracoes"_s).Value =
            idFuncionario > 0 ? u"Definido o vendedor Zorvi"_s : u"Removido o vendedor Zorvi"_s;
    sp.ExecProc();
    return sp.Sucesso();
}

bool TVendaOutrosAba::GravaVendedor(int idFuncionario, const QString& evento) {
    db::TransactionGuard tx(*DM->ADOConnection1);
    // A refusal returns before the event and the Commit. An exception is not caught here; both
    // callers catch it and show it.
    if (!AlteraVendedorZorvi(idFuncionario)) return false;
    m_venda.GravaEvento(evento, 3);
    tx.Commit();
    return true;
}

void TVendaOutrosAba::btnLocalizaVendedorZorviClick() {
    if (!m_venda.ExigeVenda()) return;
    // A first seller can be set without the permission; replacing one that is shown needs it. The
    // decision rests on the text on screen.
    if (bedtVendedorZorvi->text() != NaoDefinido &&
        !Local->PossuiOperacao(OpAlterarVendedorZorvi)) {
        Local->MSG_OK(u"Você não tem permissão para alterar o vendedor!"_s);
        return;
    }
    TfrmLocalizaFuncionarioZorvi f;
    // An id of 0 or less must stop here, because further down 0 would be taken as a request to
    // remove the seller.
    if (Local->ShowModal(f) != mrOk || f.ChaveID <= 0) return;
    bool definido = false;
    QString falha;
    try {
        definido = GravaVendedor(f.ChaveID, u"Vendedor Zorvi definido com sucesso!"_s);
    } catch (const std::exception& e) {
        falha = ivelo::exceptionMessage(e);
    }
    // Both a refusal and an exception end with definido still false; only the exception leaves a
    // text in falha to add to the message.
    if (!definido) {
        const QString texto = u"Não foi possível definir o vendedor Zorvi!"_s;
        Local->MSG_OK(falha.isEmpty() ? texto : texto + u"\r\r"_s + falha, true);
        return;
    }
    // The search form is asked only for the id, so the name and career are read again through the
    // payroll query.
    Monta();
}

void TVendaOutrosAba::btnRemoveVendedorZorviClick() {
    if (!m_venda.ExigeVenda()) return;
    if (!Local->PossuiOperacao(OpAlterarVendedorZorvi)) {
        Local->MSG_OK(u"Você não possui permissão!"_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Deseja remover a associação ?"_s) != mrYes) return;
    try {
        // Turns a refusal into an exception, so that it and a database error share one path to the
        // user.
        if (!GravaVendedor(0, u"Vendedor Zorvi removido com sucesso!"_s))
            throw ivelo::Exception(u"A venda não foi alterada."_s);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    // Nothing needs reading after a removal. NaoDefinido is also what lets the search handler
    // treat the sale as having no seller.
    bedtVendedorZorvi->setText(NaoDefinido);
    edtCarreira->setText(NaoDefinido);
}

// ------------------------------------------------------------ fiscal key

void TVendaOutrosAba::btnCopiaChaveClick() {
    // Takes the text as shown, which is the key last given to MostraDocumento.
    QGuiApplication::clipboard()->setText(edtChaveFiscal->text());
    Local->MSG_OK(u"Chave Copiado para Área de Transferência"_s);
}
