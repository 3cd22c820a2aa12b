#pragma once
#include <QLineEdit>

class QAction;

// A read-only display with a button at its right end that opens a chooser
// (the district of a street, the city of a district...).
class TButtonedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TButtonedEdit(QWidget* parent = nullptr);

    QAction* RightButton;

    // Names the edit and its button ("<name>RightButton").
    void setNome(const QString& nome);

signals:
    void RightButtonClick();
};
