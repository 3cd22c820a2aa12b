#pragma once
// Reads what the NFC-e documents of the gateway carry from the database: the
// coupon of a sale and the NFC-e of a sale's NFC-e row. Runs on the main
// connection's thread; the IBPT estimates of a coupon's items are asked
// afterwards (they are calls to an outside service).
#include "DocumentoNFCe.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace enotas {

// One item's request to the IBPT service and its answer.
struct PedidoIBPT {
    QString token, cnpj, ncm, uf, descricao, gtin;
    Currency valor;
};
struct ImpostoIBPT {
    Currency vlNacional, vlEstadual, vlMunicipal;
    QString Fonte;
};
using ConsultaIBPTFn = std::function<ImpostoIBPT(const PedidoIBPT&)>;

struct LeituraCupom {
    DocumentoNFCe documento;
    bool ibptOnLine = false; // parameter 51
    // Per item, in the order of documento.itens.
    QList<Currency> totalLinha; // the value the tax percentage is of
    QList<Currency> taxaTabela; // the local table's rates, summed (percent)
    QList<std::optional<PedidoIBPT>>
            pedido; // the on-line request, when the item's store has a token
};

// The coupon of sale `idVenda` under `id`. `agora` is the server's time the
// local rate table is read at.
LeituraCupom LeCupom(db::Connection& c, int idVenda, const QString& id, bool homologacao,
                     const QDateTime& agora);
// Fills each item's tax percentage: from the IBPT service when parameter 51
// is on and the item's store has a token, from the local table otherwise.
// A failure of the service raises "Erro no IBPT: " + its message.
void CalculaPercentuais(LeituraCupom& l, const ConsultaIBPTFn& consulta);

// The NFC-e of row `idNFC` under `id`.
DocumentoNFCe LeNFCe(db::Connection& c, int idNFC, const QString& id, bool homologacao);

} // namespace enotas
