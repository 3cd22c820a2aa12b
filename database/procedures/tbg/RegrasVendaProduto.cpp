#include "RegrasVendaProduto.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Params.h"

using namespace Qt::StringLiterals;

namespace database::venda {

RecusaLinha VerificaLinha(qint64 quantidade, Currency valorUnitario, Currency desconto,
                          Currency valorTabela, bool flValorTabela, double limiteDesconto) {
    if (quantidade <= 0) return RecusaLinha::Quantidade;
    const Currency bruto = valorUnitario * static_cast<int64_t>(quantidade);
    if (flValorTabela && valorTabela * static_cast<int64_t>(quantidade) > bruto)
        return RecusaLinha::ValorTabela;
    if (desconto < Currency()) return RecusaLinha::DescontoNegativo;
    if (limiteDesconto <= 0 && desconto > Currency()) return RecusaLinha::SemDesconto;
    if (desconto > bruto.percent(limiteDesconto, 4)) return RecusaLinha::LimiteDesconto;
    if (valorUnitario <= Currency()) return RecusaLinha::ValorUnitario;
    return RecusaLinha::Nenhuma;
}

const QString sqlDescontoDosGrupos =
        u"SELECT G.prcDesconto FROM segUsuarioGrupo UG JOIN segGrupo G "
        "ON G.idGrupo = UG.idGrupo WHERE UG.idPessoa = :u ORDER BY UG.idGrupo"_s;

double LimiteDesconto(db::Connection& conn, const QVariant& idUsuario) {
    return conn.scalar(sqlDescontoDosGrupos + db::Dialect::limit(1), {{u"u"_s, idUsuario}})
            .toDouble();
}

} // namespace database::venda
