/*
 * Checks how Segredo seals and opens text and where its key comes from: the IVELO_SECRETSKEY
 * variable or the settings file named by IVELO_SETTINGS_FILE. Both variables belong to the whole
 * process, so a test that changes them must put them back before the next one runs. Tests that
 * seal without setting a key rely on the one the run supplies.
 */
#include "core/BuildSettings.h"
#include "core/Segredo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets IVELO_SECRETSKEY for one test and puts the run's key back afterwards.
class ChaveTemporaria {
public:
    // The old value is saved in the initialiser, before the body changes the variable. A null
    // array means "no key at all" and removes the variable, which differs from setting it to an
    // empty text.
    explicit ChaveTemporaria(const QByteArray& chave) : m_antiga(qgetenv("IVELO_SECRETSKEY")) {
        if (chave.isNull())
            qunsetenv("IVELO_SECRETSKEY");
        else
            qputenv("IVELO_SECRETSKEY", chave);
    }
    ~ChaveTemporaria() { qputenv("IVELO_SECRETSKEY", m_antiga); }

private:
    QByteArray m_antiga;
};

} // namespace

TEST(Segredo, SealedTextOpensBackAndNeverShowsThePlainText) {
    for (const QString& claro :
         {QStringLiteral("123456789"), QStringLiteral("senha çom acentos ; e 'aspas'"),
          QString(500, QLatin1Char('x'))}) {
        const QString selado = Segredo::Fecha(claro);
        EXPECT_FALSE(selado.contains(claro));
        EXPECT_TRUE(Segredo::Selado(selado));
        EXPECT_EQ(Segredo::Abre(selado), claro);
        // A fresh nonce every time: equal secrets do not give equal columns.
        EXPECT_NE(Segredo::Fecha(claro), selado);
    }
}

TEST(Segredo, EmptyStaysEmpty) {
    EXPECT_TRUE(Segredo::Fecha(QString()).isEmpty());
    // A null QVariant is how a database NULL arrives. It opens to empty text instead of throwing,
    // yet does not count as sealed.
    EXPECT_TRUE(Segredo::Abre(QVariant()).isEmpty());
    EXPECT_TRUE(Segredo::Abre(QString()).isEmpty());
    EXPECT_FALSE(Segredo::Selado(QVariant()));
}

TEST(Segredo, WrongKeyTamperedOrPlainValuesAreRefused) {
    const QString selado = Segredo::Fecha(QStringLiteral("token"));
    QString adulterado = selado;
    // Picking between two letters guarantees a change: "A" becomes "B", and any other character
    // becomes "A".
    adulterado[adulterado.size() - 3] = adulterado[adulterado.size() - 3] == QLatin1Char('A')
                                                ? QLatin1Char('B')
                                                : QLatin1Char('A');
    EXPECT_THROW(Segredo::Abre(adulterado), Segredo::Erro);
    EXPECT_THROW(Segredo::Abre(QStringLiteral("token em claro")), Segredo::Erro);
    {
        // This key has the accepted length but differs from the run's key. The scope restores the
        // old one, so the last check shows that the sealed text itself was still good.
        ChaveTemporaria outra(QByteArray(64, 'a'));
        EXPECT_THROW(Segredo::Abre(selado), Segredo::Erro);
    }
    EXPECT_EQ(Segredo::Abre(selado), QStringLiteral("token"));
}

TEST(Segredo, MissingOrMalformedKeyRefusesToSeal) {
    // No key, a short one, and one a single character below the 64 a generated key has.
    for (const QByteArray& chave : {QByteArray(), QByteArray("curta"), QByteArray(63, 'a')}) {
        ChaveTemporaria k(chave);
        QTemporaryDir home;
        // Points at a file that does not exist in a fresh folder, so a key in the user's own
        // settings cannot satisfy the check.
        qputenv("IVELO_SETTINGS_FILE", (home.path() + QStringLiteral("/ivelo.conf")).toUtf8());
        EXPECT_FALSE(Segredo::ChaveConfigurada());
        EXPECT_THROW(Segredo::Fecha(QStringLiteral("x")), Segredo::Erro);
        qunsetenv("IVELO_SETTINGS_FILE");
    }
}

TEST(Segredo, InstallationKeyIsWrittenOnceToAnOwnerOnlyFile) {
    // Braces are needed here: with parentheses the line would declare a function and the variable
    // would stay set.
    ChaveTemporaria semChave{QByteArray()};
    QTemporaryDir home;
    // The "cfg" folder does not exist yet, so GaranteChave has to create it too.
    const QString arquivo = home.path() + QStringLiteral("/cfg/ivelo.conf");
    qputenv("IVELO_SETTINGS_FILE", arquivo.toUtf8());
    EXPECT_TRUE(Segredo::GaranteChave());
    EXPECT_EQ(QFile::permissions(arquivo) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const QString chave = BuildSettings::secret(Segredo::ChaveConfiguracao);
    EXPECT_EQ(chave.size(), 64);
    // True means a key was written and false that one was already there. Replacing it would make
    // text sealed earlier impossible to open.
    EXPECT_FALSE(Segredo::GaranteChave());
    EXPECT_EQ(BuildSettings::secret(Segredo::ChaveConfiguracao), chave);
    EXPECT_EQ(Segredo::Abre(Segredo::Fecha(QStringLiteral("abc"))), QStringLiteral("abc"));
    qunsetenv("IVELO_SETTINGS_FILE");
}
