// The "Pagamento" tab of the sale: the payment lines entered through the
// add-payment dialog until they cover the sale's total, which then generates
// the instalments (outside correction mode). Totals are kept as numbers, each
// line's to the cent; the procedure that writes a line checks the remainder
// and the store credit again.
#include "GeraFaturas.h"
#include "LinhaVenda.h"
#include "ufrmAdicionaFormaPagamento.h"
#include "ufrmVendaProdutos.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "database/procedures/tbg/RegrasPagamentoVenda.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using linhavenda::Numero;

namespace {

TFloatEdt* total(QWidget* pai, const char* nome) {
    auto* e = new TFloatEdt(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

} // namespace

void TfrmVendaProdutos::montaPagamentos() {
    auto* lay = new QVBoxLayout(TabSheet1);
    auto* totais = new QHBoxLayout;
    fedtTotalVenda = total(TabSheet1, "fedtTotalVenda");
    fedtTotalInformado = total(TabSheet1, "fedtTotalInformado");
    fedtResto = total(TabSheet1, "fedtResto");
    for (auto [rotulo, e] : {std::pair{"TOTAL VENDA:", fedtTotalVenda}, {"VL. INFORMADO:", fedtTotalInformado}, {"RESTANTE:", fedtResto}}) {
        totais->addWidget(new QLabel(QString::fromUtf8(rotulo), TabSheet1));
        totais->addWidget(e);
    }
    totais->addStretch();
    lay->addLayout(totais);

    auto* grupo = new QGroupBox(QStringLiteral("FORMAS DE PAGAMENTO"), TabSheet1);
    auto* g = new QVBoxLayout(grupo);
    lsvForma = new QTreeWidget(grupo);
    lsvForma->setObjectName(QStringLiteral("lsvForma"));
    lsvForma->setRootIsDecorated(false);
    lsvForma->setHeaderLabels({QStringLiteral("Forma"), QStringLiteral("1º Vencimento"), QStringLiteral("Data Registro"),
                               QStringLiteral("Parcelas"), QStringLiteral("Valor Parcelas"), QStringLiteral("Valor Total"),
                               QStringLiteral("Autorização"), QStringLiteral("NSU")});
    g->addWidget(lsvForma, 1);
    lblTotalFormas = new QLabel(QStringLiteral("TOTAL"), grupo);
    lblTotalFormas->setObjectName(QStringLiteral("lblTotalFormas"));
    g->addWidget(lblTotalFormas);

    auto* acoes = new QGroupBox(QStringLiteral("Ações"), TabSheet1);
    auto* a = new QHBoxLayout(acoes);
    btnRemover = new QPushButton(QStringLiteral("Remover"), acoes);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), acoes);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    for (QPushButton* b : {btnRemover, btnAdicionar}) {
        b->setAutoDefault(false);
        a->addWidget(b);
    }
    a->addStretch();
    Local->setTag(btnRemover, OpRemoverPagamento);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(grupo, 1);
    corpo->addWidget(acoes);
    lay->addLayout(corpo, 1);

    qryFormasPagamento = new db::Query(DM->ADOConnection1, this);
    qryFormasPagamento->setObjectName(QStringLiteral("qryFormasPagamento"));
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { Evento([this] { btnAdicionarClick(); }); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { Evento([this] { btnRemoverClick(); }); });
    connect(pgcDados, &QTabWidget::currentChanged, this, [this] {
        if (pgcDados->currentWidget() == TabSheet1 && TemRegistros()) MontaFormasPagamento();
    });
}

int TfrmVendaProdutos::CupomVenda(int idVenda) {
    return Local->Volte(QStringLiteral("SELECT idCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v AND idStatusCupomFiscal = 1") +
                            db::Dialect::limit(1),
                        QStringLiteral("idCupomFiscal"), Binds{{QStringLiteral("v"), idVenda}}, 0)
        .toInt();
}

Currency TfrmVendaProdutos::TotalInformado() {
    Currency informado;
    if (!qryFormasPagamento->Active()) return informado;
    const int qt = qryFormasPagamento->fieldIndex(QStringLiteral("qtParcela"));
    const int parcela = qryFormasPagamento->fieldIndex(QStringLiteral("vlParcela"));
    for (int i = 0; i < qryFormasPagamento->RecordCount(); ++i)
        informado += database::venda::TotalLinhaPagamento(qryFormasPagamento->value(i, qt).toLongLong(),
                                                          Currency::fromVariant(qryFormasPagamento->value(i, parcela)));
    return informado;
}

void TfrmVendaProdutos::AtualizaRestante() {
    fedtTotalVenda->setValor(TotalVenda().toDouble());
    const Currency informado = TotalInformado();
    fedtTotalInformado->setValor(informado.toDouble());
    lblTotalFormas->setText(QStringLiteral("TOTAL ") + Numero(informado.toDouble()));
    if (TotalVenda() > Currency()) fedtResto->setValor((TotalVenda() - informado).toDouble());
}

void TfrmVendaProdutos::MontaFormasPagamento() {
    lsvForma->clear();
    qryFormasPagamento->Close();
    qryFormasPagamento->Parameters.Clear();
    qryFormasPagamento->SQL.setText(QStringLiteral(
        "SELECT VP.idVendaFormaPagamento, VP.vlParcela, VP.qtParcela, VP.cdAutorizacao, VP.cdNSU, VP.prcDesconto, VP.dtVencimento, "
        "VP.dtRegistro, VP.vlTaxaMaquineta, VP.idFormaPagamento, FP.dsFormaPagamento, FP.idTipoVenda, "
        "COALESCE(FP.nnImagem, 3) AS nnImagem, FP.flEmiteCarne, 'N/D' AS nmRede, 'N/D' AS nmBandeira, VP.idVendaCredito, "
        "CASE VP.idFormaPagamento WHEN 101 THEN 0 WHEN 1 THEN 1 ELSE 3 END AS Ordem "
        "FROM tbgVendaFormaPagamento VP JOIN finFormaPagamento FP ON FP.idFormaPagamento = VP.idFormaPagamento "
        "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
        "WHERE VP.idVenda = :v ORDER BY VP.dtVencimento, VP.idVendaFormaPagamento"));
    qryFormasPagamento->ParamByName(QStringLiteral("v")).Value = ChaveID;
    try {
        Local->AbreConexao(*qryFormasPagamento);
    } catch (const std::exception& e) {
        qryFormasPagamento->Close();
        AtualizaRestante();
        Local->MSG_ERRO(e);
        return;
    }
    auto campo = [this](const char* nome) { return qryFormasPagamento->FieldByName(QLatin1String(nome)); };
    for (qryFormasPagamento->First(); !qryFormasPagamento->Eof(); qryFormasPagamento->Next()) {
        const int qt = campo("qtParcela").AsInteger();
        const Currency parcela = campo("vlParcela").AsCurrency();
        auto* item = new QTreeWidgetItem(
            lsvForma, {QStringLiteral(" ") + campo("dsFormaPagamento").AsString().trimmed(),
                       campo("dtVencimento").AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                       campo("dtRegistro").AsDate().toString(QStringLiteral("dd/MM/yyyy")), QString::number(qt),
                       Numero(parcela.toDouble()), Numero(database::venda::TotalLinhaPagamento(qt, parcela).toDouble()),
                       campo("cdAutorizacao").AsString(), campo("cdNSU").AsString()});
        item->setData(0, Qt::UserRole, campo("idVendaFormaPagamento").AsInteger());
    }
    qryFormasPagamento->First();
    AtualizaRestante();
}

int TfrmVendaProdutos::InsereFormaPagamento(int idFormaPagamento, int qtParcela, const QDate& dtVencimento, Currency vlParcela,
                                            double prcDesconto, double vlTaxaMaquineta, int idMaquineta, const QString& cdAutorizacao,
                                            const QString& cdNSU, int idVendaCredito) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgVendaFormaPagamento2"));
    sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Direction = db::ParamDirection::Output;
    sp.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = idFormaPagamento;
    sp.ParamByName(QStringLiteral("@dtVencimento")).Value = QDateTime(dtVencimento, QTime(0, 0));
    sp.ParamByName(QStringLiteral("@qtParcela")).Value = qtParcela;
    sp.ParamByName(QStringLiteral("@vlParcela")).Value = vlParcela.toVariant();
    sp.ParamByName(QStringLiteral("@prcDesconto")).Value = TGeral::RetornaNulo(prcDesconto);
    sp.ParamByName(QStringLiteral("@vlTaxaMaquineta")).Value = TGeral::RetornaNulo(vlTaxaMaquineta);
    sp.ParamByName(QStringLiteral("@idMaquineta")).Value = TGeral::RetornaNulo(idMaquineta);
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@cdAutorizacao")).Value = TGeral::RetornaNulo(cdAutorizacao.trimmed());
    sp.ParamByName(QStringLiteral("@cdNSU")).Value = TGeral::RetornaNulo(cdNSU.trimmed());
    sp.ParamByName(QStringLiteral("@idVendaCredito")).Value = TGeral::RetornaNulo(idVendaCredito);
    sp.ExecProc();
    return sp.Chave() > 0 ? sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value.toInt() : 0;
}

bool TfrmVendaProdutos::RemoveFormaPagamento(int idVendaFormaPagamento, const QString& forma, const QString& motivo) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDtbgVendaFormaPagamento2"));
    sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value = idVendaFormaPagamento;
    sp.ParamByName(QStringLiteral("@Alteracoes")).Value =
        (QStringLiteral("Removida a forma de pagamento: ") + forma + QStringLiteral(" | Motivo: ") + motivo).left(500);
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    sp.ExecProc();
    return sp.Sucesso();
}

void TfrmVendaProdutos::btnAdicionarClick() {
    if (!ExigeRegistro()) return;
    if (!flCorrecaoSolicitacao && CupomVenda(ChaveID) != 0) {
        Local->MSG_OK(QStringLiteral("IMPOSSÍVEL ALTERAR!\r\rO Cupom Fiscal para essa venda já foi emitido!"), true);
        return;
    }
    MontaFormasPagamento();
    const Currency restante = TotalVenda() - TotalInformado();
    if (restante <= Currency()) {
        Local->MSG_OK(QStringLiteral("IMPOSSÍVEL ALTERAR!\r\rNão Existe Valor a Lançar!"), true);
        return;
    }
    if (Numero(TotalVenda().toDouble()) == Numero(TotalInformado().toDouble())) {
        if (TotalInformado() > Currency()) Local->MSG_OK(QStringLiteral("Valor Total já informado!"));
        return;
    }
    {
        TfrmAdicionaFormaPagamento f(this);
        f.setRestante(restante);
        f.flVendaAbaixoValorTabela = false;
        f.idPessoa = idPessoa;
        if (Local->ShowModal(f) == mrOk) {
            const TfrmAdicionaFormaPagamento::Escolha& e = f.Escolhida;
            const int id = InsereFormaPagamento(e.idFormaPagamento, e.parcelas, e.vencimento, e.valor / e.parcelas, e.prcDesconto,
                                                TfrmAdicionaFormaPagamento::RetornaTaxaMaquineta(e.idFormaPagamento, e.parcelas),
                                                e.idMaquineta, e.autorizacao, e.nsu, e.idVendaCredito);
            if (id == 0)
                Local->MSG_OK(QStringLiteral("Não foi possível gravar a forma de pagamento!\r\r"
                                             "Verifique o valor restante da venda e o crédito disponível."),
                              true);
        }
    }
    MontaFormasPagamento();
    if (TotalVenda() > Currency() && TotalInformado() >= TotalVenda()) {
        if (flCorrecaoSolicitacao) {
            Local->MSG_OK(QStringLiteral("Valor total já informado!\rVá na Aba Faturamento e Gere as mesmas!"));
            return;
        }
        Local->MSG_OK(QStringLiteral("Valor total já informado!\rO Faturamento Será Gerado Automaticamente"));
        btnGerarCarneClick();
    }
}

void TfrmVendaProdutos::btnRemoverClick() {
    if (!ExigeRegistro()) return;
    if (!flCorrecaoSolicitacao && CupomVenda(ChaveID) != 0) {
        Local->MSG_OK(QStringLiteral("O Cupom Fiscal para essa venda já foi emitido!"), true);
        return;
    }
    QTreeWidgetItem* item = lsvForma->currentItem();
    if (!item || lsvForma->selectedItems().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Selecione uma forma de pagamento"));
        return;
    }
    TfrmMensagemJustificativa j(this);
    j.setWindowTitle(QStringLiteral("Excluir Forma de Pagamento"));
    j.lblTitulo->setText(QStringLiteral("Justificativa:"));
    if (Local->ShowModal(j) != mrOk) return;
    if (j.msg.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível Excluir a Forma de Pagamento!\r\rÉ necessário que Seja Informado uma justificativa."),
                      true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja Desativar a solicitação ?")) != mrYes) return;
    try {
        if (!RemoveFormaPagamento(item->data(0, Qt::UserRole).toInt(), item->text(0), j.msg.trimmed()))
            Local->MSG_OK(QStringLiteral("Não foi possível Excluir a Forma de Pagamento!"), true);
    } catch (const std::exception& e) {
        // The line's own instalments decide (settled, with a boleto): the reason is the database's.
        Local->MSG_OK(QString::fromUtf8(e.what()), true);
    }
    MontaFormasPagamento();
    MontaFaturas();
    VerificaBotoes();
}

void TfrmVendaProdutos::btnGerarCarneClick() {
    if (!ExigeRegistro()) return;
    if (!Local->PossuiOperacao(Faturamento::OpGerarFaturas)) {
        Local->MSG_OK(QStringLiteral("Você não tem permissão para gerar faturas."), true);
        return;
    }
    if (QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger() <= 0) {
        Local->MSG_OK(QStringLiteral("Endereção não informado!"), true);
        return;
    }
    Faturamento::GeraFaturas(ChaveID, QRY->FieldByName(QStringLiteral("idUsuario")).AsInteger(),
                             QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    VerificaBotoes();
}
