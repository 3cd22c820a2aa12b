/*
 * Answers whether a user holds an operation by counting grants in the database, and builds on that
 * the refusal of a write. AtualizaPermissoes works on the lists kept in Local instead: it reloads
 * them, compares them with the earlier ones and announces a difference through the single Aviso()
 * object.
 */
#include "Seguranca.h"
#include "EAbort.h"
#include "Local.h"

#include <algorithm>
#include <iterator>

namespace Seguranca {

bool UsuarioPossuiOperacao(int idUsuario, int cdOperacao) {
    // Code 0 needs no right, so it passes even when nobody is logged in.
    if (cdOperacao == 0) return true;
    if (idUsuario <= 0) return false;
    const QVariant n =
            Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM segUsuarioGrupo UG "
                                        "JOIN segOperacaoGrupo OG ON OG.idGrupo = UG.idGrupo "
                                        "JOIN segOperacao O ON O.idOperacao = OG.idOperacao "
                                        "WHERE UG.idPessoa = :u AND O.cdOperacao = :c"),
                         QStringLiteral("qt"),
                         {{QStringLiteral("u"), idUsuario}, {QStringLiteral("c"), cdOperacao}}, 0);
    // Two groups granting the same operation count 2, so the test is for more than zero.
    return n.toLongLong() > 0;
}

bool PossuiOperacaoAgora(int cdOperacao) {
    if (cdOperacao == 0) return true;
    // A grant is not enough: a code listed in Negacoes is refused even when a group gives it.
    return UsuarioPossuiOperacao(Local->idUsuario, cdOperacao) &&
           !Local->Negacoes.contains(QString::number(cdOperacao));
}

void ExigeOperacao(int cdOperacao, const QString& acao) {
    if (PossuiOperacaoAgora(cdOperacao)) return;
    Local->MSG_OK(QStringLiteral("Sem permissão para ") + acao + QStringLiteral("!"), true);
    Abort();
}

namespace {
// A list as a set: its rows come one per granting group or centre, in no fixed order.
QStringList ordenada(const StringList& l) {
    QStringList out = l;
    out.sort();
    out.removeDuplicates();
    return out;
}
} // namespace

bool AtualizaPermissoes() {
    if (Local->idUsuario <= 0) return false;
    // Copied before the reload, which replaces the contents of these lists.
    const QStringList antes[] = {ordenada(Local->Permissoes), ordenada(Local->OperacoesLaboratorio),
                                 ordenada(Local->CentrosUsuario)};
    Local->SelecionaOperacoes();
    Local->SelecionaOperacoesLaboratorio();
    const QStringList depois[] = {ordenada(Local->Permissoes),
                                  ordenada(Local->OperacoesLaboratorio),
                                  ordenada(Local->CentrosUsuario)};
    // Compared as sets, so 5, 3, 5 before and 3, 5 after is no change.
    if (std::equal(std::begin(antes), std::end(antes), std::begin(depois))) return false;
    Local->DesabilitaOperacoes(Local->JanelaPrincipal);
    emit Aviso().alteradas();
    return true;
}

AvisoPermissoes& Aviso() {
    static AvisoPermissoes aviso;
    return aviso;
}

} // namespace Seguranca
