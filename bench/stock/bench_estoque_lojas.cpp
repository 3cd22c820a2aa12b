// The stock-per-store report over 50,000 product rows in 20 shops to PDF: the
// form's run (query, datasets, the report's three parts through the engine)
// against the same work done by hand in the same run: the same query, the rows
// put in the two other orders, and the three parts drawn straight with
// QPainter (the products of each shop with its totals, the totals of each
// shop's groups, the totals of each group), each page with its heading and
// foot. IVELO_BENCH_LINHAS=N chooses the number of product rows (20 shops of
// N / 20 products; at least one each). SQLite always; PostgreSQL when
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
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kLojas = 20;
const int kProdutosPorLoja =
        std::max(1, bench::Tamanhos("IVELO_BENCH_LINHAS", {50000}).first() / kLojas);
constexpr int kGrupos = 10;

QTemporaryDir& pasta() {
    static QTemporaryDir d;
    return d;
}

void povoa(db::Connection& c) {
    const int usuario =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa"))
                    .toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')")
                      .arg(usuario));
    c.ExecSQL(
            QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO tbgLoja (cdLoja, nmLoja, idTipoLoja) SELECT i, 'LOJA ' || CAST(i "
                    "AS VARCHAR(10)), 1 FROM n")
                    .arg(kLojas));
    c.ExecSQL(
            QStringLiteral(
                    "INSERT INTO segUsuarioLoja (idPessoa, idLoja) SELECT %1, idLoja FROM tbgLoja")
                    .arg(usuario));
    c.ExecSQL(
            QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO tbgGrupo (nmGrupo) SELECT 'GRUPO ' || CAST(i AS VARCHAR(10)) FROM "
                    "n")
                    .arg(kGrupos));
    const int primeiroGrupo =
            c.scalar(QStringLiteral(
                             "SELECT MIN(idGrupo) FROM tbgGrupo WHERE nmGrupo LIKE 'GRUPO %'"))
                    .toInt();
    c.ExecSQL(
            QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, vlVenda, "
                    "vlCusto, idStatus) "
                    "SELECT CAST(1000000 + i AS VARCHAR(13)), 'PRODUTO ' || CAST(i AS "
                    "VARCHAR(10)), "
                    "'REF-' || CAST(i AS VARCHAR(10)), %2 + (i % %3), 10 + (i % 90), 5 + (i % 40), "
                    "1 FROM n")
                    .arg(kProdutosPorLoja)
                    .arg(primeiroGrupo)
                    .arg(kGrupos));
    c.ExecSQL(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                             "SELECT P.idProduto, L.idLoja, 1 + (P.idProduto % 9), 0 FROM "
                             "tbgProduto P CROSS JOIN tbgLoja L"));
    // As a server that has run a while has them: the sizes and values of the tables.
    c.refreshStatistics({QStringLiteral("tbgPessoa"), QStringLiteral("segUsuario"),
                         QStringLiteral("tbgLoja"), QStringLiteral("segUsuarioLoja"),
                         QStringLiteral("tbgGrupo"), QStringLiteral("tbgProduto"),
                         QStringLiteral("estProdutoLoja"), QStringLiteral("tbgPessoaJuridica")});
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

// A row of the report as the form reads it.
struct Linha {
    qint64 idLoja = 0;
    QString nmLoja, cdCNPJ, dsProduto, cdProduto, cdReferencia, nmGrupo;
    qint64 qtAtual = 0;
    Currency valor;
};

// Pages drawn by hand in the layout's measures (millimetres on A4, margins of
// 10): every page opens with the heading and closes with the foot; a band
// that does not fit goes to the next page.
class Paginas {
public:
    Paginas(QPdfWriter& w, QPainter& pt)
        : w(w), pt(pt), k(w.resolution() / 25.4), fm(normal(), &w) {
        negrito.setBold(true);
    }
    void parte(const QString& t) {
        if (pagina > 0) fecha();
        titulo = t;
        abre();
    }
    // Room for a band of height h, with what must repeat on a new page.
    bool cabe(double h) {
        if (y + h <= kFim) return true;
        fecha();
        abre();
        return false;
    }
    void texto(bool forte, double x, double yy, double largura, const QString& s,
               bool direita = false) {
        pt.setFont(forte ? negrito : normal());
        const double px = direita ? (x + largura) * k - fm.horizontalAdvance(s) : x * k;
        pt.drawText(QPointF(px, (y + yy) * k + fm.ascent()), s);
    }
    void faixa(double x, double yy, double largura, double altura, const QColor& cor) {
        pt.fillRect(QRectF(x * k, (y + yy) * k, largura * k, altura * k), cor);
    }
    void linha(double yy) {
        pt.drawLine(QPointF(10 * k, (y + yy) * k), QPointF(200 * k, (y + yy) * k));
    }
    void fim() { fecha(); }
    int total() const { return pagina; }
    double y = 0;

private:
    static constexpr double kFim = 297 - 10 - 10;
    static const QFont& normal() {
        static const QFont f = [] {
            QFont x(QStringLiteral("DejaVu Sans"));
            x.setPointSizeF(8);
            return x;
        }();
        return f;
    }
    void abre() {
        if (pagina > 0) w.newPage();
        ++pagina;
        y = 10;
        texto(true, 10, 0, 190, titulo);
        texto(true, 10, 6.5, 130, QStringLiteral("LOJA"));
        texto(false, 140, 6.5, 60, QStringLiteral("CNPJ: "), true);
        texto(false, 10, 11, 190, QStringLiteral("USUÁRIO: BENCH"));
        faixa(10, 15.5, 190, 9, QColor(0xF2, 0xF2, 0xF2));
        texto(true, 11, 15.8, 188, QStringLiteral("VISUALIZANDO: TODAS AS LOJAS"));
        texto(false, 11, 20, 70, QStringLiteral("DATA DE REFERÊNCIA"));
        texto(false, 82, 20, 50, QStringLiteral("PREÇO: CUSTO"));
        texto(false, 134, 20, 65, QStringLiteral("ESTOQUE CONTÁBIL: NÃO"));
        y += 25;
    }
    void fecha() {
        const double topo = y;
        y = kFim;
        linha(0.5);
        texto(false, 10, 1, 40, QStringLiteral("Página %1").arg(pagina));
        texto(false, 50, 1, 150,
              QStringLiteral("Evite imprimir. Pense em seu compromisso com o Meio Ambiente e com "
                             "os custos."),
              true);
        texto(false, 10, 5, 190,
              QStringLiteral("Impresso em %1 por BENCH")
                      .arg(QDateTime::currentDateTime().toString()),
              true);
        y = topo;
    }
    QPdfWriter& w;
    QPainter& pt;
    const double k;
    const QFontMetricsF fm;
    QFont negrito = normal();
    QString titulo;
    int pagina = 0;
};

QString dinheiro(const Currency& v) { return report::format::number(report::Value(v), 2, true); }

// The products of each shop, a heading per shop (again on every page) and the
// shop's totals.
void produtosPorLoja(Paginas& pg, const std::vector<Linha>& r) {
    pg.parte(QStringLiteral("ESTOQUE DAS LOJAS"));
    const auto cabecalho = [&](const Linha& l) {
        pg.faixa(10, 0.5, 190, 5, QColor(0xD9, 0xD9, 0xD9));
        pg.texto(true, 10, 0.5, 190,
                 (l.nmLoja.trimmed() + QStringLiteral(" - ") + l.cdCNPJ).toUpper());
        pg.texto(true, 10, 6, 26, QStringLiteral(" Código"));
        pg.texto(true, 36, 6, 30, QStringLiteral(" Referência"));
        pg.texto(true, 66, 6, 74, QStringLiteral(" Descrição"));
        pg.texto(true, 140, 6, 16, QStringLiteral("Qt. Atual"), true);
        pg.texto(true, 156, 6, 22, QStringLiteral(" Valor (Un.)"), true);
        pg.texto(true, 178, 6, 22, QStringLiteral(" Valor Total"), true);
        pg.y += 11;
    };
    qint64 qt = 0;
    Currency soma, total;
    for (size_t i = 0; i < r.size(); ++i) {
        const Linha& l = r[i];
        if (i == 0 || l.idLoja != r[i - 1].idLoja) {
            pg.cabe(11 + 4.5);
            cabecalho(l);
            qt = 0;
            soma = total = Currency();
        }
        if (!pg.cabe(4.5)) cabecalho(l);
        if (i % 2 == 1) pg.faixa(10, 0, 190, 4.5, QColor(0xEB, 0xEB, 0xEB));
        const Currency vlTotal = l.valor * static_cast<int64_t>(l.qtAtual);
        pg.texto(false, 10, 0, 26, l.cdProduto);
        pg.texto(false, 36, 0, 30, l.cdReferencia);
        pg.texto(false, 66, 0, 74, l.dsProduto);
        pg.texto(false, 140, 0, 16, QString::number(l.qtAtual), true);
        pg.texto(false, 156, 0, 22, dinheiro(l.valor), true);
        pg.texto(false, 178, 0, 22, dinheiro(vlTotal), true);
        pg.y += 4.5;
        qt += l.qtAtual;
        soma += l.valor;
        total += vlTotal;
        if (i + 1 == r.size() || r[i + 1].idLoja != l.idLoja) {
            pg.cabe(7);
            pg.linha(0.5);
            pg.texto(true, 66, 1, 74, QStringLiteral("TOTAIS:"), true);
            pg.texto(true, 140, 1, 16, QString::number(qt), true);
            pg.texto(true, 156, 1, 22,
                     report::format::printfStyle(QStringLiteral("%2.2m"), report::Value(soma)),
                     true);
            pg.texto(true, 178, 1, 22,
                     report::format::printfStyle(QStringLiteral("%2.2m"), report::Value(total)),
                     true);
            pg.y += 7;
        }
    }
}

// The totals of each group within each shop, and the shop's totals.
void gruposPorLoja(Paginas& pg, const std::vector<Linha>& r) {
    pg.parte(QStringLiteral("RESUMO POR GRUPO"));
    qint64 qtGrupo = 0, qtLoja = 0;
    Currency somaGrupo, totalGrupo, somaLoja, totalLoja;
    for (size_t i = 0; i < r.size(); ++i) {
        const Linha& l = r[i];
        if (i == 0 || l.idLoja != r[i - 1].idLoja) {
            pg.cabe(11);
            pg.faixa(10, 0.5, 190, 5, QColor(0xD9, 0xD9, 0xD9));
            pg.texto(true, 10, 0.5, 190,
                     (l.nmLoja.trimmed() + QStringLiteral(" - ") + l.cdCNPJ).toUpper());
            pg.texto(true, 10, 6, 100, QStringLiteral(" Grupo"));
            pg.texto(true, 110, 6, 20, QStringLiteral("Qt. Atual"), true);
            pg.texto(true, 130, 6, 35, QStringLiteral(" Valor (Un.)"), true);
            pg.texto(true, 165, 6, 35, QStringLiteral(" Valor Total"), true);
            pg.y += 11;
            qtLoja = 0;
            somaLoja = totalLoja = Currency();
        }
        const Currency vlTotal = l.valor * static_cast<int64_t>(l.qtAtual);
        qtGrupo += l.qtAtual;
        somaGrupo += l.valor;
        totalGrupo += vlTotal;
        const bool fimLoja = i + 1 == r.size() || r[i + 1].idLoja != l.idLoja;
        if (fimLoja || r[i + 1].nmGrupo != l.nmGrupo) {
            pg.cabe(4.5);
            pg.texto(false, 10, 0, 100, l.nmGrupo);
            pg.texto(false, 110, 0, 20, QString::number(qtGrupo), true);
            pg.texto(false, 130, 0, 35, dinheiro(somaGrupo), true);
            pg.texto(false, 165, 0, 35, dinheiro(totalGrupo), true);
            pg.y += 4.5;
            qtLoja += qtGrupo;
            somaLoja += somaGrupo;
            totalLoja += totalGrupo;
            qtGrupo = 0;
            somaGrupo = totalGrupo = Currency();
        }
        if (fimLoja) {
            pg.cabe(7);
            pg.linha(0.5);
            pg.texto(true, 10, 1, 100, QStringLiteral("TOTAL LOJA:"), true);
            pg.texto(true, 110, 1, 20, QString::number(qtLoja), true);
            pg.texto(true, 130, 1, 35,
                     report::format::printfStyle(QStringLiteral("%2.2m"), report::Value(somaLoja)),
                     true);
            pg.texto(true, 165, 1, 35,
                     report::format::printfStyle(QStringLiteral("%2.2m"), report::Value(totalLoja)),
                     true);
            pg.y += 7;
        }
    }
}

// The totals of each group over every shop, and the whole total.
void grupos(Paginas& pg, const std::vector<Linha>& r) {
    pg.parte(QStringLiteral("RESUMO POR GERAL"));
    const auto colunas = [&] {
        pg.texto(true, 10, 0, 110, QStringLiteral(" Grupo"));
        pg.texto(true, 120, 0, 40, QStringLiteral("Qt. Atual"), true);
        pg.texto(true, 160, 0, 40, QStringLiteral(" Valor Total"), true);
        pg.y += 5;
    };
    colunas();
    qint64 qt = 0, qtGeral = 0;
    Currency total, totalGeral;
    for (size_t i = 0; i < r.size(); ++i) {
        const Currency vlTotal = r[i].valor * static_cast<int64_t>(r[i].qtAtual);
        qt += r[i].qtAtual;
        total += vlTotal;
        if (i + 1 == r.size() || r[i + 1].nmGrupo != r[i].nmGrupo) {
            if (!pg.cabe(4.5)) colunas();
            pg.texto(false, 10, 0, 110, r[i].nmGrupo);
            pg.texto(false, 120, 0, 40, QString::number(qt), true);
            pg.texto(false, 160, 0, 40, dinheiro(total), true);
            pg.y += 4.5;
            qtGeral += qt;
            totalGeral += total;
            qt = 0;
            total = Currency();
        }
    }
    pg.cabe(7);
    pg.linha(0.5);
    pg.texto(true, 10, 1, 110, QStringLiteral("TOTAL:"), true);
    pg.texto(true, 120, 1, 40, QString::number(qtGeral), true);
    pg.texto(true, 160, 1, 40,
             report::format::printfStyle(QStringLiteral("%2.2m"), report::Value(totalGeral)), true);
    pg.y += 7;
}

QList<int> chaves(const QString& sql) {
    db::Params p;
    p.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    const db::ResultSet r = DM->ADOConnection1->execute(sql, p);
    QList<int> ids;
    for (int i = 0; i < r.rowCount(); ++i) ids << r.cell(i, 0).toInt();
    return ids;
}

// The form's query run raw (every shop of the user and every group ticked,
// as the form lists them), the rows read into plain values, put in the two
// other orders and drawn by hand.
void consultaEPintor(benchmark::State& st, bench::AmbienteBase* a) {
    a->ativa();
    int paginas = 0;
    for (auto _ : st) {
        const QList<int> idLojas = chaves(
                QStringLiteral("SELECT idLoja FROM segUsuarioLoja WHERE idPessoa = :usuario"));
        const QList<int> idGrupos = chaves(QStringLiteral("SELECT idGrupo FROM tbgGrupo"));
        db::Params p;
        p.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
        const db::ResultSet r = DM->ADOConnection1->execute(
                QStringLiteral(
                        "SELECT L.idLoja, L.nmLoja, L.cdLoja, formatarCNPJ(J.cdCNPJ) AS cdCNPJ, "
                        "P.idProduto, P.dsProduto, "
                        "P.cdProduto, P.cdReferencia, P.idGrupo, G.nmGrupo, PL.qtAtual, "
                        "COALESCE(P.vlCusto, 0) AS Valor "
                        "FROM estProdutoLoja PL JOIN tbgLoja L ON L.idLoja = PL.idLoja "
                        "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :usuario "
                        "LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = L.idPessoaJuridica "
                        "JOIN tbgProduto P ON P.idProduto = PL.idProduto LEFT JOIN tbgGrupo G ON "
                        "G.idGrupo = P.idGrupo "
                        "WHERE 1 = 1 AND L.idLoja IN ") +
                        db::Dialect::inList(idLojas) + QStringLiteral(" AND P.idGrupo IN ") +
                        db::Dialect::inList(idGrupos) +
                        QStringLiteral(" AND PL.qtAtual > 0 ORDER BY L.cdLoja, P.dsProduto"),
                p);
        std::vector<Linha> linhas;
        linhas.reserve(static_cast<size_t>(r.rowCount()));
        for (int i = 0; i < r.rowCount(); ++i)
            linhas.push_back({r.cell(i, 0).toLongLong(), r.cell(i, 1).toString(),
                              r.cell(i, 3).toString(), r.cell(i, 5).toString(),
                              r.cell(i, 6).toString(), r.cell(i, 7).toString(),
                              r.cell(i, 9).toString(), r.cell(i, 10).toLongLong(),
                              Currency::fromVariant(r.cell(i, 11)).roundedToCents()});
        std::vector<Linha> porLojaEGrupo = linhas;
        std::stable_sort(porLojaEGrupo.begin(), porLojaEGrupo.end(),
                         [](const Linha& x, const Linha& y) {
                             if (const int c = x.nmLoja.compare(y.nmLoja)) return c < 0;
                             if (const int c = x.nmGrupo.compare(y.nmGrupo)) return c < 0;
                             return x.dsProduto.compare(y.dsProduto) < 0;
                         });
        std::vector<Linha> porGrupo = linhas;
        std::stable_sort(porGrupo.begin(), porGrupo.end(), [](const Linha& x, const Linha& y) {
            return x.nmGrupo.compare(y.nmGrupo) < 0;
        });

        QPdfWriter writer(pasta().filePath(QStringLiteral("pintor.pdf")));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter pt(&writer);
        Paginas pg(writer, pt);
        produtosPorLoja(pg, linhas);
        gruposPorLoja(pg, porLojaEGrupo);
        grupos(pg, porGrupo);
        pg.fim();
        pt.end();
        paginas = pg.total();
        if (static_cast<int>(linhas.size()) != kLojas * kProdutosPorLoja)
            st.SkipWithError("not every row");
    }
    st.counters["paginas"] = paginas;
}

void registra(bench::AmbienteBase* a) {
    const std::string n = a->nome.toStdString();
    benchmark::RegisterBenchmark((n + "/consulta_e_qpainter").c_str(), consultaEPintor, a)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark((n + "/relatorio_estoque_lojas").c_str(), comOFormulario, a)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

} // namespace

int main(int argc, char** argv) {
    return bench::Executa<bench::AmbienteBase>(
            argc, argv, QStringLiteral("ivelo_bench_estoque_lojas"),
            [](bench::AmbienteBase& a) { povoa(a.c()); }, registra,
            {{"relatorio_estoque_lojas", "consulta_e_qpainter"}});
}
