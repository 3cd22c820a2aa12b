#pragma once
// What the work lists do to a service order: move it to another step, record
// its delivery, reject it, add an observation, finish several at once. Each
// action is one transaction with its event (and notice); the OS is read again
// inside it, and an OS that changed since the list was built is refused.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

namespace lab {

// An OS as a work list showed it.
struct OSListada {
    qint64 idOS = 0;
    QString cdOS;
    qint64 idWorkflowAtividade = 0; // its step
    int idStatusOS = 0;
    qint64 idUsuario = 0; // the requester
};

// The actions of the tracking list.
enum class TramiteEntrega {
    AguardandoRetirada = 1,
    EnviarAgencia = 2,
    RejeitarAtividade = 3,
    FinalizarEntrega = 4
};

// Whether the tracking list may run `acao` on an OS at activity `idAtividade`
// with status `idStatusOS`: the message refusing it, or empty. The user must
// be linked to the sale's store; a concluded OS stays as it is; agency users
// only finish deliveries; sending on or back needs the store's check
// (activity 4), a delivery needs pick-up (5) or the agency (13).
QString RecusaTramite(TramiteEntrega acao, int idAtividade, bool flPresente, bool usuarioAgencia,
                      int idStatusOS);

// Who acts, and from which store.
struct Operador {
    qint64 idLoja = 0;
    qint64 idUsuario = 0;
};

// Moves the OS from its step to `destino` with an event of `tipo` (text
// optional). A missing destination (0) is refused with `semDestino`.
void MoveOS(db::Connection& conn, const OSListada& os, qint64 destino, int tipo,
            const QString& dsEvento, const QString& semDestino, const Operador& quem);
// "Realizada Entrega :  ( name )": the delivery to `nome`, moving the OS to
// the last step of its store's workflow, concluded (it leaves the delivery
// list and its sale shows it concluded).
QString TextoEntrega(const QString& nome);
void EntregaOS(db::Connection& conn, const OSListada& os, const QString& nome,
               const Operador& quem);
// The rejection event and the requester's notice.
void RejeitaOS(db::Connection& conn, const OSListada& os, const QString& justificativa,
               const Operador& quem);
// An observation in the OS's history, at its step.
void ObservaOS(db::Connection& conn, const OSListada& os, const QString& texto,
               const Operador& quem);
// Every OS to the last step of its store's workflow, concluded, each with
// its event; all or none.
inline const QString TextoFinalizacaoMultipla = QStringLiteral("Finalização de OS - Múltipla");
void FinalizaOS(db::Connection& conn, const QList<OSListada>& lista, const Operador& quem);

} // namespace lab
