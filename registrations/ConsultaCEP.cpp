#include "ConsultaCEP.h"
#include "core/BuildSettings.h"
#include "platform/db/Exception.h"
#include "platform/net/HttpClient.h"

#include <QXmlStreamReader>

namespace {

[[noreturn]] void recusa(const QString& motivo) {
    throw ivelo::Exception(QStringLiteral("Resposta inválida do serviço de CEP: ") + motivo,
                           QStringLiteral("EXMLDocError"));
}

} // namespace

QString RespostaCEP::ouND(const QString& texto) {
    return texto.trimmed().isEmpty() ? ND : texto.trimmed();
}

RespostaCEP LeRespostaCEP(const QByteArray& xml) {
    RespostaCEP r;
    QXmlStreamReader leitor(xml);
    int nivel = 0;
    int filhos = 0;
    bool raiz = false;
    while (!leitor.atEnd()) {
        leitor.readNext();
        switch (leitor.tokenType()) {
        case QXmlStreamReader::DTD:
            // Nothing the service sends needs a DTD; one would let the reply
            // declare entities for the parser to expand.
            recusa(QStringLiteral("documento com DTD"));
        case QXmlStreamReader::EntityReference: recusa(QStringLiteral("entidade não resolvida"));
        case QXmlStreamReader::StartElement:
            ++nivel;
            if (nivel == 1) {
                if (leitor.name() != QLatin1String("xmlcep"))
                    recusa(QStringLiteral("raiz ") + leitor.name().toString());
                raiz = true;
            } else if (nivel == 2) {
                ++filhos;
                const QString nome = leitor.name().toString();
                const QString texto =
                        leitor.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                --nivel; // readElementText consumed the end of the element
                if (nome == QLatin1String("cep"))
                    r.cep = texto;
                else if (nome == QLatin1String("logradouro"))
                    r.logradouro = texto;
                else if (nome == QLatin1String("complemento"))
                    r.complemento = texto;
                else if (nome == QLatin1String("bairro"))
                    r.bairro = texto;
                else if (nome == QLatin1String("localidade"))
                    r.localidade = texto;
                else if (nome == QLatin1String("uf"))
                    r.uf = texto;
                else if (nome == QLatin1String("ibge")) {
                    bool ok = false;
                    const int codigo = texto.toInt(&ok);
                    r.ibge = ok && texto.size() == 7 ? codigo : 0;
                }
            }
            break;
        case QXmlStreamReader::EndElement: --nivel; break;
        default: break;
        }
    }
    if (leitor.hasError()) recusa(leitor.errorString());
    if (!raiz) recusa(QStringLiteral("documento vazio"));
    r.encontrado = filhos >= 2;
    if (!r.encontrado) r = RespostaCEP{};
    return r;
}

QString EnderecoConsultaCEP(const QString& digitos) {
    const QString host = BuildSettings::value(BuildSettings::ViaCepHost,
                                              QStringLiteral("https://viacep.com.br"));
    return net::joinUrl(host, QStringLiteral("/ws/") + net::encodePathSegment(digitos) +
                                      QStringLiteral("/xml/"));
}

RespostaCEP ConsultaCEP(const QString& digitos, const net::Options& opcoes) {
    net::HttpClient http(opcoes);
    const net::HttpResponse resposta = http.get(EnderecoConsultaCEP(digitos));
    resposta.raiseForStatus();
    return LeRespostaCEP(resposta.body);
}

QString FalhaConsultaCEP(const std::exception& e) {
    QString motivo;
    if (const auto* http = dynamic_cast<const net::HttpError*>(&e))
        motivo =
                QStringLiteral("o serviço de CEP respondeu com o erro HTTP %1").arg(http->status());
    else
        motivo = ivelo::exceptionMessage(e);
    return QStringLiteral("Não foi possível consultar o CEP: %1.\r\r"
                          "Para seguir sem a consulta, cadastre o bairro e o logradouro pelos "
                          "botões \"+\" ao lado de cada campo.")
            .arg(motivo);
}
