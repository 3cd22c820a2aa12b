#pragma once
// A system library the program loads the first time a feature needs it
// (HTTP through libcurl, the PostgreSQL client), instead of at start-up: each
// library linked into the program, with all it depends on, is loaded and
// bound before the first window can show, whether or not the user ever
// reaches the feature. The library is opened by its versioned name, with its
// symbols kept to itself; a missing library or function is reported in one
// message that names it.
#include <QString>

namespace os {

class BibliotecaDinamica {
public:
    // Opens `soname` (e.g. "libcurl.so.4"); `pacote` names the package that
    // installs it, for the message.
    BibliotecaDinamica(const char* soname, const char* pacote);
    BibliotecaDinamica(const BibliotecaDinamica&) = delete;
    BibliotecaDinamica& operator=(const BibliotecaDinamica&) = delete;

    // Points `f` at the function `nome`; a missing one is recorded in erro().
    template <class F>
    void resolve(F& f, const char* nome) {
        f = reinterpret_cast<F>(simbolo(nome));
    }

    // Empty when the library and every function asked for were found.
    const QString& erro() const { return m_erro; }

private:
    void* simbolo(const char* nome);

    void* m_handle = nullptr;
    QString m_soname;
    QString m_pacote;
    QString m_erro;
};

} // namespace os
