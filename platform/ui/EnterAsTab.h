#pragma once
#include <QObject>

// Enter moves the focus to the next control, as the shops' users are used to.
// Multi-line editors, grids and buttons keep their own Enter; a widget can opt
// out with the dynamic property "EnterAsTab" = false.
class EnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit EnterAsTab(QObject* parent = nullptr) : QObject(parent) {}
    bool enabled = true;
    // Installs the filter on `root` and every child widget created later.
    static EnterAsTab* install(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
