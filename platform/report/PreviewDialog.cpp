/*
 * Shows a report one page at a time, with tools to turn pages, zoom, print and export. The state
 * is the 0-based m_page and the factor m_zoom; setPage and setZoom bring them into range and call
 * refresh(), which draws the current page again. Buttons, keys, the wheel and the page and zoom
 * boxes all end in those two methods. Printing and the writing of files are left to the report,
 * whose hooks also ask for file names and show export errors.
 */
#include "PreviewDialog.h"
#include "Error.h"
#include "Painter.h"
#include "Report.h"
#include "platform/ui/Tela.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace report {

namespace {
// Zoom 1.0 shows the page at this resolution, so an A4 page is about 794 logical pixels wide.
constexpr double kScreenDpi = 96.0;
// These follow the two fitting entries in the zoom box, so zoomChosen() finds them at index - 2.
const double kZooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};
} // namespace

PreviewDialog::PreviewDialog(Report& report, QWidget* parent) : QDialog(parent), m_report(report) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(QStringLiteral("Visualização de Impressão"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 760);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    // Makes a tool button, appends it to the bar and connects its click; the order of the calls is
    // therefore the order on screen.
    auto button = [&](const char* name, const QString& text, const QString& tip, auto slot) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    button("btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"),
           [this] { printReport(); });
    bar->addSeparator();
    button("btnPdf", QStringLiteral("PDF"), QStringLiteral("Exportar para PDF"),
           [this] { exportTo(QStringLiteral("pdf")); });
    button("btnXlsx", QStringLiteral("Excel"), QStringLiteral("Exportar para planilha (XLSX)"),
           [this] { exportTo(QStringLiteral("xlsx")); });
    button("btnCsv", QStringLiteral("CSV"), QStringLiteral("Exportar para CSV"),
           [this] { exportTo(QStringLiteral("csv")); });
    button("btnJpeg", QStringLiteral("JPEG"),
           QStringLiteral("Exportar as páginas como imagens JPEG"),
           [this] { exportTo(QStringLiteral("jpeg")); });
    bar->addSeparator();
    button("btnPrimeira", QStringLiteral("|<"), QStringLiteral("Primeira página"),
           [this] { setPage(0); });
    // The page buttons need no checks of their own, as setPage() clamps what they ask for.
    button("btnAnterior", QStringLiteral("<"), QStringLiteral("Página anterior"),
           [this] { setPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("edtPagina"));
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("lblPaginas"));
    bar->addWidget(m_pageCount);
    button("btnProxima", QStringLiteral(">"), QStringLiteral("Próxima página"),
           [this] { setPage(m_page + 1); });
    button("btnUltima", QStringLiteral(">|"), QStringLiteral("Última página"),
           [this] { setPage(m_report.shownPageCount() - 1); });
    bar->addSeparator();
    // The steps multiply, so one step up and one down return to the same zoom unless a limit was
    // met.
    button("btnZoomMenos", QStringLiteral("-"), QStringLiteral("Diminuir"),
           [this] { setZoom(m_zoom / 1.25); });
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cmbZoom"));
    m_zoomBox->addItem(QStringLiteral("Largura da página"));
    m_zoomBox->addItem(QStringLiteral("Página inteira"));
    for (double z : kZooms) m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)));
    bar->addWidget(m_zoomBox);
    button("btnZoomMais", QStringLiteral("+"), QStringLiteral("Aumentar"),
           [this] { setZoom(m_zoom * 1.25); });
    bar->addSeparator();
    button("btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar a visualização"),
           [this] { accept(); });

    // It has no parent here because setWidget() below gives it to the scroll area, which then owns
    // it.
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("lblPagina"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPagina"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    // The filter sees wheel events before the scroll area uses them to scroll.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    // An empty report leaves the box at 1 and the label at 0.
    const int pages = m_report.shownPageCount();
    m_pageBox->setMaximum(std::max(1, pages));
    m_pageCount->setText(QStringLiteral(" de %1 ").arg(pages));
    connect(m_pageBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { setPage(v - 1); });
    // Unlike currentIndexChanged, `activated` also comes when the user picks the same entry again,
    // so a fit can be repeated after the window changes size. It does not come from the
    // setCurrentIndex() below.
    connect(m_zoomBox, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { zoomChosen(i); });
    // Entry 4 is kZooms[2], 100%.
    m_zoomBox->setCurrentIndex(4);
    refresh();
}

void PreviewDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A page and its tools want a big window; a shop's screen may be smaller.
    ui::CabeNaTela(this);
}

void PreviewDialog::setPage(int page) {
    const int pages = m_report.shownPageCount();
    // The inner max keeps the upper bound from falling to -1 in an empty report, as clamp needs
    // its bounds in order.
    page = std::clamp(page, 0, std::max(0, pages - 1));
    // Asking for the page already shown draws nothing, for instance PageDown on the last page. A
    // null pixmap means no page has been drawn yet.
    if (page == m_page && m_view->pixmap().isNull() == false) return;
    m_page = page;
    refresh();
}

// The limits, 10% to 800%, keep repeated steps from asking for an empty or enormous image.
void PreviewDialog::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void PreviewDialog::fitWidth() {
    if (m_report.shownPageCount() == 0) return;
    const double pageWidthPx = m_report.shownPageSize(m_page).width() / 25.4 * kScreenDpi;
    // The 24 pixels are the margin refresh() adds around the page: a viewport 818 wide leaves 794,
    // which shows an A4 page at about 100%.
    setZoom((m_scroll->viewport()->width() - 24) / pageWidthPx);
}

void PreviewDialog::fitPage() {
    if (m_report.shownPageCount() == 0) return;
    const QSizeF s = m_report.shownPageSize(m_page) / 25.4 * kScreenDpi;
    // The smaller ratio wins so that both sides fit: A4 in a 976 x 700 viewport allows 1.20 by
    // width but 0.60 by height, and gets 0.60.
    setZoom(std::min((m_scroll->viewport()->width() - 24) / s.width(),
                     (m_scroll->viewport()->height() - 24) / s.height()));
}

// Index 0 fits the width, 1 fits the page, and the rest are fixed zooms: index 5 is kZooms[3],
// 150%.
void PreviewDialog::zoomChosen(int index) {
    if (index == 0)
        fitWidth();
    else if (index == 1)
        fitPage();
    else
        setZoom(kZooms[index - 2]);
}

void PreviewDialog::refresh() {
    {
        // Without the block, setting the box would call setPage() from inside this method.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    // Only the page shown is read and drawn.
    if (m_report.shownPageCount() == 0) {
        m_view->setPixmap(QPixmap());
        m_view->setText(QString());
        m_view->resize(m_scroll->viewport()->size());
        return;
    }
    // On a screen with device pixel ratio 2 the image is drawn with twice the pixels each way, and
    // the ratio set on the pixmap below brings it back to the same logical size, only sharper.
    const QImage img =
            renderPageImage(m_report.shownPage(m_page), kScreenDpi * m_zoom * devicePixelRatioF());
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(devicePixelRatioF());
    m_view->setPixmap(pm);
    // The label is larger than the page by 12 pixels on each side, which the centred alignment
    // shows as a margin; fitWidth() and fitPage() subtract the same 24.
    m_view->resize(pm.deviceIndependentSize().toSize() + QSize(24, 24));
}

bool PreviewDialog::printReport() { return m_report.print(true, this); }

// Asks for a file name and has the report write it in the format of `kind`; a kind other than pdf,
// csv or jpeg means XLSX. Returns false both when the user cancels, with no message, and when
// writing fails, after the error hook has told it.
bool PreviewDialog::exportTo(const QString& kind) {
    QString filter, ext;
    if (kind == QLatin1String("pdf")) {
        filter = QStringLiteral("Arquivo PDF (*.pdf)");
        ext = QStringLiteral(".pdf");
    } else if (kind == QLatin1String("csv")) {
        filter = QStringLiteral("Arquivo CSV (*.csv)");
        ext = QStringLiteral(".csv");
    } else if (kind == QLatin1String("jpeg")) {
        filter = QStringLiteral("Imagem JPEG (*.jpg)");
        ext = QStringLiteral(".jpg");
    } else {
        filter = QStringLiteral("Planilha do Excel (*.xlsx)");
        ext = QStringLiteral(".xlsx");
    }
    // The suggested name is the report's name, else its file's name without the extension, else a
    // fixed word.
    QString base = m_report.name();
    if (base.isEmpty()) base = QFileInfo(m_report.fileName()).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("Relatorio");
    const std::optional<QString> chosen =
            m_report.hooks().saveFileName(QStringLiteral("Exportar relatório"), filter, base + ext);
    if (!chosen || chosen->isEmpty()) return false;
    QString path = *chosen;
    // A typed "vendas" becomes "vendas.pdf", while "vendas.PDF" stays as it is.
    if (!path.endsWith(ext, Qt::CaseInsensitive)) path += ext;
    try {
        if (kind == QLatin1String("pdf"))
            m_report.exportPdf(path);
        else if (kind == QLatin1String("csv"))
            m_report.exportCsv(path);
        else if (kind == QLatin1String("jpeg"))
            m_report.exportJpeg(path);
        else
            m_report.exportXlsx(path);
    } catch (const ReportError&) {
        m_report.hooks().error(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
        return false;
    }
    return true;
}

// Keys handled here return at once; the others, including Home and End without Ctrl, go on to
// QDialog, which closes on Esc.
void PreviewDialog::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageDown: setPage(m_page + 1); return;
    case Qt::Key_PageUp: setPage(m_page - 1); return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            setPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            setPage(m_report.shownPageCount() - 1);
            return;
        }
        break;
    case Qt::Key_Plus: setZoom(m_zoom * 1.25); return;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(event);
        if (w->modifiers() & Qt::ControlModifier) {
            // Returning true stops the event, so the page does not scroll while it is zoomed.
            setZoom(w->angleDelta().y() > 0 ? m_zoom * 1.1 : m_zoom / 1.1);
            return true;
        }
        // Past the end of a page the wheel turns the page.
        QScrollBar* sb = m_scroll->verticalScrollBar();
        // A page that fits the window has equal minimum and maximum, so there a wheel step turns
        // the page at once. On the last page the event goes on as usual.
        if (w->angleDelta().y() < 0 && sb->value() == sb->maximum() &&
            m_page + 1 < m_report.shownPageCount()) {
            setPage(m_page + 1);
            // The bar is moved after setPage(), since the new page may change its range; reading
            // then goes on at the top.
            sb->setValue(sb->minimum());
            return true;
        }
        if (w->angleDelta().y() > 0 && sb->value() == sb->minimum() && m_page > 0) {
            setPage(m_page - 1);
            // Going back lands at the bottom of the earlier page, where reading upwards continues.
            sb->setValue(sb->maximum());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace report
