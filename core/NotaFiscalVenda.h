#pragma once
// What the sale form asks of the NF-e screen, which lives in a later library:
// the screen is created through the form registry ("TfrmNotaFiscal") and
// reached through this interface.
class INotaFiscalVenda {
public:
    virtual ~INotaFiscalVenda() = default;

    // Sends the NF-e just written for a sale of store `idLoja` to SEFAZ, waits
    // a moment for it to be processed (the window keeps painting) and
    // consults it; an authorised note gets its stock movement. False, with
    // nothing sent, when the note is not among the store's notes.
    virtual bool EmiteNotaVenda(int idNFe, int idLoja) = 0;
};
