#pragma once
// A small JSON writer that keeps the order in which keys are added: the
// gateway's documents are compared byte for byte with reference files, and a
// reader of a trace expects the keys in the order the document names them.
// Numbers are written from exact decimal text, never from the workstation's
// locale.
#include "platform/db/Currency.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace enotas {

class Json {
public:
    static Json objeto();
    static Json lista();
    static Json texto(const QString& valor);
    static Json inteiro(qint64 valor);
    static Json booleano(bool valor);
    // A decimal number with a point and at most `casas` decimals, trailing
    // zeros left out: 40, 12.5, 0.33.
    static Json numero(Currency valor, int casas = 2);

    // Objects: adds a key (in order). Lists: appends.
    Json& add(const QString& chave, const Json& valor);
    Json& append(const Json& valor);

    QByteArray compacto() const;

private:
    enum class Tipo { Objeto, Lista, Literal };
    Tipo m_tipo = Tipo::Literal;
    QByteArray m_literal;
    QList<QPair<QString, Json>> m_membros;
    QList<Json> m_itens;
    void escreve(QByteArray& saida) const;
};

// The decimal text of a number, point as separator, at most `casas`
// decimals, trailing zeros (and a trailing point) left out.
QString DecimalSemZeros(Currency valor, int casas);
// A text escaped as a JSON string, quotes included (UTF-8).
QByteArray TextoJson(const QString& valor);

} // namespace enotas
