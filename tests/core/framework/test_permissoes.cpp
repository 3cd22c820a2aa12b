// The user's operation codes and what they enable.
#include "FrameworkTest.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {
// Checks how operation codes are loaded for a user and how they decide what is enabled. The
// Seleciona methods fill the lists in Local from the database for the user in idUsuario, which
// therefore has to be set first. VerificaOperacao then answers for a single code, and
// DesabilitaOperacoes applies the codes to the tagged menu items and controls of a window. Several
// tests fill the lists by hand instead, to check the decision apart from the loading.
constexpr int Tido = 100000101;
constexpr int Outro = 100000102;
// In the table test this is simply the first code of the held list; what is denied there is the
// case's own tag.
constexpr int Negado = 100000103;
} // namespace

class Permissoes : public FrameworkTest {};

TEST_F(Permissoes, SelecionaOperacoesLoadsEveryGroupsCodesKeepingDuplicatesAndClearsDenials) {
    const int u = criaUsuario(QStringLiteral("ANA"), QStringLiteral("ana"));
    const int g1 = criaGrupo(QStringLiteral("CAIXA"));
    const int g2 = criaGrupo(QStringLiteral("GERENTE"));
    // Both groups grant Tido, so the loaded list must hold it twice, next to one Outro.
    concede(g1, Tido);
    concede(g2, Tido);
    concede(g2, Outro);
    associa(u, g1);
    associa(u, g2);
    Local->idUsuario = u;
    // A denial left from before the load, which SelecionaOperacoes has to clear.
    Local->Negacoes.Add(QString::number(Outro));
    Local->SelecionaOperacoes();
    QStringList codigos = Local->Permissoes;
    // The query's row order is not part of the check. The codes have equal length, so sorting them
    // as text matches their numeric order.
    codigos.sort();
    EXPECT_EQ(codigos,
              (QStringList{QString::number(Tido), QString::number(Tido), QString::number(Outro)}));
    EXPECT_TRUE(Local->Negacoes.isEmpty());
}

TEST_F(Permissoes, BeforeALoginTheListsKeepTheirContents) {
    Local->idUsuario = 0;
    // Marker values: with no user set, both loads must leave them as they are instead of emptying
    // the lists.
    Local->Permissoes = StringList{QStringLiteral("1")};
    Local->OperacoesLaboratorio = StringList{QStringLiteral("2")};
    Local->SelecionaOperacoes();
    Local->SelecionaOperacoesLaboratorio();
    EXPECT_EQ(Local->Permissoes, StringList{QStringLiteral("1")});
    EXPECT_EQ(Local->OperacoesLaboratorio, StringList{QStringLiteral("2")});
}

TEST_F(Permissoes, LaboratoryOperationsComeOnePerCentreAndOperation) {
    const int u = criaUsuario(QStringLiteral("BIA"), QStringLiteral("bia"));
    const int c1 =
            scalar(QStringLiteral(
                           "INSERT INTO labCentroResponsabilidade (nmCentroResponsabilidade) "
                           "VALUES ('SURFACAGEM') RETURNING idCentroResponsabilidade"))
                    .toInt();
    const int c2 =
            scalar(QStringLiteral(
                           "INSERT INTO labCentroResponsabilidade (nmCentroResponsabilidade) "
                           "VALUES ('MONTAGEM') RETURNING idCentroResponsabilidade"))
                    .toInt();
    // The list is expected to hold the operation's code, 500, and not the generated idOperacao.
    const int op = scalar(QStringLiteral("INSERT INTO labOperacao (cdOperacao, nmOperacao) VALUES "
                                         "(500, 'LIBERA') RETURNING idOperacao"))
                           .toInt();
    // Links the one operation to both centres and the user to both centres, which gives two centre
    // and operation pairs.
    for (int c : {c1, c2}) {
        exec(QStringLiteral("INSERT INTO labOperacaoCentro (idCentroResponsabilidade, idOperacao) "
                            "VALUES (:c, :o)"),
             {{QStringLiteral("c"), c}, {QStringLiteral("o"), op}});
        exec(QStringLiteral("INSERT INTO labUsuarioCentro (idPessoa, idCentroResponsabilidade) "
                            "VALUES (:u, :c)"),
             {{QStringLiteral("u"), u}, {QStringLiteral("c"), c}});
    }
    Local->idUsuario = u;
    Local->SelecionaOperacoesLaboratorio();
    // One entry for each pair, so the same code appears twice.
    EXPECT_EQ(Local->OperacoesLaboratorio,
              (StringList{QStringLiteral("500"), QStringLiteral("500")}));
    QStringList centros = Local->CentrosUsuario;
    centros.sort();
    QStringList esperado{QString::number(c1), QString::number(c2)};
    // Both sides are sorted as text, because keys such as 9 and 10 would come out as 10, 9.
    esperado.sort();
    EXPECT_EQ(centros, esperado);
    // The second argument selects the laboratory list; with false the general list is searched,
    // which does not hold 500.
    EXPECT_TRUE(Local->VerificaOperacao(QStringLiteral("500"), true));
    EXPECT_FALSE(Local->VerificaOperacao(QStringLiteral("500"), false));
}

TEST_F(Permissoes, VerificaOperacaoTrimsAndLooksOnlyAtTheListAsked) {
    Local->Permissoes = StringList{QString::number(Tido)};
    Local->OperacoesLaboratorio = StringList{QString::number(Outro)};
    // The blanks around the code are trimmed before the lookup.
    EXPECT_TRUE(Local->VerificaOperacao(QStringLiteral("  %1 ").arg(Tido)));
    EXPECT_FALSE(Local->VerificaOperacao(QString::number(Outro)));
    EXPECT_TRUE(Local->VerificaOperacao(QString::number(Outro), true));
    EXPECT_FALSE(Local->VerificaOperacao(QString::number(Tido), true));
    // A denial wins over a grant: Tido is still in Permissoes, yet the answer turns false.
    Local->Negacoes = StringList{QString::number(Tido)};
    EXPECT_FALSE(Local->VerificaOperacao(QString::number(Tido)));
}

TEST_F(Permissoes, ShopVisibilityListsTheKeysSeparatedByCommaAndBlank) {
    const int u = criaUsuario(QStringLiteral("CAIO"), QStringLiteral("caio"));
    for (int loja : {12, 15, 31}) {
        exec(QStringLiteral("INSERT INTO tbgLoja (idLoja, nmLoja) VALUES (:l, 'LOJA')"),
             {{QStringLiteral("l"), loja}});
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), u}, {QStringLiteral("l"), loja}});
    }
    Local->idUsuario = u;
    Local->ListaVisibilidadeLoja();
    EXPECT_EQ(Local->VisibilidadeLoja, QStringLiteral("12, 15, 31"));
    const int semLoja = criaUsuario(QStringLiteral("DANI"), QStringLiteral("dani"));
    // The text of the previous user must not survive: a user without shops gets an empty string.
    // The comparison does not tell a null QString from an empty one.
    Local->idUsuario = semLoja;
    Local->ListaVisibilidadeLoja();
    EXPECT_EQ(Local->VisibilidadeLoja, QString());
}

// DesabilitaOperacoes over a window with menu items and controls.
struct CasoDesabilita {
    const char* nome;
    // The operation code an item asks for, with 0 for an item that needs none.
    int tag;
    bool logado;
    const char* nomeUsuario;
    // When true, the case's own tag is put in Negacoes.
    bool negado;
    bool habilitado;
};

class DesabilitaOperacoesTabela : public FrameworkTest,
                                  public ::testing::WithParamInterface<CasoDesabilita> {};

TEST_P(DesabilitaOperacoesTabela, EnablesByTag) {
    const CasoDesabilita c = GetParam();
    // Any number other than 0 counts as logged in here; no such user is created, since the lists
    // are filled by hand.
    Local->idUsuario = c.logado ? 7 : 0;
    Local->Nome = QString::fromUtf8(c.nomeUsuario);
    // Negado stands first on purpose: a lookup that took index 0 for not found would fail its
    // case.
    Local->Permissoes = StringList{QString::number(Negado), QString::number(Tido)};
    Local->Negacoes = c.negado ? StringList{QString::number(c.tag)} : StringList{};

    QWidget janela;
    // Parented to the window, so the routine can reach the menu and its item from there, and both
    // go away with it.
    auto* menu = new QMenu(&janela);
    menu->setObjectName(QStringLiteral("mnuCadastro"));
    QAction* item = menu->addAction(QStringLiteral("Item"));
    item->setObjectName(QStringLiteral("mniItem"));
    // The code travels as a dynamic property called Tag, on actions and widgets alike.
    item->setProperty("Tag", c.tag);
    auto* botao = new QPushButton(QStringLiteral("Botão"), &janela);
    botao->setObjectName(QStringLiteral("btnItem"));
    botao->setProperty("Tag", c.tag);
    // Designed enabled, so only the routine decides.
    Local->DesabilitaOperacoes(&janela);
    EXPECT_EQ(item->isEnabled(), c.habilitado) << c.nome << " (menu item)";
    EXPECT_EQ(botao->isEnabled(), c.habilitado) << c.nome << " (control)";
}

INSTANTIATE_TEST_SUITE_P(
        Casos, DesabilitaOperacoesTabela,
        ::testing::Values(
                CasoDesabilita{"tag 0 needs nothing", 0, true, "ANA", false, true},
                CasoDesabilita{"held code", Tido, true, "ANA", false, true},
                CasoDesabilita{"first code of the list is held", Negado, true, "ANA", false, true},
                CasoDesabilita{"code not held", Outro, true, "ANA", false, false},
                CasoDesabilita{"held but denied", Tido, true, "ANA", true, false},
                CasoDesabilita{"ACESSO TOTAL gets nothing tagged", Tido, true, "ACESSO TOTAL",
                               false, false},
                CasoDesabilita{"ACESSO TOTAL keeps untagged", 0, true, "ACESSO TOTAL", false, true},
                CasoDesabilita{"before login everything tagged is off", Tido, false, "", false,
                               false}),
        [](const ::testing::TestParamInfo<CasoDesabilita>& i) {
            // GoogleTest does not accept blanks in parameter names, so "held code" becomes
            // "held_code". The descriptions must stay distinct after this replacement.
            std::string n = i.param.nome;
            for (char& ch : n)
                if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
            return n;
        });

TEST_F(Permissoes, AUserInNoGroupHasEveryTaggedItemDisabled) {
    // With no group there are no codes to load, so the untagged button stays enabled and the
    // tagged one does not.
    Local->idUsuario = criaUsuario(QStringLiteral("EVA"), QStringLiteral("eva"));
    Local->Nome = QStringLiteral("EVA");
    Local->SelecionaOperacoes();
    QWidget janela;
    auto* livre = new QPushButton(&janela);
    livre->setObjectName(QStringLiteral("btnLivre"));
    auto* marcado = new QPushButton(&janela);
    marcado->setObjectName(QStringLiteral("btnMarcado"));
    marcado->setProperty("Tag", Tido);
    Local->DesabilitaOperacoes(&janela);
    EXPECT_TRUE(livre->isEnabled());
    EXPECT_FALSE(marcado->isEnabled());
}

TEST_F(Permissoes, TheDevelopmentServerNameGrantsNothingInThisBuild) {
#if !(defined(IVELO_DEVELOPER_BYPASS) && IVELO_DEVELOPER_BYPASS)
    // A server text a user can type into Config.ini must not lift the checks.
    qputenv("IVELO_DEVELOPMENTINSTANCE", "DEV");
    // The server text carries the same instance name as the environment variable, and the
    // connection must still not count as a development one.
    TConexao c{QStringLiteral("servidor\\DEV,1433"), QStringLiteral("dbComercial")};
    // Local keeps a bare pointer to this local object, so it is reset before c goes out of scope.
    Local->Conexao = &c;
    Local->idUsuario = 7;
    Local->Nome = QStringLiteral("ANA");
    Local->Permissoes.clear();
    EXPECT_FALSE(Local->ConexaoDesenvolvimento());
    QWidget janela;
    auto* b = new QPushButton(&janela);
    b->setObjectName(QStringLiteral("btnMarcado"));
    b->setProperty("Tag", Tido);
    Local->DesabilitaOperacoes(&janela);
    EXPECT_FALSE(b->isEnabled());
    Local->Conexao = nullptr;
    // The variable belongs to the whole process and would otherwise reach the tests that run
    // later.
    qunsetenv("IVELO_DEVELOPMENTINSTANCE");
#else
    GTEST_SKIP() << "developer build";
#endif
}
