// The demo data of a fresh install: what it holds can be opened and saved as
// it is, so a newcomer's first "Aceitar" on it works.
#include "IveloTest.h"
#include "core/GeralLogin.h"
#include "admin/ufrmCadUsuario.h"
#include "database/Setup.h"
#include "database/procedures/tbg/RegrasVendaProduto.h"
#include "registrations/ufrmCadLoja.h"

#include <QTest>
#include <QToolButton>

namespace {

class Demonstracao : public IveloTest {
protected:
    db::ConnectionSettings novoBanco() override {
        const db::ConnectionSettings s = TestDatabase::createEmpty();
        db::Connection c;
        c.setSettings(s);
        c.Open();
        registraInstalacaoAdministrador();
        const database::InstallResult r = database::initialise(c, true);
        EXPECT_TRUE(r.fresh);
        EXPECT_FALSE(r.adminLogin.isEmpty());
        return s;
    }

    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        // Logged in as the administrator the install created, in the shop it lives in.
        db::Query q(&conn());
        q.SQL.setText(QStringLiteral(
                "SELECT U.idPessoa, U.idLoja, U.nmLogin, P.nmPessoa FROM segUsuario U "
                "INNER JOIN tbgPessoa P ON P.idPessoa = U.idPessoa"));
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1);
        Local->idUsuario = q.FieldByName(QStringLiteral("idPessoa")).AsInteger();
        Local->idLoja = q.FieldByName(QStringLiteral("idLoja")).AsInteger();
        Local->nmLogin = q.FieldByName(QStringLiteral("nmLogin")).AsString();
        Local->Nome = q.FieldByName(QStringLiteral("nmPessoa")).AsString();
        Local->SelecionaOperacoes();
    }

    // The row's columns as text, to compare before and after a save.
    QStringList linha(const QString& sql, int id) {
        db::Query q(&conn());
        q.SQL.setText(sql);
        q.ParamByName(QStringLiteral("id")).Value = id;
        q.Open();
        QStringList valores;
        for (int i = 0; i < q.FieldCount(); ++i) valores << q.Fields(i).AsString();
        return valores;
    }
};

// Every record of the demo data that a form edits, with the form that edits it.
TEST_F(Demonstracao, TheDemoShopAndTheAdministratorSaveUnchanged) {
    // The shop with its company and address; the request key is left out: the
    // form gives a shop without one a new key when it is saved.
    const QString sqlLoja = QStringLiteral(
            "SELECT cdLoja, nmLoja, idRegiao, idResponsavel, idTipoLoja, idPessoaJuridica, "
            "nmFantasia, nmRazaoSocial, cdCNPJ, idCRT, cdTelefoneFixo, dsEmail, idLogradouro, "
            "nnEndereco, SignAC, flDesativada FROM vwLoja WHERE idLoja = :id");
    const QString sqlUsuario =
            QStringLiteral("SELECT nmLogin, dsSenha, idLoja, idFuncao, dtVencimentoSenha "
                           "FROM segUsuario WHERE idPessoa = :id");
    // Opens the record in its form, changes nothing, saves it and compares the row.
    auto salvaSemMudar = [this](auto& f, const QString& campo, const QVariant& valor,
                                const QString& sql, int id) {
        f.show();
        ASSERT_TRUE(f.QRY->Locate(campo, valor));
        const QStringList antes = linha(sql, id);
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::u);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(linha(sql, id), antes);
    };
    {
        TfrmCadLoja f;
        salvaSemMudar(f, QStringLiteral("idLoja"), Local->idLoja, sqlLoja, Local->idLoja);
    }
    {
        TfrmCadUsuario f;
        salvaSemMudar(f, QStringLiteral("nmLogin"), Local->nmLogin, sqlUsuario, Local->idUsuario);
    }
}

// A new shop can sell with a discount from its first day: the administrator
// gives up to the documented limit, and no more.
TEST_F(Demonstracao, TheAdministratorGivesTheDocumentedDiscountFromTheFirstDay) {
    using database::venda::RecusaLinha;
    const double limite = database::venda::LimiteDesconto(conn(), Local->idUsuario);
    EXPECT_DOUBLE_EQ(limite, database::venda::LimiteDescontoAdministradores);
    const Currency cem = Currency::fromDouble(100);
    EXPECT_EQ(database::venda::VerificaLinha(1, cem, Currency::fromDouble(10), Currency(), false,
                                             limite),
              RecusaLinha::Nenhuma);
    EXPECT_EQ(database::venda::VerificaLinha(1, cem, Currency::fromDouble(10.01), Currency(), false,
                                             limite),
              RecusaLinha::LimiteDesconto);
}

} // namespace
