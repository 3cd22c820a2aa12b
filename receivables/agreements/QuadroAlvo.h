#pragma once
// The top of both agreement forms: who the agreement is for (the customer
// box with the kind and code of what it settles), the amounts owed and the
// open instalments.
#include "AlvoAcordo.h"

class QGroupBox;
class QLabel;
class QTreeWidget;
class QWidget;
class TFloatEdt;
class TIntegerEdt;

namespace recebiveis {

// An agreement form derives from it (after its form base) and builds it in
// its constructor.
struct QuadroAlvo {
    QLabel* lblLblCliente = nullptr;
    QLabel* lblLblTelefone = nullptr;
    QLabel* lblLblEndereco = nullptr;
    QLabel* lblLblBairroCidade = nullptr;
    QLabel* lblTipo = nullptr;
    TIntegerEdt* iedtCodigo = nullptr;
    TFloatEdt* fedtOriginal = nullptr;
    TFloatEdt* fedtMulta = nullptr;
    TFloatEdt* edtVlNegociar = nullptr;
    QTreeWidget* lsvParcelas = nullptr;

protected:
    // The controls; returns the customer box, titled `titulo`.
    QGroupBox* MontaQuadroAlvo(QWidget* form, const QString& titulo);
    // Shows the target with `tipo` and `codigo` beside the customer. The
    // instalments are ticked one by one where `marcaveis`, otherwise red once
    // due before the login day.
    void MostraAlvo(const AlvoAcordo& alvo, const QString& tipo, qint64 codigo, bool marcaveis);
};

} // namespace recebiveis
