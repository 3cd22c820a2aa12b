#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QLineEdit;
class QPushButton;
class RadioGroup;

// What the occurrences report covers, read once from the panel.
struct TFiltroOcorrencias {
    TPeriodo Periodo;
    QList<int> Regioes, Lojas, Unidades, Tipos, Marcas, Materiais, Produtos;
    // The stores the user may see; with no store ticked the report covers
    // these (and the occurrences that belong to no sale).
    QList<int> LojasVisiveis;
};

// The occurrences of a period: each one, and their counts by type, unit,
// product and supplier.
class TfrmImpOcorrencias : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpOcorrencias(QWidget* parent = nullptr);

    // Options of rgTipo, in order.
    enum Tipo { Completo, Analitico, Resumo };
    static const report::Columns ColunasAnalitico;

    QLineEdit* edtIni;
    QLineEdit* edtFim;
    RadioGroup* rgTipo;
    TListaFiltro* clbTipoOcorrencia;
    TListaFiltro* clbMarca;
    TListaFiltro* clbMaterial;
    TListaFiltro* clbProdutos;
    QPushButton* btnVisualiza;

    db::Query* qryAnalitico;
    db::Query* qryResumoTipoOcorrencia;
    db::Query* qryResumoUnidade;
    db::Query* qryResumoProduto;
    db::Query* qryResumoFornecedor;
    TFiltroOcorrencias Selecao;

    // Reads the panel and opens the datasets the report type asks for; false
    // after a date's message.
    bool Prepara() override;

protected:
    // The report type shows the detail, the summaries or both.
    void EscolhePaginas() override;

private:
    void MontaAnalitico();
    void MontaResumo(db::Query* q, const QString& coluna);
};
