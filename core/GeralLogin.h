#pragma once
// TGeral's login and passwords.
#include <QDateTime>
#include <QString>

class TGeral;
namespace db {
class Connection;
}

class TGeralLogin {
public:
    // Checks a user (exists, active, password, expiry) and fills the user fields
    // of Local; an expired password must be changed on the spot. The typed
    // password is not kept: later checks go against the stored digest.
    bool Fazer_Login(const QString& Login, const QString& Senha);
    // Only whether the login exists, is active and the password matches, with
    // Fazer_Login's refusals, reading segUsuario alone and writing nothing: a
    // database whose schema is older than the program's is asked no more
    // before it is upgraded. The user's key, or 0 when refused.
    int ConfereCredenciais(const QString& Login, const QString& Senha);
    // The forced change of an expired password; true when it was changed.
    bool AlteraSenha();

    // Whether `Senha` is the logged-in user's current password.
    bool ConfereSenhaUsuario(const QString& Senha);
    // Stores a new password of the logged-in user. A forced change moves the
    // expiry to twelve months from today's server date; a voluntary one keeps
    // the stored expiry (an empty one stays empty).
    void GravaNovaSenha(const QString& NovaSenha, bool AlteracaoObrigatoria);

    // Opens the access-history row of this login (Local.idUltimoAcesso).
    void AbreHistoricoAcesso();

    // Ends the program: the login road and the main window stop at once and the
    // message loop, when it runs, returns.
    void EncerraAplicacao(int codigo = 0);
    bool AplicacaoEncerrada() const { return m_encerrada; }
    int CodigoSaida() const { return m_codigoSaida; }

protected:
    TGeral& geral();
    const TGeral& geral() const;

private:
    bool m_encerrada = false;
    int m_codigoSaida = 0;
};

// Install step of a fresh database: the administrator (person, user, a group
// holding every operation) with the password of the setting AdminPassword or a
// generated one, already expired.
void registraInstalacaoAdministrador();
