#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(QWidget* parent) : RadioGroup(QString(), parent) {}

RadioGroup::RadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_grid(new QGridLayout(this)) {
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !m_setting) Q_EMIT itemIndexChanged(id);
    });
}

void RadioGroup::setItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void RadioGroup::setColumns(int columns) {
    m_columns = qMax(1, columns);
    rebuild();
}

void RadioGroup::rebuild() {
    const int old = ItemIndex();
    const QList<QAbstractButton*> buttons = m_group->buttons();
    for (QAbstractButton* b : buttons) {
        m_group->removeButton(b);
        delete b;
    }
    const int n = static_cast<int>(m_items.size());
    const int rows = (n + m_columns - 1) / m_columns;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(m_items[i], this);
        m_group->addButton(b, i);
        m_grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    if (old >= 0 && old < n) {
        m_setting = true;
        m_group->button(old)->setChecked(true);
        m_setting = false;
    } else if (old >= 0) {
        Q_EMIT itemIndexChanged(-1);
    }
}

int RadioGroup::ItemIndex() const { return m_group->checkedId(); }

QRadioButton* RadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

void RadioGroup::setItemIndex(int index) {
    if (index == ItemIndex()) return;
    if (index < 0 || index >= m_items.size()) {
        // An exclusive group cannot uncheck its last button by itself.
        m_group->setExclusive(false);
        for (QAbstractButton* b : m_group->buttons()) b->setChecked(false);
        m_group->setExclusive(true);
        Q_EMIT itemIndexChanged(-1);
        return;
    }
    m_group->button(index)->setChecked(true);
}
