#pragma once
// TGeral's operation codes and what the user may do.
#include <QString>

class QObject;
class QWidget;
class TGeral;

class TGeralPermissoes {
public:
    // Loads the logged-in user's operation codes into Permissoes (one entry per
    // group that grants a code, in the order the database returns them) and
    // empties Negacoes. Nothing happens before a login.
    void SelecionaOperacoes();
    // Loads the laboratory operations and responsibility centres of the user.
    void SelecionaOperacoesLaboratorio();
    // Enables or disables the menu items (QAction) and controls of Form by the
    // operation code in their "Tag" property: 0 needs nothing, any other code
    // must be held and not denied.
    void DesabilitaOperacoes(QWidget* Form);
    // Whether the trimmed code is held (the laboratory list when flLaboratorio).
    bool VerificaOperacao(const QString& Operacao, bool flLaboratorio = false) const;
    // VisibilidadeLoja := the keys of the user's shops, "12, 15, 31".
    void ListaVisibilidadeLoja();

    // The one test every permission check of the program uses: 0 is free;
    // any other code must be in Permissoes and not in Negacoes.
    bool PossuiOperacao(int cdOperacao) const;

    // The operation code an object carries in its "Tag" property (0 when none).
    static int Tag(const QObject* o);
    static void setTag(QObject* o, int tag);

    // Developer builds only (IVELO_DEVELOPER_BYPASS): connected to the
    // development server named by the DevelopmentInstance setting, where
    // DesabilitaOperacoes leaves everything enabled. Always false in a release build.
    bool ConexaoDesenvolvimento() const;

protected:
    TGeral& geral();
    const TGeral& geral() const;
};
