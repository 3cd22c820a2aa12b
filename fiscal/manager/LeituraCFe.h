#pragma once
// Reading a CF-e SAT/MF-e XML file chosen by the user: only what the coupon
// import needs. The file is outside input: it is read with Qt's streaming
// reader, a DTD or an entity of its own is refused, and every value taken
// from it is checked before it can reach the database (where it is bound as
// a parameter).
#include "platform/db/Currency.h"
#include "platform/db/Exception.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace manager {

inline const QString MsgArquivoInvalido = QStringLiteral("Erro: Arquivo inválido!");
inline const QString MsgSomenteCFe =
        QStringLiteral("Erro: Somente Notas De Emissão Pode Ser Usado!");

// A file the import refuses, with the message the user sees.
class ErroArquivoCFe : public ivelo::Exception {
public:
    explicit ErroArquivoCFe(const QString& m)
        : ivelo::Exception(m, QStringLiteral("ECFeArquivo")) {}
};

struct CFeLido {
    QString chave;       // the 44-digit access key
    QString nCFe;        // the coupon number
    QString numeroCaixa; // the shop's box number (the shop id)
    QString vCFe;        // the total as written in the file
    Currency vlNota;     // the total
    QDate dtEmissao;     // dEmi
    QString xNome;       // the recipient's name; empty when none
    QString cpf;         // the recipient's CPF; empty when none
    QByteArray xml;      // the file as read, for the cloud's import

    // The summary the import shows, one item per line.
    QString Resumo() const;
};

// The largest file taken: a coupon is a few kilobytes.
inline constexpr qint64 TamanhoMaximoCFe = 2 * 1024 * 1024;

// Reads a coupon. A file that is not well-formed XML, or whose key, number,
// total or date is missing or malformed, raises MsgArquivoInvalido; a
// well-formed document without a CFe element (an NF-e, say) raises MsgSomenteCFe.
CFeLido LeCFe(const QByteArray& conteudo);
// The same from a file (MsgArquivoInvalido when it cannot be read or is too large).
CFeLido LeArquivoCFe(const QString& caminho);

} // namespace manager
