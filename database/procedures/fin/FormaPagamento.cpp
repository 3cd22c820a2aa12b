// Payment methods and their card fees per instalment count. The registration
// writes a method and then its fees one by one inside the same transaction, so
// the fee procedures only delete and insert; a fee the table refuses (a
// count below 1, a fee outside 0..100, a count twice) raises, and the whole
// save goes back.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

constexpr qint64 TipoVendaCartao = 2;

const QString idFormaPagamento = QStringLiteral("@idFormaPagamento");
const QString dsFormaPagamento = QStringLiteral("@dsFormaPagamento");
const QString idTipoVenda = QStringLiteral("@idTipoVenda");
const QString flDesativada = QStringLiteral("@flDesativada");
const QString idRede = QStringLiteral("@idRede");
const QString idBandeira = QStringLiteral("@idBandeira");
const QString flCobraJuros = QStringLiteral("@flCobraJuros");
const QString flEmiteCarne = QStringLiteral("@flEmiteCarne");
const QString idTipoForma = QStringLiteral("@idTipoForma");
const QString prcDesconto = QStringLiteral("@prcDesconto");
const QString flTaxa = QStringLiteral("@flTaxa");
const QString flBaixa = QStringLiteral("@flBaixa");
const QString flContabilizaCaixa = QStringLiteral("@flContabilizaCaixa");
const QString flBaixaAutomatica = QStringLiteral("@flBaixaAutomatica");
const QString flHabilitaNSU = QStringLiteral("@flHabilitaNSU");
const QString dsFormaPagamentoNFCeENotas = QStringLiteral("@dsFormaPagamentoNFCeENotas");
const QString nnImagem = QStringLiteral("@nnImagem");
const QString qtParcelas = QStringLiteral("@qtParcelas");
const QString vlTaxa = QStringLiteral("@vlTaxa");
const QString idTaxaForma = QStringLiteral("@idTaxaForma");

const QStringList parametrosForma{idFormaPagamento, dsFormaPagamento, idTipoVenda, flDesativada, idRede, idBandeira,
                                  flCobraJuros, flEmiteCarne, idTipoForma, prcDesconto, flTaxa, flBaixa,
                                  flContabilizaCaixa, flBaixaAutomatica, flHabilitaNSU, dsFormaPagamentoNFCeENotas,
                                  nnImagem};

bool existe(ProcContext& c, const QString& sql, qint64 chave) {
    return !c.scalar(sql, {{QStringLiteral("k"), chave}}).isNull();
}

// The values of a method as the table keeps them, or false when the method
// cannot be written: no description, an unknown sale type, payment type,
// network or brand, a card method without network or brand, a discount
// outside 0..100.
bool leForma(ProcContext& c, Valores& v) {
    const QString ds = texto(c, dsFormaPagamento);
    const qint64 tipoVenda = chave(c, idTipoVenda);
    const QVariant tipoForma = chaveOuNula(c, idTipoForma);
    const QVariant rede = chaveOuNula(c, idRede);
    const QVariant bandeira = chaveOuNula(c, idBandeira);
    const QVariant desconto = c.in(prcDesconto);
    if (ds.isEmpty() || tipoVenda <= 0) return false;
    if (!existe(c, QStringLiteral("SELECT 1 FROM finTipoVenda WHERE idTipoVenda = :k"), tipoVenda)) return false;
    if (!tipoForma.isNull() &&
        !existe(c, QStringLiteral("SELECT 1 FROM finTipoFormaPagamento WHERE idTipoForma = :k"), tipoForma.toLongLong()))
        return false;
    if (!rede.isNull() && !existe(c, QStringLiteral("SELECT 1 FROM finRede WHERE idRede = :k"), rede.toLongLong()))
        return false;
    if (!bandeira.isNull() &&
        !existe(c, QStringLiteral("SELECT 1 FROM finBandeira WHERE idBandeira = :k"), bandeira.toLongLong()))
        return false;
    if (tipoVenda == TipoVendaCartao && (rede.isNull() || bandeira.isNull())) return false;
    QVariant percentual;
    if (!desconto.isNull()) {
        const double p = desconto.toDouble();
        if (p < 0 || p >= 100) return false;
        if (p > 0) percentual = p;
    }
    v(QStringLiteral("ds"), ds.left(100))
     (QStringLiteral("tv"), tipoVenda)
     (QStringLiteral("tf"), tipoForma)
     (QStringLiteral("rede"), rede)
     (QStringLiteral("band"), bandeira)
     (QStringLiteral("carne"), flag(c, flEmiteCarne))
     (QStringLiteral("juros"), flag(c, flCobraJuros))
     (QStringLiteral("des"), flag(c, flDesativada))
     (QStringLiteral("img"), chaveOuNula(c, nnImagem))
     (QStringLiteral("prc"), percentual)
     (QStringLiteral("taxa"), flag(c, flTaxa))
     (QStringLiteral("baixa"), flag(c, flBaixa))
     (QStringLiteral("caixa"), flag(c, flContabilizaCaixa))
     (QStringLiteral("auto"), flag(c, flBaixaAutomatica))
     (QStringLiteral("nsu"), flag(c, flHabilitaNSU))
     (QStringLiteral("enotas"), textoOuNulo(c, dsFormaPagamentoNFCeENotas));
    return true;
}

} // namespace

void registerFinFormaPagamento() {
    // Inserts a method; its code is its key. @idFormaPagamento and @Retorno
    // return the key, @Retorno -1 when the method cannot be written.
    db::ProcRegistry::add(QStringLiteral("SPIfinFormaPagamento2"), parametrosForma, [](ProcContext& c) {
        Valores v;
        if (!leForma(c, v)) return c.setRetorno(-1);
        const qint64 id =
            c.conn
                .execute(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, idTipoForma, idRede, "
                                        "idBandeira, flEmiteCarne, flCobraJuros, flDesativada, nnImagem, prcDesconto, flTaxa, "
                                        "flBaixa, flContabilizaCaixa, flBaixaAutomatica, flHabilitaNSU, "
                                        "dsFormaPagamentoNFCeENotas) VALUES (:ds, :tv, :tf, :rede, :band, :carne, :juros, "
                                        ":des, :img, :prc, :taxa, :baixa, :caixa, :auto, :nsu, :enotas) "
                                        "RETURNING idFormaPagamento"),
                         v.params())
                .cell(0, 0)
                .toLongLong();
        c.exec(QStringLiteral("UPDATE finFormaPagamento SET cdFormaPagamento = idFormaPagamento WHERE idFormaPagamento = :id"),
               {{QStringLiteral("id"), id}});
        c.out(idFormaPagamento, id);
        c.setRetorno(id);
    });

    // Updates a method (its picture stays); @Retorno the key, or -1.
    db::ProcRegistry::add(QStringLiteral("SPUfinFormaPagamento2"), parametrosForma, [](ProcContext& c) {
        Valores v;
        const qint64 id = chave(c, idFormaPagamento);
        if (id <= 0 || !leForma(c, v)) return c.setRetorno(-1);
        v(QStringLiteral("id"), id);
        const qint64 n = c.conn
                             .execute(QStringLiteral("UPDATE finFormaPagamento SET dsFormaPagamento = :ds, idTipoVenda = :tv, "
                                                     "idTipoForma = :tf, idRede = :rede, idBandeira = :band, "
                                                     "flEmiteCarne = :carne, flCobraJuros = :juros, flDesativada = :des, "
                                                     "nnImagem = COALESCE(:img, nnImagem), prcDesconto = :prc, flTaxa = :taxa, "
                                                     "flBaixa = :baixa, flContabilizaCaixa = :caixa, "
                                                     "flBaixaAutomatica = :auto, flHabilitaNSU = :nsu, "
                                                     "dsFormaPagamentoNFCeENotas = :enotas WHERE idFormaPagamento = :id"),
                                      v.params())
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // Deletes a method with its fees; -1 when there is none. A method a sale
    // has used is kept by the sale's reference.
    db::ProcRegistry::add(QStringLiteral("SPDfinFormaPagamento"), {idFormaPagamento}, [](ProcContext& c) {
        const qint64 id = chave(c, idFormaPagamento);
        c.exec(QStringLiteral("DELETE FROM finTaxaFormaPagamento WHERE idFormaPagamento = :id"), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finFormaPagamento WHERE idFormaPagamento = :id"),
                                {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // One fee of a method; a fee already gone (removed elsewhere) is refused.
    db::ProcRegistry::add(QStringLiteral("SPDfinTaxaFormaPagamento"), {idTaxaForma}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finTaxaFormaPagamento WHERE idTaxaForma = :id"),
                                {{QStringLiteral("id"), c.in(idTaxaForma)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : -1);
    });

    // Adds one fee of a method; the table refuses a wrong one with an error.
    db::ProcRegistry::add(QStringLiteral("SPIfinTaxaFormaPagamento"), {idFormaPagamento, qtParcelas, vlTaxa}, [](ProcContext& c) {
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) "
                                                    "VALUES (:f, :q, :t) RETURNING idTaxaForma"),
                                     {{QStringLiteral("f"), c.in(idFormaPagamento)},
                                      {QStringLiteral("q"), c.in(qtParcelas)},
                                      {QStringLiteral("t"), c.in(vlTaxa)}});
        c.setRetorno(id);
    });
}

} // namespace database
