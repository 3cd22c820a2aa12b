#include "Layouts.h"
#include "core/Local.h"
#include "platform/db/Exception.h"
#include "platform/report/Report.h"

#include <QFile>

static void iniciaLayoutsRecebiveis() { Q_INIT_RESOURCE(RelatoriosRecebiveis); }

namespace recebiveis {

void CarregaLayout(report::Report& rep, const QString& arquivo, const QString& embutido) {
    if (Local->CarregaRelatorio(arquivo, rep)) return;
    iniciaLayoutsRecebiveis();
    QFile padrao(QStringLiteral(":/reports/") + embutido);
    if (!padrao.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("O modelo %1 não está no programa.").arg(arquivo));
    rep.loadFromXml(padrao.readAll());
}

} // namespace recebiveis
