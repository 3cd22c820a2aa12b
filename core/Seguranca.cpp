#include "Seguranca.h"
#include "EAbort.h"
#include "Local.h"

namespace Seguranca {

bool PossuiOperacaoAgora(int cdOperacao) {
    if (cdOperacao == 0) return true;
    if (Local->idUsuario <= 0) return false;
    const QVariant n = Local->Volte(
        QStringLiteral("SELECT COUNT(*) AS qt FROM segUsuarioGrupo UG "
                       "JOIN segOperacaoGrupo OG ON OG.idGrupo = UG.idGrupo "
                       "JOIN segOperacao O ON O.idOperacao = OG.idOperacao "
                       "WHERE UG.idPessoa = :u AND O.cdOperacao = :c"),
        QStringLiteral("qt"), {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("c"), cdOperacao}}, 0);
    return n.toLongLong() > 0 && !Local->Negacoes.contains(QString::number(cdOperacao));
}

void ExigeOperacao(int cdOperacao, const QString& acao) {
    if (PossuiOperacaoAgora(cdOperacao)) return;
    Local->MSG_OK(QStringLiteral("Sem permissão para ") + acao + QStringLiteral("!"), true);
    Abort();
}

void AtualizaPermissoes() {
    Local->SelecionaOperacoes();
    Local->DesabilitaOperacoes(Local->JanelaPrincipal);
}

} // namespace Seguranca
