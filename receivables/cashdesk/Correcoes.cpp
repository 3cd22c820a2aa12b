#include "Correcoes.h"
#include "database/UsuarioConectado.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Parcelamento.h"

namespace recebiveis {

namespace {

[[noreturn]] void recusaCorrecao(const QString& m) {
    throw db::DbError(db::ErrorKind::Constraint, m);
}

// The database's own check of a right, made in the write's transaction.
bool possuiDireito(db::Connection& conn, qint64 usuario, int codigo) {
    db::Params p;
    p.ParamByName(QStringLiteral("u")).Value = usuario;
    p.ParamByName(QStringLiteral("cd")).Value = codigo;
    return !conn.scalar(QStringLiteral("SELECT 1 FROM segUsuarioGrupo UG INNER JOIN "
                                       "segOperacaoGrupo OG ON OG.idGrupo = UG.idGrupo "
                                       "INNER JOIN segOperacao O ON O.idOperacao = OG.idOperacao "
                                       "WHERE UG.idPessoa = :u AND O.cdOperacao = :cd") +
                                db::Dialect::limit(1),
                        p)
                    .isNull();
}

} // namespace

void AlteraFaturas(db::Connection& conn, CampoFatura campo,
                   const QList<QPair<qint64, QVariant>>& alteracoes, qint64 idUsuario,
                   const QString& nmLogin) {
    if (alteracoes.isEmpty()) return;
    if (campo == CampoFatura::Valor && !possuiDireito(conn, idUsuario, OpAlterarValorFatura))
        recusaCorrecao(QStringLiteral("Você não possui permissão para alterar o valor da fatura!"));
    QString sql;
    switch (campo) {
    case CampoFatura::Referencia:
        sql = QStringLiteral("UPDATE tbgFatura SET cdReferencia = :v WHERE idFatura = :f");
        break;
    case CampoFatura::Vencimento:
        sql = QStringLiteral(
                "UPDATE tbgFatura SET dtVencimento = :v WHERE idFatura = :f AND vlPago IS NULL");
        break;
    case CampoFatura::Pagamento:
        sql = QStringLiteral(
                "UPDATE tbgFatura SET dtPago = :v WHERE idFatura = :f AND vlPago IS NOT NULL");
        break;
    case CampoFatura::Valor:
        sql = QStringLiteral(
                "UPDATE tbgFatura SET vlFatura = :v WHERE idFatura = :f AND vlPago IS NULL");
        break;
    }
    db::TransactionGuard tx(conn);
    for (const auto& [fatura, valor] : alteracoes) {
        db::Params p;
        p.ParamByName(QStringLiteral("f")).Value = fatura;
        p.ParamByName(QStringLiteral("v")).Value = valor;
        if (database::ExecutaAuditado(conn, nmLogin, sql, p) != 1)
            recusaCorrecao(campo == CampoFatura::Pagamento
                                   ? QStringLiteral("Não é possível alterar a data de pagamento "
                                                    "das faturas selecionadas!")
                                   : QStringLiteral("Não é possível alterar faturas já pagas!"));
    }
    tx.Commit();
}

void AlteraPagamentos(db::Connection& conn, bool registro, const QList<qint64>& linhas,
                      const QDate& data, qint64 idUsuario, const QString& nmLogin) {
    if (linhas.isEmpty()) return;
    if (!possuiDireito(conn, idUsuario, OpAlterarFormaPagamento))
        recusaCorrecao(QStringLiteral("Você não possui permissão para alterar pagamentos!"));
    const QString sql = registro ? QStringLiteral("UPDATE tbgVendaFormaPagamento SET dtRegistro = "
                                                  ":v WHERE idVendaFormaPagamento = :l")
                                 : QStringLiteral("UPDATE tbgVendaFormaPagamento SET dtVencimento "
                                                  "= :v WHERE idVendaFormaPagamento = :l");
    db::TransactionGuard tx(conn);
    for (qint64 l : linhas) {
        db::Params p;
        p.ParamByName(QStringLiteral("l")).Value = l;
        p.ParamByName(QStringLiteral("v")).Value = data.startOfDay();
        if (database::ExecutaAuditado(conn, nmLogin, sql, p) != 1)
            recusaCorrecao(QStringLiteral("A linha de pagamento %1 não foi alterada.").arg(l));
    }
    tx.Commit();
}

QStringList NovasReferencias(const QString& inicial, int quantidade) {
    QStringList out;
    const QString n = inicial.left(2);
    const QString total = inicial.mid(3, 2);
    bool ok = false;
    int atual = n.toInt(&ok);
    if (!ok || total.trimmed().size() != 2 || inicial.mid(2, 1) != QLatin1String("/")) return out;
    for (int i = 0; i < quantidade; ++i, ++atual)
        out << QStringLiteral("%1/%2").arg(atual, total.size(), 10, QLatin1Char('0')).arg(total);
    return out;
}

} // namespace recebiveis
