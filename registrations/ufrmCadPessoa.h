#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;

// What the natural- and legal-person registrations share on top of the
// registration base: the extra pick-mode inputs their callers set and the sale
// mode, in which the chosen person goes straight to the open sale windows.
//
// Forms of earlier subsystems create these by class name (FormRegistry) and set
// the inputs below through their property names.
class TfrmCadPessoa : public TfrmCad_SP {
    Q_OBJECT
    Q_PROPERTY(bool Inclui MEMBER Inclui)
    Q_PROPERTY(bool LocalizaID MEMBER LocalizaID)
    Q_PROPERTY(bool flCadastroVenda MEMBER flCadastroVenda)
public:
    explicit TfrmCadPessoa(QWidget* parent = nullptr);

    // Set before showing: start a new record at once.
    bool Inclui = false;
    // Set with ChaveID before showing: the first list holds only that person.
    bool LocalizaID = false;
    // Sale mode: OK (or a double-click) hands the person to every open sale
    // window (IVendaPessoa) and closes the form.
    bool flCadastroVenda = false;

    // The person's code, given by the insert procedure.
    QLineEdit* edtCodigo = nullptr;

    // The base save; in sale mode outside pick mode, OK follows it.
    void tbtGravaClick() override;
    void btnOKClick() override;
    void dbgDblClick() override;

protected:
    void FormShow() override;
    // Whether the list query holds only the row of ChaveID: while inserting or
    // editing, after a save, and once when LocalizaID was set (which it clears).
    bool FiltraPessoa(bool PreencherCampos);

    // Both kinds are written by procedures keyed by @idPessoa, the insert
    // returning the key and the code; the form fills the rest of the parameters.
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    virtual void parametros(db::StoredProc& sp) = 0;
};
