/*
 * Runs the invoicing page of a sale: it lists the sale's invoices with their payment state and
 * acts on the ones the user ticks, cancelling and deleting them or issuing, cancelling and
 * printing their boletos. The same page issues, reprints, cancels and e-mails the fiscal coupon,
 * by one of two routes chosen with an eNotas flag, and writes the stock movement that follows an
 * issue. MontaFaturas stores keys and state in the tree items, and faturasMarcadas reads them back
 * for the handlers, so the list must be rebuilt after a change before it is trusted again. The
 * sale's data comes from the TVendaCabecalho it holds by reference, which also writes the events
 * and is told when the invoices change.
 */
#include "VendaFaturamentoAba.h"
#include "GeraFaturas.h"
#include "LinhaVenda.h"
#include "VendaCabecalho.h"
#include "ufrmSimulaVenda.h"
#include "banking/boleto/GeraBoleto.h"
#include "banking/impressao/ufrmImprimeBoleto.h"
#include "core/DM.h"
#include "core/FiscalVenda.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "core/Movimentos.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using linhavenda::Numero;
using namespace Qt::StringLiterals;

namespace {

// The order must match the header labels set in the constructor, since these values index the
// tree's columns. Several columns also carry a hidden value under Qt::UserRole, so moving a column
// means checking MontaFaturas and faturasMarcadas together.
enum ColunaFatura {
    colReferencia,
    colVencimento,
    colValor,
    colForma,
    colNossoNumero,
    colPagamento,
    colPago,
    colUsuario,
    colLojaBaixa
};

// Refusals used by more than one handler or by both fiscal routes; a text needed in a single place
// is written where it is shown.
const QString MsgNaoFaturar = u"Você não pode faturar essa venda!"_s;
const QString MsgSemEndereco = u"Endereço não informado!"_s;
const QString MsgTemNFe = u"Foi Gerado uma Nota Fiscal Para Essa Venda!"_s;
const QString MsgSemFaturas = u"Impossível continuar!\r\rAs faturas ainda não foram lançadas!"_s;
const QString MsgSemCupom = u"O Cupom Fiscal para essa venda ainda não foi emitido!"_s;

// The LEFT JOINs keep an invoice listed when it has no boleto, bank, user or paying shop. An
// unpaid invoice has a NULL vlPago, which fails the "= 0" test and so shows its form of payment; a
// vlPago of exactly 0 shows DISPENSADA. The idFatura in the ORDER BY fixes the order of invoices
// due on the same day.
const QString SqlFaturas =
        u"SELECT F.idVenda, F.idFatura, F.cdReferencia, F.vlFatura, F.dtVencimento, F.dtPago, "
        u"F.vlPago, FP.idTipoVenda, "
        "F.idFormaPagamento, CASE WHEN F.vlPago = 0 THEN 'DISPENSADA' ELSE FP.dsFormaPagamento END "
        "AS dsFormaPagamento, "
        "U.NomeEUsuario, L.nmLoja, UB.idBoleto, B.nnNossoNumero, BA.nmBanco "
        "FROM tbgFatura F "
        "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
        "LEFT JOIN vwUltimoBoleto UB ON UB.idFatura = F.idFatura "
        "LEFT JOIN finBoleto B ON B.idBoleto = UB.idBoleto "
        "LEFT JOIN finBanco BA ON BA.idBanco = B.idBanco "
        "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
        "LEFT JOIN tbgLoja L ON L.idLoja = F.idLojaBaixa "
        "WHERE F.idVenda = :v AND F.flExcluida = 0 ORDER BY F.dtVencimento, F.idFatura"_s;

// The shop's setting that lets the fiscal-manager route issue NFC-e.
bool lojaEmiteNFCeManager(int idLoja) {
    return Local->Volte(u"SELECT flNFCeManager FROM tbgLoja WHERE idLoja = :l"_s,
                        u"flNFCeManager"_s, Binds{{u"l"_s, idLoja}}, 0)
                   .toInt() != 0;
}

// Tells the user and answers true: a refusal.
bool recusaFiscal(const QString& mensagem, bool erro) {
    Local->MSG_OK(mensagem, erro);
    return true;
}

// The gateway id the coupon writer stored with the coupon.
QString idNotaENotas(int idCupomFiscal) {
    // The result is trimmed so that a value of blanks counts as empty. Printing and cancelling
    // both read an empty id as a coupon that did not come from eNotas, and stop there.
    return Local
            ->Volte(u"SELECT dsIDNota FROM fisCupomFiscal WHERE idCupomFiscal = :c"_s,
                    u"dsIDNota"_s, Binds{{u"c"_s, idCupomFiscal}}, QString())
            .toString()
            .trimmed();
}

} // namespace

// The bar and the list go into the layout, while the last two actions are only created here and
// sit in no menu of this page. The Qt parent owns all of them. liga() comes last because it
// connects widgets and actions that must already exist.
TVendaFaturamentoAba::TVendaFaturamentoAba(TVendaCabecalho& venda, QWidget* parent)
    : QWidget(parent), m_venda(venda) {
    setObjectName(u"tbsFaturamento"_s);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(montaBarra());
    lsvFaturas = new QTreeWidget(this);
    lsvFaturas->setObjectName(u"lsvFaturas"_s);
    lsvFaturas->setRootIsDecorated(false);
    lsvFaturas->setHeaderLabels({u"Referência"_s, u"Vencimento"_s, u"Vl. Fatura"_s,
                                 u"Forma de Pagamento"_s, u"Nosso Número"_s, u"Pagamento"_s,
                                 u"Vl. Pago"_s, u"Usuário"_s, u"Loja da Baixa"_s});
    lay->addWidget(lsvFaturas, 1);
    mniGerarMovimentos = new QAction(u"Gerar Movimentos"_s, this);
    mniGerarMovimentos->setObjectName(u"mniGerarMovimentos"_s);
    // The tag holds the operation code the action stands for, as it does for the buttons and menu
    // items built in montaBarra and menuFiscal.
    Local->setTag(mniGerarMovimentos, OpGerarMovimentos);
    mniEnviarCFEmail = new QAction(u"Enviar CF (Email)"_s, this);
    mniEnviarCFEmail->setObjectName(u"mniEnviarCFEmail"_s);
    mniEnviarCFEmail->setVisible(false);
    liga();
}

// Builds the buttons from left to right, in the order of the calls. The two that open a menu have
// tag 0; for the boleto button the operation codes sit on the actions of its menu.
QToolBar* TVendaFaturamentoAba::montaBarra() {
    auto* barra = new QToolBar(this);
    barra->setObjectName(u"tlbFaturamento"_s);
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto botao = [&](const char* nome, const QString& texto, int tag) {
        auto* b = new QToolButton(barra);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Local->setTag(b, tag);
        barra->addWidget(b);
        return b;
    };
    tbtGerarFaturas = botao("tbtGerarFaturas", u"Gerar Faturas"_s, Faturamento::OpGerarFaturas);
    tbtExcluirFaturas = botao("tbtExcluirFaturas", u"Excluir"_s, OpExcluirFaturas);
    tbtBoleto = botao("tbtBoleto", u"Boleto"_s, 0);
    // With InstantPopup a press opens the menu at once and the button triggers no action of its
    // own, which is why liga() connects the menu's actions and not this button.
    tbtBoleto->setPopupMode(QToolButton::InstantPopup);
    auto* menuBoleto = new QMenu(tbtBoleto);
    mniGerarBoleto = menuBoleto->addAction(u"Gerar Boleto"_s);
    mniGerarBoleto->setObjectName(u"mniGerarBoleto"_s);
    Local->setTag(mniGerarBoleto, OpGerarBoleto);
    mniCancelarBoleto = menuBoleto->addAction(u"Cancelar Boleto"_s);
    mniCancelarBoleto->setObjectName(u"mniCancelarBoleto"_s);
    Local->setTag(mniCancelarBoleto, OpCancelarBoleto);
    tbtBoleto->setMenu(menuBoleto);
    tbtImprimirBoleto = botao("tbtImprimirBoleto", u" Imprimir Boleto"_s, OpImprimirBoleto);
    tbtEmissaoFiscal = botao("tbtEmissaoFiscal", u"Emissão Fiscal"_s, 0);
    tbtEmissaoFiscal->setPopupMode(QToolButton::InstantPopup);
    // Both menus are built once and kept, and MontaMenuFiscal switches between them. They need
    // tbtEmissaoFiscal to exist already, because menuFiscal makes it their parent.
    popEmissao = menuFiscal("popEmissao", false);
    popEmissao_ENotas = menuFiscal("popEmissao_ENotas", true);
    tbtEmissaoFiscal->setMenu(popEmissao);
    return barra;
}

// Builds the same four items for either route. The flag is captured by value in each handler, so
// the click still knows its route after this method has returned; it also adds "_ENotas" to the
// object names, so mniEmitirCupom and mniEmitirCupom_ENotas can be told apart.
QMenu* TVendaFaturamentoAba::menuFiscal(const char* nome, bool eNotas) {
    auto* m = new QMenu(tbtEmissaoFiscal);
    m->setObjectName(QLatin1String(nome));
    auto item = [&](const char* objeto, const QString& texto, int tag, std::function<void()> acao) {
        QAction* a = m->addAction(texto);
        a->setObjectName(QLatin1String(objeto) + (eNotas ? u"_ENotas"_s : QString()));
        Local->setTag(a, tag);
        m_venda.Form().Liga(a, &QAction::triggered, acao);
    };
    item("mniEmitirCupom", u"Emitir Cupom Fiscal"_s, OpEmitirCupom,
         [this, eNotas] { EmitirCupomClick(eNotas); });
    item("mniImprimirCupom", u"Imprimir Cupom Fiscal"_s, 0,
         [this, eNotas] { ImprimirCupomClick(eNotas); });
    item("mniCancelarCupom", u"Cancelar Cupom Fiscal"_s, 0,
         [this, eNotas] { CancelarCupomClick(eNotas); });
    item("mniNotaConsumidor", u"Nota Fiscal do Consumidor"_s, OpNotaConsumidor,
         [this, eNotas] { NotaConsumidorClick(eNotas); });
    return m;
}

// Connections go through the form's Liga instead of a plain connect. The fiscal items are not here
// because menuFiscal connects them as it creates them.
void TVendaFaturamentoAba::liga() {
    TfrmSimples& f = m_venda.Form();
    f.Liga(tbtGerarFaturas, &QToolButton::clicked, [this] { m_venda.GeraFaturas(); });
    f.Liga(tbtExcluirFaturas, &QToolButton::clicked, [this] { tbtExcluirFaturasClick(); });
    f.Liga(mniGerarBoleto, &QAction::triggered, [this] { mniGerarBoletoClick(); });
    f.Liga(mniCancelarBoleto, &QAction::triggered, [this] { mniCancelarBoletoClick(); });
    f.Liga(tbtImprimirBoleto, &QToolButton::clicked, [this] { tbtImprimirBoletoClick(); });
    f.Liga(mniGerarMovimentos, &QAction::triggered, [this] { mniGerarMovimentosClick(); });
    f.Liga(mniEnviarCFEmail, &QAction::triggered, [this] { mniEnviarCFEmailClick(); });
}

void TVendaFaturamentoAba::VerificaBotoes() {
    const int idVenda = m_venda.idVenda();
    // Invoices can be generated only for a saved sale that has none yet, by a user holding the
    // operation. The id is tested first, so an unsaved sale costs no query.
    tbtGerarFaturas->setEnabled(idVenda > 0 && !vendas::TemFaturas(idVenda) &&
                                Local->PossuiOperacao(Faturamento::OpGerarFaturas));
}

void TVendaFaturamentoAba::MontaMenuFiscal() {
    // To be called when the sale shown changes, since the route depends on that sale's flENotas
    // and the button otherwise keeps the menu of the previous one.
    tbtEmissaoFiscal->setMenu(m_venda.Atual().flENotas ? popEmissao_ENotas : popEmissao);
}

// ----------------------------------------------------------------- invoices

void TVendaFaturamentoAba::MontaFaturas() {
    // Cleared before the id is tested, so a sale not yet saved shows an empty list and not the
    // invoices of the one before. Rebuilding also drops every tick and the selection.
    lsvFaturas->clear();
    const int idVenda = m_venda.idVenda();
    if (idVenda <= 0) return;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(SqlFaturas);
    q.ParamByName(u"v"_s).Value = idVenda;
    Local->AbreConexao(q);
    // The day comes from the server's date held by Local, so a wrong clock on the workstation does
    // not change which invoices look overdue.
    const QDate hoje = Local->dtServidor.date();
    auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    for (; !q.Eof(); q.Next()) {
        const QDate vencimento = campo("dtVencimento").AsDate();
        // Paid means that vlPago has a value, even zero: an invoice that was waived counts as paid
        // and so cannot be deleted or shown as overdue.
        const bool paga = !campo("vlPago").IsNull();
        QString nosso;
        // Shows the boleto's number, followed by the bank when it has a name: number 123 of bank X
        // gives "123 - X", and a blank name leaves just "123".
        if (!campo("nnNossoNumero").IsNull()) {
            nosso = campo("nnNossoNumero").AsString();
            if (!campo("nmBanco").AsString().trimmed().isEmpty())
                nosso += u" - "_s + campo("nmBanco").AsString().trimmed();
        }
        auto* it = new QTreeWidgetItem(lsvFaturas);
        it->setText(colReferencia, campo("cdReferencia").AsString());
        it->setText(colVencimento, vencimento.toString(u"dd/MM/yyyy"_s));
        it->setText(colValor, Numero(campo("vlFatura").AsCurrency().toDouble()));
        // Hidden data need not match the text of its column: the value column carries the form of
        // payment's id, which recusaBoleto compares later through faturasMarcadas.
        it->setData(colValor, Qt::UserRole, campo("idFormaPagamento").AsInteger());
        it->setText(colForma, campo("dsFormaPagamento").AsString());
        it->setData(colForma, Qt::UserRole, campo("idTipoVenda").AsInteger());
        it->setText(colNossoNumero, nosso);
        // A boleto still without its number is stored as 0, the same as no boleto. For the
        // handlers such an invoice may receive a boleto, but has none to cancel or print.
        it->setData(colNossoNumero, Qt::UserRole,
                    campo("idBoleto").IsNull() || campo("nnNossoNumero").IsNull()
                            ? 0
                            : campo("idBoleto").AsInteger());
        it->setText(colPagamento, campo("dtPago").IsNull()
                                          ? QString()
                                          : campo("dtPago").AsDate().toString(u"dd/MM/yyyy"_s));
        it->setText(colPago, paga ? Numero(campo("vlPago").AsCurrency().toDouble()) : QString());
        it->setText(colUsuario, campo("NomeEUsuario").AsString());
        it->setText(colLojaBaixa, campo("nmLoja").AsString());
        it->setData(colReferencia, Qt::UserRole, campo("idFatura").AsInteger());
        it->setData(colPagamento, Qt::UserRole, paga);
        // Kept as a QDate beside the formatted text, so the due date can be compared without
        // parsing "dd/MM/yyyy" back.
        it->setData(colVencimento, Qt::UserRole, vencimento);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Needed besides the flag: Qt draws the check box only once the item has a check state.
        it->setCheckState(colReferencia, Qt::Unchecked);
        QColor cor;
        // Grey marks a waived invoice (paid with zero), red an unpaid one past its due date and
        // ochre an unpaid one due today. With today at 10/05, an unpaid invoice of 09/05 is red
        // and one of 10/05 ochre. Paid with a value, or unpaid and due later, leaves the colour
        // invalid and the default text colour in place.
        if (paga && campo("vlPago").AsCurrency() == Currency())
            cor = QColor(112, 112, 112);
        else if (!paga && vencimento < hoje)
            cor = Qt::red;
        else if (!paga && vencimento == hoje)
            cor = QColor(218, 175, 3);
        if (cor.isValid())
            for (int c = 0; c < lsvFaturas->columnCount(); ++c) it->setForeground(c, cor);
    }
}

int TVendaFaturamentoAba::FaturaSelecionada() const {
    const QTreeWidgetItem* it = lsvFaturas->currentItem();
    // Qt can keep a current item after its selection is cleared, so both are asked. 0 means that
    // no invoice is selected; this is the highlighted row, independent of the ticks that the
    // handlers use.
    return it && it->isSelected() ? it->data(colReferencia, Qt::UserRole).toInt() : 0;
}

// Turns the ticked rows into values, in the order of the list. It reads just what MontaFaturas
// stored, not the database, so a payment made since then on another workstation does not show
// here.
QList<TVendaFaturamentoAba::FaturaMarcada> TVendaFaturamentoAba::faturasMarcadas() const {
    QList<FaturaMarcada> r;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        if (it->checkState(colReferencia) != Qt::Checked) continue;
        r.append({it->data(colReferencia, Qt::UserRole).toInt(),
                  it->data(colPagamento, Qt::UserRole).toBool(),
                  it->data(colNossoNumero, Qt::UserRole).toInt(),
                  it->data(colValor, Qt::UserRole).toInt(),
                  it->data(colVencimento, Qt::UserRole).toDate()});
    }
    return r;
}

// Makes the checks that ExcluiFaturas does not repeat: a sale present, the permission, no coupon
// issued and no paid invoice among the ticked ones. Any other caller of ExcluiFaturas has to
// answer for these itself.
void TVendaFaturamentoAba::tbtExcluirFaturasClick() {
    if (!m_venda.ExigeVenda()) return;
    if (!Local->PossuiOperacao(OpExcluirFaturas)) {
        Local->MSG_OK(u"Você não tem permissão para excluir faturas."_s, true);
        return;
    }
    // An issued coupon keeps the invoices from being deleted, except while the sale is under
    // correction; Correcao is tested first, so in that case the coupon is not even looked up.
    if (!m_venda.Correcao() && vendas::CupomEmitido(m_venda.idVenda()) != 0) {
        Local->MSG_OK(u"Impossível excluír!\r\rO cupom para esta venda já foi emitido."_s, true);
        return;
    }
    for (const FaturaMarcada& f : faturasMarcadas())
        if (f.paga) {
            Local->MSG_OK(
                    u"Existe uma ou mais faturas que já foram pagas. Realize o estorno antes de excluir!"_s);
            return;
        }
    ExcluiFaturas();
}

void TVendaFaturamentoAba::ExcluiFaturas() {
    const QList<FaturaMarcada> marcadas = faturasMarcadas();
    if (marcadas.isEmpty()) {
        Local->MSG_OK(u"Nenhuma fatura selecionada."_s);
        return;
    }
    // The bank is told first, one boleto at a time; a refusal has been shown
    // and keeps every instalment (the ones already cancelled show no boleto).
    bool boletosCancelados = true;
    for (const FaturaMarcada& f : marcadas) {
        // Invoices without a boleto pass straight through. The loop stops at the first refusal:
        // with three boletos and the second refused, the first stays cancelled, the third is not
        // tried and no invoice is deleted.
        if (f.idBoleto > 0 && !uBoleto::CancelaBoleto(f.idBoleto)) {
            boletosCancelados = false;
            break;
        }
    }
    const int idVenda = m_venda.idVenda();
    if (boletosCancelados) {
        try {
            // The deletions and their event form one unit. An exception in any of them jumps over
            // the Commit, so the success message appears only after everything has been written.
            db::TransactionGuard tx(*DM->ADOConnection1);
            for (const FaturaMarcada& f : marcadas) {
                db::StoredProc sp(DM->ADOConnection1, u"SPDtbgFatura3"_s);
                sp.ParamByName(u"@idFatura"_s).Value = f.idFatura;
                sp.ParamByName(u"@nmLoginConectado"_s).Value = Local->nmLogin;
                sp.ExecProc();
                // The list may be older than the database, so the paid test made on the ticked
                // rows is not enough; this text covers an invoice paid or deleted elsewhere in the
                // meantime.
                sp.ExigeSucesso(u"A fatura já foi paga ou excluída por outra estação."_s);
            }
            m_venda.GravaEvento(u"Faturas Excluidas com Sucesso!"_s, 5);
            tx.Commit();
            Local->MSG_OK(u"Faturas excluidas com sucesso"_s);
        } catch (const std::exception& e) {
            Local->MSG_OK(u"Erro ao excluir faturas:"_s + QString::fromUtf8(e.what()), true);
        }
    }
    // Asks the database again instead of counting the ticked rows, so it holds after a partial
    // selection, a refused boleto or a failed deletion. Only when no invoice is left are the
    // sale's forms of payment marked as having no instalments generated.
    if (!vendas::TemFaturas(idVenda)) {
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(
                u"UPDATE tbgVendaFormaPagamento SET flGeradoParcela = 0 WHERE idVenda = :v"_s);
        q.ParamByName(u"v"_s).Value = idVenda;
        Local->ExecutaComando(q);
    }
    // Reached after a failure too, because some boletos may already have been cancelled by then.
    m_venda.AvisaFaturas();
}

// ------------------------------------------------------------------ boletos

QString TVendaFaturamentoAba::recusaBoleto(const QList<FaturaMarcada>& marcadas) const {
    QDate primeiro;
    for (const FaturaMarcada& f : marcadas) {
        if (f.idBoleto > 0)
            return u"Já existe boleto lançado para alguma fatura selecionada. Você deve Cancelar o boleto existente para poder gerar um novo."_s;
        if (f.idFormaPagamento != FormaBoleto)
            return u"Boleto é permitido apenas para forma de pagamento 'BOLETO'."_s;
        // Keeps the earliest due date, because if that one is still payable the later ones are as
        // well.
        if (!primeiro.isValid() || f.dtVencimento < primeiro) primeiro = f.dtVencimento;
    }
    // Due today is still payable at any hour; the server's clock is asked now.
    if (!primeiro.isValid() || QDateTime(primeiro, QTime(0, 0)).addDays(1) < Local->DataServidor())
        return u"Para gerar pagamentos a mensalidade não pode estar vencida!"_s;
    return {};
}

// Checks what does not depend on the ticked invoices first: a bank account for the shop recorded
// in the sale, then the customer's postal code and document. The selection is judged last, by
// recusaBoleto.
void TVendaFaturamentoAba::mniGerarBoletoClick() {
    if (!m_venda.ExigeVenda()) return;
    const TVendaCabecalho::Venda v = m_venda.Atual();
    if (Local->Volte(u"SELECT COUNT(*) AS qt FROM vwContaBancariaLoja WHERE idLojaConta = :l"_s,
                     u"qt"_s, Binds{{u"l"_s, vendas::LojaGravada(v.idVenda)}}, 0)
                .toInt() == 0) {
        Local->MSG_OK(u"Loja Sem Informação de banco Para Geração de Boleto"_s, true);
        return;
    }
    if (!Local->VerificarCEP(v.cdCEP, true)) return;
    if (!Local->VerificaCPF_CNPJ(v.cdCPFCNPJ, v.flPessoaFisica)) return;
    const QList<FaturaMarcada> marcadas = faturasMarcadas();
    if (const QString r = recusaBoleto(marcadas); !r.isEmpty()) return void(Local->MSG_OK(r, true));
    bool gerados = true;
    for (const FaturaMarcada& f : marcadas) {
        QString erro;
        // Boletos are generated one by one and not undone together. If the second of three fails,
        // the first invoice keeps its boleto, the third is not tried and no event is written.
        if (!uBoleto::GeraBoleto(f.idFatura, erro)) {
            Local->MSG_OK(u"Erro ao gerar boleto!"_s +
                                  (erro.isEmpty() ? QString() : u"\r\r"_s + erro),
                          true);
            gerados = false;
            break;
        }
    }
    if (gerados) {
        Local->MSG_OK(u"Boletos Gerados com Sucesso!"_s, true);
        m_venda.InsereEvento(u"GERADO BOLETO"_s, 2);
    }
    // Done after a failure too, so that boletos generated before it appear in the list and
    // recusaBoleto refuses a second one for the same invoice.
    MontaFaturas();
}

void TVendaFaturamentoAba::mniCancelarBoletoClick() {
    if (!m_venda.ExigeVenda()) return;
    QList<int> boletos;
    // Ticked invoices without a boleto are passed over in silence; the refusal below comes only
    // when none of them has one.
    for (const FaturaMarcada& f : faturasMarcadas())
        if (f.idBoleto > 0) boletos << f.idBoleto;
    if (boletos.isEmpty()) {
        Local->MSG_OK(u"ERRO: Selecione os boletos que serão cancelados."_s, true);
        return;
    }
    int cancelados = 0;
    for (int b : boletos) {
        if (!uBoleto::CancelaBoleto(b)) break; // already shown
        ++cancelados;
    }
    // The event is written if at least one boleto was cancelled, the success message shown only if
    // all were. With three boletos and the second refused, the count is 1: the event is recorded
    // and the user sees just the refusal.
    if (cancelados > 0) {
        if (cancelados == boletos.size()) Local->MSG_OK(u"Operação realizada com sucesso!"_s);
        m_venda.InsereEvento(u"BOLETO CANCELADO"_s, 2);
    }
    MontaFaturas();
}

void TVendaFaturamentoAba::tbtImprimirBoletoClick() {
    if (!m_venda.ExigeVenda()) return;
    QList<int> ids;
    for (const FaturaMarcada& f : faturasMarcadas()) {
        // Stricter than cancelling: a single ticked invoice without a boleto stops the printing of
        // all of them.
        if (f.idBoleto <= 0) {
            Local->MSG_OK(u"Selecione somente faturas que possuem boletos associados!"_s, true);
            return;
        }
        // What goes to the printing form is the invoice's id, not the boleto's.
        ids << f.idFatura;
    }
    if (ids.isEmpty()) {
        Local->MSG_OK(u"Selecione As Faturas Para Impressão!"_s, true);
        lsvFaturas->setFocus();
        return;
    }
    TfrmImprimeBoleto::Imprime(ids, false, true);
}

// ------------------------------------------------------------------ fiscal

QString TVendaFaturamentoAba::empresaENotas(int idLoja) {
    return Local
            ->Volte(u"SELECT dsIdEmpresaENotas FROM tbgLoja WHERE idLoja = :l"_s,
                    u"dsIdEmpresaENotas"_s, Binds{{u"l"_s, idLoja}}, QString())
            .toString()
            .trimmed();
}

// True when the coupon may not be issued, with the reason already shown to the user. The first
// failing check ends it, so the order decides which message appears when several apply, and it
// differs between the two routes.
bool TVendaFaturamentoAba::recusaCupom(bool eNotas) {
    const TVendaCabecalho::Venda v = m_venda.Atual();
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    if (!eNotas) {
        if (v.idLoja != Local->idLoja) return recusaFiscal(MsgNaoFaturar, true);
        if (v.idLogradouro <= 0) return recusaFiscal(MsgSemEndereco, true);
        if (fiscal.CupomVenda(false, v.idVenda) >= 1)
            return recusaFiscal(u"O CFe dessa venda já foi emitido!"_s, true);
        // An empty answer means that the local issuer responded; otherwise the text returned is
        // added to the message. Only this route asks, and only after the shop, the address and an
        // earlier coupon have been checked.
        if (const QString falha = fiscal.AgenteSemResposta(); !falha.isEmpty())
            return recusaFiscal(
                    u"O emissor de cupons fiscais deste computador não respondeu: verifique se o programa Never Stop está aberto e tente de novo.\r\r"_s +
                            falha,
                    true);
        if (v.idNFe > 0) return recusaFiscal(MsgTemNFe, true);
        if (!vendas::TemFaturas(v.idVenda)) return recusaFiscal(MsgSemFaturas, true);
        return false;
    }
    if (v.idLoja != Local->idLoja) return recusaFiscal(MsgNaoFaturar, false);
    if (v.idLogradouro <= 0) return recusaFiscal(MsgSemEndereco, true);
    if (v.idNFe > 0) return recusaFiscal(MsgTemNFe, true);
    if (fiscal.CupomVenda(true, v.idVenda) > 0)
        return recusaFiscal(u"O Cupom Fiscal desta venda já foi emitido!"_s, true);
    if (!vendas::TemFaturas(v.idVenda)) return recusaFiscal(MsgSemFaturas, false);
    return false;
}

// Hands the sale to the simulation form of the route and waits for it. Closing it with anything
// but mrOk ends here, with no movement and no event.
void TVendaFaturamentoAba::EmitirCupomClick(bool eNotas) {
    if (!m_venda.ExigeVenda() || recusaCupom(eNotas)) return;
    const TVendaCabecalho::Venda v = m_venda.Atual();
    std::unique_ptr<TfrmSimulaVenda> f;
    if (eNotas)
        f = std::make_unique<TfrmSimulaVenda_ENotas>(&m_venda.Form());
    else
        f = std::make_unique<TfrmSimulaVenda>(&m_venda.Form());
    f->Valor = m_venda.Total();
    f->idVenda = v.idVenda;
    f->dtVenda = m_venda.DataVenda();
    f->UsuarioVenda = v.idUsuario;
    f->LojaVenda = v.idLoja;
    f->qtProdutos = m_venda.Linhas();
    f->flFaturado = true;
    if (eNotas)
        static_cast<TfrmSimulaVenda_ENotas*>(f.get())->dsIdEmpresaENotas = empresaENotas(v.idLoja);
    if (Local->ShowModal(*f) == mrOk) aposEmissao(u"Cupom fiscal emitido com sucesso"_s);
}

// Common end of a coupon and of a consumer invoice. An error here is shown but does not undo the
// issue, and the sale is told about its invoices in both cases.
void TVendaFaturamentoAba::aposEmissao(const QString& evento) {
    // The coupon exists at the peer by now; the movement and the event are
    // one unit of their own, which the user can redo with "Gerar Movimentos".
    try {
        db::TransactionGuard tx(*DM->ADOConnection1);
        GravaMovimento(vendas::LeProdutos(m_venda.idVenda()));
        // GravaEvento is used inside an open transaction, so that the event stands or falls with
        // the work; handlers with no transaction of their own call InsereEvento.
        m_venda.GravaEvento(evento, 6);
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    m_venda.AvisaFaturas();
}

// Same contract as recusaCupom: true after showing the reason. The manager route depends on the
// setting of the sale's shop and on no coupon having been issued, while the eNotas route requires
// the sale to belong to the connected shop. Both need an address and invoices.
bool TVendaFaturamentoAba::recusaNotaConsumidor(bool eNotas) {
    const TVendaCabecalho::Venda v = m_venda.Atual();
    if (!eNotas) {
        if (!lojaEmiteNFCeManager(v.idLoja)) return recusaFiscal(MsgNaoFaturar, false);
        if (v.idLogradouro <= 0) return recusaFiscal(MsgSemEndereco, true);
        if (IFiscalVenda::Servico().CupomVenda(false, v.idVenda) != 0)
            return recusaFiscal(u"O CFe dessa venda já foi emitido!"_s, true);
        if (!vendas::TemFaturas(v.idVenda)) return recusaFiscal(MsgSemFaturas, false);
        return false;
    }
    if (v.idLoja != Local->idLoja) return recusaFiscal(MsgNaoFaturar, false);
    if (v.idLogradouro <= 0) return recusaFiscal(MsgSemEndereco, true);
    if (!vendas::TemFaturas(v.idVenda)) return recusaFiscal(MsgSemFaturas, false);
    return false;
}

void TVendaFaturamentoAba::NotaConsumidorClick(bool eNotas) {
    if (!m_venda.ExigeVenda() || recusaNotaConsumidor(eNotas)) return;
    const TVendaCabecalho::Venda v = m_venda.Atual();
    if (IFiscalVenda::Servico().NotaFiscalConsumidor(eNotas, v.idVenda, v.idLoja))
        aposEmissao(u"Nota fiscal do consumidor emitida com sucesso"_s);
}

// Builds the path of the downloaded coupon and creates its folder. Without a per-user data folder
// it falls back to the program's own. The name is the sale's id, so sale 1234 gives "1234.pdf"
// each time it is reprinted.
QString TVendaFaturamentoAba::ArquivoCupomENotas(int idVenda) {
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (pasta.isEmpty()) pasta = QCoreApplication::applicationDirPath();
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(QString::number(idVenda) + u".pdf"_s);
}

// The manager route prints through the fiscal service from the sale's id alone. The eNotas route
// goes step by step: coupon, gateway id, address of the pdf, download, printing. Each step needs
// the result of the one before, and the event is written only after the print call succeeds.
void TVendaFaturamentoAba::ImprimirCupomClick(bool eNotas) {
    if (!m_venda.ExigeVenda()) return;
    const TVendaCabecalho::Venda v = m_venda.Atual();
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    if (!eNotas) {
        if (v.idNFe > 0) return void(Local->MSG_OK(MsgTemNFe, true));
        if (fiscal.CupomVenda(false, v.idVenda) == 0) return void(Local->MSG_OK(MsgSemCupom, true));
        if (fiscal.ImprimeCupom(v.idVenda)) m_venda.InsereEvento(u"Cupom fiscal reimpresso"_s, 8);
        return;
    }
    const int cupom = fiscal.CupomVenda(true, v.idVenda);
    if (cupom == 0) return void(Local->MSG_OK(MsgSemCupom, true));
    const QString idNota = idNotaENotas(cupom);
    if (idNota.isEmpty())
        return void(Local->MSG_OK(
                u"Não é possível imprimir este Cupom Fiscal pois ele não foi emitido pelo eNotas."_s,
                true));
    const QString url = fiscal.UrlCupomENotas(idNota, empresaENotas(v.idLoja));
    if (url.isEmpty())
        return void(
                Local->MSG_OK(u"ERRO: Não foi retornada a url do cupom para impressão."_s, true));
    const QString arquivo = ArquivoCupomENotas(v.idVenda);
    if (!fiscal.BaixaCupomENotas(url, arquivo))
        return void(Local->MSG_OK(u"ERRO: não foi possível baixar o pdf para imprimir."_s, true));
    // Checked on disk even after a successful download, so the print call is never given a path
    // with no file behind it.
    if (!QFileInfo::exists(arquivo))
        return void(Local->MSG_OK(u"ERRO: O arquivo não existe: "_s + arquivo, true));
    if (!fiscal.ImprimePdf(arquivo)) return;
    m_venda.InsereEvento(u"Cupom fiscal reimpresso"_s, 8);
}

void TVendaFaturamentoAba::CancelarCupomClick(bool eNotas) {
    if (!m_venda.ExigeVenda()) return;
    const TVendaCabecalho::Venda v = m_venda.Atual();
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    // An NF-e blocks the cancelling on the manager route only.
    if (!eNotas && v.idNFe > 0) return void(Local->MSG_OK(MsgTemNFe, true));
    const int cupom = fiscal.CupomVenda(eNotas, v.idVenda);
    if (cupom == 0) return void(Local->MSG_OK(MsgSemCupom, true));
    IFiscalVenda::Cancelamento c;
    c.idCupomFiscal = cupom;
    c.idVenda = v.idVenda;
    c.dsEmail = m_venda.EmailCliente();
    // The gateway's ids are filled in for eNotas alone; on the manager route they stay as the
    // structure creates them.
    if (eNotas) {
        c.dsIDNota = idNotaENotas(cupom);
        if (c.dsIDNota.isEmpty())
            return void(Local->MSG_OK(
                    u"Não é possível cancelar este Cupom Fiscal pois ele não foi emitido pelo eNotas."_s,
                    true));
        c.dsIdEmpresaENotas = empresaENotas(v.idLoja);
    }
    if (!fiscal.CancelaCupom(eNotas, c)) return;
    m_venda.InsereEvento(u"Cupom fiscal cancelado com sucesso"_s, 7);
    MontaFaturas();
    if (!faturasMarcadas().isEmpty()) ExcluiFaturas();
    m_venda.AvisaFaturas();
}

void TVendaFaturamentoAba::mniEnviarCFEmailClick() {
    if (!m_venda.ExigeVenda()) return;
    const int idVenda = m_venda.idVenda();
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    // Both the coupon and the customer's address are checked before the send, and each has its own
    // message telling the user what is lacking.
    if (fiscal.UltimoCupomVenda(idVenda).isEmpty()) return void(Local->MSG_OK(MsgSemCupom, true));
    const QString email = m_venda.EmailCliente();
    if (email.isEmpty()) return void(Local->MSG_OK(u"Atualize o email no cadastro do cliente!"_s));
    // The send has ended (its worker is done) when this returns; the event is
    // written here, on the form's own thread.
    if (fiscal.EnviaCupomEmail(idVenda, email))
        m_venda.InsereEvento(u"Cupom fiscal enviado para:"_s + email, 9);
}

// ------------------------------------------------------------------ stock

void TVendaFaturamentoAba::GravaMovimento(const vendas::ProdutosVenda& linhas) {
    const int idVenda = m_venda.idVenda();
    // The stock leaves the shop recorded in the sale, which need not be the one the user is
    // connected to.
    const int loja = vendas::LojaGravada(idVenda);
    // The movement's value is net of discounts: lines worth 500 with 50 of discount give 450.
    const Currency total = vendas::ValorBruto(linhas) - vendas::Descontos(linhas);
    const QString cdVenda = Local->Volte(u"SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"_s,
                                         u"cdVenda"_s, Binds{{u"v"_s, idVenda}}, QString())
                                    .toString();
    db::TransactionGuard tx(*DM->ADOConnection1);
    // The lines written with the sale already took their units out of the
    // shop; they are untied and their movement undone before the new one
    // takes them again, so the stock leaves once.
    db::Query solta(DM->ADOConnection1);
    solta.SQL.setText(u"UPDATE tbgVendaProduto SET idMovimentoProduto = NULL WHERE idVenda = :v"_s);
    solta.ParamByName(u"v"_s).Value = idVenda;
    solta.ExecSQL();
    movimentos::DesfazVenda(*DM->ADOConnection1, Local->idUsuario, idVenda);

    movimentos::Movimento mov;
    mov.idVenda = idVenda;
    mov.idLoja = loja;
    mov.idCFOP = CFOPVenda;
    mov.descricao = QStringLiteral("Venda de produtos Nº ") + cdVenda;
    mov.idTipo = MovimentoVenda;
    mov.valor = total;
    // This one list of keys orders both the movement's lines and the updates further down. The
    // keys come from linhas itself, which is why the lookup in the loop is not tested.
    const QList<int> ordem = vendas::NaOrdemDoEstoque(linhas);
    for (int chave : ordem) {
        const auto it = linhas.constFind(chave);
        mov.linhas << movimentos::Linha{it->produto.idProduto, it->qtVenda,
                                        ValorUnitario::fromCurrency(it->vlVenda)};
    }
    const movimentos::Gravado gravado =
            movimentos::Grava(*DM->ADOConnection1, Local->idUsuario, mov);
    for (qsizetype i = 0; i < ordem.size(); ++i) {
        db::Query liga(DM->ADOConnection1);
        liga.SQL.setText(
                u"UPDATE tbgVendaProduto SET idMovimentoProduto = :mp WHERE idVendaProduto = :id AND idVenda = :v"_s);
        liga.ParamByName(u"mp"_s).Value = gravado.idsLinhas.at(i);
        liga.ParamByName(u"id"_s).Value = ordem.at(i);
        liga.ParamByName(u"v"_s).Value = idVenda;
        // A line removed meanwhile on another workstation: nothing of the movement stays.
        if (liga.ExecSQL() != 1)
            throw ivelo::Exception(u"Os produtos da venda mudaram. Abra a venda novamente."_s);
    }
    tx.Commit();
}

// Lets the user redo the movement when the one after an issue failed, or when lines of the sale
// have none.
void TVendaFaturamentoAba::mniGerarMovimentosClick() {
    if (!m_venda.ExigeVenda()) return;
    const int idVenda = m_venda.idVenda();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            u"SELECT VP.idVendaProduto, VP.idMovimentoProduto, M.idMovimento "
            "FROM tbgVendaProduto VP LEFT JOIN estMovimentoProduto MP ON MP.idMovimentoProduto = "
            "VP.idMovimentoProduto "
            "LEFT JOIN estMovimento M ON M.idMovimento = MP.idMovimento WHERE VP.idVenda = :v"_s);
    q.ParamByName(u"v"_s).Value = idVenda;
    Local->AbreConexao(q);
    int faltando = 0;
    // Counting on idMovimento, the far end of the two joins, catches both a line that was never
    // tied and one whose movement no longer exists.
    for (; !q.Eof(); q.Next())
        if (q.FieldByName(u"idMovimento"_s).IsNull()) ++faltando;
    if (faltando == 0) return void(Local->MSG_OK(u"Sem Movimentos Para Ser Gerado!"_s));
    try {
        // One missing line is enough to rewrite the movement of the whole sale. With five lines
        // and two missing, all five are tied anew, while the message below speaks of the two that
        // were missing.
        GravaMovimento(vendas::LeProdutos(idVenda));
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    Local->MSG_OK(u"Foram Inseridos "_s + QString::number(faltando) + u" Com Sucesso!"_s);
}
