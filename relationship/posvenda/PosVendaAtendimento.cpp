/*
 * Stores one call through stored procedures, all on the caller's connection and under one
 * transaction guard. The call's record goes first, because its key ties the answers to it, and
 * each answer follows with a procedure run of its own. The first procedure that reports no success
 * ends the work with 0 before the commit is reached.
 */
#include "PosVendaAtendimento.h"
#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

namespace posvenda {

namespace {
// Blank text is stored as NULL and other text loses its outer spaces: "  " gives NULL, " ok "
// gives "ok".
QVariant comentarioOuNulo(const QString& t) {
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed());
}
// Tests whether a grade exists, not its value, so a grade of 0 is stored as 0 and just a missing
// one becomes NULL.
QVariant notaOuNula(const std::optional<int>& n) { return n ? QVariant(*n) : QVariant(); }
} // namespace

int GravaAtendimento(db::Connection& conn, const Atendimento& a) {
    db::TransactionGuard tx(conn);
    int registro = a.idPosVenda;
    if (registro <= 0) {
        db::StoredProc sp(&conn, u"SPIcomPosVenda"_s);
        // Input and output, so the new key can be read back after the run; the answers below need
        // it.
        sp.ParamByName(u"@idPosVenda"_s).Direction = db::ParamDirection::InputOutput;
        sp.ParamByName(u"@idVenda"_s).Value = a.idVenda;
        sp.ParamByName(u"@dtInicio"_s).Value = a.Inicio;
        sp.ParamByName(u"@idStatusPosVenda"_s).Value = a.idStatus;
        sp.ParamByName(u"@idUsuario"_s).Value = a.idUsuario;
        sp.ParamByName(u"@nnNPS"_s).Value = notaOuNula(a.Nota);
        sp.ParamByName(u"@dsObservacoes"_s).Value = comentarioOuNulo(a.Comentario);
        sp.ExecProc();
        if (!sp.Sucesso()) return 0;
        registro = sp.ParamByName(u"@idPosVenda"_s).Value.toInt();
    } else {
        // An existing record keeps its sale and start time: idVenda and Inicio are not passed on
        // this path.
        db::StoredProc sp(&conn, u"SPUcomPosVenda"_s);
        sp.ParamByName(u"@idPosVenda"_s).Value = registro;
        sp.ParamByName(u"@idStatusPosVenda"_s).Value = a.idStatus;
        sp.ParamByName(u"@idUsuario"_s).Value = a.idUsuario;
        sp.ParamByName(u"@nnNPS"_s).Value = notaOuNula(a.Nota);
        sp.ParamByName(u"@dsObservacoes"_s).Value = comentarioOuNulo(a.Comentario);
        sp.ExecProc();
        if (!sp.Sucesso()) return 0;
    }
    for (const RespostaAtendimento& r : a.Respostas) {
        db::StoredProc sp(&conn, u"SPIcomPosVendaResposta"_s);
        sp.ParamByName(u"@idPosVendaResposta"_s).Direction = db::ParamDirection::InputOutput;
        sp.ParamByName(u"@idPosVenda"_s).Value = registro;
        sp.ParamByName(u"@idScriptPergunta"_s).Value = r.idScriptPergunta;
        sp.ParamByName(u"@nnSatisfacao"_s).Value = r.nnSatisfacao;
        sp.ParamByName(u"@dsObservacao"_s).Value = comentarioOuNulo(r.Observacao);
        sp.ExecProc();
        // A call is finished with all its answers or not at all.
        if (!sp.Sucesso()) return 0;
    }
    tx.Commit();
    return registro;
}

} // namespace posvenda
