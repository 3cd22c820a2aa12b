// A 10,000-row grouped report to PDF through the engine, against the same rows
// drawn straight with QPainter into a QPdfWriter (no engine), in the same run.
// Prints both times, their ratio, the peak resident memory of one engine run
// and the size of the temporary file its pages went through against the PDF's.
// IVELO_BENCH_LINHAS=N renders N rows instead.
#include "platform/report/Format.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Not a constant, because main replaces it from the environment. That must happen before the first
// call of rows(), which builds its data once and would not see a later change.
int kRows = 10000;
constexpr int kShops = 20;

// Sizes here are in millimetres inside 10 mm margins, and renderByHand repeats them with that
// margin added: the column at x=50 is drawn there at 60. A change to a height, width or font size
// has to be made on both sides, or the two no longer do the same work.
const char* kLayout = R"(<report name="Vendas">
  <page name="Vendas" size="A4" margins="10">
    <pageHeader height="12">
      <text x="0" y="0" w="190" h="6" size="12" bold="true" align="center">RELATÓRIO DE VENDAS</text>
      <text x="0" y="6" w="190" h="5">Loja: [LOJA]</text>
    </pageHeader>
    <columnHeader height="5">
      <text x="0" y="0" w="25" h="5" bold="true">Código</text>
      <text x="25" y="0" w="25" h="5" bold="true">Data</text>
      <text x="50" y="0" w="100" h="5" bold="true">Cliente</text>
      <text x="150" y="0" w="40" h="5" bold="true" align="right">Valor</text>
    </columnHeader>
    <group name="Loja" condition="nmLoja">
      <groupHeader height="6"><text x="0" y="0" w="190" h="6" bold="true">LOJA: [Uppercase(nmLoja)]</text></groupHeader>
      <data name="Dados" dataset="Vendas" height="4.5" evenFill="#EBEBEB">
        <text x="0" y="0" w="25" h="4.5">[cdVenda]</text>
        <text x="25" y="0" w="25" h="4.5" format="dd/mm/yyyy">[dtVenda]</text>
        <text x="50" y="0" w="100" h="4.5">[nmPessoa]</text>
        <text x="150" y="0" w="40" h="4.5" align="right" format="%2.2n">[vlVenda]</text>
      </data>
      <groupFooter height="6"><text x="90" y="0" w="100" h="6" bold="true" align="right" format="%2.2m">[SUM(vlVenda)]</text></groupFooter>
    </group>
    <summary height="6"><text x="90" y="0" w="100" h="6" bold="true" align="right" format="%2.2m">[SUM(vlVenda)]</text></summary>
    <pageFooter height="6"><text x="110" y="0" w="80" h="5" align="right">Página [Page] de [TotalPages]</text></pageFooter>
  </page>
</report>)";

struct Row {
    QString shop, code, customer;
    QDate date;
    Currency value;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> data = [] {
        std::vector<Row> v;
        v.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // Integer division keeps each shop's rows together, as grouping by change of nmLoja
            // needs: with 10,000 rows, rows 0 to 499 give shop 0, shown as "Loja 01", and row 500
            // starts "Loja 02".
            const int shop = i * kShops / kRows;
            v.push_back(
                    {QStringLiteral("Loja %1").arg(shop + 1, 2, 10, QLatin1Char('0')),
                     QString::number(100000 + i),
                     QStringLiteral("Cliente número %1 da loja").arg(i),
                     QDate(2024, 1, 1).addDays(i % 365),
                     Currency::fromRaw(static_cast<int64_t>((i * 7919) % 500000) * 100 + 1500000)});
        }
        return v;
    }();
    return data;
}

// Builds a new source on each call. renderWithEngine calls it inside the timed loop, so filling
// the table counts in the engine's time, while the hand-drawn side reads rows() directly. The
// values in appendRow must keep the order of the column names.
std::shared_ptr<report::TableDataSource> table() {
    auto t = std::make_shared<report::TableDataSource>(QStringList{
            QStringLiteral("nmLoja"), QStringLiteral("cdVenda"), QStringLiteral("nmPessoa"),
            QStringLiteral("dtVenda"), QStringLiteral("vlVenda")});
    t->reserve(kRows);
    for (const Row& r : rows())
        t->appendRow({report::Value(r.shop), report::Value(r.code), report::Value(r.customer),
                      report::Value(r.date), report::Value(r.value)});
    return t;
}

QString outFile(const char* name) {
    // Static, so the folder outlasts the benchmarks and main can still read the size of
    // engine.pdf; it is removed when the program ends.
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

// Both are overwritten by each engine run, so readers see the figures of the latest one.
int enginePages = 0;
qint64 pageFileBytes = 0;

void renderWithEngine() {
    report::Report rep;
    rep.loadFromXml(kLayout);
    // The name must match the dataset attribute in kLayout, as LOJA below must match the [LOJA] in
    // its page header.
    rep.setDataset(QStringLiteral("Vendas"), table());
    rep.setVariable(QStringLiteral("LOJA"), report::Value(QStringLiteral("Ótica Centro")));
    rep.exportPdf(outFile("engine.pdf"));
    enginePages = rep.shownPageCount();
    pageFileBytes = rep.pageFileSize();
}

// The same page drawn by hand: fixed rows per page, sums kept on the side.
void renderByHand() {
    QPdfWriter writer(outFile("raw.pdf"));
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Dots per millimetre, 1200 / 25.4 or about 47.2. Positions below are kept in millimetres from
    // the paper's edge and multiplied by this only when drawn.
    const double k = writer.resolution() / 25.4;
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPointSizeF(9);
    QFont bold = normal;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(12);
    QPainter p(&writer);
    const QFontMetricsF fmNormal(normal, &writer), fmBold(bold, &writer), fmTitle(title, &writer);
    auto text = [&](const QFont& f, double x, double y, double w, const QString& s,
                    bool right = false) {
        p.setFont(f);
        // The metrics are picked by the font's address, so callers must pass normal, bold or title
        // themselves; a copy of any of them would be measured as the title.
        const QFontMetricsF& fm = &f == &normal ? fmNormal : (&f == &bold ? fmBold : fmTitle);
        double px = x * k;
        if (right) px = (x + w) * k - fm.horizontalAdvance(s);
        // drawText places the baseline, while y is the top of the line, hence the ascent.
        p.drawText(QPointF(px, y * k + fm.ascent()), s);
    };
    const auto& data = rows();
    // The body ends at 281 mm, leaving the footer its 6. A first page starts its rows at 10 + 17 +
    // 6 = 33, so 55 rows reach 280.5 and the 56th opens a new page.
    const double top = 10, bottom = 297 - 10 - 6, rowH = 4.5;
    // Pages are counted first, as a report with "n de m" must.
    auto layout = [&](bool draw, int totalPages) {
        int page = 0;
        double y = 0;
        // Must run before page is raised, since it prints the number of the page being left.
        auto footer = [&] {
            if (draw)
                text(normal, 120, 297 - 16, 80,
                     QStringLiteral("Página %1 de %2").arg(page).arg(totalPages), true);
        };
        auto newPage = [&](bool first) {
            if (!first) {
                footer();
                if (draw) writer.newPage();
            }
            ++page;
            y = top;
            if (draw) {
                text(title, 10, y, 190, QStringLiteral("RELATÓRIO DE VENDAS"));
                text(normal, 10, y + 6, 190, QStringLiteral("Loja: Ótica Centro"));
                text(bold, 10, y + 12, 25, QStringLiteral("Código"));
                text(bold, 35, y + 12, 25, QStringLiteral("Data"));
                text(bold, 60, y + 12, 100, QStringLiteral("Cliente"));
                text(bold, 160, y + 12, 40, QStringLiteral("Valor"), true);
            }
            // Header 12 plus column titles 5. It stays outside the draw test, as every step of y
            // does: the counting pass must break pages exactly where the drawing pass will.
            y += 17;
        };
        newPage(true);
        Currency total, shopTotal;
        int line = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            const Row& r = data[i];
            if (i == 0 || data[i - 1].shop != r.shop) {
                if (y + 6 > bottom) newPage(false);
                if (draw) text(bold, 10, y, 190, QStringLiteral("LOJA: ") + r.shop.toUpper());
                y += 6;
                shopTotal = Currency();
                // The shading starts again with each shop but carries on over a page break.
                line = 0;
            }
            if (y + rowH > bottom) newPage(false);
            ++line;
            if (draw) {
                // The band is painted before the row's text, which it would otherwise cover.
                if (line % 2 == 0)
                    p.fillRect(QRectF(10 * k, y * k, 190 * k, rowH * k), QColor(0xEB, 0xEB, 0xEB));
                text(normal, 10, y, 25, r.code);
                text(normal, 35, y, 25, r.date.toString(QStringLiteral("dd/MM/yyyy")));
                text(normal, 60, y, 100, r.customer);
                text(normal, 160, y, 40, report::format::number(report::Value(r.value), 2, true),
                     true);
            }
            y += rowH;
            shopTotal += r.value;
            total += r.value;
            // Looks one row ahead to close the shop; the test for the last row comes first and
            // keeps the index inside the data.
            if (i + 1 == data.size() || data[i + 1].shop != r.shop) {
                if (y + 6 > bottom) newPage(false);
                if (draw)
                    text(bold, 100, y, 100,
                         report::format::printfStyle(QStringLiteral("%2.2m"),
                                                     report::Value(shopTotal)),
                         true);
                y += 6;
            }
        }
        if (y + 6 > bottom) newPage(false);
        if (draw)
            text(bold, 100, y, 100,
                 report::format::printfStyle(QStringLiteral("%2.2m"), report::Value(total)), true);
        // newPage writes the footer only of a page it leaves, so the last page gets its own here.
        footer();
        return page;
    };
    // The total passed here is unused, because nothing is drawn in this pass.
    const int pages = layout(false, 0);
    layout(true, pages);
    p.end();
}

void BM_Engine(benchmark::State& state) {
    for (auto _ : state) renderWithEngine();
    state.counters["pages"] = enginePages;
}
void BM_QPainterOnly(benchmark::State& state) {
    for (auto _ : state) renderByHand();
}
// UseRealTime adds "/real_time" to the reported name, and main looks the times up under that full
// name.
BENCHMARK(BM_QPainterOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual console table and also keeps each benchmark's time by name for the ratio in
// main. Times are per iteration in the benchmark's own unit, here milliseconds. Aggregates such as
// means are passed over, and with repetitions the last one stays.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// The process's peak resident memory in kB, or -1 when it cannot be read. From "VmHWM:   20480 kB"
// the six characters of the label are cut, and the first word left gives 20480.
long peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, since that is when Qt chooses its platform; a value
    // already given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int n = qEnvironmentVariableIntValue("IVELO_BENCH_LINHAS"); n > 0) kRows = n;
    // Builds the rows now, so that their cost does not fall on whichever benchmark runs first.
    rows();
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // A benchmark left out by a filter has no entry and reads as 0, which drops the ratio line
    // below.
    const double engine = collector.times["BM_Engine/real_time"];
    const double raw = collector.times["BM_QPainterOnly/real_time"];
    if (engine > 0 && raw > 0)
        std::printf("\n%d rows, %d pages: engine %.0f ms, QPainter only %.0f ms, ratio %.2f (aim "
                    "<= 1.3)\n",
                    kRows, enginePages, engine, raw, engine / raw);
    // Peak memory of one engine run alone: the high-water mark is reset first.
    {
        // Writing 5 brings the peak down to the memory resident now, so the rows already held
        // still count. The block closes the file, which flushes the write before the run starts.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    }
    // Also renews engine.pdf and pageFileBytes, so the sizes printed below come from this same
    // run.
    renderWithEngine();
    std::printf("peak RSS of a %d-row engine run: %.1f MB\n", kRows,
                static_cast<double>(peakRssKb()) / 1024.0);
    const double pdfMb = static_cast<double>(QFileInfo(outFile("engine.pdf")).size()) / 1e6;
    std::printf("temporary page file %.1f MB for a PDF of %.1f MB (%.2f times)\n",
                static_cast<double>(pageFileBytes) / 1e6, pdfMb,
                pdfMb > 0 ? static_cast<double>(pageFileBytes) / 1e6 / pdfMb : 0.0);
    benchmark::Shutdown();
    return 0;
}
