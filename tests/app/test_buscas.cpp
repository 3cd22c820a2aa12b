// Every search option of every registered form, and of the search dialogs
// that other forms open, follows one rule on both engines: the typed text is
// literal ("%", "_" and the backslash match themselves) unless the option is
// one where the user types a pattern (the README names them); a control
// character typed (a NUL among them) is left out before the text is bound;
// no text makes the database fail.
#include "IveloTest.h"
#include "app/RegisterForms.h"
#include "core/BuscaPorTexto.h"
#include "core/FormRegistry.h"
#include "laboratory/aftersale/ufrmLocalizaProdutoLoja.h"
#include "receivables/cashdesk/ufrmLocalizaFaturas.h"
#include "relationship/agenda/ufrmSelecionaPessoa.h"
#include "relationship/posvenda/ufrmLocalizaVenda.h"
#include "sales/ufrmLocalizaProduto.h"
#include "stock/nfe/ufrmLocalizaNF.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace {

struct Texto {
    QString texto;
    bool nenhumaLinhaTem;  // no row holds it, as text or as a pattern
    bool nenhumaComoTexto; // no row holds it as text (as a pattern it would match most rows)
};

QString com(const char* antes, QChar meio, const char* depois) {
    return QString::fromLatin1(antes) + meio + QString::fromLatin1(depois);
}

// A wildcard, a single-character wildcard, a lone backslash (PostgreSQL's
// default escape, refused at the end of a pattern), each doubled (rows hold a
// "15%" or a "_", none holds them twice), a mix of them, and texts cut by a
// NUL or holding another control character: a row holds what comes before
// it ("A", "1"), none holds the whole text without it.
const Texto textos[] = {
        {QStringLiteral("%"), false, false},     {QStringLiteral("_"), false, false},
        {QStringLiteral("\\"), true, true},      {QStringLiteral("%%"), false, true},
        {QStringLiteral("__"), false, true},     {QStringLiteral("ZQ%\\_"), true, true},
        {com("A", QChar(0), "ZQX"), true, true}, {com("1", QChar(0), "ZQX"), true, true},
        {com("%", QChar(0), "ZQX"), true, true}, {com("A", QChar(0x1b), "ZQX"), true, true},
};

// What a search dialog says when it found nothing: an answer, not a refusal.
bool nadaEncontrado(const QString& m) {
    return m == QLatin1String("Nenhum resultado encotrado!") ||
           m == QLatin1String("Nenhuma Registro foi localizado!");
}

class Buscas : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        ivelo::registerAllForms();
        logaCom({});
        dialogs->allowUnscriptedMessages = true;
    }

    // Runs every text through every option of the form; the options where
    // the text is a pattern are added to `padroes` as "<form> / <option>".
    void percorre(const QString& nome, QWidget& w, IBuscaPorTexto& busca, QStringList& padroes) {
        dialogs->messages.clear();
        w.show();
        const QStringList opcoes = busca.OpcoesDeBusca();
        for (int i = 0; i < opcoes.size(); ++i) {
            if (!busca.BuscaComoTexto(i)) padroes << nome + QStringLiteral(" / ") + opcoes[i];
            for (const Texto& t : textos) {
                SCOPED_TRACE(
                        (nome + QStringLiteral(" / ") + opcoes[i] + QStringLiteral(" / ") + t.texto)
                                .toStdString());
                dialogs->messages.clear();
                // A database error reaches the test as an exception or as the
                // error box; a form's own refusal of a text (not a number, not
                // a date) is its answer, not a fault, and leaves the list as it was.
                EXPECT_NO_THROW(busca.Busca(i, t.texto));
                bool recusou = false;
                for (const MessageRequest& m : dialogs->messages) {
                    EXPECT_FALSE(m.text.startsWith(QLatin1String("Erro: ")))
                            << m.text.toStdString();
                    recusou = recusou || !nadaEncontrado(m.text);
                }
                if (recusou) continue;
                if (t.nenhumaLinhaTem || (t.nenhumaComoTexto && busca.BuscaComoTexto(i)))
                    EXPECT_EQ(busca.Encontrados(), 0);
            }
        }
        w.close();
    }
};

TEST_F(Buscas, EveryOptionTakesTheTypedTextAsTextUnlessTheUserTypesAPatternThere) {
    QStringList percorridos, padroes;
    for (const QString& nome : FormRegistry::instance().classNames()) {
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(nome));
        auto* busca = dynamic_cast<IBuscaPorTexto*>(w.get());
        if (!busca) continue;
        percorridos << nome;
        percorre(nome, *w, *busca, padroes);
    }
    // The search dialogs other forms open, outside the registry.
    const std::pair<const char*, std::function<QWidget*()>> dialogos[] = {
            {"TfrmLocalizaFaturas", [] { return new TfrmLocalizaFaturas; }},
            {"TfrmLocalizaNF", [] { return new TfrmLocalizaNF; }},
            {"TfrmLocalizaProduto", [] { return new TfrmLocalizaProduto; }},
            {"TfrmLocalizaVenda", [] { return new TfrmLocalizaVenda; }},
            {"TfrmLocalizaProdutoLoja", [] { return new TfrmLocalizaProdutoLoja; }},
            {"TfrmSelecionaPessoa", [] { return new TfrmSelecionaPessoa; }},
    };
    for (const auto& [nome, cria] : dialogos) {
        std::unique_ptr<QWidget> w(cria());
        auto* busca = dynamic_cast<IBuscaPorTexto*>(w.get());
        ASSERT_NE(busca, nullptr) << nome;
        percorridos << QLatin1String(nome);
        percorre(QLatin1String(nome), *w, *busca, padroes);
    }
    // The walk reaches the forms of every kind that has a search.
    for (const char* f :
         {"TfrmCadCidade", "TfrmLocalizaFuncionarioZorvi", "TfrmNotaFiscal",
          "TfrmConfirmaRecebimento", "TfrmAlteraLoteProduto", "TfrmLocalizaEmpresa",
          "TfrmLocalizaVendaDuplicata", "TfrmCadCentroResponsabilidade", "TfrmTabelaPrecos",
          "TfrmVendaProdutos", "TfrmCadPessoaFisica", "TfrmCadPessoaJuridica"})
        EXPECT_TRUE(percorridos.contains(QLatin1String(f))) << f;
    // Only where the user types a pattern, and the README names each of them.
    padroes.sort();
    EXPECT_EQ(padroes, (QStringList{QStringLiteral("TfrmCadCFOP / Código"),
                                    QStringLiteral("TfrmCadCentroResponsabilidade / Cód. CR"),
                                    QStringLiteral("TfrmCadDispensa / Código"),
                                    QStringLiteral("TfrmLocalizaFaturas / Venda / Duplicata")}));
}

} // namespace
