/*
 * Seals texts with libsodium's secretbox and opens them again. A sealed value is the prefix
 * followed by the base64 of nonce, authentication tag and ciphertext, so it carries all that Abre
 * needs except the key. Fecha and Abre both get the key from chave(), which accepts two spellings
 * and insists on the exact length. Failures come out as Erro; GaranteChave supplies a first key
 * where none is set.
 */
#include "Segredo.h"
#include "BuildSettings.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sodium.h>

namespace Segredo {

namespace {

// Selado looks at this marker alone, and Abre refuses non-empty text without it, so changing it
// would make the values already stored unreadable.
const QLatin1String Prefixo("s1:");

// The static runs sodium_init once per process. It returns 1 when the library was already
// initialised, hence the test for >= 0.
void iniciaSodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw Erro("Não foi possível iniciar a biblioteca de criptografia.");
}

QByteArray chave() {
    const QString texto = BuildSettings::secret(ChaveConfiguracao).trimmed();
    if (texto.isEmpty())
        throw Erro("A chave de criptografia da instalação (SecretsKey) não está configurada.");
    QByteArray k;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Hex is tried first because 64 hex digits are also valid base64, which would decode to 48
    // bytes and fail the size check.
    if (hex.match(texto).hasMatch())
        k = QByteArray::fromHex(texto.toLatin1());
    else {
        const auto r = QByteArray::fromBase64Encoding(texto.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        // A failed decode leaves k empty, so the length check below reports it.
        if (r) k = *r;
    }
    if (k.size() != crypto_secretbox_KEYBYTES)
        throw Erro("A chave de criptografia da instalação (SecretsKey) é inválida: são esperados "
                   "32 bytes.");
    return k;
}

} // namespace

bool ChaveConfigurada() {
    // A malformed key gives false just as a missing one does, since chave() throws Erro for both.
    try {
        chave();
        return true;
    } catch (const Erro&) {
        return false;
    }
}

QString Fecha(const QString& texto) {
    if (texto.isEmpty()) return {};
    iniciaSodium();
    const QByteArray k = chave();
    const QByteArray claro = texto.toUtf8();
    // Room for nonce (24 bytes), tag (16) and text: 10 bytes of UTF-8 need 50, which become 68
    // base64 characters after the prefix.
    QByteArray caixa(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + claro.size(),
                     Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(caixa.data());
    // The nonce must never repeat under one key, so each call draws a new one; equal texts
    // therefore seal to different values.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(claro.constData()),
                          static_cast<unsigned long long>(claro.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    return Prefixo + QString::fromLatin1(caixa.toBase64());
}

bool Selado(const QVariant& valor) {
    return !valor.isNull() && valor.toString().startsWith(Prefixo);
}

QString Abre(const QVariant& selado) {
    if (selado.isNull() || selado.toString().isEmpty()) return {};
    const QString texto = selado.toString();
    QByteArray caixa;
    if (texto.startsWith(Prefixo)) {
        const auto r = QByteArray::fromBase64Encoding(texto.mid(Prefixo.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (r) caixa = *r;
    }
    // Catches a missing prefix and broken base64 too, as both leave caixa empty. It also keeps the
    // size computed for claro from going negative.
    if (caixa.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        throw Erro("O dado protegido gravado no banco de dados está corrompido.");
    iniciaSodium();
    const QByteArray k = chave();
    const auto* nonce = reinterpret_cast<const unsigned char*>(caixa.constData());
    // Still includes the tag: of 50 bytes, 26 remain here and 10 of them are text.
    const qsizetype tamanhoCifra = caixa.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray claro(tamanhoCifra - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(tamanhoCifra), nonce,
                                   reinterpret_cast<const unsigned char*>(k.constData())) != 0)
        throw Erro("Não foi possível abrir um dado protegido: a chave de criptografia da "
                   "instalação não confere.");
    return QString::fromUtf8(claro);
}

QString Mascara(const QString& texto) { return QString(texto.size(), QLatin1Char('*')); }

bool GaranteChave() {
    // Any non-blank setting counts as a key, even a malformed one, and is left alone: overwriting
    // a key would make everything sealed with it impossible to open.
    if (!BuildSettings::secret(ChaveConfiguracao).trimmed().isEmpty()) return false;
    iniciaSodium();
    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(k.data(), size_t(k.size()));
    const QString caminho = BuildSettings::filePath();
    QDir().mkpath(QFileInfo(caminho).path());
    if (!QFileInfo::exists(caminho)) {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly))
            throw Erro("Não foi possível criar o arquivo de configuração da instalação.");
    }
    // Owner-only before the key goes in, so it is never readable by others.
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    IniFile ini(caminho);
    ini.WriteString(QStringLiteral("Ivelo"), ChaveConfiguracao, QString::fromLatin1(k.toHex()));
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sodium_memzero(k.data(), size_t(k.size()));
    return true;
}

} // namespace Segredo
