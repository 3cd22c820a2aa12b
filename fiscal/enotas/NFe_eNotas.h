#pragma once
// The NF-e (model 55) on the eNotas gateway: a stored note as the gateway's
// JSON document and the five operations on it (send, consult, correction
// letter, cancel, number-range void). Runs on the main thread; never with a
// transaction open on the connection.
//
// A send records the note's gateway id before the call, so an answer that
// is lost still leaves the id to ask about; a refusal (4xx) clears it again.
#include "Gateway.h"
#include "Json.h"
#include "fiscal/nfe/DadosNFe.h"

#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

namespace enotas {

// How a number-range void ended. `texto` is what the screen echoes: empty
// when accepted, "Erro." or "Erro. Código: c - Mensagem: m" after an error
// reply, the reason when it was refused before it left or not reached.
struct ResultadoInutilizacao {
    enum class Estado { Aceita, Recusada, NaoConcluida };
    Estado estado = Estado::NaoConcluida;
    QString texto;
    bool aceita() const { return estado == Estado::Aceita; }
};

class TNFe {
public:
    TNFe();
    TNFe(db::Connection* conexao, Configuracao config);
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;

    bool EnviarNFe(const QString& dsIDNota, int idNFe, bool flHomologacao,
                   const QString& EmpresaID);
    // `resultado`, when given, tells how the call ended (a 404: the gateway
    // holds no document of that id).
    QString ConsultarNFe(const QString& dsIDNota, int idNFe, bool flHomologacao,
                         const QString& EmpresaID, QString& urlDANFE, QString& urlXML,
                         bool AtualizaNota, Resultado* resultado = nullptr);
    bool EnviarCartaCorrecao(const QString& dsIDNota, int idNFe, bool flHomologacao,
                             const QString& EmpresaID, const QString& dsCorrecao);
    bool CancelaNFe(const QString& dsIDNota, int idNFe, bool flHomologacao,
                    const QString& EmpresaID, const QString& dsJustificativa);
    ResultadoInutilizacao InutilizarFaixaNumeracao(const QString& ID, const QString& nnSerie,
                                                   int nnNFIni, int nnNFFim, bool flHomologacao,
                                                   const QString& EmpresaID,
                                                   const QString& dsJustificativa, int idUsuario,
                                                   const QDateTime& dtRegistro);

    // The documents, as they are sent (the send's raises "Erro: CST do ICMS
    // não configurado" for a CSOSN it cannot write).
    QByteArray DocumentoNFe(const QString& dsIDNota, int idNFe, bool flHomologacao);
    static QByteArray DocumentoCartaCorrecao(int idCartaCorrecao, bool flHomologacao, int sequencia,
                                             const QString& correcao, const QString& dsIDNota);
    static QByteArray DocumentoInutilizacao(const QString& ID, bool flHomologacao,
                                            const QString& nnSerie, int nnNFIni, int nnNFFim,
                                            const QString& justificativa);

private:
    Gateway gateway(const QString& empresa);
    void semTransacaoAberta();
    void gravaId(int idNFe, const QString& dsIDNota);
    Json MontaItens(const nfe::CabecalhoNFe& h);

    db::Connection* m_conexao;
    Configuracao m_config;
};

} // namespace enotas

namespace db {
class Connection;
}

namespace enotas {

// A new id of an NF-e number-range void: "inut-" + the next number of
// SQ_Inutilizacao_NotaFiscal; empty when the database gave no number.
QString NovoIdInutilizacaoNFe(db::Connection& c);

} // namespace enotas
