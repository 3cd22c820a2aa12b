#pragma once

// The run every database benchmark shares: a private settings and data folder,
// the embedded engine always, PostgreSQL when the test server is given
// (IVELO_TEST_PGPORT), a fresh database there, and the global connection
// closed before the program ends.
#include "core/DM.h"
#include "core/Local.h"
#include "database/Migrations.h"
#include "database/Procedures.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace bench {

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
int Executa(int argc, char** argv, const QString& bancoPostgres, Povoa povoa, Registra registra) {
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
        return a;
    };
    std::vector<std::unique_ptr<Ambiente>> ambientes;
    ambientes.push_back(prepara(QStringLiteral("sqlite"), dir.filePath(QStringLiteral("bench.sqlite")), QString()));
    if (!qEnvironmentVariableIsEmpty("IVELO_TEST_PGPORT")) {
        const QString host = qEnvironmentVariable("IVELO_TEST_PGHOST", QStringLiteral("127.0.0.1"));
        const QString porta = qEnvironmentVariable("IVELO_TEST_PGPORT");
        qputenv("IVELO_DATABASEUSER", qEnvironmentVariable("IVELO_TEST_PGUSER", QStringLiteral("postgres")).toUtf8());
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
        ambientes.push_back(prepara(QStringLiteral("postgres"), host + QLatin1Char(',') + porta, bancoPostgres));
    }
    for (auto& a : ambientes) registra(a.get());
    benchmark::RunSpecifiedBenchmarks();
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
