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

    // The dialogs the forms open for a moment (a reason, a step, a date), so
    // that what holds for every window can be checked on them too. They are
    // opened by their forms, never by name: create() does not know them.
    void addDialogo(const QString& className, Factory f);
    template <typename T>
    void addDialogo(const QString& className) {
        addDialogo(className, [](QWidget* parent) -> QWidget* { return new T(parent); });
    }
    QStringList dialogNames() const;
    QWidget* createDialogo(const QString& className, QWidget* parent = nullptr) const;

private:
    struct Entry {
        QString name;
        Factory f;
    };
    std::vector<Entry> m_entries;
    std::vector<Entry> m_dialogos;
};
