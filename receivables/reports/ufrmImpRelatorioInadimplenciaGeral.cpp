/*
 * Builds the store ranking by overdue share and hands it to the report. Prepara drives it: it
 * copies the checked stores into idLojas and nmLojas, calls MontaRelatorio, then passes the
 * finished qry to frxReport with its columns and heading variables. MontaRelatorio takes its
 * stores from idLojas, so that list has to be filled first, but reads the period, base date and
 * order straight from the widgets. It sorts in memory because the rate is computed after the
 * query, from the sums it returns.
 */
#include "ufrmImpRelatorioInadimplenciaGeral.h"
#include "CarteiraInadimplencia.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace inadimplencia;

namespace {

using report::ColumnKind;
using namespace Qt::StringLiterals;

// One row per store, as the page prints it.
const report::Columns ColunasGestao{{u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
                                    {u"vlSoma"_s, u"Soma Geral"_s, ColumnKind::Money},
                                    {u"vlAvista"_s, u"A Vista"_s, ColumnKind::Money},
                                    {u"vlFinanceira"_s, u"Financeira"_s, ColumnKind::Money},
                                    {u"vlCartao"_s, u"Cartão"_s, ColumnKind::Money},
                                    {u"vlCarteira"_s, u"Carteira"_s, ColumnKind::Money},
                                    {u"vlAVencer"_s, u"A Vencer"_s, ColumnKind::Money},
                                    {u"vlVencido"_s, u"Vencido"_s, ColumnKind::Money},
                                    {u"prcAtraso"_s, u"Atraso (%)"_s, ColumnKind::Number}};

} // namespace

TfrmImpRelatorioInadimplenciaGeral::TfrmImpRelatorioInadimplenciaGeral(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpRelatorioInadimplenciaGeral"));
    setWindowTitle(QStringLiteral("Inadimplência Gestão"));
    QComboBox* regiao =
            Filtro->CriaComboRegiao(this, QStringLiteral("-- SEM FILTRO POR REGIÃO --"));
    regiao->setObjectName(QStringLiteral("cbbRegiao"));
    Filtro->CriaLojas(this, QStringLiteral("Lojas:"));
    Filtro->Lojas->chkTodos->setObjectName(QStringLiteral("chkLoja"));
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("dtpIni");
    definicao.NomeFim = QStringLiteral("dtpFim");
    definicao.RotuloInicio = definicao.RotuloFim = QString();
    definicao.Controle = TControlePeriodo::Seletor;
    // The two date editors belong to this period widget; dtpIni and dtpFim just point into it.
    // Filtro->Periodo is what the query and the heading read later.
    TCampoPeriodo* periodo = Filtro->CriaPeriodo(this, definicao);
    dtpIni = periodo->dtpInicio;
    dtpFim = periodo->dtpFim;
    dtpDataBase = NovaDataCalendario(this, "dtpDataBase");
    cmbOrdem = new QComboBox(this);
    cmbOrdem->setObjectName(QStringLiteral("cmbOrdem"));
    cmbOrdem->addItems({QStringLiteral("CRESCENTE"), QStringLiteral("DECRESCENTE")});
    // Index 1 is DECRESCENTE, so the highest delay rate comes first by default. MontaRelatorio
    // tests for index 0 rather than the text, so the order of these two items must stay.
    cmbOrdem->setCurrentIndex(1);
    CriaVisualizar();
    ArquivoRelatorio = QStringLiteral("InadimplenciaGestao.fr3");

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Região:"), this), 0, 0);
    g->addWidget(regiao, 0, 1, 1, 3);
    g->addWidget(Filtro->Lojas, 1, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Vendas Efetuadas Entre:"), this), 2, 0);
    g->addWidget(periodo, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data Base:"), this), 3, 0);
    g->addWidget(dtpDataBase, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Ordem:"), this), 4, 0);
    g->addWidget(cmbOrdem, 4, 1);
    g->addWidget(btnVisualizar, 4, 3);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    resize(520, 520);
}

// Resets the base date whenever the form is shown, counting back 20 days from the server's date
// and not the workstation's: on 30 March it proposes 10 March.
void TfrmImpRelatorioInadimplenciaGeral::FormShow() {
    TfrmRelatorio::FormShow();
    dtpDataBase->setDate(Local->dtServidor.date().addDays(-20));
}

void TfrmImpRelatorioInadimplenciaGeral::MontaRelatorio() {
    // Receipts of the period by the payment lines of the store's sales; the
    // open booklet portfolio by the instalments of its sales and duplicatas.
    // The settled band is left out; a sale or duplicata without band counts.
    const QString parcela = QStringLiteral("VFP.qtParcela * VFP.vlParcela");
    // Receipts and portfolio are each summed per store in their own subquery before the join, so
    // payment lines and instalments cannot multiply each other. The LEFT JOINs keep a store that
    // has neither, with null sums. The period limits only the receipts (R); the portfolio (C)
    // takes open instalments of any date and uses the base date only to split them into overdue
    // and still to fall due.
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            QStringLiteral(
                    "SELECT L.idLoja, L.nmLoja, R.vlCartao, R.vlFinanceira, R.vlAvista, "
                    "C.vlCarteira, C.vlVencido, C.vlAVencer "
                    "FROM tbgLoja L JOIN vwLojaVisibilidade LV ON LV.idLoja = L.idLoja AND "
                    "LV.idPessoa = :usuario "
                    "LEFT JOIN (SELECT V.idLoja, "
                    "SUM(CASE WHEN FP.idTipoVenda = 2 THEN %1 END) AS vlCartao, "
                    "SUM(CASE WHEN FP.idTipoVenda = 3 AND FP.flEmiteCarne = 0 THEN %1 END) AS "
                    "vlFinanceira, "
                    "SUM(CASE WHEN FP.idTipoVenda = 1 AND FP.flEmiteCarne = 0 THEN %1 END) AS "
                    "vlAvista "
                    "FROM tbgVendaFormaPagamento VFP JOIN tbgVenda V ON V.idVenda = VFP.idVenda "
                    "JOIN finFormaPagamento FP ON FP.idFormaPagamento = VFP.idFormaPagamento "
                    "WHERE FP.flContabilizaCaixa = 1 AND V.idStatusAdimplencia <> 8 "
                    "AND %2 GROUP BY V.idLoja) R ON R.idLoja = L.idLoja "
                    "LEFT JOIN (SELECT F.idLoja, SUM(F.vlFatura) AS vlCarteira, "
                    "SUM(CASE WHEN F.dtVencimento < :dtBase THEN F.vlFatura END) AS vlVencido, "
                    "SUM(CASE WHEN F.dtVencimento >= :dtBase THEN F.vlFatura END) AS vlAVencer "
                    "FROM vwFaturaArea F JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                    "F.idFormaPagamento "
                    "WHERE FP.flEmiteCarne = 1 AND FP.flContabilizaCaixa = 1 AND F.dtPago IS NULL "
                    "AND F.idStatusAdimplencia <> 8 GROUP BY F.idLoja) C ON C.idLoja = L.idLoja "
                    "WHERE L.idLoja IN ")
                    .arg(parcela, TPeriodo::Condicao(QStringLiteral("VFP.dtRegistro"))) +
            db::Dialect::inList(idLojas) + QStringLiteral(" ORDER BY L.nmLoja, L.idLoja"));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    // Binds the period to the condition that TPeriodo::Condicao placed in the SQL on
    // VFP.dtRegistro; the two go together, so changing one side means changing the other.
    Filtro->Periodo->Le()->Vincula(q);
    // Midnight at the start of the base date is the limit. With 10 March, an instalment due on 9
    // March is overdue, while one due on 10 March counts as still to fall due.
    q.ParamByName(QStringLiteral("dtBase")).Value = QDateTime(dtpDataBase->date(), QTime(0, 0));
    Local->AbreConexao(q);

    // Linha is filled by position further down, so the order of its fields must match that
    // initialiser. The money fields share one type, and swapping two of them would compile and
    // print under the wrong heading.
    struct Linha {
        int idLoja;
        QString nmLoja;
        Currency soma, cartao, financeira, avista, carteira, vencido, aVencer;
        double taxa;
    };
    std::vector<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        // A null sum, as for a store without sales in the period or without open instalments,
        // becomes zero so that the additions below work.
        auto valor = [&q](const char* c) {
            return Valor(q.FieldByName(QLatin1String(c)).Value()).value_or(Currency());
        };
        Linha l{q.FieldByName(QStringLiteral("idLoja")).AsInteger(),
                q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed(),
                {},
                valor("vlCartao"),
                valor("vlFinanceira"),
                valor("vlAvista"),
                valor("vlCarteira"),
                valor("vlVencido"),
                valor("vlAVencer"),
                0};
        // Overdue and not yet due are parts of carteira, so they are not added again. Card 100,
        // finance 200, cash 300 and booklet 400 make 1,000; with 150 of the booklet overdue, the
        // rate compares 150 with 1,000, not with 400. Where Percentual gives no result the rate is
        // 0, and the store stays in the list.
        l.soma = l.cartao + l.financeira + l.avista + l.carteira;
        l.taxa = Percentual(l.vencido, l.soma).value_or(0);
        linhas.push_back(l);
    }
    // The second argument asks for ascending order, true only for CRESCENTE. The optional is there
    // for the sorter's sake: here it always holds a value, since missing rates were already turned
    // into 0.
    OrdenaPorTaxa(linhas, cmbOrdem->currentIndex() == 0,
                  [](const Linha& l) { return std::optional<double>(l.taxa); });
    // A new dataset is made on each run, so rows from an earlier preview never mix in. The names
    // must match those in ColunasGestao, while their order must match the values appended below.
    qry = std::make_shared<report::TableDataSource>(QStringList{
            QStringLiteral("idLoja"), QStringLiteral("nmLoja"), QStringLiteral("vlSoma"),
            QStringLiteral("vlCartao"), QStringLiteral("vlFinanceira"), QStringLiteral("vlAvista"),
            QStringLiteral("vlCarteira"), QStringLiteral("vlVencido"), QStringLiteral("vlAVencer"),
            QStringLiteral("prcAtraso")});
    for (const Linha& l : linhas)
        qry->appendRow({report::Value(l.idLoja), report::Value(l.nmLoja), report::Value(l.soma),
                        report::Value(l.cartao), report::Value(l.financeira),
                        report::Value(l.avista), report::Value(l.carteira),
                        report::Value(l.vencido), report::Value(l.aVencer), report::Value(l.taxa)});
}

QString TfrmImpRelatorioInadimplenciaGeral::Periodo() const {
    // Reads the filter again at the moment of the call, so the heading shows the same period as
    // the query only while the dates stay unchanged between the two.
    return Filtro->Periodo->Le()->TextoCurto();
}

bool TfrmImpRelatorioInadimplenciaGeral::Prepara() {
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    idLojas = lojas.Ids;
    nmLojas = lojas.Textos.join(QStringLiteral(", "));
    // With nothing checked the joined names are empty. Stopping here keeps MontaRelatorio from
    // being run without stores for its IN list.
    if (nmLojas.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe ao menos uma loja!"), true);
        Filtro->Lojas->clb->setFocus();
        return false;
    }
    MontaRelatorio();
    // A store without any movement still yields a row of zeros, so no rows means that the
    // visibility join left none of the checked stores for this user.
    if (qry->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    // Dataset and columns are tied together by the name "Relatorio", which has to be the same in
    // both calls.
    frxReport.setDataset(QStringLiteral("Relatorio"), qry);
    frxReport.setColumns(QStringLiteral("Relatorio"), ColunasGestao);
    Variaveis = {{QStringLiteral("PERIODO"), Periodo()},
                 {QStringLiteral("LOJAVISUALIZA"), nmLojas}};
    return true;
}
