/*
 * Draws two bar charts side by side, one per series, each with its own value axis. The constructor
 * builds both charts empty; a caller then sets the title, calls Limpa and adds bars one at a time
 * through Adiciona, which rescales that chart after each bar. Every bar is a set holding a single
 * value, and Adiciona and Barras both count on that when they read position 0.
 */
#include "ufrmGrafico.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Indexed like Series and Vistas; each name serves as chart title, series name and the only
// category on the horizontal axis.
const QString NomesSeriesGrafico[2] = {u"Porcentagem Atingida"_s, u"Meta em Valores"_s};
} // namespace

TfrmGrafico::TfrmGrafico(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmGrafico"_s);
    setWindowTitle(u"Gráfico"_s);
    pnlTitulo = new QLabel(this);
    pnlTitulo->setObjectName(u"pnlTitulo"_s);
    pnlTitulo->setAlignment(Qt::AlignCenter);
    QFont f = pnlTitulo->font();
    f.setBold(true);
    f.setPointSize(16);
    pnlTitulo->setFont(f);

    Grafico = new QWidget(this);
    Grafico->setObjectName(u"Grafico"_s);
    auto* graficos = new QHBoxLayout(Grafico);
    graficos->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        auto* chart = new QChart;
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setTitle(NomesSeriesGrafico[i]);
        // The chart takes over the series and axes added to it, and the view takes over the chart,
        // so nothing here needs deleting by hand.
        Series[i] = new QBarSeries(chart);
        Series[i]->setName(NomesSeriesGrafico[i]);
        Series[i]->setLabelsVisible(true);
        Series[i]->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        Series[i]->setLabelsFormat(u"@value"_s);
        chart->addSeries(Series[i]);
        auto* x = new QBarCategoryAxis(chart);
        // One category is enough, because each bar is a separate set with one value; the bars
        // stand next to each other inside it.
        x->append(NomesSeriesGrafico[i]);
        chart->addAxis(x, Qt::AlignBottom);
        // An axis can be attached only after both it and the series have been added to the chart,
        // hence this order.
        Series[i]->attachAxis(x);
        auto* y = new QValueAxis(chart);
        y->setLabelFormat(u"%.2f"_s);
        chart->addAxis(y, Qt::AlignLeft);
        Series[i]->attachAxis(y);
        chart->legend()->setAlignment(Qt::AlignBottom);
        Vistas[i] = new QChartView(chart, Grafico);
        Vistas[i]->setObjectName(i == 0 ? u"vwPorcentagem"_s : u"vwValores"_s);
        Vistas[i]->setRenderHint(QPainter::Antialiasing);
        graficos->addWidget(Vistas[i], 1);
    }

    auto* l = new QVBoxLayout(this);
    l->addWidget(pnlTitulo);
    l->addWidget(Grafico, 1);
    resize(900, 520);
}

// Clearing a series also deletes its bar sets, so no pointer to a set may be kept across this
// call. The axis range stays as it was until the next Adiciona.
void TfrmGrafico::Limpa() {
    for (QBarSeries* s : Series) s->clear();
}

void TfrmGrafico::Adiciona(int serie, const QString& rotulo, double valor) {
    // One set per bar: the chart's palette gives each its own colour and the
    // legend names it.
    auto* barra = new QBarSet(rotulo);
    barra->append(valor);
    Series[serie]->append(barra);
    // The scale starts at 0 and leaves room above the tallest bar for its label.
    double maior = 0, menor = 0;
    // All the bars are scanned again, so the range fits the whole series and not just the new bar.
    for (const QBarSet* b : Series[serie]->barSets()) {
        maior = std::max(maior, b->at(0));
        menor = std::min(menor, b->at(0));
    }
    // Bars of 80 and 120 give a range from 0 to 138; adding one of -10 moves the lower end to
    // -11.5. With no bar above zero the top is 1, which keeps the range from collapsing when
    // everything is zero.
    for (QAbstractAxis* eixo : Series[serie]->attachedAxes())
        if (auto* y = qobject_cast<QValueAxis*>(eixo))
            y->setRange(menor * 1.15, maior > 0 ? maior * 1.15 : 1);
}

QList<QPair<QString, double>> TfrmGrafico::Barras(int serie) const {
    QList<QPair<QString, double>> out;
    for (const QBarSet* b : Series[serie]->barSets()) out.append({b->label(), b->at(0)});
    return out;
}
