/*
 * Drives the wait for one card payment with two timers: a single-shot one paces the state
 * requests, a one-second one counts until manual entry is offered. A non-empty answer ends the
 * polling, is split into its fields and compared with the payment line. The line is then written
 * after a short pause on a match, after a correction on a mismatch, or from typed data. These
 * routes meet in GravaPagamento, which reads the authorisation and NSU from members, so those must
 * be filled first. Once flParar is set, no request is scheduled and an answer still under way is
 * dropped.
 */
#include "ufrmAguardandoPagamento.h"
#include "CFe.h"
#include "IntegradorPagamento.h"
#include "core/DM.h"
#include "core/Icones.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* imagem(QWidget* pai, const char* nome, QStyle::StandardPixmap icone) {
    auto* l = new QLabel(pai);
    l->setObjectName(QLatin1String(nome));
    l->setPixmap(pai->style()->standardIcon(icone).pixmap(64, 64));
    l->hide();
    return l;
}

QLabel* valor(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

} // namespace

TfrmAguardandoPagamento::TfrmAguardandoPagamento(manager::TCFe& cf, QWidget* parent)
    : TfrmSimples(parent), m_cf(cf) {
    setObjectName(QStringLiteral("frmAguardandoPagamento"));
    setWindowTitle(QStringLiteral("Aguardando "));
    flBloqueiaESC = true;

    imgCarregando = imagem(this, "imgCarregando", QStyle::SP_BrowserReload);
    imgAccept = imagem(this, "imgAccept", QStyle::SP_DialogApplyButton);
    imgDecline = imagem(this, "imgDecline", QStyle::SP_DialogCancelButton);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont f = lblStatus->font();
    f.setBold(true);
    lblStatus->setFont(f);

    pnlComparacao = new QGroupBox(this);
    pnlComparacao->setObjectName(QStringLiteral("pnlComparacao"));
    lblForma = valor(pnlComparacao, "lblForma");
    lblParcVerificada = valor(pnlComparacao, "lblParcVerificada");
    lblValorVerificado = valor(pnlComparacao, "lblValorVerificado");
    iedtParcInformadas = new TIntegerEdt(pnlComparacao);
    iedtParcInformadas->setObjectName(QStringLiteral("iedtParcInformadas"));
    iedtParcInformadas->setMaxDigitado(2);
    fedtValorInformado = new TFloatEdt(pnlComparacao);
    fedtValorInformado->setObjectName(QStringLiteral("fedtValorInformado"));
    btnCorrigir = new QPushButton(QStringLiteral("Corrigir"), pnlComparacao);
    btnCorrigir->setObjectName(QStringLiteral("btnCorrigir"));
    btnCorrigir->setAutoDefault(false);
    auto* fc = new QFormLayout(pnlComparacao);
    fc->addRow(QStringLiteral("Forma de Pagamento"), lblForma);
    fc->addRow(QStringLiteral("Parc. Verificada"), lblParcVerificada);
    fc->addRow(QStringLiteral("Valor Verificado"), lblValorVerificado);
    fc->addRow(QStringLiteral("Parc. Informadas"), iedtParcInformadas);
    fc->addRow(QStringLiteral("Valor Informado"), fedtValorInformado);
    fc->addRow(btnCorrigir);
    pnlComparacao->hide();

    btnInformarDados = new QPushButton(QStringLiteral("Informar Dados"), this);
    btnInformarDados->setObjectName(QStringLiteral("btnInformarDados"));
    btnInformarDados->setAutoDefault(false);
    btnInformarDados->hide();

    pnlManual = new QGroupBox(this);
    pnlManual->setObjectName(QStringLiteral("pnlManual"));
    edtAutorizacao = new QLineEdit(pnlManual);
    edtAutorizacao->setObjectName(QStringLiteral("edtAutorizacao"));
    edtAutorizacao->setMaxLength(50);
    edtNSU = new QLineEdit(pnlManual);
    edtNSU->setObjectName(QStringLiteral("edtNSU"));
    edtNSU->setMaxLength(50);
    btnGravar = new QPushButton(QStringLiteral("Gravar"), pnlManual);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    auto* fm = new QFormLayout(pnlManual);
    fm->addRow(QStringLiteral("Número da Autorização"), edtAutorizacao);
    fm->addRow(QStringLiteral("NSU - Doc/CV"), edtNSU);
    fm->addRow(btnGravar);
    pnlManual->hide();

    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(imgCarregando);
    topo->addWidget(imgAccept);
    topo->addWidget(imgDecline);
    topo->addWidget(lblStatus, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(topo);
    lay->addWidget(pnlComparacao);
    lay->addWidget(pnlManual);
    lay->addWidget(btnInformarDados);
    lay->addWidget(btnCancelar);
    resize(292, 233);

    tmrContador = new QTimer(this);
    tmrContador->setObjectName(QStringLiteral("tmrContador"));
    tmrContador->setInterval(1000);
    // Single-shot, so the next request is timed from the end of the previous one and slow answers
    // cannot pile up requests.
    m_consulta = new QTimer(this);
    m_consulta->setSingleShot(true);

    connect(tmrContador, &QTimer::timeout, this, [this] { TimerTick(); });
    Liga(m_consulta, &QTimer::timeout, [this] { ConsultaPagamento(); });
    Liga(btnCorrigir, &QPushButton::clicked, [this] { btnCorrigirClick(); });
    Liga(btnInformarDados, &QPushButton::clicked, [this] { btnInformarDadosClick(); });
    Liga(btnGravar, &QPushButton::clicked, [this] { btnGravarClick(); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { btnCancelarClick(); });
}

TfrmAguardandoPagamento::~TfrmAguardandoPagamento() = default;

// Polling starts after the window is on screen, from the event loop.
void TfrmAguardandoPagamento::FormShow() {
    TfrmSimples::FormShow();
    QTimer::singleShot(0, this, [this] { Evento([this] { IniciaConsulta(); }); });
}

// Exactly one picture is visible afterwards, since the callers pass one of the three.
void TfrmAguardandoPagamento::mostra(QLabel* img, const QString& status) {
    for (QLabel* l : {imgCarregando, imgAccept, imgDecline}) l->setVisible(l == img);
    lblStatus->setText(status);
}

// Retorno has to be emptied before the first request, because ConsultaPagamento does nothing while
// it holds an answer. That request goes out one interval later, not at once.
void TfrmAguardandoPagamento::IniciaConsulta() {
    mostra(imgCarregando, QStringLiteral("Aguardando Pagamento"));
    Retorno.clear();
    CountLoop = 0;
    tmrContador->start();
    agendaConsulta();
}

// Starting a timer that is already running restarts it, so at most one request is pending however
// often this is called.
void TfrmAguardandoPagamento::agendaConsulta() {
    if (!flParar) m_consulta->start(IntervaloConsultaMs);
}

// Returns false without asking when polling is stopped, when a request is already running or when
// an answer has been taken. Otherwise it asks once; an empty answer, a refusal or a failure
// schedules the next turn.
bool TfrmAguardandoPagamento::ConsultaPagamento() {
    if (flParar || m_consultando || !Retorno.isEmpty()) return false;
    m_consultando = true;
    try {
        Retorno = m_cf.VerificaStatusPagamento(cdPagamento, nnDocumento, chAcessoValidador, CNPJ);
    } catch (const manager::integrador::RespostaRecusada& e) {
        // The terminal's answer cannot be a payment: the user is told, the line
        // stays as it was, and asking goes on (or the data is typed in by hand).
        Retorno.clear();
        mostra(imgDecline, e.Message());
    } catch (const std::exception&) {
        // A failed request is tried again at the next turn.
        Retorno.clear();
    }
    // Both catch blocks fall through to this point, so the flag is cleared after a failure too;
    // left set, it would block later requests.
    m_consultando = false;
    // The user may have cancelled or switched to typed data while the request ran. Without this
    // second look at flParar the late answer would overwrite cdAutorizacao and cdNSU and start the
    // comparison.
    if (flParar) return false;
    if (Retorno.isEmpty()) {
        agendaConsulta();
        return false;
    }
    // The fields are taken by position. QStringList::value gives an empty string for a missing
    // one, so a short answer such as "A1,55" yields authorisation A1, NSU 55 and, as an empty text
    // converts to 0, zero instalments.
    const QStringList partes = Retorno.split(QLatin1Char(','));
    cdAutorizacao = partes.value(0).trimmed();
    cdNSU = partes.value(1).trimmed();
    qtParcelas = partes.value(2).toInt();
    Currency pago;
    regional::parseMoney(partes.value(3), pago);
    vlPago = pago;
    VerificarPagamento();
    return true;
}

// Amounts compared to the cent.
void TfrmAguardandoPagamento::VerificarPagamento() {
    const Currency forma = vlForma.roundedToCents();
    const Currency pago = vlPago.roundedToCents();
    if (forma == pago) {
        tmrContador->stop();
        btnInformarDados->hide();
        mostra(imgAccept, QStringLiteral("Pagamento Autorizado"));
        QTimer::singleShot(EsperaAutorizadoMs, this, [this] {
            Evento([this] {
                // The line keeps its own instalment count and value; the count reported in the
                // answer, qtParcelas, is not written.
                GravaPagamento(qtForma, vlParcela);
                setModalResult(mrOk);
            });
        });
        return;
    }
    // With a line of 100.00, a payment of 120.00 reads "Pagamento Superior" and one of 80.00
    // "Pagamento Inferior". Polling does not resume, since Retorno still holds the answer.
    mostra(imgDecline, forma < pago ? QStringLiteral("Pagamento Superior")
                                    : QStringLiteral("Pagamento Inferior"));
    lblForma->setText(dsForma);
    lblParcVerificada->setText(QString::number(qtParcelas));
    lblValorVerificado->setText(TGeral::FormataMoeda(QStringLiteral("%m"), vlPago.toDouble()));
    // The fields start from the line's own values. As its amount differs from the paid one here,
    // pressing Corrigir without editing it leads to a message and writes nothing.
    iedtParcInformadas->setValor(qtForma);
    fedtValorInformado->setValor(vlForma.toDouble());
    pnlComparacao->show();
    btnInformarDados->hide();
    resize(width(), 359);
}

// At one tick a second the button appears on the sixth tick, about six seconds after polling
// starts; the counter then stops but the polling goes on. While the comparison panel is visible
// the button is held back, because an answer has already arrived.
void TfrmAguardandoPagamento::TimerTick() {
    ++CountLoop;
    if (CountLoop >= 6 && !pnlComparacao->isVisible()) {
        btnInformarDados->show();
        tmrContador->stop();
    }
}

void TfrmAguardandoPagamento::btnCorrigirClick() {
    const int n = iedtParcInformadas->Valor();
    // The edit hands over a double, so the value is rounded to cents before it is compared.
    const Currency v = Currency::fromDouble(fedtValorInformado->Valor()).roundedToCents();
    if (n <= 0) {
        Local->MSG_OK(QStringLiteral("Quantidade de parcelas não pode ser ZERO!"));
        iedtParcInformadas->setFocus();
        return;
    }
    // raw() has 100 units to the cent, so n cents are n * 100. A total of 100.00 is 1,000,000:
    // with 4 instalments the remainder by 400 is 0 and 25.00 each is written; with 3 the remainder
    // by 300 is 100 and the correction is refused.
    if (vlPago.roundedToCents() == v) {
        // Equal instalments only: the value must split into n equal cents.
        if (v.raw() % (static_cast<int64_t>(n) * 100) == 0) {
            GravaPagamento(n, v / n);
            Local->MSG_OK(QStringLiteral("Alteração efetuada com sucesso!"));
            setModalResult(mrOk);
            return;
        }
        Local->MSG_OK(
                QStringLiteral("Verifique a quantidade de parcelas e o valor total informado!"));
    } else if (vlForma.roundedToCents() > vlPago.roundedToCents()) {
        Local->MSG_OK(QStringLiteral("Realize o acerto do valor!"));
    } else {
        Local->MSG_OK(QStringLiteral("Realize o complemento do valor!"));
    }
    fedtValorInformado->setFocus();
}

// Stopping the timer cancels a scheduled request, while flParar covers one already running, whose
// answer ConsultaPagamento then discards. Nothing here clears the flag again, so the polling is
// over for this window.
void TfrmAguardandoPagamento::btnInformarDadosClick() {
    flParar = true;
    m_consulta->stop();
    tmrContador->stop();
    pnlManual->show();
    btnInformarDados->hide();
    mostra(imgDecline, QStringLiteral("Informe os Dados Manualmente"));
}

// Both texts must hold more than blanks; the first empty one gets the focus and nothing is
// written. No amount has been verified on this route, so the line's own instalments are saved with
// the typed codes.
void TfrmAguardandoPagamento::btnGravarClick() {
    for (QLineEdit* e : {edtAutorizacao, edtNSU}) {
        if (e->text().trimmed().isEmpty()) {
            Local->MSG_OK(QStringLiteral("Informe o código de autorização!"));
            e->setFocus();
            return;
        }
    }
    cdAutorizacao = edtAutorizacao->text().trimmed();
    cdNSU = edtNSU->text().trimmed();
    GravaPagamento(qtForma, vlParcela);
    Local->MSG_OK(QStringLiteral("Alteração efetuada com sucesso!"));
    setModalResult(mrOk);
}

// Any answer but yes leaves the polling and the counter as they are. A confirmed cancel writes
// nothing and closes with mrClose, which lets the caller tell it from the mrOk of a saved payment.
void TfrmAguardandoPagamento::btnCancelarClick() {
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja cancelar ?")) != mrYes) return;
    flParar = true;
    m_consulta->stop();
    tmrContador->stop();
    setModalResult(mrClose);
}

// The count and instalment value come as arguments because a correction changes them, whereas
// cdAutorizacao and cdNSU are read from the members filled by the answer or by hand.
void TfrmAguardandoPagamento::GravaPagamento(int qtParcela, Currency vlParcelaNova) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUtbgVendaFormaPagamento_Integrador"));
    sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value = idVendaPagamento;
    sp.ParamByName(QStringLiteral("@qtParcela")).Value = qtParcela;
    sp.ParamByName(QStringLiteral("@vlParcela")).Value = vlParcelaNova.toVariant();
    sp.ParamByName(QStringLiteral("@cdAutorizacao")).Value = cdAutorizacao;
    sp.ParamByName(QStringLiteral("@cdNSU")).Value = cdNSU;
    sp.ExecProc();
    sp.ExigeChave(QStringLiteral("Não foi possível gravar o pagamento: as parcelas desta forma de "
                                 "pagamento já foram geradas."));
}
