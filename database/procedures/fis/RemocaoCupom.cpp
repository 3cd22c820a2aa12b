// Removing a coupon row whose emission failed: the checkout recorded it
// (event 7) without the manager's confirmation, so no authority holds it.
// The row goes with its events, in the procedure's own transaction; an
// emitted or cancelled coupon, one a payment answer or a gateway send points
// at, or a user without the right is refused and nothing is removed.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pIdCupom = u"@idCupomFiscal"_s;
const QString pIdUsuario = u"@idUsuario"_s;

const QString sqlLeCupom = u"SELECT idStatusCupomFiscal, flCancelado "
                           "FROM fisCupomFiscal WHERE idCupomFiscal = :c"_s;
const QString sqlCupomComEventos =
        u"SELECT 1 FROM fisEventoCupomFiscal WHERE idCupomFiscal = :c AND idTipoEvento <> 7"_s;
const QString sqlCupomComResposta = u"SELECT 1 FROM fisRespostaFiscal WHERE idCupomFiscal = :c"_s;
const QString sqlCupomComEnvio = u"SELECT 1 FROM fisEnvioCupomENotas WHERE idCupomFiscal = :c"_s;
const QString sqlExcluiEventos = u"DELETE FROM fisEventoCupomFiscal WHERE idCupomFiscal = :c"_s;
const QString sqlExcluiCupom = u"DELETE FROM fisCupomFiscal WHERE idCupomFiscal = :c"_s;

void SPDfisCupomFiscal(ProcContext& c) {
    const qint64 cupom = chave(c, pIdCupom);
    if (!UsuarioPossuiOperacao(c, chave(c, pIdUsuario), OperacaoRemoverCupom))
        recebiveis::Recusa(u"Você não tem permissão para remover cupons fiscais."_s);
    const db::ResultSet linha = c.exec(sqlLeCupom + c.dialect().forUpdate(), {{u"c"_s, cupom}});
    if (linha.rowCount() == 0)
        recebiveis::Recusa(u"O cupom fiscal %1 não existe mais."_s.arg(cupom));
    const bool soFalhas = linha.cell(0, 0).toInt() == StatusEmitidoComErro &&
                          linha.cell(0, 1).toInt() == 0 &&
                          c.scalar(sqlCupomComEventos, {{u"c"_s, cupom}}).isNull();
    if (!soFalhas) recebiveis::Recusa(u"Esta emissão foi autorizada e homologada pela SEFAZ-CE."_s);
    const bool referenciado = !c.scalar(sqlCupomComResposta, {{u"c"_s, cupom}}).isNull() ||
                              !c.scalar(sqlCupomComEnvio, {{u"c"_s, cupom}}).isNull();
    if (referenciado)
        recebiveis::Recusa(
                u"O cupom fiscal %1 tem registros de pagamento ou de envio e não pode ser removido."_s
                        .arg(cupom));
    c.exec(sqlExcluiEventos, {{u"c"_s, cupom}});
    const qint64 n = c.exec(sqlExcluiCupom, {{u"c"_s, cupom}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

} // namespace

void registerFisRemocaoCupom() {
    db::ProcRegistry::add(u"SPDfisCupomFiscal"_s, {pIdCupom, pIdUsuario}, SPDfisCupomFiscal);
}

} // namespace database
