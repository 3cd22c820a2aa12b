#pragma once
// The cash desk's rules besides its form: the discount each payment method
// brings, the checks of a payment line, and the posting of the first open
// instalment of a booklet with one or several methods (and the seller change
// of a duplicata) as one action.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "receivables/ledger/Carne.h"

#include <QList>
#include <QString>

namespace recebiveis {

// What decides the discount when a method is chosen, all of the instalment
// being paid (never of an earlier, already paid one).
struct RegraDesconto {
    bool dinheiro = false;  // the cash method
    double prcForma = 0;    // the method's discount percentage
    bool vencida = false;   // the instalment is past its grace days
    Currency vlFatura;      // its value
    Currency descontoCarne; // its early-payment discount
    Currency descontoAtual; // the discount shown now
};
// Cash brings the early-payment discount; another method, for an instalment
// not overdue, its own percentage of the value (to the cent); an overdue
// instalment keeps the discount shown.
Currency DescontoDaForma(const RegraDesconto& r);
// Only an overdue instalment takes a typed discount, and never above its interest.
bool DescontoDigitadoAceito(bool vencida, Currency desconto, Currency juros);

struct LinhaPagamento {
    qint64 idFormaPagamento = 0;
    QString dsFormaPagamento;
    Currency valor;
    QString autorizacao;
    QString nsu;
};
// The checks of a new payment line, in order; the refusal's message, or empty.
// `cartao`: the method is a card-terminal one (authorisation and NSU required).
QString ValidaLinhaPagamento(const QList<LinhaPagamento>& linhas, const LinhaPagamento& nova,
                             bool cartao, Currency totalReceber);
// The sum of the lines.
Currency TotalLinhas(const QList<LinhaPagamento>& linhas);

// A posting at the cash desk.
struct BaixaCaixa {
    Baixa baixa;
    ParcelaBaixa parcela;         // the first open instalment, with its interest and discount
    QList<LinhaPagamento> linhas; // one or more methods adding up to its amount
    qint64 idDuplicata = 0;       // the booklet is this duplicata's...
    bool alteraVendedor = false;  // ...and its seller changes to
    qint64 idVendedor = 0;        // (0: none)
};
// Posts in one transaction: one method on the instalment itself (method,
// authorisation and NSU), several through the multi-method payment, then the
// duplicata's seller change, audited under the posting login. Throws
// RecusaBaixa (nothing written) when the instalment is no longer open or the
// amounts do not add up.
void GravaBaixaCaixa(db::Connection& conn, const BaixaCaixa& b);

// A posting made afterwards by the back office: one method, the date and time
// as entered, and the amount paid, which must be the amount to receive.
// The refusal's message, or empty.
QString ValidaBaixaRetroativa(Currency aReceber, Currency pago);

} // namespace recebiveis
