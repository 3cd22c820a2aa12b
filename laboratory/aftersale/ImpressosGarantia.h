#pragma once
// The printouts of a warranty request: its receipt (the request with its
// damaged parts and kinds of damage), the form that goes with the product to
// the technical assistance, and the receipt of the warranty given to the
// customer. Each fills the datasets its layout reads.
#include "platform/db/Connection.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QString>
#include <memory>

namespace report {
class Report;
}

namespace garantias::impressos {

// The layouts, as the program names them.
inline const QString LayoutComprovanteSolicitacao = QStringLiteral("ComprovanteSolicitacao.fr3");
inline const QString LayoutSolicitacaoAssistencia = QStringLiteral("SolicitacaoDeAssistencia.fr3");
inline const QString LayoutComprovanteGarantia = QStringLiteral("ComprovanteGarantia.fr3");

// The time between two dates in whole years, months and days, as the
// assistance form prints how long ago the product was bought:
// "1 ano, 2 meses e 3 dias", "5 dias", "menos de um dia".
QString TempoDecorrido(const QDate& de, const QDate& ate);

// "FichaSolicitacao" (one row), "FichaSolicitacaoParteOculos" and
// "FichaSolicitacaoAvaria"; `hoje` is the server's date.
void DadosComprovanteSolicitacao(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                 const QDate& hoje);
// "Garantia" (one row).
void DadosSolicitacaoAssistencia(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                 const QDate& hoje);
// "Comprovante" (one row).
void DadosComprovanteGarantia(report::Report& rep, db::Connection& conn, int idSolicitacao);

// The layout (the file beside the program, else the one built in) with the
// request's datasets bound, ready to preview.
void PreparaComprovanteSolicitacao(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                   const QDate& hoje);
void PreparaSolicitacaoAssistencia(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                   const QDate& hoje);
void PreparaComprovanteGarantia(report::Report& rep, db::Connection& conn, int idSolicitacao);

} // namespace garantias::impressos
