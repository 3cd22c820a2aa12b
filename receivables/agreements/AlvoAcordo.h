#pragma once
// The sale or duplicata an agreement is made for, as both agreement forms
// show it: its customer and the open instalments with the interest owed now.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace recebiveis {

struct ParcelaAberta {
    qint64 idFatura = 0;
    QString cdReferencia;
    QDateTime dtVencimento;
    Currency vlFatura;
    Currency vlMulta; // late interest if paid now
    Currency total() const { return vlFatura + vlMulta; }
};

struct AlvoAcordo {
    bool encontrado = false; // the sale or duplicata exists
    qint64 id = 0;
    qint64 cd = 0;
    QString tipo; // "Venda" / "Duplicata"
    qint64 idStatusAdimplencia = 0;
    qint64 idPessoa = 0;
    QString nmPessoa, nmLogradouro, Cidade, Telefones;
    QList<ParcelaAberta> parcelas;

    Currency vlOriginal() const;
    Currency vlMulta() const;
};

// Reads the target. Only open instalments (not replaced by an agreement);
// with `soVencidas`, only those due before the day `hoje`. Ordered by due date.
AlvoAcordo LeAlvoAcordo(db::Connection& conn, bool venda, qint64 id, bool soVencidas,
                        const QDate& hoje);

// "#,##0.00" as the agreement lists show amounts.
QString ValorLista(Currency v);

} // namespace recebiveis
