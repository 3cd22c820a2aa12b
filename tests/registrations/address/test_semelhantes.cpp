// The similar-street finder: its terms, their weights and the order of the list.
#include "AddressTest.h"
#include "registrations/ufrmLogradourosSemelhantes.h"

#include <QTreeWidget>

using Termos = QList<QPair<QString, int>>;

// A name of n words gives the whole name weight n, then each shorter leading run down to two words
// its own length, then single words weight 1. Stop words are left out of the single words, but
// only at their first occurrence: in "Rua da Paz da Serra" the second "da" stays as a term.
TEST(TermosSemelhantes, WordsAndLeadingRunsWithTheirWeights) {
    struct Caso {
        const char* nome;
        const char* logradouro;
        // The lists are compared element by element, so the order of the terms counts as well as
        // their weights.
        Termos esperado;
    };
    // A lone ordinary word appears once, with weight 1, while a lone stop word gives no terms at
    // all. Doubled blanks are reduced to one in the runs too, so "Travessa  Paraná" yields
    // "Travessa Paraná" with weight 2.
    const Caso casos[] = {
            {"the worked example",
             "Rua São João da Serra",
             {{QStringLiteral("Rua São João da Serra"), 5},
              {QStringLiteral("Rua São João da"), 4},
              {QStringLiteral("Rua São João"), 3},
              {QStringLiteral("Rua São"), 2},
              {QStringLiteral("São"), 1},
              {QStringLiteral("João"), 1},
              {QStringLiteral("Serra"), 1}}},
            {"a second stop word stays",
             "Rua da Paz da Serra",
             {{QStringLiteral("Rua da Paz da Serra"), 5},
              {QStringLiteral("Rua da Paz da"), 4},
              {QStringLiteral("Rua da Paz"), 3},
              {QStringLiteral("Rua da"), 2},
              {QStringLiteral("Paz"), 1},
              {QStringLiteral("da"), 1},
              {QStringLiteral("Serra"), 1}}},
            {"stop words in any case",
             "AV. DO CONTORNO",
             {{QStringLiteral("AV. DO CONTORNO"), 3},
              {QStringLiteral("AV. DO"), 2},
              {QStringLiteral("CONTORNO"), 1}}},
            {"one word", "Serra", {{QStringLiteral("Serra"), 1}}},
            {"one stop word", "Avenida", {}},
            {"doubled blanks",
             "Travessa  Paraná",
             {{QStringLiteral("Travessa Paraná"), 2}, {QStringLiteral("Paraná"), 1}}},
            {"nothing typed", "   ", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfrmLogradourosSemelhantes::Termos(QString::fromUtf8(c.logradouro)), c.esperado)
                << c.nome;
}

class Semelhantes : public AddressTest {
protected:
    // The keys kept are those of the streets a search in Centro may return. Avenida Brasil shares
    // no term with the searches, and the second "Rua São João da Serra" lies in Cambuí, so its
    // appearance would show that the district was ignored.
    void SetUp() override {
        AddressTest::SetUp();
        const int campinas = cidade(QStringLiteral("Campinas"));
        centro = bairro(QStringLiteral("Centro"), campinas);
        const int cambui = bairro(QStringLiteral("Cambuí"), campinas);
        serra = logradouro(QStringLiteral("Rua São João da Serra"), centro);
        saoJoao = logradouro(QStringLiteral("Rua São João"), centro);
        travessa = logradouro(QStringLiteral("Travessa João"), centro);
        serraAzul = logradouro(QStringLiteral("Rua Serra Azul"), centro);
        logradouro(QStringLiteral("Avenida Brasil"), centro);
        logradouro(QStringLiteral("Rua São João da Serra"), cambui);
    }
    // Reads the street keys in display order from the user data of the first column, so a
    // comparison checks both content and ranking.
    QList<int> chaves(const TfrmLogradourosSemelhantes& d) {
        QList<int> out;
        for (int i = 0; i < d.lsvLogradouros->topLevelItemCount(); ++i)
            out << d.lsvLogradouros->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return out;
    }
    // Sets the fields before VerificaSemelhantes, which searches with them. A test may call this
    // repeatedly on one dialog; each search has to replace the previous list.
    void preenche(TfrmLogradourosSemelhantes& d, const QString& nome) {
        d.nmLogradouro = nome;
        d.nmBairro = QStringLiteral("Centro");
        d.nmCidade = QStringLiteral("Campinas");
        d.nmEstado = QStringLiteral("São Paulo");
        d.sgEstado = QStringLiteral("SP");
        d.idLogradouro = 0;
        d.VerificaSemelhantes();
    }
    int centro = 0, serra = 0, saoJoao = 0, travessa = 0, serraAzul = 0;
};

TEST_F(Semelhantes, ClosestFirstEachStreetOnceOnlyInTheDistrict) {
    TfrmLogradourosSemelhantes d;
    // Checked before the first search, since the helper sets this field to 0.
    EXPECT_EQ(d.idLogradouro, -1);
    // Typed without accents and in upper case.
    preenche(d, QStringLiteral("RUA SAO JOAO DA SERRA"));
    // Weight 5, weight 3 ("Rua São João"), then the streets of weight 1 by name.
    EXPECT_EQ(chaves(d), (QList<int>{serra, saoJoao, serraAzul, travessa}));
    // The list shows the name as stored, with its accents, not as typed.
    EXPECT_EQ(linhas(d.lsvLogradouros, 0).first(), QStringLiteral("Rua São João da Serra"));
    const QTreeWidgetItem* primeiro = d.lsvLogradouros->topLevelItem(0);
    EXPECT_EQ(primeiro->text(1), QStringLiteral("Centro"));
    EXPECT_EQ(primeiro->text(2), QStringLiteral("Campinas"));
    EXPECT_EQ(primeiro->text(3), QStringLiteral("São Paulo"));
    EXPECT_EQ(primeiro->text(4), QStringLiteral("SP"));
}

TEST_F(Semelhantes, OneWordSeeksThatWordAlone) {
    TfrmLogradourosSemelhantes d;
    preenche(d, QStringLiteral("Azul"));
    EXPECT_EQ(chaves(d), QList<int>{serraAzul});
    // "Rua" is a stop word and yields no terms, so the list must end up empty although three
    // streets in Centro begin with it. This also shows that the earlier hit is cleared.
    preenche(d, QStringLiteral("Rua"));
    EXPECT_TRUE(chaves(d).isEmpty());
}

TEST_F(Semelhantes, WildcardsTypedMatchThemselves) {
    TfrmLogradourosSemelhantes d;
    // Taken as a LIKE wildcard, the sign would match every street in the district.
    preenche(d, QStringLiteral("%"));
    EXPECT_TRUE(chaves(d).isEmpty());
    // The quotes must stay part of the search text; read as SQL, the condition would hold for
    // every row.
    preenche(d, QStringLiteral("' OR '1'='1"));
    EXPECT_TRUE(chaves(d).isEmpty());
}
