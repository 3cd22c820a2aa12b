#pragma once
#include <QString>

// The sale shown on the sale form (its list row), as its menu actions and
// the lens-order tab need it. idVenda 0: no sale on the list.
struct VendaAtual {
    int idVenda = 0;
    QString cdVenda;
    QString nmPessoa; // the customer, as the list shows it
    QString Cliente;  // the payee, else the customer's name
    int idLoja = 0;
};
