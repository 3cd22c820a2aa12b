/*
 * Runs the cash report: from a period, stores, units and names it opens six queries and hands nine
 * datasets to the report. Prepara calls MontaRelatorio, which first stores the choices in
 * m_periodo, m_unidades and m_nomes; filtros and vincula read them, so every query gets the same
 * choices on its own columns. The SQL pieces at the top are shared by several statements, so a
 * change to one shows on more than one page. Some datasets are the queries themselves, others are
 * copies sorted or completed in memory.
 */
#include "ufrmImpCaixa.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"
#include "platform/ui/Regional.h"
#include "database/SqlPessoa.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A payment kind: the method's payment type, except that the methods of the
// type "99", and a method registered without a type, are summed on their
// own, under their own name (never left out).
const QString IdTipoForma =
        QStringLiteral("CASE WHEN TF.idTipoForma IS NULL OR TF.cdTipoForma = '99' THEN "
                       "FP.idFormaPagamento ELSE FP.idTipoForma END");
// Has to test the same conditions as IdTipoForma, since the two are selected side by side as the
// key and the caption of one kind. A method Vale with id 12 and type code 99 gives 12 and Vale; a
// method whose type has id 3 and another code gives 3 and the type's name. TF must come from a
// LEFT JOIN, or methods without a type would drop out before the CASE sees them.
const QString NmTipoForma =
        QStringLiteral("CASE WHEN TF.idTipoForma IS NULL OR TF.cdTipoForma = '99' THEN "
                       "FP.dsFormaPagamento ELSE TF.nmTipoForma END");

// The unit of a detailed row: its id, or minus the store's when there is
// none, and its name (or "LOJA MATRIZ") with the store's.
QString unidadeCaixa(const QString& u, const QString& l) {
    // Needs the unit from a LEFT JOIN. Store 5 without a unit gives -5, so its rows mix neither
    // with those of unit 5 nor with another store's. Some callers order by the position of these
    // two columns, so a column put before them in the list shifts those numbers.
    return QStringLiteral(
                   "COALESCE(%1.idUnidade, -%2.idLoja) AS idUnidade, "
                   "COALESCE(%1.nmUnidade, 'LOJA MATRIZ') || ' - ' || %2.nmLoja AS nmUnidade")
            .arg(u, l);
}

// A sale's total: quantity times price less the discount, over all its products.
const QString TotalVenda =
        QStringLiteral("(SELECT SUM(X.qtProduto * X.vlVenda - COALESCE(X.vlDesconto, 0)) FROM "
                       "tbgVendaProduto X WHERE X.idVenda = V.idVenda)");

// Expects the sale as V in the query around it. EXISTS leaves the sale's rows single however many
// payments it had in the period, where a join would repeat them. The upper bound is exclusive, so
// payments at any hour of the last day count.
const QString PagamentoNoPeriodo = QStringLiteral(
        "EXISTS (SELECT 1 FROM tbgVendaFormaPagamento P2 WHERE P2.idVenda = V.idVenda "
        "AND P2.dtRegistro >= :dtInicio AND P2.dtRegistro < :dtFimMaisUm)");

// The instalments received, paid with one method (part 1) or through a
// payment record (part 2); `colunas` is the select list over F, FO (the
// instalment's own method), FP (the paying method), TF, L, U, V, D, CLI. A
// payment record that settled several instalments gives its methods once, on
// its first instalment, so no amount is counted twice.
QString recebimentosCaixa(const QString& colunas, const QString& filtros) {
    // FO restricts the instalments: their own method must have idTipoVenda 3 and count for the
    // cash. FP, the method they were actually paid with, is joined later and differently by each
    // part.
    const QString comum = QStringLiteral(
            "FROM vwFatura F "
            "INNER JOIN finFormaPagamento FO ON FO.idFormaPagamento = F.idFormaPagamento AND "
            "FO.idTipoVenda = 3 AND FO.flContabilizaCaixa = 1 "
            "INNER JOIN finTipoVenda TV ON TV.idTipoVenda = FO.idTipoVenda ");
    // Goes after the join of FP, since TF is found through it, and ends inside the WHERE clause,
    // so anything appended must start with AND. The customer is the duplicata's and, failing that,
    // the sale's. The store and unit are those of the settlement, not those of the sale.
    const QString resto =
            QStringLiteral("LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
                           "INNER JOIN tbgLoja L ON L.idLoja = F.idLojaBaixa ") +
            QStringLiteral(
                    "LEFT JOIN tbgUnidade U ON U.idUnidade = F.idUnidadeBaixa "
                    "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda "
                    "LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "
                    "LEFT JOIN tbgPessoa CLI ON CLI.idPessoa = COALESCE(D.idPessoa, V.idPessoa) "
                    "WHERE F.dtPago >= :dtInicio AND F.dtPago < :dtFimMaisUm AND (F.idVenda IS NOT "
                    "NULL OR F.idDuplicata IS NOT NULL) ") +
            filtros;
    // Covers instalments settled directly with one method, where the amount is the instalment's
    // own vlPago. arg fills every %1, so colunas may use the amount more than once, as the Resumo
    // list does, but must hold no other numbered marker.
    const QString umaForma =
            QStringLiteral("SELECT ") + colunas.arg(QStringLiteral("F.vlPago")) + QLatin1Char(' ') +
            comum +
            QStringLiteral("INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                           "F.idFormaPagamentoBaixa AND FP.idTipoVenda <> 3 ") +
            resto;
    // Takes the amounts from the payment record, one row per method. Say a record settled
    // instalments 7, 8 and 9 with 100 in one method and 50 in another: the MIN keeps only
    // instalment 7, which yields two rows, 150 in all. Without it each instalment would bring
    // both, 450.
    const QString registro =
            QStringLiteral("SELECT ") + colunas.arg(QStringLiteral("PFP.vlPagamento")) +
            QLatin1Char(' ') + comum +
            QStringLiteral(
                    "INNER JOIN finPagamentoFatura PF ON PF.idFatura = F.idFatura "
                    " AND PF.idFatura = (SELECT MIN(PF2.idFatura) FROM finPagamentoFatura PF2 "
                    "WHERE PF2.idPagamento = PF.idPagamento) "
                    "INNER JOIN finPagamentoFormaPagamento PFP ON PFP.idPagamento = PF.idPagamento "
                    "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                    "PFP.idFormaPagamento ") +
            resto + QStringLiteral(" AND F.idFormaPagamentoBaixa IS NULL");
    // One part takes a filled idFormaPagamentoBaixa and the other a null one, so no instalment
    // comes through both. UNION ALL also keeps rows that happen to be equal, which a plain UNION
    // would merge into one.
    return umaForma + QStringLiteral(" AND F.idFormaPagamentoBaixa IS NOT NULL UNION ALL ") +
           registro;
}

// The rows of `fonte` that `aceita` keeps, stably sorted by `campos`.
std::shared_ptr<report::DataSource> visaoCaixa(const std::shared_ptr<report::DataSource>& fonte,
                                               const QString& campos,
                                               const std::function<bool(int)>& aceita) {
    // Copies the values into a table of its own, so the source must already be open, and reopening
    // its query later does not change the copy. aceita gets the row number in fonte, not in the
    // copy; an empty function keeps every row.
    QStringList colunas;
    for (int c = 0; c < fonte->columnCount(); ++c) colunas << fonte->columnName(c);
    auto copia = std::make_shared<report::TableDataSource>(colunas);
    for (int r = 0; r < fonte->rowCount(); ++r) {
        if (aceita && !aceita(r)) continue;
        std::vector<report::Value> linha;
        for (int c = 0; c < fonte->columnCount(); ++c) linha.push_back(fonte->value(r, c));
        copia->appendRow(std::move(linha));
    }
    return std::make_shared<report::SortedDataSource>(copia, campos);
}

using report::ColumnKind;
using namespace Qt::StringLiterals;

// What each page lists, under its unit (and sale) as the page groups it.
const report::Columns ColunasCaixaVendas{{u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
                                         {u"cdVenda"_s, u"Venda"_s, ColumnKind::Text},
                                         {u"dtVenda"_s, u"Data"_s, ColumnKind::Date},
                                         {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
                                         {u"nmVendedor"_s, u"Vendedor"_s, ColumnKind::Text},
                                         {u"ECF"_s, u"ECF"_s, ColumnKind::Text},
                                         {u"cdCF"_s, u"Cupom"_s, ColumnKind::Text},
                                         {u"cdProduto"_s, u"Código"_s, ColumnKind::Text},
                                         {u"cdReferencia"_s, u"Referência"_s, ColumnKind::Text},
                                         {u"dsProduto"_s, u"Produto"_s, ColumnKind::Text},
                                         {u"qtProduto"_s, u"Qtd."_s, ColumnKind::Integer},
                                         {u"vlVenda"_s, u"Valor"_s, ColumnKind::Money},
                                         {u"vlDesconto"_s, u"Desconto"_s, ColumnKind::Money},
                                         {u"vlTotal"_s, u"Total"_s, ColumnKind::Money}};
// vlLancado and vlRestante belong to the whole sale and repeat on each of its payment lines, so
// they are not to be added up over the lines.
const report::Columns ColunasCaixaPagamento{{u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
                                            {u"cdVenda"_s, u"Venda"_s, ColumnKind::Text},
                                            {u"nmTipoForma"_s, u"Tipo"_s, ColumnKind::Text},
                                            {u"dsFormaPagamento"_s, u"Forma"_s, ColumnKind::Text},
                                            {u"qtParcela"_s, u"Parc."_s, ColumnKind::Integer},
                                            {u"vlParcela"_s, u"Vl. Parcela"_s, ColumnKind::Money},
                                            {u"dtRegistro"_s, u"Registro"_s, ColumnKind::DateTime},
                                            {u"vlLancado"_s, u"Lançado"_s, ColumnKind::Money},
                                            {u"vlRestante"_s, u"Restante"_s, ColumnKind::Money}};
// vlPago is the amount of one method, while vlFatura, vlDesconto and vlJuros are the instalment's
// and repeat when it was paid with several methods.
const report::Columns ColunasCaixaRecebimento{{u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
                                              {u"Tipo"_s, u"Tipo"_s, ColumnKind::Text},
                                              {u"cd"_s, u"Código"_s, ColumnKind::Text},
                                              {u"cdReferencia"_s, u"Parcela"_s, ColumnKind::Text},
                                              {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
                                              {u"dsFormaPagamento"_s, u"Forma"_s, ColumnKind::Text},
                                              {u"dtPago"_s, u"Pago em"_s, ColumnKind::Date},
                                              {u"vlFatura"_s, u"Vl. Parcela"_s, ColumnKind::Money},
                                              {u"vlDesconto"_s, u"Desconto"_s, ColumnKind::Money},
                                              {u"vlJuros"_s, u"Juros"_s, ColumnKind::Money},
                                              {u"vlPago"_s, u"Vl. Pago"_s, ColumnKind::Money}};
const report::Columns ColunasCaixaLancamento{
        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
        {u"cdMovimentoFinanceiro"_s, u"Código"_s, ColumnKind::Text},
        {u"dsTipoMovimento"_s, u"Movimento"_s, ColumnKind::Text},
        {u"dsMovimentoFinanceiro"_s, u"Descrição"_s, ColumnKind::Text},
        {u"dtMovimento"_s, u"Data"_s, ColumnKind::DateTime},
        {u"Funcionario"_s, u"Funcionário"_s, ColumnKind::Text},
        {u"flEntrada"_s, u"Entrada"_s, ColumnKind::Integer},
        {u"vlMovimento"_s, u"Valor"_s, ColumnKind::Money}};
// ValorString does not come from the query: MontaRelatorio adds it as text, because it carries the
// sign of its class before the amount.
const report::Columns ColunasCaixaResumo{{u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
                                         {u"dsTipoLancamento"_s, u"Lançamento"_s, ColumnKind::Text},
                                         {u"Tipo"_s, u"Tipo"_s, ColumnKind::Text},
                                         {u"Data"_s, u"Data"_s, ColumnKind::DateTime},
                                         {u"Modalidade"_s, u"Modalidade"_s, ColumnKind::Text},
                                         {u"dsHistorico"_s, u"Histórico"_s, ColumnKind::Text},
                                         {u"ValorString"_s, u"Valor"_s, ColumnKind::Text}};

} // namespace

// The period and the stores are read back later through Filtro, while the unit and name lists are
// read through their own selection. The queries stay closed until MontaRelatorio.
TfrmImpCaixa::TfrmImpCaixa(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent),
      qryVendas(DM->ADOConnection1),
      qryPagamento(DM->ADOConnection1),
      qryPagamentoResumo(DM->ADOConnection1),
      qryRecebimentos(DM->ADOConnection1),
      qryLancamentos(DM->ADOConnection1),
      qryResumo(DM->ADOConnection1) {
    setObjectName(QStringLiteral("frmImpCaixa"));
    setWindowTitle(QStringLiteral("Impressão Caixa"));
    cbbRegiao = Filtro->CriaComboRegiao(this, QStringLiteral("-- SEM FILTRO POR REGIÃO --"));
    cbbRegiao->setObjectName(QStringLiteral("cbbRegiao"));
    cmbLoja = Filtro->CriaComboLoja(this, QStringLiteral("-- SEM FILTRO POR LOJA --"));
    clbUnidades = Filtro->CriaUnidades(this, QStringLiteral("VENDAS DA LOJA"),
                                       QStringLiteral("Unidades"));
    clbUnidades->clb->setObjectName(QStringLiteral("clbUnidades"));
    clbUnidades->chkTodos->setObjectName(QStringLiteral("chkUnidades"));
    clbUnidades->chkTodos->setText(QStringLiteral("Marcar / Desmarcar todos"));
    cmbFuncao = Filtro->CriaComboFuncao(this);
    // The names: users of the stores listed, of the chosen function.
    clbVendedor = Filtro->CriaUsuarios(this, QStringLiteral("NOMES"), QStringLiteral("Vendedor"));
    clbVendedor->chkTodos->setText(QStringLiteral("Marcar / Desmarcar todos"));
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("dtpIni");
    definicao.NomeFim = QStringLiteral("dtpFim");
    definicao.RotuloInicio = QStringLiteral("Vendas entre:");
    definicao.RotuloFim = QStringLiteral("-");
    definicao.Controle = TControlePeriodo::Seletor;
    definicao.Padrao = TPadraoPeriodo::Hoje;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, definicao);
    dtpIni = datas->dtpInicio;
    dtpFim = datas->dtpFim;
    btnGerarResumo = CriaVisualizar(QStringLiteral("btnGerarResumo"));
    ArquivoRelatorio = QStringLiteral("Caixa.fr3");

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Região:"), this), 0, 0);
    grade->addWidget(cbbRegiao, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Loja:"), this), 1, 0);
    grade->addWidget(cmbLoja, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Função:"), this), 2, 0);
    grade->addWidget(cmbFuncao, 2, 1);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(datas);
    periodo->addStretch();
    periodo->addWidget(btnGerarResumo);
    auto* listas = new QHBoxLayout;
    listas->addWidget(clbUnidades);
    listas->addWidget(clbVendedor);
    auto* l = new QVBoxLayout(this);
    l->addLayout(grade);
    l->addLayout(listas, 1);
    l->addLayout(periodo);
    resize(760, 560);
}

void TfrmImpCaixa::FormShow() {
    TfrmRelatorio::FormShow();
    // The store's own sales stand out at the top of the units.
    auto destaca = [this] {
        // With an empty list item(0) is null, and the lines below would dereference it.
        if (clbUnidades->clb->count() == 0) return;
        QListWidgetItem* primeiro = clbUnidades->clb->item(0);
        QFont f = primeiro->font();
        f.setBold(true);
        primeiro->setFont(f);
        primeiro->setForeground(QColor(0, 128, 128));
    };
    // Marked once now and again after each change of store or region, since bold and colour belong
    // to the item and are lost with it when a list is refilled. Qt calls slots in the order they
    // were connected, so destaca runs after the handlers connected before this point.
    destaca();
    connect(cmbLoja, &QComboBox::currentIndexChanged, this, destaca);
    connect(cbbRegiao, &QComboBox::currentIndexChanged, this, destaca);
}

// The caller names its own columns, because the same choices apply to different things: the names
// are sellers in the sales, the user on the instalment in the receipts and employees in the
// entries. The ids have to be in the text itself, as vincula binds nothing but the period.
QString TfrmImpCaixa::filtros(const QString& loja, const QString& unidade,
                              const QString& nomes) const {
    QString f;
    // The store chosen, or every store the list holds (the user's, in the region chosen).
    f += Filtro->CondicaoLojas(loja);
    f += TFiltroRelatorio::CondicaoUnidades(unidade, m_unidades);
    f += TFiltroRelatorio::CondicaoIn(nomes, m_nomes);
    return f;
}

// Gives values to :dtInicio and :dtFimMaisUm; every statement opened through abre has to use those
// names.
void TfrmImpCaixa::vincula(db::Query& q) const { m_periodo.Vincula(q); }

// Stores the choices, opens the six queries and derives the sorted copies and the Resumo table
// from those already open. Returns false only when the period can't be read, before any query is
// touched; an empty result is left for Prepara to judge.
bool TfrmImpCaixa::MontaRelatorio() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    // Stored before any SQL is composed, because filtros and vincula read these fields and not the
    // controls.
    m_periodo = *periodo;
    m_unidades = clbUnidades->Selecao().Ids;
    m_nomes = clbVendedor->Selecao().Ids;

    // The query objects are used again on each run, so the old result and parameters go before the
    // new text comes in. The sales query, opened first, orders by positions 6 and 7, the unit id
    // and name. Its coupon columns look at the sale's latest coupon with status 1, 2 or 7: a
    // latest of 1 or 7 gives ECF S, a latest of 2 gives N, and with none ECF is N and cdCF is 0.
    const auto abre = [this](db::Query& q, const QString& sql) {
        q.Close();
        q.Parameters.Clear();
        q.SQL.setText(sql);
        vincula(q);
        Local->AbreConexao(q);
    };

    // "Relatorio": the product lines of the sales with a payment registered in the period.
    abre(qryVendas,
         QStringLiteral("SELECT V.idVenda, V.cdVenda, V.dtVenda, (SELECT MAX(M.idMovimento) FROM "
                        "estMovimento M WHERE M.idVenda = V.idVenda) AS idMovimento, "
                        "L.nmLoja, ") +
                 unidadeCaixa(QStringLiteral("U"), QStringLiteral("L")) +
                 QStringLiteral(", CLI.nmPessoa, ") +
                 sqlpessoa::Usuario(QStringLiteral("USR"), QStringLiteral("nmUsuario")) +
                 QStringLiteral(
                         " AS nmVendedor, "
                         "PR.cdProduto, PR.cdReferencia, PR.dsProduto, VP.qtProduto, VP.vlVenda, "
                         "VP.vlDesconto, VP.qtProduto * VP.vlVenda AS vlTotal, ") +
                 TotalVenda +
                 QStringLiteral(
                         " AS vlTotalVenda, "
                         "CASE WHEN (SELECT C.idStatusCupomFiscal FROM fisCupomFiscal C WHERE "
                         "C.idVenda = V.idVenda AND C.idStatusCupomFiscal IN (1, 2, 7) "
                         "           ORDER BY C.idCupomFiscal DESC LIMIT 1) IN (1, 7) THEN 'S' "
                         "ELSE 'N' END AS ECF, "
                         "COALESCE((SELECT C.cdCupomFiscal FROM fisCupomFiscal C WHERE C.idVenda = "
                         "V.idVenda AND C.idStatusCupomFiscal IN (1, 2, 7) "
                         "          ORDER BY C.idCupomFiscal DESC LIMIT 1), '0') AS cdCF "
                         "FROM tbgVendaProduto VP "
                         "INNER JOIN tbgVenda V ON V.idVenda = VP.idVenda "
                         "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja ") +
                 QStringLiteral(
                         "LEFT JOIN tbgUnidade U ON U.idUnidade = V.idUnidade "
                         "%1LEFT JOIN tbgPessoa CLI ON CLI.idPessoa = V.idPessoa "
                         "INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
                         "LEFT JOIN tbgProduto PR ON PR.idProduto = PL.idProduto "
                         "WHERE ")
                         .arg(sqlpessoa::JuntaUsuario(QStringLiteral("USR"),
                                                      QStringLiteral("V.idVendedor"))) +
                 PagamentoNoPeriodo +
                 filtros(QStringLiteral("L.idLoja"), QStringLiteral("V.idUnidade"),
                         QStringLiteral("V.idVendedor")) +
                 QStringLiteral(" ORDER BY L.nmLoja, 6, 7, V.idVenda, VP.idVendaProduto"));

    // "Pagamento": every payment line of those sales registered up to the end of the period.
    const QString linhasPagamento =
            QStringLiteral("FROM tbgVendaFormaPagamento VP "
                           "INNER JOIN tbgVenda V ON V.idVenda = VP.idVenda "
                           "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                           "VP.idFormaPagamento AND FP.flContabilizaCaixa = 1 "
                           "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
                           "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja ") +
            QStringLiteral("LEFT JOIN tbgUnidade U ON U.idUnidade = V.idUnidade ");
    // Used with linhasPagamento by the payment page and by its summary by kind; there VP is the
    // payment line, not the product line as in the sales query. idTipoForma must stay third,
    // because the summary orders by position 3 to keep each kind together.
    const QString colunasPagamento =
            QStringLiteral("V.cdVenda, V.idVenda, ") + IdTipoForma +
            QStringLiteral(" AS idTipoForma, TF.cdTipoForma, ") + NmTipoForma +
            QStringLiteral(
                    " AS nmTipoForma, FP.idFormaPagamento, FP.dsFormaPagamento, VP.qtParcela, "
                    "VP.vlParcela, VP.dtRegistro, 1 AS flVenda");
    // Serves the three statements built on linhasPagamento: the payment page, its summary and the
    // sales part of Resumo.
    const QString filtroVenda = filtros(QStringLiteral("V.idLoja"), QStringLiteral("V.idUnidade"),
                                        QStringLiteral("V.idVendedor"));
    // The window sum adds the sale's lines up to the end of the period, including those registered
    // before it began. A sale of 300 with one payment of 100 and another of 2 instalments of 80
    // gets vlLancado 260 and vlRestante 40 on both rows. The outer SELECT is needed because
    // vlVenda and vlLancado are aliases, which can't be used in the list that defines them.
    abre(qryPagamento,
         QStringLiteral("SELECT X.*, X.vlVenda - X.vlLancado AS vlRestante FROM (SELECT ") +
                 colunasPagamento + QStringLiteral(", ") + TotalVenda +
                 QStringLiteral(" AS vlVenda, L.nmLoja, ") +
                 unidadeCaixa(QStringLiteral("U"), QStringLiteral("L")) +
                 QStringLiteral(", SUM(VP.qtParcela * VP.vlParcela) OVER (PARTITION BY V.idVenda) "
                                "AS vlLancado, VP.idVendaFormaPagamento ") +
                 linhasPagamento + QStringLiteral("WHERE VP.dtRegistro < :dtFimMaisUm AND ") +
                 PagamentoNoPeriodo + filtroVenda +
                 QStringLiteral(") X ORDER BY X.nmLoja, X.idUnidade, X.nmUnidade, X.idVenda, "
                                "X.dtRegistro, X.idVendaFormaPagamento"));

    // "Recebimento": the instalments received in the period.
    const QString colunasRecebimento =
            QStringLiteral("F.idFatura, F.cdReferencia, F.dtPago, F.vlFatura, F.vlDesconto, "
                           "F.vlJuros, %1 AS vlPago, ") +
            IdTipoForma + QStringLiteral(" AS idTipoForma, ") + NmTipoForma +
            QStringLiteral(" AS nmTipoForma, FP.dsFormaPagamento, "
                           "CASE WHEN F.idVenda IS NOT NULL THEN 'Venda' ELSE 'Duplicata' END AS "
                           "Tipo, COALESCE(F.idVenda, F.idDuplicata) AS id, "
                           "COALESCE(V.cdVenda, D.cdDuplicata) AS cd, COALESCE(V.dtVenda, "
                           "D.dtRegistro) AS data, L.nmLoja, ") +
            unidadeCaixa(QStringLiteral("U"), QStringLiteral("L")) +
            QStringLiteral(", CLI.nmPessoa, "
                           "COALESCE((SELECT S.NomeEUsuario FROM vwUsuario S WHERE S.idUsuario = "
                           "COALESCE(V.idVendedor, D.idVendedor)), 'N/D') AS Caixa, "
                           "(SELECT S.NomeEUsuario FROM vwUsuario S WHERE S.idUsuario = "
                           "F.idUsuario) AS UsuarioBaixa");
    // Applies to where and by whom the instalment was settled, not to the seller. The receipts
    // page and the receipts part of Resumo both use it, which keeps them on the same instalments.
    const QString filtroRecebimento =
            filtros(QStringLiteral("F.idLojaBaixa"), QStringLiteral("F.idUnidadeBaixa"),
                    QStringLiteral("F.idUsuario"));
    // The union is wrapped so that one ORDER BY sorts both parts together. An instalment paid with
    // two methods gives two rows with the same idFatura.
    abre(qryRecebimentos,
         QStringLiteral("SELECT X.* FROM (") +
                 recebimentosCaixa(colunasRecebimento, filtroRecebimento) +
                 QStringLiteral(
                         ") X ORDER BY X.nmLoja, X.idUnidade, X.nmUnidade, X.id, X.idFatura"));

    // "Lancamento": the financial entries of the period.
    const QString entradas =
            QStringLiteral(
                    "FROM finMovimentoFinanceiro MF "
                    "INNER JOIN finTipoMovimento TM ON TM.idTipoMovimento = MF.idTipoMovimento "
                    "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = MF.idFormaPagamento "
                    "AND FP.flContabilizaCaixa = 1 "
                    "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
                    "INNER JOIN tbgLoja L ON L.idLoja = MF.idLoja ") +
            QStringLiteral("LEFT JOIN tbgUnidade U ON U.idUnidade = MF.idUnidade "
                           "LEFT JOIN segUsuario SU ON SU.idPessoa = MF.idFuncionario "
                           "WHERE MF.dtMovimento >= :dtInicio AND MF.dtMovimento < :dtFimMaisUm") +
            filtros(QStringLiteral("L.idLoja"), QStringLiteral("MF.idUnidade"),
                    QStringLiteral("MF.idFuncionario"));
    // Positions 8 and 9 are the unit id and name from unidadeCaixa, after seven other columns.
    // entradas holds the joins, the period and the filters, and is used again for the third part
    // of Resumo.
    abre(qryLancamentos,
         QStringLiteral(
                 "SELECT MF.idMovimentoFinanceiro, MF.cdMovimentoFinanceiro, TM.dsTipoMovimento || "
                 "' - ' || RTRIM(FP.dsFormaPagamento) AS dsTipoMovimento, "
                 "MF.dsMovimentoFinanceiro, MF.dtMovimento, MF.vlMovimento, L.nmLoja, ") +
                 unidadeCaixa(QStringLiteral("U"), QStringLiteral("L")) +
                 QStringLiteral(", SU.nmLogin AS Funcionario, FP.idTipoForma, TF.nmTipoForma, "
                                "TM.flEntrada ") +
                 entradas + QStringLiteral(" ORDER BY L.nmLoja, 8, 9, MF.idMovimentoFinanceiro"));

    // The page lists the receipts by unit and its summary needs them by kind, so the summary gets
    // a copy sorted by idTipoForma. The sort is stable, so within a kind the order by store, unit
    // and sale remains.
    const auto recebimento = std::make_shared<report::QueryDataSource>(qryRecebimentos);
    RecebimentoResumo = visaoCaixa(recebimento, QStringLiteral("idTipoForma"), {});
    const auto lancamento = std::make_shared<report::QueryDataSource>(qryLancamentos);
    // Looked up once for the two copies below: flEntrada 1 goes to the first and 0 to the second,
    // so no entry is in both.
    const int colEntrada = lancamento->columnIndex(QStringLiteral("flEntrada"));
    LancamentoResumoEntrada =
            visaoCaixa(lancamento, QStringLiteral("idTipoForma"), [lancamento, colEntrada](int r) {
                return lancamento->value(r, colEntrada).toInt() == 1;
            });
    LancamentoResumoSaida =
            visaoCaixa(lancamento, QStringLiteral("idTipoForma"), [lancamento, colEntrada](int r) {
                return lancamento->value(r, colEntrada).toInt() == 0;
            });

    // "PagamentoResumo": the payment lines registered in the period, by kind.
    abre(qryPagamentoResumo,
         QStringLiteral("SELECT ") + colunasPagamento + QLatin1Char(' ') + linhasPagamento +
                 QStringLiteral(
                         "WHERE VP.dtRegistro >= :dtInicio AND VP.dtRegistro < :dtFimMaisUm") +
                 filtroVenda + QStringLiteral(" ORDER BY 3, V.idVenda, VP.idVendaFormaPagamento"));

    // "Resumo": every amount with its class, 0 neutral, 1 money in, 2 money out.
    const QString colunasResumoRecebimento = QStringLiteral(
            "COALESCE(F.idVenda, F.idDuplicata) AS id, 'ENTRADA' AS dsTipoLancamento, "
            "CASE WHEN FP.idFormaPagamento = 1 THEN 1 ELSE 0 END AS TipoMovimento, F.dtPago AS "
            "Data, "
            "CASE WHEN F.idVenda IS NOT NULL THEN 'RECEB. V' ELSE 'RECEB. D' END AS Tipo, "
            "FP.idFormaPagamento, "
            "FP.dsFormaPagamento AS Modalidade, "
            "CAST(COALESCE(V.cdVenda, D.cdDuplicata) AS VARCHAR(20)) || ' - ' || "
            "COALESCE(CLI.nmPessoa, '') AS dsHistorico, "
            "%1 AS valor, %1 AS vlSaldo, COALESCE(U.idUnidade, 0) AS idUnidade, "
            "COALESCE(U.nmUnidade, 'LOJA MATRIZ') AS nmUnidade, "
            "2 AS Ordem, L.nmLoja");
    // First part of Resumo, one row per payment line registered in the period. Only
    // idFormaPagamento 1 counts as money in: 3 instalments of 50 give valor 150, class 1 and
    // vlSaldo 150, while another method gives valor 150, class 0 and vlSaldo 0. UNION ALL matches
    // columns by position and takes the names from this part, so the three lists must keep the
    // same order and number.
    const QString vendas =
            QStringLiteral("SELECT V.idVenda AS id, '' AS dsTipoLancamento, CASE WHEN "
                           "FP.idFormaPagamento = 1 THEN 1 ELSE 0 END AS TipoMovimento, "
                           "VP.dtRegistro AS Data, 'VENDA' AS Tipo, FP.idFormaPagamento, "
                           "FP.dsFormaPagamento AS Modalidade, "
                           "CAST(V.cdVenda AS VARCHAR(20)) || ' - ' || COALESCE(CLI.nmPessoa, '') "
                           "AS dsHistorico, VP.qtParcela * VP.vlParcela AS valor, "
                           "CASE WHEN FP.idFormaPagamento = 1 THEN VP.qtParcela * VP.vlParcela "
                           "ELSE 0 END AS vlSaldo, "
                           "COALESCE(U.idUnidade, 0) AS idUnidade, COALESCE(U.nmUnidade, 'LOJA "
                           "MATRIZ') AS nmUnidade, 1 AS Ordem, L.nmLoja ") +
            linhasPagamento +
            QStringLiteral("LEFT JOIN tbgPessoa CLI ON CLI.idPessoa = V.idPessoa "
                           "WHERE VP.dtRegistro >= :dtInicio AND VP.dtRegistro < :dtFimMaisUm") +
            filtroVenda;
    // The exit is tested first, so an outlay is class 2 even with idFormaPagamento 1. An outlay of
    // 80 gives valor 80 and vlSaldo -80; an entry gives vlSaldo its full amount whatever the
    // method.
    const QString lancamentos =
            QStringLiteral("SELECT MF.idMovimentoFinanceiro AS id, CASE WHEN TM.flEntrada = 1 THEN "
                           "'ENTRADA' ELSE 'SAÍDA' END AS dsTipoLancamento, "
                           "CASE WHEN TM.flEntrada = 0 THEN 2 WHEN FP.idFormaPagamento = 1 THEN 1 "
                           "ELSE 0 END AS TipoMovimento, MF.dtMovimento AS Data, "
                           "'LANÇAMENTO' AS Tipo, FP.idFormaPagamento, TM.dsTipoMovimento || ' - ' "
                           "|| RTRIM(FP.dsFormaPagamento) AS Modalidade, "
                           "CAST(MF.cdMovimentoFinanceiro AS VARCHAR(20)) || ' - ' || "
                           "MF.dsMovimentoFinanceiro AS dsHistorico, MF.vlMovimento AS valor, "
                           "CASE WHEN TM.flEntrada = 1 THEN MF.vlMovimento ELSE -MF.vlMovimento "
                           "END AS vlSaldo, "
                           "COALESCE(U.idUnidade, 0) AS idUnidade, COALESCE(U.nmUnidade, 'LOJA "
                           "MATRIZ') AS nmUnidade, 3 AS Ordem, L.nmLoja ") +
            entradas;
    // An empty OVER sums over all rows, so the three grand totals repeat on each one. Rows of 150
    // in class 1, 80 in class 2 and 40 in class 0 all carry 40 neutral, 150 in and 80 out; the
    // outlays total is positive, as it adds valor and not vlSaldo. Ordem puts sales before
    // receipts and receipts before entries. A row without a unit has idUnidade 0 here, not the
    // negative store id of unidadeCaixa.
    abre(qryResumo, QStringLiteral("SELECT X.*, "
                                   "SUM(CASE WHEN X.TipoMovimento = 0 THEN X.valor ELSE 0 END) "
                                   "OVER () AS vlTotalNeutro, "
                                   "SUM(CASE WHEN X.TipoMovimento = 1 THEN X.valor ELSE 0 END) "
                                   "OVER () AS vlTotalEntrada, "
                                   "SUM(CASE WHEN X.TipoMovimento = 2 THEN X.valor ELSE 0 END) "
                                   "OVER () AS vlTotalSaida "
                                   "FROM (") +
                            vendas + QStringLiteral(" UNION ALL ") +
                            recebimentosCaixa(colunasResumoRecebimento, filtroRecebimento) +
                            QStringLiteral(" UNION ALL ") + lancamentos +
                            QStringLiteral(") X ORDER BY X.Ordem, X.nmLoja, X.idUnidade, "
                                           "X.nmUnidade, X.id, X.idFormaPagamento"));

    // The amount with its class's sign, written here as the report shows money.
    const auto resumo = std::make_shared<report::QueryDataSource>(qryResumo);
    // The query's columns keep their places and ValorString goes last; the loop below fills each
    // row in that same order, so the two must change together.
    QStringList colunas;
    for (int c = 0; c < resumo->columnCount(); ++c) colunas << resumo->columnName(c);
    colunas << QStringLiteral("ValorString");
    Resumo = std::make_shared<report::TableDataSource>(colunas);
    const int colTipo = resumo->columnIndex(QStringLiteral("TipoMovimento"));
    const int colValor = resumo->columnIndex(QStringLiteral("valor"));
    for (int r = 0; r < resumo->rowCount(); ++r) {
        std::vector<report::Value> linha;
        for (int c = 0; c < resumo->columnCount(); ++c) linha.push_back(resumo->value(r, c));
        const int tipo = resumo->value(r, colTipo).toInt();
        // The sign comes from the class and not from the amount, since an outlay of 80 has a valor
        // of 80 and only its class 2 tells it from money in.
        const QString sinal = tipo == 1   ? QStringLiteral("(+) ")
                              : tipo == 2 ? QStringLiteral("(-) ")
                                          : QStringLiteral("(=) ");
        linha.emplace_back(
                sinal +
                regional::formatGrouped(
                        resumo->value(r, colValor).toMoney().roundedToCents().toDouble(), 2));
        Resumo->appendRow(std::move(linha));
    }

    // Queries go in directly where their own order serves, as with PagamentoResumo, which its SQL
    // already orders by kind. The other summaries and Resumo go in as the tables made above.
    frxReport.setDataset(QStringLiteral("Relatorio"), qryVendas);
    frxReport.setDataset(QStringLiteral("Pagamento"), qryPagamento);
    frxReport.setDataset(QStringLiteral("PagamentoResumo"), qryPagamentoResumo);
    frxReport.setDataset(QStringLiteral("Recebimento"), qryRecebimentos);
    frxReport.setDataset(QStringLiteral("RecebimentoResumo"), RecebimentoResumo);
    frxReport.setDataset(QStringLiteral("Lancamento"), qryLancamentos);
    frxReport.setDataset(QStringLiteral("LancamentoResumoEntrada"), LancamentoResumoEntrada);
    frxReport.setDataset(QStringLiteral("LancamentoResumoSaida"), LancamentoResumoSaida);
    frxReport.setDataset(QStringLiteral("Resumo"), Resumo);
    // The five listing datasets get columns; the four summaries by kind are registered without.
    frxReport.setColumns(QStringLiteral("Relatorio"), ColunasCaixaVendas);
    frxReport.setColumns(QStringLiteral("Pagamento"), ColunasCaixaPagamento);
    frxReport.setColumns(QStringLiteral("Recebimento"), ColunasCaixaRecebimento);
    frxReport.setColumns(QStringLiteral("Lancamento"), ColunasCaixaLancamento);
    frxReport.setColumns(QStringLiteral("Resumo"), ColunasCaixaResumo);
    return true;
}

// Returns false for a period that can't be read as well as for an empty result, and sets the
// report variables only once there is something to print.
bool TfrmImpCaixa::Prepara() {
    if (!MontaRelatorio()) return false;
    // One row in any of the three is enough: a period with nothing but an expense entry still
    // prints.
    if (qryVendas.RecordCount() == 0 && qryRecebimentos.RecordCount() == 0 &&
        qryLancamentos.RecordCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    // Comes after MontaRelatorio, which fills m_periodo. The list is assigned whole, so nothing of
    // an earlier run remains. With no store chosen, LOJAVISUALIZA carries the combo's own text for
    // no filter.
    Variaveis = {{QStringLiteral("PERIODO"), m_periodo.Texto()},
                 {QStringLiteral("LOJAVISUALIZA"), cmbLoja->currentText()}};
    return true;
}
