#pragma once
#include <QList>

// The hand-over of a customer from the person registrations to the sale
// entry windows. A registration opened from a sale in sale mode does not know
// the sale form (a later subsystem): every open sale window registers itself
// here for as long as it lives, and the registration delivers the chosen
// person to all of them.
class IVendaPessoa {
public:
    IVendaPessoa();
    virtual ~IVendaPessoa();
    IVendaPessoa(const IVendaPessoa&) = delete;
    IVendaPessoa& operator=(const IVendaPessoa&) = delete;

    // Fills the window's customer fields from person idPessoaChave (natural
    // or legal); a key without a row changes no field.
    virtual void MontaDadosPessoa(int idPessoaChave) = 0;

    // The windows open now, oldest first.
    static QList<IVendaPessoa*> Abertas();
    // Delivers the person to every open window; returns how many received it.
    static int EntregaPessoa(int idPessoa);
};
