#pragma once
#include <QDateTime>
#include <QString>

// What the sale form hands to the lens-order form (a later subsystem, opened
// by class name through the form registry) when it starts a new lens order
// for a sale.
struct NovaSolicitacaoLentes {
    int idVenda = 0;
    QString cdVenda;   // "Venda"
    QString comprador; // "Comprador": the sale's customer
    QString paciente;  // "Paciente": the payee, else the customer
    QDateTime dtConsulta;
    int idLojaOS = 0; // the sale's shop
};

// Implemented by the lens-order form: prepares it for inserting a new order of
// the sale, or for viewing one of its orders. False when no order can be
// started yet (the user was told what to register and where, before typing
// anything); otherwise the caller shows it modally, and after an insert OK
// means an order was saved.
class ISolicitacaoLentes {
public:
    virtual ~ISolicitacaoLentes() = default;
    virtual bool IniciaInclusao(const NovaSolicitacaoLentes& dados) = 0;
    // Order idOS shown read only.
    virtual void IniciaVisualizacao(int idOS) = 0;
};
