#include "ufrmCadPessoa.h"
#include "core/VendaPessoa.h"

TfrmCadPessoa::TfrmCadPessoa(QWidget* parent) : TfrmCad_SP(parent) {}

void TfrmCadPessoa::FormShow() {
    TfrmCad_SP::FormShow();
    if (Inclui) tbtIncluiClick();
}

bool TfrmCadPessoa::FiltraPessoa(bool PreencherCampos) {
    if (LocalizaID) {
        LocalizaID = false;
        return true;
    }
    return FiltraPelaChave(PreencherCampos);
}


void TfrmCadPessoa::btnOKClick() {
    TfrmCad_SP::btnOKClick();
    if (!flCadastroVenda) return;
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
