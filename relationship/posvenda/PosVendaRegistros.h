#pragma once
// What the call centre writes about a sale besides the call itself:
// compliments and complaints, collection notes. Each write is one procedure,
// true when it was accepted.
#include <QDateTime>
#include <QString>
#include <optional>

namespace db { class Connection; }

namespace posvenda {

bool GravaFeedback(db::Connection& conn, int idVenda, int idTipoFeedback, const QString& texto, bool flScriptFeedback, int idUsuario);
bool ExcluiFeedback(db::Connection& conn, int idFeedback);

// A note of `idUsuario` dated `data`, with a reminder on `lembrete` when given.
bool GravaObservacao(db::Connection& conn, int idVenda, int idUsuario, const QString& texto, const std::optional<QDateTime>& lembrete,
                     const QDateTime& data);
bool ExcluiObservacao(db::Connection& conn, int idObservacaoCobranca);

} // namespace posvenda
