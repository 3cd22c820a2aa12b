#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A group box of radio buttons chosen by position (the TRadioGroup stand-in):
// Items are the captions, ItemIndex the checked one (-1 when none), and
// Columns spreads the buttons over that many columns, filled top to bottom.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);
    explicit RadioGroup(const QString& caption, QWidget* parent = nullptr);

    QStringList Items() const { return m_items; }
    void setItems(const QStringList& items);
    int ItemIndex() const;
    void setItemIndex(int index);
    int Columns() const { return m_columns; }
    void setColumns(int columns);
    // The button of one item (nullptr outside the list).
    QRadioButton* button(int index) const;

signals:
    // The checked item changed, by a click or by setItemIndex.
    void itemIndexChanged(int index);

private:
    void rebuild();
    QStringList m_items;
    int m_columns = 1;
    QButtonGroup* m_group;
    QGridLayout* m_grid;
    bool m_setting = false;
};
