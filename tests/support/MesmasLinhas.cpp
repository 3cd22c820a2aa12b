#include "MesmasLinhas.h"

#include <QRegularExpression>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mesmaslinhas {

namespace {

int coluna(const db::ResultSet& r, const QString& nome) {
    for (int i = 0; i < r.columnCount(); ++i)
        if (r.columns[static_cast<size_t>(i)].name.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    throw std::logic_error("no column " + nome.toStdString());
}

// "2026-03-10", "2026-03-10T00:00:00.000" and "2026-03-10 00:00:00" alike.
QString data(const QString& t) {
    QString s = t;
    s.replace(u'T', u' ');
    if (s.size() == 10) s += u" 00:00:00"_s;
    return s.left(19);
}

} // namespace

QString valor(const QVariant& v) {
    if (v.isNull()) return u"NULL"_s;
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case QMetaType::QDate: return v.toDate().toString(u"yyyy-MM-dd 00:00:00"_s);
    case QMetaType::Bool: return v.toBool() ? u"1.0000"_s : u"0.0000"_s;
    default: break;
    }
    const QString t = v.toString();
    static const QRegularExpression iso(
            u"^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"_s);
    if (iso.match(t).hasMatch()) return data(t);
    bool numero = false;
    const double d = t.toDouble(&numero);
    if (numero && !t.trimmed().isEmpty()) return QString::number(d, 'f', 4);
    return t;
}

QStringList linhas(const db::ResultSet& r, const QStringList& colunas) {
    QList<int> indices;
    QStringList nomes;
    if (colunas.isEmpty())
        for (int i = 0; i < r.columnCount(); ++i) {
            indices << i;
            nomes << r.columns[static_cast<size_t>(i)].name;
        }
    else
        for (const QString& c : colunas) {
            indices << coluna(r, c);
            nomes << c;
        }
    QStringList out;
    for (int l = 0; l < r.rowCount(); ++l) {
        QStringList partes;
        for (int i = 0; i < indices.size(); ++i)
            partes << nomes[i].toLower() + u'=' + valor(r.cell(l, indices[i]));
        out << partes.join(u'|');
    }
    return out;
}

QStringList ordenadas(const db::ResultSet& r, const QStringList& colunas) {
    QStringList out = linhas(r, colunas);
    out.sort();
    return out;
}

} // namespace mesmaslinhas
