#pragma once
// Who may change the permission scheme, checked where the change is written.
#include <QObject>
#include <QString>

namespace Seguranca {

// The menu code of "Usuários dos Grupos": the right to put users into
// permission groups and take them out, from whichever window.
constexpr int OperacaoUsuariosDosGrupos = 100000034;

// The menu code of "Segurança" > "Sistema" > "Cadastro", where the systems
// and their versions are registered (the same code as above): the right to
// administer versions, which also upgrades the database from the login.
constexpr int OperacaoSistemasEVersoes = 100000034;

// Whether a user (logged in or not) holds the operation now, through the
// groups, read from the database on the main connection.
bool UsuarioPossuiOperacao(int idUsuario, int cdOperacao);

// Whether the logged-in user holds the operation right now: read from the
// database on the main connection (inside the caller's transaction when one
// is open), not from the list loaded at login, which may be stale.
bool PossuiOperacaoAgora(int cdOperacao);

// Refuses the write in progress unless the logged-in user holds the operation
// now: "Sem permissão para " + acao + "!" (error icon) and a silent abort, so
// the caller's transaction rolls back and nothing is written.
void ExigeOperacao(int cdOperacao, const QString& acao);

// The group memberships a write is about to change.
inline void ExigeAlterarGruposDosUsuarios() {
    ExigeOperacao(OperacaoUsuariosDosGrupos, QStringLiteral("alterar os grupos dos usuários"));
}

// Reads the logged-in user's operation codes and laboratory operations and
// centres again. When they changed (here or at another workstation), keeps the
// new ones, applies them to the main window's menu and tells the open windows
// (Aviso().alteradas), so a right granted or taken counts at once, without
// logging in again. Returns whether they changed.
bool AtualizaPermissoes();

// Tells open windows that the logged-in user's rights changed: a window that
// enables its buttons by them connects to `alteradas` and enables them again.
class AvisoPermissoes : public QObject {
    Q_OBJECT
signals:
    void alteradas();
};
AvisoPermissoes& Aviso();

} // namespace Seguranca
