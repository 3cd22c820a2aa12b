#pragma once
// Small readers of procedure parameters shared by the person, supplier,
// prescriber and agreement procedures.
#include "platform/db/StoredProc.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace database::pessoa {

// Text trimmed; Null (and blank) become an empty text.
inline QString texto(const db::ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Text trimmed, or Null when blank.
inline QVariant textoOuNulo(const db::ProcContext& c, const QString& param) {
    const QString t = texto(c, param);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// A key: 0 when Null.
inline qint64 chave(const db::ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? 0 : v.toLongLong();
}

// A key, or Null when 0 or less.
inline QVariant chaveOuNula(const db::ProcContext& c, const QString& param) {
    const qint64 k = chave(c, param);
    return k > 0 ? QVariant(k) : QVariant();
}

// A flag as 0/1 (Null gives `padrao`).
inline int flag(const db::ProcContext& c, const QString& param, int padrao = 0) {
    const QVariant v = c.in(param);
    return v.isNull() ? padrao : (v.toBool() ? 1 : 0);
}

// Whether anything but its own subtype row (`subtipo`: tbgPessoaFisica or
// tbgPessoaJuridica) points to the person: a user, a shop, a prescriber, a sale...
bool PessoaEmUso(db::Connection& conn, qint64 idPessoa, const QString& subtipo);

// Inserts a tbgPessoa row from the person parameters (@nmPessoa, the phones,
// @dsEmail, the address, @idTipoContribuinteICMS; those not sent stay Null).
// The code is @cdPessoa when sent, else the next of SQ_cdPessoa. Procedures of
// other tables that create a person use it and return the key as they need.
struct PessoaInserida {
    qint64 id = 0;
    QVariant codigo;
};
PessoaInserida InserePessoa(db::ProcContext& c, bool fisica);

} // namespace database::pessoa
