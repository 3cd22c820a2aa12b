#pragma once
// What the sellers of a job function earn in a period under the function's
// award table: awards on the products sold, on the cash-type payment lines
// and on the instalments paid, sale by sale.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

namespace premiacao {

// The home sellers: their sales name them as the consultant.
inline constexpr int FuncaoConsultor = 16;
// Payment sections leave out the sales of this partner plan.
inline constexpr int ConvenioSemPremiacao = 3;
// Payment forms reported under their own name instead of their type's.
inline constexpr int FormaPropria1 = 143;
inline constexpr int FormaPropria2 = 144;
inline const QString TipoFormaProprio = QStringLiteral("99");
// The keys product rows take in place of a payment form.
inline constexpr int ChaveProdutoValor = 0;
inline constexpr int ChaveProdutoPorcentagem = -1;

struct Filtro {
    int idFuncao = 0;
    int idFuncionario = 0; // 0: every employee of the function
    // The function's "Tipo de Comissionamento": on the sales of the stores
    // its holder is responsible for, instead of on his own sales.
    bool porLoja = false;
    QDate inicio;
    QDate fim; // both days whole
};

// One row of the report; money in Currency, the award figures to the cent.
struct Linha {
    QString NomeEUsuario;
    QString nmPessoa;
    QString nmLoja;
    int cdVenda = 0;
    QString dsFormaPagamento;
    int idFormaPagamento = 0;
    int idFormaOriginal = 0;
    int Qtd = 0;
    Currency VlPagoComissao; // the base the award is taken on (0 for a cancelled sale)
    Currency VlPago;
    Currency prComissao;
    int idStatus = 1;    // 1 active sale, 0 cancelled
    Currency vlComissao; // product award
    Currency vlTaxa;     // fee percentage
    Currency Valor;      // award on the payment
    Currency vlRetido;   // fee withheld
    Currency vlPremiacaoProduto;
    // The award base as the exact fraction it is (a share of what product
    // awards leave seldom falls on whole cents): VlPagoComissao is
    // baseNumerador / baseDivisor, and the fee and the award are taken on
    // the fraction, rounded once each.
    Currency baseNumerador;
    int64_t baseDivisor = 1;
};

// ---- the arithmetic, one rounding each
// Award on one sold line: the fixed amount per line, or the percentage of the line.
Currency PremioProduto(bool flValor, Currency prComissao, Currency valorLinha);
// The fee withheld from a base of base / divisor.
Currency Retido(Currency base, Currency taxa, int64_t divisor = 1);
// (base - base x fee%) x award% / 100 of a base of base / divisor, rounded
// once to the cent (100 in 3 at a 2.5 % fee and 3 % is 0.975: 0.98).
Currency ValorPremiacao(Currency base, Currency taxa, Currency percentual, int64_t divisor = 1);
// What product awards leave of a sale for its payments to pay awards on.
Currency Restante(Currency vlTotaProdutos, Currency vlPagoPorProduto, Currency vlDesconto);
// The share of `qtParcelas` instalments out of the sale's `qtTotalParcela` in
// what product awards leave; nothing when the sale's payment lines declare no
// instalments (there is no share to take).
Currency Parte(Currency restante, int qtParcelas, int qtTotalParcela);

// The award table of the function in force on the period's first day; 0 when none.
int TabelaEmVigor(db::Connection& conn, int idFuncao, const QDate& inicio);

// Every row of the report, ordered by sale (one employee) or by employee and
// sale (the whole function); empty when the function has no table in force.
QList<Linha> Calcula(db::Connection& conn, const Filtro& f);

// The rows as the report's datasets read them: all of them, or only the
// sales of one status sorted for their pages.
std::shared_ptr<report::TableDataSource> Tabela(const QList<Linha>& linhas, bool porFuncionario);
std::shared_ptr<report::TableDataSource> TabelaStatus(const QList<Linha>& linhas,
                                                      bool porFuncionario, int idStatus);

} // namespace premiacao
