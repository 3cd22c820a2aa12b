/*
 * Ties a form's class name to its row in the main menu, which gives both the path shown to the
 * user and the operations that decide access. OfereceCadastro builds its text from that path and
 * asks PodeAbrir whether the form may be offered. Depending on the answer it only informs the
 * user, or asks and opens the form.
 */
#include "CadastroNecessario.h"
#include "FormRegistry.h"
#include "Local.h"
#include "ufrmPrincipal.h"

using namespace Qt::StringLiterals;

namespace cadastros {

namespace {

const ItemMenuPrincipal* itemDoFormulario(const QString& classe) {
    for (const ItemMenuPrincipal& item : TfrmPrincipal::Menu())
        if (item.formulario && QLatin1String(item.formulario) == classe) return &item;
    return nullptr;
}

// The operation of the submenu row of `caminho`, 0 when it has none.
int operacaoDoSubmenu(const QString& caminho) {
    // Rows that open a form are skipped, so a form with the same path is not taken for the
    // submenu.
    for (const ItemMenuPrincipal& item : TfrmPrincipal::Menu())
        if (!item.formulario && QString::fromUtf16(item.caminho) == caminho) return item.operacao;
    return 0;
}

} // namespace

QString CaminhoNoMenu(const QString& classe) {
    const ItemMenuPrincipal* item = itemDoFormulario(classe);
    return item ? QString::fromUtf16(item->caminho) : QString();
}

bool PodeAbrir(const QString& classe) {
    const ItemMenuPrincipal* item = itemDoFormulario(classe);
    if (!item || !FormRegistry::instance().contains(classe)) return false;
    if (!Local->PossuiOperacao(item->operacao)) return false;
    // A submenu's operation restricts everything under it, as the menu does.
    const QString caminho = QString::fromUtf16(item->caminho);
    const QString& separador = TfrmPrincipal::SeparadorMenu;
    // Checks each prefix that ends before a separator: for "Cadastro > Locais > Atendimento" these
    // are "Cadastro" and "Cadastro > Locais". The whole path is the form's own row, checked above.
    for (qsizetype i = caminho.indexOf(separador); i >= 0; i = caminho.indexOf(separador, i + 1))
        if (!Local->PossuiOperacao(operacaoDoSubmenu(caminho.left(i)))) return false;
    return true;
}

QString TextoFalta(const QString& falta, const QString& classe) {
    const QString caminho = CaminhoNoMenu(classe);
    return caminho.isEmpty() ? falta : falta + u"\n\nO cadastro fica em "_s + caminho + u"."_s;
}

bool OfereceCadastro(const QString& falta, const QString& classe, Abertura abertura) {
    const QString texto = TextoFalta(falta, classe);
    if (!PodeAbrir(classe)) {
        Local->MSG_OK(texto + u"\n\nPeça esse cadastro a quem tem acesso a ele."_s);
        return false;
    }
    if (Local->MSG_SIM_NAO(texto + u"\n\nDeseja abrir esse cadastro agora?"_s) != mrYes)
        return false;
    Local->CriaForm(classe, nullptr, abertura == Abertura::Modal);
    // True says the form was opened, not that anything was registered in it; a caller that needs
    // the record must look for it again.
    return true;
}

} // namespace cadastros
