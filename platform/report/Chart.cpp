#include "Painter.h"
#include "TextMetrics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace report {

namespace {

QFont chartFont(const FontSpec& spec, double scale) {
    QFont f = makeFont(spec);
    // The scene is laid out in points; pixel sizes keep the font independent of any device.
    f.setPixelSize(std::max(1, qRound(spec.size * scale)));
    return f;
}

QStringList categories(const ChartData& d) {
    QStringList out;
    for (const auto& s : d.series)
        for (const auto& p : s.points)
            if (!out.contains(p.category)) out << p.category;
    return out;
}

void addAxes(QChart* chart, QAbstractSeries* series, const QStringList& cats, const QFont& font,
             double maxValue) {
    auto* x = new QBarCategoryAxis;
    x->append(cats);
    x->setLabelsFont(font);
    auto* y = new QValueAxis;
    y->setLabelsFont(font);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setRange(0, maxValue > 0 ? maxValue * 1.1 : 1);
    y->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

} // namespace

void paintChart(QPainter& painter, const QRectF& target, const ChartData& d, double pxPerMm) {
    // Build the chart in points (1/72 inch) and let the scene scale it to the target.
    const double ptPerMm = 72.0 / 25.4;
    const QSizeF logical(target.width() / pxPerMm * ptPerMm, target.height() / pxPerMm * ptPerMm);
    if (logical.width() < 1 || logical.height() < 1) return;
    QGraphicsScene scene;
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    const QFont font = chartFont(d.font, 1.0);
    QFont titleFont = font;
    titleFont.setBold(true);
    chart->setTitle(d.title);
    chart->setTitleFont(titleFont);
    chart->legend()->setVisible(d.legend);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const QStringList cats = categories(d);
    double maxValue = 0;
    for (const auto& s : d.series)
        for (const auto& p : s.points) maxValue = std::max(maxValue, p.value);

    switch (d.type) {
    case ChartType::Bar: {
        const bool pointColours = d.series.size() == 1 &&
                                  std::any_of(d.series[0].points.begin(), d.series[0].points.end(),
                                              [](const auto& p) { return p.color.isValid(); });
        QAbstractBarSeries* series = nullptr;
        if (pointColours) {
            // One set per bar, stacked on its own category, so every bar takes its row's colour.
            auto* stacked = new QStackedBarSeries;
            const auto& pts = d.series[0].points;
            for (size_t i = 0; i < pts.size(); ++i) {
                auto* set = new QBarSet(pts[i].category);
                for (int c = 0; c < cats.size(); ++c)
                    *set << (cats[c] == pts[i].category ? pts[i].value : 0.0);
                if (pts[i].color.isValid()) set->setColor(pts[i].color);
                set->setLabelFont(font);
                stacked->append(set);
            }
            series = stacked;
        } else {
            auto* bars = new QBarSeries;
            for (const auto& s : d.series) {
                auto* set = new QBarSet(s.name);
                for (const QString& c : cats) {
                    double v = 0;
                    for (const auto& p : s.points)
                        if (p.category == c) v += p.value;
                    *set << v;
                }
                if (!s.points.empty() && s.points.front().color.isValid())
                    set->setColor(s.points.front().color);
                set->setLabelFont(font);
                bars->append(set);
            }
            series = bars;
        }
        series->setLabelsVisible(d.valueLabels);
        chart->addSeries(series);
        addAxes(chart, series, cats, font, maxValue);
        break;
    }
    case ChartType::Line: {
        for (const auto& s : d.series) {
            auto* line = new QLineSeries;
            line->setName(s.name);
            for (const auto& p : s.points)
                line->append(static_cast<double>(cats.indexOf(p.category)), p.value);
            if (!s.points.empty() && s.points.front().color.isValid())
                line->setColor(s.points.front().color);
            line->setPointLabelsVisible(d.valueLabels);
            line->setPointLabelsFont(font);
            chart->addSeries(line);
            auto* x = new QValueAxis;
            x->setRange(0, std::max<qsizetype>(1, cats.size() - 1));
            x->setTickCount(static_cast<int>(std::max<qsizetype>(2, cats.size())));
            x->setLabelFormat(QStringLiteral("%.0f"));
            x->setLabelsFont(font);
            auto* y = new QValueAxis;
            y->setRange(0, maxValue > 0 ? maxValue * 1.1 : 1);
            y->applyNiceNumbers();
            y->setLabelsFont(font);
            if (chart->axes(Qt::Horizontal).isEmpty()) {
                chart->addAxis(x, Qt::AlignBottom);
                chart->addAxis(y, Qt::AlignLeft);
            } else {
                delete x;
                delete y;
            }
            line->attachAxis(chart->axes(Qt::Horizontal).front());
            line->attachAxis(chart->axes(Qt::Vertical).front());
        }
        break;
    }
    case ChartType::Pie: {
        auto* pie = new QPieSeries;
        if (!d.series.empty()) {
            for (const auto& p : d.series.front().points) {
                auto* slice = pie->append(p.category, p.value);
                if (p.color.isValid()) slice->setColor(p.color);
                slice->setLabelVisible(d.valueLabels);
                slice->setLabelFont(font);
            }
        }
        chart->addSeries(pie);
        break;
    }
    }
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    painter.save();
    scene.render(&painter, target, QRectF(QPointF(0, 0), logical), Qt::IgnoreAspectRatio);
    painter.restore();
}

} // namespace report
