// The card-payment integrator's messages, sent through the local agent:
// announcing a payment, asking its state, and the fiscal answer that ties a
// paid card payment to the coupon issued for the sale.
#include "CFe.h"
#include "IntegradorPagamento.h"
#include "core/BuildSettings.h"
#include "core/Local.h"
#include "fiscal/ThreadPrincipal.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"

#include <vector>

namespace manager {

namespace {

// Connection failures are told as the agent not running; others keep their message.
[[noreturn]] void relancaAgente(const std::exception& e) {
    // The connection error is told apart by its type, not its text. Either way a new
    // ivelo::Exception leaves here, so a caller of enviaIntegrador can't catch ErroConexao itself;
    // outside that case the original class name travels along as the second argument.
    if (dynamic_cast<const ErroConexao*>(&e)) throw ivelo::Exception(MsgAgenteParado);
    throw ivelo::Exception(ivelo::exceptionMessage(e), ivelo::exceptionClassName(e));
}

} // namespace

// The messages of this class go out here. The reply is kept in the member Res and returned by
// reference, so the next send overwrites what an earlier caller still refers to; the callers below
// parse it at once.
const QString& TCFe::enviaIntegrador(const Campos& campos) {
    try {
        // Inside the try, so whatever this check throws also goes through relancaAgente, and
        // nothing is posted.
        semTransacaoAberta();
        Res = servicos().PostAgente(QStringLiteral("nfce/envia"), campos);
    } catch (const std::exception& x) {
        relancaAgente(x);
    }
    return Res;
}

// RespostaFiscal takes the validator key from here, while EnviarPagamento and
// VerificaStatusPagamento receive it as a parameter.
QString TCFe::ChaveAcessoValidadorConfigurada() {
    return BuildSettings::secret(ChaveValidadorConfiguracao).trimmed();
}

// Builds the fields, posts them and reads the payment's id from the reply. A reply without a
// usable id gives 0 and no exception, so the caller has to test for 0; a failed send throws.
int TCFe::EnviarPagamento(int cdVenda, bool flHabilitarMultiplosPagamentos, Currency vlForma,
                          const QString& nnDocumento, const QString& ChaveAcessoValidador,
                          const QString& ChaveRequisicao, const QString& Estabelecimento,
                          const QString& SerialPOS, const QString& CNPJ, const QString& IcmsBase,
                          int Ordem) {
    // Set before the send, so idVenda already names this sale even when the post throws.
    idVenda = cdVenda;
    // Filled by position: the order must follow the declaration of EnvioPagamento. Seven QString
    // fields stand side by side there, so two swapped values would still compile and go out under
    // each other's names.
    const integrador::EnvioPagamento e{flHabilitarMultiplosPagamentos,
                                       vlForma,
                                       nnDocumento,
                                       ChaveAcessoValidador,
                                       ChaveRequisicao,
                                       Estabelecimento,
                                       SerialPOS,
                                       CNPJ,
                                       IcmsBase,
                                       Ordem};
    return integrador::LeIdPagamento(enviaIntegrador(integrador::CamposEnviarPagamento(e)));
}

// The reply is parsed outside enviaIntegrador's try, so a RespostaRecusada from LeStatusPagamento
// reaches the caller with its own type. An empty string means the payment is not complete yet;
// otherwise the text is the one StatusPagamento::Texto builds.
QString TCFe::VerificaStatusPagamento(int cdPagamento, const QString& nnDocumento,
                                      const QString& ChaveAcessoValidador, const QString& CNPJ) {
    const std::optional<integrador::StatusPagamento> s =
            integrador::LeStatusPagamento(enviaIntegrador(integrador::CamposVerificaStatus(
                    cdPagamento, nnDocumento, ChaveAcessoValidador, CNPJ)));
    return s ? s->Texto() : QString();
}

// Fetches the coupon's print text, sends the answer, then records it, in that order. True means
// accepted and recorded, false means the integrator refused. Any std::exception on the way leaves
// as MsgErroResposta.
bool TCFe::RespostaFiscal(const QString& idEnvioPagamento, const QString& idCupom,
                          const QString& nnDocumento, const QString& idFila, const QString& chCupom,
                          const QString& cdNSU, const QString& cdAutorizacao,
                          const QString& Bandeira, const QString& Administradora,
                          const QString& CNPJ) {
    try {
        semTransacaoAberta();
        // Also filled by position. The print text is fetched while this object is being built, so
        // an agent error reported in that text throws before the fiscal answer is posted.
        const integrador::RespostaFiscalPedido p{
                nnDocumento,
                ChaveAcessoValidadorConfigurada(),
                idFila,
                chCupom,
                cdNSU,
                cdAutorizacao,
                Bandeira,
                Administradora,
                CNPJ,
                integrador::ImpressaoFiscal(
                        servicos()
                                .GetAgente(
                                        QStringLiteral("nfce/imprime"),
                                        {{QStringLiteral("ChaveNota"), chCupom.trimmed()},
                                         {QStringLiteral("ModoImpressao"), QStringLiteral("Texto")},
                                         {QStringLiteral("URL"), QStringLiteral("0")}})
                                .toUtf8())};
        const std::optional<integrador::RespostaFiscalAceita> aceita =
                integrador::LeRespostaFiscal(enviaIntegrador(integrador::CamposRespostaFiscal(p)));
        // A refusal records nothing: the payment stays pending and is listed again.
        if (!aceita) return false;
        // The lambda captures by reference and uses locals such as aceita, so it has to finish
        // before this function goes on.
        fiscal::NaPrincipal([&] {
            db::StoredProc sp(&conexao(), QStringLiteral("SPIfisRespostaFiscal"));
            sp.ParamByName(QStringLiteral("@nnProtocolo")).Value = aceita->nnProtocolo;
            sp.ParamByName(QStringLiteral("@cdRetorno")).Value = aceita->cdRetorno;
            // The ids travel as text from the query in EnviaRespostasFiscais and become numbers
            // again only here; toInt gives 0 for text that is not a number.
            sp.ParamByName(QStringLiteral("@idCupomFiscal")).Value = idCupom.toInt();
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            sp.ParamByName(QStringLiteral("@idEnvioPagamento")).Value = idEnvioPagamento.toInt();
            sp.ExecProc();
            sp.ExigeChave(integrador::MsgErroResposta);
        });
        return true;
    } catch (const std::exception&) {
        // One message replaces the cause, so a stopped agent, a coupon not found and a database
        // error look alike to the caller.
        throw ivelo::Exception(integrador::MsgErroResposta);
    }
}

// True when no payment was refused, which includes a sale with nothing left to answer. A refusal
// is counted and the next payment is still sent, but an exception from RespostaFiscal ends the
// loop, leaving the remaining rows unsent.
bool TCFe::EnviaRespostasFiscais(int cdVenda) {
    struct Linha {
        QString idEnvio, idCupom, nnDocumento, idFila, chCupom, nsu, autorizacao, bandeira,
                administradora, cnpj;
    };
    // The sale's coupon actually issued (the newest one emitted and not
    // cancelled), and every card payment announced for the sale that has no
    // answer for that coupon yet: one row per payment, whatever other
    // coupons the sale had.
    const std::vector<Linha> linhas = fiscal::NaPrincipal([&] {
        db::Params p;
        p.ParamByName(QStringLiteral("v")).Value = cdVenda;
        // With coupon 10 cancelled and coupon 12 issued, MAX gives 12, and an answer recorded for
        // 10 does not hide the payment. Without an issued coupon MAX is null, the inner join
        // matches nothing and no row comes back. NOT EXISTS lets the call be repeated: answers
        // already recorded are left out. The LEFT JOINs keep a payment that has no brand,
        // terminal, network or store CNPJ.
        const db::ResultSet r = conexao().execute(
                QStringLiteral(
                        "SELECT E.idEnvioPagamento, C.idCupomFiscal, C.cdCupomFiscal, "
                        "E.cdPagamento, C.chCupomFiscal, FP.cdNSU, "
                        "FP.cdAutorizacao, B.nmBandeira, R.nmRede, L.cdCNPJ "
                        "FROM tbgVendaFormaPagamento FP "
                        "INNER JOIN fisEnvioPagamento E ON E.idVendaFormaPagamento = "
                        "FP.idVendaFormaPagamento "
                        "INNER JOIN fisCupomFiscal C ON C.idCupomFiscal = (SELECT "
                        "MAX(X.idCupomFiscal) FROM fisCupomFiscal X "
                        "  WHERE X.idVenda = FP.idVenda AND X.idStatusCupomFiscal = 1 AND "
                        "X.flCancelado = 0) "
                        "INNER JOIN finFormaPagamento F ON F.idFormaPagamento = "
                        "FP.idFormaPagamento "
                        "LEFT JOIN finBandeira B ON B.idBandeira = F.idBandeira "
                        "LEFT JOIN finMaquineta M ON M.idMaquineta = FP.idMaquineta "
                        "LEFT JOIN finRede R ON R.idRede = M.idRede "
                        "INNER JOIN tbgVenda V ON V.idVenda = FP.idVenda "
                        "LEFT JOIN vwLoja L ON L.idLoja = V.idLoja "
                        "WHERE FP.idVenda = :v AND NOT EXISTS (SELECT 1 FROM fisRespostaFiscal RF "
                        "  WHERE RF.idEnvioPagamento = E.idEnvioPagamento AND RF.idCupomFiscal = "
                        "C.idCupomFiscal) "
                        "ORDER BY E.idEnvioPagamento"),
                p);
        std::vector<Linha> l;
        for (int i = 0; i < r.rowCount(); ++i) {
            // Cells are read by position, so the SELECT's columns, these indexes and the fields of
            // Linha must change together; column 3, cdPagamento, becomes idFila.
            const auto t = [&](int c) { return r.cell(i, c).toString().trimmed(); };
            l.push_back({t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7).toUpper(), t(8).toUpper(),
                         t(9)});
        }
        return l;
    });
    int falhas = 0;
    for (const Linha& l : linhas)
        if (!RespostaFiscal(l.idEnvio, l.idCupom, l.nnDocumento, l.idFila, l.chCupom, l.nsu,
                            l.autorizacao, l.bandeira, l.administradora, l.cnpj))
            ++falhas;
    return falhas == 0;
}

} // namespace manager
