#pragma once
// Where an OS stands in its store's workflow. The store's first, last and
// agency steps and an OS's previous and next steps are never stored: they are
// read from the workflow views, here, by everything that moves an OS.
#include "platform/db/Connection.h"

#include <QString>
#include <optional>

namespace lab {

struct Etapa {
    qint64 idWorkflowAtividade = 0;
    int nnOrdem = 0;
    int idAtividade = 0;
    QString nmCentroAtividade; // centre and activity, as a step is shown
};

// The store's steps by position: the first, the last, and the agency step.
std::optional<Etapa> PrimeiraEtapa(db::Connection& conn, qint64 idLoja);
std::optional<Etapa> UltimaEtapa(db::Connection& conn, qint64 idLoja);
std::optional<Etapa> EtapaAgencia(db::Connection& conn, qint64 idLoja);
// The steps of an OS's workflow right before and after its current one.
std::optional<Etapa> EtapaAnterior(db::Connection& conn, qint64 idOS);
std::optional<Etapa> EtapaSeguinte(db::Connection& conn, qint64 idOS);

} // namespace lab
