#pragma once
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

namespace db {

enum class ParamDirection { Input, Output, InputOutput, ReturnValue };

struct Param {
    QString Name;
    QVariant Value;
    ParamDirection Direction = ParamDirection::Input;
    bool isNull() const { return Value.isNull(); }
    QString AsString() const { return Value.isNull() ? QString() : Value.toString(); }
    int AsInteger() const { return Value.toInt(); }
};

// Named parameters, looked up without regard to case and with or without the
// "@" or ":" that callers put in front of them.
class Params {
public:
    Params() = default;
    // Named values as a statement binds them: {{u"id"_s, id}, {u"nome"_s, nome}}.
    Params(std::initializer_list<std::pair<QString, QVariant>> values);
    // Returns the parameter, creating it when missing.
    Param& ParamByName(const QString& name);
    const Param* FindParam(const QString& name) const;
    Param* FindParam(const QString& name);
    bool contains(const QString& name) const { return FindParam(name) != nullptr; }
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    Param& operator[](int i) { return m_items[static_cast<size_t>(i)]; }
    const Param& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    static QString normalise(const QString& name);
    // The name as compared (blanks and the "@"/":" prefixes dropped), and
    // whether two names are one parameter: without allocating, since every
    // statement looks its parameters up by name.
    static QStringView key(const QString& name);
    static bool sameName(QStringView a, QStringView b) {
        return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
    }

private:
    std::vector<Param> m_items;
};

} // namespace db
