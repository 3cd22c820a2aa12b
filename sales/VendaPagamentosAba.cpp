/*
 * Lists the payment lines of a sale, compares their sum with the sale's total, and adds or removes
 * lines through stored procedures. Monta loads the lines into qryFormasPagamento, which stays open
 * afterwards because TotalInformado sums its rows; AtualizaRestante then shows the totals. Both
 * button handlers first require a sale and refuse when a fiscal coupon exists, unless the sale is
 * under correction, and reload with Monta after writing. When an added line completes the total,
 * the invoices are generated by the sale header or, under correction, left to the user.
 */
#include "VendaPagamentosAba.h"
#include "LinhaVenda.h"
#include "VendaCabecalho.h"
#include "ufrmAdicionaFormaPagamento.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "core/ufrmSimples.h"
#include "database/procedures/tbg/RegrasPagamentoVenda.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using linhavenda::Numero;
using namespace Qt::StringLiterals;

namespace {

// These fields are only for display: AtualizaRestante fills them, and the user cannot type into
// them.
TFloatEdt* total(QWidget* pai, const char* nome) {
    auto* e = new TFloatEdt(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

// The inner join on finFormaPagamento means a line whose payment form is missing there is neither
// listed nor counted in the total. The join on the form's type is a LEFT JOIN, so a missing type
// drops nothing. Lines due on the same day are ordered by their id, which keeps the order stable
// between reloads.
const QString SqlFormasDaVenda =
        u"SELECT VP.idVendaFormaPagamento, VP.vlParcela, VP.qtParcela, VP.cdAutorizacao, VP.cdNSU, "
        u"VP.prcDesconto, "
        "VP.dtVencimento, VP.dtRegistro, VP.vlTaxaMaquineta, VP.idFormaPagamento, "
        "FP.dsFormaPagamento, FP.idTipoVenda, "
        "COALESCE(FP.nnImagem, 3) AS nnImagem, FP.flEmiteCarne, 'N/D' AS nmRede, 'N/D' AS "
        "nmBandeira, VP.idVendaCredito, "
        "CASE VP.idFormaPagamento WHEN 101 THEN 0 WHEN 1 THEN 1 ELSE 3 END AS Ordem "
        "FROM tbgVendaFormaPagamento VP JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
        "VP.idFormaPagamento "
        "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
        "WHERE VP.idVenda = :v ORDER BY VP.dtVencimento, VP.idVendaFormaPagamento"_s;

} // namespace

// montaTela has to come first, since the buttons connected below are created in it. The query is a
// child of the tab and is deleted with it.
TVendaPagamentosAba::TVendaPagamentosAba(TVendaCabecalho& venda, QWidget* parent)
    : QWidget(parent), m_venda(venda) {
    setObjectName(u"TabSheet1"_s);
    montaTela();
    qryFormasPagamento = new db::Query(DM->ADOConnection1, this);
    qryFormasPagamento->setObjectName(u"qryFormasPagamento"_s);
    m_venda.Form().Liga(btnAdicionar, &QPushButton::clicked, [this] { btnAdicionarClick(); });
    m_venda.Form().Liga(btnRemover, &QPushButton::clicked, [this] { btnRemoverClick(); });
}

void TVendaPagamentosAba::montaTela() {
    auto* lay = new QVBoxLayout(this);
    auto* totais = new QHBoxLayout;
    fedtTotalVenda = total(this, "fedtTotalVenda");
    fedtTotalInformado = total(this, "fedtTotalInformado");
    fedtResto = total(this, "fedtResto");
    for (auto [rotulo, e] : {std::pair{"TOTAL VENDA:", fedtTotalVenda},
                             {"VL. INFORMADO:", fedtTotalInformado},
                             {"RESTANTE:", fedtResto}}) {
        totais->addWidget(new QLabel(QString::fromUtf8(rotulo), this));
        totais->addWidget(e);
    }
    totais->addStretch();
    lay->addLayout(totais);

    auto* grupo = new QGroupBox(u"FORMAS DE PAGAMENTO"_s, this);
    auto* g = new QVBoxLayout(grupo);
    lsvForma = new QTreeWidget(grupo);
    lsvForma->setObjectName(u"lsvForma"_s);
    lsvForma->setRootIsDecorated(false);
    lsvForma->setHeaderLabels({u"Forma"_s, u"1º Vencimento"_s, u"Data Registro"_s, u"Parcelas"_s,
                               u"Valor Parcelas"_s, u"Valor Total"_s, u"Autorização"_s, u"NSU"_s});
    g->addWidget(lsvForma, 1);
    lblTotalFormas = new QLabel(u"TOTAL"_s, grupo);
    lblTotalFormas->setObjectName(u"lblTotalFormas"_s);
    g->addWidget(lblTotalFormas);

    auto* acoes = new QGroupBox(u"Ações"_s, this);
    auto* a = new QHBoxLayout(acoes);
    btnRemover = new QPushButton(u"Remover"_s, acoes);
    btnRemover->setObjectName(u"btnRemover"_s);
    btnAdicionar = new QPushButton(u"Adicionar"_s, acoes);
    btnAdicionar->setObjectName(u"btnAdicionar"_s);
    // Without this, Enter pressed in the dialog could trigger one of the two buttons.
    for (QPushButton* b : {btnRemover, btnAdicionar}) {
        b->setAutoDefault(false);
        a->addWidget(b);
    }
    a->addStretch();
    // Only the removal carries an operation number; adding a line is not tagged.
    Local->setTag(btnRemover, OpRemoverPagamento);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(grupo, 1);
    corpo->addWidget(acoes);
    lay->addLayout(corpo, 1);
}

// ----------------------------------------------------------------- showing

Currency TVendaPagamentosAba::TotalInformado() {
    Currency informado;
    // A closed query counts as nothing entered. Monta relies on this after a failed load, when it
    // closes the query and refreshes the totals.
    if (!qryFormasPagamento->Active()) return informado;
    // The column positions are looked up once, and the rows are then read by number instead of by
    // First and Next. The line total comes from the same helper as the grid's "Valor Total"
    // column, so the sum agrees with the lines shown.
    const int qt = qryFormasPagamento->fieldIndex(u"qtParcela"_s);
    const int parcela = qryFormasPagamento->fieldIndex(u"vlParcela"_s);
    for (int i = 0; i < qryFormasPagamento->RecordCount(); ++i)
        informado += database::venda::TotalLinhaPagamento(
                qryFormasPagamento->value(i, qt).toLongLong(),
                Currency::fromVariant(qryFormasPagamento->value(i, parcela)));
    return informado;
}

void TVendaPagamentosAba::AtualizaRestante() {
    const Currency totalVenda = m_venda.Total();
    fedtTotalVenda->setValor(totalVenda.toDouble());
    const Currency informado = TotalInformado();
    fedtTotalInformado->setValor(informado.toDouble());
    lblTotalFormas->setText(u"TOTAL "_s + Numero(informado.toDouble()));
    // A sale of 300.00 with 120.00 entered shows 180.00. If more is entered than the sale is
    // worth, the difference is negative.
    if (totalVenda > Currency()) fedtResto->setValor((totalVenda - informado).toDouble());
}

void TVendaPagamentosAba::Monta() {
    lsvForma->clear();
    // The query object is reused for each load, so it is closed and its parameters dropped before
    // the text is set and the sale's id bound again.
    qryFormasPagamento->Close();
    qryFormasPagamento->Parameters.Clear();
    qryFormasPagamento->SQL.setText(SqlFormasDaVenda);
    qryFormasPagamento->ParamByName(u"v"_s).Value = m_venda.idVenda();
    try {
        Local->AbreConexao(*qryFormasPagamento);
    } catch (const std::exception& e) {
        // The list is already empty here. Closing the query makes the entered total zero as well,
        // and the refresh comes before the message, so no old sum stays visible behind it.
        qryFormasPagamento->Close();
        AtualizaRestante();
        Local->MSG_ERRO(e);
        return;
    }
    auto campo = [this](const char* nome) {
        return qryFormasPagamento->FieldByName(QLatin1String(nome));
    };
    for (qryFormasPagamento->First(); !qryFormasPagamento->Eof(); qryFormasPagamento->Next()) {
        const int qt = campo("qtParcela").AsInteger();
        const Currency parcela = campo("vlParcela").AsCurrency();
        auto* item = new QTreeWidgetItem(
                lsvForma, {u" "_s + campo("dsFormaPagamento").AsString().trimmed(),
                           campo("dtVencimento").AsDate().toString(u"dd/MM/yyyy"_s),
                           campo("dtRegistro").AsDate().toString(u"dd/MM/yyyy"_s),
                           QString::number(qt), Numero(parcela.toDouble()),
                           Numero(database::venda::TotalLinhaPagamento(qt, parcela).toDouble()),
                           campo("cdAutorizacao").AsString(), campo("cdNSU").AsString()});
        // The line's id is shown in no column. It travels in the first column's UserRole, where
        // btnRemoverClick picks it up; without it a removal could not tell which line was chosen.
        item->setData(0, Qt::UserRole, campo("idVendaFormaPagamento").AsInteger());
    }
    // The loop leaves the cursor past the last row, so it is put back at the start.
    qryFormasPagamento->First();
    AtualizaRestante();
}

// ------------------------------------------------------------------ writing

int TVendaPagamentosAba::InsereFormaPagamento(int idFormaPagamento, int qtParcela,
                                              const QDate& dtVencimento, Currency vlParcela,
                                              double prcDesconto, double vlTaxaMaquineta,
                                              int idMaquineta, const QString& cdAutorizacao,
                                              const QString& cdNSU, int idVendaCredito) {
    db::StoredProc sp(DM->ADOConnection1, u"SPItbgVendaFormaPagamento2"_s);
    // The new line's id comes back through this parameter and is read after ExecProc.
    sp.ParamByName(u"@idVendaFormaPagamento"_s).Direction = db::ParamDirection::Output;
    sp.ParamByName(u"@idVenda"_s).Value = m_venda.idVenda();
    sp.ParamByName(u"@idFormaPagamento"_s).Value = idFormaPagamento;
    // The due date is sent as a date and time at midnight.
    sp.ParamByName(u"@dtVencimento"_s).Value = QDateTime(dtVencimento, QTime(0, 0));
    sp.ParamByName(u"@qtParcela"_s).Value = qtParcela;
    sp.ParamByName(u"@vlParcela"_s).Value = vlParcela.toVariant();
    sp.ParamByName(u"@prcDesconto"_s).Value = TGeral::RetornaNulo(prcDesconto);
    sp.ParamByName(u"@vlTaxaMaquineta"_s).Value = TGeral::RetornaNulo(vlTaxaMaquineta);
    sp.ParamByName(u"@idMaquineta"_s).Value = TGeral::RetornaNulo(idMaquineta);
    sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
    // Trimmed first, so that a code made only of blanks is handled like an empty one.
    sp.ParamByName(u"@cdAutorizacao"_s).Value = TGeral::RetornaNulo(cdAutorizacao.trimmed());
    sp.ParamByName(u"@cdNSU"_s).Value = TGeral::RetornaNulo(cdNSU.trimmed());
    sp.ParamByName(u"@idVendaCredito"_s).Value = TGeral::RetornaNulo(idVendaCredito);
    sp.ExecProc();
    // The id is trusted only when the procedure reports a positive key. Otherwise the result is 0,
    // which adicionaLinha takes as a refusal; a database error leaves as an exception instead.
    return sp.Chave() > 0 ? sp.ParamByName(u"@idVendaFormaPagamento"_s).Value.toInt() : 0;
}

bool TVendaPagamentosAba::RemoveFormaPagamento(int idVendaFormaPagamento, const QString& forma,
                                               const QString& motivo) {
    db::StoredProc sp(DM->ADOConnection1, u"SPDtbgVendaFormaPagamento2"_s);
    sp.ParamByName(u"@idVendaFormaPagamento"_s).Value = idVendaFormaPagamento;
    // The text is cut at 500 characters and the reason comes last, so a long reason loses its end
    // while the payment form survives. The fixed words take 42 characters: with a form name of 10,
    // the reason has 448 left.
    sp.ParamByName(u"@Alteracoes"_s).Value =
            (u"Removida a forma de pagamento: "_s + forma + u" | Motivo: "_s + motivo).left(500);
    sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
    sp.ParamByName(u"@idVenda"_s).Value = m_venda.idVenda();
    sp.ExecProc();
    return sp.Sucesso();
}

bool TVendaPagamentosAba::recusaPorCupom(const QString& mensagem) {
    // True means refused, with the user already told. A sale under correction passes without the
    // coupon being looked up, and a result of 0 from CupomEmitido means there is none to protect.
    if (m_venda.Correcao() || vendas::CupomEmitido(m_venda.idVenda()) == 0) return false;
    Local->MSG_OK(mensagem, true);
    return true;
}

// ------------------------------------------------------------------ actions

void TVendaPagamentosAba::btnAdicionarClick() {
    if (!m_venda.ExigeVenda()) return;
    if (recusaPorCupom(u"IMPOSSÍVEL ALTERAR!\r\rO Cupom Fiscal para essa venda já foi emitido!"_s))
        return;
    // Reloads before calculating, so that lines stored since the last load count towards what is
    // left.
    Monta();
    const Currency totalVenda = m_venda.Total();
    // With a total of 300.00 and lines adding up to 200.00, 100.00 is left to enter. Zero or less
    // is refused just below.
    const Currency restante = totalVenda - TotalInformado();
    if (restante <= Currency()) {
        Local->MSG_OK(u"IMPOSSÍVEL ALTERAR!\r\rNão Existe Valor a Lançar!"_s, true);
        return;
    }
    // Less than half a cent left is nothing left to enter.
    if (restante.roundedToCents() == Currency()) {
        // The message appears only if something was entered. When the whole sale is worth less
        // than half a cent, the action ends without a word.
        if (TotalInformado() > Currency()) Local->MSG_OK(u"Valor Total já informado!"_s);
        return;
    }
    // The result of the dialog is not returned: giving up and a refused line both come back here.
    // The reload that follows shows what was really stored, and the test after it works on that
    // sum.
    adicionaLinha(restante);
    Monta();
    // Goes on only when the lines cover the whole sale. With 200.00 of 300.00 stored, a new line
    // of 60.00 stops here, while one of 100.00 leads on to the invoices.
    if (totalVenda <= Currency() || TotalInformado() < totalVenda) return;
    // Under correction the invoices are not generated here; the message sends the user to the
    // invoicing tab to do it.
    if (m_venda.Correcao()) {
        Local->MSG_OK(u"Valor total já informado!\rVá na Aba Faturamento e Gere as mesmas!"_s);
        return;
    }
    Local->MSG_OK(u"Valor total já informado!\rO Faturamento Será Gerado Automaticamente"_s);
    m_venda.GeraFaturas();
}

void TVendaPagamentosAba::adicionaLinha(Currency restante) {
    TfrmAdicionaFormaPagamento f(&m_venda.Form());
    f.setRestante(restante);
    f.flVendaAbaixoValorTabela = false;
    f.idPessoa = m_venda.Atual().idPessoa;
    if (Local->ShowModal(f) != mrOk) return;
    // A reference into the dialog, valid because f lives until the end of this method.
    const TfrmAdicionaFormaPagamento::Escolha& e = f.Escolhida;
    // The user chooses the full amount, but the line stores the value of one instalment: 300.00 in
    // 3 is sent as 100.00 with a quantity of 3. The card terminal's rate is looked up from the
    // same form and number of instalments.
    const int id = InsereFormaPagamento(
            e.idFormaPagamento, e.parcelas, e.vencimento, e.valor / e.parcelas, e.prcDesconto,
            TfrmAdicionaFormaPagamento::RetornaTaxaMaquineta(e.idFormaPagamento, e.parcelas),
            e.idMaquineta, e.autorizacao, e.nsu, e.idVendaCredito);
    if (id == 0)
        Local->MSG_OK(
                u"Não foi possível gravar a forma de pagamento!\r\rVerifique o valor restante da venda e o crédito disponível."_s,
                true);
}

void TVendaPagamentosAba::btnRemoverClick() {
    if (!m_venda.ExigeVenda()) return;
    if (recusaPorCupom(u"O Cupom Fiscal para essa venda já foi emitido!"_s)) return;
    QTreeWidgetItem* item = lsvForma->currentItem();
    // In a tree widget the current item can remain while nothing is selected, so both are checked;
    // otherwise a line not highlighted could be removed.
    if (!item || lsvForma->selectedItems().isEmpty()) {
        Local->MSG_OK(u"Selecione uma forma de pagamento"_s);
        return;
    }
    TfrmMensagemJustificativa j(&m_venda.Form());
    j.setWindowTitle(u"Excluir Forma de Pagamento"_s);
    j.lblTitulo->setText(u"Justificativa:"_s);
    // Giving up ends silently, unlike confirming with a blank reason, which is refused with a
    // message just below.
    if (Local->ShowModal(j) != mrOk) return;
    if (j.msg.trimmed().isEmpty()) {
        Local->MSG_OK(
                u"Não foi possível Excluir a Forma de Pagamento!\r\rÉ necessário que Seja Informado uma justificativa."_s,
                true);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Deseja Desativar a solicitação ?"_s) != mrYes) return;
    try {
        // A refusal returns false and gets the general message; an error raised by the database
        // goes to the catch below and is shown in its own words.
        if (!RemoveFormaPagamento(item->data(0, Qt::UserRole).toInt(), item->text(0),
                                  j.msg.trimmed()))
            Local->MSG_OK(u"Não foi possível Excluir a Forma de Pagamento!"_s, true);
    } catch (const std::exception& e) {
        // The line's own instalments decide (settled, with a boleto): the reason is the database's.
        Local->MSG_OK(QString::fromUtf8(e.what()), true);
    }
    // Runs after a success, a refusal or an error alike, so the list shows what is stored whatever
    // happened, and the invoices are told in each case too.
    Monta();
    m_venda.AvisaFaturas();
}
