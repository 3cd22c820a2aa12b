#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;
class QDateEdit;
class QPushButton;

// The compliments and complaints recorded in a period, by store and unit of
// the sale, for the user's stores.
class TfrmImpFeedback : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpFeedback(QWidget* parent = nullptr);

    // "Tipo Feedback:", by position.
    enum TipoFeedbackFiltro { Todos, Positivo, Negativo };

    // What the report asks for, read once from the panel.
    struct FiltroLido {
        TPeriodo Periodo;
        QList<int> Lojas;    // never empty: the chosen store or the user's stores
        QList<int> Unidades; // ticked units (0: sales without a unit); empty: all
        int Tipo = Todos;
    };

    static const report::Columns Colunas;
    QComboBox* cmbLoja;        // "- SEM FILTRO POR LOJA -" and the user's stores
    TListaFiltro* clbUnidades; // "VENDAS DA LOJA" (ticked) and the units
    QDateEdit* dtpInicio;      // "Vendas entre:"
    QDateEdit* dtpFim;
    QComboBox* cmbTipoFeedback;
    db::Query* qryRelatorio;

    void MontaLojasFeedback();
    void MontaUnidadesFeedback();
    void MontaRelatorioFeedback(const FiltroLido& filtro);
    // Reads the panel, runs the query and binds the report; false when a
    // message stopped it (nothing found included).
    bool Prepara() override;
};
