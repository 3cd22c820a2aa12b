// Instalments of a sale. The sale row is locked first, so two workstations
// generating the same sale run one after the other and never number the same
// instalment twice.
#include "GeraFaturas.h"

#include "core/DM.h"
#include "core/Local.h"
#include "database/UsuarioConectado.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/Exception.h"
#include "platform/db/Dialect.h"
#include "platform/db/Parcelamento.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QList>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace Faturamento {

namespace {

// One payment line as read after the sale row is locked. GravaFaturas works from these copies, so
// gerada does not change while it runs.
struct Linha {
    int id = 0;
    Currency vlParcela;
    int qtParcela = 0;
    // Left null when the database holds null or zero, so an instalment is stored with no discount
    // rather than with 0.
    QVariant prcDesconto;
    QDate dtVencimento;
    double vlTaxaMaquineta = 0;
    // Its instalments already exist: they are not written again but still count in the numbering.
    bool gerada = false;
    int idFormaPagamento = 0;
    int idTipoVenda = 0;
    // Makes GravaFaturas settle each instalment of the line right after inserting it.
    bool baixaAutomatica = false;
};

// The payment lines of the sale, one row per line, earliest due date first.
QList<Linha> linhas(db::Connection& conn, int idVenda) {
    db::Query q(&conn);
    // This order decides which instalment gets which number. The line's key breaks ties between
    // equal due dates, so the numbering does not vary from run to run.
    q.SQL.setText(QStringLiteral(
            "SELECT FP.idVendaFormaPagamento, FP.vlParcela, FP.qtParcela, FP.prcDesconto, "
            "FP.dtVencimento, FP.vlTaxaMaquineta, "
            "FP.flGeradoParcela, FP.idFormaPagamento, F.idTipoVenda, F.flBaixaAutomatica "
            "FROM tbgVendaFormaPagamento FP LEFT JOIN finFormaPagamento F ON F.idFormaPagamento = "
            "FP.idFormaPagamento "
            "WHERE FP.idVenda = :v ORDER BY FP.dtVencimento, FP.idVendaFormaPagamento"));
    q.ParamByName(QStringLiteral("v")).Value = idVenda;
    q.Open();
    QList<Linha> r;
    for (; !q.Eof(); q.Next()) {
        Linha l;
        l.id = q.FieldByName(QStringLiteral("idVendaFormaPagamento")).AsInteger();
        l.vlParcela = q.FieldByName(QStringLiteral("vlParcela")).AsCurrency();
        l.qtParcela = q.FieldByName(QStringLiteral("qtParcela")).AsInteger();
        if (!q.FieldByName(QStringLiteral("prcDesconto")).IsNull() &&
            q.FieldByName(QStringLiteral("prcDesconto")).AsFloat() != 0)
            l.prcDesconto = q.FieldByName(QStringLiteral("prcDesconto")).AsFloat();
        l.dtVencimento = q.FieldByName(QStringLiteral("dtVencimento")).AsDate();
        l.vlTaxaMaquineta = q.FieldByName(QStringLiteral("vlTaxaMaquineta")).AsFloat();
        l.gerada = q.FieldByName(QStringLiteral("flGeradoParcela")).AsBoolean();
        l.idFormaPagamento = q.FieldByName(QStringLiteral("idFormaPagamento")).AsInteger();
        l.idTipoVenda = q.FieldByName(QStringLiteral("idTipoVenda")).AsInteger();
        l.baixaAutomatica = q.FieldByName(QStringLiteral("flBaixaAutomatica")).AsBoolean();
        r.append(l);
    }
    return r;
}

db::Params parametros(std::initializer_list<std::pair<QString, QVariant>> valores) {
    db::Params p;
    for (const auto& [nome, valor] : valores) p.ParamByName(nome).Value = valor;
    return p;
}

// Thrown inside GravaFaturas, it leaves before tx.Commit(), so the instalments written so far are
// not committed; GeraFaturas catches it and shows the text.
[[noreturn]] void falha(const QString& texto) { throw ivelo::Exception(texto); }

// The value the shop receives after the terminal's fee, to the cent; null
// without a fee.
QVariant liquido(Currency valor, double taxa) {
    if (taxa <= 0) return {};
    return db::LiquidoDaTaxa(valor, Currency::fromDouble(taxa)).toVariant();
}

// The new reference of an existing one for the count `total`: its number kept,
// the count replaced (and both widened when the count needs it).
QString renumera(const QString& ref, int total) {
    // With a total of 5, "01/03" becomes "01/05"; with 100 it becomes "001/100". A text without a
    // slash is returned as it is. When the part before the slash is not a positive number it is
    // kept and just the count is replaced: "A/03" with a total of 12 gives "A/12".
    const qsizetype barra = ref.indexOf(QLatin1Char('/'));
    if (barra < 0) return ref;
    bool ok = false;
    const int n = ref.left(barra).toInt(&ok);
    if (ok && n > 0) return Referencia(n, total);
    return ref.left(barra + 1) +
           Referencia(1, total).mid(Referencia(1, total).indexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Both numbers are padded to the width of the total, at least two digits: 1 of 3 gives "01/03" and
// 7 of 120 gives "007/120".
QString Referencia(int n, int total) {
    const int largura = qMax(2, static_cast<int>(QString::number(total).size()));
    return QStringLiteral("%1/%2")
            .arg(n, largura, 10, QLatin1Char('0'))
            .arg(total, largura, 10, QLatin1Char('0'));
}

// Instalments flagged as deleted do not count, and one row is enough for the answer. It takes no
// lock, so the result can be outdated by the time a caller acts on it.
bool TemFaturas(db::Connection& conn, int idVenda) {
    return conn.execute(QStringLiteral(
                                "SELECT 1 FROM tbgFatura WHERE idVenda = :v AND flExcluida = 0") +
                                db::Dialect::limit(1),
                        parametros({{QStringLiteral("v"), idVenda}}))
                   .rowCount() > 0;
}

// Returns how many instalments were written, or 0 when no line was left to generate; failures are
// thrown. The inserts, settlements, line marks, invoicing date, new references and event share one
// transaction, so they are stored together or not at all.
int GravaFaturas(db::Connection& conn, int idVenda, int idUsuarioVenda, int idLojaVenda,
                 const Atuante& atuante) {
    db::TransactionGuard tx(conn);
    if (!database::UsuarioPossuiOperacao(conn, atuante.idUsuario, OpGerarFaturas))
        falha(QStringLiteral("Você não tem permissão para gerar faturas."));
    // The lock must come before linhas(): lines read earlier could still show as not generated
    // after another workstation had finished them, and would be written twice. The result is not
    // used.
    conn.execute(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") +
                         conn.dialect().forUpdate(),
                 parametros({{QStringLiteral("v"), idVenda}}));
    const QList<Linha> ls = linhas(conn, idVenda);
    // Nothing left to generate: no mark, no invoicing date, no event.
    if (std::none_of(ls.cbegin(), ls.cend(),
                     [](const Linha& l) { return !l.gerada && l.qtParcela >= 1; }))
        return 0;
    // total counts the instalments of the whole sale and n starts after those already generated.
    // With a generated line of 2 and a new line of 3, total is 5 and n starts at 2, so the new
    // ones become 03/05, 04/05 and 05/05.
    int total = 0;
    int n = 0;
    for (const Linha& l : ls) {
        // A negative count is taken as zero, so it cannot lower the total or shift the numbers.
        total += qMax(0, l.qtParcela);
        if (l.gerada) n += qMax(0, l.qtParcela);
    }
    // Seven characters hold three digits on each side of the slash: 999 instalments give
    // "999/999", while 1000 would need nine characters and are refused before anything is written.
    if (Referencia(total, total).size() > 7)
        falha(QStringLiteral("A venda tem parcelas demais (%1) para a referência das faturas.")
                      .arg(total));

    int geradas = 0;
    for (const Linha& l : ls) {
        if (!l.gerada && l.qtParcela >= 1) {
            // The line's total split to the cent: the instalments sum to it exactly.
            const Currency totalLinha =
                    (l.vlParcela * static_cast<int64_t>(l.qtParcela)).roundedToCents();
            // A raw value of 100 is one cent. A total of 0.02 in 3 instalments is below the 0.03
            // needed, so it is refused rather than producing an instalment of zero.
            if (totalLinha < Currency::fromRaw(100) * static_cast<int64_t>(l.qtParcela))
                falha(QStringLiteral("A forma de pagamento de %1 não chega a R$ 0,01 por parcela "
                                     "em %2 parcelas.")
                              .arg(totalLinha.toPlainString())
                              .arg(l.qtParcela));
            const QList<Currency> valores = totalLinha.split(l.qtParcela);
            // Decides who an automatic settlement is booked to: for these two types the user and
            // store generating the instalments, for the others the user and store passed in for
            // the sale.
            const bool cartaoOuCrediario = l.idTipoVenda == 2 || l.idTipoVenda == 3;
            for (int k = 0; k < l.qtParcela; ++k) {
                ++n;
                // Counted from the line's own date, not from the previous instalment, so a short
                // month does not move the later ones. With k = 0 the first falls on that date: 10
                // March in three gives 10 March, 10 April and 10 May.
                const QDate vencimento = db::SomaMeses(l.dtVencimento, k);
                db::StoredProc ins(&conn, QStringLiteral("SPItbgFatura"));
                ins.ParamByName(QStringLiteral("@idFatura")).Direction = db::ParamDirection::Output;
                ins.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
                ins.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value = l.id;
                ins.ParamByName(QStringLiteral("@idFormaPagamento")).Value = l.idFormaPagamento;
                ins.ParamByName(QStringLiteral("@cdReferencia")).Value = Referencia(n, total);
                ins.ParamByName(QStringLiteral("@dtVencimento")).Value =
                        QDateTime(vencimento, QTime(0, 0));
                ins.ParamByName(QStringLiteral("@vlFatura")).Value = valores[k].toVariant();
                ins.ParamByName(QStringLiteral("@vlFaturaTaxa")).Value =
                        liquido(valores[k], l.vlTaxaMaquineta);
                ins.ParamByName(QStringLiteral("@prcDesconto")).Value = l.prcDesconto;
                ins.ParamByName(QStringLiteral("@idLojaLanca")).Value = atuante.idLoja;
                ins.ParamByName(QStringLiteral("@nmLoginConectado")).Value =
                        atuante.nmLogin.left(20);
                ins.ExecProc();
                // The key returned through the output parameter tells whether the row was written;
                // the settlement below needs it too.
                const qint64 idFatura = ins.Chave();
                if (idFatura <= 0)
                    falha(QStringLiteral("A fatura %1 da venda não pôde ser gravada.")
                                  .arg(Referencia(n, total)));
                if (l.baixaAutomatica) {
                    // Settled through the ledger's posting, which checks the
                    // instalment is still open.
                    db::StoredProc baixa(&conn, QStringLiteral("SPUtbgFatura"));
                    baixa.ParamByName(QStringLiteral("@idFatura")).Value = idFatura;
                    baixa.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value =
                            l.idFormaPagamento;
                    // The payment is dated on the due date, not on the day of generation, and
                    // covers the instalment's full value.
                    baixa.ParamByName(QStringLiteral("@dtPago")).Value =
                            QDateTime(vencimento, QTime(0, 0));
                    baixa.ParamByName(QStringLiteral("@vlPago")).Value = valores[k].toVariant();
                    baixa.ParamByName(QStringLiteral("@idUsuario")).Value =
                            cartaoOuCrediario ? atuante.idUsuario : idUsuarioVenda;
                    baixa.ParamByName(QStringLiteral("@idLojaBaixa")).Value =
                            cartaoOuCrediario ? atuante.idLoja : idLojaVenda;
                    baixa.ParamByName(QStringLiteral("@nmLoginConectado")).Value =
                            atuante.nmLogin.left(20);
                    baixa.ExecProc();
                    if (!baixa.Sucesso())
                        falha(QStringLiteral("A fatura %1 da venda não pôde ser baixada.")
                                      .arg(Referencia(n, total)));
                }
                ++geradas;
            }
        }
        // Reached by lines skipped above as well: a line already generated is marked again, and
        // one without instalments is marked along with the others.
        db::StoredProc marca(&conn, QStringLiteral("SPUtbgVendaFormaPagamento_GeradoPagamento"));
        marca.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value = l.id;
        marca.ParamByName(QStringLiteral("@flGeradoParcela")).Value = true;
        marca.ExecProc();
        if (!marca.Sucesso())
            falha(QStringLiteral(
                    "A forma de pagamento da venda não pôde ser marcada como gerada."));
    }

    // Exactly one row must change; any other count means the sale row is not there, and the run is
    // given up.
    if (database::ExecutaAuditado(conn, atuante.nmLogin,
                                  QStringLiteral("UPDATE tbgVenda SET dtFaturamento = ") +
                                          conn.dialect().now() +
                                          QStringLiteral(" WHERE idVenda = :v"),
                                  parametros({{QStringLiteral("v"), idVenda}})) != 1)
        falha(QStringLiteral("A venda não foi encontrada."));
    // Brings the references of earlier runs up to the new total, such as "01/02" to "01/05".
    // Instalments flagged as deleted keep their old text.
    db::Query refs(&conn);
    refs.SQL.setText(QStringLiteral("SELECT idFatura, cdReferencia FROM tbgFatura WHERE idVenda = "
                                    ":v AND flExcluida = 0 ORDER BY idFatura"));
    refs.ParamByName(QStringLiteral("v")).Value = idVenda;
    refs.Open();
    for (; !refs.Eof(); refs.Next()) {
        const QString antiga = refs.FieldByName(QStringLiteral("cdReferencia")).AsString();
        const QString nova = renumera(antiga, total);
        // Those inserted above already carry the new total and are skipped, so the audited update
        // touches just the references that change.
        if (nova == antiga) continue;
        database::ExecutaAuditado(
                conn, atuante.nmLogin,
                QStringLiteral("UPDATE tbgFatura SET cdReferencia = :r WHERE idFatura = :f"),
                parametros({{QStringLiteral("r"), nova},
                            {QStringLiteral("f"),
                             refs.FieldByName(QStringLiteral("idFatura")).AsInteger()}}));
    }

    db::StoredProc ev(&conn, QStringLiteral("SPItbgEventoVenda"));
    ev.ParamByName(QStringLiteral("@idEventoVenda")).Direction = db::ParamDirection::Output;
    ev.ParamByName(QStringLiteral("@dsEvento")).Value =
            QStringLiteral("Faturas geradas com sucesso");
    ev.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
    ev.ParamByName(QStringLiteral("@idPessoa")).Value = atuante.idUsuario;
    ev.ParamByName(QStringLiteral("@idTipoEvento")).Value = 5;
    ev.ExecProc();
    // Checked before the commit, so instalments are not stored without their event.
    if (ev.Chave() == 0) falha(QStringLiteral("O evento da venda não pôde ser gravado."));
    tx.Commit();
    return geradas;
}

// Runs GravaFaturas for the logged-in user and reports the outcome on screen; true means at least
// one instalment was written. The messages come after GravaFaturas has returned and its
// transaction has ended, so the sale is not kept locked while the user reads them.
bool GeraFaturas(int idVenda, int idUsuarioVenda, int idLojaVenda) {
    try {
        if (GravaFaturas(*DM->ADOConnection1, idVenda, idUsuarioVenda, idLojaVenda,
                         {Local->idUsuario, Local->idLoja, Local->nmLogin}) == 0) {
            Local->MSG_OK(QStringLiteral("Não há faturas a gerar: todas as formas de pagamento "
                                         "desta venda já foram faturadas."));
            return false;
        }
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return false;
    }
    Local->MSG_OK(QStringLiteral("Faturas Geradas com Sucesso!"));
    return true;
}

} // namespace Faturamento
