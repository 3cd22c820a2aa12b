#pragma once
// The fiscal-document manager over HTTP: the local agent on the workstation
// (plain HTTP on loopback, no authentication) and the cloud service (HTTPS,
// Basic authentication with the shop's password, the shop named by its
// manager group and CNPJ). Every operation lives under "/ManagerAPIWeb/".
// Each call uses a client of its own, so it may run on a worker thread.
#include "platform/db/Exception.h"
#include "platform/net/NetOptions.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace manager {

// What the shop's staff read when the fiscal manager's agent does not
// answer: what it is and what to do.
inline const QString ExplicacaoAgente = QStringLiteral(
        "O programa que emite os cupons fiscais neste computador não respondeu, e sem ele o cupom "
        "não pode ser "
        "emitido. Verifique se ele está aberto (ou peça ao suporte que o inicie) e tente de novo.");

using Campos = QList<QPair<QString, QString>>;

// Base addresses ("http://host:port") of the two endpoints.
struct Enderecos {
    QString agente;
    QString nuvem;
};

inline constexpr int PortaAgentePadrao = 8083;
inline constexpr int PortaNuvemPadrao = 8081;

// The addresses kept in the fiscal integration properties (tbgPropriedades:
// rtNeverStop/nnPortaNS, rtManagerSaaS/nnPortaMS, the row of lowest key),
// with the default ports when a port is not set. An agent without address is
// the workstation itself; a host without scheme gets http:// (agent) or
// https:// (cloud). Without a cloud address the cloud is left empty and a
// cloud call refuses to start.
Enderecos LeEnderecos(db::Connection& conn);

// What a cloud call names the shop by. The password is the shop's secret:
// held only here, sent only as the Basic authentication of the call.
struct LojaManager {
    QString grupo;
    QString cnpj;
    QString senha;
};
// The shop's manager group, CNPJ and opened password (vwLoja).
LojaManager LeLojaManager(db::Connection& conn, int idLoja);

// The user of the cloud's Basic authentication: setting FiscalManagerUser,
// "admin" when not set.
QString UsuarioNuvem();

// The peer could not be reached (refused, unresolved, timed out, dropped,
// or the wait was cancelled before anything was sent).
class ErroConexao : public ivelo::Exception {
public:
    explicit ErroConexao(const QString& m, bool cancelada = false)
        : ivelo::Exception(m, QStringLiteral("ESocketError")), m_cancelada(cancelada) {}
    bool cancelada() const { return m_cancelada; }

private:
    bool m_cancelada;
};

// Seconds the agent's status service is given to answer before a document is
// sent: setting FiscalAgentProbeTimeout, this when unset.
inline constexpr int SegundosSondaPadrao = 5;
int SegundosSonda();

// The peer answered with an HTTP status outside 2xx and a body that is not a
// reply of the manager (an "EXCEPTION" body is returned as the reply).
class ErroResposta : public ivelo::Exception {
public:
    ErroResposta(int status, const QString& m)
        : ivelo::Exception(m, QStringLiteral("EHttpError")), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

class Servicos {
public:
    // `nuvem` must carry TLS: plain http is refused for the cloud whatever
    // the options say.
    // The status probe of the agent runs with `agente` limited to
    // `segundosSonda` for connecting and for the whole call.
    explicit Servicos(Enderecos enderecos, net::Options agente = {}, net::Options nuvem = {},
                      int segundosSonda = SegundosSondaPadrao);
    // The addresses of the database's properties and the installation's
    // network settings.
    static Servicos Configurados(db::Connection& conn);

    const Enderecos& enderecos() const { return m_enderecos; }

    // The reply text of an agent operation ("nfce/envia", "sat/status"...).
    QString GetAgente(const QString& operacao, const Campos& consulta = {}) const;
    QString PostAgente(const QString& operacao, const Campos& campos) const;
    // The agent's status ("sat/status") within the probe's time-out. While
    // `cancelado` answers true the call is dropped (ErroConexao, cancelada()).
    QString SondaAgente(const std::function<bool()>& cancelado = {}) const;
    int segundosSonda() const { return m_segundosSonda; }
    // What the clerk is told when the agent did not answer its status: what
    // failed and the agent's address.
    QString FalhaAgente(const std::exception& e) const;
    // The same for the shop: what the agent is and what to do, in plain
    // words first, then FalhaAgente as the detail for the support; a probe
    // the user stopped says only that nothing was sent.
    QString FalhaAgenteExplicada(const std::exception& e) const;
    // Cloud operations: `Grupo` and `CNPJ` go first, then the call's own.
    QString GetNuvem(const QString& operacao, const LojaManager& loja,
                     const Campos& consulta = {}) const;
    QString PostNuvem(const QString& operacao, const LojaManager& loja, const Campos& campos) const;

    // Archive export of the cloud ("cfesat" or "nfce"): starts it for a
    // period, asks its state by protocol, downloads its ZIP of XML files.
    QJsonObject IniciaExportacao(const QString& documento, const LojaManager& loja,
                                 const QString& dataInicial, const QString& dataFinal) const;
    QJsonObject EstadoExportacao(const QString& documento, const LojaManager& loja,
                                 const QString& protocolo) const;
    void BaixaExportacao(const QString& documento, const LojaManager& loja,
                         const QString& protocolo, const QString& arquivo) const;

    // The address of an operation with its query (every key and value
    // percent-encoded).
    static QString Endereco(const QString& base, const QString& caminho, const Campos& consulta);

private:
    Enderecos m_enderecos;
    net::Options m_agente;
    net::Options m_nuvem;
    int m_segundosSonda;
};

// ---- Replies. The manager answers plain text: comma-separated fields
// (double quotes dropped), "|"-separated status fields.

// The fields of a comma-separated reply, trimmed and without double quotes.
QStringList CamposCSV(const QString& resposta);
// Field `coluna` (1 = first); a field beyond the last gives the last.
QString RetornaColunaCSV(const QString& resposta, int coluna);
// The "|"-separated fields, trimmed.
QStringList CamposBarra(const QString& resposta);
// Whether the reply contains `codigo` ("06000", "07000") as a whole code,
// in whichever field: a code quoted inside an error ("EXCEPTION") reply, or
// digits inside a longer number, do not count.
bool RespostaComCodigo(const QString& resposta, const QString& codigo);
// Whether the reply is the agent's plain acknowledgement: its first field is
// "OK" (case-insensitive).
bool RespostaOk(const QString& resposta);
// Whether the reply reports an error of the manager ("EXCEPTION" in it).
bool RespostaExcecao(const QString& resposta);

} // namespace manager
