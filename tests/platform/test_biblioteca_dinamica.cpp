/*
 * Checks how a shared library opened at run time hands out its functions, and what it reports when
 * the library or the function is missing. A library object is built from a file name and a package
 * name, resolve() fills a function pointer, and erro() stays empty only on success.
 */
#include "platform/os/BibliotecaDinamica.h"

#include <gtest/gtest.h>

namespace {

using Funcao = int (*)();

// A library loaded on first use says what is missing, by name, so the user
// (or the one who installs the program) knows what to install.
TEST(BibliotecaDinamica, AMissingLibraryOrFunctionIsNamedInTheMessage) {
    struct Caso {
        const char* nome;
        const char* soname;
        const char* funcao;
        bool achada;
        const char* noTexto;
    };
    // The two failing cases differ in what their message must name: the library file in one, the
    // function in the other.
    const Caso casos[] = {
            {"library and function present", "libc.so.6", "getpid", true, ""},
            {"library not installed", "libivelo-nao-existe.so.9", "getpid", false,
             "libivelo-nao-existe.so.9"},
            {"function missing from the library", "libc.so.6", "ivelo_funcao_que_nao_existe", false,
             "ivelo_funcao_que_nao_existe"},
    };
    for (const Caso& c : casos) {
        os::BibliotecaDinamica lib(c.soname, "pacote-de-teste");
        Funcao f = nullptr;
        lib.resolve(f, c.funcao);
        EXPECT_EQ(lib.erro().isEmpty(), c.achada) << c.nome << ": " << qPrintable(lib.erro());
        EXPECT_EQ(f != nullptr, c.achada) << c.nome;
        // A successful case has no message to search.
        if (!c.achada) {
            EXPECT_TRUE(lib.erro().contains(QString::fromLatin1(c.noTexto)))
                    << c.nome << ": " << qPrintable(lib.erro());
            // Both kinds of failure must also name the package to install.
            EXPECT_TRUE(lib.erro().contains(QStringLiteral("pacote-de-teste"))) << c.nome;
        }
    }
}

TEST(BibliotecaDinamica, AFunctionFoundIsTheLibrarysOwn) {
    os::BibliotecaDinamica lib("libc.so.6", "libc6");
    Funcao getpidDaBiblioteca = nullptr;
    lib.resolve(getpidDaBiblioteca, "getpid");
    // Ends the test here on a null pointer, which the next line would otherwise call.
    ASSERT_NE(getpidDaBiblioteca, nullptr);
    // The process id that Qt reports is an independent value to compare with, so a pointer to some
    // other function would not pass.
    EXPECT_EQ(getpidDaBiblioteca(), static_cast<int>(QCoreApplication::applicationPid()));
}

} // namespace
