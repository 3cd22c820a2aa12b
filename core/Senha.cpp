/*
 * Creates and checks password digests, and generates and rates passwords. Verifica chooses the
 * algorithm by the shape of the stored digest, and its result tells the caller whether to replace
 * that digest. The Argon2id limits serve both for creating digests and for judging whether a
 * stored one is current.
 */
#include "Senha.h"
#include "platform/db/Exception.h"

#include <QCryptographicHash>
#include <sodium.h>

namespace Senha {

namespace {

void iniciaSodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw ivelo::Exception(
                QStringLiteral("Não foi possível iniciar a biblioteca de criptografia."));
}

// Interactive limits: a login waits a fraction of a second, an attacker with
// the table pays the same for every guess.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// Changing either limit makes Verifica report existing Argon2id digests as ConfereLegado.
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool ehMD5(const QString& d) {
    if (d.size() != 32) return false;
    for (QChar c : d)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))))
            return false;
    return true;
}

} // namespace

QString MD5Hex(const QString& Texto) {
    QByteArray ascii;
    ascii.reserve(Texto.size());
    // "Óculos1" is hashed as "?culos1", so it shares its digest with any text differing only in
    // that non-ASCII character.
    for (QChar c : Texto) ascii.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex())
            .toUpper();
}

QString GeraDigest(const QString& senha) {
    iniciaSodium();
    const QByteArray pw = senha.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output is a null-terminated string holding the salt and limits beside the hash, so
    // verification needs no other stored value.
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), OpsLimit,
                          MemLimit) != 0)
        throw ivelo::Exception(
                QStringLiteral("Memória insuficiente para gerar o resumo da senha."));
    return QString::fromLatin1(out);
}

Resultado Verifica(const QString& senha, const QString& digestArmazenado) {
    const QString d = digestArmazenado.trimmed();
    if (d.isEmpty()) return Resultado::NaoConfere;
    if (d.startsWith(QLatin1String("$argon2"))) {
        iniciaSodium();
        const QByteArray pw = senha.toUtf8();
        const QByteArray stored = d.toLatin1();
        if (crypto_pwhash_str_verify(stored.constData(), pw.constData(),
                                     static_cast<unsigned long long>(pw.size())) != 0)
            return Resultado::NaoConfere;
        // Reached only once the password matched; 0 means the digest already uses the limits
        // above.
        return crypto_pwhash_str_needs_rehash(stored.constData(), OpsLimit, MemLimit) == 0
                       ? Resultado::Confere
                       : Resultado::ConfereLegado;
    }
    // The shape test keeps a stored value that is neither kind of digest from being compared at
    // all.
    if (!ehMD5(d) || d.compare(MD5Hex(senha), Qt::CaseInsensitive) != 0)
        return Resultado::NaoConfere;
    // The typed password is examined, not the digest, because the digest no longer shows which
    // characters became "?".
    for (QChar c : senha)
        if (c.unicode() >= 128) return Resultado::ConfereAmbiguo;
    return Resultado::ConfereLegado;
}

QString GeraSenhaAleatoria(int tamanho) {
    iniciaSodium();
    static const char letras[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char digitos[] = "23456789";
    static const char todos[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // A request for 5 gives 8 characters; the minimum also keeps n - 1 below above zero.
    tamanho = qMax(tamanho, 8);
    QString s;
    // sizeof counts the terminating null, so 1 is taken off to keep it from being drawn.
    for (int i = 0; i < tamanho; ++i)
        s += QLatin1Char(todos[randombytes_uniform(sizeof(todos) - 1)]);
    // At least one letter and one digit, at two different random places.
    const auto n = static_cast<uint32_t>(tamanho);
    const uint32_t pLetra = randombytes_uniform(n);
    // The offset runs from 1 to n - 1, so the places never coincide: with n = 16 and pLetra = 15,
    // draws 0 to 14 give places 0 to 14.
    const uint32_t pDigito = (pLetra + 1 + randombytes_uniform(n - 1)) % n;
    s[pLetra] = QLatin1Char(letras[randombytes_uniform(sizeof(letras) - 1)]);
    s[pDigito] = QLatin1Char(digitos[randombytes_uniform(sizeof(digitos) - 1)]);
    return s;
}

int NivelComplexidade(const QString& texto) {
    static const QString acentuadas = QStringLiteral("ÀÁÂÃÉÊÍÓÔÕÚÜàáâãéêíóôõúü");
    bool letra = false, digito = false, especial = false;
    for (QChar c : texto) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || acentuadas.contains(c))
            letra = true;
        else if (u >= '0' && u <= '9')
            digito = true;
        else
            especial = true;
    }
    // "Ação1" scores 3: letters, the digit, and ç as the third kind. An empty text scores 0, for
    // which NomeNivel has no name.
    return int(letra) + int(digito) + int(especial);
}

QString NomeNivel(int nivel) {
    switch (nivel) {
    case 1: return QStringLiteral("FÁCIL");
    case 2: return QStringLiteral("MÉDIO");
    case 3: return QStringLiteral("DIFÍCIL");
    default: return {};
    }
}

} // namespace Senha
