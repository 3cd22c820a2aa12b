#pragma once
#include <QList>

class TfrmSimples;

// The sale windows opened to carry out a correction request ("Venda de
// Produtos - Atendimento"). Whoever opens one for a request registers it with
// the sale it corrects; when the request is attended or rejected, the request
// dialog closes that sale's correction windows through here, without knowing
// the sale form (a later subsystem) and without looking for window captions.
namespace AtendimentoCorrecao {

// Registers an open correction window of sale idVenda; it leaves the list by
// itself when it is destroyed.
void Registra(TfrmSimples* janela, int idVenda);

// The correction windows of the sale open now.
QList<TfrmSimples*> Abertas(int idVenda);

// Closes the correction windows of the sale as the user would; returns how
// many closed (a window may refuse, keeping its unsaved edit).
int Encerra(int idVenda);

} // namespace AtendimentoCorrecao
