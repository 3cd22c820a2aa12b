/*
 * Builds supplier invoices as XML for tests, signs them with XML-DSig and wraps them with an
 * authorisation protocol. The fields of the note become text, that text is signed, and the
 * protocol is added afterwards because it copies the digest out of the signature; a signature over
 * the protocol can follow as the last step. The keys and certificates come from one set that is
 * made on first use, kept in a temporary folder and shared by later calls. If that set or a
 * signing step fails, the result is empty.
 */
#include "NFeFornecedor.h"
#include "platform/nfe/AssinaturaNFe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

namespace {

struct LiberaChave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberaX509 {
    void operator()(X509* c) const { X509_free(c); }
};
using Chave = std::unique_ptr<EVP_PKEY, LiberaChave>;
using Cert = std::unique_ptr<X509, LiberaX509>;

// Midnight in UTC, so the validity limits do not shift with the time zone of the machine.
QDateTime utc(int ano, int mes, int dia) {
    return QDateTime(QDate(ano, mes, dia), QTime(0, 0), Qt::UTC);
}

// OpenSSL parses the extension from its configuration-file syntax. The context carries issuer and
// subject because a value such as "hash" is worked out from the subject certificate. A value that
// it cannot parse gives null, and the certificate then goes without that extension.
void extensao(X509* c, X509* emissor, int nid, const char* valor) {
    X509V3_CTX v;
    X509V3_set_ctx_nodb(&v);
    X509V3_set_ctx(&v, emissor, c, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &v, nid, valor);
    if (e) {
        // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends
        // it.
        X509_add_ext(c, e, -1);
        X509_EXTENSION_free(e);
    }
}

// A certificate of `chave`, issued by `emissor` (itself when null), valid
// from `de` to `ate`; a CNPJ goes where ICP-Brasil puts it.
Cert emite(EVP_PKEY* chave, const char* nome, X509* emissor, EVP_PKEY* chaveEmissor,
           const QDateTime& de, const QDateTime& ate, const QString& cnpj, bool autoridade) {
    // Gives each certificate its own serial number, since issuer and serial together identify a
    // certificate.
    static long serie = 1;
    Cert c(X509_new());
    X509_set_version(c.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serie++);
    ASN1_TIME_set(X509_getm_notBefore(c.get()), static_cast<time_t>(de.toSecsSinceEpoch()));
    ASN1_TIME_set(X509_getm_notAfter(c.get()), static_cast<time_t>(ate.toSecsSinceEpoch()));
    // Must come before the subject key identifier, whose "hash" is taken from this public key.
    X509_set_pubkey(c.get(), chave);
    X509_NAME* n = X509_get_subject_name(c.get());
    X509_NAME_add_entry_by_txt(n, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("ICP-Teste"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(nome),
                               -1, -1, 0);
    // The subject has to be complete by now: a self-issued certificate copies it as the issuer,
    // and the two names must be equal for it to count as its own issuer.
    X509_set_issuer_name(c.get(), emissor ? X509_get_subject_name(emissor) : n);
    X509* quemEmite = emissor ? emissor : c.get();
    if (autoridade) {
        extensao(c.get(), quemEmite, NID_basic_constraints, "critical,CA:TRUE");
        extensao(c.get(), quemEmite, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        extensao(c.get(), quemEmite, NID_basic_constraints, "critical,CA:FALSE");
        extensao(c.get(), quemEmite, NID_key_usage, "critical,digitalSignature,nonRepudiation");
    }
    extensao(c.get(), quemEmite, NID_subject_key_identifier, "hash");
    if (!cnpj.isEmpty())
        extensao(c.get(), quemEmite, NID_subject_alt_name,
                 ("otherName:2.16.76.1.3.3;PRINTABLESTRING:" + cnpj.toLatin1()).constData());
    // Comes last because the signature covers all the fields set above; a later change would make
    // it invalid. Without an issuer key the certificate is signed with its own.
    X509_sign(c.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256());
    return c;
}

// Writes one object per call: the certificate when `c` is given, otherwise the private key,
// unencrypted so that it can be loaded without a password.
bool gravaPem(const QString& caminho, X509* c, EVP_PKEY* k) {
    FILE* f = fopen(QFile::encodeName(caminho).constData(), "w");
    if (!f) return false;
    const bool ok = c ? PEM_write_X509(f, c) == 1
                      : PEM_write_PrivateKey(f, k, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    fclose(f);
    return ok;
}

// The test authority and every signer, made once per program: a key file
// and a certificate file per signer.
struct Signatarios {
    // Held by pointer so that the struct can be moved. The folder, with the key files in it, lives
    // as long as the static object in signatarios, to the end of the program.
    std::unique_ptr<QTemporaryDir> pasta = std::make_unique<QTemporaryDir>();
    QString raiz, chave;
    QHash<int, QString> certificados;
    // The tax authorities' side: their root, the authoriser's key, and its
    // certificates by AutorizadorTeste.
    QString raizAutorizador, chaveAutorizador;
    QHash<int, QString> autorizadores;
    bool ok = false;
};

// The static is filled once, on the first call, because five RSA keys are slow to generate. A
// failure is kept as well: later calls get the same object with `ok` false and nothing is tried
// again.
const Signatarios& signatarios() {
    static const Signatarios s = [] {
        Signatarios r;
        Chave chaveRaiz(EVP_RSA_gen(2048)), chaveEstranha(EVP_RSA_gen(2048)),
                chaveEmitente(EVP_RSA_gen(2048));
        Chave chaveRaizAutorizador(EVP_RSA_gen(2048)), chaveAutorizador(EVP_RSA_gen(2048));
        if (!chaveRaiz || !chaveEstranha || !chaveEmitente || !chaveRaizAutorizador ||
            !chaveAutorizador)
            return r;
        // The period covers the dates that xml() and the protocol carry, both 10 December 2026.
        const QDateTime de = utc(2026, 1, 1), ate = utc(2030, 1, 1);
        const Cert raiz =
                emite(chaveRaiz.get(), "AC RAIZ TESTE", nullptr, nullptr, de, ate, {}, true);
        const Cert estranha =
                emite(chaveEstranha.get(), "AC DESCONHECIDA", nullptr, nullptr, de, ate, {}, true);
        const QString cnpj = QStringLiteral("11222333000181");
        // All six certificates hold the same public key, so one private key file signs for each of
        // them and the variants differ in certificate alone. Vencido ends on 1 June 2026, before
        // the note's date of 10 December; AutoAssinado passes no issuer and so is signed with its
        // own key.
        const std::pair<SignatarioTeste, Cert> certs[] = {
                {SignatarioTeste::Emitente,
                 emite(chaveEmitente.get(), "FORNECEDOR TESTE LTDA:11222333000181", raiz.get(),
                       chaveRaiz.get(), de, ate, cnpj, false)},
                {SignatarioTeste::AutoAssinado,
                 emite(chaveEmitente.get(), "FORNECEDOR TESTE LTDA:11222333000181", nullptr,
                       nullptr, de, ate, cnpj, false)},
                {SignatarioTeste::Vencido,
                 emite(chaveEmitente.get(), "FORNECEDOR TESTE LTDA:11222333000181", raiz.get(),
                       chaveRaiz.get(), de, utc(2026, 6, 1), cnpj, false)},
                {SignatarioTeste::OutroCnpj,
                 emite(chaveEmitente.get(), "OUTRA EMPRESA LTDA:99888777000166", raiz.get(),
                       chaveRaiz.get(), de, ate, QStringLiteral("99888777000166"), false)},
                {SignatarioTeste::RaizDesconhecida,
                 emite(chaveEmitente.get(), "FORNECEDOR TESTE LTDA:11222333000181", estranha.get(),
                       chaveEstranha.get(), de, ate, cnpj, false)},
                {SignatarioTeste::EmitenteAlfanumerico,
                 emite(chaveEmitente.get(), "FORNECEDOR ALFA LTDA:12ABC34501DE35", raiz.get(),
                       chaveRaiz.get(), de, ate, QStringLiteral("12ABC34501DE35"), false)},
        };
        // A root with its own key: trusting the notes' root does not make a protocol signer
        // trusted, nor the other way round.
        const Cert raizAutorizador = emite(chaveRaizAutorizador.get(), "AC AUTORIZADORES TESTE",
                                           nullptr, nullptr, de, ate, {}, true);
        const QString cnpjSefaz = QStringLiteral("46377222000129");
        const std::pair<AutorizadorTeste, Cert> autorizadores[] = {
                {AutorizadorTeste::Autorizador,
                 emite(chaveAutorizador.get(), "SEFAZ TESTE:46377222000129", raizAutorizador.get(),
                       chaveRaizAutorizador.get(), de, ate, cnpjSefaz, false)},
                {AutorizadorTeste::Desconhecido,
                 emite(chaveAutorizador.get(), "SEFAZ TESTE:46377222000129", estranha.get(),
                       chaveEstranha.get(), de, ate, cnpjSefaz, false)},
        };
        r.raizAutorizador = r.pasta->filePath(QStringLiteral("raiz-autorizadores.pem"));
        r.chaveAutorizador = r.pasta->filePath(QStringLiteral("autorizador.key"));
        if (!gravaPem(r.raizAutorizador, raizAutorizador.get(), nullptr) ||
            !gravaPem(r.chaveAutorizador, nullptr, chaveAutorizador.get()))
            return r;
        // The enum's number names the file and keys the map: Autorizador is 1 and gives
        // autorizador1.pem. Nenhum has no entry.
        for (const auto& [quem, cert] : autorizadores) {
            const QString p = r.pasta->filePath(
                    QStringLiteral("autorizador%1.pem").arg(static_cast<int>(quem)));
            if (!gravaPem(p, cert.get(), nullptr)) return r;
            r.autorizadores.insert(static_cast<int>(quem), p);
        }
        r.raiz = r.pasta->filePath(QStringLiteral("raiz.pem"));
        r.chave = r.pasta->filePath(QStringLiteral("emitente.key"));
        r.ok = gravaPem(r.raiz, raiz.get(), nullptr) &&
               gravaPem(r.chave, nullptr, chaveEmitente.get());
        for (const auto& [quem, cert] : certs) {
            const QString p = r.pasta->filePath(
                    QStringLiteral("signatario%1.pem").arg(static_cast<int>(quem)));
            r.ok = r.ok && gravaPem(p, cert.get(), nullptr);
            r.certificados.insert(static_cast<int>(quem), p);
        }
        return r;
    }();
    return s;
}

// Each character counts its code minus 48 (the letters of an alphanumeric CNPJ too).
QString digitoVerificador(const QString& base43) {
    // Modulo 11 with weights 2 to 9 from the right, starting again at 2. For "123" the sum is 3*2
    // + 2*3 + 1*4 = 16, the remainder is 5 and the digit is 11 - 5 = 6.
    int soma = 0, peso = 2;
    for (int i = base43.size() - 1; i >= 0; --i) {
        soma += (base43.at(i).unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

QString dinheiro(qint64 centavos) {
    return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// raw() counts ten-thousandths, so "10.50" is 105000 and becomes 1050 cents. Digits past the
// second decimal are cut off, not rounded.
qint64 centavos(const QString& v) { return Currency::fromVariant(v).raw() / 100; }

} // namespace

QString RaizConfiavelTeste() { return signatarios().ok ? signatarios().raiz : QString(); }

QString RaizAutorizadorTeste() {
    return signatarios().ok ? signatarios().raizAutorizador : QString();
}

QString NFeTeste::chave() const {
    const QString cnpj = cnpjChave.isEmpty() ? cnpjEmitente : cnpjChave;
    // With a 14-character CNPJ the parts add up to 43 characters, and the check digit makes 44.
    // Series "1" becomes "001" and number "1234" becomes "000001234". The fixed 35, 2612, 55 and
    // 12345678 repeat the cUF, issue month, mod and cNF that xml() writes, so change them in both
    // places.
    const QString base = QStringLiteral("35") + QStringLiteral("2612") + cnpj +
                         QStringLiteral("55") + serie.rightJustified(3, QLatin1Char('0')) +
                         nNF.rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") +
                         QStringLiteral("12345678");
    QString dv = digitoVerificador(base);
    // Adds one and wraps 9 to 0, so the digit differs from the right one in each case.
    if (digitoErrado) dv = QString::number((dv.toInt() + 1) % 10);
    return base + dv;
}

QByteArray NFeTeste::xml() const {
    QString det;
    qint64 total = 0;
    int n = 0;
    for (const ItemNFeTeste& i : itens) {
        // Ten-thousandths times cents, so the product is divided by 10000, and adding 5000 first
        // rounds halves up. Quantity 1.5 at 0.33: 15000 * 33 = 495000, plus 5000 gives 500000, so
        // 50 cents.
        const qint64 vProd =
                i.vProd.isEmpty()
                        ? (Currency::fromVariant(i.qCom).raw() * centavos(i.vUnCom) + 5000) / 10000
                        : centavos(i.vProd);
        total += vProd;
        det += QStringLiteral("<det "
                              "nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>%4</"
                              "xProd><NCM>90041000</NCM>"
                              "<CFOP>6102</CFOP><uCom>UN</uCom><qCom>%5</qCom><vUnCom>%6</"
                              "vUnCom><vProd>%7</vProd>"
                              "<cEANTrib>%3</cEANTrib><uTrib>UN</uTrib><qTrib>%5</"
                              "qTrib><vUnTrib>%6</vUnTrib><indTot>1</indTot></prod>"
                              "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</"
                              "modBC><vBC>%7</vBC><pICMS>12.00</pICMS>"
                              "<vICMS>0.00</vICMS></ICMS00></ICMS></imposto></det>")
                       .arg(++n)
                       .arg(i.cProd.toHtmlEscaped(), i.cEAN, i.xProd.toHtmlEscaped(), i.qCom,
                            i.vUnCom, dinheiro(vProd));
    }
    const qint64 frete = vFrete.isEmpty() ? 0 : centavos(vFrete);
    // infNFe follows the NFe tag with no space between, because AssinaNFeTeste takes the first
    // child as the signed element. The first arg call fills %1 to %8 and the second %9 to %13, as
    // QString::arg serves the lowest markers first.
    const QString texto =
            QStringLiteral(
                    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\" "
                    "versao=\"4.00\">"
                    "<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>55</"
                    "mod><serie>%2</serie><nNF>%3</nNF>"
                    "<dhEmi>2026-12-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><tpAmb>%12</"
                    "tpAmb><finNFe>1</finNFe></ide>"
                    "<emit><CNPJ>%4</CNPJ><xNome>%13</xNome><xFant>FORNECEDOR "
                    "TESTE</xFant><enderEmit>"
                    "<xLgr>AVENIDA PAULISTA</xLgr><nro>1000</nro><xBairro>BELA "
                    "VISTA</xBairro><cMun>%5</cMun><xMun>SAO PAULO</xMun>"
                    "<UF>SP</UF><CEP>%6</CEP><fone>1133334444</fone></enderEmit><IE>111222333444</"
                    "IE><CRT>3</CRT></emit>"
                    "<dest><CNPJ>%7</CNPJ><xNome>OTICA TESTE</xNome></dest>%8"
                    "<total><ICMSTot><vBC>%9</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</"
                    "vST><vProd>%9</vProd>"
                    "<vFrete>%10</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</"
                    "vII><vIPI>0.00</vIPI><vPIS>0.00</vPIS>"
                    "<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>%11</vNF></ICMSTot></total>"
                    "<infAdic><infCpl></infCpl></infAdic></infNFe></NFe>")
                    .arg(chave(), serie, nNF, cnpjEmitente, cMunEmitente, cepEmitente, cnpjDestino,
                         det)
                    .arg(dinheiro(total), dinheiro(frete), dinheiro(total + frete), tpAmb,
                         xNomeEmitente.toHtmlEscaped());
    return texto.toUtf8();
}

QByteArray NFeTeste::assinada() const {
    const QByteArray nfe =
            AssinaNFeTeste(xml(), QStringLiteral("NFe") + chave(), signatario, transformacaoXPath);
    if (nfe.isEmpty()) return {};
    const QByteArray proc = ComProtocoloTeste(
            nfe, chaveProtocolo.isEmpty() ? chave() : chaveProtocolo, tpAmb, cStat);
    // AssinaProtocoloTeste returns nothing for Nenhum, so the unsigned protocol has to be returned
    // here.
    return autorizador == AutorizadorTeste::Nenhum ? proc : AssinaProtocoloTeste(proc, autorizador);
}

// No DigestValue exists here, so the protocol's digVal is empty. The autorizador field is not
// used.
QByteArray NFeTeste::semAssinatura() const {
    return ComProtocoloTeste(xml(), chave(), tpAmb, cStat);
}

QByteArray ComProtocoloTeste(const QByteArray& nfe, const QString& chave, const QString& tpAmb,
                             const QString& cStat) {
    QByteArray corpo = nfe;
    // A signed note starts with an XML declaration, which is allowed at the start of a document
    // and nowhere else, so it is cut before the text is embedded.
    if (corpo.startsWith("<?xml")) corpo = corpo.mid(corpo.indexOf("?>") + 2).trimmed();
    static const QRegularExpression resumo(QStringLiteral("<DigestValue>([^<]*)</DigestValue>"));
    // Takes the first DigestValue, that of the note's own signature; without one the capture is an
    // empty string.
    const QString digVal = resumo.match(QString::fromUtf8(corpo)).captured(1);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
           corpo + "<protNFe versao=\"4.00\"><infProt><tpAmb>" + tpAmb.toLatin1() +
           "</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + chave.toLatin1() +
           "</chNFe><dhRecbto>2026-12-10T10:05:00-03:00</dhRecbto><nProt>135260000000001</"
           "nProt><digVal>" +
           digVal.toLatin1() + "</digVal><cStat>" + cStat.toLatin1() +
           "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
}

QByteArray AssinaNFeTeste(const QByteArray& xml, const QString& idInfNFe,
                          SignatarioTeste signatario, bool transformacaoXPath) {
    const Signatarios& s = signatarios();
    if (!s.ok || !IniciaSegurancaXml()) return {};
    xmlDoc* doc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "nfe.xml", nullptr,
                                XML_PARSE_NONET);
    if (!doc) return {};
    xmlNode* nfe = xmlDocGetRootElement(doc);
    xmlNode* inf = nfe->children;
    // Without a DTD libxml2 does not know that Id is an identifier, and the reference "#NFe..."
    // would not resolve. The text passed in must equal the attribute's value.
    xmlAddID(nullptr, doc, reinterpret_cast<const xmlChar*>(idInfNFe.toUtf8().constData()),
             xmlHasProp(inf, reinterpret_cast<const xmlChar*>("Id")));
    xmlNode* sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId,
                                             xmlSecTransformRsaSha1Id, nullptr);
    xmlAddChild(nfe, sig);
    const QByteArray uri = (QStringLiteral("#") + idInfNFe).toUtf8();
    xmlNode* ref = xmlSecTmplSignatureAddReference(
            sig, xmlSecTransformSha1Id, nullptr, reinterpret_cast<const xmlChar*>(uri.constData()),
            nullptr);
    // The Signature is a sibling of infNFe, so this transform has nothing to remove; NF-e
    // prescribes it together with the canonicalisation.
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
    if (transformacaoXPath) {
        // Selects nothing: the digest covers no byte of the note.
        xmlNode* xpath = xmlSecTmplReferenceAddTransform(ref, xmlSecTransformXPathId);
        xmlSecTmplTransformAddXPath(xpath, reinterpret_cast<const xmlChar*>("false()"), nullptr);
    }
    // Comes last: the transforms run in the order they were added, and this one turns the nodes
    // that are left into the bytes to be hashed.
    xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
    // Leaves an empty placeholder that signing fills with the certificate loaded onto the key.
    xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(keyInfo));
    xmlSecDSigCtx* ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = xmlSecCryptoAppKeyLoad(s.chave.toLocal8Bit().constData(), xmlSecKeyDataFormatPem,
                                          nullptr, nullptr, nullptr);
    QByteArray saida;
    // Loading the key, attaching the certificate and signing run in this order, and a failure in
    // one leaves `saida` empty.
    if (ctx->signKey &&
        xmlSecCryptoAppKeyCertLoad(
                ctx->signKey,
                s.certificados.value(static_cast<int>(signatario)).toLocal8Bit().constData(),
                xmlSecKeyDataFormatPem) >= 0 &&
        xmlSecDSigCtxSign(ctx, sig) >= 0) {
        xmlChar* buf = nullptr;
        int tamanho = 0;
        // Written without indentation, since white space added inside infNFe would no longer match
        // the digest just computed.
        xmlDocDumpMemoryEnc(doc, &buf, &tamanho, "UTF-8");
        saida = QByteArray(reinterpret_cast<const char*>(buf), tamanho);
        xmlFree(buf);
    }
    xmlSecDSigCtxDestroy(ctx);
    xmlFreeDoc(doc);
    return saida;
}

// A second signature, separate from the note's: it covers infProt, and infNFe keeps its content,
// so the note's digest still matches.
QByteArray AssinaProtocoloTeste(const QByteArray& nfeProc, AutorizadorTeste autorizador) {
    const Signatarios& s = signatarios();
    if (!s.ok || !IniciaSegurancaXml() || autorizador == AutorizadorTeste::Nenhum) return {};
    // The protocol gets the Id its signature names, as the authorities write it.
    QByteArray texto = nfeProc;
    // "ID" followed by the nProt that ComProtocoloTeste writes; change the two together.
    const QByteArray id = "ID135260000000001";
    texto.replace("<infProt>", "<infProt Id=\"" + id + "\">");
    xmlDoc* doc = xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), "nfeProc.xml",
                                nullptr, XML_PARSE_NONET);
    if (!doc) return {};
    xmlNode* prot = nullptr;
    // The note comes before the protocol in nfeProc, so protNFe is looked up by name and not taken
    // as the first child.
    for (xmlNode* n = xmlDocGetRootElement(doc)->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE &&
            xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>("protNFe")))
            prot = n;
    // Relies on infProt following the protNFe tag with no white space. With no protocol found, the
    // result stays empty.
    xmlNode* inf = prot ? prot->children : nullptr;
    QByteArray saida;
    if (inf) {
        xmlAddID(nullptr, doc, reinterpret_cast<const xmlChar*>(id.constData()),
                 xmlHasProp(inf, reinterpret_cast<const xmlChar*>("Id")));
        xmlNode* sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId,
                                                 xmlSecTransformRsaSha1Id, nullptr);
        xmlAddChild(prot, sig);
        xmlNode* ref = xmlSecTmplSignatureAddReference(
                sig, xmlSecTransformSha1Id, nullptr,
                reinterpret_cast<const xmlChar*>(QByteArray("#" + id).constData()), nullptr);
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
        xmlSecTmplX509DataAddCertificate(
                xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr)));
        xmlSecDSigCtx* ctx = xmlSecDSigCtxCreate(nullptr);
        // Both test authorisers share this key; the certificate file loaded next decides which one
        // signs.
        ctx->signKey = xmlSecCryptoAppKeyLoad(s.chaveAutorizador.toLocal8Bit().constData(),
                                              xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
        if (ctx->signKey &&
            xmlSecCryptoAppKeyCertLoad(
                    ctx->signKey,
                    s.autorizadores.value(static_cast<int>(autorizador)).toLocal8Bit().constData(),
                    xmlSecKeyDataFormatPem) >= 0 &&
            xmlSecDSigCtxSign(ctx, sig) >= 0) {
            xmlChar* buf = nullptr;
            int tamanho = 0;
            xmlDocDumpMemoryEnc(doc, &buf, &tamanho, "UTF-8");
            saida = QByteArray(reinterpret_cast<const char*>(buf), tamanho);
            xmlFree(buf);
        }
        xmlSecDSigCtxDestroy(ctx);
    }
    xmlFreeDoc(doc);
    return saida;
}
