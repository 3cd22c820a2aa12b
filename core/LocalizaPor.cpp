/*
 * Keeps a list of search options and turns the chosen one into an SQL fragment. The combo is
 * filled in list order, so its index is the one Condicao expects. Condicao binds the typed text on
 * the query and returns a condition that starts with AND, so the statement needs a condition
 * before it.
 */
#include "LocalizaPor.h"
#include "platform/db/Query.h"

#include <QComboBox>

void LocalizaPor::Adiciona(const QString& Titulo, const QString& Coluna, TipoLocaliza Tipo) {
    m_opcoes.append(Opcao{Titulo, Coluna, Tipo, {}, false});
}

void LocalizaPor::Adiciona(const QString& Titulo, CondicaoPropria condicao) {
    m_opcoes.append(Opcao{Titulo, {}, TipoLocaliza::Contem, std::move(condicao), false});
}

void LocalizaPor::AdicionaPadrao(const QString& Titulo, CondicaoPropria condicao) {
    m_opcoes.append(Opcao{Titulo, {}, TipoLocaliza::Contem, std::move(condicao), true});
}

QStringList LocalizaPor::Titulos() const {
    QStringList t;
    for (const Opcao& o : m_opcoes) t << o.titulo;
    return t;
}

void LocalizaPor::PreencheCombo(QComboBox* cmb) const {
    cmb->clear();
    for (const Opcao& o : m_opcoes) cmb->addItem(o.titulo);
}

QString LocalizaPor::Condicao(int indice, const QString& digitado, db::Query& qry) const {
    // A combo with nothing selected gives -1: no condition is added and nothing is bound.
    if (indice < 0 || indice >= m_opcoes.size()) return {};
    const QString texto = db::Dialect::searchText(digitado);
    const Opcao& o = m_opcoes[indice];
    const db::Dialect& d = qry.connection()->dialect();
    // Parameters are bound without the colon that the SQL text carries.
    const QString nome = Parametro.mid(1);
    if (o.propria) {
        qry.ParamByName(nome).Value = texto;
        // The parentheses keep an OR inside the option's own condition from escaping the AND.
        return QStringLiteral("AND (") + o.propria(d, Parametro) + QLatin1Char(')');
    }
    switch (o.tipo) {
    case TipoLocaliza::Contem:
        qry.ParamByName(nome).Value = texto;
        return QStringLiteral("AND ") + d.contains(o.coluna, Parametro);
    case TipoLocaliza::IniciaCom:
        qry.ParamByName(nome).Value = texto;
        return QStringLiteral("AND ") + d.startsWith(o.coluna, Parametro);
    case TipoLocaliza::IgualTexto:
        qry.ParamByName(nome).Value = texto;
        return QStringLiteral("AND ") + d.equalsFolded(o.coluna, Parametro);
    case TipoLocaliza::Numero: {
        bool ok = false;
        const qint64 n = texto.trimmed().toLongLong(&ok);
        // "12a" or an empty text gives a condition no row meets; it names no parameter, so none is
        // bound.
        if (!ok) return QStringLiteral("AND 1 = 0");
        qry.ParamByName(nome).Value = n;
        return QStringLiteral("AND ") + o.coluna + QStringLiteral(" = ") + Parametro;
    }
    }
    return {};
}
