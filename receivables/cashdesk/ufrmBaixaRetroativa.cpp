/*
 * Lets the back office post the payment of one instalment as of a chosen date. MontaFaturas loads
 * the booklet, lsvFaturasChange works out interest and discount for the date in dtpPagamento, and
 * cmbFormaPagamentoChange then applies the discount rule of the chosen method. A change of date
 * repeats those two steps in the same order. btnGravaClick checks the input, GravaBaixa hands it
 * to BaixaParcelas, and after a success the booklet is loaded again so that the next open
 * instalment comes up. The units and payment methods offered depend on the store selected in
 * cmbLoja.
 */
#include "ufrmBaixaRetroativa.h"
#include "Caixa.h"
#include "CodigoCarne.h"
#include "QuadroCarne.h"
#include "ValoresTela.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;

// Controls come first, then layout, connections and lists. The lists must stay last:
// MontaFormasPagamento ends in cmbFormaPagamentoChange, which already uses edtDocumento and
// fedtValorAReceber.
TfrmBaixaRetroativa::TfrmBaixaRetroativa(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmBaixaRetroativa"));
    setWindowTitle(QStringLiteral("Baixa de Faturas"));
    setTag(100000057);
    const auto numero = [this](const char* nome, bool somenteLeitura) {
        auto* e = new TFloatEdt(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(somenteLeitura);
        return e;
    };
    const auto combo = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        return c;
    };
    MontaQuadroCarne(this, [this](const QString& cdCarne) { MontaFaturas(cdCarne); });
    MontaFormaPagamento(this);
    edtDocumento = new QLineEdit(this);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    edtDocumento->setMaxLength(20);
    cmbLoja = combo("cmbLoja");
    cmbUnidade = combo("cmbUnidade");
    dtpPagamento = new QDateTimeEdit(this);
    dtpPagamento->setObjectName(QStringLiteral("dtpPagamento"));
    dtpPagamento->setDisplayFormat(QStringLiteral(" dd/MM/yyyy HH:mm"));
    dtpPagamento->setCalendarPopup(true);
    cmbFuncionarios = combo("cmbFuncionarios");
    fedtTotal = numero("fedtTotal", true);
    MontaEncargos(this);
    fedtValorAReceber = numero("fedtValorAReceber", true);
    fedtPago = numero("fedtPago", false);
    // Enter in this field is meant to post the payment through returnPressed, connected below, so
    // the field opts out of Enter acting as Tab.
    fedtPago->setProperty("EnterAsTab", false);
    btnGrava = new QPushButton(QStringLiteral("&Gravar"), this);
    btnGrava->setObjectName(QStringLiteral("btnGrava"));
    // In a Qt dialog an auto-default button can be clicked by Enter pressed in another field; here
    // that would start a posting.
    btnGrava->setAutoDefault(false);

    auto* info = new QGroupBox(QStringLiteral("INFORMAÇÕES"), this);
    auto* gi = new QGridLayout(info);
    Celula(gi, 0, 0, QStringLiteral("Código:"), edtCodigo);
    Celula(gi, 0, 1, QStringLiteral("Tipo Carnê:"), cmbTipo);
    Celula(gi, 0, 2, QStringLiteral("Tipo Pessoa:"), edtTipo);
    Celula(gi, 0, 3, QStringLiteral("Data da Venda:"), edtDataVenda);
    Celula(gi, 1, 0, QStringLiteral("Cliente:"), edtNome, 4);
    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("Faturas:"), lsvFaturas, 4);
    Celula(g, 1, 0, QStringLiteral("Loja da Baixa:"), cmbLoja);
    Celula(g, 1, 1, QStringLiteral("Unidade da Baixa:"), cmbUnidade);
    Celula(g, 1, 2, QStringLiteral("Usuário da Baixa:"), cmbFuncionarios);
    Celula(g, 1, 3, QStringLiteral("Dt. Pagamento:"), dtpPagamento);
    Celula(g, 2, 0, QStringLiteral("Forma de Pagamento:"), cmbFormaPagamento, 2);
    Celula(g, 2, 2, QStringLiteral("Documento:"), edtDocumento);
    Celula(g, 3, 0, QStringLiteral("Valor:"), fedtTotal);
    Celula(g, 3, 1, QStringLiteral("Juros:"), fedtJuros);
    Celula(g, 3, 2, QStringLiteral("Desconto:"), fedtDesconto);
    Celula(g, 3, 3, QStringLiteral("A Receber:"), fedtValorAReceber);
    Celula(g, 4, 0, QStringLiteral("Valor Pago:"), fedtPago);
    g->addWidget(btnGrava, 9, 3);
    auto* l = new QVBoxLayout(this);
    l->addWidget(info);
    l->addLayout(g, 1);
    resize(760, 560);

    // activated is emitted for a choice made by the user, not when code fills the combo or sets
    // its index. That is why the lists are loaded by explicit calls at the end of the constructor.
    Liga(cmbLoja, &QComboBox::activated, [this] { cmbLojaChange(); });
    Liga(cmbFormaPagamento, &QComboBox::activated, [this] { cmbFormaPagamentoChange(); });
    Liga(fedtDesconto, &TNumericEdtBase::OnChange, [this] { fedtDescontoChange(); });
    Liga(dtpPagamento, &QDateTimeEdit::dateTimeChanged, [this] { dtpPagamentoChange(); });
    Liga(fedtPago, &QLineEdit::returnPressed, [this] { btnGravaClick(); });
    Liga(btnGrava, &QPushButton::clicked, [this] { btnGravaClick(); });
    // Both fields serve as double-click shortcuts, which eventFilter picks up.
    fedtJuros->installEventFilter(this);
    fedtValorAReceber->installEventFilter(this);

    // The stores go first: the queries for units and payment methods take their store from the
    // current entry of cmbLoja.
    MontaLojas();
    MontaUnidades();
    MontaFormasPagamento();
    MontaFuncionarios();
}

bool TfrmBaixaRetroativa::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == fedtJuros)
            Evento([this] { fedtJurosDblClick(); });
        else if (watched == fedtValorAReceber)
            Evento([this] { fedtValorAReceberDblClick(); });
    }
    // The double click is not consumed; the base class still gets it after the shortcut has run.
    return TfrmSimples::eventFilter(watched, event);
}

// The posting takes the date and time shown; it starts as the server's now.
void TfrmBaixaRetroativa::FormShow() {
    TfrmSimples::FormShow();
    // When this changes the value, dateTimeChanged runs dtpPagamentoChange, so charges are worked
    // out again for the new date.
    dtpPagamento->setDateTime(Local->DataServidor());
    edtCodigo->setFocus();
}

void TfrmBaixaRetroativa::MontaLojas() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idLoja, nmLoja FROM tbgLoja ORDER BY nmLoja"));
    Local->AbreConexao(q);
    cmbLoja->clear();
    for (q.First(); !q.Eof(); q.Next())
        cmbLoja->addItem(q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("idLoja")).AsInteger());
    // With no stores the index is -1, currentData() converts to 0, and btnGravaClick refuses to
    // post.
    cmbLoja->setCurrentIndex(cmbLoja->count() > 0 ? 0 : -1);
}

void TfrmBaixaRetroativa::MontaUnidades() {
    cmbUnidade->clear();
    // The heading entry carries 0, and GravaBaixa passes that 0 on as the unit if it stays
    // selected; unlike store and employee, the unit is not checked in btnGravaClick.
    cmbUnidade->addItem(QStringLiteral("- UNIDADE DA BAIXA -"), 0);
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :l ORDER BY nmUnidade"));
    q.ParamByName(QStringLiteral("l")).Value = cmbLoja->currentData().toInt();
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next())
        cmbUnidade->addItem(q.FieldByName(QStringLiteral("nmUnidade")).AsString().trimmed(),
                            q.FieldByName(QStringLiteral("idUnidade")).AsInteger());
}

void TfrmBaixaRetroativa::MontaFormasPagamento() {
    db::Query q(DM->ADOConnection1);
    // The first half takes the methods without a idBandeira, once each and for any store. The
    // second takes those with one, limited to idTipoVenda 2, and repeats them for each
    // finMaquineta row of the selected store with the same idRede. A method matched by machines 01
    // and 02 is thus listed twice, as "name - 01" and "name - 02", both with the same
    // idFormaPagamento.
    q.SQL.setText(QStringLiteral(
            "SELECT X.* FROM ("
            "SELECT FP.idFormaPagamento, FP.dsFormaPagamento, FP.idTipoVenda, FP.prcDesconto FROM "
            "finFormaPagamento FP "
            "LEFT JOIN finTipoFormaPagamento T ON T.idTipoForma = FP.idTipoForma WHERE "
            "FP.idBandeira IS NULL "
            "UNION ALL "
            "SELECT FP.idFormaPagamento, FP.dsFormaPagamento || ' - ' || M.cdMaquineta, "
            "FP.idTipoVenda, FP.prcDesconto "
            "FROM finFormaPagamento FP INNER JOIN finMaquineta M ON M.idRede = FP.idRede "
            "LEFT JOIN finTipoFormaPagamento T ON T.idTipoForma = FP.idTipoForma "
            "WHERE FP.idBandeira IS NOT NULL AND FP.idTipoVenda = 2 AND M.idLoja = :l) X ORDER BY "
            "X.dsFormaPagamento"));
    q.ParamByName(QStringLiteral("l")).Value = cmbLoja->currentData().toInt();
    ListaFormasPagamento(q, idFormaDinheiro);
    // The refilled list may have another method selected, so the document field, discount and
    // amount due are brought into line with it.
    cmbFormaPagamentoChange();
}

void TfrmBaixaRetroativa::MontaFuncionarios() {
    cmbFuncionarios->clear();
    // The 0 of the heading entry is what btnGravaClick rejects, so an employee has to be picked
    // deliberately.
    cmbFuncionarios->addItem(QStringLiteral("- FUNCIONÁRIOS -"), 0);
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            QStringLiteral("SELECT idUsuario, NomeEUsuario FROM vwUsuario ORDER BY nmUsuario"));
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next())
        cmbFuncionarios->addItem(q.FieldByName(QStringLiteral("NomeEUsuario")).AsString().trimmed(),
                                 q.FieldByName(QStringLiteral("idUsuario")).AsInteger());
}

// Units and card machines belong to a store, so both lists are rebuilt and a previous choice in
// them is dropped.
void TfrmBaixaRetroativa::cmbLojaChange() {
    MontaUnidades();
    MontaFormasPagamento();
}

// The booklet's open instalments oldest first: the first is the one posted.
void TfrmBaixaRetroativa::MontaFaturas(const QString& cdCarne) {
    // The old list goes before the look-up, and both early exits below still call
    // lsvFaturasChange, so that the amounts are refreshed when no instalment can be offered.
    lsvFaturas->clear();
    m_abertas.clear();
    const std::optional<DonoCarne> dono = LeCarne(cdCarne);
    if (!dono) {
        LimpaQuadroCarne();
        lsvFaturasChange();
        Local->MSG_OK(QStringLiteral("Nenhum carnê encontrado!"));
        edtCodigo->setFocus();
        return;
    }
    // The list is drawn up as of the server's date, while the amounts to be posted are worked out
    // separately for the date in dtpPagamento.
    if (!ListaAbertas(*dono, Local->dtServidor.date())) {
        lsvFaturasChange();
        Local->MSG_OK(QStringLiteral("Carnê não possui faturas em aberto!"));
        return;
    }
    // The order matters: lsvFaturasChange shows the instalment and its own discount, and
    // cmbFormaPagamentoChange then uses vlTotal to apply the discount of the method.
    lsvFaturasChange();
    cmbFormaPagamentoChange();
}

// Interest and discount are those of the payment date shown, by the store's
// rule: a payment made earlier owed what it owed on that day (the posting
// procedure checks the same figures).
Encargos TfrmBaixaRetroativa::EncargosNaDataDoPagamento() const {
    const ParcelaCarne* p = ParcelaSelecionada();
    if (!p) return {};
    return EncargosNaData(p->vlFatura, p->dtVencimento, p->prcDesconto, p->taxaJuros,
                          p->diasCarencia, dtpPagamento->dateTime());
}

// lsvFaturasChange puts back the booklet's discount for the new date, so the rule of the payment
// method has to be applied again after it.
void TfrmBaixaRetroativa::dtpPagamentoChange() {
    lsvFaturasChange();
    cmbFormaPagamentoChange();
}

void TfrmBaixaRetroativa::lsvFaturasChange() {
    // Reset first, so that the flag does not survive from an earlier instalment when none is
    // selected now.
    flFaturaVencida = false;
    if (const ParcelaCarne* p = ParcelaSelecionada()) {
        const Encargos e = EncargosNaDataDoPagamento();
        flFaturaVencida = e.atrasada;
        MostraParcela(true, p->vlFatura, e.juros, e.desconto);
    } else {
        MostraParcela(false, Currency(), Currency(), Currency());
    }
    {
        const QSignalBlocker b(fedtTotal);
        fedtTotal->setValor(vlTotal.toDouble());
    }
    AtualizaTotal();
}

void TfrmBaixaRetroativa::AtualizaTotal() {
    const QSignalBlocker b(fedtValorAReceber);
    fedtValorAReceber->setValor(ValorAReceber().toDouble());
}

void TfrmBaixaRetroativa::fedtDescontoChange() {
    // The discount is checked before the amount due is refreshed, so the total reflects the
    // outcome of the check.
    ConfereDesconto();
    AtualizaTotal();
}

// Offsets the interest by copying it into the discount: interest of 12.50 gives a discount of
// 12.50, replacing what was there rather than adding to it. A disabled discount field makes the
// shortcut do nothing.
void TfrmBaixaRetroativa::fedtJurosDblClick() {
    if (!fedtDesconto->isEnabled()) return;
    fedtDesconto->setValor(fedtJuros->Valor());
    fedtDescontoChange();
}

// Fills in the amount paid from the amount due, the two figures that ValidaBaixaRetroativa
// compares on posting.
void TfrmBaixaRetroativa::fedtValorAReceberDblClick() {
    fedtPago->setValor(fedtValorAReceber->Valor());
}

void TfrmBaixaRetroativa::cmbFormaPagamentoChange() {
    const bool cartao = formaCartao();
    // btnGravaClick reads this enabled state to decide whether an authorisation code is required,
    // so it must follow the chosen method.
    edtDocumento->setEnabled(cartao);
    edtDocumento->setFocusPolicy(cartao ? Qt::StrongFocus : Qt::NoFocus);
    // The booklet's discount is taken afresh for the payment date instead of from the field, which
    // may hold a typed value or the discount of the previous method.
    const Currency descontoCarne =
            ParcelaSelecionada() ? EncargosNaDataDoPagamento().desconto : Currency();
    AplicaDescontoDaForma(FormaEscolhida() == idFormaDinheiro, vlTotal, descontoCarne);
    AtualizaTotal();
}

// Each check that fails returns before anything is written, mostly with the focus on the field to
// correct. The selected instalment is tested first because GravaBaixa relies on it.
void TfrmBaixaRetroativa::btnGravaClick() {
    if (!ParcelaSelecionada()) {
        Local->MSG_OK(QStringLiteral("Selecione uma fatura a ser baixada"));
        return;
    }
    if (cmbLoja->currentData().toInt() <= 0) {
        Local->MSG_OK(QStringLiteral("Verifique se a loja foi informada!"));
        cmbLoja->setFocus();
        return;
    }
    if (cmbFuncionarios->currentData().toInt() <= 0) {
        Local->MSG_OK(QStringLiteral("Verifique se o funcionário foi informado!"));
        cmbFuncionarios->setFocus();
        return;
    }
    // An empty text means the amounts are accepted; otherwise it is the message to show.
    const QString recusa = ValidaBaixaRetroativa(ValorDe(fedtValorAReceber), ValorDe(fedtPago));
    if (!recusa.isEmpty()) {
        Local->MSG_OK(recusa);
        fedtPago->setFocus();
        return;
    }
    if (edtDocumento->isEnabled() && edtDocumento->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe o código de autorização impresso pela maquineta!"));
        edtDocumento->setFocus();
        return;
    }
    // GravaBaixa has already shown the reason for a failure; the fields keep their values for
    // another try.
    if (!GravaBaixa()) return;
    Local->MSG_OK(QStringLiteral("Baixa da registrada com sucesso!"));
    {
        // Signals are held back because zeroing fedtDesconto would otherwise run
        // fedtDescontoChange, which recalculates the amount due while the fields are half cleared.
        const QSignalBlocker b1(fedtTotal), b2(fedtDesconto), b3(fedtJuros), b4(fedtValorAReceber),
                b5(fedtPago);
        for (TFloatEdt* e : {fedtTotal, fedtDesconto, fedtJuros, fedtValorAReceber, fedtPago})
            e->setValor(0);
    }
    edtDocumento->clear();
    // Brings up the next open instalment, or the message that none is left. Store, unit, employee,
    // method and date are not reset here.
    MontaFaturas(edtCodigo->text().trimmed());
}

// Requires a selected instalment: the pointer is used without a test, which btnGravaClick has made
// beforehand. Returns true only when BaixaParcelas ends without an exception.
bool TfrmBaixaRetroativa::GravaBaixa() {
    const ParcelaCarne* p = ParcelaSelecionada();
    Baixa b;
    b.dtPago = dtpPagamento->dateTime();
    b.idUsuario = cmbFuncionarios->currentData().toInt();
    b.idLojaBaixa = cmbLoja->currentData().toInt();
    b.idUnidadeBaixa = cmbUnidade->currentData().toInt();
    // The login is that of the current session, while idUsuario above is the employee chosen on
    // the form; the two may differ.
    b.nmLogin = Local->nmLogin;
    ParcelaBaixa parcela;
    parcela.idFatura = p->idFatura;
    parcela.vlJuros = ValorDe(fedtJuros);
    parcela.vlDesconto = ValorDe(fedtDesconto);
    parcela.vlPago = ValorDe(fedtPago);
    try {
        BaixaParcelas(*DM->ADOConnection1, b, {parcela}, FormaEscolhida(), edtDocumento->text());
        return true;
    } catch (const RecusaBaixa& e) {
        // A refusal brings its own message for the user; other errors go to MSG_ERRO. Both end in
        // the false below.
        Local->MSG_OK(e.mensagem, true);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    return false;
}
