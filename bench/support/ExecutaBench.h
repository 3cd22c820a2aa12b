#pragma once

// The run every database benchmark shares: a private settings and data folder,
// the embedded engine always, PostgreSQL when the test server is given
// (IVELO_TEST_PGPORT), a fresh database there, and the global connection
// closed before the program ends.
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace bench {

// prepara(name, server, database) builds an environment; registra(env) adds
// its benchmarks. The environment type needs ativa().
template <class Prepara, class Registra>
int Executa(int argc, char** argv, const QString& bancoPostgres, Prepara prepara, Registra registra) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("IVELO_PROBEADDRESS", "");
    qputenv("IVELO_PUBLICSERVERHOST", "");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    using Ambiente = typename decltype(prepara(QString(), QString(), QString()))::element_type;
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
