#pragma once
// What the receivables reports share: the customer block every one of them
// prints (person, address with "N/D" for none, store, region, credit-bureau
// flag, phones), the interest of an instalment to a given day, and the
// rows of a query turned into a report table with the figures computed here
// in exact money.
#include "platform/db/Currency.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TFiltroRelatorio;
class TListaFiltro;
class QWidget;

namespace contasreceber {

// The list queries the receivables filters share.
extern const QString SqlStatus;
extern const QString SqlConvenios;

// The customer's city and district lists: cities that have districts (names
// in upper case), and the districts of the ticked cities (of every city
// when none is). `Cidades` follows the city list at every tick, single or
// through "Marca / Desmarca Todos", and the districts are rebuilt from it.
class TFiltroEndereco : public QObject {
    Q_OBJECT
public:
    TFiltroEndereco(TFiltroRelatorio& filtro, QWidget* parent);
    TListaFiltro* clbCidade;
    TListaFiltro* clbBairro;
    QString Cidades;
    // Fills the districts of `Cidades` (the city list fills with the panel).
    void MontaBairros();
    // The conditions over the address joined by JuntaEnderecoCliente():
    // ticked cities, ticked districts.
    QString Condicoes() const;
};

// The customer's address (outer), for ColunasCliente() and the address
// filter: its tables, joined to vwPessoa P.
QString JuntaEnderecoCliente();

// "3, 7" back to keys.
QList<int> Chaves(const QString& lista);

// The customer columns over vwPessoa P, the address of JuntaEnderecoCliente(),
// tbgLoja L and tbgRegiao R (outer).
QString ColunasCliente();

// Whole days from the due date to `ate`; 0 when not positive.
int DiasAtraso(const QDateTime& dtVencimento, const QDateTime& ate);

// The store's interest rule: nothing while the due date plus the grace days
// is not before `ate`; then vlJuros/30 percent a day of the value for every
// day from the end of the grace to `ate`, to the cent.
Currency Juros(Currency vlFatura, Currency vlJuros, int qtDiasJuros, const QDateTime& dtVencimento,
               const QDateTime& ate);

// a × b ÷ divisor in exact money, to the cent (halves away from zero).
Currency Proporcao(Currency a, Currency b, int64_t divisor);

// The query's rows as a table: dates as dates, money as exact money (to the
// cent when `centavos`), other columns as they come; then `extras` columns
// filled row by row by `calcula` (the query positioned on the row).
struct Colunas {
    QStringList datas;
    QStringList dinheiro;
    bool centavos = true;
};
std::shared_ptr<report::TableDataSource>
Tabela(db::Query& q, const Colunas& tipos, const QStringList& extras = {},
       const std::function<std::vector<report::Value>(db::Query&)>& calcula = {});

// The value of a column of a table row (the column must exist).
report::Value Valor(const report::DataSource& t, int linha, const QString& coluna);

// "SIM"/"NÃO" combo of the credit-bureau flag: the condition over vwPessoa P.
QString CondicaoNegativacao(const QString& escolha);

} // namespace contasreceber
