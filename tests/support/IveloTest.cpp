#include "IveloTest.h"

void IveloTest::SetUp() {
    settings = novoBanco();
    dialogs = std::make_unique<ScriptedResponder>();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    local = std::make_unique<TLocal>();
    Local = local.get();
    Local->Servidor = TestDatabase::servidorFor(settings);
    Local->DataBase =
            settings.database.isEmpty() ? QStringLiteral("dbComercial") : settings.database;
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

int IveloTest::contaLinhas(const QString& tabela) {
    // Table names here are the tests' own constants.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
}

void IveloTest::logaCom(const QList<int>& codigos, const QString& nome) {
    const int u = scalar(QStringLiteral(
                                 "INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"),
                         {{QStringLiteral("n"), nome}})
                          .toInt();
    exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
         {{QStringLiteral("id"), u}, {QStringLiteral("l"), QStringLiteral("teste%1").arg(u)}});
    concedeNoGrupo(u, codigos, QStringLiteral("GRUPO %1").arg(u));
    Local->idUsuario = u;
    Local->Nome = nome;
    Local->SelecionaOperacoes();
}

void IveloTest::concede(int idUsuario, const QList<int>& codigos) {
    concedeNoGrupo(idUsuario, codigos,
                   QStringLiteral("GRUPO %1 %2")
                           .arg(idUsuario)
                           .arg(contaLinhas(QStringLiteral("segGrupo"))));
}

void IveloTest::concedeNoGrupo(int idUsuario, const QList<int>& codigos, const QString& grupo) {
    const int g =
            scalar(QStringLiteral("INSERT INTO segGrupo (nmGrupo) VALUES (:n) RETURNING idGrupo"),
                   {{QStringLiteral("n"), grupo}})
                    .toInt();
    for (int c : codigos) {
        QVariant idOp =
                scalar(QStringLiteral("SELECT idOperacao FROM segOperacao WHERE cdOperacao = :c"),
                       {{QStringLiteral("c"), c}});
        if (idOp.isNull())
            idOp = scalar(QStringLiteral("INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES "
                                         "(:c, 'teste') RETURNING idOperacao"),
                          {{QStringLiteral("c"), c}});
        exec(QStringLiteral("INSERT INTO segOperacaoGrupo (idOperacao, idGrupo) VALUES (:o, :g)"),
             {{QStringLiteral("o"), idOp}, {QStringLiteral("g"), g}});
    }
    exec(QStringLiteral("INSERT INTO segUsuarioGrupo (idPessoa, idGrupo) VALUES (:u, :g)"),
         {{QStringLiteral("u"), idUsuario}, {QStringLiteral("g"), g}});
}
