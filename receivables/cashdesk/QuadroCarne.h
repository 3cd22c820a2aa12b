#pragma once
// What the posting forms of the cash desk show of a booklet loaded by its
// code: the code, its kind, the customer's person kind, the sale date and
// the customer, over the list of its open instalments, the oldest ticked (the
// one posted) and the others faded.
#include "receivables/ledger/Carne.h"

#include <QDate>
#include <QList>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QWidget;
class TCodigoCarne;
class TFloatEdt;
class TfrmSimples;
namespace recebiveis {

// A read-only box named `nome` that takes no focus.
QLineEdit* NovaLeitura(QWidget* pai, const char* nome);

// A discount typed on an overdue instalment takes off the interest and no
// more: more is refused and the box goes back to zero.
void ConfereDescontoDigitado(TFloatEdt* desconto, const TFloatEdt* juros);

// A form with the booklet panel derives from it (after its form base) and
// builds it in its constructor.
struct QuadroCarne {
    TCodigoCarne* edtCodigo = nullptr;
    QComboBox* cmbTipo = nullptr;
    QLineEdit* edtTipo = nullptr;
    QLineEdit* edtDataVenda = nullptr;
    QLineEdit* edtNome = nullptr;
    QTreeWidget* lsvFaturas = nullptr;

    // The instalment posted: the oldest open one while it is ticked.
    const ParcelaCarne* ParcelaSelecionada() const;

protected:
    // What the booklet's query says beyond the header.
    struct DonoCarne {
        int tipo = 0;  // 1 sale, 2 duplicata
        qint64 id = 0; // the sale or duplicata
        int idVendedor = 0;
        int qtdAbertas = 0;
        QList<ParcelaCarne> parcelas; // by due date
    };

    // The controls; `carrega` loads the booklet of a code typed or picked.
    void MontaQuadroCarne(TfrmSimples* form, std::function<void(const QString&)> carrega);
    // Reads booklet `cdCarne` with its instalments and shows its header;
    // nothing when there is no such booklet (the header is left as it was).
    std::optional<DonoCarne> LeCarne(const QString& cdCarne);
    void LimpaQuadroCarne();
    // Lists the booklet's open instalments, the oldest ticked and red once
    // due before `hoje`; false when there is none.
    bool ListaAbertas(const DonoCarne& dono, const QDate& hoje);

    QList<ParcelaCarne> m_abertas;
};

} // namespace recebiveis
