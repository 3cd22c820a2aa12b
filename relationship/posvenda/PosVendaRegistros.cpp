#include "PosVendaRegistros.h"
#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

namespace posvenda {

namespace {
QVariant textoOuNulo(const QString& t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed()); }

// Each procedure runs in its own transaction; 1 is success.
bool executa(db::StoredProc& sp) {
    sp.ExecProc();
    return sp.Sucesso();
}
} // namespace

bool GravaFeedback(db::Connection& conn, int idVenda, int idTipoFeedback, const QString& texto, bool flScriptFeedback, int idUsuario) {
    db::StoredProc sp(&conn, u"SPIcomFeedback"_s);
    sp.ParamByName(u"@idFeedback"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@idVenda"_s).Value = idVenda;
    sp.ParamByName(u"@idTipoFeedback"_s).Value = idTipoFeedback;
    sp.ParamByName(u"@idUsuario"_s).Value = idUsuario;
    sp.ParamByName(u"@dsObservacao"_s).Value = textoOuNulo(texto);
    sp.ParamByName(u"@flScriptFeedback"_s).Value = flScriptFeedback;
    return executa(sp);
}

bool ExcluiFeedback(db::Connection& conn, int idFeedback) {
    db::StoredProc sp(&conn, u"SPDcomFeedback"_s);
    sp.ParamByName(u"@idFeedback"_s).Value = idFeedback;
    return executa(sp);
}

bool GravaObservacao(db::Connection& conn, int idVenda, int idUsuario, const QString& texto, const std::optional<QDateTime>& lembrete,
                     const QDateTime& data) {
    db::StoredProc sp(&conn, u"SPIcomObservacoesCobranca"_s);
    sp.ParamByName(u"@idObservacaoCobranca"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@dtObservacao"_s).Value = data;
    sp.ParamByName(u"@dtLembrete"_s).Value = lembrete ? QVariant(*lembrete) : QVariant();
    sp.ParamByName(u"@idVenda"_s).Value = idVenda;
    sp.ParamByName(u"@idFuncionario"_s).Value = idUsuario;
    sp.ParamByName(u"@dsObservacao"_s).Value = textoOuNulo(texto);
    return executa(sp);
}

bool ExcluiObservacao(db::Connection& conn, int idObservacaoCobranca) {
    db::StoredProc sp(&conn, u"SPDcomObservacoesCobranca"_s);
    sp.ParamByName(u"@idObservacaoCobranca"_s).Value = idObservacaoCobranca;
    return executa(sp);
}

} // namespace posvenda
