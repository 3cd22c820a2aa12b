#pragma once
// Writing a post-sale call: the sale's record (its status, grade and comment)
// and the answers given, as one action.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace posvenda {

struct RespostaAtendimento {
    int idScriptPergunta = 0;
    int nnSatisfacao = 0; // 0 "Muito Insatisfeito" to 3 "Muito Satisfeito"
    QString Observacao;
};

struct Atendimento {
    int idVenda = 0;
    // The sale's record when it has one (a call may be made again while its
    // status allows it); 0 writes a new one.
    int idPosVenda = 0;
    QDateTime Inicio;
    int idStatus = 0;
    std::optional<int> Nota; // the NPS grade, none for a refused call
    QString Comentario;
    int idUsuario = 0;
    QList<RespostaAtendimento> Respostas;
};

// Writes the record and every answer in one transaction; the record's key,
// or 0 when a procedure refused (then nothing was written).
int GravaAtendimento(db::Connection& conn, const Atendimento& a);

} // namespace posvenda
