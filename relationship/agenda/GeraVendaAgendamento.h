#pragma once
// The sale of a served booking: the customer tied to a registered person (by
// CPF) or kept as typed, the data confirmed, then one procedure writes the
// sale and closes the booking, all in one transaction.
#include "ufrmConfirmaDadosCliente.h"

#include <QVariant>

class QWidget;
namespace db {
class Connection;
class Query;
} // namespace db

struct TVendaAgendamento {
    int idVenda = 0;
    QVariant cdVenda;
};

// Writes the sale of the booking for the confirmed data (idPessoa 0: the CPF
// decides, a new person is registered when nobody has it). Refusals come as
// db::Recusa with the text the user is shown.
TVendaAgendamento GravaVendaAgendamento(db::Connection& conn, int idAgendamento, int idPessoa,
                                        const TfrmConfirmaDadosCliente::TDados& dados,
                                        const QVariant& flMasculino, const QVariant& idLogradouro,
                                        const QString& nnEndereco, const QString& dsComplemento);

// The whole flow of "Gerar Venda" for the booking the query stands on (the
// agenda's booking list); messages and dialogs go through the seam.
void GeraVendaAgendamento(QWidget* dono, db::Query& agendamento);
