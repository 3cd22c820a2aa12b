// Operations and permission groups: their registrations and codes.
#include "Concurrently.h"
#include "SegurancaTest.h"
#include "admin/ufrmCadGrupoOperacoes.h"
#include "admin/ufrmCadOperacao.h"
#include "platform/db/StoredProc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>

// The base set-up leaves segOperacao empty, so these tests can count its rows without allowing for
// others.
class Operacoes : public SegurancaTest {
protected:
    QVariant codigoDe(const QString& nome) {
        return scalar(QStringLiteral("SELECT cdOperacao FROM segOperacao WHERE nmOperacao = :n"),
                      {{QStringLiteral("n"), nome}});
    }
    // Reading the sequence uses up a value. If this returns 7, the next code drawn by a form is 8.
    qint64 proximoCodigo() {
        return scalar(QStringLiteral("SELECT ") +
                      conn().dialect().nextValue(QStringLiteral("SQ_cdOperacao")))
                .toLongLong();
    }
};

// The code is drawn when Incluir is pressed, not when the record is saved. Cancelling does not
// give it back, so the first insert shows antes + 1 and the second antes + 2.
TEST_F(Operacoes, IncluirDrawsTheCodeAndACancelledInsertLeavesAGap) {
    const qint64 antes = proximoCodigo();
    TfrmCadOperacao f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Operações"));
    EXPECT_TRUE(f.edtCdOperacao->isReadOnly());

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.edtCdOperacao->text(), QString::number(antes + 1));
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);

    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(f.edtCdOperacao->text(), QString::number(antes + 2));
    // The surrounding blanks are there on purpose: name and description must both be stored
    // without them.
    f.edtNmOperacao->setText(QStringLiteral("  ESTORNAR PARCELA  "));
    f.edtDsOperacao->setText(QStringLiteral(" Estorno de parcelas pagas "));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);

    EXPECT_EQ(codigoDe(QStringLiteral("ESTORNAR PARCELA")).toLongLong(), antes + 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsOperacao FROM segOperacao WHERE cdOperacao = :c"),
                     {{QStringLiteral("c"), antes + 2}})
                      .toString(),
              QStringLiteral("Estorno de parcelas pagas"));
}

// The row inserted here is the only one in the table, so it is the one the form opens on.
TEST_F(Operacoes, UpdatingNeverChangesTheCode) {
    exec(QStringLiteral(
            "INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100005555, 'VER CAIXA')"));
    TfrmCadOperacao f;
    f.show();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_EQ(f.edtCdOperacao->text(), QStringLiteral("100005555"));
    // Read-only stops typing but not setText, so this really puts another code in the field. The
    // save must ignore it and keep 100005555.
    f.edtCdOperacao->setText(QStringLiteral("100009999"));
    f.edtNmOperacao->setText(QStringLiteral("VER O CAIXA"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(codigoDe(QStringLiteral("VER O CAIXA")).toLongLong(), 100005555);
}

TEST_F(Operacoes, SearchOptions) {
    for (const auto& [cd, nome, ds] : {std::tuple{100000101, "ANIVERSARIANTES", "Relatório"},
                                       std::tuple{100001002, "ABRIR CAIXA", "Caixa da loja"},
                                       std::tuple{200001000, "FECHAR CAIXA", "Fechamento 1000"}})
        exec(QStringLiteral("INSERT INTO segOperacao (cdOperacao, nmOperacao, dsOperacao) VALUES "
                            "(:c, :n, :d)"),
             {{QStringLiteral("c"), cd},
              {QStringLiteral("n"), QString::fromUtf8(nome)},
              {QStringLiteral("d"), QString::fromUtf8(ds)}});
    struct Caso {
        const char* opcao;
        const char* texto;
        QStringList esperados;
    };
    // Names match without regard to case, and descriptions also without accents: relatorio finds
    // Relatório. Code 1000 finds 100000101 and 100001002 but not 200001000, which only ends with
    // it. Results are expected in name order, so ABRIR CAIXA comes before ANIVERSARIANTES despite
    // its higher code.
    const Caso casos[] = {
            {"Nome", "caixa", {QStringLiteral("ABRIR CAIXA"), QStringLiteral("FECHAR CAIXA")}},
            {"Descrição", "relatorio", {QStringLiteral("ANIVERSARIANTES")}},
            // A prefix of the code, not anywhere in it.
            {"Código", "1000", {QStringLiteral("ABRIR CAIXA"), QStringLiteral("ANIVERSARIANTES")}},
            {"Código", "2000", {QStringLiteral("FECHAR CAIXA")}},
    };
    TfrmCadOperacao f;
    f.show();
    for (const Caso& c : casos) {
        f.cmbLocalizaPor->setCurrentIndex(f.cmbLocalizaPor->findText(QString::fromUtf8(c.opcao)));
        // findText gives -1 for an unknown option; stopping here keeps a misspelt caption from
        // being taken for a failed search.
        ASSERT_GE(f.cmbLocalizaPor->currentIndex(), 0) << c.opcao;
        f.EdtTextoLocaliza->setText(QString::fromUtf8(c.texto));
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
        QStringList achados;
        // Walks the form's own query, so the check covers what the search loaded and in which
        // order.
        for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
            achados << f.QRY->FieldByName(QStringLiteral("nmOperacao")).AsString();
        EXPECT_EQ(achados, c.esperados) << c.opcao << " " << c.texto;
    }
}

TEST_F(Operacoes, AnOperationAGroupGrantsIsNotDeleted) {
    const int g = criaGrupo(QStringLiteral("CAIXAS"));
    // Nothing else inserts an operation in this test, so concede also creates the row that the
    // form shows and the final count finds.
    concede(g, 100007777);
    TfrmCadOperacao f;
    f.show();
    // Answers are used in the order they are queued: first the confirmation, then the notice that
    // the deletion failed.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("segOperacao")), 1);
}

// Two administrators pressing Incluir and saving at the same moment get two
// different codes, both stored.
TEST_F(Operacoes, CodesStayUniqueUnderConcurrentInserts) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "several writers at once need the server";
    constexpr int Administradores = 2;
    constexpr int PorAdministrador = 20;
    // Each worker uses the connection it is handed, not the fixture's. Whatever goes wrong in a
    // worker comes back as text, to be reported from the test's own thread.
    const QStringList erros =
            runConcurrently(settings, Administradores, [](db::Connection& c, int i) {
                for (int n = 0; n < PorAdministrador; ++n) {
                    // Drawing the code and storing it are separate statements, as in the form, so
                    // the other writer can draw its own code in between.
                    const QString codigo =
                            c.scalar(QStringLiteral("SELECT ") +
                                     c.dialect().nextValue(QStringLiteral("SQ_cdOperacao")))
                                    .toString();
                    db::StoredProc sp(&c, QStringLiteral("SPIsegOperacaO"));
                    sp.ParamByName(QStringLiteral("@cdOperacao")).Value = codigo;
                    // The worker and round numbers keep the names distinct, for example OPERACAO
                    // 1.19 for the last insert of worker 1.
                    sp.ParamByName(QStringLiteral("@nmOperacao")).Value =
                            QStringLiteral("OPERACAO %1.%2").arg(i).arg(n);
                    sp.ParamByName(QStringLiteral("@dsOperacao")).Value = QString();
                    sp.ExecProc();
                    // A refused insert is reported through the return value, which is positive
                    // only on success, so it has to be turned into an error here.
                    if (sp.Retorno().toLongLong() <= 0) throw std::runtime_error("insert refused");
                }
            });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contaLinhas(QStringLiteral("segOperacao")), Administradores * PorAdministrador);
    // Two writers with 20 inserts each must give 40 rows and 40 different codes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT cdOperacao) FROM segOperacao")).toInt(),
              Administradores * PorAdministrador);
}

// A code already taken and one that is not a number are both answered with -1 and store nothing.
// The name B differs from the stored A, so a repeated name cannot be the reason.
TEST_F(Operacoes, ACodeAlreadyInUseIsRefused) {
    exec(QStringLiteral(
            "INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100008888, 'A')"));
    for (const char* codigo : {"100008888", "abc", ""}) {
        db::StoredProc sp(&conn(), QStringLiteral("SPIsegOperacao"));
        sp.ParamByName(QStringLiteral("@cdOperacao")).Value = QString::fromLatin1(codigo);
        sp.ParamByName(QStringLiteral("@nmOperacao")).Value = QStringLiteral("B");
        sp.ExecProc();
        EXPECT_EQ(sp.Retorno().toInt(), -1) << codigo;
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("segOperacao")), 1);
}

TEST_F(Operacoes, GroupsAreSavedAndAGroupInUseIsNotDeleted) {
    TfrmCadGrupoOperacoes f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Grupos de Operações"));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtNmGrupo->setText(QStringLiteral("GERENTES"));
    f.edtDsGrupo->setText(QStringLiteral("Gerentes de loja"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    const int g = scalar(QStringLiteral("SELECT idGrupo FROM segGrupo WHERE nmGrupo = 'GERENTES'"))
                          .toInt();
    ASSERT_GT(g, 0);
    // After saving, the form stays on the new group, so the deletion below acts on this record.
    EXPECT_EQ(f.ChaveID, g);

    // One member is enough to block the deletion; the group has no operations at this point.
    associa(criaUsuarioPF(QStringLiteral("ANA"), QStringLiteral("ANA")), g);
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("segGrupo")), 1);
}

// Closing the operation or group registration applies the user's current
// codes to the main window's menu.
TEST_F(Operacoes, ClosingReappliesTheMenu) {
    logaCom({100000030});
    QAction* grupos = itemDeMenu(100000031);
    // Any grant made to this group reaches the logged user the next time the codes are loaded.
    const int meuGrupo = gruposDe(Local->idUsuario).first();
    // The forms are made inside the loop, one per round, because each must be opened after that
    // round has reset the grant.
    const std::function<TfrmCad_SP*()> formularios[] = {[] { return new TfrmCadOperacao; },
                                                        [] { return new TfrmCadGrupoOperacoes; }};
    for (const auto& cria : formularios) {
        // Removes the grant left by the previous round; in the first round there is nothing to
        // remove.
        exec(QStringLiteral("DELETE FROM segOperacaoGrupo WHERE idGrupo = :g AND idOperacao IN "
                            "(SELECT idOperacao FROM segOperacao WHERE cdOperacao = 100000031)"),
             {{QStringLiteral("g"), meuGrupo}});
        Local->SelecionaOperacoes();
        Local->DesabilitaOperacoes(janelaPrincipal.get());
        ASSERT_FALSE(grupos->isEnabled());

        // Granted in the database after the codes were loaded, so the menu is out of date until
        // something reloads them.
        concede(meuGrupo, 100000031);
        std::unique_ptr<TfrmCad_SP> f(cria());
        f->show();
        // Opening the form must not refresh the menu; otherwise the check after close() would not
        // show that closing does it.
        EXPECT_FALSE(grupos->isEnabled());
        f->close();
        // The form is still alive after close(), as the unique_ptr owns it; its class name tells
        // which of the two failed.
        EXPECT_TRUE(grupos->isEnabled()) << f->metaObject()->className();
    }
}
