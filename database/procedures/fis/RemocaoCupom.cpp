// Removing a coupon row whose emission failed: the checkout recorded it
// (event 7) without the manager's confirmation, so no authority holds it.
// The row goes with its events, in the procedure's own transaction; an
// emitted or cancelled coupon, one a payment answer or a gateway send points
// at, or a user without the right is refused and nothing is removed.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pIdCupom = QStringLiteral("@idCupomFiscal");
const QString pIdUsuario = QStringLiteral("@idUsuario");
} // namespace

void registerFisRemocaoCupom() {
    db::ProcRegistry::add(QStringLiteral("SPDfisCupomFiscal"), {pIdCupom, pIdUsuario}, [](ProcContext& c) {
        const qint64 cupom = chave(c, pIdCupom);
        if (!UsuarioPossuiOperacao(c, chave(c, pIdUsuario), OperacaoRemoverCupom))
            recebiveis::Recusa(QStringLiteral("Você não tem permissão para remover cupons fiscais."));
        const db::ResultSet linha = c.exec(QStringLiteral("SELECT idStatusCupomFiscal, flCancelado FROM fisCupomFiscal "
                                                          "WHERE idCupomFiscal = :c") + c.dialect().forUpdate(),
                                           {{QStringLiteral("c"), cupom}});
        if (linha.rowCount() == 0) recebiveis::Recusa(QStringLiteral("O cupom fiscal %1 não existe mais.").arg(cupom));
        const bool soFalhas =
            linha.cell(0, 0).toInt() == StatusEmitidoComErro && linha.cell(0, 1).toInt() == 0 &&
            c.scalar(QStringLiteral("SELECT 1 FROM fisEventoCupomFiscal WHERE idCupomFiscal = :c AND idTipoEvento <> 7"),
                     {{QStringLiteral("c"), cupom}}).isNull();
        if (!soFalhas) recebiveis::Recusa(QStringLiteral("Esta emissão foi autorizada e homologada pela SEFAZ-CE."));
        const bool referenciado =
            !c.scalar(QStringLiteral("SELECT 1 FROM fisRespostaFiscal WHERE idCupomFiscal = :c"), {{QStringLiteral("c"), cupom}}).isNull() ||
            !c.scalar(QStringLiteral("SELECT 1 FROM fisEnvioCupomENotas WHERE idCupomFiscal = :c"), {{QStringLiteral("c"), cupom}}).isNull();
        if (referenciado)
            recebiveis::Recusa(QStringLiteral("O cupom fiscal %1 tem registros de pagamento ou de envio e não pode ser removido.").arg(cupom));
        c.exec(QStringLiteral("DELETE FROM fisEventoCupomFiscal WHERE idCupomFiscal = :c"), {{QStringLiteral("c"), cupom}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM fisCupomFiscal WHERE idCupomFiscal = :c"), {{QStringLiteral("c"), cupom}}).rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });
}

} // namespace database
