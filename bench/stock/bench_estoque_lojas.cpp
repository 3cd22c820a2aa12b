// The stock-per-store report over 50,000 product rows in 20 shops (2,500
// products each) to PDF: the form's run (query, datasets, three-page report
// through the engine) against the raw query plus the same product rows drawn
// straight with QPainter, in the same run. SQLite always; PostgreSQL when
// IVELO_TEST_PGHOST/PGPORT/PGUSER name a server.
#include "bench/support/ExecutaBench.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/Format.h"
#include "stock/ufrmImpEstoqueLojas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLojas = 20;
constexpr int kProdutosPorLoja = 2500;
constexpr int kGrupos = 10;

QTemporaryDir& pasta() {
    static QTemporaryDir d;
    return d;
}

void povoa(db::Connection& c) {
    const int usuario = c.scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa")).toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')").arg(usuario));
    c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO tbgLoja (cdLoja, nmLoja, idTipoLoja) SELECT i, 'LOJA ' || CAST(i AS VARCHAR(10)), 1 FROM n")
                  .arg(kLojas));
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) SELECT %1, idLoja FROM tbgLoja").arg(usuario));
    c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO tbgGrupo (nmGrupo) SELECT 'GRUPO ' || CAST(i AS VARCHAR(10)) FROM n")
                  .arg(kGrupos));
    const int primeiroGrupo = c.scalar(QStringLiteral("SELECT MIN(idGrupo) FROM tbgGrupo WHERE nmGrupo LIKE 'GRUPO %'")).toInt();
    c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, vlVenda, vlCusto, idStatus) "
                             "SELECT CAST(1000000 + i AS VARCHAR(13)), 'PRODUTO ' || CAST(i AS VARCHAR(10)), "
                             "'REF-' || CAST(i AS VARCHAR(10)), %2 + (i % %3), 10 + (i % 90), 5 + (i % 40), 1 FROM n")
                  .arg(kProdutosPorLoja)
                  .arg(primeiroGrupo)
                  .arg(kGrupos));
    c.ExecSQL(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                             "SELECT P.idProduto, L.idLoja, 1 + (P.idProduto % 9), 0 FROM tbgProduto P CROSS JOIN tbgLoja L"));
    Local->idUsuario = usuario;
    Local->SelecionaOperacoes();
    Local->Permissoes << QString::number(TfrmImpEstoqueLojas::OperacaoVerCusto);
}

int paginasMotor = 0;

void comOFormulario(benchmark::State& st, bench::AmbienteBase* a) {
    a->ativa();
    for (auto _ : st) {
        TfrmImpEstoqueLojas f;
        f.show();
        f.Filtro->Lojas->chkTodos->click();
        f.clbGrupos->chkTodos->click();
        f.cmbPreco->setCurrentText(QStringLiteral("CUSTO"));
        if (!f.Prepara()) st.SkipWithError("no rows");
        TFiltroRelatorio::Carrega(f.frxReport, QStringLiteral("EstoqueLoja.fr3"), f.Variaveis);
        f.frxReport.exportPdf(pasta().filePath(QStringLiteral("motor.pdf")));
        paginasMotor = f.frxReport.shownPageCount();
        if (f.Relatorio->rowCount() != kLojas * kProdutosPorLoja) st.SkipWithError("not every row");
    }
    st.counters["paginas"] = paginasMotor;
}

// The raw query and the product pages drawn by hand: a heading per shop, one
// line per product, the shop's totals.
void consultaEPintor(benchmark::State& st, bench::AmbienteBase* a) {
    a->ativa();
    for (auto _ : st) {
        db::Params p;
        p.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
        const db::ResultSet r = DM->ADOConnection1->execute(
            QStringLiteral("SELECT L.idLoja, L.nmLoja, P.cdProduto, P.cdReferencia, P.dsProduto, PL.qtAtual, "
                           "COALESCE(P.vlCusto, 0) AS Valor FROM estProdutoLoja PL JOIN tbgLoja L ON L.idLoja = PL.idLoja "
                           "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :usuario "
                           "JOIN tbgProduto P ON P.idProduto = PL.idProduto WHERE PL.qtAtual > 0 ORDER BY L.cdLoja, P.dsProduto"),
            p);
        QPdfWriter writer(pasta().filePath(QStringLiteral("pintor.pdf")));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const double k = writer.resolution() / 25.4;
        QFont normal(QStringLiteral("DejaVu Sans"));
        normal.setPointSizeF(8);
        QFont negrito = normal;
        negrito.setBold(true);
        QPainter pt(&writer);
        const QFontMetricsF fm(normal, &writer);
        auto texto = [&](const QFont& f, double x, double y, double w, const QString& s, bool direita = false) {
            pt.setFont(f);
            const double px = direita ? (x + w) * k - fm.horizontalAdvance(s) : x * k;
            pt.drawText(QPointF(px, y * k + fm.ascent()), s);
        };
        double y = 10;
        const double fim = 297 - 20;
        Currency totalLoja;
        for (int i = 0; i < r.rowCount(); ++i) {
            const bool novaLoja = i == 0 || r.cell(i, 0) != r.cell(i - 1, 0);
            if (y + 4.5 > fim || (novaLoja && y + 11 > fim)) {
                writer.newPage();
                y = 10;
            }
            if (novaLoja) {
                texto(negrito, 10, y, 190, r.cell(i, 1).toString().toUpper());
                y += 11;
                totalLoja = Currency();
            }
            const Currency valor = Currency::fromVariant(r.cell(i, 6));
            const qint64 qt = r.cell(i, 5).toLongLong();
            texto(normal, 10, y, 26, r.cell(i, 2).toString());
            texto(normal, 36, y, 30, r.cell(i, 3).toString());
            texto(normal, 66, y, 74, r.cell(i, 4).toString());
            texto(normal, 140, y, 16, QString::number(qt), true);
            texto(normal, 156, y, 22, report::format::number(report::Value(valor), 2, true), true);
            texto(normal, 178, y, 22, report::format::number(report::Value(valor * static_cast<int64_t>(qt)), 2, true), true);
            totalLoja += valor * static_cast<int64_t>(qt);
            y += 4.5;
            if (i + 1 == r.rowCount() || r.cell(i + 1, 0) != r.cell(i, 0)) {
                texto(negrito, 100, y, 100, report::format::printfStyle(QStringLiteral("%2.2m"), report::Value(totalLoja)), true);
                y += 7;
            }
        }
        pt.end();
    }
}

void registra(bench::AmbienteBase* a) {
    const std::string n = a->nome.toStdString();
    benchmark::RegisterBenchmark((n + "/consulta_e_qpainter").c_str(), consultaEPintor, a)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((n + "/relatorio_estoque_lojas").c_str(), comOFormulario, a)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

int main(int argc, char** argv) {
    return bench::Executa<bench::AmbienteBase>(argc, argv, QStringLiteral("ivelo_bench_estoque_lojas"),
                                               [](bench::AmbienteBase& a) { povoa(a.c()); }, registra,
                                               {{"relatorio_estoque_lojas", "consulta_e_qpainter"}});
}
