#pragma once
// What the tabs of the NF-e screen know of the note the screen edits or
// lists: the note, whether it is being edited, what its CFOP decides (a
// return, an exit), its emitting store, and the gateway of the SEFAZ
// actions. The screen implements it; a tab never reaches into the screen or
// into another tab, it says what it changed through its own signals, which
// the screen follows.
#include <QObject>

class TfrmCad_SP;
class TfrmSimples;
namespace enotas {
struct Configuracao;
}

class TNotaFiscalCabecalho : public QObject {
    Q_OBJECT
public:
    explicit TNotaFiscalCabecalho(TfrmSimples& form);

    // The screen the tabs belong to: their handlers run through it and
    // their dialogs open over it.
    TfrmSimples& Form() const { return m_form; }

    // The note being edited, or the one the list shows selected; 0 for none.
    virtual int Nota() const = 0;
    // No note is being edited or composed: the list and its actions are in use.
    virtual bool Navegando() const = 0;
    // The CFOP applied is a return: its freight is the items', and it refers to a document.
    virtual bool Devolucao() const = 0;
    // The CFOP applied takes the items out of the emitting store.
    virtual bool Saida() const = 0;
    // The store whose stock the items are; 0 before the emitter is given.
    virtual int LojaEmitente() const = 0;
    // Both parties given; else the user is told which is missing and shown its page.
    virtual bool PartesInformadas() = 0;
    // Where the gateway of the SEFAZ actions is.
    virtual const enotas::Configuracao& Gateway() const = 0;

private:
    TfrmSimples& m_form;
};

namespace nfe {
// A registration opened to pick a row (a CFOP, a store, a person): true when
// the user chose one, the registration's list on it.
bool EscolheNoCadastro(TfrmCad_SP& form, bool semBarra);
} // namespace nfe
