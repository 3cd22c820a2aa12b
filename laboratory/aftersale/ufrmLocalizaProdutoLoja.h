#pragma once
#include "core/ufrmLocaliza.h"

// A product for sale in a store, by bar code, description or reference; for
// a warranty request only the stores the user works for. The caller reads
// the chosen row of qry (idLoja, cdProduto...) after mrOk.
class TfrmLocalizaProdutoLoja : public TfrmLocaliza {
    Q_OBJECT
public:
    explicit TfrmLocalizaProdutoLoja(QWidget* parent = nullptr);

    // Options of cmbLocalizaPor, in order.
    enum Busca { PorCodigo, PorDescricao, PorReferencia };

    // Set by the caller: only the stores the logged-in user works for.
    bool flSolicitacaoGarantia = false;
    // The result; its current row is the pick.
    db::Query* qry;

    // Runs the search (the caller may run it before showing the form).
    void MontaLista();

    void MontaQry() override;
    void SetVisible() override;
    void btnBuscarClick() override;

protected:
    void FormShow() override;
};
