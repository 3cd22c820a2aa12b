#include "ufrmCadTipoMovimentoFinanceiro.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TfrmCadTipoMovimentoFinanceiro::TfrmCadTipoMovimentoFinanceiro(QWidget* parent)
    : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadTipoMovimentoFinanceiro"));
    setWindowTitle(QStringLiteral("Tipos de lançamentos financeiros"));
    SPI.setProcedureName(QStringLiteral("SPIfinTipoMovimento"));
    SPU.setProcedureName(QStringLiteral("SPUfinTipoMovimento"));
    SPD.setProcedureName(QStringLiteral("SPDfinTipoMovimento"));
    Localiza.Adiciona(QStringLiteral("Descrição"), QStringLiteral("TM.dsTipoMovimento"));

    auto* form = new QFormLayout(tbsDados);
    edtDescricao = new QLineEdit(tbsDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setMaxLength(150);
    form->addRow(QStringLiteral("Descrição"), edtDescricao);
    cmbTipo = new QComboBox(tbsDados);
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    cmbTipo->addItems({QStringLiteral("SAÍDA"), QStringLiteral("ENTRADA")});
    form->addRow(QStringLiteral("Tipo"), cmbTipo);
    resize(520, 360);
}

void TfrmCadTipoMovimentoFinanceiro::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT TM.idTipoMovimento, TM.dsTipoMovimento, "
                              "CASE WHEN TM.flEntrada = 1 THEN 'ENTRADA' ELSE 'SAÍDA' END AS Tipo, "
                              "TM.flEntrada "
                              "FROM finTipoMovimento TM"),
               QStringLiteral("TM.idTipoMovimento"),
               QStringLiteral("TM.dsTipoMovimento, TM.idTipoMovimento"), PreencherCampos);
}

void TfrmCadTipoMovimentoFinanceiro::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("dsTipoMovimento"), QStringLiteral("Operação"), 250});
    dbg->addColumn({QStringLiteral("Tipo"), QStringLiteral("Tipo"), 80});
}

static void parametrosTipo(db::StoredProc& sp, const TfrmCadTipoMovimentoFinanceiro& f) {
    sp.ParamByName(QStringLiteral("@dsTipoMovimento")).Value = f.edtDescricao->text();
    sp.ParamByName(QStringLiteral("@flEntrada")).Value = f.cmbTipo->currentIndex() == 1;
}

void TfrmCadTipoMovimentoFinanceiro::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idTipoMovimento")).Direction = db::ParamDirection::InputOutput;
    parametrosTipo(SPI, *this);
}

void TfrmCadTipoMovimentoFinanceiro::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idTipoMovimento")).Value = ChaveID;
    parametrosTipo(SPU, *this);
}

void TfrmCadTipoMovimentoFinanceiro::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idTipoMovimento")).Value = ChaveID;
}

void TfrmCadTipoMovimentoFinanceiro::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idTipoMovimento")).Value.toInt();
}

void TfrmCadTipoMovimentoFinanceiro::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idTipoMovimento")).AsInteger();
    edtDescricao->setText(QRY->FieldByName(QStringLiteral("dsTipoMovimento")).AsString().trimmed());
    cmbTipo->setCurrentIndex(QRY->FieldByName(QStringLiteral("flEntrada")).AsBoolean() ? 1 : 0);
}

void TfrmCadTipoMovimentoFinanceiro::Foco() {
    edtDescricao->setFocus();
    edtDescricao->selectAll();
}

bool TfrmCadTipoMovimentoFinanceiro::ValidaGravacao() {
    if (edtDescricao->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe a descrição!"), edtDescricao, true);
    return true;
}
