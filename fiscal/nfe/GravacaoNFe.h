#pragma once
// The writes of the NF-e screen, each one action in one transaction on the
// main connection: a note saved (header, items, referenced document), a note
// deleted, the stock movement of a note and its removal after a cancel.
// Errors reach the caller after the rollback; nothing here talks to a peer.
#include "ItensNFe.h"

#include <QString>

namespace nfe {

// The note as the editor holds it.
struct NotaNFe {
    int idNFe = 0; // 0 for a new note
    int idCFOP = 0;
    bool flDevolucao = false;
    QString dsOperacao;
    QString dsInfAdicionais;
    int idEmitente = 0; // the emitting store's legal person
    int idDestinatario = 0;
    bool flSaida = true;
    Currency vlFrete, vlSeguro; // a return's freight is its items'
    int idTransportadora = 0;
    int idModalidadeFrete = 0;
    int idTipoFormaPagamento = 0;
    // The referenced document (returns): its kind (1 CF-e, 2 supplier note,
    // 3 NFC-e, 4 NF-e; 0 none), its row and the store credit it gives.
    int cdTipoDoc = 0;
    int idDoc = 0;
    Currency vlCredito;
    ProdutosNota itens;
};

// Saves the note: a new one (idNFe 0) through SPIfisNotaFiscalEletronica,
// an existing one through SPUfisNFE_Configuracao; then its items replace the
// stored ones and its referenced document is written or removed. All or
// nothing: a header that does not answer 1, an item or the document refused,
// rolls everything back and raises. Returns the note's id.
int GravaNota(const NotaNFe& nota, int idUsuario);

// The copy of a note as a new unsent note (number, key, situation and dates
// are not copied), in one transaction. Returns the new id.
int DuplicaNota(int idNFe, int idUsuario);

// The note as stored, for the editor and for a copy.
NotaNFe LeNota(int idNFe);

// Deletes an unsent note; false when the procedure did not answer 1.
bool ExcluiNota(int idNFe);

// The stock movement of a note: at the emitting store (type 11 for an exit
// note, 9 for an entry) and, when the recipient is a store of the chain, the
// mirror at that store; one line per item. The note of a sale takes over the
// sale's own exit (undone first), so the sold units leave once. One
// transaction; the check that the note has none yet runs inside it, with the
// note locked.
enum class Movimento { Gerado, SemItens, JaGerado };
Movimento GeraMovimento(int idNFe);
// How many movements the note has.
int QuantidadeMovimentos(int idNFe);

// Records the cancellation date of a cancelled note and removes its stock
// movements, giving their units back. Raises on failure; run again, it
// finishes what is left. Returns the movements removed.
int CancelaNotaData_RemoviMovimentos(int idNFe);

inline constexpr int MovimentoEntradaNFe = 9;
inline constexpr int MovimentoSaidaNFe = 11;

} // namespace nfe
