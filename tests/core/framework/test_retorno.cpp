// A procedure's answer is read by meaning, and a refusal always reaches the user.
#include "FrameworkTest.h"
#include "core/ufrmSimples.h"
#include "platform/db/StoredProc.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Checks how the answer of a stored procedure is interpreted and how a demand that is not met
// reaches the user. A registered procedure echoes the value it is sent, so responde can produce
// any answer without real data. The first test reads the answer through Recusou, Sucesso and
// Chave; the others use the Exige methods, which throw inside a form's Evento guard or return the
// value.
const QString kProc = u"prTesteRetorno"_s;
const QString kValor = u"@Valor"_s;

// Answers @Retorno with whatever the test sends in @Valor (null included).
void registraProcedimento() {
    db::ProcRegistry::add(kProc, {kValor}, [](db::ProcContext& c) { c.setRetorno(c.in(kValor)); });
}

class RetornoTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        registraProcedimento();
    }
    // Registration in SetUp has to come first, since the procedure is found by name. The object is
    // returned after execution, with its answer ready to be read.
    db::StoredProc responde(const QVariant& valor) {
        db::StoredProc sp(&conn(), kProc);
        sp.ParamByName(kValor).Value = valor;
        sp.ExecProc();
        return sp;
    }
};

} // namespace

TEST_F(RetornoTest, EachMeaningReadsOnlyItsOwnAnswers) {
    // Only -1 is a refusal and only 1 a success, while Chave gives a positive answer as it is and
    // 0 for the rest. So 1 is also a key, and -2, null and text mean nothing.
    const struct {
        const char* nome;
        QVariant valor;
        bool recusou;
        bool sucesso;
        qint64 chave;
    } casos[] = {
            {"refusal", -1, true, false, 0},           {"success", 1, false, true, 1},
            {"a new key", 4711, false, false, 4711},   {"zero", 0, false, false, 0},
            {"another negative", -2, false, false, 0}, {"no answer", QVariant(), false, false, 0},
            {"text", u"abc"_s, false, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const db::StoredProc sp = responde(c.valor);
        EXPECT_EQ(sp.Recusou(), c.recusou);
        EXPECT_EQ(sp.Sucesso(), c.sucesso);
        EXPECT_EQ(sp.Chave(), c.chave);
    }
}

TEST_F(RetornoTest, ARefusedAnswerIsShownByTheFormsGuardForEveryDemand) {
    using Exige = std::function<void(const db::StoredProc&, const QString&)>;
    // The lambdas give the four demands one signature, so a single table can drive them; a
    // returned key or outcome is dropped here.
    const Exige aceite = [](const db::StoredProc& sp, const QString& m) { sp.ExigeAceite(m); };
    const Exige sucesso = [](const db::StoredProc& sp, const QString& m) { sp.ExigeSucesso(m); };
    const Exige chave = [](const db::StoredProc& sp, const QString& m) { sp.ExigeChave(m); };
    const Exige umDe = [](const db::StoredProc& sp, const QString& m) {
        sp.ExigeUmDe({0, 1, 2}, m);
    };
    const struct {
        const char* nome;
        Exige exige;
        QVariant valor;
        bool recusado;
    } casos[] = {
            {"refusal demanded accepted", aceite, -1, true},
            {"any other answer is accepted", aceite, 0, false},
            {"success demanded, refusal", sucesso, -1, true},
            {"success demanded, zero", sucesso, 0, true},
            {"success demanded, success", sucesso, 1, false},
            {"key demanded, zero", chave, 0, true},
            {"key demanded, no answer", chave, QVariant(), true},
            {"key demanded, refusal", chave, -1, true},
            {"key demanded, a key", chave, 12, false},
            {"listed outcome, zero", umDe, 0, false},
            {"listed outcome, two", umDe, 2, false},
            {"unlisted outcome", umDe, 3, true},
            {"unlisted refusal", umDe, -1, true},
            {"outcome demanded, no answer", umDe, QVariant(), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture lives through all the cases, so messages from the previous one would spoil
        // the count.
        dialogs->messages.clear();
        if (c.recusado) dialogs->answer(mrOk, u"A linha não foi gravada."_s);
        TfrmSimples f;
        bool seguiu = false;
        f.Evento([&] {
            const db::StoredProc sp = responde(c.valor);
            c.exige(sp, u"A linha não foi gravada."_s);
            // Reached only when the demand is met: a throw leaves the lambda first, which shows
            // that the code after a refusal is skipped.
            seguiu = true;
        });
        EXPECT_EQ(seguiu, !c.recusado);
        // Asserted because front() below needs a message to exist.
        ASSERT_EQ(dialogs->messages.size(), c.recusado ? 1u : 0u);
        if (c.recusado) {
            EXPECT_EQ(dialogs->messages.front().text, u"A linha não foi gravada."_s);
            EXPECT_EQ(dialogs->messages.front().icon, MsgIcon::Error);
        }
    }
}

TEST_F(RetornoTest, ADemandedKeyIsReturned) {
    EXPECT_EQ(responde(77).ExigeChave(u"sem chave"_s), 77);
    // An answer that arrives as text is converted: "2" is accepted as the listed outcome 2.
    EXPECT_EQ(responde(u"2"_s).ExigeUmDe({0, 1, 2}, u"inesperada"_s), 2);
}
