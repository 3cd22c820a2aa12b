/*
 * Keeps statement parameters in insertion order in a vector and finds them by a linear search on
 * the bare name, so "@Id", ":id" and "id" are one entry.
 */
#include "Params.h"

namespace db {

Params::Params(std::initializer_list<std::pair<QString, QVariant>> values) {
    m_items.reserve(values.size());
    // Going through ParamByName makes a repeated name overwrite the earlier value.
    for (const auto& [nome, valor] : values) ParamByName(nome).Value = valor;
}

QString Params::normalise(const QString& name) {
    QString n = name.trimmed();
    while (n.startsWith(QLatin1Char('@')) || n.startsWith(QLatin1Char(':'))) n = n.mid(1);
    return n.toLower();
}

QStringView Params::key(const QString& name) {
    QStringView n = QStringView(name).trimmed();
    while (n.startsWith(QLatin1Char('@')) || n.startsWith(QLatin1Char(':'))) n = n.mid(1);
    // A view into `name`, which must outlive it.
    return n;
}

const Param* Params::FindParam(const QString& name) const {
    const QStringView procurado = key(name);
    for (const auto& p : m_items)
        if (sameName(key(p.Name), procurado)) return &p;
    return nullptr;
}

Param* Params::FindParam(const QString& name) {
    return const_cast<Param*>(static_cast<const Params*>(this)->FindParam(name));
}

Param& Params::ParamByName(const QString& name) {
    if (Param* p = FindParam(name)) return *p;
    // Adding can move the vector's storage, which invalidates references and pointers handed out
    // earlier.
    m_items.push_back(Param{name, {}, ParamDirection::Input});
    return m_items.back();
}

} // namespace db
