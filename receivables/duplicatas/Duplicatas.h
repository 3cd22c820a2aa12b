#pragma once
// What the duplicata registration does besides its form: the plan of a new
// duplicata, the boletos of its instalments with each outcome recorded, and
// status changes written with their event as one action.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "receivables/ledger/Carne.h"

#include <QDate>
#include "database/Procedures.h"

#include <QList>
#include <QString>

namespace recebiveis {

// The payment method of a duplicata's instalments ("CREDIÁRIO").
constexpr int FormaPagamentoCrediario = 99;
// The partner-agreement key that stands for "no agreement".
constexpr int SemConvenio = database::SemConvenio;
// A plan may have at most this many instalments: their references ("999/999")
// must fit the instalment's reference column.
constexpr int MaxParcelasDuplicata = 999;

// Event types of a duplicata.
constexpr int EventoAcordo = 1;
constexpr int EventoBoleto = 2;
constexpr int EventoStatus = 10;

// Financial statuses.
enum StatusFinanceiro { Ativa = 1, ComAcordo = 2, Cancelada = 3, Desativada = 4 };

// The plan of a new duplicata: `n` monthly instalments from `primeiro` (the
// same day, or the last day of a shorter month), the total split to the cent
// (the remainder on the first), references numbered to the width of the
// count ("01/12", "1/3"). Empty when the total or the count is not above 0
// or the count is above MaxParcelasDuplicata.
QList<ParcelaPlanejada> PlanoDuplicata(Currency total, int n, const QDate& primeiro);

// One instalment of a boleto action and what became of it.
struct ResultadoBoleto {
    qint64 idFatura = 0;
    qint64 idBoleto = 0; // for a cancellation
    QString cdReferencia;
    bool ok = false;
    QString erro;
};

// Issues the boleto of each instalment, one after the other outside any
// transaction (each call reaches the bank's service), then records one
// type-2 event per instalment with its outcome. Every instalment is tried.
QList<ResultadoBoleto> GeraBoletosDuplicata(db::Connection& conn, qint64 idDuplicata,
                                            qint64 idUsuario, QList<ResultadoBoleto> parcelas);
// Cancels the boleto of each instalment the same way.
QList<ResultadoBoleto> CancelaBoletosDuplicata(db::Connection& conn, qint64 idDuplicata,
                                               qint64 idUsuario, QList<ResultadoBoleto> parcelas);
// The text shown after a boleto action: `sucesso` when all went through,
// otherwise which instalments failed and why.
QString ResumoBoletos(const QList<ResultadoBoleto>& r, const QString& sucesso,
                      const QString& falha);

// Changes a duplicata's financial status and writes its type-10 event in one
// transaction. False (nothing written) when the database refuses the change.
bool AlteraStatusDuplicata(db::Connection& conn, qint64 idDuplicata, int idStatus, qint64 idUsuario,
                           const QString& nmLogin, const QString& dsEvento);

} // namespace recebiveis
