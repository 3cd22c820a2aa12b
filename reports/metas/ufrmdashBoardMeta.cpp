/*
 * Lists stores with their sales against three goals for one month and opens a chart for the row
 * chosen. Showing the form fills in the server's current month and loads the list; after that,
 * only btnVisualizarClick copies the ticked filters into idRegiao and idLoja and reloads.
 * MontaLista keeps the rows in Linhas and Total, and the chart is drawn from those, not from the
 * cells. A store's key stored on its tree row links the two, and a row without a key stands for
 * the totals.
 */
#include "ufrmdashBoardMeta.h"
#include "ufrmGrafico.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/ui/ColumnSizing.h"
#include "platform/ui/EditMask.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The store's key travels with its row; the totals row has none.
constexpr int ChaveLojaDashboard = Qt::UserRole;

// An invalid colour means the style has none, and the cell keeps the list's default. Bold is set
// either way.
void pintaCelulaDashboard(QTreeWidgetItem* it, int coluna, const metas::TEstiloCelula& estilo) {
    if (estilo.texto.isValid()) it->setForeground(coluna, estilo.texto);
    if (estilo.fundo.isValid()) it->setBackground(coluna, estilo.fundo);
    QFont f = it->font(coluna);
    f.setBold(estilo.negrito);
    it->setFont(coluna, f);
}
} // namespace

TfrmdashBoardMeta::TfrmdashBoardMeta(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmdashBoardMeta"_s);
    setWindowTitle(u"DashBoard Metas"_s);
    qryMetas = new db::Query(DM->ADOConnection1, this);
    qryMetas->setObjectName(u"qryMetas"_s);

    Filtro = new TFiltroRelatorio(TFonteLojas::Visiveis, this);
    // The two lists stand side by side: ticking a region does not reload the stores.
    Filtro->Cascata = false;
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    // Only the regions of the stores the user may see.
    Filtro->Regioes->Consulta = [](db::Query& q) {
        // The same query object may be filled more than once, so the earlier text and parameters
        // are dropped first.
        q.Close();
        q.Parameters.Clear();
        q.SQL.setText(
                u"SELECT DISTINCT R.idRegiao AS id, R.nmRegiao AS nome FROM vwLojaVisibilidade L "
                "JOIN tbgRegiao R ON R.idRegiao = L.idRegiao WHERE L.idPessoa = :usuario ORDER BY R.nmRegiao"_s);
        // Read when the query is prepared, not when the form is built, so the list follows the
        // user current at that moment.
        q.ParamByName(u"usuario"_s).Value = Local->idUsuario;
    };
    Filtro->CriaLojas(this, u"LOJAS"_s);

    auto* competencia = new QGroupBox(u"COMPETÊNCIA"_s, this);
    competencia->setObjectName(u"gbCompetencia"_s);
    edtCompetencia = new QLineEdit(competencia);
    edtCompetencia->setObjectName(u"edtCompetencia"_s);
    // Two digits, a slash and four digits, as in 03/2025. The mask shapes the text only; whether
    // it is a real month is decided in MontaLista.
    ui::setEditMask(edtCompetencia, u"99/9999;1;_"_s);
    auto* referencia = new QHBoxLayout(competencia);
    referencia->addWidget(new QLabel(u"Referência"_s, competencia));
    referencia->addWidget(edtCompetencia, 1);
    btnVisualizar = new QPushButton(u"Visualizar"_s, this);
    btnVisualizar->setObjectName(u"btnVisualizar"_s);
    btnVisualizar->setAutoDefault(false);

    lvLojas = new QTreeWidget(this);
    lvLojas->setObjectName(u"lvLojas"_s);
    lvLojas->setRootIsDecorated(false);
    lvLojas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLojas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLojas->setToolTip(u"Duplo CLique na Loja para Visualizar Gráfico"_s);
    // The order must match the Coluna enum, since adicionaLinha aligns and paints cells by those
    // numbers.
    const QList<QPair<QString, int>> colunas = {{u"Região"_s, 80},        {u"Loja"_s, 150},
                                                {u"Realizado"_s, 100},    {u"Saldo"_s, 100},
                                                {u"Meta Standart"_s, 90}, {u"Meta Premium"_s, 90},
                                                {u"Meta Master"_s, 90},   {u"Standart (%)"_s, 80},
                                                {u"Premium (%)"_s, 80},   {u"Master (%)"_s, 80}};
    QStringList titulos;
    for (const auto& c : colunas) titulos << c.first;
    lvLojas->setHeaderLabels(titulos);
    for (int i = 0; i < colunas.size(); ++i) lvLojas->setColumnWidth(i, colunas[i].second);
    ui::keepColumnsFitted(lvLojas);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Filtro->Regioes, 1);
    esquerda->addWidget(Filtro->Lojas, 2);
    esquerda->addWidget(competencia);
    esquerda->addWidget(btnVisualizar);
    auto* l = new QHBoxLayout(this);
    l->addLayout(esquerda);
    l->addWidget(lvLojas, 1);

    Liga(btnVisualizar, &QPushButton::clicked, &TfrmdashBoardMeta::btnVisualizarClick);
    // In an item view mouse events arrive at the viewport, so a filter on the tree itself would
    // miss the double clicks.
    lvLojas->viewport()->installEventFilter(this);
    resize(1100, 560);
}

void TfrmdashBoardMeta::FormShow() {
    TfrmSimples::FormShow();
    // Must come before MontaLista, which reads the month from this edit.
    edtCompetencia->setText(metas::TextoCompetencia(Local->dtServidor.date()));
    Filtro->Monta();
    // The first list is loaded with empty selections, whatever was chosen the last time the form
    // was shown.
    idRegiao.clear();
    idLoja.clear();
    MontaLista();
}

bool TfrmdashBoardMeta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == lvLojas->viewport()) {
        Evento([this] { lvLojasDblClick(); });
        // The event stops here, so the tree does no double-click handling of its own.
        return true;
    }
    return TfrmSimples::eventFilter(watched, event);
}

// Ticking a region or store changes nothing by itself; the selection is copied only on this click
// and stays in force until the next one.
void TfrmdashBoardMeta::btnVisualizarClick() {
    idRegiao = Filtro->SelecaoRegioes().Ids;
    idLoja = Filtro->SelecaoLojas().Ids;
    MontaLista();
}

void TfrmdashBoardMeta::MontaLista() {
    const QString texto = ui::maskText(edtCompetencia);
    const std::optional<QDate> inicio = metas::Competencia(texto);
    // On an invalid month the rows, the totals and m_competencia all stay as they were, so the
    // list and its chart still agree.
    if (!inicio) {
        Local->MSG_OK(u"Informe uma Competência Válida"_s, true);
        edtCompetencia->setFocus();
        return;
    }
    // Kept apart from the edit, because the user may type another month without reloading and the
    // chart's title must name the month of the rows shown.
    m_competencia = texto;
    Linhas =
            metas::LinhasDashboard(*qryMetas, {Local->idUsuario, texto, *inicio, idRegiao, idLoja});
    Total = metas::Totais(Linhas);
    lvLojas->clear();
    for (const metas::TLinhaMeta& linha : std::as_const(Linhas)) adicionaLinha(linha, false);
    // An empty result gets no totals row, so a double click then finds nothing to select.
    if (!Linhas.isEmpty()) adicionaLinha(Total, true);
}

// Adds one row to the tree, which owns it. Store rows get their key and colours by value; the
// totals row gets one style throughout.
QTreeWidgetItem* TfrmdashBoardMeta::adicionaLinha(const metas::TLinhaMeta& l, bool totais) {
    using metas::TextoMoeda;
    using metas::TextoPercentual;
    auto* it = new QTreeWidgetItem(
            lvLojas, {l.nmRegiao, l.nmLoja, TextoMoeda(l.vlRealizado), TextoMoeda(l.vlSaldo),
                      TextoMoeda(l.vlMetaStandart), TextoMoeda(l.vlMetaPremium),
                      TextoMoeda(l.vlMetaMaster), TextoPercentual(l.standart.aAtingir),
                      TextoPercentual(l.premium.aAtingir), TextoPercentual(l.master.aAtingir)});
    // The columns before cRealizado hold names and keep the default alignment; those from it
    // onwards hold numbers.
    for (int c = cRealizado; c < QtdColunas; ++c)
        it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    if (totais) {
        for (int c = 0; c < QtdColunas; ++c) pintaCelulaDashboard(it, c, metas::EstiloTotais());
        // Leaving before the key is set is what marks this row as the totals for lvLojasDblClick.
        return it;
    }
    it->setData(0, ChaveLojaDashboard, l.idLoja);
    // Colours come from the numbers, never from the text shown.
    pintaCelulaDashboard(it, cSaldo, metas::EstiloSaldo(l.vlSaldo));
    pintaCelulaDashboard(it, cPrStandart, metas::EstiloPercentual(l.standart.aAtingir));
    pintaCelulaDashboard(it, cPrPremium, metas::EstiloPercentual(l.premium.aAtingir));
    pintaCelulaDashboard(it, cPrMaster, metas::EstiloPercentual(l.master.aAtingir));
    return it;
}

void TfrmdashBoardMeta::lvLojasDblClick() {
    // Works from the selection, not from the point clicked: a double click on empty space opens
    // the chart of the selected row, if there is one.
    const QList<QTreeWidgetItem*> sel = lvLojas->selectedItems();
    if (sel.isEmpty()) {
        Local->MSG_OK(u"Selecione a Loja para ver o Gráfico"_s, true);
        return;
    }
    const QVariant chave = sel.first()->data(0, ChaveLojaDashboard);
    // The totals are the starting choice, and a valid key replaces them with the store's row.
    const metas::TLinhaMeta* linha = &Total;
    QString nome = u"TOTAL GERAL"_s;
    QStringList rotulosPercentuais{u"Standart"_s, u"Premium"_s, u"Master"_s};
    if (chave.isValid()) {
        linha = nullptr;
        for (const metas::TLinhaMeta& l : std::as_const(Linhas))
            if (l.idLoja == chave.toInt()) linha = &l;
        // A key with no matching row in Linhas opens no chart.
        if (!linha) return;
        nome = linha->nmLoja;
        rotulosPercentuais = {u"Standart(%)"_s, u"Premium(%)"_s, u"Master(%)"_s};
    }
    // Lives only for this call: the pointer deletes the dialog after ShowModal returns, although
    // the form is also its parent.
    const auto grafico = std::make_unique<TfrmGrafico>(this);
    grafico->Limpa();
    grafico->pnlTitulo->setText(m_competencia + u"  |  "_s + nome + u" | Realizado: "_s +
                                metas::TextoMoeda(linha->vlRealizado));
    // The chart shows atingido, while the percentage cells of the list show aAtingir; the two must
    // not be swapped.
    const Currency atingidos[] = {linha->standart.atingido, linha->premium.atingido,
                                  linha->master.atingido};
    const Currency valores[] = {linha->vlMetaStandart, linha->vlMetaPremium, linha->vlMetaMaster};
    const QString rotulosValores[] = {u"Standart (R$)"_s, u"Premium (R$)"_s, u"Master (R$)"_s};
    // The labels and both value arrays share the order Standart, Premium, Master, so one index
    // serves both series.
    for (int i = 0; i < 3; ++i) {
        grafico->Adiciona(0, rotulosPercentuais[i], atingidos[i].toDouble());
        grafico->Adiciona(1, rotulosValores[i], valores[i].toDouble());
    }
    Local->ShowModal(*grafico);
}
