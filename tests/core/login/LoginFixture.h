/*
 * Seeds the database for the login and update tests and reads back what the program changed in it.
 * SetUp creates a company and its shop, whose id is kept in idLoja and given to each user made
 * later. The helpers write straight to the tables, and the id returned by criaUsuario is what
 * daOperacoes, digestDe and vencimentoDe expect. New ids are read back with MAX, so each read must
 * directly follow its insert.
 */
#pragma once
#include "IveloTest.h"
#include "core/Senha.h"

#include <QFile>

// A database with one shop and helpers to add users, groups and versions; the
// per-user Config.ini starts empty in every test.
class LoginTest : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        // The file goes first, so that the new IniFile built on the same name finds no settings
        // from an earlier test. The name is read from the old object, which lives until the
        // assignment completes.
        QFile::remove(Local->Ini->FileName());
        Local->Ini = std::make_unique<IniFile>(Local->Ini->FileName());
        exec(QStringLiteral(
                "INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES ('ÓTICA TESTE LTDA', 0)"));
        const QVariant empresa = scalar(QStringLiteral("SELECT MAX(idPessoa) FROM tbgPessoa"));
        exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ) VALUES (:p, "
                            "'11222333000181')"),
             {{QStringLiteral("p"), empresa}});
        // The shop name is stored with a blank at each end, so a test that compares it must say
        // whether the blanks are expected to be trimmed.
        exec(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica) VALUES (7, ' "
                            "LOJA CENTRO ', :p)"),
             {{QStringLiteral("p"), empresa}});
        idLoja = scalar(QStringLiteral("SELECT MAX(idLoja) FROM tbgLoja")).toInt();
        // Local outlives the fixture's rows, so the user and login name are reset to nobody logged
        // in.
        Local->idUsuario = 0;
        Local->nmLogin.clear();
    }

    // A user with a stored digest (empty: none) and optional dates.
    int criaUsuario(const QString& login, const QString& digest, const QVariant& vencimento = {},
                    const QVariant& inativo = {},
                    const QString& nome = QStringLiteral("MARIA DA SILVA")) {
        // The person row comes first because its id is also the key of the user row.
        exec(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES (:n, 1)"),
             {{QStringLiteral("n"), nome}});
        const int id = scalar(QStringLiteral("SELECT MAX(idPessoa) FROM tbgPessoa")).toInt();
        // The digest is stored exactly as given, without hashing here. An empty one is bound as
        // NULL, and so are the two dates when left out.
        exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin, dsSenha, "
                            "dtVencimentoSenha, dtInativo, idLoja) "
                            "VALUES (:id, :l, :s, :v, :i, :loja)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("l"), login},
              {QStringLiteral("s"), digest.isEmpty() ? QVariant() : QVariant(digest)},
              {QStringLiteral("v"), vencimento},
              {QStringLiteral("i"), inativo},
              {QStringLiteral("loja"), idLoja}});
        return id;
    }

    // A group holding the given operation codes, with the user in it.
    void daOperacoes(int idUsuario, const QList<int>& codigos) {
        // Each call creates a new group, so calling it twice for one user adds a second membership
        // instead of extending the first.
        exec(QStringLiteral("INSERT INTO segGrupo (nmGrupo, prcDesconto) VALUES ('GRUPO', 12.5)"));
        const QVariant grupo = scalar(QStringLiteral("SELECT MAX(idGrupo) FROM segGrupo"));
        for (int c : codigos) {
            // An operation is inserted only when its code is missing, so groups that share a code
            // point to the same row.
            if (scalar(QStringLiteral("SELECT COUNT(*) FROM segOperacao WHERE cdOperacao = :c"),
                       {{QStringLiteral("c"), c}})
                        .toInt() == 0)
                exec(QStringLiteral(
                             "INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (:c, 'X')"),
                     {{QStringLiteral("c"), c}});
            exec(QStringLiteral("INSERT INTO segOperacaoGrupo (idOperacao, idGrupo) "
                                "SELECT idOperacao, :g FROM segOperacao WHERE cdOperacao = :c"),
                 {{QStringLiteral("g"), grupo}, {QStringLiteral("c"), c}});
        }
        exec(QStringLiteral("INSERT INTO segUsuarioGrupo (idPessoa, idGrupo) VALUES (:u, :g)"),
             {{QStringLiteral("u"), idUsuario}, {QStringLiteral("g"), grupo}});
    }

    // A NULL digest comes back as an empty string, matching the empty argument that criaUsuario
    // takes for no password.
    QString digestDe(int idUsuario) {
        return scalar(QStringLiteral("SELECT dsSenha FROM segUsuario WHERE idPessoa = :id"),
                      {{QStringLiteral("id"), idUsuario}})
                .toString();
    }
    // Read through db::Query for its AsDate, so tests compare a plain date without a time of day.
    QDate vencimentoDe(int idUsuario) {
        db::Query q(&conn());
        q.SQL.setText(
                QStringLiteral("SELECT dtVencimentoSenha FROM segUsuario WHERE idPessoa = :id"));
        q.ParamByName(QStringLiteral("id")).Value = idUsuario;
        q.Open();
        return q.FieldByName(QStringLiteral("dtVencimentoSenha")).AsDate();
    }

    // A registered version of the running system.
    void criaVersao(const QString& versao, bool minima, const QDateTime& lancamento,
                    bool ativa = true, const QString& sha256 = {}) {
        const QStringList p = versao.split(QLatin1Char('.'));
        // The row is built from the IVELO entry in segSistema, so nothing is inserted if that
        // entry does not exist. An empty sha256 is stored as NULL, which stands for a version
        // without a digest.
        exec(QStringLiteral("INSERT INTO segVersaoSistema (idSistema, nnVersao1, nnVersao2, "
                            "nnVersao3, nnVersao4, dsVersao, "
                            "dtLancamento, flAtiva, flVersaoMinima, dsSHA256) SELECT idSistema, "
                            ":a, :b, :c, :d, :ds, :dt, "
                            ":at, :mi, :sha FROM segSistema WHERE nmSistema = 'IVELO'"),
             {{QStringLiteral("a"), p[0].toInt()},
              {QStringLiteral("b"), p[1].toInt()},
              {QStringLiteral("c"), p[2].toInt()},
              {QStringLiteral("d"), p[3].toInt()},
              {QStringLiteral("ds"), QStringLiteral("Notas da versão ") + versao},
              {QStringLiteral("dt"), lancamento},
              {QStringLiteral("at"), ativa ? 1 : 0},
              {QStringLiteral("mi"), minima ? 1 : 0},
              {QStringLiteral("sha"), sha256.isEmpty() ? QVariant() : QVariant(sha256)}});
    }

    // A fixed moment, so that release and expiry dates can be given relative to it whatever the
    // day the tests run.
    const QDateTime agora{QDate(2026, 3, 10), QTime(10, 0, 0)};
    int idLoja = 0;
};
