#pragma once
// The monthly store goals as the goal forms and the dashboard read them: the
// competence typed ("mm/yyyy"), the amounts proposed from the Standart goal,
// how far a store is from each goal, the colours that say it, and the
// dashboard's rows. Every figure is a number here; the lists only show text.
#include "platform/db/Currency.h"
#include "platform/db/Query.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace metas {

// The first day of the month of a competence typed "mm/yyyy" (a blank or
// impossible month is none).
std::optional<QDate> Competencia(const QString& texto);
// "mm/yyyy" of a date.
QString TextoCompetencia(const QDate& dia);

// A higher goal proposed from the Standart one: Standart plus `percentual` %
// of it, to the cent.
Currency Proposta(Currency standart, double percentual);

// How far a realised value stands from one goal, in % with two decimals.
struct TAtingimento {
    Currency aAtingir; // still missing: 0 once the goal is reached
    Currency atingido; // reached: 100 once the goal is reached
};
// A goal of 0 (or less) counts as reached.
TAtingimento Atingimento(Currency realizado, Currency meta);

// How one cell of the dashboard is drawn. An invalid background is the
// window's own colour; an invalid text colour the list's default.
struct TEstiloCelula {
    QColor texto;
    QColor fundo;
    bool negrito = false;
    bool operator==(const TEstiloCelula&) const = default;
};
// Saldo: below 0 red on light red, else green on light green, both bold.
TEstiloCelula EstiloSaldo(Currency saldo);
// A share still missing: 0 green, above 0 up to 20 orange, else red.
TEstiloCelula EstiloPercentual(Currency aAtingir);
// Every cell of the totals row.
TEstiloCelula EstiloTotais();

// One store of the dashboard for one competence.
struct TLinhaMeta {
    int idLoja = 0;
    QString nmRegiao;
    QString nmLoja;
    Currency vlRealizado, vlSaldo;
    Currency vlMetaStandart, vlMetaPremium, vlMetaMaster;
    TAtingimento standart, premium, master;
};
// Balance and shares of a store (or of the totals) from its realised value
// and three goals.
TLinhaMeta Calcula(TLinhaMeta linha);
// The totals row: the sums of the rows, with the shares of the sums.
TLinhaMeta Totais(const QList<TLinhaMeta>& linhas);

// What the dashboard shows: the competence, and the ticked regions and
// stores (none ticked: no narrowing).
struct TFiltroDashboard {
    int idUsuario = 0;
    QString cdCompetencia;
    QDate inicio; // first day of the competence
    QList<int> regioes;
    QList<int> lojas;
};
// The goal rows of the competence for the stores visible to the user, each
// with its active sales of the month; ordered by region and store.
QList<TLinhaMeta> LinhasDashboard(db::Query& q, const TFiltroDashboard& filtro);

// Money as the lists show it ("R$ 1.234,56") and a share ("12,50").
QString TextoMoeda(Currency valor);
QString TextoPercentual(Currency valor);

} // namespace metas
