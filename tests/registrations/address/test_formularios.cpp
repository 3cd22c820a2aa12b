// The forms of the registrations subsystem open by class name.
#include "AddressTest.h"
#include "core/FormRegistry.h"
#include "registrations/RegistrationsForms.h"

#include <memory>

// Registers the forms of the subsystem, then creates them from a table of class names and checks
// the class and the window title of each result.
TEST_F(AddressTest, TheFormsOpenByClassName) {
    registerRegistrationsForms();
    const struct {
        const char* classe;
        const char* titulo;
    } formularios[] = {
            {"TfrmCadEstado", "Cadastro de Estado"},
            {"TfrmCadCidade", "Cadastro de Cidade"},
            {"TfrmCadBairro", "Cadastro de Bairro"},
            {"TfrmCadLogradouro", "Cadastro de Logradouro"},
            {"TfrmCadRegiao", "Cadastro de Regionais"},
            {"TfrmCadUnidade", "Cadastro de Unidades"},
            {"TfrmCorrigirCidades", "Corrigir Cidades"},
            {"TfrmCorrigirBairros", "Corrigir Bairros"},
            {"TfrmCorrigirLogradouro", "Corrigir Logradouros"},
    };
    for (const auto& f : formularios) {
        // The unique_ptr owns the form, so it is destroyed at the end of each pass.
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(QLatin1String(f.classe)));
        ASSERT_NE(w, nullptr) << f.classe;
        // Compares with the name in the Qt meta-object, which catches a name registered for the
        // wrong class.
        EXPECT_STREQ(w->metaObject()->className(), f.classe);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(f.titulo)) << f.classe;
    }
}
