// Payment methods and their card fees per instalment count. The registration
// writes a method and then its fees one by one inside the same transaction, so
// the fee procedures only delete and insert; a fee the table refuses (a
// count below 1, a fee outside 0..100, a count twice) raises, and the whole
// save goes back.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

constexpr qint64 TipoVendaCartao = 2;

const QString idFormaPagamento = u"@idFormaPagamento"_s;
const QString dsFormaPagamento = u"@dsFormaPagamento"_s;
const QString idTipoVenda = u"@idTipoVenda"_s;
const QString flDesativada = u"@flDesativada"_s;
const QString idRede = u"@idRede"_s;
const QString idBandeira = u"@idBandeira"_s;
const QString flCobraJuros = u"@flCobraJuros"_s;
const QString flEmiteCarne = u"@flEmiteCarne"_s;
const QString idTipoForma = u"@idTipoForma"_s;
const QString prcDesconto = u"@prcDesconto"_s;
const QString flTaxa = u"@flTaxa"_s;
const QString flBaixa = u"@flBaixa"_s;
const QString flContabilizaCaixa = u"@flContabilizaCaixa"_s;
const QString flBaixaAutomatica = u"@flBaixaAutomatica"_s;
const QString flHabilitaNSU = u"@flHabilitaNSU"_s;
const QString dsFormaPagamentoNFCeENotas = u"@dsFormaPagamentoNFCeENotas"_s;
const QString nnImagem = u"@nnImagem"_s;
const QString qtParcelas = u"@qtParcelas"_s;
const QString vlTaxa = u"@vlTaxa"_s;
const QString idTaxaForma = u"@idTaxaForma"_s;

const QStringList parametrosForma{idFormaPagamento,
                                  dsFormaPagamento,
                                  idTipoVenda,
                                  flDesativada,
                                  idRede,
                                  idBandeira,
                                  flCobraJuros,
                                  flEmiteCarne,
                                  idTipoForma,
                                  prcDesconto,
                                  flTaxa,
                                  flBaixa,
                                  flContabilizaCaixa,
                                  flBaixaAutomatica,
                                  flHabilitaNSU,
                                  dsFormaPagamentoNFCeENotas,
                                  nnImagem};

bool existe(ProcContext& c, const QString& sql, qint64 chave) {
    return !c.scalar(sql, {{u"k"_s, chave}}).isNull();
}

const QString sqlExisteTipoVenda = u"SELECT 1 FROM finTipoVenda WHERE idTipoVenda = :k"_s;
const QString sqlExisteTipoFormaPagamento =
        u"SELECT 1 FROM finTipoFormaPagamento WHERE idTipoForma = :k"_s;
const QString sqlExisteRede = u"SELECT 1 FROM finRede WHERE idRede = :k"_s;
const QString sqlExisteBandeira = u"SELECT 1 FROM finBandeira WHERE idBandeira = :k"_s;

// The values of a method as the table keeps them, or false when the method
// cannot be written: no description, no payment type (the cash report and
// the sales map report every method under its type), an unknown sale type,
// payment type, network or brand, a card method without network or brand, a
// discount outside 0..100.
std::optional<db::Params> leForma(ProcContext& c) {
    const QString ds = texto(c, dsFormaPagamento);
    const qint64 tipoVenda = chave(c, idTipoVenda);
    const QVariant tipoForma = chaveOuNula(c, idTipoForma);
    const QVariant rede = chaveOuNula(c, idRede);
    const QVariant bandeira = chaveOuNula(c, idBandeira);
    const QVariant desconto = c.in(prcDesconto);
    if (ds.isEmpty() || tipoVenda <= 0 || tipoForma.isNull()) return std::nullopt;
    if (!existe(c, sqlExisteTipoVenda, tipoVenda)) return std::nullopt;
    if (!existe(c, sqlExisteTipoFormaPagamento, tipoForma.toLongLong())) return std::nullopt;
    if (!rede.isNull() && !existe(c, sqlExisteRede, rede.toLongLong())) return std::nullopt;
    if (!bandeira.isNull() && !existe(c, sqlExisteBandeira, bandeira.toLongLong()))
        return std::nullopt;
    if (tipoVenda == TipoVendaCartao && (rede.isNull() || bandeira.isNull())) return std::nullopt;
    QVariant percentual;
    if (!desconto.isNull()) {
        const double p = desconto.toDouble();
        if (p < 0 || p >= 100) return std::nullopt;
        if (p > 0) percentual = p;
    }
    return db::Params{{u"ds"_s, ds.left(100)},
                      {u"tv"_s, tipoVenda},
                      {u"tf"_s, tipoForma},
                      {u"rede"_s, rede},
                      {u"band"_s, bandeira},
                      {u"carne"_s, flag(c, flEmiteCarne)},
                      {u"juros"_s, flag(c, flCobraJuros)},
                      {u"des"_s, flag(c, flDesativada)},
                      {u"img"_s, chaveOuNula(c, nnImagem)},
                      {u"prc"_s, percentual},
                      {u"taxa"_s, flag(c, flTaxa)},
                      {u"baixa"_s, flag(c, flBaixa)},
                      {u"caixa"_s, flag(c, flContabilizaCaixa)},
                      {u"auto"_s, flag(c, flBaixaAutomatica)},
                      {u"nsu"_s, flag(c, flHabilitaNSU)},
                      {u"enotas"_s, textoOuNulo(c, dsFormaPagamentoNFCeENotas)}};
}

const QString sqlInsereFormaPagamento =
        u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, idTipoForma, idRede, "
        "idBandeira, flEmiteCarne, flCobraJuros, flDesativada, nnImagem, prcDesconto, flTaxa, "
        "flBaixa, flContabilizaCaixa, flBaixaAutomatica, flHabilitaNSU, "
        "dsFormaPagamentoNFCeENotas) VALUES (:ds, :tv, :tf, :rede, :band, :carne, :juros, "
        ":des, :img, :prc, :taxa, :baixa, :caixa, :auto, :nsu, :enotas) "
        "RETURNING idFormaPagamento"_s;
const QString sqlCodigoDaForma =
        u"UPDATE finFormaPagamento SET cdFormaPagamento = idFormaPagamento "
        "WHERE idFormaPagamento = :id"_s;

// Inserts a method; its code is its key. @idFormaPagamento and @Retorno
// return the key, @Retorno -1 when the method cannot be written.
void SPIfinFormaPagamento2(ProcContext& c) {
    const std::optional<db::Params> v = leForma(c);
    if (!v) return c.setRetorno(-1);
    const qint64 id = c.exec(sqlInsereFormaPagamento, *v).cell(0, 0).toLongLong();
    c.exec(sqlCodigoDaForma, {{u"id"_s, id}});
    c.out(idFormaPagamento, id);
    c.setRetorno(id);
}

const QString sqlAlteraFormaPagamento =
        u"UPDATE finFormaPagamento SET dsFormaPagamento = :ds, idTipoVenda = :tv, idTipoForma = "
        u":tf, "
        "idRede = :rede, idBandeira = :band, flEmiteCarne = :carne, flCobraJuros = :juros, "
        "flDesativada = :des, nnImagem = COALESCE(:img, nnImagem), prcDesconto = :prc, flTaxa = "
        ":taxa, flBaixa = :baixa, flContabilizaCaixa = :caixa, flBaixaAutomatica = :auto, "
        "flHabilitaNSU = :nsu, dsFormaPagamentoNFCeENotas = :enotas "
        "WHERE idFormaPagamento = :id"_s;

// Updates a method (its picture stays); @Retorno the key, or -1.
void SPUfinFormaPagamento2(ProcContext& c) {
    const qint64 id = chave(c, idFormaPagamento);
    if (id <= 0) return c.setRetorno(-1);
    const std::optional<db::Params> v = leForma(c);
    if (!v) return c.setRetorno(-1);
    const qint64 n = c.exec(sqlAlteraFormaPagamento, *v, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExcluiTaxasDaForma =
        u"DELETE FROM finTaxaFormaPagamento WHERE idFormaPagamento = :id"_s;
const QString sqlExcluiFormaPagamento =
        u"DELETE FROM finFormaPagamento WHERE idFormaPagamento = :id"_s;

// Deletes a method with its fees; -1 when there is none. A method a sale
// has used is kept by the sale's reference.
void SPDfinFormaPagamento(ProcContext& c) {
    const qint64 id = chave(c, idFormaPagamento);
    c.exec(sqlExcluiTaxasDaForma, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiFormaPagamento, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExcluiTaxa = u"DELETE FROM finTaxaFormaPagamento WHERE idTaxaForma = :id"_s;

// One fee of a method; a fee already gone (removed elsewhere) is refused.
void SPDfinTaxaFormaPagamento(ProcContext& c) {
    const qint64 n = c.exec(sqlExcluiTaxa, {{u"id"_s, c.in(idTaxaForma)}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

const QString sqlInsereTaxa =
        u"INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) "
        "VALUES (:f, :q, :t) RETURNING idTaxaForma"_s;

// Adds one fee of a method; the table refuses a wrong one with an error.
void SPIfinTaxaFormaPagamento(ProcContext& c) {
    const QVariant id = c.scalar(
            sqlInsereTaxa,
            {{u"f"_s, c.in(idFormaPagamento)}, {u"q"_s, c.in(qtParcelas)}, {u"t"_s, c.in(vlTaxa)}});
    c.setRetorno(id);
}

} // namespace

void registerFinFormaPagamento() {
    db::ProcRegistry::add(u"SPIfinFormaPagamento2"_s, parametrosForma, SPIfinFormaPagamento2);
    db::ProcRegistry::add(u"SPUfinFormaPagamento2"_s, parametrosForma, SPUfinFormaPagamento2);
    db::ProcRegistry::add(u"SPDfinFormaPagamento"_s, {idFormaPagamento}, SPDfinFormaPagamento);
    db::ProcRegistry::add(u"SPDfinTaxaFormaPagamento"_s, {idTaxaForma}, SPDfinTaxaFormaPagamento);
    db::ProcRegistry::add(u"SPIfinTaxaFormaPagamento"_s, {idFormaPagamento, qtParcelas, vlTaxa},
                          SPIfinTaxaFormaPagamento);
}

} // namespace database
