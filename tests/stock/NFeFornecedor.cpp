#include "NFeFornecedor.h"
#include "platform/nfe/AssinaturaNFe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

struct Certificado {
    QString chave, certificado, erro;
};

// An RSA key and its self-signed certificate, made once with the openssl tool.
const Certificado& certificado() {
    static std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    static const Certificado c = [] {
        Certificado r;
        r.chave = dir->filePath(QStringLiteral("emitente.key"));
        r.certificado = dir->filePath(QStringLiteral("emitente.pem"));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), r.chave, QStringLiteral("-out"), r.certificado,
                 QStringLiteral("-days"), QStringLiteral("7"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=FORNECEDOR TESTE:11222333000181")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) r.erro = QString::fromLocal8Bit(p.readAll());
        return r;
    }();
    return c;
}

QString digitoVerificador(const QString& base43) {
    int soma = 0, peso = 2;
    for (int i = base43.size() - 1; i >= 0; --i) {
        soma += base43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

QString dinheiro(qint64 centavos) { return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0')); }

qint64 centavos(const QString& v) { return Currency::fromVariant(v).raw() / 100; }

} // namespace

QString NFeTeste::chave() const {
    const QString cnpj = cnpjChave.isEmpty() ? cnpjEmitente : cnpjChave;
    const QString base = QStringLiteral("35") + QStringLiteral("2612") + cnpj + QStringLiteral("55") +
                         serie.rightJustified(3, QLatin1Char('0')) + nNF.rightJustified(9, QLatin1Char('0')) +
                         QStringLiteral("1") + QStringLiteral("12345678");
    QString dv = digitoVerificador(base);
    if (digitoErrado) dv = QString::number((dv.toInt() + 1) % 10);
    return base + dv;
}

QByteArray NFeTeste::xml() const {
    QString det;
    qint64 total = 0;
    int n = 0;
    for (const ItemNFeTeste& i : itens) {
        const qint64 vProd = (Currency::fromVariant(i.qCom).raw() * centavos(i.vUnCom) + 5000) / 10000;
        total += vProd;
        det += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>%4</xProd><NCM>90041000</NCM>"
                              "<CFOP>6102</CFOP><uCom>UN</uCom><qCom>%5</qCom><vUnCom>%6</vUnCom><vProd>%7</vProd>"
                              "<cEANTrib>%3</cEANTrib><uTrib>UN</uTrib><qTrib>%5</qTrib><vUnTrib>%6</vUnTrib><indTot>1</indTot></prod>"
                              "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%7</vBC><pICMS>12.00</pICMS>"
                              "<vICMS>0.00</vICMS></ICMS00></ICMS></imposto></det>")
                   .arg(++n)
                   .arg(i.cProd.toHtmlEscaped(), i.cEAN, i.xProd.toHtmlEscaped(), i.qCom, i.vUnCom, dinheiro(vProd));
    }
    const qint64 frete = vFrete.isEmpty() ? 0 : centavos(vFrete);
    const QString texto = QStringLiteral(
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\" versao=\"4.00\">"
        "<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>55</mod><serie>%2</serie><nNF>%3</nNF>"
        "<dhEmi>2026-12-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><tpAmb>1</tpAmb><finNFe>1</finNFe></ide>"
        "<emit><CNPJ>%4</CNPJ><xNome>FORNECEDOR TESTE LTDA</xNome><xFant>FORNECEDOR TESTE</xFant><enderEmit>"
        "<xLgr>AVENIDA PAULISTA</xLgr><nro>1000</nro><xBairro>BELA VISTA</xBairro><cMun>%5</cMun><xMun>SAO PAULO</xMun>"
        "<UF>SP</UF><CEP>%6</CEP><fone>1133334444</fone></enderEmit><IE>111222333444</IE><CRT>3</CRT></emit>"
        "<dest><CNPJ>%7</CNPJ><xNome>OTICA TESTE</xNome></dest>%8"
        "<total><ICMSTot><vBC>%9</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>%9</vProd>"
        "<vFrete>%10</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vPIS>0.00</vPIS>"
        "<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>%11</vNF></ICMSTot></total>"
        "<infAdic><infCpl></infCpl></infAdic></infNFe></NFe>")
                              .arg(chave(), serie, nNF, cnpjEmitente, cMunEmitente, cepEmitente, cnpjDestino, det)
                              .arg(dinheiro(total), dinheiro(frete), dinheiro(total + frete));
    return texto.toUtf8();
}

QByteArray NFeTeste::assinada() const { return AssinaNFeTeste(xml(), QStringLiteral("NFe") + chave()); }

QByteArray AssinaNFeTeste(const QByteArray& xml, const QString& idInfNFe) {
    const Certificado& cert = certificado();
    if (!cert.erro.isEmpty() || !IniciaSegurancaXml()) return {};
    xmlDoc* doc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "nfe.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return {};
    xmlNode* nfe = xmlDocGetRootElement(doc);
    xmlNode* inf = nfe->children;
    xmlAddID(nullptr, doc, reinterpret_cast<const xmlChar*>(idInfNFe.toUtf8().constData()),
             xmlHasProp(inf, reinterpret_cast<const xmlChar*>("Id")));
    xmlNode* sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    xmlAddChild(nfe, sig);
    const QByteArray uri = (QStringLiteral("#") + idInfNFe).toUtf8();
    xmlNode* ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr, reinterpret_cast<const xmlChar*>(uri.constData()), nullptr);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
    xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(keyInfo));
    xmlSecDSigCtx* ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = xmlSecCryptoAppKeyLoad(cert.chave.toLocal8Bit().constData(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    QByteArray saida;
    if (ctx->signKey &&
        xmlSecCryptoAppKeyCertLoad(ctx->signKey, cert.certificado.toLocal8Bit().constData(), xmlSecKeyDataFormatPem) >= 0 &&
        xmlSecDSigCtxSign(ctx, sig) >= 0) {
        xmlChar* buf = nullptr;
        int tamanho = 0;
        xmlDocDumpMemoryEnc(doc, &buf, &tamanho, "UTF-8");
        saida = QByteArray(reinterpret_cast<const char*>(buf), tamanho);
        xmlFree(buf);
    }
    xmlSecDSigCtxDestroy(ctx);
    xmlFreeDoc(doc);
    return saida;
}
