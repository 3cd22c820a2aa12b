#pragma once
// What the call centre writes about a sale besides the call itself:
// compliments and complaints, collection notes. Each write is one procedure,
// true when it was accepted.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
namespace db {
class Connection;
}

namespace posvenda {

bool GravaFeedback(db::Connection& conn, int idVenda, int idTipoFeedback, const QString& texto,
                   bool flScriptFeedback, int idUsuario);
bool ExcluiFeedback(db::Connection& conn, int idFeedback);

struct TipoFeedback {
    int id = 0;
    QString descricao;
    bool negativo = false;
};
// Every feedback type, by description; read once per window and filtered in memory.
QList<TipoFeedback> LeTiposFeedback(db::Connection& conn);
// Which types a type list offers.
enum FiltroTipoFeedback { TiposTodos = 0, TiposPositivos = 1, TiposNegativos = 2 };
// Fills a type list: "- SELECIONE O TIPO DE FEEDBACK -" (key 0), then the
// types the filter keeps (any value but 1 and 2 keeps them all); the placeholder chosen.
void PreencheTiposFeedback(QComboBox* cmb, const QList<TipoFeedback>& tipos, int filtro);

// A note of `idUsuario` dated `data`, with a reminder on `lembrete` when given.
bool GravaObservacao(db::Connection& conn, int idVenda, int idUsuario, const QString& texto,
                     const std::optional<QDateTime>& lembrete, const QDateTime& data);
bool ExcluiObservacao(db::Connection& conn, int idObservacaoCobranca);

} // namespace posvenda
