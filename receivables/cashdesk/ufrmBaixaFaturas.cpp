/*
 * Receives payment for one open instalment of a booklet. A typed code or scanned barcode reaches
 * MontaFaturas, which loads the owner, the seller and the open instalments; the selected
 * instalment and the payment method set the charges, and AtualizaTotal turns them into the amount
 * due. Payment lines collect in m_linhas, mirrored row by row in lsvPagamentos, and
 * fedtRecebidoChange compares their sum with the amount due. btnConfirmaClick posts through
 * GravaBaixa, shows the receipt form and loads the booklet again. Calculated totals are written
 * with signals blocked, so the recalculation has to be called explicitly.
 */
#include "ufrmBaixaFaturas.h"
#include "CodigoBarrasCarne.h"
#include "CodigoCarne.h"
#include "QuadroCarne.h"
#include "ufrmImpRecibo.h"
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
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;

namespace {

// Columns of the instalment list.
enum { cRef, cVenc, cValor, cDesconto, cJuros, cForma };

} // namespace

TfrmBaixaFaturas::TfrmBaixaFaturas(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmBaixaFaturas"));
    setWindowTitle(QStringLiteral("Baixa de Faturas"));
    setTag(100000038);

    // Comes first because edtCodigo, cmbTipo and the other header fields placed in the layout
    // below are not created in this constructor. The callback is the path from a typed code to
    // MontaFaturas.
    MontaQuadroCarne(this, [this](const QString& cdCarne) { MontaFaturas(cdCarne); });
    cmbVendedor = new QComboBox(this);
    cmbVendedor->setObjectName(QStringLiteral("cmbVendedor"));
    edtCodigoBarras = new QLineEdit(this);
    edtCodigoBarras->setObjectName(QStringLiteral("edtCodigoBarras"));
    edtCodigoBarras->setProperty("EnterAsTab", false);
    BtnLocaliza = new QToolButton(this);
    BtnLocaliza->setObjectName(QStringLiteral("BtnLocaliza"));
    BtnLocaliza->setText(QStringLiteral("..."));

    auto* cabecalho = new QGridLayout;
    Celula(cabecalho, 0, 0, QStringLiteral("Código "), edtCodigo);
    Celula(cabecalho, 0, 1, QStringLiteral("Tipo Carnê"), cmbTipo);
    Celula(cabecalho, 0, 2, QStringLiteral("Tipo Pessoa"), edtTipo);
    Celula(cabecalho, 0, 3, QStringLiteral("Data da Venda"), edtDataVenda);
    Celula(cabecalho, 1, 0, QStringLiteral("Cliente"), edtNome, 2);
    Celula(cabecalho, 1, 2, QStringLiteral("Vendedor"), cmbVendedor, 2);
    auto* barras = new QHBoxLayout;
    barras->addWidget(new QLabel(QStringLiteral("PESQUISAR POR CÓDIGO DE BARRA"), this));
    barras->addWidget(edtCodigoBarras, 1);
    barras->addWidget(BtnLocaliza);
    cabecalho->addLayout(barras, 4, 0, 1, 4);

    gbFatura = new QGroupBox(QStringLiteral("FATURAS "), this);
    gbFatura->setObjectName(QStringLiteral("gbFatura"));
    gbFatura->setEnabled(false);
    MontaFormaPagamento(gbFatura);
    edtAutorizacao = new QLineEdit(gbFatura);
    edtAutorizacao->setObjectName(QStringLiteral("edtAutorizacao"));
    edtAutorizacao->setMaxLength(20);
    edtNSU = new QLineEdit(gbFatura);
    edtNSU->setObjectName(QStringLiteral("edtNSU"));
    edtNSU->setMaxLength(50);
    edtRecebidoForma = new TFloatEdt(gbFatura);
    edtRecebidoForma->setObjectName(QStringLiteral("edtRecebidoForma"));
    Adicionar = new QPushButton(QStringLiteral("Adicionar"), gbFatura);
    Adicionar->setObjectName(QStringLiteral("Adicionar"));
    Adicionar->setAutoDefault(false);
    lsvPagamentos = new QTreeWidget(gbFatura);
    lsvPagamentos->setObjectName(QStringLiteral("lsvPagamentos"));
    lsvPagamentos->setRootIsDecorated(false);
    lsvPagamentos->setHeaderLabels({QStringLiteral("Forma de Pagamento"), QStringLiteral("Valor"),
                                    QStringLiteral("Autorização"), QStringLiteral("NSU")});
    lsvPagamentos->setToolTip(
            QStringLiteral("Pressione delete sonre a Forma de Pagamento para Remover"));
    lsvPagamentos->installEventFilter(this);
    edtTotal = NovaLeitura(this, "edtTotal");
    MontaEncargos(gbFatura);
    fedtTotalReceber = new TFloatEdt(gbFatura);
    fedtTotalReceber->setObjectName(QStringLiteral("fedtTotalReceber"));
    fedtTotalReceber->setReadOnly(true);
    fedtRecebido = new TFloatEdt(gbFatura);
    fedtRecebido->setObjectName(QStringLiteral("fedtRecebido"));
    fedtRecebido->setReadOnly(true);
    mmoTroco = new QPlainTextEdit(gbFatura);
    mmoTroco->setObjectName(QStringLiteral("mmoTroco"));
    mmoTroco->setReadOnly(true);
    mmoTroco->setMaximumHeight(48);
    shpBaixar = new QFrame(gbFatura);
    shpBaixar->setObjectName(QStringLiteral("shpBaixar"));
    btnConfirma = new QPushButton(QStringLiteral("Baixar Fatura"), shpBaixar);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setAutoDefault(false);
    btnConfirma->setEnabled(false);
    btnConfirma->setStyleSheet(
            QStringLiteral("QPushButton:enabled:hover { background-color: #CEDCE1; }"
                           "QPushButton:enabled { background-color: #E3ECEE; }"));
    (new QVBoxLayout(shpBaixar))->addWidget(btnConfirma);

    auto* g = new QGridLayout(gbFatura);
    g->addWidget(lsvFaturas, 0, 0, 1, 6);
    const auto campo = [g, this](int l, int c, const QString& rotulo, QWidget* w, int colunas = 1) {
        g->addWidget(new QLabel(rotulo, gbFatura), l, c, 1, colunas);
        g->addWidget(w, l + 1, c, 1, colunas);
    };
    campo(1, 0, QStringLiteral("Forma de Pagamento"), cmbFormaPagamento, 2);
    campo(1, 2, QStringLiteral("Autorização"), edtAutorizacao);
    campo(1, 3, QStringLiteral("NSU"), edtNSU);
    campo(1, 4, QStringLiteral("Valor Recebido"), edtRecebidoForma);
    g->addWidget(Adicionar, 2, 5);
    g->addWidget(lsvPagamentos, 3, 0, 4, 4);
    campo(3, 4, QStringLiteral("TOTAL SELECIONADO"), edtTotal);
    campo(3, 5, QStringLiteral("JUROS"), fedtJuros);
    campo(5, 4, QStringLiteral("DESCONTO"), fedtDesconto);
    campo(5, 5, QStringLiteral("TOTAL A RECEBER"), fedtTotalReceber);
    campo(7, 4, QStringLiteral("RECEBIDO"), fedtRecebido);
    campo(7, 0, QStringLiteral("TROCO"), mmoTroco, 4);
    g->addWidget(shpBaixar, 8, 5);

    auto* l = new QVBoxLayout(this);
    l->addLayout(cabecalho);
    l->addWidget(gbFatura, 1);
    resize(860, 640);

    Liga(edtCodigoBarras, &QLineEdit::returnPressed, [this] { edtCodigoBarrasKeyDown(); });
    Liga(BtnLocaliza, &QToolButton::clicked, [this] { edtCodigoBarrasKeyDown(); });
    // activated reports only a choice made by the user; code that sets the combo's index has to
    // refresh the dependent fields itself, as AdicionarClick does.
    Liga(cmbFormaPagamento, &QComboBox::activated, [this] { cmbFormaPagamentoChange(); });
    Liga(fedtDesconto, &TNumericEdtBase::OnChange, [this] { fedtDescontoChange(); });
    Liga(Adicionar, &QPushButton::clicked, [this] { AdicionarClick(); });
    Liga(btnConfirma, &QPushButton::clicked, [this] { btnConfirmaClick(); });

    DataServidor = Local->DataServidor();
    MontaFormasPagamento();
}

void TfrmBaixaFaturas::FormShow() {
    TfrmSimples::FormShow();
    AtualizaTotal();
    edtCodigo->setFocus();
}

// Methods accepted at the desk: those without card brand, and the card ones
// once per card machine of the user's store.
void TfrmBaixaFaturas::MontaFormasPagamento() {
    db::Query q(DM->ADOConnection1);
    // Two machines of the store on a card method's network give two entries. If the store has none
    // there, M.idLoja is NULL or another store's, and the WHERE drops the method.
    q.SQL.setText(
            QStringLiteral("SELECT FP.idFormaPagamento, FP.dsFormaPagamento, M.cdMaquineta, "
                           "FP.idTipoVenda, FP.prcDesconto "
                           "FROM finFormaPagamento FP "
                           "LEFT JOIN finMaquineta M ON M.idRede = FP.idRede "
                           "LEFT JOIN finTipoFormaPagamento T ON T.idTipoForma = FP.idTipoForma "
                           "WHERE FP.flBaixa = 1 AND FP.flDesativada = 0 AND (FP.idBandeira IS "
                           "NULL OR M.idLoja = :loja) "
                           "ORDER BY FP.dsFormaPagamento, M.cdMaquineta"));
    q.ParamByName(QStringLiteral("loja")).Value = Local->idLoja;
    idFormaDinheiro = ListaFormasPagamento(q);
}

// Reads the field instead of recalculating, so it is current only once AtualizaTotal has run.
Currency TfrmBaixaFaturas::TotalReceber() const { return ValorDe(fedtTotalReceber); }

// Forgets the booklet, owner fields included. It does not refresh the total or the confirm button,
// so the caller follows it with AtualizaTotal.
void TfrmBaixaFaturas::LimpaCarne() {
    LimpaQuadroCarne();
    Vendedor = 0;
    m_id = 0;
    m_cdCarne.clear();
    m_abertas.clear();
    lsvFaturas->clear();
    LimpaPagamentos();
}

// m_linhas and lsvPagamentos are matched by position and must be emptied together. The change text
// and the confirm button are left to the caller's recalculation.
void TfrmBaixaFaturas::LimpaPagamentos() {
    m_linhas.clear();
    lsvPagamentos->clear();
    const QSignalBlocker b(fedtRecebido);
    fedtRecebido->setValor(0);
}

// Ends in one of three states: not found, with the booklet cleared; found but nothing open, with
// the header kept and the payment group disabled; or ready, with the group enabled and the totals
// worked out. Payment lines typed before the load are dropped in each case.
void TfrmBaixaFaturas::MontaFaturas(const QString& cdCarne) {
    gbFatura->setEnabled(false);
    lsvFaturas->clear();
    const std::optional<DonoCarne> dono = LeCarne(cdCarne);
    if (!dono) {
        LimpaCarne();
        AtualizaTotal();
        Local->MSG_OK(QStringLiteral("Nenhum carnê encontrado!"));
        edtCodigo->setFocus();
        return;
    }
    m_cdCarne = cdCarne;
    m_id = dono->id;
    Vendedor = dono->idVendedor;
    MontaVendedores(Vendedor, dono->tipo == 1);
    LimpaPagamentos();
    m_abertas.clear();
    // ListaAbertas runs only if the owner record counts open instalments. Its true result is also
    // what m_abertas.first() below relies on.
    if (dono->qtdAbertas <= 0 || !ListaAbertas(*dono, DataServidor.date())) {
        AtualizaTotal();
        Local->MSG_OK(QStringLiteral("Carnê não possui faturas em aberto!"));
        return;
    }
    gbFatura->setEnabled(true);
    // Whether the discount may be typed is decided by the instalment being
    // paid, not by an earlier one already paid, and by the ledger's rule:
    // inside the grace days it still has its early-payment discount.
    flFaturaVencida = m_abertas.first().atrasada;
    // Order matters: the first call puts the instalment's own values on screen, the second then
    // applies the payment method's rule to the discount and totals again.
    lsvFaturasChange();
    cmbFormaPagamentoChange();
}

// For a sale with a seller, say id 12, the list holds that one user and is locked. Otherwise all
// rows of vwUsuario are offered and the choice is free. An id that is not in the list selects the
// heading entry, whose data is 0.
void TfrmBaixaFaturas::MontaVendedores(int idVendedor, bool venda) {
    cmbVendedor->clear();
    cmbVendedor->addItem(QStringLiteral("- FUNCIONÁRIOS -"), 0);
    db::Query q(DM->ADOConnection1);
    const bool soDaVenda = venda && idVendedor > 0;
    q.SQL.setText(QStringLiteral("SELECT idUsuario, NomeEUsuario FROM vwUsuario ") +
                  (soDaVenda ? QStringLiteral("WHERE idUsuario = :v ") : QString()) +
                  QStringLiteral("ORDER BY nmUsuario"));
    if (soDaVenda) q.ParamByName(QStringLiteral("v")).Value = idVendedor;
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next())
        cmbVendedor->addItem(q.FieldByName(QStringLiteral("NomeEUsuario")).AsString().trimmed(),
                             q.FieldByName(QStringLiteral("idUsuario")).AsInteger());
    const int i = cmbVendedor->findData(idVendedor);
    cmbVendedor->setCurrentIndex(i >= 0 ? i : 0);
    cmbVendedor->setEnabled(!soDaVenda);
}

void TfrmBaixaFaturas::lsvFaturasChange() {
    const ParcelaCarne* p = ParcelaSelecionada();
    if (p)
        MostraParcela(true, p->vlFatura, p->vlMulta, p->vlDesconto);
    else
        MostraParcela(false, Currency(), Currency(), Currency());
    edtTotal->setText(Moeda(vlTotal));
    AtualizaTotal();
}

// Common last step when the instalment, the discount or the method changes. fedtRecebidoChange is
// called directly because a new total also shifts the balance against payment lines already added.
void TfrmBaixaFaturas::AtualizaTotal() {
    const QSignalBlocker b(fedtTotalReceber);
    fedtTotalReceber->setValor(ValorAReceber().toDouble());
    fedtRecebidoChange();
}

void TfrmBaixaFaturas::fedtDescontoChange() {
    ConfereDesconto();
    AtualizaTotal();
}

void TfrmBaixaFaturas::cmbFormaPagamentoChange() {
    const bool cartao = formaCartao();
    edtAutorizacao->setEnabled(cartao);
    edtNSU->setEnabled(cartao);
    const ParcelaCarne* p = ParcelaSelecionada();
    if (!p) return;
    // Choosing cash, or leaving it, can change the discount and so the amount due, even with
    // payment lines already added; that is why the total is compared again afterwards.
    AplicaDescontoDaForma(FormaEscolhida() == idFormaDinheiro, p->vlFatura, p->vlDesconto);
    AtualizaTotal();
}

// Adds one part of the payment, so an instalment can be split, say 60,00 in cash and 40,00 by card
// against 100,00. ValidaLinhaPagamento judges the new line against those already added and the
// amount due; an empty text means it is accepted.
void TfrmBaixaFaturas::AdicionarClick() {
    LinhaPagamento l;
    l.idFormaPagamento = FormaEscolhida();
    l.dsFormaPagamento = cmbFormaPagamento->currentText();
    l.valor = ValorDe(edtRecebidoForma);
    l.autorizacao = edtAutorizacao->text().trimmed();
    l.nsu = edtNSU->text().trimmed();
    const QString recusa = ValidaLinhaPagamento(m_linhas, l, formaCartao(), TotalReceber());
    if (!recusa.isEmpty()) {
        Local->MSG_OK(recusa);
        return;
    }
    // Appended at the end of both the list and the tree, which keeps their positions equal;
    // RemovePagamento relies on that.
    m_linhas << l;
    auto* it = new QTreeWidgetItem(lsvPagamentos, {l.dsFormaPagamento,
                                                   regional::formatGrouped(l.valor.toDouble(), 2),
                                                   l.autorizacao, l.nsu});
    it->setData(0, Qt::UserRole, static_cast<int>(l.idFormaPagamento));
    {
        const QSignalBlocker b(fedtRecebido);
        fedtRecebido->setValor(TotalLinhas(m_linhas).toDouble());
    }
    fedtRecebidoChange();
    edtRecebidoForma->setValor(0);
    edtAutorizacao->clear();
    edtNSU->clear();
    // Setting the index in code does not emit activated, so cmbFormaPagamentoChange does not run:
    // the discount stays as it was and the two card fields are switched here.
    cmbFormaPagamento->setCurrentIndex(0);
    const bool cartao = formaCartao();
    edtAutorizacao->setEnabled(cartao);
    edtNSU->setEnabled(cartao);
}

void TfrmBaixaFaturas::RemovePagamento() {
    QTreeWidgetItem* it = lsvPagamentos->currentItem();
    if (!it) {
        Local->MSG_OK(QStringLiteral("Selecione a Forma de Pagamento para Remover"), true);
        return;
    }
    // The position must be taken while the row is still in the tree; deleting the item detaches
    // it, and its index could no longer be found.
    m_linhas.removeAt(lsvPagamentos->indexOfTopLevelItem(it));
    delete it;
    {
        const QSignalBlocker b(fedtRecebido);
        fedtRecebido->setValor(TotalLinhas(m_linhas).toDouble());
    }
    fedtRecebidoChange();
}

bool TfrmBaixaFaturas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lsvPagamentos && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Evento([this] { RemovePagamento(); });
        return true;
    }
    return TfrmSimples::eventFilter(watched, event);
}

// Works from m_linhas, not from the fedtRecebido field. With 100,00 due, 80,00 is reported as
// insufficient and leaves the button off, 100,00 is exact, and 120,00 shows 20,00 of change in
// figures and words.
void TfrmBaixaFaturas::fedtRecebidoChange() {
    mmoTroco->clear();
    btnConfirma->setEnabled(false);
    if (qt <= 0) return;
    // Rounded to cents because the exact case is an equality test. 0,00 against 0,00 does not
    // count as exact, since the total must also be above zero.
    const Currency recebido = TotalLinhas(m_linhas).roundedToCents(), total = TotalReceber();
    const Currency troco = recebido - total;
    if (troco > Currency()) {
        mmoTroco->setPlainText(Moeda(troco) + QStringLiteral(" (") +
                               TGeral::valorPorExtenso(troco.toDouble()) + QStringLiteral(")."));
        btnConfirma->setEnabled(true);
    } else if (recebido == total && total > Currency()) {
        mmoTroco->setPlainText(QStringLiteral("Valor exato!"));
        btnConfirma->setEnabled(true);
    } else if (total != Currency()) {
        mmoTroco->setPlainText(QStringLiteral("Valor insuficiente para quitar o débito!"));
    }
}

// The posting and the seller change of a duplicata in one transaction; an
// instalment another desk paid meanwhile is refused by the ledger.
bool TfrmBaixaFaturas::GravaBaixa() {
    const ParcelaCarne* p = ParcelaSelecionada();
    if (!p) return false;
    BaixaCaixa b;
    // The posting time is read from the server at this moment, not taken from DataServidor, which
    // dates from the building of the form.
    b.baixa.dtPago = Local->DataServidor();
    b.baixa.idUsuario = Local->idUsuario;
    b.baixa.idLojaBaixa = Local->idLoja;
    b.baixa.idUnidadeBaixa = Local->idUnidade;
    b.baixa.nmLogin = Local->nmLogin;
    b.parcela.idFatura = p->idFatura;
    b.parcela.vlJuros = ValorDe(fedtJuros);
    b.parcela.vlDesconto = ValorDe(fedtDesconto);
    // Instalment plus interest minus discount: 100,00 + 5,00 - 2,00 posts 103,00.
    b.parcela.vlPago = p->vlFatura + b.parcela.vlJuros - b.parcela.vlDesconto;
    b.linhas = m_linhas;
    // The duplicata id and the seller are filled only when the type is not 1. The seller counts as
    // changed when the combo differs from the one MontaFaturas loaded.
    if (edtCodigo->Tipo != 1) {
        b.idDuplicata = m_id;
        b.idVendedor = cmbVendedor->currentData().toInt();
        b.alteraVendedor = b.idVendedor != Vendedor;
    }
    // A RecusaBaixa brings its own text for the user, other failures go to MSG_ERRO. Both return
    // false, and btnConfirmaClick then leaves the typed payments on screen.
    try {
        GravaBaixaCaixa(*DM->ADOConnection1, b);
        return true;
    } catch (const RecusaBaixa& e) {
        Local->MSG_OK(e.mensagem, true);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    return false;
}

void TfrmBaixaFaturas::btnConfirmaClick() {
    if (TotalReceber() != TotalLinhas(m_linhas).roundedToCents()) {
        Local->MSG_OK(QStringLiteral("verifique o valor da baixa!"));
        return;
    }
    const ParcelaCarne* p = ParcelaSelecionada();
    if (!p) return;
    const qint64 idFatura = p->idFatura;
    if (!GravaBaixa()) return;
    vlTotal = Currency();
    edtTotal->clear();
    {
        // Blocked as a group, so that zeroing the discount does not run fedtDescontoChange while
        // the other fields still hold the old values.
        const QSignalBlocker b1(fedtDesconto), b2(fedtJuros), b3(fedtTotalReceber),
                b4(fedtRecebido);
        for (TFloatEdt* e : {fedtDesconto, fedtJuros, fedtTotalReceber, fedtRecebido})
            e->setValor(0);
    }
    edtAutorizacao->clear();
    edtNSU->clear();
    edtRecebidoForma->setValor(0);
    btnConfirma->setEnabled(false);
    TfrmImpRecibo recibo;
    recibo.ChaveID = static_cast<int>(idFatura);
    Local->ShowModal(recibo);
    // Drops the posted payment lines through LimpaPagamentos and brings up what is still open.
    // After the last instalment the user first reads that nothing is open, then the success
    // message.
    MontaFaturas(edtCodigo->text().trimmed());
    Local->MSG_OK(QStringLiteral("Baixa de faturas efetuada com sucesso!"));
}

void TfrmBaixaFaturas::edtCodigoBarrasKeyDown() {
    const QString lido = edtCodigoBarras->text().trimmed();
    if (lido.isEmpty()) return;
    edtCodigoBarras->clear();
    const LeituraCarne c = LeCodigoBarras(lido);
    if (!c.valida) {
        Local->MSG_OK(QStringLiteral("Código de barras inválido!"), true);
        edtCodigoBarras->setFocus();
        return;
    }
    // A further scan from the booklet already in edtCodigo skips the reload, so payment lines
    // added so far are kept.
    if (c.cdCarne() != edtCodigo->text().trimmed()) {
        edtCodigo->setText(c.cdCarne());
        MontaFaturas(c.cdCarne());
    }
    if (lsvFaturas->topLevelItemCount() == 0) return;
    // Ids are taken to grow with the instalment order. If the first one listed is 501, scanning
    // 503 means an earlier one is unpaid, 499 means already paid, and 501 moves the focus to
    // fedtRecebido. The messages only inform; the selection does not move.
    const qint64 primeira = lsvFaturas->topLevelItem(0)->data(cRef, Qt::UserRole).toLongLong();
    if (primeira < c.idFatura)
        Local->MSG_OK(QStringLiteral("Existe uma fatura anterior que ainda não foi paga!"));
    else if (primeira > c.idFatura)
        Local->MSG_OK(QStringLiteral("Esta fatura já está paga!"));
    else
        fedtRecebido->setFocus();
}
