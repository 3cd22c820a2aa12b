// Every search option of every registered form takes the characters LIKE
// treats specially (%, _ and the backslash) without an error, on both
// engines: an option that compares the text as text finds only rows holding
// them, and a text no row holds finds nothing.
#include "IveloTest.h"
#include "app/RegisterForms.h"
#include "core/BuscaPorTexto.h"
#include "core/FormRegistry.h"

#include <QWidget>
#include <memory>

namespace {

class Buscas : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        ivelo::registerAllForms();
        logaCom({});
        dialogs->allowUnscriptedMessages = true;
    }
};

TEST_F(Buscas, EverySearchOptionTakesWildcardsAndBackslashesAsText) {
    struct Texto {
        QString texto;
        bool nenhumaLinhaTem;   // no row holds it, as text or as a pattern
        bool nenhumaComoTexto;  // no row holds it as text (as a pattern it would match most rows)
    };
    // A wildcard, a single-character wildcard, a lone backslash (PostgreSQL's
    // default escape, refused at the end of a pattern), each doubled (rows
    // hold a "15%" or a "_", none holds them twice) and a mix of them.
    const Texto textos[] = {{QStringLiteral("%"), false, false},  {QStringLiteral("_"), false, false},
                            {QStringLiteral("\\"), true, true}, {QStringLiteral("%%"), false, true},
                            {QStringLiteral("__"), false, true},  {QStringLiteral("ZQ%\\_"), true, true}};
    QStringList percorridos;
    for (const QString& nome : FormRegistry::instance().classNames()) {
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(nome));
        auto* busca = dynamic_cast<IBuscaPorTexto*>(w.get());
        if (!busca) continue;
        percorridos << nome;
        dialogs->messages.clear();
        w->show();
        const QStringList opcoes = busca->OpcoesDeBusca();
        for (int i = 0; i < opcoes.size(); ++i)
            for (const Texto& t : textos) {
                SCOPED_TRACE((nome + QStringLiteral(" / ") + opcoes[i] + QStringLiteral(" / ") + t.texto).toStdString());
                dialogs->messages.clear();
                // A database error reaches the test as an exception or as the
                // error box; a form's own refusal of a text (not a number, not
                // a date) is its answer, not a fault, and leaves the list as it was.
                EXPECT_NO_THROW(busca->Busca(i, t.texto));
                for (const MessageRequest& m : dialogs->messages)
                    EXPECT_FALSE(m.text.startsWith(QLatin1String("Erro: "))) << m.text.toStdString();
                if (!dialogs->messages.empty()) continue;
                if (t.nenhumaLinhaTem || (t.nenhumaComoTexto && busca->BuscaComoTexto(i))) {
                    EXPECT_EQ(busca->Encontrados(), 0);
                }
            }
        w->close();
    }
    // The walk reaches the forms of every kind that has a search.
    for (const char* f : {"TfrmCadCidade", "TfrmLocalizaFuncionarioZorvi", "TfrmNotaFiscal", "TfrmConfirmaRecebimento",
                          "TfrmAlteraLoteProduto", "TfrmLocalizaEmpresa", "TfrmLocalizaVendaDuplicata", "TfrmCadCentroResponsabilidade"})
        EXPECT_TRUE(percorridos.contains(QLatin1String(f))) << f;
}

} // namespace
