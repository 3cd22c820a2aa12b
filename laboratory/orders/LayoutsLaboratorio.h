#pragma once
// The laboratory's printouts: the layout file beside the program when there
// is one, otherwise the layout built into the program.
#include <QString>

namespace report {
class Report;
}

namespace lab {
// `arquivo` as the forms name it ("SolicitacaoLentes.fr3").
void CarregaLayout(report::Report& rep, const QString& arquivo);
// Makes the layouts built into the program readable (":/reports/..."), for
// forms that load theirs through the report filter panel. Idempotent.
void IniciaLayouts();
} // namespace lab
