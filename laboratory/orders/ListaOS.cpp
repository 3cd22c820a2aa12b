/*
 * Builds the SQL and bound parameters of the service-order list without running it. The query
 * joins each order to its sale, status and store, and to a derived table that gives every workflow
 * step its neighbours. The store-link condition comes first, then the chosen visibility rule, then
 * one AND per active filter. Text and parameters grow together, so a new condition has to add
 * both.
 */
#include "ListaOS.h"
#include "database/procedures/lab/Laboratorio.h"
#include "database/SqlPessoa.h"

using namespace Qt::StringLiterals;

namespace lab {

namespace {
// Named once because the binding must match the :usuario written in the SQL texts below.
const QString Usuario = u"usuario"_s;

// The step before (`anterior`) or after step WS in its store's workflow: the
// nearest order number below or above WS's among the store's steps, taken in
// WS's workflow.
QString passoVizinho(bool anterior, const QString& coluna) {
    // For a step ordered 20 among 10, 20 and 30, MAX below gives 10 and MIN above gives 30. At 10
    // the MAX is NULL, the equality matches no row and the column comes back NULL, so end steps
    // need no special case.
    return u"(SELECT X.%1 FROM vwWorkflow X WHERE X.idLoja = WS.idLoja AND X.idWorkflow = "
           "WS.idWorkflow AND X.nnOrdem = (SELECT %2(Y.nnOrdem) FROM vwWorkflow Y WHERE "
           "Y.idLoja = WS.idLoja AND Y.nnOrdem %3 WS.nnOrdem) ORDER BY X.nnOrdem LIMIT 1)"_s.arg(
                   coluna, anterior ? u"MAX"_s : u"MIN"_s, anterior ? u"<"_s : u">"_s);
}

// Every step of every store's workflow with the steps an order there moves
// to: worked out once for the few steps there are, not again for each order
// listed. Grouping keeps both engines from folding it into the list, which
// would look the neighbours up once per order again.
QString passos() {
    // The same list feeds SELECT and GROUP BY, so a column added here stays grouped. The
    // subqueries read idLoja, idWorkflow and nnOrdem from WS, so those three have to remain in it.
    const QString colunas = u"WS.idLoja, WS.idWorkflowAtividade, WS.idWorkflow, WS.nnOrdem, "
                            "WS.idAtividade, WS.idAtividadeCentro, WS.nmAtividade, "
                            "WS.idCentroResponsabilidade, WS.nmCentro"_s;
    // The final arg applies to the last literal alone, so its %1 is the only placeholder filled
    // there.
    return u"(SELECT "_s + colunas + u", "_s + passoVizinho(true, u"idWorkflowAtividade"_s) +
           u" AS idWorkflowAtividadeAnterior, "_s + passoVizinho(true, u"nmAtividade"_s) +
           u" AS nmAtividadeAnterior, "_s + passoVizinho(false, u"idWorkflowAtividade"_s) +
           u" AS idWorkflowAtividadeProxima, "_s + passoVizinho(false, u"nmAtividade"_s) +
           u" AS nmAtividadeProxima, "
           "(SELECT G.idWorkflowAtividade FROM vwWorkflow G WHERE G.idLoja = WS.idLoja AND "
           "G.idAtividade = %1 ORDER BY G.nnOrdem LIMIT 1) AS idWorkflowAtividadeAgencia, "
           "(SELECT Z.idWorkflowAtividade FROM vwWorkflow Z WHERE Z.idLoja = WS.idLoja ORDER BY "
           "Z.nnOrdem DESC LIMIT 1) AS idWorkflowUltimaAtividade "
           "FROM vwWorkflow WS GROUP BY "_s.arg(AtividadeAgencia) +
           colunas + u')';
}
} // namespace

// The dialect supplies what differs between engines: the cast to text and the name search.
ConsultaOS MontaConsultaOS(const db::Dialect& dialeto, const FiltroOS& f) {
    ConsultaOS c;
    QString sql = u"SELECT OS.idOS, OS.cdOS, OS.dtOS, OS.dtAtendida, OS.idWorkflowAtividade, "
                  "CAST(OS.flVendaCancelada AS INTEGER) AS flVendaCancelada, OS.idStatusOS, "
                  "S.nmStatusOS, "
                  "CASE WHEN W.idAtividade IN (%1, %2) THEN 4 ELSE S.nnImagem END AS nnImagem, "
                  "V.idVenda, V.cdVenda, V.idLoja AS idLojaVenda, L.nmLoja, L.idResponsavel, "
                  "OS.idLoja AS idLojaOS, "
                  "LO.nmLoja AS nmLojaOS, OS.idUsuario, "_s.arg(AtividadeAguardandoRetirada)
                          .arg(AtividadeAgencia);
    // A sale without a unit shows unit 0 and 'LOJA MATRIZ'. The CASE leaves nmLente null when the
    // order has no lens product, and the code is cast because it is concatenated with text.
    sql += sqlpessoa::Usuario(u"U"_s, u"NomeEUsuario"_s) +
           u" AS NomeEUsuario, TRIM(OS.nmPaciente) AS nmPaciente, OS.nnNFE, "
           "W.idAtividade, W.idAtividadeCentro, W.nmAtividade, W.idCentroResponsabilidade, "
           "W.nmCentro, "
           "COALESCE(V.idUnidade, 0) AS idUnidade, COALESCE(UN.nmUnidade, 'LOJA MATRIZ') AS "
           "nmUnidade, "
           "CASE WHEN P.idProduto IS NULL THEN NULL ELSE "_s +
           dialeto.castText(u"P.cdProduto"_s) + u" || ' - ' || P.dsProduto END AS nmLente, "_s;
    // The steps are an inner join on both step and store, so an order whose current step is not in
    // its own store's workflow drops out of the list.
    sql += u"W.idWorkflowAtividadeAnterior, W.nmAtividadeAnterior, "
           "W.idWorkflowAtividadeProxima, W.nmAtividadeProxima, W.idWorkflowAtividadeAgencia, "
           "W.idWorkflowUltimaAtividade, "
           "CASE WHEN EXISTS (SELECT 1 FROM segUsuarioLoja UL WHERE UL.idPessoa = :usuario AND "
           "UL.idLoja = V.idLoja) "
           "THEN 1 ELSE 0 END AS flPresente "
           "FROM labOS OS "
           "JOIN tbgVenda V ON V.idVenda = OS.idVenda "
           "JOIN labStatusOS S ON S.idStatusOS = OS.idStatusOS "
           "JOIN tbgLoja L ON L.idLoja = V.idLoja "
           "JOIN "_s +
           passos() +
           u" W ON W.idWorkflowAtividade = OS.idWorkflowAtividade AND W.idLoja = OS.idLoja "
           "LEFT JOIN tbgLoja LO ON LO.idLoja = OS.idLoja "_s;
    // The alias U has to be the one given to sqlpessoa::Usuario in the select list.
    sql += sqlpessoa::JuntaUsuario(u"U"_s, u"OS.idUsuario"_s);
    // These stay left joins because an order may have no unit or lens; an inner join would hide
    // it.
    sql += u"LEFT JOIN tbgUnidade UN ON UN.idUnidade = V.idUnidade "
           "LEFT JOIN tbgVendaProduto VP ON VP.idVendaProduto = OS.idLente "
           "LEFT JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
           "LEFT JOIN tbgProduto P ON P.idProduto = PL.idProduto "
           // Whatever the list, an OS is seen only by users linked to its sale's store.
           "WHERE EXISTS (SELECT 1 FROM segUsuarioLoja UV WHERE UV.idPessoa = :usuario AND UV.idLoja = V.idLoja) "_s;
    // Set once for every :usuario in the text. Unlike the filters, 0 here does not lift the
    // restriction.
    c.params.ParamByName(Usuario).Value = f.idUsuario;

    // W is the current step, so access by centre changes as the order moves through the workflow.
    const QString noCentro =
            u"EXISTS (SELECT 1 FROM labUsuarioCentro UC WHERE UC.idPessoa = :usuario AND UC.idCentroResponsabilidade = W.idCentroResponsabilidade)"_s;
    switch (f.visibilidade) {
    case VisibilidadeOS::LojasDoUsuario: break;
    case VisibilidadeOS::LojasECentroOuLojaAtual:
        // The parentheses keep the OR inside this rule; without them it would bypass the store
        // link and the filters. Only this case names :lojaAtual, so only here is it bound.
        sql += u"AND ("_s + noCentro + u" OR V.idLoja = :lojaAtual) "_s;
        c.params.ParamByName(u"lojaAtual"_s).Value = f.idLojaAtual;
        break;
    case VisibilidadeOS::LojasECentro: sql += u"AND "_s + noCentro + u" "_s; break;
    }

    // Adds a condition and its value together or neither, so the SQL names no filter parameter
    // that was left unbound.
    auto filtro = [&](bool aplica, const QString& condicao, const QString& parametro,
                      const QVariant& valor) {
        if (!aplica) return;
        sql += u"AND "_s + condicao + u" "_s;
        c.params.ParamByName(parametro).Value = valor;
    };
    filtro(f.idLojaVenda > 0, u"V.idLoja = :lojaVenda"_s, u"lojaVenda"_s, f.idLojaVenda);
    filtro(f.idLojaOS > 0, u"OS.idLoja = :lojaOS"_s, u"lojaOS"_s, f.idLojaOS);
    filtro(f.idUnidade > 0, u"V.idUnidade = :unidade"_s, u"unidade"_s, f.idUnidade);
    filtro(f.idSolicitante > 0, u"OS.idUsuario = :solicitante"_s, u"solicitante"_s,
           f.idSolicitante);
    // Picking the concluded status lists nothing unless exibirConcluidas is also set, since the
    // exclusion below still applies.
    filtro(f.idStatusOS > 0, u"OS.idStatusOS = :status"_s, u"status"_s, f.idStatusOS);
    filtro(f.cdOS > 0, u"OS.cdOS = :cdOS"_s, u"cdOS"_s, f.cdOS);
    filtro(f.inicio.isValid(), u"OS.dtOS >= :inicio"_s, u"inicio"_s, f.inicio.startOfDay());
    // The limit is the start of the following day: with fim 31/03, an order of 31/03 at 18:30
    // passes and one of 01/04 at 00:00 does not.
    filtro(f.fim.isValid(), u"OS.dtOS < :fimMaisUm"_s, u"fimMaisUm"_s,
           f.fim.addDays(1).startOfDay());
    filtro(f.idCentro > 0, u"W.idCentroResponsabilidade = :centro"_s, u"centro"_s, f.idCentro);
    filtro(f.idAtividadeCentro > 0, u"W.idAtividadeCentro = :atividadeCentro"_s,
           u"atividadeCentro"_s, f.idAtividadeCentro);
    filtro(f.idAtividade > 0, u"W.idAtividade = :atividade"_s, u"atividade"_s, f.idAtividade);
    // A name of spaces alone counts as no filter.
    filtro(!f.nomeCliente.trimmed().isEmpty(), dialeto.contains(u"OS.nmPaciente"_s, u":cliente"_s),
           u"cliente"_s, db::Dialect::searchText(f.nomeCliente.trimmed()));
    // The status written out, not bound: an index keeps the orders not
    // concluded by request date, and a plan may use it only for this very
    // condition.
    if (!f.exibirConcluidas) sql += u"AND OS.idStatusOS <> %1 "_s.arg(StatusOSConcluida);
    if (f.somenteCanceladas) sql += u"AND OS.flVendaCancelada = 1 "_s;
    if (f.somenteEmissaoAutorizada)
        sql += u"AND OS.nnNFE IS NOT NULL AND V.dtFaturamento IS NULL "_s;
    // idOS settles ties between orders with the same dtOS, so their order stays the same from one
    // run to the next.
    sql += u"ORDER BY OS.dtOS DESC, OS.idOS DESC"_s;
    c.sql = sql;
    return c;
}

} // namespace lab
