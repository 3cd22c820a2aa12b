#pragma once
// The NF-e of a sale ("Opções" > "Emitir Nota Fiscal Eletrônica"): the note
// and one item per sold product written with the sale's link in one
// transaction, then handed to the NF-e screen, which sends and consults it.
class TfrmVendaProdutos;

namespace vendas {

// Operation code of the menu item.
inline constexpr int OpNotaFiscalEletronica = 100000247;
// The NF-e of a sale: CFOP 261 (sale), payment kind 17 (no payment),
// freight modality 6 (no transport).
inline constexpr int CFOPVendaNFe = 261;
inline constexpr int FormaPagamentoNFe = 17;
inline constexpr int ModalidadeFreteNFe = 6;

// Writes the sale's NF-e; returns its id, or 0 after telling the user why
// not (a valid coupon, no products, a customer without the ICMS taxpayer
// kind, a write refused: then nothing stays).
int GeraNotaFiscalVenda(int idVenda);

// The whole action: writes the note, then sends and consults it through the
// NF-e screen (created for it, not shown).
void EmiteNotaFiscalVenda(int idVenda, int idLoja);

// Puts the menu item into the sale form's "Opções" menu.
void InstalaNotaFiscalVenda(TfrmVendaProdutos& form);

} // namespace vendas
