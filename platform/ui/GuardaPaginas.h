#pragma once
#include <QObject>
#include <functional>

class QTabWidget;

// Asks the form before the user (mouse, wheel, keys, mnemonics) moves a page
// control to another page; the program itself moves it freely. `permite`
// receives the page the user asked for.
class GuardaPaginas : public QObject {
public:
    GuardaPaginas(QTabWidget* pgc, std::function<bool(int)> permite);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTabWidget* m_pgc;
    std::function<bool(int)> m_permite;
};
