#pragma once
#include <QLabel>

// A label that acts as a link or a flat button: it reports clicks and the
// pointer entering and leaving it.
class TLabelClicavel : public QLabel {
    Q_OBJECT
public:
    explicit TLabelClicavel(const QString& texto = {}, QWidget* parent = nullptr);

signals:
    void clicked();
    void entered();
    void left();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};
