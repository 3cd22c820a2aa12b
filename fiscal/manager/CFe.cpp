/*
 * Emits a fiscal coupon through the local agent and holds the helpers that the other TCFe methods
 * share. EmitirCFe builds the document, asks the module's state with StatusMFe and hands the text
 * to EnviaCupom, which posts it, reads the module's last key and records the outcome through
 * gravaCupom. Agent calls run on the calling thread after semTransacaoAberta, while database work
 * and messages go through fiscal::NaPrincipal. The steps share idVenda, CupomFiscal, Res and
 * chCupomNovo, so idVenda must be set before a coupon is recorded.
 */
#include "CFe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "fiscal/ThreadPrincipal.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/StoredProc.h"

#include <QEventLoop>
#include <algorithm>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace manager {

namespace {

const QString MsgErroEmissao =
        QStringLiteral("Erro Emissão de Cupom!\rNão Retornou um Inteiro Válido");

// The coupon number inside a CF-e access key (its characters 32 to 37), or
// empty when they are not a number.
QString numeroNaChave(const QString& chave) {
    // Index 31 counts from zero. A short or empty key yields fewer than six characters and fails
    // the pattern, so callers need to test only for an empty result.
    const QString n = chave.mid(31, 6);
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{6}$"));
    return digitos.match(n).hasMatch() ? n : QString();
}

void espera(int ms) {
    if (ms <= 0) return;
    // Sleeping on the main thread would freeze the screens, so a local event loop runs there until
    // the timer ends it; other events, clicks included, can be handled meanwhile. A worker thread
    // simply sleeps.
    if (fiscal::NaThreadPrincipal()) {
        QEventLoop laco;
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        laco.exec();
    } else {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}

} // namespace

TCFe::TCFe() : TCFe(DM->ADOConnection1, std::nullopt) {}

TCFe::TCFe(db::Connection* conexao, std::optional<Servicos> servicos)
    : ConsultaIBPT([](const ibpt::ProdutoIBPT& p) { return ibpt::Consulta(p); }),
      m_conexao(conexao),
      m_servicos(std::move(servicos)) {}

TCFe::~TCFe() = default;

// The endpoints are read on the first call, unless the constructor was given some, and then kept
// for the object's life; a later change of the configuration is not seen by this object.
const Servicos& TCFe::servicos() {
    if (!m_servicos)
        m_servicos = fiscal::NaPrincipal([this] { return Servicos::Configurados(conexao()); });
    return *m_servicos;
}

void TCFe::semTransacaoAberta() const {
    if (fiscal::NaPrincipal([this] { return conexao().InTransaction(); }) > 0)
        throw std::logic_error("chamada ao gerenciador fiscal com uma transação aberta");
}

// The fixed text has 32 characters, which leaves 318 for the reason. It must stay identical to the
// prefix CancelarCupomFiscal writes, or the event could outgrow 350.
int TCFe::TamanhoMaximoMotivo() {
    return 350 - static_cast<int>(QStringLiteral("Cupom fiscal cancelado, motivo: ").size());
}

// Empty texts are stored as NULL, and the number goes in as an integer: "000123" becomes 123. The
// sale comes from the member idVenda, not from a parameter.
void TCFe::gravaCupom(const QString& numero, const QString& chave, int tipoEvento,
                      const QString& evento) {
    fiscal::NaPrincipal([&] {
        db::StoredProc sp(m_conexao, QStringLiteral("SPIfisCupomFiscal3"));
        sp.ParamByName(QStringLiteral("@idCupomFiscal")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@cdCupomFiscal")).Value =
                numero.isEmpty() ? QVariant() : QVariant(numero.toInt());
        sp.ParamByName(QStringLiteral("@chCupomFiscal")).Value =
                chave.isEmpty() ? QVariant() : QVariant(chave);
        sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = tipoEvento;
        sp.ParamByName(QStringLiteral("@dsEvento")).Value = evento;
        sp.ParamByName(QStringLiteral("@dsIDNota")).Value = QVariant();
        sp.ExecProc();
    });
}

void TCFe::mensagemErro(const QString& texto) {
    fiscal::NaPrincipal([&] { Local->MSG_OK(texto, true); });
}

bool TCFe::StatusMFe() {
    semTransacaoAberta();
    QString resposta;
    try {
        // The reply is put in upper case because the comparisons below are written that way.
        // Cancelado is handed over so the wait itself can be dropped.
        resposta = servicos().SondaAgente(Cancelado).toUpper();
    } catch (const ErroConexao& e) {
        // A dropped wait keeps its own type, so callers can tell the user's cancel from a failure.
        if (e.cancelada()) throw ConsultaCancelada(servicos().FalhaAgente(e));
        throw ivelo::Exception(MsgErroStatus + QStringLiteral("\r") + servicos().FalhaAgente(e) +
                               QStringLiteral("\r") + MsgNeverStop + QStringLiteral(".\r\r") +
                               ExplicacaoAgente);
    } catch (const std::exception& e) {
        throw ivelo::Exception(MsgErroStatus + QStringLiteral("\r") + servicos().FalhaAgente(e));
    }
    Res = resposta;
    const QStringList campos = CamposBarra(resposta);
    const bool responde = std::any_of(campos.cbegin(), campos.cend(), [](const QString& c) {
        return c.startsWith(QLatin1String("RESPOSTA COM SUCESSO"));
    });
    // The success text is matched as a prefix, but CONECTADO must be a whole field: DESCONECTADO
    // contains the word and still does not count as on line.
    if (!responde) throw ivelo::Exception(QStringLiteral("Sem comunicação com o Módulo fiscal"));
    if (!campos.contains(QStringLiteral("CONECTADO")))
        throw ivelo::Exception(QStringLiteral("Módulo fiscal sem conexão com a internet"));
    return true;
}

// Returns the 21st field of the status reply, or empty when there are fewer. A failure is shown
// here and also gives empty, so a failed read does not stop EnviaCupom from judging the agent's
// reply.
QString TCFe::UltimoCFeMemoria() {
    try {
        espera(EsperaMemoriaMs);
        semTransacaoAberta();
        const QStringList campos =
                CamposBarra(servicos().GetAgente(QStringLiteral("sat/status")).toUpper());
        return campos.size() >= 21 ? campos.at(20) : QString();
    } catch (const std::exception& e) {
        fiscal::NaPrincipal([&] { Local->MSG_ERRO(e); });
        return {};
    }
}

void TCFe::EmitirCFe(int cdVenda) {
    try {
        idVenda = cdVenda;
        // Reset before anything can fail, so that a true value afterwards can only come from this
        // emission.
        fiscal::NaPrincipal([] { Local->flEmitiu = false; });
        CupomFiscal.clear();
        // The document comes before the status check: a sale that is refused ends here without the
        // agent being asked.
        MontaDocumento(cdVenda);
        if (StatusMFe()) EnviaCupom(tx2::Texto(CupomFiscal));
    } catch (const ConsultaCancelada&) {
        // Must stay ahead of the general handler, which would turn it into a plain
        // ivelo::Exception and hide that the user cancelled.
        throw;
    } catch (const std::exception& e) {
        throw ivelo::Exception(ivelo::exceptionMessage(e));
    }
}

void TCFe::EnviaCupom(const QString& documento) {
    // Without this, a post that fails at once would leave the previous emission's key here, and
    // gravaNaoConfirmado could take it for the present sale's coupon.
    chCupomNovo.clear();
    // A coupon the agent did not confirm is recorded (event 7) under the
    // module's last key only when that key is no coupon of ours yet: the
    // module's memory may still hold the previous sale's coupon.
    const auto gravaNaoConfirmado = [this]() -> bool {
        const QString numero = numeroNaChave(chCupomNovo);
        if (numero.isEmpty()) return false;
        const bool conhecida = fiscal::NaPrincipal([this] {
            db::Params p;
            p.ParamByName(QStringLiteral("k")).Value = chCupomNovo;
            return !conexao()
                            .scalar(QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE "
                                                   "chCupomFiscal = :k"),
                                    p)
                            .isNull();
        });
        if (conhecida) return false;
        gravaCupom(numero, chCupomNovo, 7, QStringLiteral("Cupom fiscal emitido com erro"));
        return true;
    };
    // The key of a coupon the agent confirmed, until it is recorded.
    QString chaveEmitida;
    // The last moment a cancel stops the emission: past it the document is on its way.
    if (Envia && !Envia())
        throw ConsultaCancelada(QStringLiteral("Emissão cancelada; nada foi enviado."));
    // Envia is asked outside this try, so its ConsultaCancelada reaches EmitirCFe unchanged
    // instead of being handled as a failed emission.
    try {
        semTransacaoAberta();
        Res = servicos().PostAgente(QStringLiteral("nfce/envia"),
                                    {{QStringLiteral("Arquivo"), documento}});
        // Read before the reply is judged, because the unconfirmed branch needs this key; a
        // confirmed coupon is recorded under the key in the reply itself.
        chCupomNovo = UltimoCFeMemoria();
        if (RespostaComCodigo(Res, QStringLiteral("06000"))) {
            const QString chave = RetornaColunaCSV(Res, 2);
            const QString numero = numeroNaChave(chave);
            if (numero.isEmpty()) {
                mensagemErro(MsgErroEmissao);
                return;
            }
            // Set before the recording, so that a database failure in gravaCupom reaches the
            // handler with the key still known.
            chaveEmitida = chave;
            gravaCupom(numero, chave, 1, QStringLiteral("Cupom fiscal emitido"));
            fiscal::NaPrincipal([] { Local->flEmitiu = true; });
        } else if (!gravaNaoConfirmado()) {
            mensagemErro(MsgErroEmissao);
        }
    } catch (const std::exception& e) {
        const QString mensagem =
                dynamic_cast<const ErroConexao*>(&e) ? MsgAgenteParado : ivelo::exceptionMessage(e);
        // Emitted at the agent but not recorded here: the user must know
        // which coupon exists, or a retry would issue a second one.
        if (!chaveEmitida.isEmpty())
            throw ivelo::Exception(
                    QStringLiteral("O cupom de chave %1 foi emitido, mas não foi gravado: %2")
                            .arg(chaveEmitida, mensagem));
        // The failure may have come after the module's key was read, so recording is tried here
        // too. If that fails as well, both messages are joined and neither is lost.
        bool gravou = false;
        try {
            gravou = gravaNaoConfirmado();
        } catch (const std::exception& erroGravacao) {
            throw ivelo::Exception(mensagem + QStringLiteral("\r") +
                                   ivelo::exceptionMessage(erroGravacao));
        }
        // A coupon recorded as unconfirmed raises the cause; with nothing recorded the user gets
        // the message and the method returns normally, with flEmitiu still false.
        if (gravou) throw ivelo::Exception(mensagem);
        mensagemErro(MsgErroEmissao);
    }
}

} // namespace manager
