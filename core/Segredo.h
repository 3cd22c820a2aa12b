#pragma once
#include <QString>
#include <QVariant>
#include <stdexcept>

// Secrets the database keeps for the shops and companies (fiscal-service
// passwords, API tokens, the SAT activation code) are sealed with the
// installation's key before they are written and opened only here. The key
// is the setting SecretsKey (32 bytes written as 64 hex digits or in base64),
// from the environment or the owner-only settings file; every workstation of
// one database needs the same key.
namespace Segredo {

class Erro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const QString ChaveConfiguracao = QStringLiteral("SecretsKey");

bool ChaveConfigurada();

// Seals a text (XSalsa20-Poly1305 with a fresh nonce). An empty text gives
// an empty text: there is nothing to hide and the column reads as "not set".
QString Fecha(const QString& texto);
// Opens a sealed text. Empty or NULL gives an empty text. Raises Erro when
// the key is missing or the text was not sealed with this key.
QString Abre(const QVariant& selado);
// Whether a stored value is something this module sealed.
bool Selado(const QVariant& valor);

// What the screens show in place of a secret that is set.
QString Mascara(const QString& texto);

// Writes a new random key to the settings file (created owner-only) when the
// installation has none. Returns whether one was written.
bool GaranteChave();

} // namespace Segredo
