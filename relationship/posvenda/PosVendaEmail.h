#pragma once
// The dissatisfaction e-mail of an answered call: the dissatisfied answers
// rendered as a PDF and sent to the fixed recipients, the sale's store and the
// store's responsible person; a successful send is written as a sale event.
// It runs after the call and its final evaluation are stored, never inside
// their transaction: a failed send leaves them as they are and can be sent again.
#include "platform/net/NetOptions.h"
#include "platform/net/SmtpClient.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
class Query;
} // namespace db

namespace posvenda {

// The sale event written after a send.
inline constexpr int TipoEventoEmailFeedback = 2;

// The report rows: one per dissatisfied answer of the sale, by order.
void MontaRelatorioPosVenda(db::Query& q, int idVenda);

// The fixed recipients, then the sale store's address, then its responsible
// person's; blanks left out, duplicates kept.
QStringList MontaListaEmail(db::Connection& conn, int idVenda);

// The attachment's name, "<sale code> - <customer>.pdf", bounded as every
// file name (TGeralArquivos::NomeArquivoLimpo): the customer's name cannot
// carry a folder, "..", a control or direction character, and a long one is
// cut to 100 characters in all.
QString NomeArquivoPosVenda(const QString& cdVenda, const QString& nmPessoa);

// The post-sale mailbox from the installation's settings (server, port 587
// unless given, STARTTLS; the password is a secret setting).
net::SmtpAccount ContaEmailPosVenda();

struct EmailPosVenda {
    int idVenda = 0;
    QString nmRazaoSocial; // the sale store's, for the sender's name and the subject
    int idUsuario = 0;
    QString nmUsuario;
    QString Aplicacao;
    QString Copyright;
};

struct EnvioPosVenda {
    enum class Resultado {
        NadaAEnviar,  // no dissatisfied answer: nothing rendered nor sent
        FalhaConexao, // connection, TLS or login refused: nothing sent
        FalhaEnvio,   // a recipient or the message refused: nothing counts as sent
        Enviado,
    };
    Resultado resultado = Resultado::NadaAEnviar;
    QString erro;       // the failure's text
    QString erroEvento; // sent, but its event could not be written
    QString arquivo;    // the PDF written
};

// The subject and the sender's display name.
QString AssuntoPosVenda(const QString& nmRazaoSocial);

EnvioPosVenda EnviaEmailPosVenda(db::Connection& conn, const EmailPosVenda& dados,
                                 const net::SmtpAccount& conta, const net::Options& opcoes);

} // namespace posvenda
