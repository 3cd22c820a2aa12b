#pragma once
// Approximate taxes of a sale's items (federal, state, municipal), asked of
// the IBPT service per product or, when the company switches the on-line
// query off, computed from the IBPT rate table kept in dbIBPT.TabelaIBPT.
#include "platform/db/Currency.h"
#include "platform/db/Exception.h"
#include "platform/net/NetOptions.h"

#include <QByteArray>
#include <QString>

namespace db {
class Connection;
}

namespace ibpt {

// Settings: the service's base address (https), the source text printed
// under the off-line estimate (naming IBPT and the publisher of the table),
// and the test window's sample CNPJ and token (the token is a secret).
inline const QString ChaveEndereco = QStringLiteral("IBPTHost");
inline const QString ChaveFonteTabela = QStringLiteral("IBPTTableSource");
inline const QString ChaveCnpjTeste = QStringLiteral("IBPTTestCnpj");
inline const QString ChaveTokenTeste = QStringLiteral("IBPTTestToken");
// The source named when IBPTTableSource is not set.
inline const QString FonteTabelaPadrao = QStringLiteral("IBPT");

inline const QString MensagemErro = QStringLiteral("Erro ao se comunicar com o servidor IBPT");

// Every failure of a request: the service unreachable, an HTTP error, a
// reply that is not the expected document. The message never carries the
// token or the request's address.
class ErroIBPT : public ivelo::Exception {
public:
    ErroIBPT() : ivelo::Exception(MensagemErro, QStringLiteral("EIBPT")) {}
};

struct TImpIBPT {
    Currency vlNacional;
    Currency vlEstadual;
    Currency vlMunicipal;
    QString Fonte;
    bool Sucesso = false;
    Currency Total() const { return vlNacional + vlEstadual + vlMunicipal; }
};

// What one request sends: the company's token and head-office CNPJ, the
// product's own code (sent as gtin), its description, the shop's state, the
// NCM and the item's value.
struct ProdutoIBPT {
    QString token;
    QString cnpj;
    QString codigo;
    QString descricao;
    QString uf;
    QString ncm;
    Currency valor;
};

// The value as the service reads it: a decimal point, no grouping, no
// trailing zeros ("500.5", "500").
QString TextoValor(Currency valor);
// The request's address under `base`: /api/v1/produtos with the query keys
// in the service's order, every value percent-encoded.
QString EnderecoConsulta(const QString& base, const ProdutoIBPT& p);
// The amounts and source of a reply. Throws ErroIBPT for anything but a
// well-formed document with a ProdutoDTO element (a DTD is refused).
TImpIBPT LeResposta(const QByteArray& xml);
// Asks the service (address from the settings, or `base` when given).
TImpIBPT Consulta(const ProdutoIBPT& p, const QString& base = {});

// `taxa` percent of `valor`, to the fourth decimal.
Currency Percentual(Currency valor, Currency taxa);
// Whether the documents ask the service (tbgParametro row 51).
bool ConsultaOnLine(db::Connection& conn);
// The source text of the off-line estimate (setting).
QString FonteTabela();
// The estimate from the rate row of the NCM in the state that is valid at
// the server's current time; zero amounts when there is none.
TImpIBPT EstimaPelaTabela(db::Connection& conn, const QString& ncm, int idEstado, Currency valor);

// The approximate taxes of one document, item by item: each item's own
// estimate and the running totals that the document's total key and its
// additional-information text carry.
class EstimativaDocumento {
public:
    // Reads the on-line switch once, for the whole document.
    explicit EstimativaDocumento(db::Connection& conn);
    EstimativaDocumento(db::Connection& conn, bool onLine);

    // The item's estimate, added to the totals. On line it asks the service
    // (throws ErroIBPT); off line it reads the table for `idEstado`.
    TImpIBPT Item(const ProdutoIBPT& p, int idEstado);

    bool OnLine() const { return m_onLine; }
    Currency Federal() const { return m_federal; }
    Currency Estadual() const { return m_estadual; }
    Currency Municipal() const { return m_municipal; }
    Currency Total() const { return m_federal + m_estadual + m_municipal; }
    // The last answer's source on line; the table's source text off line.
    QString Fonte() const;

private:
    db::Connection& m_conn;
    bool m_onLine;
    Currency m_federal, m_estadual, m_municipal;
    QString m_fonte;
};

} // namespace ibpt
