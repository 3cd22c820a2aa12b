#pragma once
// TGeral's report loading.
#include <QString>

class TGeral;

namespace report {
class Report;
}

class TGeralRelatorios {
public:
    TGeralRelatorios();

    // Loads the layout named `Arquivo` from the "Relatorios" folder beside the
    // program into `Report` (emptied first) and sets the variables CNPJ, LOJA
    // and USUARIO of the logged-in user. A missing file is no error: the report
    // stays empty apart from the three variables, and the result is false.
    // Layouts keep the names the forms use; a ".fr3" name finds the ".ivr" file.
    bool CarregaRelatorio(const QString& Arquivo, report::Report& Report);

    // Sets CNPJ, LOJA and USUARIO of the logged-in user and the server clock
    // on a layout just loaded: every way of loading one ends here, so a layout
    // never prints another user's data or the workstation's clock.
    void VariaveisDoUsuario(report::Report& Report);

    // The report folder, ending with a separator.
    static QString DiretorioRelatorios();

protected:
    TGeral& geral();
    const TGeral& geral() const;
};
