#include "ufrmCadGrupoOperacoes.h"
#include "core/Local.h"
#include "core/Seguranca.h"
#include "platform/ui/DBGrid.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>

TfrmCadGrupoOperacoes::TfrmCadGrupoOperacoes(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadGrupoOperacoes"));
    setWindowTitle(QStringLiteral("Cadastro de Grupos de Operações"));
    SPI.setProcedureName(QStringLiteral("SPIsegGrupo"));
    SPU.setProcedureName(QStringLiteral("SPUsegGrupo"));
    SPD.setProcedureName(QStringLiteral("SPDsegGrupo"));
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("G.nmGrupo"));

    auto* form = new QFormLayout(tbsDados);
    edtNmGrupo = new QLineEdit(tbsDados);
    edtNmGrupo->setObjectName(QStringLiteral("edtNmGrupo"));
    edtNmGrupo->setMaxLength(100);
    edtNmGrupo->setToolTip(QStringLiteral("Nome"));
    form->addRow(QStringLiteral("Nome"), edtNmGrupo);
    edtDsGrupo = new QLineEdit(tbsDados);
    edtDsGrupo->setObjectName(QStringLiteral("edtDsGrupo"));
    edtDsGrupo->setMaxLength(200);
    edtDsGrupo->setToolTip(QStringLiteral("Descrição"));
    form->addRow(QStringLiteral("Descrição"), edtDsGrupo);
    resize(560, 400);
}

void TfrmCadGrupoOperacoes::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT G.idGrupo, G.nmGrupo, G.dsGrupo FROM segGrupo G"),
               QStringLiteral("G.idGrupo"), QStringLiteral("G.nmGrupo"), PreencherCampos);
}

void TfrmCadGrupoOperacoes::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nmGrupo"), QStringLiteral("Nome"), 200});
    dbg->addColumn({QStringLiteral("dsGrupo"), QStringLiteral("Descrição"), 300});
}

void TfrmCadGrupoOperacoes::SetInsert() {
    SPI.ParamByName(QStringLiteral("@nmGrupo")).Value = edtNmGrupo->text();
    SPI.ParamByName(QStringLiteral("@dsGrupo")).Value = edtDsGrupo->text();
}

void TfrmCadGrupoOperacoes::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idGrupo")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmGrupo")).Value = edtNmGrupo->text();
    SPU.ParamByName(QStringLiteral("@dsGrupo")).Value = edtDsGrupo->text();
}

void TfrmCadGrupoOperacoes::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idGrupo")).Value = ChaveID;
}

void TfrmCadGrupoOperacoes::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idGrupo")).Value.toInt();
}

void TfrmCadGrupoOperacoes::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idGrupo")).AsInteger();
    edtNmGrupo->setText(QRY->FieldByName(QStringLiteral("nmGrupo")).AsString().trimmed());
    edtDsGrupo->setText(QRY->FieldByName(QStringLiteral("dsGrupo")).AsString().trimmed());
}

void TfrmCadGrupoOperacoes::Foco() {
    edtNmGrupo->setFocus();
    edtNmGrupo->selectAll();
}

void TfrmCadGrupoOperacoes::FormClose(QCloseEvent* e) {
    TfrmCad_SP::FormClose(e);
    if (e->isAccepted()) Seguranca::AtualizaPermissoes();
}
