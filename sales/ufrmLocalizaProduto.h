#pragma once
#include "core/Geral.h"
#include "core/ufrmLocaliza.h"
#include "platform/db/Query.h"

// The product picked for a sale (or a fiscal document) in one shop: the
// shop's products for sale, with their stock, and the lens-group products
// that have no stock row there yet (picking one creates the row). The pick
// comes back in Produto and idProdutoLoja after mrOk.
class TfrmLocalizaProduto : public TfrmLocaliza {
    Q_OBJECT
public:
    explicit TfrmLocalizaProduto(QWidget* parent = nullptr);

    // The group whose products are offered to every shop.
    static constexpr int GrupoLentes = 2;

    // ---- inputs
    int idLoja = 0;
    // An incoming movement: stock is neither shown nor tested.
    bool flEntrada = false;
    // Only products that entered the shop through a supplier note.
    bool flSomenteProdutoComNF = false;

    // ---- the pick
    TProduto Produto;
    int idProdutoLoja = 0;

    void MontaQry() override;
    void btnBuscarClick() override;
    void btnSelecionarClick() override;
};
