#pragma once
#include "core/ufrmSimples.h"

#include <QList>
#include <QPair>
#include <QString>

class QBarSeries;
class QChartView;
class QLabel;
class QWidget;

// A store's (or the totals') goals as bars: the share reached of each goal,
// and the goal amounts. Each bar has its own colour and shows its value.
class TfrmGrafico : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmGrafico(QWidget* parent = nullptr);

    QLabel* pnlTitulo;
    QWidget* Grafico;
    // Series 0 "Porcentagem Atingida" and series 1 "Meta em Valores"; the
    // two scales differ (percent and reais), so each has its own axes.
    QBarSeries* Series[2];
    QChartView* Vistas[2];

    // Empties both series.
    void Limpa();
    // One bar of a series, after those already there.
    void Adiciona(int serie, const QString& rotulo, double valor);
    // The bars of a series, in order.
    QList<QPair<QString, double>> Barras(int serie) const;
};
