/*
 * Maintains the list of reasons a waiver can cite, each with a name and a description. The base
 * form's hooks are filled in here: MontaQry supplies the list, SetFields copies the current row
 * into the edits, and the other Set methods load the parameters of the insert, update and delete
 * procedures. ChaveID ties them together: SetFields or SetKey puts a row's key there, and an
 * update or delete then acts on that row.
 */
#include "ufrmCadMotivoDispensa.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

TfrmCadMotivoDispensa::TfrmCadMotivoDispensa(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadMotivoDispensa"));
    setWindowTitle(QStringLiteral("Cadastro de Motivo da Dispensa"));
    SPI.setProcedureName(QStringLiteral("SPIfinMotivoDispensa"));
    SPU.setProcedureName(QStringLiteral("SPUfinMotivoDispensa"));
    SPD.setProcedureName(QStringLiteral("SPDfinMotivoDispensa"));
    Localiza.Adiciona(QStringLiteral("Motivo"), QStringLiteral("nmMotivo"));
    Localiza.Adiciona(QStringLiteral("Descrição"), QStringLiteral("dsMotivo"));
    auto* g = new QGridLayout(tbsDados);
    edtMotivo = NovoEdit(tbsDados, "edtMotivo", QStringLiteral("Motivo"), 50);
    mmoDescricao = NovoCampo<QPlainTextEdit>(tbsDados, "mmoDescricao", QStringLiteral("Descrição"));
    Celula(g, 0, 0, QStringLiteral("Motivo:"), edtMotivo);
    Celula(g, 2, 0, QStringLiteral("Descrição:"), mmoDescricao);
    // The description's column holds 250 characters.
    LimitaTexto(mmoDescricao, 250);
    resize(560, 400);
}

void TfrmCadMotivoDispensa::MontaQry(bool PreencherCampos) {
    // The select must keep each column that SetVisible shows and SetFields reads, since both find
    // them by name.
    MontaLista(QStringLiteral("SELECT idMotivo, nmMotivo, dsMotivo FROM finMotivoDispensa "),
               QStringLiteral("idMotivo"), QStringLiteral("nmMotivo"), PreencherCampos);
}

void TfrmCadMotivoDispensa::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nmMotivo"), QStringLiteral("Motivo"), 200});
    dbg->addColumn({QStringLiteral("dsMotivo"), QStringLiteral("Descrição"), 320});
}

void TfrmCadMotivoDispensa::SetInsert() {
    // The key goes in as null, and SetKey later reads the new row's key from this same parameter.
    SPI.ParamByName(QStringLiteral("@idMotivo")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@nmMotivo")).Value = edtMotivo->text();
    SPI.ParamByName(QStringLiteral("@dsMotivo")).Value =
            TGeral::RetornaNulo(mmoDescricao->toPlainText());
}

void TfrmCadMotivoDispensa::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idMotivo")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmMotivo")).Value = edtMotivo->text();
    SPU.ParamByName(QStringLiteral("@dsMotivo")).Value =
            TGeral::RetornaNulo(mmoDescricao->toPlainText());
}

void TfrmCadMotivoDispensa::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idMotivo")).Value = ChaveID;
}
void TfrmCadMotivoDispensa::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idMotivo")).Value.toInt();
}

void TfrmCadMotivoDispensa::SetFields() {
    // Must be loaded along with the edits, because SetUpdate and SetDelete send ChaveID and
    // nothing from the screen identifies the row.
    ChaveID = QRY->FieldByName(QStringLiteral("idMotivo")).AsInteger();
    edtMotivo->setText(QRY->FieldByName(QStringLiteral("nmMotivo")).AsString());
    mmoDescricao->setPlainText(QRY->FieldByName(QStringLiteral("dsMotivo")).AsString());
}

void TfrmCadMotivoDispensa::Foco() {
    edtMotivo->setFocus();
    // Selecting the text lets the first keystroke replace the old name.
    edtMotivo->selectAll();
}
