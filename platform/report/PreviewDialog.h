#pragma once
// The read-only preview of a prepared report: page navigation, zoom, print
// and export. Nothing in it edits the report or its page setup.
#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class Report;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Report& report, QWidget* parent = nullptr);

    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; }     // 1.0 = real size on a 96 dpi screen
    void setPage(int page);
    void setZoom(double zoom);
    // Zoom that fits the page width or the whole page into the view.
    void fitWidth();
    void fitPage();

    // The buttons' actions, also reachable by tests.
    bool printReport();
    bool exportTo(const QString& kind); // "pdf", "csv", "xlsx", "jpeg"
    Report& report() const { return m_report; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void zoomChosen(int index);

    Report& m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
};

} // namespace report
