#pragma once
// The request of the PIX boleto web service: twenty fields, each cut to its
// width, cleaned the way the service expects (no punctuation it would read
// as structure) and percent-encoded, joined by plain commas and appended to
// the account's service address. The service answers a JSON object with the
// copy-and-paste code ("codQrcode") and the QR-code image address
// ("codUrlQrcode").
//
// The address carries the payer's document and name: it is never logged and
// never part of an error text.
#include "platform/db/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace uBoleto {

struct TBoletoPIX {
    QString CONVENIO_COD_BANCO;
    QString CONVENIO_COD_CONVENIO;
    QString PAGADOR_TP_DOC;
    QString PAGADOR_NUM_DOC;
    QString PAGADOR_NOME;
    QString PAGADOR_ENDER;
    QString PAGADOR_BAIRRO;
    QString PAGADOR_CIDADE;
    QString PAGADOR_UF;
    QString PAGADOR_CEP;
    QString TITULO_NOSSO_NUMERO;
    QString TITULO_SEU_NUMERO;
    QString TITULO_DT_VENCTO;
    QString TITULO_DT_EMISSAO;
    QString TITULO_ESPECIE;
    QString TITULO_VL_NOMINAL;
    QString TITULO_QT_DIAS_BAIXA;
    QString TITULO_TIPO_CHAVE_DICT;
    QString TITULO_COD_CHAVE_DICT;
    QString MENSAGEM;

    // The fields in request order, each cut to its width.
    QStringList Campos() const;
};

// One field as it travels: accents replaced by plain letters, the characters
// the service treats as structure turned into blanks, then every character
// outside the unreserved set percent-encoded (UTF-8), blanks as "%20".
QString LimpaTextoPix(const QString& campo);

// The request address: the service address (which must be https) followed
// by the cleaned fields joined by ",". Raises ivelo::Exception for an empty
// or non-https service address.
QString RequisicaoPixBoleto(const QString& enderecoServico, const TBoletoPIX& boleto);

// Why a PIX copy-and-paste code cannot be used: not a sequence of
// id-length-value fields from "000201" to its "6304" checksum field, or a
// CRC16 (CCITT, initial FFFF) over everything up to "6304" that is not the
// one it carries. Empty when the code checks out.
QString ProblemaPayloadPix(const QString& payload);

// The service answered with a code that does not check out (cut short, or
// altered on the way). The bank may have registered the boleto all the same.
class PayloadPixInvalido : public ivelo::Exception {
public:
    using ivelo::Exception::Exception;
};

struct RespostaPix {
    QString codQrcode;
    QString codUrlQrcode;
};

// Reads the service's reply. A reply that is not a JSON object, lacks either
// key or has an empty "codQrcode" raises ivelo::Exception with
// "Boleto/PIX não foi gerado! codQrcode vazio!"; a "codQrcode" that does not
// check out raises PayloadPixInvalido.
RespostaPix LeRespostaPix(const QByteArray& corpo);

} // namespace uBoleto
