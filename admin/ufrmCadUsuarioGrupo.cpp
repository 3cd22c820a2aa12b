#include "ufrmCadUsuarioGrupo.h"
#include "core/DM.h"
#include "GruposPermissao.h"
#include "core/Local.h"
#include "core/Seguranca.h"

#include <QCloseEvent>
#include <QTreeWidget>

TfrmCadUsuarioGrupo::TfrmCadUsuarioGrupo(QWidget* parent) : TfrmCad_SubDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadUsuarioGrupo"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários do Grupo"));
    spInsere.setProcedureName(QStringLiteral("SPIsegUsuarioGrupo"));
    spExclui.setProcedureName(QStringLiteral("SPDsegUsuarioGrupo2"));
    resize(760, 520);
}

void TfrmCadUsuarioGrupo::MontaGrupos() {
    IdentificadorSubDetalhe = QStringLiteral("idPessoa");
    GruposPermissao::Monta(*this);
}

void TfrmCadUsuarioGrupo::MontaSubDetalhes(bool SomenteSelecionadas) {
    db::Query& q = *qrySubDetalhe;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(QStringLiteral(
            "SELECT U.idPessoa, TRIM(U.nmLogin) || ' - ' || TRIM(P.nmPessoa) AS dsUsuario, "
            "UG.idGrupo AS flAtribuido "
            "FROM segUsuario U "
            "JOIN tbgPessoaFisica PF ON PF.idPessoa = U.idPessoa "
            "JOIN tbgPessoa P ON P.idPessoa = U.idPessoa "
            "LEFT JOIN segUsuarioGrupo UG ON UG.idPessoa = U.idPessoa AND UG.idGrupo = :g "
            "ORDER BY U.nmLogin, P.nmPessoa"));
    q.ParamByName(QStringLiteral("g")).Value = GrupoSelecionado();
    Local->AbreConexao(q);
    lsvDetalhe->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const bool atribuido = !q.FieldByName(QStringLiteral("flAtribuido")).IsNull();
        if (SomenteSelecionadas && !atribuido) continue;
        AdicionaDetalhe(q.FieldByName(QStringLiteral("dsUsuario")).AsString(),
                        q.FieldByName(IdentificadorSubDetalhe).AsInteger(), atribuido);
    }
    TfrmCad_SubDetalhe::MontaSubDetalhes(SomenteSelecionadas);
}

void TfrmCadUsuarioGrupo::SetInsert() {
    spInsere.Parameters.Clear();
    spInsere.ParamByName(QStringLiteral("@idPessoa")).Value = idDetalhe;
    spInsere.ParamByName(QStringLiteral("@idGrupo")).Value = idGrupo;
}

void TfrmCadUsuarioGrupo::SetDelete() {
    spExclui.Parameters.Clear();
    spExclui.ParamByName(QStringLiteral("@idGrupo")).Value = idGrupo;
    spExclui.ParamByName(QStringLiteral("@idPessoa")).Value = idDetalhe;
}

// The differences are written by the base; the right to change memberships is
// checked inside the same transaction, against the database as it is now.
void TfrmCadUsuarioGrupo::BtnGravarClick() {
    db::TransactionGuard tx(DM->ADOConnection1);
    Seguranca::ExigeAlterarGruposDosUsuarios();
    TfrmCad_SubDetalhe::BtnGravarClick();
    tx.Commit();
}

void TfrmCadUsuarioGrupo::FormClose(QCloseEvent* e) {
    TfrmCad_SubDetalhe::FormClose(e);
    if (e->isAccepted()) Seguranca::AtualizaPermissoes();
}
