/*
 * Registration form for card networks, holding a name and a code per row of finRede. The base form
 * TfrmCad_SP drives it through the overrides: MontaQry lists the rows, SetFields loads one into
 * the edits, and SetInsert or SetUpdate sends the edits to the stored procedures. ChaveID
 * identifies the row for update and delete, and is set by SetFields or, after an insert, by
 * SetKey.
 */
#include "ufrmCadRede.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmCadRede::TfrmCadRede(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadRede"));
    setWindowTitle(QStringLiteral("Cadastro de Administradora"));
    SPI.setProcedureName(QStringLiteral("SPIfinRede"));
    SPU.setProcedureName(QStringLiteral("SPUfinRede"));
    SPD.setProcedureName(QStringLiteral("SPDfinRede"));
    // Each option searches the column it names: the name first, then the code.
    Localiza.Adiciona(QStringLiteral("Rede"), QStringLiteral("nmRede"));
    // The column names need no alias, since MontaQry reads from a single table.
    Localiza.Adiciona(QStringLiteral("Código"), QStringLiteral("cdRede"));

    auto* form = new QFormLayout(tbsDados);
    edtNmRede = NovoEdit(tbsDados, "edtNmRede", QStringLiteral("Nome da Administradora"), 100);
    form->addRow(QStringLiteral("Nome da Administradora"), edtNmRede);
    edtCdRede = NovoEdit(tbsDados, "edtCdRede", QStringLiteral("Código"), 3);
    form->addRow(QStringLiteral("Código"), edtCdRede);
    resize(520, 400);
}

// Passes the key column and the sort column separately from the SELECT, so neither belongs in its
// text. No extra condition is given, so this form adds no filter of its own.
void TfrmCadRede::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT idRede, cdRede, nmRede FROM finRede"),
               QStringLiteral("idRede"), QStringLiteral("nmRede"), PreencherCampos);
}

void TfrmCadRede::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdRede"), QStringLiteral("Código"), 80});
    dbg->addColumn({QStringLiteral("nmRede"), QStringLiteral("Rede"), 300});
}

// Both texts go as typed. The key is not sent; SetKey reads it from this same procedure
// afterwards.
void TfrmCadRede::SetInsert() {
    SPI.ParamByName(QStringLiteral("@cdRede")).Value = edtCdRede->text();
    SPI.ParamByName(QStringLiteral("@nmRede")).Value = edtNmRede->text();
}

void TfrmCadRede::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idRede")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@cdRede")).Value = edtCdRede->text();
    SPU.ParamByName(QStringLiteral("@nmRede")).Value = edtNmRede->text();
}

void TfrmCadRede::SetDelete() { SPD.ParamByName(QStringLiteral("@idRede")).Value = ChaveID; }

// Valid only once SPI has run, as the key comes back in its @idRede parameter.
void TfrmCadRede::SetKey() { ChaveID = SPI.ParamByName(QStringLiteral("@idRede")).Value.toInt(); }

void TfrmCadRede::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idRede")).AsInteger();
    edtCdRede->setText(QRY->FieldByName(QStringLiteral("cdRede")).AsString());
    edtNmRede->setText(QRY->FieldByName(QStringLiteral("nmRede")).AsString());
}

void TfrmCadRede::Foco() {
    edtNmRede->setFocus();
    edtNmRede->selectAll();
}
