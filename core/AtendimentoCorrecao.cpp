/*
 * Keeps a list of open windows, each with its sale, so that they can be found and closed by sale.
 * A QPointer turns null when its form is destroyed, and limpa() drops such entries before the list
 * is read.
 */
#include "AtendimentoCorrecao.h"
#include "ufrmSimples.h"

#include <QPointer>

namespace AtendimentoCorrecao {

namespace {
struct Janela {
    QPointer<TfrmSimples> form;
    int idVenda;
};
// Forms live on the main thread only, so the list needs no lock.
QList<Janela>& janelas() {
    static QList<Janela> lista;
    return lista;
}
void limpa() {
    janelas().removeIf([](const Janela& j) { return j.form.isNull(); });
}
} // namespace

void Registra(TfrmSimples* janela, int idVenda) {
    limpa();
    if (!janela) return;
    // A window already listed keeps the sale it was first registered with.
    for (const Janela& j : janelas())
        if (j.form == janela) return;
    janelas().append({janela, idVenda});
}

QList<TfrmSimples*> Abertas(int idVenda) {
    limpa();
    QList<TfrmSimples*> out;
    for (const Janela& j : janelas())
        if (j.idVenda == idVenda) out << j.form.data();
    return out;
}

int Encerra(int idVenda) {
    int fechadas = 0;
    // Abertas returns a copy, so the list may change while windows close.
    for (TfrmSimples* f : Abertas(idVenda)) {
        QPointer<TfrmSimples> p(f);
        if (p->Fechar()) ++fechadas;
    }
    limpa();
    return fechadas;
}

} // namespace AtendimentoCorrecao
