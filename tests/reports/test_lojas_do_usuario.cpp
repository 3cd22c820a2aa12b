// Listings whose store list is left empty cover every store the user may
// see: when the list holds no store at all (a user without stores, a region
// ticked where he sees none), they show nothing, never the whole chain.
#include "RelatoriosTest.h"
#include "reports/ufrmImpAniversariantes.h"
#include "reports/ufrmImpClientesAtivos.h"
#include "reports/ufrmImpVendasCanceladas.h"
#include "reports/ufrmImpVendasNaoFaturadas.h"
#include "reports/ufrmImpVendasZorvi.h"

#include <QDateEdit>
#include <QLineEdit>
#include <functional>

using namespace Qt::StringLiterals;

class LojasDoUsuarioTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        // The branch report reads the sales of units with a branch.
        const int filial =
                scalar(u"INSERT INTO dbCorporativo.tbgFilial (nmFilial) VALUES ('AGENCIA') RETURNING idFilial"_s)
                        .toInt();
        exec(u"UPDATE tbgUnidade SET idFilial = :f"_s, {{u"f"_s, filial}});
    }

    struct Caso {
        const char* nome;
        QString mensagem;  // the report's "nothing found"
        bool todasRegioes; // its region list offers every region of the chain
        std::function<bool(const QStringList& regioes)> prepara;
    };

    static std::vector<Caso> casos() {
        return {
                {"active customers", u"Nenhum lançamento encontrado!"_s, false,
                 [](const QStringList& regioes) {
                     TfrmImpClientesAtivos f;
                     f.show();
                     f.edtInicio->setText(u"01/07/2025"_s);
                     f.edtFinal->setText(u"31/07/2025"_s);
                     for (const QString& r : regioes) marca(f.Filtro->Regioes, r);
                     return f.Prepara();
                 }},
                {"birthdays", u"Nenhum lançamento encontrado!"_s, false,
                 [](const QStringList& regioes) {
                     TfrmImpAniversariantes f;
                     f.show();
                     f.edtIniNas->setText(u"01/01/2025"_s);
                     f.edtFimNas->setText(u"31/12/2025"_s);
                     for (const QString& r : regioes) marca(f.Filtro->Regioes, r);
                     return f.Prepara();
                 }},
                {"cancelled sales", u"Nenhum lançamento localizado!"_s, false,
                 [](const QStringList&) {
                     TfrmImpVendasCanceladas f;
                     f.show();
                     f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 7, 1));
                     f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 7, 31));
                     return f.Prepara();
                 }},
                {"divergent values", u"Nenhuma Registro Localizada!"_s, true,
                 [](const QStringList& regioes) {
                     TfrmImpVendasNaoFaturadas f;
                     f.show();
                     f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 7, 1));
                     f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 7, 31));
                     for (const QString& r : regioes) marca(f.Filtro->Regioes, r);
                     return f.Prepara();
                 }},
                {"branch sales", u"Nenhum lançamento localizado!"_s, true,
                 [](const QStringList& regioes) {
                     TfrmImpVendasZorvi f;
                     f.show();
                     for (const QString& r : regioes) marca(f.Filtro->Regioes, r);
                     return f.Prepara();
                 }},
        };
    }
};

TEST_F(LojasDoUsuarioTest, AUserWithoutStoresIsShownNoStoresSales) {
    exec(u"DELETE FROM segUsuarioLoja WHERE idPessoa = :u"_s, {{u"u"_s, Local->idUsuario}});
    for (const Caso& k : casos()) {
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(k.prepara({})) << k.nome;
        EXPECT_EQ(dialogs->messages.empty() ? QString() : dialogs->messages.back().text, k.mensagem)
                << k.nome;
        dialogs->messages.clear();
    }
}

// The region lists of these reports offer every region; one where the user
// sees no store lists no store, and so reports on none.
TEST_F(LojasDoUsuarioTest, ARegionWithoutTheUsersStoresShowsNothing) {
    // VALE, not the user's, alone in its region, with a sale of its unit.
    const int leste = regiao(u"REGIAO LESTE"_s);
    exec(u"UPDATE tbgLoja SET idRegiao = :r WHERE idLoja = :l"_s,
         {{u"r"_s, leste}, {u"l"_s, vale}});
    const int unidadeVale = unidade(903, u"UNIDADE VALE"_s, vale);
    exec(u"UPDATE tbgUnidade SET idFilial = (SELECT MIN(idFilial) FROM dbCorporativo.tbgFilial) WHERE idUnidade = :u"_s,
         {{u"u"_s, unidadeVale}});
    exec(u"UPDATE tbgVenda SET idUnidade = :u WHERE idVenda = :v"_s,
         {{u"u"_s, unidadeVale}, {u"v"_s, s4}});
    for (const Caso& k : casos()) {
        if (!k.todasRegioes) continue;
        dialogs->answer(mrOk, k.mensagem);
        EXPECT_FALSE(k.prepara({u"REGIAO LESTE"_s})) << k.nome;
        dialogs->messages.clear();
    }
}
