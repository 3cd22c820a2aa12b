#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Forms by class name, so a form of an earlier subsystem (and the main window)
// can open a form of a later one without depending on it.
class FormRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    static FormRegistry& instance();
    void add(const QString& className, Factory f);
    bool contains(const QString& className) const;
    // nullptr when the class is not registered.
    QWidget* create(const QString& className, QWidget* parent = nullptr) const;
    QStringList classNames() const;

    template <typename T>
    void add(const QString& className) {
        add(className, [](QWidget* parent) -> QWidget* { return new T(parent); });
    }

private:
    struct Entry { QString name; Factory f; };
    std::vector<Entry> m_entries;
};
