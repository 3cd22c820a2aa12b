#include "BibliotecaDinamica.h"

#include <dlfcn.h>

namespace os {

BibliotecaDinamica::BibliotecaDinamica(const char* soname, const char* pacote)
    : m_soname(QString::fromLatin1(soname)), m_pacote(QString::fromLatin1(pacote)) {
    // Never closed: the functions stay in use until the program ends.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_erro = QStringLiteral("A biblioteca %1 não está instalada (pacote %2): %3")
                         .arg(m_soname, m_pacote, QString::fromLocal8Bit(dlerror()));
}

void* BibliotecaDinamica::simbolo(const char* nome) {
    if (!m_handle) return nullptr;
    void* f = dlsym(m_handle, nome);
    if (!f && m_erro.isEmpty())
        m_erro = QStringLiteral(
                         "A biblioteca %1 instalada não tem a função %2 (atualize o pacote %3).")
                         .arg(m_soname, QString::fromLatin1(nome), m_pacote);
    return f;
}

} // namespace os
