// Importing the old system's receivables report (blocks of five lines: a
// customer line, three continuation lines and the "SubTotal:" line, so one
// duplicata of four instalments per block), against the same rows inserted by
// hand in one transaction, in the same run. Each iteration rolls its
// transaction back and starts from a new server's ledger (on PostgreSQL the
// ledger is vacuumed and analysed empty first): reports under 10,000 lines
// run several times. Every instalment written refreshes its duplicata's band
// through the ledger's trigger, which weighs on both sides alike.
// IVELO_BENCH_LINHAS=N[,M...] chooses the report's length in lines (rounded
// up to whole blocks; 100,000 when not set); several lengths show whether the
// time per line stays the same as the ledger grows.
// SQLite always; PostgreSQL when IVELO_TEST_PGHOST/PGPORT/PGUSER name a server
// (./ivelo.sh test starts one; run this by hand with those variables set).
#include "bench/support/ExecutaBench.h"
#include "core/DM.h"
#include "core/Local.h"
#include "receivables/importacao/ImportaDebitos.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kLinhasPorBloco = 5;
constexpr int kClientes = 2000;

struct Ambiente : bench::AmbienteBase {
    debitos::TParametrosGravacao parametros;
};

int blocos(int linhas) { return (linhas + kLinhasPorBloco - 1) / kLinhasPorBloco; }

QString linha(std::initializer_list<std::pair<int, QString>> celulas) {
    QStringList c(41);
    for (const auto& [col, v] : celulas) c[col - 1] = v;
    return c.join(QLatin1Char(';'));
}

// The report of so many blocks, each made once and kept for every engine.
const QStringList& relatorio(int nBlocos) {
    static std::map<int, QStringList> feitos;
    QStringList& l = feitos[nBlocos];
    if (!l.isEmpty()) return l;
    l.reserve(nBlocos * kLinhasPorBloco);
    for (int b = 0; b < nBlocos; ++b) {
        const QString cliente = QStringLiteral("%1-%2").arg(1 + b % kClientes).arg(0);
        const QString mov = QStringLiteral("%1-1").arg(100000 + b);
        const QString venda = QStringLiteral("05/01/2024");
        l << linha({{1, cliente},
                    {12, QStringLiteral("100,00")},
                    {21, QStringLiteral("NF %1 1/4").arg(b)},
                    {26, mov},
                    {27, venda},
                    {20, QStringLiteral("05/02/2024")},
                    {37, QStringLiteral("1")}});
        for (int p = 2; p <= 4; ++p)
            l << linha({{12, QStringLiteral("100,00")},
                        {20, QStringLiteral("NF %1 %2/4").arg(b).arg(p)},
                        {25, mov},
                        {27, venda},
                        {18, QStringLiteral("05/%1/2024").arg(p + 1, 2, 10, QLatin1Char('0'))},
                        {38, QString::number(p)}});
        l << QStringLiteral(";;;SubTotal:;;400,00");
    }
    return l;
}

bool importa(db::Connection& c, const Ambiente& a, int nBlocos);
void insereBruto(db::Connection& c, const Ambiente& a, int nBlocos);

void povoa(db::Connection& c, Ambiente& a) {
    const int usuario =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa"))
                    .toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')")
                      .arg(usuario));
    a.parametros.idLoja =
            c.scalar(QStringLiteral(
                             "INSERT INTO tbgLoja (nmLoja) VALUES ('LOJA') RETURNING idLoja"))
                    .toInt();
    a.parametros.idFormaPagamento =
            c.scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda) "
                                    "VALUES ('CARNÊ', 3) "
                                    "RETURNING idFormaPagamento"))
                    .toInt();
    a.parametros.idUsuario = usuario;
    a.parametros.nmLogin = QStringLiteral("bench");
    c.ExecSQL(
            QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica) "
                    "SELECT i * 10, 'CLIENTE ' || CAST(i AS VARCHAR(10)), 1 FROM n")
                    .arg(kClientes));
    // The customers are known, the ledger is empty: a first day's import.
    c.refreshStatistics({QStringLiteral("tbgPessoa"), QStringLiteral("finDuplicata"),
                         QStringLiteral("tbgFatura")});
    Local->idUsuario = usuario;
    Local->nmLogin = a.parametros.nmLogin;
    // A block each way, undone: what a session does once (preparing its
    // statements, the acting login's table) stays out of the times.
    db::TransactionGuard tx(c);
    if (!importa(c, a, 1)) qFatal("the warm-up block did not import");
    tx.Rollback();
    db::TransactionGuard tx2(c);
    insereBruto(c, a, 1);
    tx2.Rollback();
}

// The whole import as the form runs it: reading the report and writing it.
// False when not every line went in.
bool importa(db::Connection& c, const Ambiente& a, int nBlocos) {
    const debitos::TRelatorioDebitos rel = debitos::LeRelatorioDebitos(relatorio(nBlocos));
    const debitos::TResultadoGravacao r = debitos::GravaDebitos(c, rel, a.parametros);
    return r.Erros.isEmpty() && r.Parcelas == nBlocos * 4 && rel.Recusadas.isEmpty();
}

// The ledger as on a new server's first day: no rows, no pages (the rows a
// run rolled back are vacuumed away) and analysed empty, so that every run of
// either side meets the plans a first import meets.
void primeiroDia(db::Connection& c) {
    if (c.engine() == db::Engine::Postgres)
        c.ExecSQL(QStringLiteral("VACUUM ANALYZE finDuplicata, tbgFatura, tbgImportacaoChave"));
}

void importacao(benchmark::State& st, Ambiente* a, int nBlocos) {
    a->ativa();
    db::Connection& c = *DM->ADOConnection1;
    relatorio(nBlocos);
    for (auto _ : st) {
        st.PauseTiming();
        primeiroDia(c);
        st.ResumeTiming();
        db::TransactionGuard tx(c);
        if (!importa(c, *a, nBlocos)) st.SkipWithError("the report did not import whole");
        tx.Rollback();
    }
    st.counters["por_linha"] =
            benchmark::Counter(relatorio(nBlocos).size() * st.iterations(),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reading alone.
void leitura(benchmark::State& st, Ambiente*, int nBlocos) {
    const QStringList& linhas = relatorio(nBlocos);
    for (auto _ : st) benchmark::DoNotOptimize(debitos::LeRelatorioDebitos(linhas).Parcelas());
}

// The same duplicatas and instalments inserted directly, one statement per
// row, after the one read every import must make: that the duplicata's code
// is free, so that a file run twice is refused with its reason.
void insereBruto(db::Connection& c, const Ambiente& a, int nBlocos) {
    const QString sqlCodigoLivre =
            QStringLiteral("SELECT 1 FROM finDuplicata WHERE cdDuplicata = :cd");
    const QString sqlDuplicata =
            QStringLiteral("INSERT INTO finDuplicata (cdDuplicata, dtRegistro, dtEmissao, "
                           "idPessoa, idLoja, dsObservacao, idUsuario) "
                           "VALUES (:cd, ivelo_now(), :em, (SELECT idPessoa FROM tbgPessoa WHERE "
                           "cdPessoa = :cp), :l, :obs, :u) RETURNING idDuplicata");
    const QString sqlFatura =
            QStringLiteral("INSERT INTO tbgFatura (idDuplicata, idFormaPagamento, cdReferencia, "
                           "dtVencimento, vlFatura, idLojaLanca, flExcluida, dtRegistro) "
                           "VALUES (:d, :f, :ref, :venc, :vl, :l, 0, ivelo_now())");
    const QDateTime emissao(QDate(2024, 1, 5), QTime(0, 0));
    // A plain load into a new server's ledger must bring its statistics up
    // to date as it grows too, or its foreign-key checks read the whole ledger.
    db::GrowthStatistics estatisticas(c,
                                      {QStringLiteral("finDuplicata"), QStringLiteral("tbgFatura"),
                                       QStringLiteral("tbgImportacaoChave")});
    for (int b = 0; b < nBlocos; ++b) {
        db::Params pd;
        pd.ParamByName(QStringLiteral("cd")).Value = 1000001 + b * 10;
        pd.ParamByName(QStringLiteral("em")).Value = emissao;
        pd.ParamByName(QStringLiteral("cp")).Value = (1 + b % kClientes) * 10;
        pd.ParamByName(QStringLiteral("l")).Value = a.parametros.idLoja;
        pd.ParamByName(QStringLiteral("obs")).Value = debitos::ObservacaoImportacao;
        pd.ParamByName(QStringLiteral("u")).Value = a.parametros.idUsuario;
        db::Params pc;
        pc.ParamByName(QStringLiteral("cd")).Value = 1000001 + b * 10;
        if (c.execute(sqlCodigoLivre, pc).rowCount() > 0) qFatal("duplicata code already taken");
        const QVariant id = c.execute(sqlDuplicata, pd).cell(0, 0);
        for (int p = 1; p <= 4; ++p) {
            db::Params pf;
            pf.ParamByName(QStringLiteral("d")).Value = id;
            pf.ParamByName(QStringLiteral("f")).Value = a.parametros.idFormaPagamento;
            pf.ParamByName(QStringLiteral("ref")).Value = QStringLiteral("%1/4").arg(p);
            pf.ParamByName(QStringLiteral("venc")).Value =
                    QDateTime(QDate(2024, p + 1, 5), QTime(0, 0));
            pf.ParamByName(QStringLiteral("vl")).Value = QStringLiteral("100.0000");
            pf.ParamByName(QStringLiteral("l")).Value = a.parametros.idLoja;
            c.execute(sqlFatura, pf);
        }
        estatisticas.written(5);
    }
}

void insercaoBruta(benchmark::State& st, Ambiente* a, int nBlocos) {
    a->ativa();
    db::Connection& c = *DM->ADOConnection1;
    for (auto _ : st) {
        st.PauseTiming();
        primeiroDia(c);
        st.ResumeTiming();
        db::TransactionGuard tx(c);
        insereBruto(c, *a, nBlocos);
        tx.Rollback();
    }
    st.counters["por_linha"] =
            benchmark::Counter(relatorio(nBlocos).size() * st.iterations(),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const QList<int>& tamanhos() {
    static const QList<int> t = bench::Tamanhos("IVELO_BENCH_LINHAS", {100000});
    return t;
}

std::string importacaoDe(int linhas) {
    return "importacao_relatorio_" + std::to_string(linhas) + "_linhas";
}
std::string brutaDe(int linhas) { return "insercao_bruta_" + std::to_string(linhas) + "_linhas"; }

void registra(Ambiente* a) {
    const std::string n = a->nome.toStdString() + "/";
    for (const int linhas : tamanhos()) {
        const int b = blocos(linhas);
        // Short reports run several times, so a busy moment of the machine
        // weighs less; long ones once.
        const int vezes = std::max(1, 10000 / linhas);
        benchmark::RegisterBenchmark((n + importacaoDe(linhas)).c_str(), importacao, a, b)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(vezes)
                ->UseRealTime();
        benchmark::RegisterBenchmark((n + brutaDe(linhas)).c_str(), insercaoBruta, a, b)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(vezes)
                ->UseRealTime();
        benchmark::RegisterBenchmark(
                (n + "so_leitura_" + std::to_string(linhas) + "_linhas").c_str(), leitura, a, b)
                ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<bench::Par> pares;
    for (const int linhas : tamanhos()) pares.push_back({importacaoDe(linhas), brutaDe(linhas)});
    return bench::Executa<Ambiente>(
            argc, argv, QStringLiteral("ivelo_bench_recebiveis"),
            [](Ambiente& a) { povoa(a.c(), a); }, registra, pares);
}
