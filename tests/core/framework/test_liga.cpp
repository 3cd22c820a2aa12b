// A handler connected through the form's Liga runs inside its error guard.
#include "FrameworkTest.h"
#include "core/EAbort.h"
#include "core/ufrmSimples.h"
#include "platform/db/StoredProc.h"

#include <QCheckBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Connects widget signals to handlers through Liga and checks that an exception thrown by a
// handler ends as a message box or in silence instead of escaping from the click. A test stores
// the function to run in erro before clicking, and the form records clicks and toggles for the
// checks.
class FormLiga : public TfrmSimples {
public:
    FormLiga() {
        botao = new QPushButton(this);
        caixa = new QCheckBox(this);
        Liga(botao, &QPushButton::clicked, &FormLiga::Clica);
        Liga(caixa, &QCheckBox::toggled, [this](bool marcado) { marcados << marcado; });
    }
    void Clica() {
        // Counted before erro runs, so the count shows that the handler was reached even when it
        // throws.
        ++cliques;
        // Calling an empty std::function would itself throw, so the case without an error depends
        // on this check.
        if (erro) erro();
    }
    QPushButton* botao;
    QCheckBox* caixa;
    int cliques = 0;
    QList<bool> marcados;
    std::function<void()> erro;
};

class Liga : public FrameworkTest {};

} // namespace

TEST_F(Liga, WhatAHandlerThrowsIsShownAndTheFormGoesOn) {
    const struct {
        const char* nome;
        std::function<void()> erro;
        QString mensagem; // empty: nothing shown
    } casos[] = {
            {"no error", {}, {}},
            {"a refusal shows its text", [] { throw db::Recusa(u"Recusado pelo servidor."_s); },
             u"Recusado pelo servidor."_s},
            {"an abort is silent", [] { throw EAbort(); }, {}},
            {"any other error reaches the handler", [] { throw ivelo::Exception(u"Falhou."_s); },
             u"Falhou."_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        // A reply is queued only where a box is expected; the silent cases must raise none.
        if (!c.mensagem.isEmpty()) dialogs->answer(mrOk, c.mensagem);
        FormLiga f;
        f.erro = c.erro;
        f.botao->click();
        EXPECT_EQ(f.cliques, 1);
        ASSERT_EQ(dialogs->messages.size(), c.mensagem.isEmpty() ? 0u : 1u);
    }
}

TEST_F(Liga, AFunctorGetsTheSignalsArguments) {
    FormLiga f;
    f.caixa->setChecked(true);
    f.caixa->setChecked(false);
    EXPECT_EQ(f.marcados, (QList<bool>{true, false}));
}
