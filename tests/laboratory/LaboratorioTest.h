/*
 * Builds laboratory data for tests by running the insert procedures and handing back what they
 * return as the new id. The ids feed one another: a centre and an activity make an activity of the
 * centre, that and a workflow make a step, and a step and a shop make the record of novaOS. Call
 * the helpers in that order, since each one needs ids that already exist. The shop alone is
 * inserted with plain SQL.
 */
#pragma once
// Centres, activities and workflows built through the procedures, as the
// registrations write them.
#include "IveloTest.h"
#include "platform/db/StoredProc.h"

#include <QString>
#include <initializer_list>
#include <utility>

class LaboratorioTest : public IveloTest {
protected:
    // Runs a procedure with the named values; its @Retorno.
    QVariant proc(const QString& nome, std::initializer_list<std::pair<QString, QVariant>> valores,
                  const QString& saida = {}, QVariant* valorSaida = nullptr) {
        // The procedure object lives for one call only, so no parameter value carries over to the
        // next.
        db::StoredProc sp(DM->ADOConnection1, nome);
        for (const auto& [k, v] : valores) sp.ParamByName(k).Value = v;
        // The direction must be set before ExecProc, or the procedure's value would not come back.
        // valorSaida is read under the same name, so pass it only together with saida.
        if (!saida.isEmpty()) sp.ParamByName(saida).Direction = db::ParamDirection::InputOutput;
        sp.ExecProc();
        if (valorSaida) *valorSaida = sp.ParamByName(saida).Value;
        return sp.Retorno();
    }
    int novaLoja(int codigo, const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (:c, :n) "
                                     "RETURNING idLoja"),
                      {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), nome}})
                .toInt();
    }
    int novaAtividade(const QString& nome, int dias = 0) {
        // toInt gives 0 for a null or non-numeric return value, so a 0 from these helpers is not a
        // usable id.
        return proc(QStringLiteral("SPIlabAtividade"),
                    {{QStringLiteral("@nmAtividade"), nome}, {QStringLiteral("@nnDias"), dias}})
                .toInt();
    }
    int novoCentro(const QString& nome) {
        return proc(QStringLiteral("SPIlabCentroResponsabilidade"),
                    {{QStringLiteral("@nmCentroResponsabilidade"), nome}})
                .toInt();
    }
    int atividadeDoCentro(int centro, int atividade) {
        return proc(QStringLiteral("SPIlabAtividadeCentro"),
                    {{QStringLiteral("@idCentroResponsabilidade"), centro},
                     {QStringLiteral("@idAtividade"), atividade}})
                .toInt();
    }
    int novoWorkflow(const QString& ds) {
        return proc(QStringLiteral("SPIlabWorkflow"),
                    {{QStringLiteral("@dsWorkFlow"), ds}, {QStringLiteral("@idUsuario"), 1}})
                .toInt();
    }
    // atividadeCentro is the id returned by atividadeDoCentro, not that of the bare activity.
    int novaEtapa(int workflow, int ordem, int atividadeCentro) {
        return proc(QStringLiteral("SPIlabWorkflowAtividade"),
                    {{QStringLiteral("@idWorkflow"), workflow},
                     {QStringLiteral("@nnOrdem"), ordem},
                     {QStringLiteral("@idAtividadeCentro"), atividadeCentro},
                     {QStringLiteral("@flEmiteCFe"), 0}})
                .toInt();
    }
    // etapa is an id from novaEtapa. Without a venda, 0 is passed to the procedure, not null.
    int novaOS(int loja, int etapa, int venda = 0) {
        return proc(QStringLiteral("SPIlabOS"),
                    {{QStringLiteral("@idStatusOS"), 1},
                     {QStringLiteral("@idLoja"), loja},
                     {QStringLiteral("@idUsuario"), 1},
                     {QStringLiteral("@idVenda"), venda},
                     {QStringLiteral("@nmPaciente"), QStringLiteral("PACIENTE")},
                     {QStringLiteral("@idWorkflowAtividade"), etapa}})
                .toInt();
    }
};
