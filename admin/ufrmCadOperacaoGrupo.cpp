#include "ufrmCadOperacaoGrupo.h"
#include "core/DM.h"
#include "GruposPermissao.h"
#include "core/Local.h"
#include "core/Seguranca.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

TfrmCadOperacaoGrupo::TfrmCadOperacaoGrupo(QWidget* parent) : TfrmCad_SubDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadOperacaoGrupo"));
    setWindowTitle(QStringLiteral("Cadastro de Operações do Grupo"));
    spInsere.setProcedureName(QStringLiteral("SPIsegOperacaoGrupo"));
    spExclui.setProcedureName(QStringLiteral("SPDsegOperacaoGrupo"));
    resize(760, 520);
}

void TfrmCadOperacaoGrupo::MontaGrupos() {
    IdentificadorSubDetalhe = QStringLiteral("idOperacao");
    GruposPermissao::Monta(*this);
}

void TfrmCadOperacaoGrupo::MontaSubDetalhes(bool SomenteSelecionadas) {
    db::Query& q = *qrySubDetalhe;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(QStringLiteral(
            "SELECT O.idOperacao, O.nmOperacao, OG.idGrupo AS flAtribuida FROM segOperacao O "
            "LEFT JOIN segOperacaoGrupo OG ON OG.idOperacao = O.idOperacao AND OG.idGrupo = :g "
            "ORDER BY O.nmOperacao"));
    q.ParamByName(QStringLiteral("g")).Value = GrupoSelecionado();
    Local->AbreConexao(q);
    lsvDetalhe->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const bool atribuida = !q.FieldByName(QStringLiteral("flAtribuida")).IsNull();
        if (SomenteSelecionadas && !atribuida) continue;
        AdicionaDetalhe(q.FieldByName(QStringLiteral("nmOperacao")).AsString().trimmed(),
                        q.FieldByName(IdentificadorSubDetalhe).AsInteger(), atribuida);
    }
    TfrmCad_SubDetalhe::MontaSubDetalhes(SomenteSelecionadas);
}

void TfrmCadOperacaoGrupo::SetInsert() {
    spInsere.Parameters.Clear();
    spInsere.ParamByName(QStringLiteral("@idOperacao")).Value = idDetalhe;
    spInsere.ParamByName(QStringLiteral("@idGrupo")).Value = idGrupo;
}

void TfrmCadOperacaoGrupo::SetDelete() {
    spExclui.Parameters.Clear();
    spExclui.ParamByName(QStringLiteral("@idGrupo")).Value = idGrupo;
}

// The group ends with exactly the ticked operations of the list as shown:
// every operation of the group goes, then the ticked ones come back, in one
// transaction, so a failure leaves the group as it was.
void TfrmCadOperacaoGrupo::BtnGravarClick() {
    BtnGravar->setEnabled(false);
    struct AoFinal {
        TfrmCadOperacaoGrupo* f;
        ~AoFinal() {
            f->BtnGravar->setEnabled(true);
            f->ChbSomenteSelecionados->setChecked(true);
            try {
                f->MontaSubDetalhes(true);
                Seguranca::AtualizaPermissoes();
            } catch (const std::exception& e) {
                TfrmSimples::TrataExcecao(e);
            }
        }
    } aoFinal{this};
    try {
        idGrupo = GrupoSelecionado();
        if (idGrupo == 0 || lsvDetalhe->topLevelItemCount() == 0) return;
        db::TransactionGuard tx(DM->ADOConnection1);
        SetDelete();
        spExclui.ExecProc();
        for (int i = 0; i < lsvDetalhe->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lsvDetalhe->topLevelItem(i);
            if (it->checkState(0) != Qt::Checked) continue;
            idDetalhe = Chave(it);
            SetInsert();
            spInsere.ExecProc();
        }
        tx.Commit();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("Erro: ") + ivelo::exceptionClassName(e) +
                              QStringLiteral(".") + QStringLiteral("\r") +
                              QStringLiteral("Mensagem: ") + ivelo::exceptionMessage(e) +
                              QStringLiteral("."),
                      true);
    }
}
