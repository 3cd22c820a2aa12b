#pragma once
// The booklet and the receipt: the layout file beside the program when there
// is one, otherwise the layout built into the program.
#include <QString>

namespace report {
class Report;
}

namespace recebiveis {
// `arquivo` as the forms name it ("Carnê.fr3"); `embutido` the built-in copy.
void CarregaLayout(report::Report& rep, const QString& arquivo, const QString& embutido);
} // namespace recebiveis
