#pragma once
// The coupon of a sale on the eNotas route: an NFC-e sent through the
// gateway, recorded once it is authorised, cancelled, consulted for its
// DANFE and XML links, and the valid coupon of a sale.
//
// Every send is recorded before the call (fisEnvioCupomENotas) and stays
// open until its outcome is known, so a coupon the gateway authorised is
// never lost because its row could not be written, and a retry asks about
// the open send instead of issuing a second coupon.
//
// It may run on the wait form's worker thread: database work and messages
// go to the main thread (fiscal/ThreadPrincipal.h); the gateway is called on
// the calling thread, never with a transaction open.
#include "Gateway.h"
#include "LeituraNFCe.h"

#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace enotas {

class TCFe {
public:
    // The main connection and the installation's gateway settings.
    TCFe();
    TCFe(db::Connection* conexao, Configuracao config);
    TCFe(const TCFe&) = delete;
    TCFe& operator=(const TCFe&) = delete;

    // Shows the send's diagnostic trace; honoured only where the installation
    // allows it (DiagnosticoLiberado).
    bool Debugar = false;
    // The on-line IBPT estimate of an item.
    ConsultaIBPTFn ConsultaIBPT;

    // Sends the coupon of `idVenda` under `dsIDNota`. True only when it was
    // authorised and recorded (Local->flEmitiu follows).
    bool EmitirCFe(const QString& dsIDNota, int idVenda, bool flHomologacao,
                   const QString& EmpresaID, QString& StatusRetorno, QString& MotivoStatus);
    // Settles the sale's open send, if any, by asking the gateway about it:
    // authorised is recorded (true); still in progress, or not decidable,
    // gives false (a new send would issue a second coupon); refused or never
    // received closes it and gives nothing, so a new send may follow.
    std::optional<bool> RetomaEnvio(int idVenda, bool flHomologacao, const QString& EmpresaID,
                                    QString& StatusRetorno, QString& MotivoStatus);
    // The gateway id of the sale's open send, or empty.
    QString EnvioAberto(int idVenda);

    bool CancelarCFe(const QString& dsIDNota, int idCupomFiscal, const QString& dsMotivo,
                     bool flHomologacao, const QString& EmpresaID);
    QString ConsultarNota_Completo(const QString& dsIDNota, bool flHomologacao,
                                   const QString& EmpresaID, QString& urlDANFE,
                                   QString& nmArquivoDanfe, QString& urlXML, QString& nmArquivoXML);
    QString ConsultarNota(const QString& dsIDNota, bool flHomologacao, const QString& EmpresaID,
                          QString& urlDANFE, QString& urlXML);
    // The sale's valid coupon (emitted, not cancelled), or 0.
    int CupomVenda(int idVenda);

    // The longest cancellation reason the coupon's event can hold.
    static int TamanhoMaximoMotivo();

private:
    Gateway gateway(const QString& empresa);
    void aviso(const QString& texto, bool erro = true);
    void semTransacaoAberta();
    // Records the authorised coupon of an open send (coupon row, its event
    // and the send tied to it, in one transaction). False, with the failure
    // shown, when it could not be written: the send stays open.
    bool gravaAutorizado(const QString& dsIDNota, int idVenda, const QString& chave);
    void atualizaEnvio(const QString& dsIDNota, const QString& status, const QString& motivo,
                       bool encerra);

    db::Connection* m_conexao;
    Configuracao m_config;
};

// Whether a status text of the gateway means the document was refused.
bool StatusRecusado(const QString& status);

} // namespace enotas
