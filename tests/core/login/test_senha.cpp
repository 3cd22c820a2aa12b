/*
 * Checks how passwords are digested, verified, generated and graded. Verifica has to tell four
 * outcomes apart: a match on a current digest, a match on an old MD5 one, an ambiguous old match
 * and no match. The old digest loses every character outside ASCII, and that loss is what makes a
 * match ambiguous. The complexity level is read through two entry points, Senha and the password
 * change form.
 */
#include "core/Senha.h"
#include "core/ufrmAlteraSenha.h"

#include <gtest/gtest.h>

TEST(Senha, Md5OfTheOldClientsIsAsciiUpperCaseHex) {
    EXPECT_EQ(Senha::MD5Hex(QStringLiteral("abc")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // A character outside ASCII is digested as "?".
    EXPECT_EQ(Senha::MD5Hex(QStringLiteral("açb")), Senha::MD5Hex(QStringLiteral("a?b")));
}

TEST(Senha, NewDigestsAreSaltedArgon2id) {
    const QString a = Senha::GeraDigest(QStringLiteral("segredo1"));
    const QString b = Senha::GeraDigest(QStringLiteral("segredo1"));
    EXPECT_TRUE(a.startsWith(QLatin1String("$argon2id$"))) << a.toStdString();
    // The same password gives two different texts because of the salt, so a stored digest can't be
    // checked by digesting again and comparing; it has to go through Verifica.
    EXPECT_NE(a, b);
    EXPECT_EQ(Senha::Verifica(QStringLiteral("segredo1"), a), Senha::Resultado::Confere);
    EXPECT_EQ(Senha::Verifica(QStringLiteral("segredo2"), a), Senha::Resultado::NaoConfere);
}

TEST(Senha, OldDigestsMatchInEitherCaseAndAskToBeReplaced) {
    struct Case {
        const char* name;
        QString senha;
        QString armazenado;
        Senha::Resultado esperado;
    };
    const QString md5 = Senha::MD5Hex(QStringLiteral("abc123"));
    // MD5Hex turns "Óculos1" into the digest of "?culos1", so "Áculos1" matches it as well and
    // both give ConfereAmbiguo. A typed "?culos1" is plain ASCII, lost nothing in the digest and
    // gives ConfereLegado. A stored text equal to the password is not a digest and must not match.
    const Case cases[] = {
            {"upper case MD5", QStringLiteral("abc123"), md5, Senha::Resultado::ConfereLegado},
            {"lower case MD5", QStringLiteral("abc123"), md5.toLower(),
             Senha::Resultado::ConfereLegado},
            {"wrong password", QStringLiteral("abc124"), md5, Senha::Resultado::NaoConfere},
            {"no digest stored", QStringLiteral("abc123"), QString(), Senha::Resultado::NaoConfere},
            {"the password itself stored", QStringLiteral("abc123"), QStringLiteral("abc123"),
             Senha::Resultado::NaoConfere},
            {"accented password", QStringLiteral("Óculos1"),
             Senha::MD5Hex(QStringLiteral("Óculos1")), Senha::Resultado::ConfereAmbiguo},
            {"another accent in its place", QStringLiteral("Áculos1"),
             Senha::MD5Hex(QStringLiteral("Óculos1")), Senha::Resultado::ConfereAmbiguo},
            {"a question mark typed for the accent", QStringLiteral("?culos1"),
             Senha::MD5Hex(QStringLiteral("Óculos1")), Senha::Resultado::ConfereLegado},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Senha::Verifica(c.senha, c.armazenado), c.esperado) << c.name;
}

TEST(Senha, GeneratedPasswordsPassTheChangeRules) {
    // The passwords are random, so one good result could be luck; twenty make a missing kind of
    // character likelier to show.
    for (int i = 0; i < 20; ++i) {
        const QString s = Senha::GeraSenhaAleatoria(16);
        EXPECT_EQ(s.size(), 16);
        EXPECT_GE(Senha::NivelComplexidade(s), 2) << s.toStdString();
    }
}

TEST(Senha, ComplexityCountsKindsOfCharacters) {
    struct Case {
        const char* name;
        QString texto;
        int nivel;
    };
    // The level is the number of kinds present, whatever the length: "abcdef" has one and gives 1,
    // "ab1#" has letters, a digit and a symbol and gives 3. The cedilla counts as a symbol, unlike
    // the accented vowels, so "abç" gives 2.
    const Case cases[] = {
            {"empty", QString(), 0},
            {"six lower-case letters", QStringLiteral("abcdef"), 1},
            {"accented letters are letters", QStringLiteral("ÁÉÍõü"), 1},
            {"cedilla is special", QStringLiteral("abç"), 2},
            {"letters and digits", QStringLiteral("abc123"), 2},
            {"three kinds", QStringLiteral("ab1#"), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmAlteraSenha::VerificaComplexidade(c.texto), c.nivel) << c.name;
}
