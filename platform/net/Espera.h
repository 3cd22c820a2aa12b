#pragma once
// What the user sees of a call to a peer that lasts: after a moment on the
// main thread an indicator tells what is awaited and offers to stop it
// while stopping is safe (the call only reads, or nothing of it has been
// sent yet). The program installs the indicator (a small window); without
// one (tools, most tests) the call just waits.
#include <QString>
#include <functional>

namespace net {

class IndicadorEspera {
public:
    virtual ~IndicadorEspera() = default;
    // The call has lasted past the delay: show `oQue`; `cancela` stops it.
    virtual void mostra(const QString& oQue, const std::function<void()>& cancela) = 0;
    // While shown, about ten times a second: whether stopping is still safe.
    virtual void atualiza(bool podeCancelar) = 0;
    // The call ended, however it ended.
    virtual void esconde() = 0;
};

// Installs the indicator (not owned; nullptr removes it).
void instalaIndicadorEspera(IndicadorEspera* indicador);
IndicadorEspera* indicadorEspera();
// How long a call runs before the indicator shows: one second, 0 in tests.
void setAtrasoIndicadorMs(int ms);
int atrasoIndicadorMs();

} // namespace net
