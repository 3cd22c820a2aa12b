#include "ufrmCadPartesOculos.h"

using namespace Qt::StringLiterals;

TfrmCadPartesOculos::TfrmCadPartesOculos(QWidget* parent)
    : TfrmCadDescricaoGarantia(
              {u"comParteOculos"_s, u"idParte"_s, u"dsParte"_s, u"comParteOculos"_s}, parent) {
    setObjectName(u"frmCadPartesOculos"_s);
    setWindowTitle(u"Cadastro de Partes de Óculos"_s);
}
