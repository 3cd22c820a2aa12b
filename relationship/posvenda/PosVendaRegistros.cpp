#include "PosVendaRegistros.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace posvenda {

namespace {
QVariant textoOuNulo(const QString& t) {
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed());
}

// Each procedure runs in its own transaction; 1 is success.
bool executa(db::StoredProc& sp) {
    sp.ExecProc();
    return sp.Sucesso();
}
} // namespace

bool GravaFeedback(db::Connection& conn, int idVenda, int idTipoFeedback, const QString& texto,
                   bool flScriptFeedback, int idUsuario) {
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

QList<TipoFeedback> LeTiposFeedback(db::Connection& conn) {
    db::Query q(&conn);
    q.SQL.setText(
            u"SELECT idTipoFeedback, dsTipoFeedback, flNegativo FROM comTipoFeedback ORDER BY dsTipoFeedback"_s);
    q.Open();
    QList<TipoFeedback> tipos;
    for (q.First(); !q.Eof(); q.Next())
        tipos.append(TipoFeedback{q.FieldByName(u"idTipoFeedback"_s).AsInteger(),
                                  q.FieldByName(u"dsTipoFeedback"_s).AsString().trimmed(),
                                  q.FieldByName(u"flNegativo"_s).AsBoolean()});
    return tipos;
}

void PreencheTiposFeedback(QComboBox* cmb, const QList<TipoFeedback>& tipos, int filtro) {
    cmb->clear();
    cmb->addItem(u"- SELECIONE O TIPO DE FEEDBACK -"_s, 0);
    for (const TipoFeedback& t : tipos) {
        if (filtro == TiposPositivos && t.negativo) continue;
        if (filtro == TiposNegativos && !t.negativo) continue;
        cmb->addItem(t.descricao, t.id);
    }
    cmb->setCurrentIndex(0);
}

bool GravaObservacao(db::Connection& conn, int idVenda, int idUsuario, const QString& texto,
                     const std::optional<QDateTime>& lembrete, const QDateTime& data) {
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
