#pragma once
#include <QStringList>

// A list of lines with the TStrings calls the forms use (SQL text, memo lines).
class StringList : public QStringList {
public:
    using QStringList::QStringList;
    StringList() = default;
    StringList(const QStringList& l) : QStringList(l) {}
    void Add(const QString& s) { append(s); }
    void Clear() { clear(); }
    int Count() const { return static_cast<int>(size()); }
    QString Text() const { return join(QLatin1Char('\n')); }
    void setText(const QString& t) {
        clear();
        if (!t.isEmpty()) QStringList::operator=(t.split(QLatin1Char('\n')));
    }
    int IndexOf(const QString& s) const { return static_cast<int>(indexOf(s)); }
};
