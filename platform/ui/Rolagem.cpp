#include "Rolagem.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

// A scroll area that asks for its content's whole size and, at least, a few
// rows and words of it: a window with room shows the content whole, one
// without it scrolls.
class AreaRolavel : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + moldura();
    }
    QSize minimumSizeHint() const override {
        if (!widget()) return QScrollArea::minimumSizeHint();
        // A few rows and a few words: the window gives it what it has.
        const QSize pouco(fontMetrics().horizontalAdvance(QString(20, u'N')),
                          4 * fontMetrics().height());
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        return widget()->minimumSizeHint().boundedTo(pouco) + moldura() + QSize(barra, barra);
    }

private:
    QSize moldura() const { return QSize(2 * frameWidth(), 2 * frameWidth()); }
};

} // namespace

QScrollArea* RolaConteudo(QWidget* pagina) {
    if (!pagina) return nullptr;
    QLayout* l = pagina->layout();
    if (!l) return nullptr;
    if (auto* ja = pagina->findChild<AreaRolavel*>(QString(), Qt::FindDirectChildrenOnly))
        return ja;
    auto* conteudo = new QWidget;
    conteudo->setObjectName(pagina->objectName() + QStringLiteral("_conteudo"));
    // Takes the layout from the page, with every control it places.
    conteudo->setLayout(l);
    auto* area = new AreaRolavel(pagina);
    area->setObjectName(pagina->objectName() + QStringLiteral("_rolagem"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(conteudo);
    auto* nova = new QVBoxLayout(pagina);
    nova->setContentsMargins(0, 0, 0, 0);
    nova->setSpacing(0);
    nova->addWidget(area);
    // A page already on screen does not show a child made after it: without
    // this, its controls would appear only on the next pass of the event loop.
    if (pagina->isVisible()) area->show();
    return area;
}

} // namespace ui
