#include "VendaPessoa.h"

namespace {
// Forms live on the main thread only, so the list needs no lock.
QList<IVendaPessoa*>& abertas() {
    static QList<IVendaPessoa*> lista;
    return lista;
}
} // namespace

IVendaPessoa::IVendaPessoa() { abertas().append(this); }

IVendaPessoa::~IVendaPessoa() { abertas().removeAll(this); }

QList<IVendaPessoa*> IVendaPessoa::Abertas() { return abertas(); }

int IVendaPessoa::EntregaPessoa(int idPessoa) {
    // A copy: a window may close (and leave the list) while it takes the person.
    const QList<IVendaPessoa*> destino = abertas();
    int entregues = 0;
    for (IVendaPessoa* v : destino) {
        if (!abertas().contains(v)) continue;
        v->MontaDadosPessoa(idPessoa);
        ++entregues;
    }
    return entregues;
}
