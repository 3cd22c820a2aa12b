#pragma once
// The list of service orders the work lists show (tracking, monitoring,
// finishing several): one query, whose visibility rule and filters live here
// only, every typed or picked value bound.
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

#include <QDate>
#include <QString>

namespace lab {

enum class VisibilidadeOS {
    // OS of sales of the stores the user is linked to.
    LojasDoUsuario,
    // ... and the user is in the centre of the OS's step, or the sale is of
    // the store the user works at now.
    LojasECentroOuLojaAtual,
    // ... and the user is in the centre of the OS's step.
    LojasECentro,
};

struct FiltroOS {
    VisibilidadeOS visibilidade = VisibilidadeOS::LojasDoUsuario;
    qint64 idUsuario = 0;
    qint64 idLojaAtual = 0;
    // Each 0 (or empty, or invalid) puts no restriction.
    qint64 idLojaVenda = 0; // the sale's store
    qint64 idLojaOS = 0;    // the OS's own store
    qint64 idUnidade = 0;   // the sale's unit
    qint64 idSolicitante = 0;
    qint64 idStatusOS = 0;
    qint64 cdOS = 0;
    QDate inicio, fim;            // request days, both included
    qint64 idCentro = 0;          // centre of the current step
    qint64 idAtividadeCentro = 0; // activity-centre of the current step
    int idAtividade = 0;          // activity of the current step
    QString nomeCliente;          // the patient's name contains it
    bool exibirConcluidas = false;
    bool somenteCanceladas = false;
    bool somenteEmissaoAutorizada = false; // an NF-e number and the sale not yet invoiced
};

struct ConsultaOS {
    QString sql;
    db::Params params;
};

// The OS the filter lets through, newest first; one row each with the OS, its
// sale and stores, requester, status (nnImagem 4 at a delivery step), current
// step, previous, next, agency and last steps of its store's workflow
// (null when there is none), the lens line and flPresente (the user is
// linked to the sale's store).
ConsultaOS MontaConsultaOS(const db::Dialect& dialeto, const FiltroOS& f);

} // namespace lab
