// The coupons of a sale: the questions the sale screens ask, and the agent's
// cancel, print, e-mail and offline look-up, and the DANFE in the cloud.
#include "CFe.h"
#include "core/Local.h"
#include "fiscal/ThreadPrincipal.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"

namespace manager {

namespace {

// Lets a query's named values be written inline, each pair being a parameter name without the
// colon and its value.
db::Params valores(std::initializer_list<std::pair<QString, QVariant>> v) {
    db::Params p;
    for (const auto& [nome, valor] : v) p.ParamByName(nome).Value = valor;
    return p;
}

// The agent's connection failures are told as the agent not running.
[[noreturn]] void relanca(const std::exception& e) {
    // The connection test comes first because ErroConexao is also a std::exception and would
    // otherwise be told with its own text. The other failures carry their original class name
    // along, since the rethrown object is a plain ivelo::Exception.
    if (dynamic_cast<const ErroConexao*>(&e)) throw ivelo::Exception(MsgAgenteParado);
    throw ivelo::Exception(ivelo::exceptionMessage(e), ivelo::exceptionClassName(e));
}

} // namespace

// Takes the highest idCupomFiscal the view lists for the sale, with no test here of status or
// cancellation. EnviarCFeEmail uses this key, whereas ImprimirCFe goes by BuscaCupom.
QString TCFe::UltimoCupomVenda(int cdVenda) {
    return fiscal::NaPrincipal([&] {
        return conexao()
                .scalar(QStringLiteral("SELECT chCupomFiscal FROM vwCupomVenda WHERE idVenda = :v "
                                       "ORDER BY idCupomFiscal DESC LIMIT 1"),
                        valores({{QStringLiteral("v"), cdVenda}}))
                .toString()
                .trimmed();
    });
}

// With no matching row the null value converts to 0, which callers read as no valid coupon. A
// cancelled coupon is passed over even when it is the newest one.
int TCFe::CupomVenda(int idVendaCupom) {
    return fiscal::NaPrincipal([&] {
        return conexao()
                .scalar(QStringLiteral("SELECT idCupomFiscal FROM fisCupomFiscal WHERE idVenda = "
                                       ":v AND idStatusCupomFiscal = 1 "
                                       "AND flCancelado = 0 ORDER BY idCupomFiscal DESC LIMIT 1"),
                        valores({{QStringLiteral("v"), idVendaCupom}}))
                .toInt();
    });
}

// The order follows the emission event, not the coupon. If coupon 10 has emission event 55 and
// coupon 11 has event 54, the key of coupon 10 is returned. A coupon recorded only with event 7,
// not confirmed, has no event of type 1 and is not found.
QString TCFe::BuscaCupom(int cdVenda) {
    return fiscal::NaPrincipal([&] {
        return conexao()
                .scalar(QStringLiteral(
                                "SELECT C.chCupomFiscal FROM fisCupomFiscal C "
                                "INNER JOIN fisEventoCupomFiscal E ON E.idCupomFiscal = "
                                "C.idCupomFiscal AND E.idTipoEvento = 1 "
                                "WHERE C.idVenda = :v ORDER BY E.idEventoCupomFiscal DESC LIMIT 1"),
                        valores({{QStringLiteral("v"), cdVenda}}))
                .toString()
                .trimmed();
    });
}

// Works in a fixed order: read the key, cancel at the agent, then record the event. The record is
// written only after the agent's 07000, so a refused cancellation leaves no event behind.
bool TCFe::CancelarCupomFiscal(int cdVenda, int idCupom, const QString& dsMotivo) {
    // The coupon cancelled at the agent is the one recorded as cancelled:
    // its own key, and only while it is a valid coupon of this sale.
    const QString chave = fiscal::NaPrincipal([&] {
        return conexao()
                .scalar(QStringLiteral("SELECT chCupomFiscal FROM fisCupomFiscal WHERE "
                                       "idCupomFiscal = :c AND idVenda = :v "
                                       "AND idStatusCupomFiscal = 1 AND flCancelado = 0"),
                        valores({{QStringLiteral("c"), idCupom}, {QStringLiteral("v"), cdVenda}}))
                .toString()
                .trimmed();
    });
    // An empty key covers a coupon of another sale, one already cancelled and one whose status is
    // not 1, as the query filters on all three. The agent is not contacted in these cases.
    if (chave.isEmpty())
        throw ivelo::Exception(QStringLiteral(
                "O cupom fiscal não foi encontrado nesta venda ou já está cancelado."));
    // Cut before the agent is asked, so the record always fits once the
    // coupon is cancelled there.
    const QString evento = QStringLiteral("Cupom fiscal cancelado, motivo: ") +
                           dsMotivo.left(TamanhoMaximoMotivo());
    // The transaction check sits inside the try, so its logic_error also leaves through relanca as
    // an ivelo::Exception.
    try {
        semTransacaoAberta();
        Res = servicos().PostAgente(QStringLiteral("nfce/cancela"),
                                    {{QStringLiteral("ChaveNota"), chave}});
    } catch (const std::exception& e) {
        relanca(e);
    }
    // Every reply without 07000 ends in this one message, whatever the agent answered; the reply
    // itself can still be read in Res.
    if (!RespostaComCodigo(Res, QStringLiteral("07000")))
        throw ivelo::Exception(
                QStringLiteral("Periodo entre emissão e cancelamento é maior que 30 minutos"));
    // From here on the coupon is already cancelled at the agent. This write is outside the try
    // above, so a database failure keeps its own type and text and is not told as the agent not
    // running.
    fiscal::NaPrincipal([&] {
        db::StoredProc sp(&conexao(), QStringLiteral("SPIfisEventoCupomFiscal"));
        sp.ParamByName(QStringLiteral("@idEventoCupomFiscal")).Direction =
                db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@dsEvento")).Value = evento;
        sp.ParamByName(QStringLiteral("@idCupomFiscal")).Value = idCupom;
        // Event type 2 is the cancellation; gravaCupom writes 1 for an emitted coupon and 7 for an
        // unconfirmed one.
        sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = 2;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    });
    return true;
}

// Prints the coupon with the newest emission event. A refusal by the agent comes back as false,
// while a failed call raises, so callers have both outcomes to handle.
bool TCFe::ImprimirCFe(int cdVenda) {
    const QString chave = BuscaCupom(cdVenda);
    try {
        semTransacaoAberta();
        Res = servicos().GetAgente(
                QStringLiteral("nfce/imprime"),
                {{QStringLiteral("ChaveNota"), chave},
                 {QStringLiteral("ModoImpressao"), QStringLiteral("Impressora")}});
    } catch (const std::exception& e) {
        relanca(e);
    }
    return RespostaOk(Res);
}

// Unlike ImprimirCFe, a refusal raises here too, so a normal return is always true.
bool TCFe::EnviarCFeEmail(int cdVenda, const QString& email) {
    const QString chave = UltimoCupomVenda(cdVenda);
    try {
        semTransacaoAberta();
        Res = servicos().PostAgente(
                QStringLiteral("nfce/email"),
                {{QStringLiteral("ChaveNota"), chave},
                 {QStringLiteral("EmailDestinatario"), email},
                 {QStringLiteral("Assunto"), QStringLiteral("CUPOM FISCAL ÓTICAS ZORVI")},
                 {QStringLiteral("Texto"),
                  QStringLiteral("Obrigado por comprar conosco. Nós esperamos sinceramente que "
                                 "aproveite o produto escolhido.")},
                 {QStringLiteral("Documento"), QStringLiteral("cfesat")}});
    } catch (const std::exception& e) {
        relanca(e);
    }
    if (!RespostaOk(Res))
        throw ivelo::Exception(QStringLiteral("Cupom ainda indisponível, tente novamente."));
    return true;
}

// The key is trimmed because spaces around it would become part of the filter's value. The answer
// is one column of the agent's CSV reply, and the whole reply stays in Res.
QString TCFe::ConsultaNumeroCFeOffline(const QString& chCupomFiscal) {
    try {
        semTransacaoAberta();
        Res = servicos().GetAgente(QStringLiteral("nfce/consultaoffline"),
                                   {{QStringLiteral("Consulta"), QStringLiteral("SAT")},
                                    {QStringLiteral("filtro"),
                                     QStringLiteral("ChaveNota=") + chCupomFiscal.trimmed()}});
    } catch (const std::exception& e) {
        relanca(e);
    }
    return RetornaColunaCSV(Res, 7);
}

QString TCFe::BaixaDanfe(int idVendaDanfe) {
    // The shop is the sale's, whether or not it has a coupon; of several
    // coupons the newest valid one, else the newest.
    struct Dados {
        // Both values come out of one visit to the main thread, so the code after it works on
        // plain copies and does not touch the result set.
        int idLoja = 0;
        QString chave;
    };
    const Dados dados = fiscal::NaPrincipal([&] {
        // The CASE puts valid coupons ahead of the others before the id decides. With coupon 10
        // valid and 11 cancelled, 10 is chosen; with both cancelled, 11 is.
        const db::ResultSet r =
                conexao().execute(QStringLiteral("SELECT V.idLoja, (SELECT C.chCupomFiscal FROM "
                                                 "fisCupomFiscal C WHERE C.idVenda = V.idVenda "
                                                 "ORDER BY CASE WHEN C.idStatusCupomFiscal = 1 AND "
                                                 "C.flCancelado = 0 THEN 0 ELSE 1 END, "
                                                 "C.idCupomFiscal DESC LIMIT 1) AS chCupomFiscal "
                                                 "FROM tbgVenda V WHERE V.idVenda = :v"),
                                  valores({{QStringLiteral("v"), idVendaDanfe}}));
        // A sale without a coupon still gives one row, with a null key that becomes an empty text;
        // no row at all means the sale itself was not found.
        if (r.rowCount() == 0)
            throw ivelo::Exception(QStringLiteral("Venda %1 não encontrada.").arg(idVendaDanfe));
        return Dados{r.cell(0, 0).toInt(), r.cell(0, 1).toString().trimmed()};
    });
    const LojaManager loja =
            fiscal::NaPrincipal([&] { return LeLojaManager(conexao(), dados.idLoja); });
    // There is no relanca here: this request goes to the cloud, so a connection failure must not
    // be reported as the local agent not running.
    semTransacaoAberta();
    Res = servicos().GetNuvem(QStringLiteral("cfesat/imprime"), loja,
                              {{QStringLiteral("ChaveNota"), dados.chave},
                               {QStringLiteral("Url"), QStringLiteral("1")}});
    const QString endereco = Res.trimmed();
    if (endereco.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        endereco.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return endereco;
    return QStringLiteral("Não foi possível gerar o danfe, tente novamente");
}

} // namespace manager
