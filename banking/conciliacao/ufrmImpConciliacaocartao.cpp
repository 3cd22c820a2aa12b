#include "ufrmImpConciliacaocartao.h"
#include "LeituraConciliacao.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/db/Currency.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int ModeloPadrao = 1;
// The money the list shows is kept beside its text, as a number.
constexpr int PapelValor = Qt::UserRole + 1;
constexpr int PapelVenda = Qt::UserRole;

const QStringList CabecalhosConciliacao{QStringLiteral("dt. Pagamento"),
                                        QStringLiteral("Forma Pagamento"),
                                        QStringLiteral("Vl.  Bruto"),
                                        QStringLiteral("Vl. Taxa"),
                                        QStringLiteral("vl. Liquido"),
                                        QStringLiteral("Autorização"),
                                        QStringLiteral("NSU"),
                                        QStringLiteral("Cód. Venda"),
                                        QStringLiteral("Forma  Pagamento (Venda)"),
                                        QStringLiteral("qt. Parcela (Venda)"),
                                        QStringLiteral("vl. Total (Venda)"),
                                        QStringLiteral("dt. Registro (Venda)"),
                                        QStringLiteral("Referência(Venda)"),
                                        QStringLiteral("dt.Pago (Venda)"),
                                        QStringLiteral("vl. Pago (Venda)")};

QString moedaConciliacao(const Currency& c) {
    return regional::formatGrouped(c.roundedToCents().toDouble(), 2);
}

QIcon iconeConciliacao(int tipo) {
    QStyle* s = QApplication::style();
    switch (tipo) {
    case TfrmImpConciliacaocartao::IconeComVenda:
        return s->standardIcon(QStyle::SP_DialogApplyButton);
    case TfrmImpConciliacaocartao::IconeAmbiguo:
        return s->standardIcon(QStyle::SP_MessageBoxWarning);
    default: return s->standardIcon(QStyle::SP_DialogCancelButton);
    }
}

void poeValor(QTreeWidgetItem* it, int coluna, const QString& texto,
              const std::optional<Currency>& v) {
    it->setText(coluna, texto);
    if (v) it->setData(coluna, PapelValor, v->toVariant());
}

} // namespace

TfrmImpConciliacaocartao::TfrmImpConciliacaocartao(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImpConciliacaocartao"));
    setWindowTitle(QStringLiteral("Conciliação Cartão"));
    cbbModelo = new QComboBox(this);
    cbbModelo->setObjectName(QStringLiteral("cbbModelo"));
    edtArquivo = new TButtonedEdit(this);
    edtArquivo->setNome(QStringLiteral("edtArquivo"));
    edtArquivo->setReadOnly(true);
    cbbTipoBusca = new QComboBox(this);
    cbbTipoBusca->setObjectName(QStringLiteral("cbbTipoBusca"));
    cbbTipoBusca->addItems({QStringLiteral("NSU"), QStringLiteral("AUTORIZAÇÃO")});
    btnLerArquivo = new QPushButton(QStringLiteral("Ler Arquivo"), this);
    btnLerArquivo->setObjectName(QStringLiteral("btnLerArquivo"));
    btnLerArquivo->setToolTip(QStringLiteral("Clique Aqui para fazer a leitura do Arquivo"));
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    btnLimpar->setToolTip(QStringLiteral("Clique Aqui para Limpar a Lista"));
    btnExcel = new QPushButton(QStringLiteral("Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    lsvLista = new QTreeWidget(this);
    lsvLista->setObjectName(QStringLiteral("lsvLista"));
    lsvLista->setRootIsDecorated(false);
    lsvLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvLista->setHeaderLabels(CabecalhosConciliacao);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Modelo"), cbbModelo);
    campos->addRow(QStringLiteral("Arquivo"), edtArquivo);
    campos->addRow(QStringLiteral("Localizar Venda Por"), cbbTipoBusca);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnLerArquivo);
    botoes->addWidget(btnLimpar);
    botoes->addStretch();
    botoes->addWidget(btnExcel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addLayout(botoes);
    l->addWidget(lsvLista, 1);
    Liga(edtArquivo, &TButtonedEdit::RightButtonClick, [this] { edtArquivoRightButtonClick(); });
    Liga(btnLerArquivo, &QPushButton::clicked, [this] { btnLerArquivoClick(); });
    Liga(btnLimpar, &QPushButton::clicked, [this] { btnLimparClick(); });
    Liga(btnExcel, &QPushButton::clicked, [this] { btnExcelClick(); });
    resize(1000, 600);
}

void TfrmImpConciliacaocartao::FormShow() {
    TfrmSimples::FormShow();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idModeloBandeira, nmModeloBandeira FROM tbgModeloBandeira "
                                 "ORDER BY nmModeloBandeira"));
    Local->AbreConexao(q);
    Local->MontaComboBox(QString(), QStringLiteral("idModeloBandeira"),
                         QStringLiteral("nmModeloBandeira"), cbbModelo, &q);
    cbbModelo->setCurrentIndex(cbbModelo->count() > 0 ? 0 : -1);
}

void TfrmImpConciliacaocartao::edtArquivoRightButtonClick() {
    InputRequest r;
    r.kind = InputKind::OpenFile;
    r.title = QStringLiteral("Abrir o extrato de cartões e PIX");
    r.filter = QStringLiteral(
            "Todos os Arquivos Excel (*.xls *.xlsx);;Excel 97-2003 (*.xls);;Excel Atual (*.xlsx)");
    if (const auto escolhido = DialogSeam::input(r)) edtArquivo->setText(*escolhido);
}

int TfrmImpConciliacaocartao::localiza(const conciliacao::Linha& l, QTreeWidgetItem* item) {
    const bool porAutorizacao = cbbTipoBusca->currentIndex() == 1;
    if (!l.dtPagamento.isValid())
        throw ivelo::Exception(QStringLiteral("'%1' não é uma data válida (linha %2 da planilha).")
                                       .arg(l.dataPagamento)
                                       .arg(l.linha));
    const QDate mes(l.dtPagamento.year(), l.dtPagamento.month(), 1);
    db::Query q(DM->ADOConnection1);
    // A key that more than one sale payment carries is ambiguous: the most
    // recently registered payment is shown, and the row says so.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT FP.idVendaFormaPagamento, FP.qtParcela, FP.vlParcela, FP.dtRegistro, "
                    "FP.idVenda, V.cdVenda, F.dsFormaPagamento, "
                    "FA.cdReferencia, FA.vlPago, FA.dtPago, "
                    "(SELECT COUNT(*) FROM tbgVendaFormaPagamento X WHERE X.%1 = :chave) AS "
                    "qtPagamentos "
                    "FROM tbgVendaFormaPagamento FP "
                    "INNER JOIN tbgVenda V ON V.idVenda = FP.idVenda "
                    "INNER JOIN finFormaPagamento F ON F.idFormaPagamento = FP.idFormaPagamento "
                    "LEFT JOIN tbgFatura FA ON FA.idVenda = FP.idVenda AND FA.idFormaPagamento = "
                    "FP.idFormaPagamento "
                    " AND FA.dtPago >= :mesInicio AND FA.dtPago < :mesFim "
                    "WHERE FP.%1 = :chave "
                    "ORDER BY FP.dtRegistro DESC, FP.idVendaFormaPagamento DESC, FA.dtPago, "
                    "FA.idFatura LIMIT 1")
                    .arg(porAutorizacao ? QStringLiteral("cdAutorizacao")
                                        : QStringLiteral("cdNSU")));
    q.ParamByName(QStringLiteral("chave")).Value = porAutorizacao ? l.autorizacao : l.nsu;
    q.ParamByName(QStringLiteral("mesInicio")).Value = mes.startOfDay();
    q.ParamByName(QStringLiteral("mesFim")).Value = mes.addMonths(1).startOfDay();
    Local->AbreConexao(q);
    if (q.Eof()) return 0;
    const Currency total =
            q.FieldByName(QStringLiteral("vlParcela")).AsCurrency() *
            static_cast<double>(q.FieldByName(QStringLiteral("qtParcela")).AsInteger());
    item->setText(7, q.FieldByName(QStringLiteral("cdVenda")).AsString());
    item->setText(8, q.FieldByName(QStringLiteral("dsFormaPagamento")).AsString());
    item->setText(9, q.FieldByName(QStringLiteral("qtParcela")).AsString());
    poeValor(item, 10, moedaConciliacao(total), total.roundedToCents());
    item->setText(11, q.FieldByName(QStringLiteral("dtRegistro")).IsNull()
                              ? QString()
                              : q.FieldByName(QStringLiteral("dtRegistro"))
                                        .AsDateTime()
                                        .toString(QStringLiteral("dd/MM/yyyy")));
    item->setText(12, q.FieldByName(QStringLiteral("cdReferencia")).AsString());
    if (!q.FieldByName(QStringLiteral("dtPago")).IsNull())
        item->setText(13, q.FieldByName(QStringLiteral("dtPago"))
                                  .AsDateTime()
                                  .toString(QStringLiteral("dd/MM/yyyy")));
    if (!q.FieldByName(QStringLiteral("vlPago")).IsNull()) {
        const Currency pago = q.FieldByName(QStringLiteral("vlPago")).AsCurrency();
        poeValor(item, 14, moedaConciliacao(pago), pago.roundedToCents());
    }
    item->setData(0, PapelVenda, q.FieldByName(QStringLiteral("idVenda")).AsInteger());
    const int quantos = q.FieldByName(QStringLiteral("qtPagamentos")).AsInteger();
    item->setIcon(0, iconeConciliacao(quantos > 1 ? IconeAmbiguo : IconeComVenda));
    item->setData(0, Qt::UserRole + 2, quantos > 1 ? IconeAmbiguo : IconeComVenda);
    if (quantos > 1)
        item->setToolTip(
                0,
                QStringLiteral(
                        "%1 pagamentos de venda têm esta chave; mostrado o registrado por último.")
                        .arg(quantos));
    return quantos;
}

void TfrmImpConciliacaocartao::btnLerArquivoClick() {
    if (edtArquivo->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Selecione o Arquivo que Deseja registrar"), true);
        edtArquivo->setFocus();
        return;
    }
    if (TGeral::ChaveComboBox(cbbModelo) != ModeloPadrao) return;
    excel::Workbook wb;
    try {
        wb = excel::readWorkbook(edtArquivo->text().trimmed());
    } catch (const excel::ExcelError& e) {
        // A sheet that cannot be read (damaged, crafted, too large) is named; the list stays as it was.
        Local->MSG_OK(e.Message(), true);
        return;
    }
    if (wb.sheetCount() == 0) {
        Local->MSG_OK(QStringLiteral("Erro: As colunas esperadas não foram encontradas."), true);
        return;
    }
    QList<conciliacao::Linha> linhas;
    try {
        linhas = conciliacao::Le(wb.sheet(0), cbbTipoBusca->currentIndex() == 1);
    } catch (const conciliacao::ColunasNaoEncontradas&) {
        Local->MSG_OK(QStringLiteral("Erro: As colunas esperadas não foram encontradas."), true);
        return;
    }
    // Reading a sheet again shows it once: the list holds the last sheet read.
    lsvLista->clear();
    QStringList ambiguas;
    for (const conciliacao::Linha& l : std::as_const(linhas)) {
        auto* it = new QTreeWidgetItem(lsvLista);
        it->setText(0, l.dataPagamento);
        it->setText(1, l.formaPagamento);
        poeValor(it, 2, l.valorBruto, l.vlBruto);
        poeValor(it, 3, l.taxa, l.vlTaxa);
        poeValor(it, 4, l.valorLiquido, l.vlLiquido);
        it->setText(5, l.autorizacao);
        it->setText(6, l.nsu);
        it->setIcon(0, iconeConciliacao(IconeSemVenda));
        it->setData(0, Qt::UserRole + 2, IconeSemVenda);
        if (localiza(l, it) > 1) ambiguas << QString::number(l.linha);
    }
    if (!ambiguas.isEmpty())
        Local->MSG_OK(QStringLiteral("Atenção: mais de um pagamento de venda tem a chave da(s) "
                                     "linha(s) %1 da planilha; "
                                     "foi mostrado o registrado por último.")
                              .arg(ambiguas.join(QStringLiteral(", "))));
}

void TfrmImpConciliacaocartao::btnLimparClick() {
    edtArquivo->clear();
    lsvLista->clear();
}

void TfrmImpConciliacaocartao::btnExcelClick() {
    if (lsvLista->topLevelItemCount() == 0) {
        Local->MSG_OK(QStringLiteral("Não há Registros para Gerar Arquivo"), true);
        return;
    }
    Excel = excel::Workbook();
    excel::Worksheet& planilha = Excel.addSheet();
    TFiltroRelatorio::CabecalhoPlanilha(planilha, 15, QStringLiteral("CONCILIAÇÃO CARTÃO"), {});
    const QStringList titulos{QStringLiteral("Lançamento"),
                              QStringLiteral("Forma Pagamento"),
                              QStringLiteral("Valor Bruto"),
                              QStringLiteral("Valor Taxa"),
                              QStringLiteral("Valor Líquido"),
                              QStringLiteral("Autorização"),
                              QStringLiteral("NSU"),
                              QStringLiteral("Cód Venda"),
                              QStringLiteral("Forma Pagamento(Venda)"),
                              QStringLiteral("qt. Parcela(Venda)"),
                              QStringLiteral("vl. Total(Venda)"),
                              QStringLiteral("dt. Registro"),
                              QStringLiteral("Referência(Venda)"),
                              QStringLiteral("dt. Pago(Venda)"),
                              QStringLiteral("vl. Pago(Venda)")};
    for (int c = 0; c < titulos.size(); ++c)
        Local->AddCabecalhoExcel(4, c + 1, titulos[c], planilha);
    const QList<int> dinheiros{3, 4, 5, 11, 15};
    for (int r = 0; r < lsvLista->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* it = lsvLista->topLevelItem(r);
        for (int c = 0; c < 15; ++c) {
            const bool ehDinheiro = dinheiros.contains(c + 1);
            const QVariant numero = it->data(c, PapelValor);
            // Money goes as the number it is; a cell the sheet held as text stays text.
            const QVariant conteudo = ehDinheiro && numero.isValid()
                                              ? QVariant(Currency::fromVariant(numero).toDouble())
                                              : QVariant(it->text(c));
            Local->AddConteudoExcel(5 + r, c + 1, conteudo, ehDinheiro, planilha);
        }
    }
    planilha.autoFitColumns();
    Local->MostraExcel(Excel, QStringLiteral("ConciliacaoCartao"));
}
