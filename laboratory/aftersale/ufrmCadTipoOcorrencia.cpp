#include "ufrmCadTipoOcorrencia.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
const QString ChaveTipoOcorrencia = u"idTipoOcorrencia"_s;
const QString NomeTipoOcorrencia = u"nmTipoOcorrencia"_s;
const QString TipoGeraGarantia = u"flGeraGarantia"_s;
const QString TipoDesativada = u"flDesativada"_s;
} // namespace

TfrmCadTipoOcorrencia::TfrmCadTipoOcorrencia(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(u"frmCadTipoOcorrencia"_s);
    setWindowTitle(u"Cadastro de Tipo de Ocorrência"_s);
    SPI.setProcedureName(u"SPItbgTipoOcorrencia"_s);
    SPU.setProcedureName(u"SPUtbgTipoOcorrencia"_s);
    SPD.setProcedureName(u"SPDtbgTipoOcorrencia"_s);
    Localiza.Adiciona(u"Tipo de Ocorrência"_s, u"nmTipoOcorrencia"_s);

    auto* g = new QGridLayout(tbsDados);
    edtTipoOcorrencia = NovoEdit(tbsDados, "edtTipoOcorrencia", u"Tipo Ocorrência"_s, 50);
    MaiusculasAoDigitar(edtTipoOcorrencia);
    chkGeraSolicitacaoGarantia = NovaCaixa(tbsDados, "chkGeraSolicitacaoGarantia",
                                           u"Tipo de Ocorrência Gera Solicitação de Garantia"_s);
    chkDesativada = NovaCaixa(tbsDados, "chkDesativada", u"Desativada"_s);
    Celula(g, 0, 0, u"Tipo Ocorrência*"_s, edtTipoOcorrencia);
    g->addWidget(chkGeraSolicitacaoGarantia, 2, 0);
    g->addWidget(chkDesativada, 3, 0);
    g->setRowStretch(4, 1);
    resize(720, 420);
}

void TfrmCadTipoOcorrencia::MontaQry(bool PreencherCampos) {
    MontaLista(
            u"SELECT idTipoOcorrencia, nmTipoOcorrencia, flGeraGarantia, flDesativada FROM tbgTipoOcorrencia "_s,
            ChaveTipoOcorrencia, NomeTipoOcorrencia, PreencherCampos);
}

void TfrmCadTipoOcorrencia::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(NomeTipoOcorrencia, u"Tipo Ocorrência"_s, 300, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(TipoGeraGarantia, u"Gera Garantia"_s, 200, taLeftJustify, dbg, 5);
    TGeral::AdicionaColuna(TipoDesativada, u"Desativada"_s, 200, taLeftJustify, dbg, 5);
}

void TfrmCadTipoOcorrencia::SetInsert() {
    SPI.ParamByName(u"@idTipoOcorrencia"_s).Value = QVariant();
    SPI.ParamByName(u"@nmTipoOcorrencia"_s).Value = edtTipoOcorrencia->text();
    SPI.ParamByName(u"@flGeraGarantia"_s).Value = chkGeraSolicitacaoGarantia->isChecked();
    SPI.ParamByName(u"@flDesativada"_s).Value = chkDesativada->isChecked();
}

void TfrmCadTipoOcorrencia::SetUpdate() {
    SPU.ParamByName(u"@idTipoOcorrencia"_s).Value = ChaveID;
    SPU.ParamByName(u"@nmTipoOcorrencia"_s).Value = edtTipoOcorrencia->text();
    SPU.ParamByName(u"@flGeraGarantia"_s).Value = chkGeraSolicitacaoGarantia->isChecked();
    SPU.ParamByName(u"@flDesativada"_s).Value = chkDesativada->isChecked();
}

void TfrmCadTipoOcorrencia::SetDelete() { SPD.ParamByName(u"@idTipoOcorrencia"_s).Value = ChaveID; }

void TfrmCadTipoOcorrencia::SetKey() {
    ChaveID = SPI.ParamByName(u"@idTipoOcorrencia"_s).Value.toInt();
}

void TfrmCadTipoOcorrencia::SetFields() {
    ChaveID = QRY->FieldByName(ChaveTipoOcorrencia).AsInteger();
    edtTipoOcorrencia->setText(QRY->FieldByName(NomeTipoOcorrencia).AsString().trimmed());
    chkGeraSolicitacaoGarantia->setChecked(QRY->FieldByName(TipoGeraGarantia).AsBoolean());
    chkDesativada->setChecked(QRY->FieldByName(TipoDesativada).AsBoolean());
}

void TfrmCadTipoOcorrencia::Foco() {
    edtTipoOcorrencia->setFocus();
    edtTipoOcorrencia->selectAll();
}

bool TfrmCadTipoOcorrencia::ValidaGravacao() {
    if (edtTipoOcorrencia->text().trimmed().isEmpty())
        return Recusa(u"Informe o Tipo de Ocorrência"_s, edtTipoOcorrencia, true);
    return true;
}
