#include "RegrasVendaProduto.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Params.h"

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

double LimiteDesconto(db::Connection& conn, const QVariant& idUsuario) {
    db::Params p;
    p.ParamByName(QStringLiteral("u")).Value = idUsuario;
    return conn.scalar(QStringLiteral("SELECT G.prcDesconto FROM segUsuarioGrupo UG JOIN segGrupo G ON G.idGrupo = UG.idGrupo "
                                      "WHERE UG.idPessoa = :u ORDER BY UG.idGrupo") +
                           db::Dialect::limit(1),
                       p)
        .toDouble();
}

} // namespace database::venda
