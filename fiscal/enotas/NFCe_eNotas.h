#pragma once
// The NFC-e of a sale's NFC-e row on the eNotas route: send, consult,
// cancel, XML and number-range void. Runs on the main thread.
//
// The row's gateway id is written before the send, so the row keeps it
// whatever the gateway answers; a refusal (4xx) clears it again, and the
// status of every answer that came is written through the consult. A row
// that holds an id but no situation is asked about before anything is sent
// under a new id.
#include "Gateway.h"

#include <QString>

namespace db {
class Connection;
}

namespace enotas {

class TNFCe {
public:
    TNFCe();
    TNFCe(db::Connection* conexao, Configuracao config);
    TNFCe(const TNFCe&) = delete;
    TNFCe& operator=(const TNFCe&) = delete;

    void EnviarNFCe(const QString& dsIDNota, int idNFC, bool flHomologacao,
                    const QString& EmpresaID);
    QString ConsultarNota(const QString& dsIDNota, int idNFC, bool flHomologacao,
                          const QString& EmpresaID, QString& urlDANFE);
    bool CancelarNota(const QString& dsIDNota, int idNFC, bool flHomologacao,
                      const QString& EmpresaID);
    QString ConsultaXML(const QString& dsIDNota, bool flHomologacao, const QString& EmpresaID);
    bool InutilizarNumeracaoNFCe(const QString& ID_Inutilizacao, const QString& Serie,
                                 const QString& NumeroInicial, const QString& Numerofinal,
                                 const QString& Justificativa, bool flHomologacao,
                                 const QString& EmpresaID);

private:
    Gateway gateway(const QString& empresa);
    void semTransacaoAberta();
    void gravaId(int idNFC, const QString& dsIDNota);
    QString consulta(const QString& dsIDNota, int idNFC, const QString& EmpresaID,
                     QString& urlDANFE, Resultado* resultado);

    db::Connection* m_conexao;
    Configuracao m_config;
};

} // namespace enotas
