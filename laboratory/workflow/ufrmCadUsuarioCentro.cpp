#include "ufrmCadUsuarioCentro.h"
#include "core/Local.h"
#include "core/Seguranca.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

TfrmCadUsuarioCentro::TfrmCadUsuarioCentro(QWidget* parent) : TfrmCad_SubDetalhe(parent) {
    setObjectName(u"frmCadUsuarioCentro"_s);
    setWindowTitle(u"Cadastro de Usuários do Grupo"_s);
    spInsere.setProcedureName(u"SPIlabUsuarioCentro"_s);
    spExclui.setProcedureName(u"SPDlabUsuarioCentro"_s);
    resize(760, 520);
}

void TfrmCadUsuarioCentro::MontaGrupos() {
    IdentificadorSubDetalhe = u"idPessoa"_s;
    lblGrupo->setText(u"Centro de Responsabilidade:"_s);
    lblDetalhe->setText(u"Usuários do Grupo Selecionado:"_s);
    LsvGrupo->setHeaderLabels({u"Nome"_s});
    db::Query& q = *qryGrupo;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(u"SELECT idCentroResponsabilidade, nmCentroResponsabilidade FROM "
                  u"labCentroResponsabilidade "
                  "ORDER BY nmCentroResponsabilidade"_s);
    Local->AbreConexao(q);
    LsvGrupo->clear();
    for (q.First(); !q.Eof(); q.Next())
        AdicionaGrupo(q.FieldByName(u"nmCentroResponsabilidade"_s).AsString().trimmed(),
                      q.FieldByName(u"idCentroResponsabilidade"_s).AsInteger());
}

void TfrmCadUsuarioCentro::MontaSubDetalhes(bool SomenteSelecionadas) {
    db::Query& q = *qrySubDetalhe;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(u"SELECT U.idUsuario AS idPessoa, U.NomeEUsuario, U.nmUsuario, UC.idPessoa AS "
                  u"flAtribuido FROM vwUsuario U "
                  "LEFT JOIN labUsuarioCentro UC ON UC.idPessoa = U.idUsuario AND "
                  "UC.idCentroResponsabilidade = :c "
                  "ORDER BY U.nmLogin, U.nmUsuario"_s);
    q.ParamByName(u"c"_s).Value = GrupoSelecionado();
    Local->AbreConexao(q);
    lsvDetalhe->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const bool atribuido = !q.FieldByName(u"flAtribuido"_s).IsNull();
        if (SomenteSelecionadas && !atribuido) continue;
        AdicionaDetalhe(q.FieldByName(u"NomeEUsuario"_s).AsString().trimmed(),
                        q.FieldByName(IdentificadorSubDetalhe).AsInteger(), atribuido);
    }
    TfrmCad_SubDetalhe::MontaSubDetalhes(SomenteSelecionadas);
}

void TfrmCadUsuarioCentro::SetInsert() {
    spInsere.Parameters.Clear();
    spInsere.ParamByName(u"@idPessoa"_s).Value = idDetalhe;
    spInsere.ParamByName(u"@idCentroResponsabilidade"_s).Value = idGrupo;
}

void TfrmCadUsuarioCentro::SetDelete() {
    spExclui.Parameters.Clear();
    spExclui.ParamByName(u"@idPessoa"_s).Value = idDetalhe;
    spExclui.ParamByName(u"@idCentroResponsabilidade"_s).Value = idGrupo;
}

void TfrmCadUsuarioCentro::FormClose(QCloseEvent* e) {
    TfrmCad_SubDetalhe::FormClose(e);
    if (e->isAccepted()) Seguranca::AtualizaPermissoes();
}
