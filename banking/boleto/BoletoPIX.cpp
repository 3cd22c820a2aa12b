#include "BoletoPIX.h"
#include "core/GeralFormatacao.h"
#include "platform/db/Exception.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"

#include <QJsonDocument>
#include <cctype>
#include <QJsonObject>
#include <QUrl>

namespace uBoleto {

QStringList TBoletoPIX::Campos() const {
    const std::pair<const QString*, int> campos[] = {{&CONVENIO_COD_BANCO, 4},
                                                     {&CONVENIO_COD_CONVENIO, 9},
                                                     {&PAGADOR_TP_DOC, 2},
                                                     {&PAGADOR_NUM_DOC, 15},
                                                     {&PAGADOR_NOME, 40},
                                                     {&PAGADOR_ENDER, 40},
                                                     {&PAGADOR_BAIRRO, 30},
                                                     {&PAGADOR_CIDADE, 20},
                                                     {&PAGADOR_UF, 2},
                                                     {&PAGADOR_CEP, 8},
                                                     {&TITULO_NOSSO_NUMERO, 13},
                                                     {&TITULO_SEU_NUMERO, 15},
                                                     {&TITULO_DT_VENCTO, 8},
                                                     {&TITULO_DT_EMISSAO, 8},
                                                     {&TITULO_ESPECIE, 3},
                                                     {&TITULO_VL_NOMINAL, 15},
                                                     {&TITULO_QT_DIAS_BAIXA, 2},
                                                     {&TITULO_TIPO_CHAVE_DICT, 1},
                                                     {&TITULO_COD_CHAVE_DICT, 77},
                                                     {&MENSAGEM, 100}};
    QStringList out;
    for (const auto& [valor, largura] : campos) out << valor->left(largura);
    return out;
}

QString LimpaTextoPix(const QString& campo) {
    QString t = TGeralFormatacao::TrocaCaracterEspecial(campo, false);
    t.remove(QStringLiteral("\r\n"));
    for (const QChar c : {QChar(u'\''), QChar(u'\u201D'), QChar(u'"'), QChar(u'\u00A1')})
        t.remove(c);
    // The service reads these as structure of the address; in the data they
    // become blanks, as it expects.
    for (const QChar c : {QChar(u'/'), QChar(u':'), QChar(u'?'), QChar(u'&'), QChar(u'='),
                          QChar(u'+'), QChar(u','), QChar(u'-'), QChar(u'\u00B4')})
        t.replace(c, QLatin1Char(' '));
    t.replace(QChar(u'\u00AA'), QLatin1Char('a'));
    t.replace(QChar(u'\u00BA'), QLatin1Char('o'));
    t.replace(QChar(u'\u00B0'), QLatin1Char('o'));
    // Everything else that is not plainly safe in an address is encoded, so
    // no payer text can end a field, start a query or smuggle a control code.
    return QString::fromLatin1(QUrl::toPercentEncoding(t));
}

QString RequisicaoPixBoleto(const QString& enderecoServico, const TBoletoPIX& boleto) {
    const QString base = enderecoServico.trimmed();
    const QUrl url(base);
    if (base.isEmpty() || !url.isValid() ||
        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        throw ivelo::Exception(QStringLiteral(
                "O endereço do serviço PIX da conta bancária deve ser um endereço https."));
    QStringList campos;
    for (const QString& c : boleto.Campos()) campos << LimpaTextoPix(c);
    return base + campos.join(QLatin1Char(','));
}

namespace {

quint16 crc16Ccitt(const QByteArray& dados) {
    quint16 crc = 0xFFFF;
    for (const char byte : dados) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

bool doisDigitos(const QByteArray& b, qsizetype i) {
    return i + 2 <= b.size() && std::isdigit(quint8(b[i])) && std::isdigit(quint8(b[i + 1]));
}

} // namespace

QString ProblemaPayloadPix(const QString& payload) {
    const QByteArray b = payload.toUtf8();
    if (!b.startsWith("000201"))
        return QStringLiteral("não começa pelo indicador de formato 000201");
    qsizetype i = 0;
    qsizetype inicioCrc = -1;
    while (i < b.size()) {
        if (!doisDigitos(b, i) || !doisDigitos(b, i + 2))
            return QStringLiteral("campo malformado na posição %1").arg(i + 1);
        const QByteArray id = b.mid(i, 2);
        const int tamanho = b.mid(i + 2, 2).toInt();
        if (i + 4 + tamanho > b.size())
            return QStringLiteral("campo %1 cortado").arg(QString::fromLatin1(id));
        if (id == "63") {
            inicioCrc = i;
            if (tamanho != 4 || i + 8 != b.size())
                return QStringLiteral("campo do CRC fora do lugar");
        }
        i += 4 + tamanho;
    }
    if (inicioCrc < 0) return QStringLiteral("sem o CRC16 (código cortado)");
    const QByteArray lido = b.mid(inicioCrc + 4, 4).toUpper();
    const QByteArray calculado = QByteArray::number(crc16Ccitt(b.left(inicioCrc + 4)), 16)
                                         .toUpper()
                                         .rightJustified(4, '0');
    if (lido != calculado)
        return QStringLiteral("CRC16 %1 não confere").arg(QString::fromLatin1(lido));
    return {};
}

RespostaPix LeRespostaPix(const QByteArray& corpo) {
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    RespostaPix r;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        if (o.contains(QLatin1String("codQrcode")) && o.contains(QLatin1String("codUrlQrcode"))) {
            r.codQrcode = o.value(QLatin1String("codQrcode")).toString().trimmed();
            r.codUrlQrcode = o.value(QLatin1String("codUrlQrcode")).toString().trimmed();
        }
    }
    if (r.codQrcode.isEmpty())
        throw ivelo::Exception(QStringLiteral("Boleto/PIX não foi gerado! codQrcode vazio!"));
    const QString problema = ProblemaPayloadPix(r.codQrcode);
    if (!problema.isEmpty())
        throw PayloadPixInvalido(
                QStringLiteral("O código PIX devolvido pelo banco é inválido (%1).").arg(problema));
    return r;
}

} // namespace uBoleto
