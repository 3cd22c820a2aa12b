#pragma once
// The masters of the assignment windows of the permission scheme.
class TfrmCad_SubDetalhe;

namespace GruposPermissao {
// Every permission group, by name, into the form's group list.
void Monta(TfrmCad_SubDetalhe& f);
} // namespace GruposPermissao
