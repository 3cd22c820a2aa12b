#pragma once
// Password digests, kept in one place for the login, the password change and
// the user registration. New digests are Argon2id strings (libsodium); a stored
// MD5 digest of the old clients is still accepted and replaced at that login.
#include <QString>

namespace Senha {

// The old clients' digest: MD5 of the text as 7-bit ASCII (any other character
// becomes "?"), 32 hexadecimal digits in upper case.
QString MD5Hex(const QString& Texto);

// A new Argon2id digest of the password (salted; differs on every call).
QString GeraDigest(const QString& senha);

enum class Resultado {
    NaoConfere,    // wrong password, or no digest stored
    Confere,       // matches a current digest
    ConfereLegado, // matches a digest that must be replaced (MD5, or Argon2id with old limits)
    // Matches an old MD5 digest, but the typed password has characters the old
    // digest turned into "?", so other passwords match as well ("Áculos1" for
    // "Óculos1"). Accepted as the old clients did; the digest must not be
    // replaced by one of this text, which could lock the owner out.
    ConfereAmbiguo,
};
// Checks a typed password against the stored digest. MD5 digests compare
// without regard to letter case.
Resultado Verifica(const QString& senha, const QString& digestArmazenado);

// A random password of `tamanho` characters with letters and digits, free of
// look-alike characters, for an administrator created at installation.
QString GeraSenhaAleatoria(int tamanho = 16);

// Number of kinds of characters in the text: letters (A-Z, a-z and the
// Portuguese accented letters), digits, anything else (Ç and ç included).
int NivelComplexidade(const QString& texto);
// "FÁCIL", "MÉDIO", "DIFÍCIL" for levels 1 to 3; empty otherwise.
QString NomeNivel(int nivel);

} // namespace Senha
