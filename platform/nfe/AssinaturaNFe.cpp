#include "AssinaturaNFe.h"
#include "ChaveNFe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <QMutex>
#include <QMutexLocker>
#include <memory>

namespace {

const xmlChar kNsNFe[] = "http://www.portalfiscal.inf.br/nfe";

QMutex& travaXmlSec() {
    static QMutex m;
    return m;
}

// The library and its OpenSSL engine, once per process; its own error
// callback stays quiet (a refused note is reported to the user, not on stderr).
bool iniciaXmlSec() {
    static const bool pronto = [] {
        xmlInitParser();
        if (xmlSecInit() < 0) return false;
        if (xmlSecCheckVersion() != 1) return false;
        if (xmlSecCryptoAppInit(nullptr) < 0) return false;
        if (xmlSecCryptoInit() < 0) return false;
        xmlSecErrorsSetCallback([](const char*, int, const char*, const char*, const char*, int, const char*) {});
        return true;
    }();
    return pronto;
}

struct LiberaDoc { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };
struct LiberaCtx { void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); } };
struct LiberaChave { void operator()(xmlSecKey* k) const { if (k) xmlSecKeyDestroy(k); } };

VerificacaoNFe recusa(const QString& motivo) { return {false, motivo}; }

bool nomeIgual(const xmlNode* n, const char* nome) {
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nome));
}

void coleta(xmlNode* n, const char* nome, const xmlChar* ns, QList<xmlNode*>& achados) {
    for (xmlNode* c = n; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (nomeIgual(c, nome) && (!ns || (c->ns && xmlStrEqual(c->ns->href, ns)))) achados << c;
        coleta(c->children, nome, ns, achados);
    }
}

QString atributo(xmlNode* n, const char* nome) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
    if (!v) return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

QByteArray textoDoNo(xmlNode* n) {
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return {};
    QByteArray s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

} // namespace

bool IniciaSegurancaXml() {
    QMutexLocker trava(&travaXmlSec());
    return iniciaXmlSec();
}

VerificacaoNFe VerificaAssinaturaNFe(const QByteArray& xml) {
    QMutexLocker trava(&travaXmlSec());
    if (!iniciaXmlSec()) return recusa(QStringLiteral("Não foi possível verificar a assinatura da nota (biblioteca de segurança XML indisponível)."));

    // No network, no entities, no DTD: the file comes from outside.
    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "nfe.xml", nullptr,
                                                         XML_PARSE_NONET));
    if (!doc || !xmlDocGetRootElement(doc.get())) return recusa(QStringLiteral("O arquivo não é um XML válido."));
    if (doc->intSubset || doc->extSubset) return recusa(QStringLiteral("O arquivo XML traz declarações de documento não aceitas."));

    QList<xmlNode*> infs;
    coleta(xmlDocGetRootElement(doc.get()), "infNFe", kNsNFe, infs);
    if (infs.size() != 1) return recusa(QStringLiteral("O arquivo deve conter exatamente uma NF-e."));
    xmlNode* infNFe = infs.first();
    xmlAttr* id = xmlHasProp(infNFe, reinterpret_cast<const xmlChar*>("Id"));
    const QString valorId = atributo(infNFe, "Id");
    if (!id || valorId.isEmpty()) return recusa(QStringLiteral("A NF-e não tem identificador (Id)."));

    // The signature is the one in the NFe element that holds infNFe, and it
    // must point at that infNFe and nothing else.
    QList<xmlNode*> assinaturas;
    coleta(infNFe->parent ? infNFe->parent->children : nullptr, "Signature", xmlSecDSigNs, assinaturas);
    QList<xmlNode*> diretas;
    for (xmlNode* s : assinaturas)
        if (s->parent == infNFe->parent) diretas << s;
    if (diretas.isEmpty()) return recusa(QStringLiteral("A NF-e não está assinada."));
    if (diretas.size() != 1) return recusa(QStringLiteral("A NF-e traz mais de uma assinatura."));
    xmlNode* assinatura = diretas.first();

    QList<xmlNode*> referencias;
    coleta(assinatura->children, "Reference", xmlSecDSigNs, referencias);
    if (referencias.size() != 1 || atributo(referencias.first(), "URI") != QLatin1Char('#') + valorId)
        return recusa(QStringLiteral("A assinatura da NF-e não se refere aos dados da nota."));

    QList<xmlNode*> certificados;
    coleta(assinatura->children, "X509Certificate", xmlSecDSigNs, certificados);
    if (certificados.size() != 1) return recusa(QStringLiteral("A assinatura da NF-e não traz o certificado do emitente."));
    const QByteArray der = QByteArray::fromBase64(textoDoNo(certificados.first()).simplified().replace(' ', ""));
    if (der.isEmpty()) return recusa(QStringLiteral("O certificado da assinatura da NF-e é inválido."));

    // The reference finds infNFe by its Id attribute.
    if (!xmlIsID(doc.get(), infNFe, id) &&
        xmlAddID(nullptr, doc.get(), reinterpret_cast<const xmlChar*>(valorId.toUtf8().constData()), id) == nullptr)
        return recusa(QStringLiteral("A NF-e não tem identificador (Id)."));

    std::unique_ptr<xmlSecKey, LiberaChave> chave(xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(der.constData()), static_cast<xmlSecSize>(der.size()), xmlSecKeyDataFormatCertDer,
        nullptr, nullptr, nullptr));
    if (!chave) return recusa(QStringLiteral("O certificado da assinatura da NF-e é inválido."));

    std::unique_ptr<xmlSecDSigCtx, LiberaCtx> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) return recusa(QStringLiteral("Não foi possível verificar a assinatura da nota."));
    ctx->signKey = chave.release();
    // Only same-document references: nothing is fetched from outside.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0 || ctx->status != xmlSecDSigStatusSucceeded)
        return recusa(QStringLiteral("A assinatura digital da NF-e não confere: o arquivo foi alterado ou não foi assinado pelo emitente."));
    return {true, {}};
}

VerificacaoNFe VerificaNFe(const QByteArray& xml, const NFeXml& nota) {
    const QString chave = nota.chave.trimmed();
    if (!ValidarChaveNFe(chave)) return recusa(QStringLiteral("A chave de acesso da NF-e é inválida."));
    const QString cnpj = nota.emitente.CNPJ.trimmed();
    if (cnpj.isEmpty() || chave.mid(6, 14) != cnpj)
        return recusa(QStringLiteral("O CNPJ da chave de acesso não é o CNPJ do emitente da NF-e."));
    return VerificaAssinaturaNFe(xml);
}
