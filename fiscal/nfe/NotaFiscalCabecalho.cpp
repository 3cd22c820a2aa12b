#include "NotaFiscalCabecalho.h"
#include "core/Local.h"
#include "core/ufrmCad_SP.h"
#include "platform/db/Query.h"

#include <QToolBar>

TNotaFiscalCabecalho::TNotaFiscalCabecalho(TfrmSimples& form) : QObject(&form), m_form(form) {}

namespace nfe {
bool EscolheNoCadastro(TfrmCad_SP& form, bool semBarra) {
    form.Secundaria = true;
    if (semBarra && form.ToolBar1) form.ToolBar1->hide();
    return Local->ShowModal(form) == mrOk && form.QRY->Active() && !form.QRY->IsEmpty();
}
} // namespace nfe
