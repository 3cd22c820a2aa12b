#pragma once
// Puts the attachments page and the printouts of the "Opções" menu on the
// warranty request form.
class TfrmCadSolicitacaoGarantia;

namespace garantias {
// The "Anexos" page follows the list's current request; the menu's four
// items come first, then a separator before the form's own items.
void LigaAnexosEOpcoes(TfrmCadSolicitacaoGarantia& form);
} // namespace garantias
