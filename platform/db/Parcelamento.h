#pragma once
// Instalment planning shared by every screen and procedure that plans
// instalments: a total split to the cent and due dates a whole number of
// months apart.
#include "Currency.h"

#include <QDate>
#include <QList>

namespace db {

// `total` split into `n` instalments of whole cents whose sum is exactly the
// total rounded to the cent: every instalment gets the total / n cut to the
// cent and the first takes the remainder (100,00 / 3 = 33,34 + 33,33 + 33,33).
// An empty list when n < 1.
QList<Currency> DivideEmParcelas(Currency total, int n);

// `primeiro` plus `k` months, on the same day or the last day of a shorter
// month (31/01 + 1 = 28/02 or 29/02). Always counted from the first due date,
// so a short month does not pull the later ones back.
QDate SomaMeses(const QDate& primeiro, int k);

// What the shop receives of `valor` after a card terminal's fee of `taxa`
// percent: valor - valor / 100 x taxa, rounded once to the cent, half away
// from zero (100,20 at 2,5 % is 97,70).
Currency LiquidoDaTaxa(Currency valor, Currency taxa);

} // namespace db
