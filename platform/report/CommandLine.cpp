#include "CommandLine.h"
#include "Error.h"
#include "Report.h"
#include "platform/db/Exception.h"

#include <cstdio>

namespace report {

namespace {

void complain(const QString& s) {
    std::fprintf(stderr, "ivelo: %s\n", qPrintable(s));
    std::fflush(stderr);
}

} // namespace

int renderCommandLine(const QStringList& arguments) {
    QString layout, data, pdf, csv, xlsx;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        auto value = [&](QString& out) {
            if (i + 1 >= arguments.size()) return false;
            out = arguments[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--render-report"))
            ok = value(layout);
        else if (a == QLatin1String("--data"))
            ok = value(data);
        else if (a == QLatin1String("--pdf"))
            ok = value(pdf);
        else if (a == QLatin1String("--csv"))
            ok = value(csv);
        else if (a == QLatin1String("--xlsx"))
            ok = value(xlsx);
        if (!ok) {
            complain(QStringLiteral("%1 needs a value").arg(a));
            return 2;
        }
    }
    if (layout.isEmpty() || (pdf.isEmpty() && csv.isEmpty() && xlsx.isEmpty())) {
        complain(QStringLiteral("usage: ivelo --render-report LAYOUT [--data FILE.json] [--pdf "
                                "OUT.pdf] [--csv OUT.csv] [--xlsx OUT.xlsx]"));
        return 2;
    }
    try {
        Report rep;
        if (!rep.loadFromFile(layout)) {
            complain(QStringLiteral("layout not found: %1").arg(layout));
            return 1;
        }
        if (!data.isEmpty()) {
            const JsonData d = loadJsonData(data);
            for (const auto& [name, table] : d.datasets) rep.setDataset(name, table);
            for (const auto& [name, v] : d.variables) rep.setVariable(name, v);
        }
        if (!pdf.isEmpty()) rep.exportPdf(pdf);
        if (!csv.isEmpty()) rep.exportCsv(csv);
        if (!xlsx.isEmpty()) rep.exportXlsx(xlsx);
        std::printf("%d\n", rep.shownPageCount());
        std::fflush(stdout);
        return 0;
    } catch (const ReportError& e) {
        complain(e.message());
        return 1;
    } catch (const std::exception& e) {
        complain(ivelo::exceptionMessage(e));
        return 1;
    }
}

} // namespace report
