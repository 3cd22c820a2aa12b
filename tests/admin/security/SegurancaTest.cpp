/*
 * Prepares the database rows and the menu that the security window tests work on. Each test starts
 * with an empty operation table, one shop and a bare widget registered as the main window. The row
 * builders insert straight through SQL and return the new key, so tests can chain them: a person
 * first, then the user row under the same key. Menu items hang on the widget and go away with it.
 */
#include "SegurancaTest.h"

void SegurancaTest::SetUp() {
    // The base set-up comes first, since the statements below already need the connection and
    // Local.
    FrameworkTest::SetUp();
    // Each test states the operations it needs.
    exec(QStringLiteral("DELETE FROM segOperacao"));
    lojaMatriz = criaLoja(QStringLiteral("LOJA MATRIZ"));
    janelaPrincipal = std::make_unique<QWidget>();
    Local->JanelaPrincipal = janelaPrincipal.get();
}

void SegurancaTest::TearDown() {
    // Local must let go of the widget before it is destroyed, or it would keep a dangling pointer.
    // The null check matters because GoogleTest runs TearDown even after a fatal failure in SetUp.
    if (Local) Local->JanelaPrincipal = nullptr;
    janelaPrincipal.reset();
    FrameworkTest::TearDown();
}

int SegurancaTest::criaLoja(const QString& nome, const QVariant& idRegiao,
                            const QVariant& idResponsavel) {
    return scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idRegiao, idResponsavel) "
                                 "VALUES (1, :n, :r, :u) RETURNING idLoja"),
                  {{QStringLiteral("n"), nome},
                   {QStringLiteral("r"), idRegiao},
                   {QStringLiteral("u"), idResponsavel}})
            .toInt();
}

int SegurancaTest::criaFuncao(const QString& nome) {
    return scalar(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES (:n) RETURNING idFuncao"),
                  {{QStringLiteral("n"), nome}})
            .toInt();
}

int SegurancaTest::criaPessoa(const QString& nome) {
    // The person, the natural person and the user row share this one key.
    const int id =
            scalar(QStringLiteral(
                           "INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"),
                   {{QStringLiteral("n"), nome}})
                    .toInt();
    exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa) VALUES (:p)"),
         {{QStringLiteral("p"), id}});
    return id;
}

int SegurancaTest::criaUsuarioPF(const QString& nome, const QString& login) {
    const int id = criaPessoa(nome);
    exec(QStringLiteral(
                 "INSERT INTO segUsuario (idPessoa, nmLogin, idLoja) VALUES (:p, :l, :loja)"),
         {{QStringLiteral("p"), id},
          {QStringLiteral("l"), login},
          {QStringLiteral("loja"), lojaMatriz}});
    return id;
}

// The statement has to name its parameter :k and return the keys in its first column.
QList<int> SegurancaTest::chaves(const QString& sql, int chave) {
    db::Params p;
    p.ParamByName(QStringLiteral("k")).Value = chave;
    const db::ResultSet r = conn().execute(sql, p);
    QList<int> out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toInt();
    return out;
}

QList<int> SegurancaTest::gruposDe(int idPessoa) {
    return chaves(
            QStringLiteral(
                    "SELECT idGrupo FROM segUsuarioGrupo WHERE idPessoa = :k ORDER BY idGrupo"),
            idPessoa);
}

QAction* SegurancaTest::itemDeMenu(int cdOperacao) {
    // The parent owns the action, so callers must not delete it or use it after TearDown.
    auto* a = new QAction(QString::number(cdOperacao), janelaPrincipal.get());
    a->setObjectName(QStringLiteral("mni%1").arg(cdOperacao));
    a->setProperty("Tag", cdOperacao);
    janelaPrincipal->addAction(a);
    return a;
}

MessageRequest SegurancaTest::ultimaMensagem() {
    if (dialogs->messages.empty()) {
        ADD_FAILURE() << "no message was shown";
        return {};
    }
    return dialogs->messages.back();
}
