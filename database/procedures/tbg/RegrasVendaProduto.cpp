#include "RegrasVendaProduto.h"

namespace database::venda {

RecusaLinha VerificaLinha(qint64 quantidade, Currency valorUnitario, Currency desconto, Currency valorTabela, bool flValorTabela,
                          double limiteDesconto) {
    if (quantidade <= 0) return RecusaLinha::Quantidade;
    const Currency bruto = valorUnitario * static_cast<int64_t>(quantidade);
    if (flValorTabela && valorTabela * static_cast<int64_t>(quantidade) > bruto) return RecusaLinha::ValorTabela;
    if (desconto < Currency()) return RecusaLinha::DescontoNegativo;
    if (limiteDesconto <= 0 && desconto > Currency()) return RecusaLinha::SemDesconto;
    if (desconto > bruto.percent(limiteDesconto, 4)) return RecusaLinha::LimiteDesconto;
    if (valorUnitario <= Currency()) return RecusaLinha::ValorUnitario;
    return RecusaLinha::Nenhuma;
}

} // namespace database::venda
