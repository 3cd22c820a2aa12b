#pragma once
#include "ScriptedResponder.h"
#include "TestDatabase.h"
#include "core/DM.h"
#include "core/Local.h"

#include <gtest/gtest.h>
#include <memory>

// A test with the program's globals (DM, Local) on a fresh database, a scripted
// dialog responder and a logged-in-looking user (idUsuario 1, shop 1).
class IveloTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The database the test runs on: a migrated copy of the template by default.
    virtual db::ConnectionSettings novoBanco() { return TestDatabase::create(); }

    db::Connection& conn() { return *DM->ADOConnection1; }
    // Fixes the server clock of the test connection.
    void setClock(const QDateTime& when) { conn().setClock(when); }
    // Runs SQL with named values on the test connection.
    qint64 exec(const QString& sql, Binds values = {});
    QVariant scalar(const QString& sql, Binds values = {});
    // Rows of one of the tests' tables.
    int contaLinhas(const QString& tabela);
    // Logs a new user in holding exactly these operation codes (one group of its own).
    void logaCom(const QList<int>& codigos, const QString& nome = QStringLiteral("USUARIO TESTE"));
    // Gives an existing user these operation codes (one group of their own),
    // as the database's own checks read them.
    void concede(int idUsuario, const QList<int>& codigos);
    void concedeNoGrupo(int idUsuario, const QList<int>& codigos, const QString& grupo);

    db::ConnectionSettings settings;
    std::unique_ptr<ScriptedResponder> dialogs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TLocal> local;
};
