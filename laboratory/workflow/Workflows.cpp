#include "Workflows.h"
#include "core/ufrmCad_SP.h"
#include "platform/db/StoredProc.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace lab {

namespace {
[[noreturn]] void recusa(const QString& mensagem) { throw ivelo::Exception(mensagem); }
} // namespace

void GravaEtapas(db::Connection& conn, qint64 idWorkflow, QList<PassoWorkflow>& passos,
                 const QList<qint64>& removidos) {
    db::TransactionGuard tx(conn);
    for (qint64 id : removidos) {
        db::StoredProc sp(&conn, u"SPUlabWorkflowDesativaAtividade"_s);
        sp.ParamByName(u"@idWorkflowAtividade"_s).Value = id;
        sp.ExecProc();
        if (!sp.Sucesso()) recusa(u"A etapa removida não pôde ser desativada."_s);
    }
    // The positions are taken again from 1, so the saved steps first give up theirs.
    {
        db::StoredProc sp(&conn, u"SPUlabWorkflowLiberaOrdem"_s);
        sp.ParamByName(u"@idWorkflow"_s).Value = idWorkflow;
        sp.ExecProc();
    }
    QList<qint64> chaves;
    for (int i = 0; i < passos.size(); ++i) {
        const PassoWorkflow& p = passos[i];
        const bool nova = p.idWorkflowAtividade <= 0;
        db::StoredProc sp(&conn,
                          nova ? u"SPIlabWorkflowAtividade"_s : u"SPUlabWorkflowAtividade"_s);
        if (nova) {
            sp.ParamByName(u"@idWorkflowAtividade"_s).Direction = db::ParamDirection::Output;
            sp.ParamByName(u"@idWorkflow"_s).Value = idWorkflow;
        } else {
            sp.ParamByName(u"@idWorkflowAtividade"_s).Value = p.idWorkflowAtividade;
        }
        sp.ParamByName(u"@idAtividadeCentro"_s).Value = p.idAtividadeCentro;
        sp.ParamByName(u"@nnOrdem"_s).Value = i + 1;
        sp.ParamByName(u"@flEmiteCFe"_s).Value = p.flEmiteCFe ? 1 : 0;
        sp.ExecProc();
        if (sp.Recusou()) recusa(u"A etapa %1 não pôde ser gravada."_s.arg(i + 1));
        chaves << (nova ? sp.ParamByName(u"@idWorkflowAtividade"_s).Value.toLongLong()
                        : p.idWorkflowAtividade);
    }
    tx.Commit();
    for (int i = 0; i < passos.size(); ++i) passos[i].idWorkflowAtividade = chaves[i];
}

QString DuracaoDias(const QVariant& nnDias) {
    const int d = nnDias.isNull() ? 0 : nnDias.toInt();
    if (d <= 0) return u"--"_s;
    return QString::number(d) + (d == 1 ? u" dia"_s : u" dias"_s);
}

QString DuracaoEtapa(const QVariant& nnDias) {
    const int d = nnDias.isNull() ? 0 : nnDias.toInt();
    return d > 0 ? QString::number(d) + u" dia(s)"_s : u"--"_s;
}

QString TextoEstimativa(const QList<int>& dias) {
    int total = 0;
    for (int d : dias) total += d > 0 ? d : 0;
    return u"Estimativa: %1 dia(s)"_s.arg(total);
}

} // namespace lab
