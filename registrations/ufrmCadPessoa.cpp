/*
 * Gives the person forms their common behaviour: an optional insert on opening, a list limited to
 * one person, the hand-over to the sale windows and the keys for the procedures. Derived forms add
 * their own values through parametros, which runs after the keys are set.
 */
#include "ufrmCadPessoa.h"
#include "core/VendaPessoa.h"

#include <QLineEdit>

TfrmCadPessoa::TfrmCadPessoa(QWidget* parent) : TfrmCad_SP(parent) {}

void TfrmCadPessoa::FormShow() {
    TfrmCad_SP::FormShow();
    if (Inclui) tbtIncluiClick();
}

bool TfrmCadPessoa::FiltraPessoa(bool PreencherCampos) {
    if (LocalizaID) {
        // The flag serves one query only; later ones are decided by FiltraPelaChave.
        LocalizaID = false;
        return true;
    }
    return FiltraPelaChave(PreencherCampos);
}

void TfrmCadPessoa::btnOKClick() {
    TfrmCad_SP::btnOKClick();
    if (!flCadastroVenda) return;
    // With no positive key there is nobody to hand over, and the form just closes.
    if (ChaveID > 0) IVendaPessoa::EntregaPessoa(ChaveID);
    Fechar();
}

void TfrmCadPessoa::tbtGravaClick() {
    TfrmCad_SP::tbtGravaClick();
    // In pick mode the base save already ends with OK.
    if (flCadastroVenda && !Secundaria && Op == TOperacao::b) btnOKClick();
}

void TfrmCadPessoa::dbgDblClick() {
    if (!flCadastroVenda) {
        TfrmCad_SP::dbgDblClick();
        return;
    }
    if (TemRegistros()) btnOKClick();
}

void TfrmCadPessoa::SetInsert() {
    // SetKey reads this output after the insert.
    SPI.ParamByName(QStringLiteral("@idPessoa")).Direction = db::ParamDirection::Output;
    db::Param& codigo = SPI.ParamByName(QStringLiteral("@cdPessoa"));
    codigo.Direction = db::ParamDirection::InputOutput;
    codigo.Value = QVariant();
    parametros(SPI);
}

void TfrmCadPessoa::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idPessoa")).Value = ChaveID;
    parametros(SPU);
}

void TfrmCadPessoa::SetDelete() { SPD.ParamByName(QStringLiteral("@idPessoa")).Value = ChaveID; }

void TfrmCadPessoa::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idPessoa")).Value.toInt();
    // The code the procedure gave the new person.
    edtCodigo->setText(SPI.ParamByName(QStringLiteral("@cdPessoa")).AsString());
}
