#pragma once
// What the warranty request form reads: its list with the two search
// filters, the sale and stock-product look-ups of a request, and the notes a
// user may see. Every value is bound; the statements are built only from the
// fixed text here.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace garantias {

// The options of both search filters, in the order the combos list them.
enum Filtro {
    FiltroCodLoja,
    FiltroTipo,
    FiltroNumero,
    FiltroCodProduto,
    FiltroStatus,
    FiltroCodVenda,
    FiltroNomeLoja,
    FiltroCPFCNPJ,
    FiltroCliente,
    FiltroMarca,
    FiltroAvaria,
    FiltroParte,
    FiltroReferencia,
};
QStringList TitulosFiltro();

// One filter of the list: an option of Filtro and the text typed for it.
struct CriterioLista {
    int opcao = -1;
    QString texto;
};

// The list of requests of the stores linked to `idUsuario`, by status order
// and then oldest first. With `idSolicitacao` only that request; otherwise
// every criterion given, combined with AND. No row limit.
void MontaLista(db::Query& qry, int idUsuario, std::optional<int> idSolicitacao,
                const QList<CriterioLista>& criterios);

// The product lines of a sale of the user's stores, found by its code; with
// `idProduto` > 0 that product as the sale's store holds it too (a line
// removed from the sale since). Columns idVenda, idNota, COD, nmPessoa,
// idProduto, dsProduto, idLoja, nmLoja. A sale of another store is not found.
void ConsultaVenda(db::Query& qry, int idUsuario, const QString& cdVenda, int idProduto);
// A product of `idLoja` (one of the user's stores) by its code, with the
// supplier invoice `idNota` (> 0) or else the latest one that brought it into
// that store: nmPessoa is "NFe: <number> - <issuer>" or "SEM NOTA". Same
// columns as ConsultaVenda (idVenda 0).
void ConsultaProduto(db::Query& qry, int idUsuario, const QString& cdProduto, int idLoja,
                     int idNota);

// The notes of a request that `idUsuario` may see (every note not
// confidential, and the user's own confidential ones), oldest first:
// idHistorico, dsHistorico, dtRegistro, nmLogin, flConfidencial, idUsuario.
void MontaNotas(db::Query& qry, int idSolicitacao, int idUsuario);

} // namespace garantias
