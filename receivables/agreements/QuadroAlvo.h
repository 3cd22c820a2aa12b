#pragma once
// The top of both agreement forms: who the agreement is for (the customer
// box with the kind and code of what it settles), the amounts owed and the
// open instalments.
#include "AlvoAcordo.h"

#include <optional>

class QGroupBox;
class QHBoxLayout;
class QPushButton;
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
    // The bottom row: "&Outra Venda" on the left, "&Cancelar" and "&Gravar" on the right.
    static QHBoxLayout* MontaBotoesAcordo(QWidget* form, QPushButton*& outra, QPushButton*& cancela,
                                          QPushButton*& grava);
    // The days after which a missed instalment breaks an agreement; a failure
    // to read them is shown and gives nothing (the form then closes).
    static std::optional<int> LeDiasQuebra();
    // The last question before an agreement for `alvo`'s customer is written.
    static bool ConfirmaAcordo(const AlvoAcordo& alvo);
};

} // namespace recebiveis
