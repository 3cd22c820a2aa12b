/*
 * Fills a report from the layout Local supplies or, when it supplies none, from the XML built in
 * as a Qt resource, which has to be registered before it is opened.
 */
#include "LayoutsLaboratorio.h"
#include "core/Local.h"
#include "platform/db/Exception.h"
#include "platform/report/Report.h"

#include <QFile>

// Outside any namespace, as the resource system requires.
static void iniciaLayoutsLaboratorio() { Q_INIT_RESOURCE(RelatoriosLaboratorio); }

namespace lab {

void CarregaLayout(report::Report& rep, const QString& arquivo) {
    if (Local->CarregaRelatorio(arquivo, rep)) return;
    iniciaLayoutsLaboratorio();
    QString embutido = arquivo;
    // The built-in copy differs only in its extension: SolicitacaoLentes.fr3 is looked up as
    // :/reports/SolicitacaoLentes.ivr.
    embutido.replace(QStringLiteral(".fr3"), QStringLiteral(".ivr"));
    QFile padrao(QStringLiteral(":/reports/") + embutido);
    if (!padrao.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("O modelo %1 não está no programa.").arg(arquivo));
    rep.loadFromXml(padrao.readAll());
}

void IniciaLayouts() { iniciaLayoutsLaboratorio(); }

} // namespace lab
