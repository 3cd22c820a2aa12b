#include "IveloTest.h"

void IveloTest::SetUp() {
    settings = TestDatabase::create();
    dialogs = std::make_unique<ScriptedResponder>();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    local = std::make_unique<TLocal>();
    Local = local.get();
    Local->Servidor = TestDatabase::servidorFor(settings);
    Local->DataBase = settings.database.isEmpty() ? QStringLiteral("dbComercial") : settings.database;
    Local->PausaInicialReconexaoMs = 20;
    Local->PausaMaximaReconexaoMs = 100;
    QString erro;
    ASSERT_TRUE(Local->ConectaBD(erro)) << erro.toStdString();
    Local->idUsuario = 1;
    Local->idLoja = 1;
    Local->nmLogin = QStringLiteral("teste");
}

void IveloTest::TearDown() {
    if (dialogs) dialogs->verifyConsumed();
    Local = nullptr;
    local.reset();
    DM = nullptr;
    dm.reset();
    dialogs.reset();
    TestDatabase::drop(settings);
}

qint64 IveloTest::exec(const QString& sql, Binds values) {
    db::Params p;
    for (const auto& [k, v] : values) p.ParamByName(k).Value = v;
    return conn().ExecSQL(sql, p);
}

QVariant IveloTest::scalar(const QString& sql, Binds values) {
    db::Params p;
    for (const auto& [k, v] : values) p.ParamByName(k).Value = v;
    return conn().scalar(sql, p);
}
