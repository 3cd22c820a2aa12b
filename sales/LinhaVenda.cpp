#include "LinhaVenda.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/Regional.h"

namespace linhavenda {

QString Moeda(double v) { return QStringLiteral("R$ ") + regional::formatGrouped(v, 2); }
QString Numero(double v) { return regional::formatGrouped(v, 2); }

double LimiteDescontoAtual() {
    Local->prcDesconto = database::venda::LimiteDesconto(*DM->ADOConnection1, Local->idUsuario);
    return Local->prcDesconto;
}

QString Mensagem(RecusaLinha r, Currency valorTabela, double limiteDesconto) {
    switch (r) {
    case RecusaLinha::Nenhuma: return {};
    case RecusaLinha::Quantidade:
        return QStringLiteral("Informe a quantidade de produtos vendidos.");
    case RecusaLinha::ValorTabela:
        return QStringLiteral("Informe um valor maior que o preço de tabela.\r\rTabela (Un): ") +
               Moeda(valorTabela.toDouble());
    case RecusaLinha::DescontoNegativo:
        return QStringLiteral("O valor do desconto não pode ser negativo!");
    case RecusaLinha::SemDesconto:
        return QStringLiteral("Você não é autorizado a liberar descontos!\r\r") +
               OndeLimiteDesconto;
    case RecusaLinha::LimiteDesconto:
        return QStringLiteral("O valor do desconto não deve exceder ") + Numero(limiteDesconto) +
               QStringLiteral("% do preço!\r\r") + OndeLimiteDesconto;
    case RecusaLinha::ValorUnitario:
        return QStringLiteral("Informe o Valor Unitário do Produto Vendido.");
    }
    return {};
}

QString MensagemEstoque(int disponiveis) {
    return QStringLiteral("Quantidade indisponível no estoque.\r\rDisponíveis: ") +
           QString::number(disponiveis).rightJustified(2, QLatin1Char('0'));
}

} // namespace linhavenda
