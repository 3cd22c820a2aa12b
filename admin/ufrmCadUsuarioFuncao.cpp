#include "ufrmCadUsuarioFuncao.h"
#include "core/Local.h"
#include "core/Seguranca.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

TfrmCadUsuarioFuncao::TfrmCadUsuarioFuncao(QWidget* parent) : TfrmCad_SubDetalhe(parent) {
    setObjectName(u"frmCadUsuarioFuncao"_s);
    setWindowTitle(u"Cadastro de Usuários do Grupo"_s);
    lblGrupo->setText(u"Selecione uma Funcao:"_s);
    lblDetalhe->setText(u"Funcionários Selecionado:"_s);
    spInsere.setProcedureName(u"SPUUsuarioFuncao"_s);
    spExclui.setProcedureName(u"SPUUsuarioFuncao"_s);
    resize(760, 520);
}

void TfrmCadUsuarioFuncao::MontaGrupos() {
    IdentificadorSubDetalhe = u"idUsuario"_s;
    db::Query& q = *qryGrupo;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(u"SELECT idFuncao, nmFuncao FROM tbgFuncao ORDER BY nmFuncao"_s);
    Local->AbreConexao(q);
    LsvGrupo->clear();
    for (q.First(); !q.Eof(); q.Next())
        AdicionaGrupo(q.FieldByName(u"nmFuncao"_s).AsString().trimmed(),
                      q.FieldByName(u"idFuncao"_s).AsInteger());
}

void TfrmCadUsuarioFuncao::MontaSubDetalhes(bool SomenteSelecionadas) {
    db::Query& q = *qrySubDetalhe;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(
            u"SELECT idUsuario, nmUsuario, NomeEUsuario, COALESCE(idFuncao, 0) AS idFuncao FROM vwUsuario ORDER BY nmUsuario"_s);
    Local->AbreConexao(q);
    const int funcao = GrupoSelecionado();
    lsvDetalhe->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const bool daFuncao = funcao != 0 && q.FieldByName(u"idFuncao"_s).AsInteger() == funcao;
        if (SomenteSelecionadas && !daFuncao) continue;
        AdicionaDetalhe(q.FieldByName(u"NomeEUsuario"_s).AsString().trimmed(),
                        q.FieldByName(IdentificadorSubDetalhe).AsInteger(), daFuncao);
    }
    TfrmCad_SubDetalhe::MontaSubDetalhes(SomenteSelecionadas);
}

void TfrmCadUsuarioFuncao::SetInsert() {
    spInsere.Parameters.Clear();
    spInsere.ParamByName(u"@idPessoa"_s).Value = idDetalhe;
    spInsere.ParamByName(u"@idFuncao"_s).Value = idGrupo;
}

void TfrmCadUsuarioFuncao::SetDelete() {
    spExclui.Parameters.Clear();
    spExclui.ParamByName(u"@idPessoa"_s).Value = idDetalhe;
    spExclui.ParamByName(u"@idFuncao"_s).Value = QVariant();
}

void TfrmCadUsuarioFuncao::FormClose(QCloseEvent* e) {
    TfrmCad_SubDetalhe::FormClose(e);
    if (e->isAccepted()) Seguranca::AtualizaPermissoes();
}
