// The laboratory as the database keeps it: where each OS stands in its
// store's workflow, and the rules kept without the client.
#include "LaboratorioTest.h"
#include "database/procedures/lab/Laboratorio.h"
#include "database/procedures/lab/Medidas.h"
#include "laboratory/workflow/Etapas.h"
#include "platform/db/DbError.h"

#include <map>

using namespace Qt::StringLiterals;

namespace {

// One store's workflow of five active steps, with a sixth deactivated one at
// position 2 (kept for the orders that went through it), and a second store
// on a workflow of its own so that steps never cross stores.
class EtapasWorkflow : public LaboratorioTest {
protected:
    // Builds two workflows that every test in this fixture starts from. Positions in the first run
    // surfacar 1, montar 2, conferir 3, agencia 4, retirada 5, with antiga also at 2 but inactive.
    // The tests refer to steps by these names, so renumbering or inserting a step here changes the
    // neighbours they expect.
    void SetUp() override {
        LaboratorioTest::SetUp();
        loja = novaLoja(41, u"LOJA WORKFLOW"_s);
        outraLoja = novaLoja(42, u"LOJA OUTRA"_s);
        const int surf = novoCentro(u"SURFAÇAGEM"_s);
        const int loj = novoCentro(u"LOJA"_s);
        const int surfacar = novaAtividade(u"SURFAÇAR"_s, 2);
        const int montar = novaAtividade(u"MONTAR"_s, 1);
        const int wf = novoWorkflow(u"PADRÃO"_s);
        etapa["surfacar"] = novaEtapa(wf, 1, atividadeDoCentro(surf, surfacar));
        etapa["antiga"] = novaEtapa(wf, 2, atividadeDoCentro(surf, montar));
        // This must come before montar is added: two active steps of a workflow cannot hold the
        // same position, so position 2 has to be released first. The assertion is fatal because
        // the later steps make no sense if the deactivation did not happen.
        ASSERT_EQ(proc(u"SPUlabWorkflowDesativaAtividade"_s,
                       {{u"@idWorkflowAtividade"_s, etapa["antiga"]}})
                          .toInt(),
                  1);
        etapa["montar"] = novaEtapa(wf, 2, atividadeDoCentro(loj, montar));
        etapa["conferir"] = novaEtapa(wf, 3, atividadeDoCentro(loj, lab::AtividadeConferenciaLoja));
        // The second workflow has no step with this activity, which is why EtapaAgencia is
        // expected to find nothing for outraLoja.
        etapa["agencia"] = novaEtapa(wf, 4, atividadeDoCentro(loj, lab::AtividadeAgencia));
        etapa["retirada"] =
                novaEtapa(wf, 5, atividadeDoCentro(loj, lab::AtividadeAguardandoRetirada));
        proc(u"SPIlabWorkflowLojas"_s, {{u"@idWorkflow"_s, wf}, {u"@idLoja"_s, loja}});
        const int outro = novoWorkflow(u"OUTRO"_s);
        // Uses the same centre and activity as surfacar, so a lookup that ignored the workflow
        // could pick the wrong one of the two; their differing step ids expose it.
        etapa["outra"] = novaEtapa(outro, 1, atividadeDoCentro(surf, surfacar));
        proc(u"SPIlabWorkflowLojas"_s, {{u"@idWorkflow"_s, outro}, {u"@idLoja"_s, outraLoja}});
    }
    // Reduces an optional step to its id, with 0 for no step, so that present and absent
    // neighbours can be compared in one expression.
    qint64 chave(const std::optional<lab::Etapa>& e) { return e ? e->idWorkflowAtividade : 0; }
    int loja = 0;
    int outraLoja = 0;
    // Step ids by short name. Reading a name that SetUp did not fill inserts 0, which is also what
    // chave gives for no step, so a misspelt name can look like a missing step.
    std::map<std::string, int> etapa;
};

TEST_F(EtapasWorkflow, EveryPositionKnowsTheStoresFirstLastAgencyPreviousAndNextStep) {
    EXPECT_EQ(chave(lab::PrimeiraEtapa(conn(), loja)), etapa["surfacar"]);
    EXPECT_EQ(chave(lab::UltimaEtapa(conn(), loja)), etapa["retirada"]);
    EXPECT_EQ(chave(lab::EtapaAgencia(conn(), loja)), etapa["agencia"]);
    // With a single step, the first and the last are the same one.
    EXPECT_EQ(chave(lab::PrimeiraEtapa(conn(), outraLoja)), etapa["outra"]);
    EXPECT_EQ(chave(lab::UltimaEtapa(conn(), outraLoja)), etapa["outra"]);
    EXPECT_FALSE(lab::EtapaAgencia(conn(), outraLoja).has_value());

    // Each row names the current step and the neighbours expected around it. For antiga, at
    // position 2, these are the steps at 1 and 3: montar shares its position and so is neither
    // before nor after it.
    const struct Case {
        const char* atual;
        const char* anterior; // "" for none
        const char* seguinte;
    } casos[] = {
            {"surfacar", "", "montar"},
            {"montar", "surfacar", "conferir"},
            {"conferir", "montar", "agencia"},
            {"agencia", "conferir", "retirada"},
            {"retirada", "agencia", ""},
            // An OS left on a step deactivated since goes on from its position.
            {"antiga", "surfacar", "conferir"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.atual);
        // A new order for each row, so no row depends on an earlier move.
        const int os = novaOS(loja, etapa[c.atual]);
        // An empty name has a zero first character, so the expected id becomes 0 without looking
        // the name up in the map.
        EXPECT_EQ(chave(lab::EtapaAnterior(conn(), os)), *c.anterior ? etapa[c.anterior] : 0);
        EXPECT_EQ(chave(lab::EtapaSeguinte(conn(), os)), *c.seguinte ? etapa[c.seguinte] : 0);
        // The view lists the store's active steps, one of them current when the step is active.
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM vwWorkflowOS WHERE idOS = :os"_s, {{u"os"_s, os}})
                          .toInt(),
                  5);
        // An order on antiga still sees the five active steps, but none is flagged, because its
        // own step is not among them.
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM vwWorkflowOS WHERE idOS = :os AND flAtual = 1"_s,
                         {{u"os"_s, os}})
                          .toInt(),
                  std::string(c.atual) == "antiga" ? 0 : 1);
    }
}

TEST_F(EtapasWorkflow, ActiveStepsOfAWorkflowCannotShareAPosition) {
    // The workflow and the activity are taken from montar's row so that both ids refer to existing
    // records. Position 3 is already held by the active step conferir.
    const int wf =
            scalar(u"SELECT idWorkflow FROM labWorkflowAtividade WHERE idWorkflowAtividade = :e"_s,
                   {{u"e"_s, etapa["montar"]}})
                    .toInt();
    const int ac =
            scalar(u"SELECT idAtividadeCentro FROM labWorkflowAtividade WHERE idWorkflowAtividade = :e"_s,
                   {{u"e"_s, etapa["montar"]}})
                    .toInt();
    EXPECT_THROW(novaEtapa(wf, 3, ac), db::DbError);
}

TEST_F(EtapasWorkflow, AStoreFollowsOneWorkflow) {
    const int terceiro = novoWorkflow(u"TERCEIRO"_s);
    // The procedure reports the refusal by returning -1 and does not throw; the count below
    // confirms that the store's existing link is still the only one.
    EXPECT_EQ(proc(u"SPIlabWorkflowLojas"_s, {{u"@idWorkflow"_s, terceiro}, {u"@idLoja"_s, loja}})
                      .toInt(),
              -1);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM labWorkflowLojas WHERE idLoja = :l"_s, {{u"l"_s, loja}})
                      .toInt(),
              1);
    // The same link written directly, bypassing the procedure, must fail too: the database itself
    // keeps the rule.
    EXPECT_THROW(exec(u"INSERT INTO labWorkflowLojas (idWorkflow, idLoja) VALUES (:w, :l)"_s,
                      {{u"w"_s, terceiro}, {u"l"_s, loja}}),
                 db::DbError);
}

TEST_F(EtapasWorkflow, AnOSIsAttendedOnceAtTheLastStepOrConcluded) {
    const int os = novaOS(loja, etapa["surfacar"]);
    // Queries the order again on each call, since the procedures change the row between checks. A
    // non-null dtAtendida counts as attended.
    auto atendida = [&] {
        return !scalar(u"SELECT dtAtendida FROM labOS WHERE idOS = :os"_s, {{u"os"_s, os}})
                        .isNull();
    };
    EXPECT_FALSE(atendida());
    proc(u"SPUlabOS_AtividadeAtual"_s,
         {{u"@idOS"_s, os}, {u"@idworkflowAtividade"_s, etapa["retirada"]}});
    EXPECT_TRUE(atendida());
    // Moving back from the last step, 5, to step 4 clears the date again.
    proc(u"SPUlabOS_AtividadeAtual"_s,
         {{u"@idOS"_s, os}, {u"@idworkflowAtividade"_s, etapa["agencia"]}});
    EXPECT_FALSE(atendida());
    // The order stays at agencia, which is not the last step, so here it is the concluded status
    // that sets the date.
    proc(u"SPUlabOS_FinalizaOS"_s, {{u"@idOS"_s, os},
                                    {u"@idworkflowAtividade"_s, etapa["agencia"]},
                                    {u"@idStatusOS"_s, lab::StatusOSConcluida}});
    EXPECT_TRUE(atendida());
}

TEST_F(EtapasWorkflow, ARejectionLeavesTheOSRejectedAndOtherEventsDoNot) {
    const struct Case {
        int tipo;
        int status;
    } casos[] = {{lab::EventoObservacao, lab::StatusOSAberta},
                 {lab::EventoRejeicao, lab::StatusOSRejeitada}};
    for (const Case& c : casos) {
        SCOPED_TRACE(c.tipo);
        const int os = novaOS(loja, etapa["montar"]);
        QVariant id;
        // The return value signals success with 1, while the new event's id comes back separately
        // through the output parameter.
        EXPECT_EQ(proc(u"SPIlabEventoOS"_s,
                       {{u"@idTipoEventoOS"_s, c.tipo},
                        {u"@idOS"_s, os},
                        {u"@dsEvento"_s, u"Lente riscada"_s},
                        {u"@idWorkFlowAtividadeD"_s, etapa["montar"]},
                        {u"@idLoja"_s, loja},
                        {u"@idUsuario"_s, 1}},
                       u"@idEventoOS"_s, &id)
                          .toInt(),
                  1);
        EXPECT_GT(id.toInt(), 0);
        EXPECT_EQ(
                scalar(u"SELECT idStatusOS FROM labOS WHERE idOS = :os"_s, {{u"os"_s, os}}).toInt(),
                c.status);
    }
    // Type 99 is turned down with a return of 0, not an exception.
    EXPECT_EQ(proc(u"SPIlabEventoOS"_s,
                   {{u"@idTipoEventoOS"_s, 99}, {u"@idOS"_s, novaOS(loja, etapa["montar"])}})
                      .toInt(),
              0);
}

TEST_F(EtapasWorkflow, OrdersFollowTheirSaleCancelledOrDeactivated) {
    const int venda =
            scalar(u"INSERT INTO tbgVenda (cdVenda) VALUES (77001) RETURNING idVenda"_s).toInt();
    const int os = novaOS(loja, etapa["montar"], venda);
    // Gives the order an event, so that the deletion at the end has a dependent row to remove as
    // well.
    proc(u"SPIlabEventoOS"_s, {{u"@idTipoEventoOS"_s, lab::EventoAbertura},
                               {u"@idOS"_s, os},
                               {u"@idWorkFlowAtividadeD"_s, etapa["montar"]}});
    auto cancelada = [&] {
        return scalar(u"SELECT flVendaCancelada FROM labOS WHERE idOS = :os"_s, {{u"os"_s, os}})
                .toInt();
    };
    EXPECT_EQ(cancelada(), 0);
    // Only the sale is updated, with no laboratory procedure called, yet the order's flag must
    // follow: status 3 raises it and status 1 lowers it again.
    exec(u"UPDATE tbgVenda SET idStatusFinanceiro = 3 WHERE idVenda = :v"_s, {{u"v"_s, venda}});
    EXPECT_EQ(cancelada(), 1);
    exec(u"UPDATE tbgVenda SET idStatusFinanceiro = 1 WHERE idVenda = :v"_s, {{u"v"_s, venda}});
    EXPECT_EQ(cancelada(), 0);
    EXPECT_EQ(proc(u"SPDlabOSVenda"_s, {{u"@idVenda"_s, venda}}).toInt(), 1);
    // These counts cover whole tables, so they hold only while this test's order and event are the
    // only ones present.
    EXPECT_EQ(contaLinhas(u"labOS"_s), 0);
    EXPECT_EQ(contaLinhas(u"labEventoOS"_s), 0);
}

TEST_F(EtapasWorkflow, EachNewOSGetsTheNextNumber) {
    // Only the difference between the two numbers is checked, so the test does not depend on where
    // numbering starts.
    QVariant primeiro, segundo;
    proc(u"SPIlabOS"_s, {{u"@idLoja"_s, loja}, {u"@idWorkflowAtividade"_s, etapa["surfacar"]}},
         u"@cdOS"_s, &primeiro);
    proc(u"SPIlabOS"_s, {{u"@idLoja"_s, loja}, {u"@idWorkflowAtividade"_s, etapa["surfacar"]}},
         u"@cdOS"_s, &segundo);
    EXPECT_GT(primeiro.toInt(), 0);
    EXPECT_EQ(segundo.toInt(), primeiro.toInt() + 1);
}

TEST(MedidasOS, AreReadAndWrittenWithADecimalCommaWhateverTheLocale) {
    // Comma and point both serve as the decimal mark, and output has two decimals: ",5" gives
    // "0,50", and "+3,1" loses its sign. Mixing both marks, as in "1.234,5", or giving three
    // decimals, as in "1,234", is refused rather than read as thousands or rounded.
    const struct Case {
        const char* digitado;
        const char* gravado; // "" when refused
    } casos[] = {
            {"12", "12,00"},  {"12,5", "12,50"},    {"12.5", "12,50"}, {"-0,25", "-0,25"},
            {"+3,1", "3,10"}, {" 62,00 ", "62,00"}, {",5", "0,50"},    {"1.234,5", ""},
            {"1,234", ""},    {"abc", ""},          {"-", ""},         {"", ""},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.digitado);
        const auto v = lab::LeMedida(QString::fromUtf8(c.digitado));
        // A refused text becomes a null QString, which compares equal to the empty one built from
        // "".
        EXPECT_EQ(v ? lab::TextoMedida(*v) : QString(), QString::fromUtf8(c.gravado));
    }
}

TEST_F(EtapasWorkflow, MeasuresAreStoredInTheFixedFormatAndBadOnesRefused) {
    QVariant id;
    // Measures are passed as typed and normalised on the way in: "18.5" is kept as "18,50" and
    // "22" as "22,00".
    proc(u"SPIlabOS"_s,
         {{u"@idLoja"_s, loja},
          {u"@idWorkflowAtividade"_s, etapa["surfacar"]},
          {u"@Ponte"_s, u"18.5"_s},
          {u"@ALT"_s, u"22"_s},
          {u"@DP"_s, u""_s},
          {u"@odlEsferico"_s, u"-1,25"_s}},
         u"@idOS"_s, &id);
    const db::ResultSet r =
            conn().execute(u"SELECT Ponte, ALT, DP, odlEsferico FROM labOS WHERE idOS = "_s +
                           QString::number(id.toInt()));
    EXPECT_EQ(r.cell(0, 0).toString(), u"18,50"_s);
    EXPECT_EQ(r.cell(0, 1).toString(), u"22,00"_s);
    // An empty measure is accepted and stored as NULL, unlike a malformed one, which makes the
    // call fail.
    EXPECT_TRUE(r.cell(0, 2).isNull());
    EXPECT_EQ(r.cell(0, 3).toString(), u"-1,25"_s);
    // The update throws for a value with both marks, so a bad measure is not silently turned into
    // NULL.
    EXPECT_THROW(proc(u"SPUlabOS"_s, {{u"@idOS"_s, id}, {u"@AM"_s, u"1.234,56"_s}}), db::DbError);
}

} // namespace
