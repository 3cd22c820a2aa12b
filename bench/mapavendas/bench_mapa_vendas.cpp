// The sales map over a generated chain of 300 stores: the four queries for
// one month and for one year, and the month's workbook, on a history of
// 100,000 sales and on one of 1,000,000 (IVELO_BENCH_VENDAS, a comma list,
// sets the sizes). Sales come at the same pace in both (about 274 a day), so
// the larger history is ten times longer and the month and the year read the
// same sales: their times should not grow with the history. Every sale has
// one or two payment lines; one sale in 50 brings a duplicata of three
// instalments counted in the map. Ends with each work's growth from the
// smallest history to the largest, and the query plans of the one-month map
// on the largest history.
// SQLite always; PostgreSQL when IVELO_TEST_PGHOST/PGPORT/PGUSER name a server
// (its databases with random_page_cost 1.1, as on solid-state disks).
#include "bench/support/ExecutaBench.h"
#include "core/DM.h"
#include "core/Local.h"
#include "reports/mapavendas/PlanilhaMapaVendas.h"
#include "reports/mapavendas/SqlMapaVendas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The ids of stores, units and sellers are worked out below as the smallest id plus an offset up
// to this count, so it also sets how many rows each of those tables gets.
constexpr int kLojas = 300;
// At 274 a day, 100,000 sales reach back 364 days from the last one, which is exactly 1 January
// 2025, so the smaller default history just fills the year that is queried.
constexpr int kVendasPorDia = 274;
// The history ends here whatever its length.
const QDate kUltimoDia(2025, 12, 31);

// One generated database with its two filters. povoa reads vendas to know how many sales to write
// and fills mes and ano, so vendas must be set before it runs.
struct Ambiente : bench::AmbienteBase {
    int vendas = 0;
    mapavendas::TFiltroMapa mes, ano;
};

// The directory is created at the first call and removed with its contents when the program's
// statics are destroyed, so the saved workbook lasts through all iterations.
QTemporaryDir& pasta() {
    static QTemporaryDir d;
    return d;
}

// Opens a statement with a table n whose column i counts from 1 to n. The caller appends an INSERT
// that selects FROM n, so one statement writes the whole series without a round trip per row.
QString serie(int n) {
    return u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "_s.arg(
            n);
}

// Fills an empty schema in order of dependence: user, regions, stores, units, sellers, payment
// forms, then sales and what hangs from them. Later steps compute ids from the smallest id of an
// earlier one, which holds because each table is filled in one go with ids that run without gaps.
void povoa(Ambiente& a) {
    db::Connection& c = a.c();
    const db::Dialect& d = c.dialect();
    const int usuario =
            c.scalar(u"INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa"_s)
                    .toInt();
    c.ExecSQL(u"INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')"_s.arg(usuario));
    // abre and imprimePlano pass this id to Prepara, so it has to name the user created here.
    Local->idUsuario = usuario;
    c.ExecSQL(
            serie(10) +
            u"INSERT INTO tbgRegiao (nmRegiao) SELECT 'REGIAO ' || CAST(i AS VARCHAR(10)) FROM n"_s);
    const int regiao = c.scalar(u"SELECT MIN(idRegiao) FROM tbgRegiao"_s).toInt();
    // Store i goes to region regiao + i % 10, which puts 30 stores in each of the ten regions. In
    // these texts the space after the modulus sign matters: QString::arg would take a percent sign
    // directly followed by a digit as a place marker.
    c.ExecSQL(
            serie(kLojas) +
            u"INSERT INTO tbgLoja (cdLoja, nmLoja, idRegiao) SELECT i, 'LOJA ' || CAST(i AS VARCHAR(10)), %1 + i % 10 FROM n"_s
                    .arg(regiao));
    // One row per store ties the user to it, so this must follow the insert of the stores.
    c.ExecSQL(u"INSERT INTO segUsuarioLoja (idPessoa, idLoja) SELECT %1, idLoja FROM tbgLoja"_s.arg(
            usuario));
    c.ExecSQL(
            u"INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) SELECT cdLoja, 'UNIDADE ' || nmLoja, idLoja FROM tbgLoja"_s);
    const int loja = c.scalar(u"SELECT MIN(idLoja) FROM tbgLoja"_s).toInt();
    const int unidade = c.scalar(u"SELECT MIN(idUnidade) FROM tbgUnidade"_s).toInt();
    // Two sellers per store; the second of each pair sells at home.
    c.ExecSQL(u"INSERT INTO tbgFuncao (idFuncao, nmFuncao) VALUES (16, 'VENDEDOR DOMICILIAR')"_s);
    c.ExecSQL(
            serie(2 * kLojas) +
            u"INSERT INTO tbgPessoa (nmPessoa) SELECT 'VENDEDOR ' || CAST(i AS VARCHAR(10)) FROM n"_s);
    // The sellers' ids start here. Seller vendedor + k belongs to store loja + k / 2 by integer
    // division, so offsets 8 and 9 both fall in store loja + 4.
    const int vendedor =
            c.scalar(u"SELECT MIN(idPessoa) FROM tbgPessoa WHERE nmPessoa LIKE 'VENDEDOR %'"_s)
                    .toInt();
    c.ExecSQL(
            u"INSERT INTO segUsuario (idPessoa, nmLogin, idFuncao, idLoja) SELECT idPessoa, 'v' || "
            u"CAST(idPessoa AS VARCHAR(10)), "
            "CASE WHEN idPessoa % 2 = 0 THEN 16 END, %1 + (idPessoa - %2) / 2 FROM tbgPessoa WHERE nmPessoa LIKE 'VENDEDOR %'"_s
                    .arg(loja)
                    .arg(vendedor));
    // The ids are given rather than generated because the payment and instalment inserts below
    // write them as literals. A form added to those CASE lists must be added here too.
    c.ExecSQL(u"INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, idTipoVenda, "
              u"idTipoForma, flContabilizaCaixa) VALUES "
              "(1, 'DINHEIRO', 1, 1, 1), (2, 'CARTAO', 2, 3, 1), (100, 'FINANCIAMENTO', 3, 16, 1), "
              "(101, 'ENTRADA', 1, 1, 1), "
              "(117, 'BOLETO', 3, 5, 1), (143, 'CREDIARIO', 3, 3, 1), (160, 'VALE', 1, 9, 0)"_s);

    // Sale i is dated (n - i) / 274 whole days before the last day. The newest sale, i = n, falls
    // on the last day itself, and a longer history only adds older days, leaving the recent ones
    // as they are.
    const int n = a.vendas;
    const QString dia = d.addDays(u"'%1 10:00:00'"_s.arg(kUltimoDia.toString(u"yyyy-MM-dd"_s)),
                                  u"-((%1 - i) / %2)"_s.arg(n).arg(kVendasPorDia));
    // Status: one sale in 20 cancelled, one in 50 with an agreement; one in
    // 10 not invoiced; one in 5 in a unit; one in 4 with a home seller.
    c.ExecSQL(serie(n) +
              u"INSERT INTO tbgVenda (cdVenda, idLoja, idUnidade, idPessoa, idStatusFinanceiro, "
              u"idStatusAdimplencia, dtVenda, "
              "dtRegistro, dtFaturamento, idVendedor, idConsultor) "
              "SELECT i, %1 + i % %2, CASE WHEN i % 5 = 0 THEN %3 + i % %2 END, %4, "
              "CASE WHEN i % 20 = 0 THEN 3 WHEN i % 50 = 1 THEN 2 ELSE 1 END, 1, %5, %5, "
              "CASE WHEN i % 10 <> 0 THEN %5 END, %6 + 2 * (i % %2), "
              "CASE WHEN i % 4 = 0 THEN %6 + 2 * (i % %2) + 1 END FROM n"_s.arg(loja)
                      .arg(kLojas)
                      .arg(unidade)
                      .arg(usuario)
                      .arg(dia)
                      .arg(vendedor));
    // Every sale one line; every other one a second (the down payment).
    c.ExecSQL(
            u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, vlParcela, "
            u"dtRegistro) "
            "SELECT idVenda, CASE (cdVenda % 6) WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 117 WHEN 3 "
            "THEN 100 WHEN 4 THEN 143 ELSE 160 END, "
            "CASE WHEN cdVenda % 6 = 0 THEN 1 ELSE 1 + cdVenda % 10 END, 10 + cdVenda % 90, dtVenda FROM tbgVenda"_s);
    // Even sale codes leave remainders 0, 2 or 4 when divided by 6, so this second line joins a
    // first line of form 1, 117 or 143 and none of the others.
    c.ExecSQL(u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, "
              u"vlParcela, dtRegistro) "
              "SELECT idVenda, 101, 1, 50, dtVenda FROM tbgVenda WHERE cdVenda % 2 = 0"_s);
    // Codes that divide by 50 also divide by 10 and by 5, so these sales have no invoice date and
    // do have a unit. Every second one, such as 100, also divides by 20 and hands its status 3 to
    // the duplicata.
    c.ExecSQL(u"INSERT INTO finDuplicata (cdDuplicata, idPessoa, idLoja, idUnidade, idVendedor, "
              u"idStatusFinanceiro, idStatusAdimplencia, "
              "dtEmissao, dtRegistro, flMapaVendas) SELECT cdVenda, idPessoa, idLoja, idUnidade, "
              "idVendedor, idStatusFinanceiro, 1, "
              "dtVenda, dtVenda, 1 FROM tbgVenda WHERE cdVenda % 50 = 0"_s);
    // Each pass writes one instalment for every duplicata, referenced 1/3, 2/3 and 3/3 and due 30,
    // 60 and 90 days after issue. 100,000 sales give 2,000 duplicatas and so 6,000 instalments.
    for (int p = 1; p <= 3; ++p)
        c.ExecSQL(u"INSERT INTO tbgFatura (idDuplicata, cdReferencia, dtVencimento, vlFatura, "
                  u"idFormaPagamento, flExcluida) "
                  "SELECT idDuplicata, '%1/3', %2, 100, 117, 0 FROM finDuplicata"_s.arg(p)
                          .arg(d.addDays(u"dtEmissao"_s, 30 * p)));
    // What a server in use knows of its tables.
    c.ExecSQL(u"ANALYZE"_s);

    // Both filters list all the stores and differ in the period alone. December holds 31 x 274 =
    // 8,494 sales in either default history; the year holds 100,000 in the smaller and 100,010 in
    // the larger.
    mapavendas::TFiltroMapa f;
    for (int l = 0; l < kLojas; ++l) f.Lojas << loja + l;
    a.mes = f;
    a.mes.Periodo = {QDate(kUltimoDia.year(), kUltimoDia.month(), 1), kUltimoDia};
    a.ano = f;
    a.ano.Periodo = {QDate(kUltimoDia.year(), 1, 1), kUltimoDia};
}

using Consulta = QString (*)(const db::Dialect&, const mapavendas::TFiltroMapa&);

// nome does double duty: registra builds the benchmark's name from it and main builds the same
// text again to look the time up, so each must be unique.
struct Trabalho {
    const char* nome;
    Consulta sql;
};
// The order here is the order of the runs and of the rows in the growth table. A query added here
// is registered and compared without further changes.
const Trabalho kConsultas[] = {{"relatorio", mapavendas::SqlRelatorio},
                               {"resumo", mapavendas::SqlResumo},
                               {"geral", mapavendas::SqlGeral},
                               {"resumo_pagamento", mapavendas::SqlResumoPagamento}};

// Builds the text for the dialect of the connection that is active now, so the caller must have
// called ativa on its environment first. Returns the number of rows, which consulta uses as proof
// that the query found something.
int abre(db::Query& q, Consulta sql, const mapavendas::TFiltroMapa& f) {
    mapavendas::Prepara(q, sql(DM->ADOConnection1->dialect(), f), f, Local->idUsuario);
    q.Open();
    return q.RecordCount();
}

void consulta(benchmark::State& st, Ambiente* a, Consulta sql, bool ano) {
    a->ativa();
    int linhas = 0;
    for (auto _ : st) {
        // The query object is made inside the loop, so each iteration pays for building the text,
        // preparing, opening and releasing it, as a fresh request would.
        db::Query q(DM->ADOConnection1);
        linhas = abre(q, sql, ano ? a->ano : a->mes);
    }
    // An empty result would give a fine time that means nothing, so it is reported as an error
    // instead.
    if (linhas == 0) st.SkipWithError("no rows");
    st.counters["linhas"] = linhas;
}

void planilha(benchmark::State& st, Ambiente* a) {
    a->ativa();
    // The four queries are opened once, before the timed loop, so the measure covers building and
    // saving the workbook and not the database's work. They must stay open until the loop ends,
    // since the data sources read from them.
    db::Query relatorio(DM->ADOConnection1), resumo(DM->ADOConnection1), geral(DM->ADOConnection1),
            pagamento(DM->ADOConnection1);
    abre(relatorio, mapavendas::SqlRelatorio, a->mes);
    abre(resumo, mapavendas::SqlResumo, a->mes);
    abre(geral, mapavendas::SqlGeral, a->mes);
    abre(pagamento, mapavendas::SqlResumoPagamento, a->mes);
    const mapavendas::TTextosMapa textos{u"LOJA"_s, u"TODAS AS LOJAS"_s, u"TODAS AS UNIDADES"_s,
                                         a->mes.Periodo};
    for (auto _ : st) {
        const excel::Workbook wb = mapavendas::Planilha(
                report::QueryDataSource(relatorio), report::QueryDataSource(resumo),
                report::QueryDataSource(geral), report::QueryDataSource(pagamento), textos);
        // Saving is part of the measured work, and each iteration writes over the same file.
        wb.save(pasta().filePath(u"MapaDeVendas.xlsx"_s));
    }
}

// Names come out as "sqlite-100000/relatorio_mes". The benchmarks keep the bare pointer, so the
// environment must live until they have run. Real time is used because PostgreSQL works in another
// process, whose effort this process's CPU time would miss.
void registra(Ambiente* a) {
    const std::string n = a->nome.toStdString();
    for (const Trabalho& t : kConsultas) {
        benchmark::RegisterBenchmark((n + "/" + t.nome + "_mes").c_str(), consulta, a, t.sql, false)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark((n + "/" + t.nome + "_ano").c_str(), consulta, a, t.sql, true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RegisterBenchmark((n + "/planilha_mes").c_str(), planilha, a)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

// The engine's plan of one query, as its own tool prints it.
void imprimePlano(Ambiente* a, const char* titulo, Consulta sql) {
    a->ativa();
    db::Query q(DM->ADOConnection1);
    const db::Dialect& d = DM->ADOConnection1->dialect();
    // The prefix goes in front of the same text that consulta runs, and Prepara gets the same
    // filter, so the plan shown is for the measured query. Plain EXPLAIN plans the query without
    // running it.
    mapavendas::Prepara(
            q, (d.isPostgres() ? u"EXPLAIN "_s : u"EXPLAIN QUERY PLAN "_s) + sql(d, a->mes), a->mes,
            Local->idUsuario);
    q.Open();
    std::printf("\n%s, %s, %d sales, one month:\n", qPrintable(a->nome), titulo, a->vendas);
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList partes;
        // SQLite describes each step in its fourth column, index 3, after three numeric ones;
        // PostgreSQL gives its text from the first column on.
        for (int i = 0; i < q.FieldCount(); ++i)
            if (!d.isPostgres() && i < 3)
                continue; // SQLite's ids and parents
            else
                partes << q.Fields(i).AsString();
        std::printf("  %s\n", qPrintable(partes.join(u' ')));
    }
}

} // namespace

int main(int argc, char** argv) {
    // As the program does at start.
    os::FixaFusoHorarioDoSistema();
    // Qt needs no display this way, and a platform already chosen in the environment is kept. It
    // has to be set before QApplication is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QList<int> tamanhos;
    // Entries that are not positive numbers are dropped, so "100000,x,1000000" gives two sizes.
    // The default applies when the variable is unset; set but empty, it leaves no size and the
    // program stops below. Sizes belong in ascending order, since the first and the last are later
    // taken as smallest and largest.
    for (const QString& t :
         qEnvironmentVariable("IVELO_BENCH_VENDAS", u"100000,1000000"_s).split(u','))
        if (const int v = t.trimmed().toInt(); v > 0) tamanhos << v;
    if (tamanhos.isEmpty()) qFatal("IVELO_BENCH_VENDAS: no size");
    // Declared ahead of the environments so that it is destroyed after them: the SQLite files live
    // in it.
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(u"data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(u"config"_s).toUtf8());
    qputenv("IVELO_PROBEADDRESS", "");
    qputenv("IVELO_PUBLICSERVERHOST", "");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Held by pointer so that an environment keeps its address when the vector grows; the
    // registered benchmarks point to it.
    std::vector<std::unique_ptr<Ambiente>> ambientes;
    // For SQLite, servidor is the path of the file and banco is empty; for PostgreSQL they are
    // "host,port" and the database's name. The connection comes before povoa, which writes through
    // it, and the time printed covers povoa alone.
    const auto prepara = [&](const QString& motor, int vendas, const QString& servidor,
                             const QString& banco) {
        auto a = std::make_unique<Ambiente>();
        a->nome = u"%1-%2"_s.arg(motor).arg(vendas);
        a->vendas = vendas;
        bench::Conecta(*a, servidor, banco);
        QElapsedTimer t;
        t.start();
        povoa(*a);
        std::printf("%s: generated in %.1f s\n", qPrintable(a->nome), t.elapsed() / 1000.0);
        std::fflush(stdout);
        ambientes.push_back(std::move(a));
    };
    // The port alone decides whether PostgreSQL takes part; host and user have defaults.
    const bool postgres = !qEnvironmentVariableIsEmpty("IVELO_TEST_PGPORT");
    db::Connection admin;
    if (postgres) {
        qputenv("IVELO_DATABASEUSER",
                qEnvironmentVariable("IVELO_TEST_PGUSER", u"postgres"_s).toUtf8());
        db::ConnectionSettings s;
        s.engine = db::Engine::Postgres;
        s.host = qEnvironmentVariable("IVELO_TEST_PGHOST", u"127.0.0.1"_s);
        s.port = qEnvironmentVariable("IVELO_TEST_PGPORT").toInt();
        s.user = qEnvironmentVariable("IVELO_TEST_PGUSER", u"postgres"_s);
        // This connection stays on the maintenance database, because PostgreSQL can neither create
        // nor drop the database a session is connected to.
        s.database = u"postgres"_s;
        admin.setSettings(s);
        admin.Open();
    }
    for (int n : tamanhos) {
        prepara(u"sqlite"_s, n, dir.filePath(u"mapa_%1.sqlite"_s.arg(n)), QString());
        if (postgres) {
            const QString banco = u"ivelo_bench_mapa_%1"_s.arg(n);
            // A run that was cut short may have left its database behind. FORCE ends sessions
            // still on it, which would otherwise make the drop fail.
            admin.ExecSQL(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(banco));
            admin.ExecSQL(u"CREATE DATABASE %1"_s.arg(banco));
            // The cost of a random read on a server with solid-state disks: with
            // the default (4) the planner reads the whole sales table for the
            // subtotals of a month rather than look the month's sales up.
            admin.ExecSQL(u"ALTER DATABASE %1 SET random_page_cost = 1.1"_s.arg(banco));
            // A setting made with ALTER DATABASE reaches only sessions opened afterwards, so this
            // connection must come after it.
            prepara(u"postgres"_s, n,
                    admin.settings().host + u',' + QString::number(admin.settings().port), banco);
        }
    }
    for (auto& a : ambientes) registra(a.get());
    bench::Coletor coletor;
    benchmark::RunSpecifiedBenchmarks(&coletor);

    // Growth of every work from the smallest history to the largest.
    if (tamanhos.size() > 1) {
        const int menor = tamanhos.first(), maior = tamanhos.last();
        std::printf("\n%-9s %-26s %12s %12s %7s\n", "engine", "work",
                    qPrintable(u"%1 ms"_s.arg(menor)), qPrintable(u"%1 ms"_s.arg(maior)), "growth");
        // These must match the engine names given to prepara, because the lookup rebuilds the
        // benchmark's full name from them.
        for (const char* motor : {"sqlite", "postgres"}) {
            for (const Trabalho& t : kConsultas)
                for (const char* periodo : {"_mes", "_ano"}) {
                    const std::string trabalho = std::string(t.nome) + periodo;
                    const auto a = coletor.ms.find(std::string(motor) + "-" +
                                                   std::to_string(menor) + "/" + trabalho);
                    const auto b = coletor.ms.find(std::string(motor) + "-" +
                                                   std::to_string(maior) + "/" + trabalho);
                    // Works without a time for both sizes are left out, as happens to all the
                    // postgres rows when no server was named or to those a filter on the command
                    // line excluded.
                    if (a == coletor.ms.end() || b == coletor.ms.end()) continue;
                    // The last column is the large time over the small one: 10 ms against 12 ms
                    // prints 1.20, and close to 1 means the time does not follow the history. A
                    // zero small time prints 0 rather than dividing by it.
                    std::printf("%-9s %-26s %12.1f %12.1f %7.2f\n", motor, trabalho.c_str(),
                                a->second, b->second, a->second > 0 ? b->second / a->second : 0.0);
                }
            const auto a = coletor.ms.find(std::string(motor) + "-" + std::to_string(menor) +
                                           "/planilha_mes");
            const auto b = coletor.ms.find(std::string(motor) + "-" + std::to_string(maior) +
                                           "/planilha_mes");
            if (a != coletor.ms.end() && b != coletor.ms.end())
                std::printf("%-9s %-26s %12.1f %12.1f %7.2f\n", motor, "planilha_mes", a->second,
                            b->second, a->second > 0 ? b->second / a->second : 0.0);
        }
    }
    for (auto& a : ambientes)
        if (a->vendas == tamanhos.last())
            imprimePlano(a.get(), "Relatorio", mapavendas::SqlRelatorio);
    std::fflush(stdout);
    benchmark::Shutdown();

    // Each environment is made active first so that the connection closed is its own, and it is
    // closed before its database is dropped.
    for (auto& a : ambientes) {
        a->ativa();
        DM->ADOConnection1->Close();
        if (postgres && a->nome.startsWith(u"postgres"_s))
            admin.ExecSQL(
                    u"DROP DATABASE IF EXISTS ivelo_bench_mapa_%1 WITH (FORCE)"_s.arg(a->vendas));
    }
    // The globals are cleared while the environments still exist; these are destroyed when main
    // returns.
    Local = nullptr;
    DM = nullptr;
    return 0;
}
