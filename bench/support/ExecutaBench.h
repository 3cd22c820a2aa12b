#pragma once

// The run every database benchmark shares: a private settings and data folder,
// the embedded engine always, PostgreSQL when the test server is given
// (IVELO_TEST_PGPORT), a fresh database there, and the global connection
// closed before the program ends. Every benchmark runs in rounds
// (IVELO_BENCH_RODADAS, 3 unless set): each round runs the program's work and
// its raw reference one after the other, so a busy moment of a shared machine
// falls on both sides of a pair; the table gives the medians of the rounds and
// the machine's load average before and after.
#include "core/DM.h"
#include "core/Local.h"
#include "database/Migrations.h"
#include "database/Procedures.h"
#include "database/UsuarioConectado.h"
#include "platform/db/Connection.h"
#include "platform/os/FusoHorario.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double Mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The console's report, and the time of every run kept to print the ratios:
// each round's in `rodadas`, their median in `ms`.
class Coletor : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::map<std::string, std::vector<double>> rodadas;
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                std::vector<double>& v = rodadas[r.run_name.function_name];
                v.push_back(r.GetAdjustedRealTime() * 1000.0 /
                            benchmark::GetTimeUnitMultiplier(r.time_unit));
                ms[r.run_name.function_name] = Mediana(v);
            }
    }
};

// How many rounds each benchmark runs (IVELO_BENCH_RODADAS, 3 unless set).
inline int Rodadas() {
    const int n = qEnvironmentVariableIntValue("IVELO_BENCH_RODADAS");
    return qEnvironmentVariableIsSet("IVELO_BENCH_RODADAS") && n > 0 ? n : 3;
}

// The machine's load average over the last minute, as the kernel gives it
// ("?" where it does not): the figures of a shared machine are read with it.
inline QByteArray CargaDaMaquina() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return f.readLine().split(' ').value(0, "?");
}

// A benchmark of the program's work and the one of the same work done raw:
// the names they were registered with after "<engine>/".
struct Par {
    std::string programa;
    std::string bruto;
};

// One line per engine and pair: the median times of the rounds, the median
// of the rounds' ratios and their range.
inline void ImprimeRazoes(const Coletor& c, const std::vector<std::string>& motores,
                          const std::vector<Par>& pares) {
    if (pares.empty()) return;
    std::printf("\n%-9s %-36s %12s %12s %7s %6s %13s\n", "engine", "work", "program ms", "raw ms",
                "ratio", "rounds", "ratio range");
    for (const std::string& m : motores) {
        for (const Par& p : pares) {
            const auto a = c.rodadas.find(m + "/" + p.programa),
                       b = c.rodadas.find(m + "/" + p.bruto);
            if (a == c.rodadas.end() || b == c.rodadas.end()) continue;
            std::vector<double> razoes;
            for (size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i)
                if (b->second[i] > 0) razoes.push_back(a->second[i] / b->second[i]);
            if (razoes.empty()) continue;
            const auto [menor, maior] = std::minmax_element(razoes.begin(), razoes.end());
            std::printf("%-9s %-36s %12.1f %12.1f %7.2f %6zu %6.2f-%-6.2f\n", m.c_str(),
                        p.programa.c_str(), Mediana(a->second), Mediana(b->second), Mediana(razoes),
                        razoes.size(), *menor, *maior);
        }
    }
    std::fflush(stdout);
}

// The sizes a benchmark runs at: the variable's comma-separated counts
// (IVELO_BENCH_LINHAS=1000,10000), or the default when it is not set.
inline QList<int> Tamanhos(const char* variavel, const QList<int>& padrao) {
    if (!qEnvironmentVariableIsSet(variavel)) return padrao;
    QList<int> t;
    for (const QString& v : qEnvironmentVariable(variavel).split(QLatin1Char(',')))
        if (const int n = v.trimmed().toInt(); n > 0) t << n;
    if (t.isEmpty()) qFatal("%s: no count from 1 up", variavel);
    return t;
}

// What every environment holds: its own data module and session, made the
// global ones by ativa() so that forms and services run against it.
struct AmbienteBase {
    QString nome;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TLocal> local;

    void ativa() {
        DM = dm.get();
        Local = local.get();
    }
    db::Connection& c() { return *DM->ADOConnection1; }
};

// Connects a (left active) to the database and brings its schema to the latest version.
inline void Conecta(AmbienteBase& a, const QString& servidor, const QString& database) {
    a.dm = std::make_unique<TDM>();
    a.local = std::make_unique<TLocal>();
    a.ativa();
    Local->Servidor = servidor;
    Local->DataBase = database;
    QString erro;
    if (!Local->ConectaBD(erro)) qFatal("no database: %s", qPrintable(erro));
    database::registerAllProcedures();
    database::migrate(a.c());
}

// Ambiente derives from AmbienteBase; povoa(Ambiente&) fills a connected
// environment; registra(Ambiente*) adds its benchmarks.
template <class Ambiente, class Povoa, class Registra>
int Executa(int argc, char** argv, const QString& bancoPostgres, Povoa povoa, Registra registra,
            const std::vector<Par>& pares = {}) {
    // As the program does at start.
    os::FixaFusoHorarioDoSistema();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("IVELO_PROBEADDRESS", "");
    qputenv("IVELO_PUBLICSERVERHOST", "");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    auto prepara = [&povoa](const QString& nome, const QString& servidor, const QString& database) {
        auto a = std::make_unique<Ambiente>();
        a->nome = nome;
        Conecta(*a, servidor, database);
        povoa(*a);
        // As a login does: the session names its user for the audit triggers
        // of both sides.
        if (!Local->nmLogin.isEmpty()) database::DefineUsuarioConectado(a->c(), Local->nmLogin);
        return a;
    };
    std::vector<std::unique_ptr<Ambiente>> ambientes;
    ambientes.push_back(prepara(QStringLiteral("sqlite"),
                                dir.filePath(QStringLiteral("bench.sqlite")), QString()));
    if (!qEnvironmentVariableIsEmpty("IVELO_TEST_PGPORT")) {
        const QString host = qEnvironmentVariable("IVELO_TEST_PGHOST", QStringLiteral("127.0.0.1"));
        const QString porta = qEnvironmentVariable("IVELO_TEST_PGPORT");
        qputenv("IVELO_DATABASEUSER",
                qEnvironmentVariable("IVELO_TEST_PGUSER", QStringLiteral("postgres")).toUtf8());
        db::Connection admin;
        db::ConnectionSettings s;
        s.engine = db::Engine::Postgres;
        s.host = host;
        s.port = porta.toInt();
        s.user = qEnvironmentVariable("IVELO_TEST_PGUSER", QStringLiteral("postgres"));
        s.database = QStringLiteral("postgres");
        admin.setSettings(s);
        admin.Open();
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(bancoPostgres));
        admin.ExecSQL(QStringLiteral("CREATE DATABASE %1").arg(bancoPostgres));
        ambientes.push_back(prepara(QStringLiteral("postgres"), host + QLatin1Char(',') + porta,
                                    bancoPostgres));
    }
    for (int r = 0; r < Rodadas(); ++r)
        for (auto& a : ambientes) registra(a.get());
    const QByteArray cargaAntes = CargaDaMaquina();
    Coletor coletor;
    benchmark::RunSpecifiedBenchmarks(&coletor);
    std::vector<std::string> motores;
    for (auto& a : ambientes) motores.push_back(a->nome.toStdString());
    ImprimeRazoes(coletor, motores, pares);
    std::printf("load average (1 min): %s before, %s after, on %d cores\n", cargaAntes.constData(),
                CargaDaMaquina().constData(), QThread::idealThreadCount());
    std::fflush(stdout);
    benchmark::Shutdown();
    for (auto& a : ambientes) {
        a->ativa();
        DM->ADOConnection1->Close();
    }
    Local = nullptr;
    DM = nullptr;
    return 0;
}

} // namespace bench
