#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
namespace db {
class Dialect;
class Query;
} // namespace db

// How a search option compares a column with the typed text. The text is
// always a bound parameter; it never becomes part of the statement.
enum class TipoLocaliza {
    Contem,     // case- and accent-insensitive, anywhere in the column
    IniciaCom,  // case- and accent-insensitive, at the start
    IgualTexto, // case- and accent-insensitive equality
    Numero,     // integer equality; a text that is no integer finds nothing
};

// The search options of a form's "Localizar por" combo and the condition each
// one adds to the list query.
class LocalizaPor {
public:
    // A condition of its own: receives the dialect and the parameter name
    // (":TextoLocaliza") and returns SQL built only from fixed text and that name.
    using CondicaoPropria = std::function<QString(const db::Dialect&, const QString& parametro)>;

    void Adiciona(const QString& Titulo, const QString& Coluna,
                  TipoLocaliza Tipo = TipoLocaliza::Contem);
    // A condition of its own compares the text as text too (through the
    // dialect's literal helpers).
    void Adiciona(const QString& Titulo, CondicaoPropria condicao);
    // An option where the user types a LIKE pattern (Dialect::likeTypedPattern);
    // the README names every such option.
    void AdicionaPadrao(const QString& Titulo, CondicaoPropria condicao);
    int Count() const { return static_cast<int>(m_opcoes.size()); }
    QString Titulo(int i) const { return m_opcoes.value(i).titulo; }
    QStringList Titulos() const;
    // The option compares the text as text: wildcards typed match themselves.
    bool ComoTexto(int i) const { return i >= 0 && i < m_opcoes.size() && !m_opcoes[i].padrao; }

    // Fills the combo with the titles.
    void PreencheCombo(QComboBox* cmb) const;
    // "AND <condition>" for option `indice` over `texto`, binding the text
    // (without control characters) as :TextoLocaliza on `qry`; empty when
    // there is no such option.
    QString Condicao(int indice, const QString& texto, db::Query& qry) const;

    static inline const QString Parametro = QStringLiteral(":TextoLocaliza");

private:
    struct Opcao {
        QString titulo;
        QString coluna;
        TipoLocaliza tipo = TipoLocaliza::Contem;
        CondicaoPropria propria;
        bool padrao = false;
    };
    QList<Opcao> m_opcoes;
};
