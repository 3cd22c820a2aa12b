#include "AssinaturaXmlSec.h"
#include "platform/nfe/ChaveNFe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>
#include <algorithm>
#include <memory>

namespace {

const xmlChar kNsNFe[] = "http://www.portalfiscal.inf.br/nfe";
constexpr qint64 TamanhoMaximo = 20 * 1024 * 1024;

// What the NF-e standard lets a signature use: inclusive canonicalisation,
// RSA with SHA-1 (or SHA-256), and on the reference only the enveloped
// signature and canonicalisation. Anything else could make the digest cover
// something other than the note.
const char* const AlgC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char* const AlgEnvelopado = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
const char* const AlgAssinatura[] = {"http://www.w3.org/2000/09/xmldsig#rsa-sha1",
                                     "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"};
const char* const AlgResumo[] = {"http://www.w3.org/2000/09/xmldsig#sha1",
                                 "http://www.w3.org/2001/04/xmlenc#sha256"};

// ICP-Brasil: the CNPJ of a legal person's certificate, an otherName of the
// subject alternative name.
const char* const OidCNPJ = "2.16.76.1.3.3";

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
        xmlSecErrorsSetCallback(
                [](const char*, int, const char*, const char*, const char*, int, const char*) {});
        return true;
    }();
    return pronto;
}

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberaCtx {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};
struct LiberaChave {
    void operator()(xmlSecKey* k) const {
        if (k) xmlSecKeyDestroy(k);
    }
};
struct LiberaX509 {
    void operator()(X509* c) const { X509_free(c); }
};
struct LiberaPilha {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
struct LiberaRepositorio {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct LiberaCtxRepositorio {
    void operator()(X509_STORE_CTX* s) const { X509_STORE_CTX_free(s); }
};
struct LiberaNomes {
    void operator()(GENERAL_NAMES* n) const { GENERAL_NAMES_free(n); }
};
struct LiberaObjeto {
    void operator()(ASN1_OBJECT* o) const { ASN1_OBJECT_free(o); }
};

using Certificado = std::unique_ptr<X509, LiberaX509>;

AssinaturaVerificada recusa(const QString& motivo) {
    AssinaturaVerificada r;
    r.motivo = motivo;
    return r;
}

// The file is not an XML note at all (rather than a note that fails a check).
AssinaturaVerificada ilegivel(const QString& motivo) {
    AssinaturaVerificada r = recusa(motivo);
    r.ilegivel = true;
    return r;
}

bool elemento(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

bool nomeIgual(const xmlNode* n, const char* nome) {
    return elemento(n) && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nome));
}

bool noNamespace(const xmlNode* n, const xmlChar* ns) {
    return n->ns && xmlStrEqual(n->ns->href, ns);
}

// Every element of that local name below `n` (itself included), whatever
// its namespace: a look-alike in another namespace counts too.
void coleta(xmlNode* n, const char* nome, QList<xmlNode*>& achados) {
    for (xmlNode* c = n; c; c = c->next) {
        if (!elemento(c)) continue;
        if (nomeIgual(c, nome)) achados << c;
        coleta(c->children, nome, achados);
    }
}

QList<xmlNode*> todos(xmlNode* raiz, const char* nome) {
    QList<xmlNode*> l;
    coleta(raiz, nome, l);
    return l;
}

// The child elements of `n` with that local name.
QList<xmlNode*> filhos(xmlNode* n, const char* nome) {
    QList<xmlNode*> l;
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (nomeIgual(c, nome)) l << c;
    return l;
}

xmlNode* filhoUnico(xmlNode* n, const char* nome) {
    const QList<xmlNode*> l = filhos(n, nome);
    return l.size() == 1 ? l.first() : nullptr;
}

QString atributo(xmlNode* n, const char* nome) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
    if (!v) return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

QByteArray textoDoNo(xmlNode* n) {
    if (!n) return {};
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return {};
    QByteArray s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

QString texto(xmlNode* n, const char* filho) {
    return QString::fromUtf8(textoDoNo(filhoUnico(n, filho))).trimmed();
}

bool algoritmoEm(const QString& alg, std::initializer_list<const char*> aceitos) {
    for (const char* a : aceitos)
        if (alg == QLatin1String(a)) return true;
    return false;
}

// The signature's algorithms and the reference's transforms, element by
// element: anything the standard does not name refuses the file.
QString algoritmosRecusados(xmlNode* signedInfo, xmlNode* referencia) {
    for (xmlNode* c = signedInfo->children; c; c = c->next) {
        if (!elemento(c)) continue;
        if (nomeIgual(c, "CanonicalizationMethod")) {
            if (atributo(c, "Algorithm") != QLatin1String(AlgC14N) || c->children)
                return QStringLiteral("canonicalização não permitida");
        } else if (nomeIgual(c, "SignatureMethod")) {
            if (!algoritmoEm(atributo(c, "Algorithm"), {AlgAssinatura[0], AlgAssinatura[1]}) ||
                elemento(xmlSecGetNextElementNode(c->children)))
                return QStringLiteral("algoritmo de assinatura não permitido");
        } else if (!nomeIgual(c, "Reference")) {
            return QStringLiteral("elemento inesperado na assinatura");
        }
    }
    int transformacoes = 0;
    for (xmlNode* c = referencia->children; c; c = c->next) {
        if (!elemento(c)) continue;
        if (nomeIgual(c, "Transforms")) {
            for (xmlNode* t = c->children; t; t = t->next) {
                if (!elemento(t)) continue;
                if (!nomeIgual(t, "Transform") || ++transformacoes > 2 ||
                    elemento(xmlSecGetNextElementNode(t->children)) ||
                    !algoritmoEm(atributo(t, "Algorithm"), {AlgEnvelopado, AlgC14N}))
                    return QStringLiteral("transformação não permitida");
            }
        } else if (nomeIgual(c, "DigestMethod")) {
            if (!algoritmoEm(atributo(c, "Algorithm"), {AlgResumo[0], AlgResumo[1]}))
                return QStringLiteral("resumo não permitido");
        } else if (!nomeIgual(c, "DigestValue")) {
            return QStringLiteral("elemento inesperado na referência");
        }
    }
    return {};
}

// The instant of the note's issue (its own UTC offset kept).
QDateTime emissao(xmlNode* infNFe) {
    xmlNode* ide = filhoUnico(infNFe, "ide");
    const QString dh = texto(ide, "dhEmi");
    if (!dh.isEmpty()) return QDateTime::fromString(dh, Qt::ISODate);
    // Layouts before 3.10 carry the day only: the middle of it, Brasília time.
    const QDate d = QDate::fromString(texto(ide, "dEmi"), Qt::ISODate);
    return d.isValid() ? QDateTime(d, QTime(12, 0), QTimeZone(-3 * 3600)) : QDateTime();
}

Certificado certificadoDer(const QByteArray& der) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    return Certificado(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// The CNPJ that an ICP-Brasil certificate of a legal person carries (14
// digits, or twelve digits or upper-case letters and two check digits for an
// alphanumeric CNPJ); empty when it carries none.
QString cnpjDoCertificado(X509* c) {
    std::unique_ptr<GENERAL_NAMES, LiberaNomes> nomes(static_cast<GENERAL_NAMES*>(
            X509_get_ext_d2i(c, NID_subject_alt_name, nullptr, nullptr)));
    std::unique_ptr<ASN1_OBJECT, LiberaObjeto> oid(OBJ_txt2obj(OidCNPJ, 1));
    if (!nomes || !oid) return {};
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* n = sk_GENERAL_NAME_value(nomes.get(), i);
        if (n->type != GEN_OTHERNAME || OBJ_cmp(n->d.otherName->type_id, oid.get()) != 0) continue;
        const ASN1_TYPE* v = n->d.otherName->value;
        if (!v || (v->type != V_ASN1_PRINTABLESTRING && v->type != V_ASN1_UTF8STRING &&
                   v->type != V_ASN1_OCTET_STRING && v->type != V_ASN1_IA5STRING))
            continue;
        const ASN1_STRING* s = v->value.asn1_string;
        const QString valor =
                QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                    ASN1_STRING_length(s))
                        .trimmed();
        bool formato = valor.size() == 14;
        for (qsizetype k = 0; formato && k < valor.size(); ++k) {
            const QChar ch = valor.at(k);
            formato = (ch >= u'0' && ch <= u'9') || (k < 12 && ch >= u'A' && ch <= u'Z');
        }
        if (formato) return valor;
    }
    return {};
}

// The trusted roots (and intermediate authorities) of the installation: a PEM
// file, or every PEM file of a folder. Null when nothing could be read.
std::unique_ptr<X509_STORE, LiberaRepositorio> repositorio(const QString& caminho) {
    std::unique_ptr<X509_STORE, LiberaRepositorio> r(X509_STORE_new());
    if (!r) return r;
    QStringList arquivos;
    const QFileInfo info(caminho);
    if (info.isDir()) {
        for (const QFileInfo& f : QDir(caminho).entryInfoList(
                     {QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer")},
                     QDir::Files | QDir::Readable, QDir::Name))
            arquivos << f.absoluteFilePath();
    } else if (info.isFile()) {
        arquivos << info.absoluteFilePath();
    }
    for (const QString& a : arquivos)
        X509_STORE_load_file(r.get(), QFile::encodeName(a).constData());
    ERR_clear_error();
    if (sk_X509_OBJECT_num(X509_STORE_get0_objects(r.get())) == 0) r.reset();
    return r;
}

// Whose certificate a refusal of its chain names.
enum class Signatario { Emitente, Autorizador };

// Whether the signer was an authority's customer: the certificate chains to
// a trusted root, as things stood on the issue date. The refusal names the
// signer it is about: the note's emitter or the protocol's authoriser.
QString cadeiaRecusada(const QString& caminho, X509* assinante, STACK_OF(X509) * intermediarios,
                       const QDateTime& quando, Signatario quem) {
    const auto r = repositorio(caminho);
    if (!r)
        return QStringLiteral("o repositório de certificados confiáveis (%1) não pôde ser lido")
                .arg(caminho);
    std::unique_ptr<X509_STORE_CTX, LiberaCtxRepositorio> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), r.get(), assinante, intermediarios) != 1)
        return QStringLiteral("não foi possível verificar a cadeia do certificado");
    X509_STORE_CTX_set_time(ctx.get(), 0, static_cast<time_t>(quando.toSecsSinceEpoch()));
    const int ok = X509_verify_cert(ctx.get());
    const int erro = X509_STORE_CTX_get_error(ctx.get());
    ERR_clear_error();
    if (ok == 1) return {};
    return QStringLiteral("o certificado do %1 não é de uma autoridade confiável (%2)")
            .arg(quem == Signatario::Autorizador ? QStringLiteral("autorizador")
                                                 : QStringLiteral("emitente"),
                 QString::fromLatin1(X509_verify_cert_error_string(erro)));
}

// Every element of that local name inside `n` (not `n` itself nor its siblings).
QList<xmlNode*> dentro(xmlNode* n, const char* nome) {
    QList<xmlNode*> l;
    if (n) coleta(n->children, nome, l);
    return l;
}

// The Signature a tax authority puts in its authorisation protocol: a child
// of the file's protNFe, right after infProt. Nothing else may carry one.
bool assinaturaDoProtocolo(xmlNode* s, xmlNode* raiz) {
    xmlNode* prot = s->parent;
    if (!nomeIgual(prot, "protNFe") || !noNamespace(prot, kNsNFe) || prot->parent != raiz)
        return false;
    xmlNode* anterior = s->prev;
    while (anterior && !elemento(anterior)) anterior = anterior->prev;
    return nomeIgual(anterior, "infProt") && noNamespace(anterior, kNsNFe);
}

// The certificates of a signature's KeyInfo: the signer's first, any further
// ones its authorities.
struct Assinante {
    QByteArray der;
    Certificado certificado;
    std::unique_ptr<STACK_OF(X509), LiberaPilha> intermediarios{sk_X509_new_null()};
};

bool leAssinante(xmlNode* assinatura, Assinante& a) {
    QList<xmlNode*> certificados;
    coleta(filhoUnico(assinatura, "KeyInfo"), "X509Certificate", certificados);
    if (certificados.isEmpty()) return false;
    a.der = QByteArray::fromBase64(textoDoNo(certificados.first()).simplified().replace(' ', ""));
    a.certificado = certificadoDer(a.der);
    if (a.der.isEmpty() || !a.certificado || !a.intermediarios) return false;
    for (qsizetype i = 1; i < certificados.size(); ++i) {
        Certificado c = certificadoDer(QByteArray::fromBase64(
                textoDoNo(certificados.at(i)).simplified().replace(' ', "")));
        if (!c || !sk_X509_push(a.intermediarios.get(), c.get())) return false;
        c.release();
    }
    return true;
}

// The mathematics of a signature whose one reference names `alvo` by its Id
// attribute: only same-document references, only the standard's transforms.
bool assinaturaConfere(xmlDoc* doc, xmlNode* alvo, const QString& valorId, xmlNode* assinatura,
                       const QByteArray& der) {
    xmlAttr* id = xmlHasProp(alvo, reinterpret_cast<const xmlChar*>("Id"));
    if (!id) return false;
    if (!xmlIsID(doc, alvo, id) &&
        xmlAddID(nullptr, doc, reinterpret_cast<const xmlChar*>(valorId.toUtf8().constData()),
                 id) == nullptr)
        return false;
    std::unique_ptr<xmlSecKey, LiberaChave> chave(
            xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(der.constData()),
                                         static_cast<xmlSecSize>(der.size()),
                                         xmlSecKeyDataFormatCertDer, nullptr, nullptr, nullptr));
    if (!chave) return false;
    std::unique_ptr<xmlSecDSigCtx, LiberaCtx> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) return false;
    ctx->signKey = chave.release();
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    for (xmlSecTransformId t :
         {xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id})
        xmlSecDSigCtxEnableSignatureTransform(ctx.get(), t);
    for (xmlSecTransformId t : {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId,
                                xmlSecTransformSha1Id, xmlSecTransformSha256Id})
        xmlSecDSigCtxEnableReferenceTransform(ctx.get(), t);
    return xmlSecDSigCtxVerify(ctx.get(), assinatura) >= 0 &&
           ctx->status == xmlSecDSigStatusSucceeded &&
           xmlSecPtrListGetSize(&ctx->signedInfoReferences) == 1;
}

bool validoEm(X509* c, const QDateTime& quando) {
    time_t instante = static_cast<time_t>(quando.toSecsSinceEpoch());
    return X509_cmp_time(X509_get0_notBefore(c), &instante) == -1 &&
           X509_cmp_time(X509_get0_notAfter(c), &instante) == 1;
}

// The authoriser's signature of its protocol: over infProt, by a certificate
// valid when the note was authorised and chained to the authorisers' roots.
// Empty when it holds; otherwise why not.
QString protocoloRecusado(xmlDoc* doc, xmlNode* infProt, xmlNode* assinatura,
                          const QString& confianca) {
    const QString valorId = atributo(infProt, "Id").trimmed();
    if (valorId.isEmpty()) return QStringLiteral("o protocolo não tem identificador (Id)");
    xmlNode* signedInfo = filhoUnico(assinatura, "SignedInfo");
    xmlNode* referencia = filhoUnico(signedInfo, "Reference");
    if (!referencia || atributo(referencia, "URI") != QLatin1Char('#') + atributo(infProt, "Id"))
        return QStringLiteral("a assinatura não se refere ao protocolo");
    if (const QString motivo = algoritmosRecusados(signedInfo, referencia); !motivo.isEmpty())
        return QStringLiteral("a assinatura usa o que o padrão da NF-e não permite (%1)")
                .arg(motivo);
    Assinante a;
    if (!leAssinante(assinatura, a))
        return QStringLiteral("o certificado da assinatura é inválido ou falta");
    if (!assinaturaConfere(doc, infProt, atributo(infProt, "Id"), assinatura, a.der))
        return QStringLiteral("a assinatura do protocolo não confere");
    const QDateTime quando = QDateTime::fromString(texto(infProt, "dhRecbto"), Qt::ISODate);
    if (!quando.isValid()) return QStringLiteral("o protocolo não tem data de recebimento");
    if (!validoEm(a.certificado.get(), quando))
        return QStringLiteral("o certificado do autorizador não era válido na data da autorização");
    return cadeiaRecusada(confianca, a.certificado.get(), a.intermediarios.get(), quando,
                          Signatario::Autorizador);
}

// The signed element alone, as a document of its own (its namespaces
// declared), for the reader.
QByteArray elementoAssinado(xmlNode* infNFe) {
    std::unique_ptr<xmlDoc, LiberaDoc> copia(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (!copia) return {};
    xmlNode* no = xmlDocCopyNode(infNFe, copia.get(), 1);
    if (!no) return {};
    xmlDocSetRootElement(copia.get(), no);
    xmlReconciliateNs(copia.get(), no);
    xmlChar* buf = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(copia.get(), &buf, &tamanho, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(buf), tamanho);
    xmlFree(buf);
    return saida;
}

bool inicia() {
    QMutexLocker trava(&travaXmlSec());
    return iniciaXmlSec();
}

AssinaturaVerificada verifica(const QByteArray& xml, const QString& confianca,
                              const QString& confiancaAutorizador) {
    QMutexLocker trava(&travaXmlSec());
    if (!iniciaXmlSec())
        return recusa(QStringLiteral("Não foi possível verificar a assinatura da nota (biblioteca "
                                     "de segurança XML indisponível)."));
    if (xml.size() > TamanhoMaximo)
        return ilegivel(QStringLiteral("Arquivo XML grande demais para uma NF-e."));

    // No network, no entities, no DTD: the file comes from outside.
    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(
            xml.constData(), static_cast<int>(xml.size()), "nfe.xml", nullptr, XML_PARSE_NONET));
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!raiz) return ilegivel(QStringLiteral("O arquivo não é um XML válido."));
    if (doc->intSubset || doc->extSubset)
        return recusa(QStringLiteral("O arquivo XML traz declarações de documento não aceitas."));

    // One note, one signature of it with one reference, one protocol in the
    // whole file, whatever namespace a look-alike claims. The only other
    // signature a file may carry is the tax authority's, in its protocol.
    const QList<xmlNode*> infs = todos(raiz, "infNFe");
    if (infs.isEmpty()) return ilegivel(QStringLiteral("O arquivo não é uma NF-e (sem infNFe)."));
    if (infs.size() != 1)
        return recusa(QStringLiteral(
                "O arquivo traz mais de um elemento infNFe: só a nota assinada pode estar nele."));
    xmlNode* infNFe = infs.first();
    xmlNode* nfe = infNFe->parent;
    QList<xmlNode*> daNota;
    xmlNode* assinaturaProtocolo = nullptr;
    int outras = 0;
    for (xmlNode* s : todos(raiz, "Signature")) {
        if (s->parent == nfe)
            daNota << s;
        else if (!assinaturaProtocolo && assinaturaDoProtocolo(s, raiz))
            assinaturaProtocolo = s;
        else
            ++outras;
    }
    if (daNota.isEmpty() && outras == 0) return recusa(QStringLiteral("A NF-e não está assinada."));
    if (daNota.size() + outras > 1)
        return recusa(QStringLiteral("A NF-e traz mais de uma assinatura."));
    if (daNota.isEmpty())
        return recusa(QStringLiteral("A assinatura não é a da NF-e (fora do elemento NFe)."));
    xmlNode* assinatura = daNota.first();
    if (todos(raiz, "Reference").size() != 1 + (assinaturaProtocolo ? 1 : 0) ||
        dentro(assinatura, "Reference").size() != 1)
        return recusa(QStringLiteral("A assinatura da NF-e deve ter exatamente uma referência."));
    if (todos(raiz, "protNFe").size() > 1 || todos(raiz, "infProt").size() > 1)
        return recusa(QStringLiteral("O arquivo traz mais de um protocolo de autorização."));

    // nfeProc > NFe > (infNFe, Signature), nfeProc > protNFe > infProt, all in place.
    if (!noNamespace(infNFe, kNsNFe) || !nomeIgual(nfe, "NFe") || !noNamespace(nfe, kNsNFe))
        return recusa(QStringLiteral(
                "A NF-e não segue o leiaute nacional (infNFe fora do elemento NFe)."));
    if (!noNamespace(assinatura, xmlSecDSigNs))
        return recusa(QStringLiteral("A assinatura não é a da NF-e (fora do elemento NFe)."));
    if (nfe->parent != reinterpret_cast<xmlNode*>(doc.get()) &&
        !(nfe->parent == raiz && nomeIgual(raiz, "nfeProc") && noNamespace(raiz, kNsNFe) &&
          filhos(raiz, "NFe").size() == 1))
        return recusa(QStringLiteral("A NF-e não segue o leiaute nacional (nfeProc)."));
    if (assinaturaProtocolo && !noNamespace(assinaturaProtocolo, xmlSecDSigNs))
        return recusa(QStringLiteral("A NF-e traz mais de uma assinatura."));

    const QString valorId = atributo(infNFe, "Id");
    if (valorId.trimmed().isEmpty())
        return recusa(QStringLiteral("A NF-e não tem identificador (Id)."));
    QString chave = valorId.trimmed();
    if (chave.startsWith(QLatin1String("NFe"))) chave = chave.mid(3);
    if (!ValidarChaveNFe(chave))
        return recusa(QStringLiteral("A chave de acesso da NF-e é inválida."));
    const QString cnpjEmitente = texto(filhoUnico(infNFe, "emit"), "CNPJ");
    if (cnpjEmitente.size() != 14 || chave.mid(6, 14) != cnpjEmitente)
        return recusa(
                QStringLiteral("O CNPJ da chave de acesso não é o CNPJ do emitente da NF-e."));

    xmlNode* signedInfo = filhoUnico(assinatura, "SignedInfo");
    xmlNode* referencia = filhoUnico(signedInfo, "Reference");
    if (!referencia || atributo(referencia, "URI") != QLatin1Char('#') + valorId)
        return recusa(QStringLiteral("A assinatura da NF-e não se refere aos dados da nota."));
    if (const QString motivo = algoritmosRecusados(signedInfo, referencia); !motivo.isEmpty())
        return recusa(
                QStringLiteral("A assinatura da NF-e usa o que o padrão da NF-e não permite (%1).")
                        .arg(motivo));
    const QByteArray resumo =
            textoDoNo(filhoUnico(referencia, "DigestValue")).simplified().replace(' ', "");

    Assinante assinante;
    if (filhoUnico(assinatura, "KeyInfo") == nullptr ||
        dentro(filhoUnico(assinatura, "KeyInfo"), "X509Certificate").isEmpty())
        return recusa(QStringLiteral("A assinatura da NF-e não traz o certificado do emitente."));
    if (!leAssinante(assinatura, assinante))
        return recusa(QStringLiteral("O certificado da assinatura da NF-e é inválido."));
    // The reference finds infNFe by its Id attribute, and only it.
    if (!assinaturaConfere(doc.get(), infNFe, valorId, assinatura, assinante.der))
        return recusa(QStringLiteral("A assinatura digital da NF-e não confere: o arquivo foi "
                                     "alterado ou não foi assinado pelo emitente."));

    // The signer: valid on the issue date, the emitter itself, of a trusted authority.
    const QDateTime quando = emissao(infNFe);
    if (!quando.isValid()) return recusa(QStringLiteral("A NF-e não tem data de emissão."));
    if (!validoEm(assinante.certificado.get(), quando))
        return recusa(QStringLiteral(
                "O certificado que assinou a NF-e não era válido na data de emissão da nota."));
    const QString cnpjCertificado = cnpjDoCertificado(assinante.certificado.get());
    if (cnpjCertificado.isEmpty())
        return recusa(
                QStringLiteral("O certificado que assinou a NF-e não traz o CNPJ do emitente."));
    if (cnpjCertificado.left(8) != cnpjEmitente.left(8))
        return recusa(
                QStringLiteral("O certificado que assinou a NF-e é de outra empresa (CNPJ %1).")
                        .arg(cnpjCertificado));
    const bool comCadeia = !confianca.trimmed().isEmpty();
    if (comCadeia) {
        if (const QString motivo =
                    cadeiaRecusada(confianca.trimmed(), assinante.certificado.get(),
                                   assinante.intermediarios.get(), quando, Signatario::Emitente);
            !motivo.isEmpty())
            return recusa(QStringLiteral("A assinatura da NF-e não pôde ser autenticada: ") +
                          motivo + QLatin1Char('.'));
    }

    // The authorisation: this note's, of production, granted.
    xmlNode* ide = filhoUnico(infNFe, "ide");
    if (texto(ide, "tpAmb") != QLatin1String("1"))
        return recusa(QStringLiteral("A NF-e é do ambiente de homologação (sem valor fiscal) e não "
                                     "pode entrar no estoque."));
    xmlNode* prot =
            nfe->parent == raiz ? filhoUnico(filhoUnico(raiz, "protNFe"), "infProt") : nullptr;
    if (!prot || !noNamespace(prot, kNsNFe))
        return recusa(
                QStringLiteral("O arquivo não traz o protocolo de autorização da NF-e (nfeProc)."));
    if (texto(prot, "chNFe") != chave || texto(prot, "digVal").toLatin1() != resumo)
        return recusa(QStringLiteral("O protocolo de autorização do arquivo não é o desta NF-e."));
    if (texto(prot, "tpAmb") != QLatin1String("1"))
        return recusa(QStringLiteral(
                "O protocolo da NF-e é do ambiente de homologação (sem valor fiscal)."));
    const QString cStat = texto(prot, "cStat");
    if (cStat != QLatin1String("100") && cStat != QLatin1String("150"))
        return recusa(QStringLiteral("A NF-e não foi autorizada pela SEFAZ (situação %1).")
                              .arg(cStat.isEmpty() ? QStringLiteral("?") : cStat));
    // The tax authority's signature of its protocol: checked against the
    // authorisers' roots when the installation names them; otherwise the
    // protocol is taken as the file says, as for a protocol without one.
    bool protocoloVerificado = false;
    if (assinaturaProtocolo) {
        if (dentro(assinaturaProtocolo, "Reference").size() != 1)
            return recusa(QStringLiteral("A assinatura do protocolo de autorização deve ter "
                                         "exatamente uma referência."));
        if (!confiancaAutorizador.trimmed().isEmpty()) {
            if (const QString motivo = protocoloRecusado(doc.get(), prot, assinaturaProtocolo,
                                                         confiancaAutorizador.trimmed());
                !motivo.isEmpty())
                return recusa(
                        QStringLiteral(
                                "O protocolo de autorização da NF-e não pôde ser autenticado: ") +
                        motivo + QLatin1Char('.'));
            protocoloVerificado = true;
        }
    }

    AssinaturaVerificada v;
    v.infNFe = elementoAssinado(infNFe);
    v.nProt = texto(prot, "nProt");
    v.cStat = cStat;
    v.xMotivo = texto(prot, "xMotivo");
    v.dhRecbto = texto(prot, "dhRecbto");
    v.valida = true;
    v.cadeiaVerificada = comCadeia;
    v.protocoloVerificado = protocoloVerificado;
    return v;
}

void verificaEm(const QByteArray& xml, const QString& confianca,
                const QString& confiancaAutorizador, AssinaturaVerificada& saida) {
    try {
        saida = verifica(xml, confianca, confiancaAutorizador);
    } catch (const std::exception&) {
        // Nothing may unwind across the module's edge.
        saida = recusa(QStringLiteral("Não foi possível verificar a assinatura da nota."));
    }
}

const ImplementacaoAssinaturaNFe implementacao{ImplementacaoAssinaturaNFe::VersaoAtual, &inicia,
                                               &verificaEm};

} // namespace

#ifdef IVELO_ASSINATURA_LIGADA
// Linked into the program that uses it (the test programs): it says so
// before main, and the loader never looks for the module.
namespace {
const bool ligada = (LigaAssinaturaNFe(&implementacao), true);
} // namespace
#else
extern "C" __attribute__((visibility("default"))) const ImplementacaoAssinaturaNFe*
ivelo_assinatura_nfe() {
    return &implementacao;
}
#endif
