// Merging duplicated cities, districts and streets.
#include "AddressTest.h"
#include "database/procedures/tbg/Referencias.h"
#include "registrations/ufrmCorrigirBairro.h"
#include "registrations/ufrmCorrigirCidade.h"
#include "registrations/ufrmCorrigirLogradouro.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Drives the forms that merge duplicated cities, districts and streets into one new row. The
// fixture adds a table whose foreign keys point to the three levels of the registry, so a test can
// see whether rows outside the registry follow a merge. A typical test creates rows through the
// helpers, opens a form, picks the parent, moves candidates to the selected list, fills in the
// right name and clicks btnGravar, then reads the tables back with SQL. Answers to messages are
// queued in dialogs before the click that raises them. Rows left out of a merge, such as Santos,
// serve as controls.
class Corrigir : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        logaCom(codigosEndereco());
        // Stands for the tables of persons, agreements and shops: columns that
        // point to each level of the registry through foreign keys.
        exec(QStringLiteral("CREATE TABLE tstEndereco (idEndereco INTEGER PRIMARY KEY, "
                            "idCidadeNascimento INTEGER REFERENCES tbgCidade (idCidade), "
                            "idBairro INTEGER REFERENCES tbgBairro (idBairro), "
                            "idLogradouro INTEGER REFERENCES tbgLogradouro (idLogradouro))"));
    }
    // The three references are QVariant so that a caller can pass QVariant() and leave that column
    // NULL.
    void endereco(int id, const QVariant& cidade, const QVariant& bairro,
                  const QVariant& logradouro) {
        exec(QStringLiteral("INSERT INTO tstEndereco (idEndereco, idCidadeNascimento, idBairro, "
                            "idLogradouro) VALUES (:id, :c, :b, :l)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("c"), cidade},
              {QStringLiteral("b"), bairro},
              {QStringLiteral("l"), logradouro}});
    }
    // The column name is spliced into the SQL because a bound parameter can't stand for an
    // identifier, so campo must be a column name written in the test. The id is bound as usual.
    QVariant coluna(int idEndereco, const char* campo) {
        return scalar(QStringLiteral("SELECT %1 FROM tstEndereco WHERE idEndereco = :id")
                              .arg(QLatin1String(campo)),
                      {{QStringLiteral("id"), idEndereco}});
    }
    static void escolhe(QComboBox* cmb, int chave) {
        const int i = cmb->findData(chave);
        // findData gives -1 for a missing key, and index 0 is the prompt entry, so both are
        // refused. The ASSERT leaves just this helper: the calling test goes on after the failure
        // is recorded.
        ASSERT_GT(i, 0) << chave;
        cmb->setCurrentIndex(i);
    }
    // Moves the candidates with these names to the selected list.
    static void seleciona(QListWidget* candidatos, QPushButton* adicionar,
                          const QStringList& nomes) {
        for (const QString& n : nomes) {
            // Looked up anew for each name, since the click below takes the item out of the
            // candidate list. The match is exact, case and accents included, so "Sao Paulo" does
            // not pick "São Paulo".
            const auto achados = candidatos->findItems(n, Qt::MatchExactly);
            ASSERT_FALSE(achados.isEmpty()) << n.toStdString();
            candidatos->setCurrentItem(achados.first());
            QTest::mouseClick(adicionar, Qt::LeftButton);
        }
    }
    // Keeps the order of the list, so comparing the result with a QStringList checks the sorting
    // as well as the content.
    static QStringList itens(const QListWidget* lb) {
        QStringList out;
        for (int i = 0; i < lb->count(); ++i) out << lb->item(i)->text();
        return out;
    }
};

// Three spellings of one city are merged while Santos stays out. The references to check are of
// two kinds: the districts inside the registry and the birth city in tstEndereco.
TEST_F(Corrigir, MergingCitiesMovesEveryReferenceOntoOneNewCity) {
    const int a = cidade(QStringLiteral("Sao Paulo"));
    const int b = cidade(QStringLiteral("S. Paulo"));
    const int c = cidade(QStringLiteral("São Paulo"));
    const int outra = cidade(QStringLiteral("Santos"));
    const int se = bairro(QStringLiteral("Sé"), a);
    const int bela = bairro(QStringLiteral("Bela Vista"), b);
    const int gonzaga = bairro(QStringLiteral("Gonzaga"), outra);
    // Address 1 refers to a duplicate both directly and through its district, address 2 directly
    // and with no district, and address 3 belongs to the control city.
    endereco(1, a, se, QVariant());
    endereco(2, b, QVariant(), QVariant());
    endereco(3, outra, gonzaga, QVariant());

    TfrmCorrigirCidades f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Corrigir Cidades"));
    EXPECT_EQ(f.cbbEstado->itemText(0), QStringLiteral("--ESCOLHA UM ESTADO"));
    escolhe(f.cbbEstado, SP);
    EXPECT_EQ(itens(f.lbCidade),
              (QStringList{QStringLiteral("S. Paulo"), QStringLiteral("Santos"),
                           QStringLiteral("Sao Paulo"), QStringLiteral("São Paulo")}));
    seleciona(
            f.lbCidade, f.btnAdicionar,
            {QStringLiteral("Sao Paulo"), QStringLiteral("S. Paulo"), QStringLiteral("São Paulo")});
    EXPECT_EQ(itens(f.lbCidade), QStringList{QStringLiteral("Santos")});
    // Real key events, to see the field turn lower case into capitals as the user types. The
    // accented name is then set in one go.
    QTest::keyClicks(f.edtCidade, QStringLiteral("sao paulo"));
    EXPECT_EQ(f.edtCidade->text(), QStringLiteral("SAO PAULO"));
    f.edtCidade->setText(QStringLiteral("SÃO PAULO"));
    // Queued first because the message comes up while the click is still being handled.
    // verifyConsumed() then confirms that it did come up.
    dialogs->answer(mrOk, QStringLiteral("Cidade corrigidas com Sucesso"));
    QTest::mouseClick(f.btnGravar, Qt::LeftButton);
    dialogs->verifyConsumed();

    // The name in capitals tells the new row from the three old spellings. A missing row gives a
    // null QVariant, whose toInt() is 0, and the ASSERT below stops the test there.
    const int nova =
            scalar(QStringLiteral("SELECT idCidade FROM tbgCidade WHERE nmCidade = 'SÃO PAULO'"))
                    .toInt();
    ASSERT_GT(nova, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idEstado FROM tbgCidade WHERE idCidade = :id"),
                     {{QStringLiteral("id"), nova}})
                      .toInt(),
              SP);
    // Four cities, less the three merged, plus the new one: 4 - 3 + 1 = 2.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgCidade")), 2);
    // None of the old ids may survive, which shows that the result is a new row and not one of the
    // duplicates renamed.
    for (int antiga : {a, b, c})
        EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM tbgCidade WHERE idCidade = :id"),
                           {{QStringLiteral("id"), antiga}})
                            .isNull());
    // Both districts hung from different duplicates (a and b) and must now share the new city.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idCidade FROM tbgBairro WHERE idBairro = :id"),
                     {{QStringLiteral("id"), se}})
                      .toInt(),
              nova);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idCidade FROM tbgBairro WHERE idBairro = :id"),
                     {{QStringLiteral("id"), bela}})
                      .toInt(),
              nova);
    EXPECT_EQ(coluna(1, "idCidadeNascimento").toInt(), nova);
    EXPECT_EQ(coluna(2, "idCidadeNascimento").toInt(), nova);
    // The control address keeps its city: repointing must touch just the ids that were picked.
    EXPECT_EQ(coluna(3, "idCidadeNascimento").toInt(), outra);
    // The list is read again and the picks are gone.
    EXPECT_EQ(itens(f.lbCidade),
              (QStringList{QStringLiteral("Santos"), QStringLiteral("SÃO PAULO")}));
    // The selected list and the name are emptied after a successful merge, so a second click can't
    // repeat it with ids that are gone.
    EXPECT_EQ(f.lbSelecionadas->count(), 0);
    EXPECT_TRUE(f.edtCidade->text().isEmpty());
}

// Merges two levels in a row. The two streets start in different districts, and they can be picked
// together only after those districts have become one.
TEST_F(Corrigir, MergingDistrictsAndStreetsMovesTheirReferences) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int centro1 = bairro(QStringLiteral("Centro"), campinas);
    const int centro2 = bairro(QStringLiteral("CENTRO "), campinas);
    const int cambui = bairro(QStringLiteral("Cambuí"), campinas);
    const int r1 = logradouro(QStringLiteral("R. Barão de Jaguara"), centro1);
    const int r2 = logradouro(QStringLiteral("Rua Barao Jaguara"), centro2);
    const int quirino = logradouro(QStringLiteral("Rua Coronel Quirino"), cambui);
    // Each address points to its city, district and street at once, so one row shows the effect of
    // both merges. The third one is the control.
    endereco(1, campinas, centro1, r1);
    endereco(2, campinas, centro2, r2);
    endereco(3, campinas, cambui, quirino);

    TfrmCorrigirBairros b;
    b.show();
    EXPECT_EQ(b.cbbCidade->itemText(0), QStringLiteral("--ESCOLHA UMA CIDADE"));
    EXPECT_EQ(b.cbbCidade->itemText(1), QStringLiteral("Campinas - SP"));
    escolhe(b.cbbCidade, campinas);
    // The second district was passed to bairro() as "CENTRO " but is looked up here without the
    // blank. As the match is exact, the pick works only if the list shows the name trimmed.
    seleciona(b.lbBairro, b.btnAdicionar, {QStringLiteral("Centro"), QStringLiteral("CENTRO")});
    b.edtBairro->setText(QStringLiteral("CENTRO"));
    dialogs->answer(mrOk, QStringLiteral("Bairros corrigidos com Sucesso"));
    QTest::mouseClick(b.btnGravar, Qt::LeftButton);
    const int centro =
            scalar(QStringLiteral("SELECT idBairro FROM tbgBairro WHERE nmBairro = 'CENTRO'"))
                    .toInt();
    // Three districts, less two merged, plus the new one, leave 2: the new CENTRO and Cambuí.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgBairro")), 2);
    EXPECT_EQ(coluna(1, "idBairro").toInt(), centro);
    EXPECT_EQ(coluna(2, "idBairro").toInt(), centro);
    EXPECT_EQ(coluna(3, "idBairro").toInt(), cambui);
    // No street has been merged yet, but r1 and r2 must both have moved to the new district.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgLogradouro WHERE idBairro = :b"),
                     {{QStringLiteral("b"), centro}})
                      .toInt(),
              2);

    // Created after the district merge, so that its combos can offer the district id that the
    // merge has just produced.
    TfrmCorrigirLogradouro l;
    l.show();
    escolhe(l.cbbCidade, campinas);
    EXPECT_EQ(l.cbbBairro->itemText(0), QStringLiteral("--ESCOLHA UM BAIRRO"));
    escolhe(l.cbbBairro, centro);
    seleciona(l.lbLogradouro, l.btnAdicionar,
              {QStringLiteral("R. Barão de Jaguara"), QStringLiteral("Rua Barao Jaguara")});
    l.edtLogradouro->setText(QStringLiteral("RUA BARÃO DE JAGUARA"));
    l.edtCEP->setText(QStringLiteral("13015001"));
    dialogs->answer(mrOk, QStringLiteral("Logradouro corrigidos com Sucesso"));
    QTest::mouseClick(l.btnGravar, Qt::LeftButton);
    const int rua = scalar(QStringLiteral("SELECT idLogradouro FROM tbgLogradouro WHERE "
                                          "nmLogradouro = 'RUA BARÃO DE JAGUARA'"))
                            .toInt();
    ASSERT_GT(rua, 0);
    // Compared as text, since the CEP is kept as a string of eight digits.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdCEP FROM tbgLogradouro WHERE idLogradouro = :id"),
                     {{QStringLiteral("id"), rua}})
                      .toString(),
              QStringLiteral("13015001"));
    // Again 3 - 2 + 1 = 2: the merged street and Rua Coronel Quirino.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), 2);
    EXPECT_EQ(coluna(1, "idLogradouro").toInt(), rua);
    EXPECT_EQ(coluna(2, "idLogradouro").toInt(), rua);
    EXPECT_EQ(coluna(3, "idLogradouro").toInt(), quirino);
}

// Checks the lookup of references by itself, without a form. A column missing from its answer
// would show here by name.
TEST_F(Corrigir, EveryForeignKeyToTheRegistryIsFound) {
    // The stand-in table of this fixture and the registry's own keys; other
    // registrations add theirs (persons, agreements...), which are found too.
    const auto nomes = [&](const QString& tabela) {
        QStringList out;
        // Brings the names to one form, since they may come quoted or with a schema:
        // public."tbgBairro"."idCidade" becomes tbgbairro.idcidade. Lower case comes before the
        // removal of "public.", so that the prefix matches in any case.
        for (const database::Referencia& r : database::referenciasPara(conn(), tabela))
            out << QString(r.tabela + QLatin1Char('.') + r.coluna)
                            .remove(QLatin1Char('"'))
                            .toLower()
                            .remove(QStringLiteral("public."));
        return out;
    };
    const struct {
        const char* tabela;
        QStringList esperadas;
    } casos[] = {
            {"tbgCidade",
             {QStringLiteral("tbgbairro.idcidade"),
              QStringLiteral("tstendereco.idcidadenascimento")}},
            {"tbgBairro",
             {QStringLiteral("tbglogradouro.idbairro"), QStringLiteral("tstendereco.idbairro")}},
            {"tbgLogradouro", {QStringLiteral("tstendereco.idlogradouro")}},
    };
    for (const auto& c : casos) {
        const QStringList achadas = nomes(QString::fromUtf8(c.tabela));
        // Looks for the expected names inside the answer instead of comparing whole lists, so
        // further foreign keys do not break the test.
        for (const QString& e : c.esperadas)
            EXPECT_TRUE(achadas.contains(e)) << c.tabela << ": " << e.toStdString();
    }
}

// A step that fails, by its result or by an error, undoes the whole merge.
TEST_F(Corrigir, AMergeThatFailsHalfWayChangesNothing) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    QList<int> bairros;
    // District i goes with street "Rua i" and address i + 1. The checks at the end of the test
    // rely on this pairing.
    for (int i = 0; i < 5; ++i) {
        bairros << bairro(QStringLiteral("Centro %1").arg(i), campinas);
        logradouro(QStringLiteral("Rua %1").arg(i), bairros.last());
        endereco(i + 1, campinas, bairros.last(), QVariant());
    }
    struct Caso {
        const char* nome;
        bool erro;
    };
    const Caso casos[] = {{"refused by its result", false}, {"an error", true}};
    for (const Caso& c : casos) {
        // The real repointing, failing at the third row.
        auto chamadas = std::make_shared<int>(0);
        // The procedure is handed to a registry that may hold it beyond this pass of the loop, so
        // it captures copies: this flag and a shared pointer to the counter, which the test reads
        // afterwards.
        const bool erro = c.erro;
        db::ProcRegistry::add(
                QStringLiteral("SPUtesteCorrigeBairro"),
                {QStringLiteral("@idBairroNovo"), QStringLiteral("@idBairroAntigo")},
                [chamadas, erro](db::ProcContext& ctx) {
                    // Calls one and two do the real work, so by the third there are changes to
                    // undo. A failure at the first call would prove little.
                    if (++*chamadas == 3) {
                        // Provokes the failure inside the database with a row of NULLs, in
                        // contrast to the other case, which reports it through the return value
                        // alone.
                        if (erro)
                            ctx.exec(QStringLiteral("INSERT INTO tbgBairro (idCidade, nmBairro) "
                                                    "VALUES (NULL, NULL)"));
                        ctx.setRetorno(-1);
                        return;
                    }
                    // Hands the same context to the real procedure, which is why the parameters
                    // declared above must carry the names it reads.
                    db::ProcRegistry::find(QStringLiteral("SPUCorrigeBairro"))->body(ctx);
                });
        TfrmCorrigirBairros f;
        // Puts the failing procedure in place of the form's own before the merge is started.
        f.SPU.setProcedureName(QStringLiteral("SPUtesteCorrigeBairro"));
        f.show();
        escolhe(f.cbbCidade, campinas);
        // itens() returns a copy of the names, so the loop in seleciona() is not disturbed as the
        // list empties. All five districts are picked.
        seleciona(f.lbBairro, f.btnAdicionar, itens(f.lbBairro));
        f.edtBairro->setText(QStringLiteral("CENTRO"));
        dialogs->answer(mrOk, QStringLiteral("ERRO:\n"));
        QTest::mouseClick(f.btnGravar, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
        // Exactly three calls: the merge stops at the first failure and leaves rows four and five
        // untried.
        EXPECT_EQ(*chamadas, 3) << c.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgBairro")), 5) << c.nome;
        // The new district was created before the references were moved, so it has to disappear
        // too.
        EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM tbgBairro WHERE nmBairro = 'CENTRO'"))
                            .isNull())
                << c.nome;
        for (int i = 0; i < 5; ++i) {
            // Districts 0 and 1 had already been repointed when the third call failed. Finding
            // their addresses and streets back on the old ids is what proves the rollback.
            EXPECT_EQ(coluna(i + 1, "idBairro").toInt(), bairros[i]) << c.nome;
            EXPECT_EQ(scalar(QStringLiteral(
                                     "SELECT idBairro FROM tbgLogradouro WHERE nmLogradouro = :n"),
                             {{QStringLiteral("n"), QStringLiteral("Rua %1").arg(i)}})
                              .toInt(),
                      bairros[i])
                    << c.nome;
        }
        // The lists stay as they were, for the user to try again.
        EXPECT_EQ(f.lbSelecionadas->count(), 5) << c.nome;
        EXPECT_EQ(f.edtBairro->text(), QStringLiteral("CENTRO")) << c.nome;
    }
}

// One form serves the four cases. In each of them a single input is missing or short, and the
// message and the focused widget must both point to it.
TEST_F(Corrigir, NothingIsMergedWithoutPicksNameOrAWholeCep) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int centro = bairro(QStringLiteral("Centro"), campinas);
    logradouro(QStringLiteral("Rua A"), centro);
    TfrmCorrigirLogradouro f;
    f.show();
    escolhe(f.cbbCidade, campinas);
    escolhe(f.cbbBairro, centro);
    struct Caso {
        const char* nome;
        bool seleciona;
        const char* correto;
        const char* cep;
        const char* mensagem;
        const char* foco;
    };
    // The last case has seven digits where a CEP has eight, so it must get the "incompleto"
    // message and not the one for an empty field.
    const Caso casos[] = {
            {"no pick", false, "RUA A", "13015001", "Informe os Logradouros que Serão Corrigidas!",
             "lbLogradouro"},
            {"no name", true, "  ", "13015001", "Informe o Nome Correto do logradouro!",
             "edtLogradouro"},
            {"no CEP", true, "RUA A", "", "Informe o CEP Correto do logradouro!", "edtCEP"},
            {"seven digits", true, "RUA A", "1301500", "CEP informado está incompleto!", "edtCEP"},
    };
    for (const Caso& c : casos) {
        // Puts back the pick of the previous case. In the first two passes the list is empty and
        // nothing happens; from the third on, "Rua A" must return to the candidates or seleciona()
        // would not find it.
        f.lbSelecionadas->setCurrentRow(0);
        QTest::mouseClick(f.btnRemover, Qt::LeftButton);
        if (c.seleciona) seleciona(f.lbLogradouro, f.btnAdicionar, {QStringLiteral("Rua A")});
        f.edtLogradouro->setText(QString::fromUtf8(c.correto));
        f.edtCEP->clear();
        // Keys go in at the cursor, so it is set to the start. The empty CEP sends no keys at all.
        f.edtCEP->setCursorPosition(0);
        QTest::keyClicks(f.edtCEP, QString::fromUtf8(c.cep));
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.btnGravar, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
        // focusWidget() can be null, and the empty name then makes the comparison fail instead of
        // crashing the test.
        EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(),
                  QLatin1String(c.foco))
                << c.nome;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmLogradouro FROM tbgLogradouro")).toString(),
              QStringLiteral("Rua A"));
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), 1);
}

// Picks belong to one district. If they outlived a change of parent, streets of two districts
// could be merged into one.
TEST_F(Corrigir, ChangingTheParentDiscardsThePicks) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int centro = bairro(QStringLiteral("Centro"), campinas);
    const int cambui = bairro(QStringLiteral("Cambuí"), campinas);
    logradouro(QStringLiteral("Rua A"), centro);
    logradouro(QStringLiteral("Rua B"), cambui);
    TfrmCorrigirLogradouro f;
    f.show();
    // City first: the district combo is filled from the chosen city.
    escolhe(f.cbbCidade, campinas);
    escolhe(f.cbbBairro, centro);
    seleciona(f.lbLogradouro, f.btnAdicionar, {QStringLiteral("Rua A")});
    f.edtLogradouro->setText(QStringLiteral("RUA A"));
    f.edtCEP->setText(QStringLiteral("13015001"));
    escolhe(f.cbbBairro, cambui);
    EXPECT_EQ(itens(f.lbLogradouro), QStringList{QStringLiteral("Rua B")});
    EXPECT_EQ(f.lbSelecionadas->count(), 0);
    EXPECT_TRUE(f.edtLogradouro->text().isEmpty());
    // The field may keep its hyphen and blanks when empty, so these are removed before the check.
    EXPECT_TRUE(f.edtCEP->text().remove(QLatin1Char('-')).trimmed().isEmpty());
    // A new pick, so that going back to the city prompt has something to discard.
    seleciona(f.lbLogradouro, f.btnAdicionar, {QStringLiteral("Rua B")});
    f.cbbCidade->setCurrentIndex(0);
    EXPECT_EQ(f.lbLogradouro->count(), 0);
    EXPECT_EQ(f.lbSelecionadas->count(), 0);
    // Just the prompt entry is left, as no city is chosen.
    EXPECT_EQ(f.cbbBairro->count(), 1);
}

TEST_F(Corrigir, AMergeNeedsItsOperationCode) {
    const int a = cidade(QStringLiteral("Sao Paulo"));
    // Replaces the login made in SetUp by one with two codes, before the form exists. These are
    // not enough for merging cities.
    logaCom({100000258, 100000259});
    TfrmCorrigirCidades f;
    f.show();
    escolhe(f.cbbEstado, SP);
    seleciona(f.lbCidade, f.btnAdicionar, {QStringLiteral("Sao Paulo")});
    f.edtCidade->setText(QStringLiteral("SÃO PAULO"));
    dialogs->answer(mrOk, QStringLiteral("Sem permissão para executar esta operação!"));
    QTest::mouseClick(f.btnGravar, Qt::LeftButton);
    // A merge of even one city would have put a new row in its place, so the unchanged id shows
    // that nothing ran.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idCidade FROM tbgCidade")).toInt(), a);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgCidade")), 1);
}
