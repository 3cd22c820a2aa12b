/*
 * Issues or cancels a sale's coupon through TCFe while a waiting window shows the progress. The
 * two Executa methods hand Emitir or Cancelar to the base window as a lambda. Both disable OK,
 * show a waiting text, make the call, show the outcome, store it in a flag of Local and enable OK
 * again. An exception from the call becomes a message on the window and a false result.
 */
#include "ufrmAguardando_ENotas.h"
#include "CFe_eNotas.h"
#include "core/DM.h"
#include "core/Local.h"
#include "fiscal/ThreadPrincipal.h"

TfrmAguardando_ENotas::TfrmAguardando_ENotas(QWidget* parent, enotas::Configuracao config)
    : TfrmAguardando(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("frmAguardando_ENotas"));
    setFixedSize(423, 164);
    lblTitulo->setText(QStringLiteral("Cupom"));
}

bool TfrmAguardando_ENotas::Emitir(int idVenda, const QString& dsEmail,
                                   const QString& dsIdEmpresaENotas) {
    Q_UNUSED(dsEmail);
    enotas::TCFe cf(DM->ADOConnection1, m_config);
    cf.Debugar = Debugar;
    // Copied only when one was set here, so that TCFe otherwise keeps its own.
    if (ConsultaIBPT) cf.ConsultaIBPT = ConsultaIBPT;
    habilitaOk(false);
    AlterarMensagem(
            QStringLiteral("Emitindo o Cupom..."),
            QStringLiteral("O Cupom Fiscal será emitido dentro de alguns instantes. Aguarde..."),
            imgCarregando);
    bool resultado = false;
    try {
        // Shared by the resumed and the new send, so the failure text below reads the same
        // whichever of them ran.
        QString status, motivo;
        // A send of this sale whose outcome is not known yet is settled
        // first: the gateway may hold an authorised coupon for it.
        std::optional<bool> retomado =
                cf.RetomaEnvio(idVenda, false, dsIdEmpresaENotas, status, motivo);
        // Empty means there was no earlier send to settle. A value of false is an answer too: it
        // is shown as the failure, and no second coupon is sent in this call.
        if (!retomado) {
            const QString id = fiscal::NaPrincipal([] {
                return enotas::NovoIdDocumento(*DM->ADOConnection1, QStringLiteral("CFe-"));
            });
            if (id.isEmpty()) {
                fiscal::NaPrincipal([] {
                    Local->MSG_OK(QStringLiteral("Erro ao gerar o ID do cupom fiscal."), true);
                    Local->flEmitiu = false;
                });
                // This early return skips the end of the method, so it has to clear the flag and
                // enable OK itself, or the window would stay locked.
                habilitaOk(true);
                return false;
            }
            retomado = cf.EmitirCFe(id, idVenda, false, dsIdEmpresaENotas, status, motivo);
        }
        resultado = *retomado;
        if (resultado)
            AlterarMensagem(QStringLiteral("Cupom Emitido"),
                            QStringLiteral("Cupom Fiscal Eletrônico emitido com sucesso."),
                            imgAccept);
        else
            AlterarMensagem(QStringLiteral("Erro ao Emitir Cupom"),
                            QStringLiteral("Erro ao emitir.\rStatus: ") + status +
                                    QStringLiteral("\r") + QStringLiteral("Motivo: ") + motivo,
                            imgDecline);
    } catch (const std::exception& e) {
        resultado = false;
        AlterarMensagem(QStringLiteral("Erro ao emitir"), ivelo::exceptionMessage(e), imgDecline);
    }
    // Stored before OK is enabled, so the flag already holds the outcome when the user can dismiss
    // the window.
    fiscal::NaPrincipal([resultado] { Local->flEmitiu = resultado; });
    habilitaOk(true);
    return resultado;
}

// Follows the same course as Emitir, but the outcome goes to flCancelou and a refusal shows a
// fixed text, since CancelarCFe returns only a yes or no.
bool TfrmAguardando_ENotas::Cancelar(const QString& idCupomENotas, int idCupomFiscal, int idVenda,
                                     const QString& dsEmail, const QString& Motivo,
                                     const QString& dsIdEmpresaENotas) {
    Q_UNUSED(idVenda);
    Q_UNUSED(dsEmail);
    enotas::TCFe cf(DM->ADOConnection1, m_config);
    habilitaOk(false);
    AlterarMensagem(
            QStringLiteral("Cancelando..."),
            QStringLiteral("O Cupom Fiscal será cancelado dentro de alguns instantes. Aguarde..."),
            imgCarregando);
    bool resultado = false;
    try {
        resultado = cf.CancelarCFe(idCupomENotas, idCupomFiscal, Motivo, false, dsIdEmpresaENotas);
        if (resultado)
            AlterarMensagem(QStringLiteral("Cupom Cancelado"),
                            QStringLiteral("O Cupom Fiscal foi cancelado com sucesso."), imgAccept);
        else
            AlterarMensagem(QStringLiteral("Erro ao Cancelar"),
                            QStringLiteral("Erro ao cancelar o cupom fiscal."), imgDecline);
    } catch (const std::exception& e) {
        resultado = false;
        AlterarMensagem(QStringLiteral("Algo deu errado!"), ivelo::exceptionMessage(e), imgDecline);
    }
    fiscal::NaPrincipal([resultado] { Local->flCancelou = resultado; });
    habilitaOk(true);
    return resultado;
}

bool TfrmAguardando_ENotas::ExecutaEmissao(int idVenda, const QString& dsEmail,
                                           const QString& dsIdEmpresaENotas) {
    // Captures by value: the strings arrive as references, and the lambda keeps its own copies of
    // them. `this` is captured as a pointer, so the window must live until the work ends.
    return Executa(
            [=, this](TfrmAguardando&) { return Emitir(idVenda, dsEmail, dsIdEmpresaENotas); });
}

bool TfrmAguardando_ENotas::ExecutaCancelamento(const QString& idCupomENotas, int idCupomFiscal,
                                                int idVenda, const QString& dsEmail,
                                                const QString& Motivo,
                                                const QString& dsIdEmpresaENotas) {
    return Executa([=, this](TfrmAguardando&) {
        return Cancelar(idCupomENotas, idCupomFiscal, idVenda, dsEmail, Motivo, dsIdEmpresaENotas);
    });
}
