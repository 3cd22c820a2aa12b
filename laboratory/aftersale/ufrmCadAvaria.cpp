#include "ufrmCadAvaria.h"

using namespace Qt::StringLiterals;

TfrmCadAvaria::TfrmCadAvaria(QWidget* parent)
    : TfrmCadDescricaoGarantia({u"comAvaria"_s, u"idAvaria"_s, u"dsAvaria"_s, u"comAvaria"_s},
                               parent) {
    setObjectName(u"frmCadAvaria"_s);
    setWindowTitle(u"Cadastro de Avaria"_s);
}
