#pragma once
// The rules of a payment line of a sale, one function for the add-payment
// dialog and for the procedure that writes the line, so both refuse the same
// lines.
#include "platform/db/Currency.h"

#include <QString>

namespace database::venda {

// The most instalments a payment line may have.
constexpr int MaximoParcelas = 12;

// The sale types of a payment method.
enum TipoVendaForma { AVista = 1, Cartao = 2, APrazo = 3 };

// What a line pays: its instalment count times the value of one instalment
// (kept with four decimals, the total divided by the count), to the cent. The
// sale's informed total is the sum of these.
Currency TotalLinhaPagamento(qint64 qtParcela, Currency vlParcela);

enum class RecusaPagamento {
    Nenhuma,
    Credito,           // more than the store credit the line spends
    SemParcelas,       // card or credit line without instalments
    LimiteParcelas,    // more than MaximoParcelas
    Valor,             // a line of no value
    CentavoPorParcela, // less than one cent for each of its instalments
    AcimaDoRestante,   // more than the sale still has to be paid
    Autorizacao,       // the method asks for the card's authorisation code
    NSU,               // ... and for its NSU
    Maquineta,         // a card line without the terminal used
};

struct PagamentoVenda {
    int tipoVenda = AVista;
    int qtParcela = 0;
    Currency valor;    // the line's total
    Currency restante; // what the sale still has to be paid
    bool credito = false;
    Currency creditoDisponivel;
    bool exigeNSU = false;
    QString autorizacao, nsu;
    bool maquineta = false;
};

// The first rule the line breaks, in the order the user is told.
RecusaPagamento VerificaPagamento(const PagamentoVenda& p);

} // namespace database::venda
