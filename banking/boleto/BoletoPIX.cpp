#include "BoletoPIX.h"
#include "core/GeralFormatacao.h"
#include "platform/db/Exception.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace uBoleto {

QStringList TBoletoPIX::Campos() const {
    const std::pair<const QString*, int> campos[] = {
        {&CONVENIO_COD_BANCO, 4},     {&CONVENIO_COD_CONVENIO, 9},  {&PAGADOR_TP_DOC, 2},         {&PAGADOR_NUM_DOC, 15},
        {&PAGADOR_NOME, 40},          {&PAGADOR_ENDER, 40},         {&PAGADOR_BAIRRO, 30},        {&PAGADOR_CIDADE, 20},
        {&PAGADOR_UF, 2},             {&PAGADOR_CEP, 8},            {&TITULO_NOSSO_NUMERO, 13},   {&TITULO_SEU_NUMERO, 15},
        {&TITULO_DT_VENCTO, 8},       {&TITULO_DT_EMISSAO, 8},      {&TITULO_ESPECIE, 3},         {&TITULO_VL_NOMINAL, 15},
        {&TITULO_QT_DIAS_BAIXA, 2},   {&TITULO_TIPO_CHAVE_DICT, 1}, {&TITULO_COD_CHAVE_DICT, 77}, {&MENSAGEM, 100}};
    QStringList out;
    for (const auto& [valor, largura] : campos) out << valor->left(largura);
    return out;
}

QString LimpaTextoPix(const QString& campo) {
    QString t = TGeralFormatacao::TrocaCaracterEspecial(campo, false);
    t.remove(QStringLiteral("\r\n"));
    for (const QChar c : {QChar(u'\''), QChar(u'\u201D'), QChar(u'"'), QChar(u'\u00A1')}) t.remove(c);
    // The service reads these as structure of the address; in the data they
    // become blanks, as it expects.
    for (const QChar c : {QChar(u'/'), QChar(u':'), QChar(u'?'), QChar(u'&'), QChar(u'='), QChar(u'+'), QChar(u','), QChar(u'-'),
                          QChar(u'\u00B4')})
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
    if (base.isEmpty() || !url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        throw ivelo::Exception(QStringLiteral("O endereço do serviço PIX da conta bancária deve ser um endereço https."));
    QStringList campos;
    for (const QString& c : boleto.Campos()) campos << LimpaTextoPix(c);
    return base + campos.join(QLatin1Char(','));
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
    if (r.codQrcode.isEmpty()) throw ivelo::Exception(QStringLiteral("Boleto/PIX não foi gerado! codQrcode vazio!"));
    return r;
}

} // namespace uBoleto
