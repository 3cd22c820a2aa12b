/*
 * Maps class names to factories in two separate lists, one for forms and one for dialogs, both
 * searched in order and without regard to case.
 */
#include "FormRegistry.h"

#include <QWidget>

FormRegistry& FormRegistry::instance() {
    static FormRegistry r;
    return r;
}

void FormRegistry::add(const QString& className, Factory f) {
    for (auto& e : m_entries)
        if (e.name.compare(className, Qt::CaseInsensitive) == 0) {
            // A second registration under the same name swaps the factory but keeps the entry's
            // place and its first spelling.
            e.f = std::move(f);
            return;
        }
    m_entries.push_back({className, std::move(f)});
}

bool FormRegistry::contains(const QString& className) const {
    for (const auto& e : m_entries)
        if (e.name.compare(className, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QWidget* FormRegistry::create(const QString& className, QWidget* parent) const {
    for (const auto& e : m_entries)
        if (e.name.compare(className, Qt::CaseInsensitive) == 0) {
            QWidget* w = e.f(parent);
            // A name set by the form itself wins; otherwise it gets the registered spelling, not
            // the caller's.
            if (w && w->objectName().isEmpty()) w->setObjectName(e.name);
            return w;
        }
    return nullptr;
}

QStringList FormRegistry::classNames() const {
    QStringList out;
    for (const auto& e : m_entries) out << e.name;
    return out;
}

void FormRegistry::addDialogo(const QString& className, Factory f) {
    for (auto& e : m_dialogos)
        if (e.name.compare(className, Qt::CaseInsensitive) == 0) {
            e.f = std::move(f);
            return;
        }
    m_dialogos.push_back({className, std::move(f)});
}

QStringList FormRegistry::dialogNames() const {
    QStringList out;
    for (const auto& e : m_dialogos) out << e.name;
    return out;
}

// Unlike create, this leaves the object name as the factory set it.
QWidget* FormRegistry::createDialogo(const QString& className, QWidget* parent) const {
    for (const auto& e : m_dialogos)
        if (e.name.compare(className, Qt::CaseInsensitive) == 0) return e.f(parent);
    return nullptr;
}
