// Instalments: creation, posting (one method or several), due-date moves and
// exclusion by an agreement. A posting re-checks inside its transaction that
// the instalment is still open, so two cash desks never settle it twice.
#include "Encargos.h"
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

const QString pIdFatura = u"@idFatura"_s;
const QString pIdVenda = u"@idVenda"_s;
const QString pIdDuplicata = u"@idDuplicata"_s;
const QString pLogin = u"@nmLoginConectado"_s;
const QString pIdUsuario = u"@idUsuario"_s;
const QString idFormaPagamento = u"@idFormaPagamento"_s;
const QString idFormaPagamentoBaixa = u"@idFormaPagamentoBaixa"_s;
const QString cdReferencia = u"@cdReferencia"_s;
const QString dtVencimento = u"@dtVencimento"_s;
const QString dtPago = u"@dtPago"_s;
const QString vlFatura = u"@vlFatura"_s;
const QString vlFaturaTaxa = u"@vlFaturaTaxa"_s;
const QString vlPago = u"@vlPago"_s;
const QString vlJuros = u"@vlJuros"_s;
const QString vlDesconto = u"@vlDesconto"_s;
const QString prcDesconto = u"@prcDesconto"_s;
const QString cdAutorizacaoMaquineta = u"@cdAutorizacaoMaquineta"_s;
const QString idLojaLanca = u"@idLojaLanca"_s;
const QString idLojaBaixa = u"@idLojaBaixa"_s;
const QString idUnidadeBaixa = u"@idUnidadeBaixa"_s;
const QString idVendaFormaPagamento = u"@idVendaFormaPagamento"_s;
const QString cdNSU = u"@cdNSU"_s;
const QString idPagamento = u"@idPagamento"_s;
const QString vlRecebido = u"@vlRecebido"_s;
const QString idPagamentoFormaPagamento = u"@idPagamentoFormaPagamento"_s;
const QString vlPagamento = u"@vlPagamento"_s;
const QString cdAutorizacao = u"@cdAutorizacao"_s;
const QString idFaturaPagamento = u"@idFaturaPagamento"_s;

// Money as bound: Null stays Null.
QVariant dinheiro(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

Currency valor(const ProcContext& c, const QString& p) { return Currency::fromVariant(c.in(p)); }
QVariant centavos(const ProcContext& c, const QString& p) {
    return valor(c, p).roundedToCents().toVariant();
}

// The owner of an instalment, locked so every posting of one sale or
// duplicata runs one after the other (and always locks in the same order).
struct Dono {
    qint64 venda = 0;
    qint64 duplicata = 0;
};

QDateTime dataHora(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return db::parseIsoDateTime(v.toString());
}

// The bank's method: what a bank return posts a paid boleto with.
constexpr int FormaPagamentoBoleto = 117;
// Posting with a payment date other than the server's day.
constexpr int OpBaixaRetroativa = 100000057;

// A boleto the bank paid, as the return recorded it.
struct BoletoPago {
    bool existe = false;
    QDateTime dtPago;
    Currency vlLiquido;
};

// What a posting checks of its instalment, all read from the database in the
// posting's transaction: owner, value, due date, early-payment percentage,
// the interest rule of the owner's store, whether its method settles by
// itself, a boleto the bank paid, the waiver requests it is in, the largest
// discount of the methods that pay it (the one it is posted with, or those
// of the multi-method payment it belongs to) and the server's clock.
struct Parcela {
    Dono dono;
    Currency vlFatura;
    QDateTime dtVencimento;
    Currency prcDesconto;
    Currency taxaJuros;
    int diasCarencia = 0;
    qint64 idFormaPagamento = 0;
    bool baixaAutomatica = false;
    BoletoPago boleto;
    qint64 dispensaAberta = 0;     // code of an open request holding it
    qint64 dispensaAutorizada = 0; // an authorised request whose settlement is still to be made
    Currency prcDescontoForma;
    QDateTime agora; // the server's clock as the posting reads it
};

// The methods that pay a posting: the one it is posted with, or every method
// of the multi-method payment it is part of (never one that pays nothing in it).
const QString sqlDescontoDasFormas =
        u"(SELECT MAX(FP.prcDesconto) FROM finFormaPagamento FP WHERE FP.idFormaPagamento = "
        ":forma OR FP.idFormaPagamento IN (SELECT PFP.idFormaPagamento FROM "
        "finPagamentoFormaPagamento PFP WHERE PFP.idPagamento = :pagamento))"_s;
// Every check's values in one statement: the latest payment a bank return
// recorded for a boleto of the instalment (a reversal of the posting clears
// it) comes as one row joined to the instalment's, with the server's clock.
// The server plans every statement it is sent, and a posting is one round
// trip of reading: the owner's store and the methods are keyed look-ups
// rather than joins, which the planner would otherwise try in every order
// (planning the joined form cost several times running it). The store's
// interest rule is its company parameters (vwParametroLoja's two tables).
const QString sqlParcela =
        u"SELECT F.idVenda, F.idDuplicata, F.vlFatura, F.dtVencimento, F.prcDesconto, PE.vlJuros, "
        u"PE.qtDiasJuros, "
        "F.idFormaPagamento, "
        "(SELECT FP.flBaixaAutomatica FROM finFormaPagamento FP WHERE FP.idFormaPagamento = "
        "F.idFormaPagamento), %1, "
        "(SELECT MIN(D.cdDispensa) FROM finFaturaDispensa L INNER JOIN finDispensa D ON "
        "D.idDispensa = L.idDispensa "
        " WHERE L.idFatura = F.idFatura AND D.idStatusDispensa = 1), "
        "(SELECT MIN(L.idDispensa) FROM finFaturaDispensa L INNER JOIN finDispensa D ON "
        "D.idDispensa = L.idDispensa "
        " WHERE L.idFatura = F.idFatura AND D.idStatusDispensa = 3 AND L.dtBaixa IS NULL), "
        "B.dtPago, B.vlLiquido, ivelo_now() "
        "FROM tbgFatura F "
        "LEFT JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = COALESCE((SELECT V.idLoja FROM "
        "tbgVenda V "
        "WHERE V.idVenda = F.idVenda), (SELECT D.idLoja FROM finDuplicata D WHERE D.idDuplicata = "
        "F.idDuplicata)) "
        "LEFT JOIN tbgParametrosEmpresa PE ON PE.idParametrosEmpresa = PL.idParametroEmpresa "
        "LEFT JOIN (SELECT dtPago, vlLiquido FROM (SELECT dtPago, vlLiquido FROM finBoleto WHERE "
        "idFatura = :f2 "
        "AND dtPago IS NOT NULL UNION ALL SELECT dtPago, vlLiquido FROM braBoleto WHERE idFatura = "
        ":f3 "
        "AND dtPago IS NOT NULL) X ORDER BY dtPago DESC%2) B ON 1 = 1 "
        "WHERE F.idFatura = :f"_s;
const QString sqlDonoDaParcela =
        u"SELECT idVenda, idDuplicata FROM tbgFatura WHERE idFatura = :f"_s;
// The owner found and locked in one statement: a sale's instalment locks its
// sale, a duplicata's its duplicata (%1 is the engine's row lock).
const QString sqlTravaDono = u"SELECT F.idVenda, F.idDuplicata, "
                             "(SELECT COUNT(*) FROM (SELECT V.idVenda FROM tbgVenda V WHERE "
                             "V.idVenda = F.idVenda%1) X), "
                             "(SELECT COUNT(*) FROM (SELECT D.idDuplicata FROM finDuplicata D "
                             "WHERE D.idDuplicata = F.idDuplicata "
                             "AND COALESCE(F.idVenda, 0) <= 0%1) Y) "
                             "FROM tbgFatura F WHERE F.idFatura = :f"_s;

// The instalment's values as they stand now (see Parcela), paid with method
// `forma` or through payment `pagamento` (either may be null).
Parcela leValoresDaParcela(ProcContext& c, qint64 idFatura, const QVariant& forma,
                           const QVariant& pagamento) {
    // Built once: the connection keeps it prepared.
    static const QString sql = sqlParcela.arg(sqlDescontoDasFormas, db::Dialect::limit(1));
    const db::ResultSet r = c.exec(sql, {{u"f"_s, idFatura},
                                         {u"f2"_s, idFatura},
                                         {u"f3"_s, idFatura},
                                         {u"forma"_s, forma},
                                         {u"pagamento"_s, pagamento}});
    if (r.rowCount() == 0) Recusa(u"Parcela %1 não encontrada."_s.arg(idFatura));
    Parcela out;
    out.dono = Dono{r.cell(0, 0).toLongLong(), r.cell(0, 1).toLongLong()};
    out.vlFatura = Currency::fromVariant(r.cell(0, 2));
    out.dtVencimento = dataHora(r.cell(0, 3));
    out.prcDesconto = Currency::fromVariant(r.cell(0, 4));
    out.taxaJuros = Currency::fromVariant(r.cell(0, 5));
    out.diasCarencia = r.cell(0, 6).toInt();
    out.idFormaPagamento = r.cell(0, 7).toLongLong();
    out.baixaAutomatica = r.cell(0, 8).toInt() != 0;
    out.prcDescontoForma = Currency::fromVariant(r.cell(0, 9));
    out.dispensaAberta = r.cell(0, 10).toLongLong();
    out.dispensaAutorizada = r.cell(0, 11).toLongLong();
    if (!r.cell(0, 12).isNull())
        out.boleto =
                BoletoPago{true, dataHora(r.cell(0, 12)), Currency::fromVariant(r.cell(0, 13))};
    out.agora = dataHora(r.cell(0, 14));
    return out;
}

Parcela leParcela(ProcContext& c, qint64 idFatura) {
    const QVariant forma = chaveOuNula(c, idFormaPagamentoBaixa);
    // A posting with a method of its own is paid by that method alone.
    const QVariant pagamento = forma.isNull() ? chaveOuNula(c, idPagamento) : QVariant();
    // An engine without row locks holds the whole database for the writing
    // transaction already: nothing can change between reading and posting.
    if (c.dialect().forUpdate().isEmpty()) return leValoresDaParcela(c, idFatura, forma, pagamento);
    // Otherwise the owner is locked first and the values read after the lock
    // (by a statement of their own, which sees what was committed while it
    // waited), so a change committed by whoever held it is what gets checked.
    static const QString trava = sqlTravaDono.arg(c.dialect().forUpdate());
    if (c.exec(trava, {{u"f"_s, idFatura}}).rowCount() == 0)
        Recusa(u"Parcela %1 não encontrada."_s.arg(idFatura));
    return leValoresDaParcela(c, idFatura, forma, pagamento);
}

bool existe(ProcContext& c, const QString& sql, qint64 id) {
    return !c.scalar(sql, {{u"id"_s, id}}).isNull();
}

QString dia(const QDateTime& d) { return d.toString(u"dd/MM/yyyy"_s); }

const QString sqlUsuarioDoLogin = u"SELECT idPessoa FROM segUsuario WHERE nmLogin = :l"_s;

// The login a posting is made under, as a user key (0 when unknown).
qint64 usuarioDoLogin(ProcContext& c) {
    return c.scalar(sqlUsuarioDoLogin, {{u"l"_s, c.inText(pLogin).trimmed()}}).toLongLong();
}

// The amounts and the date of a posting checked against the instalment they
// settle. Nothing the client sends is trusted: the date is the server's day
// (another day only for a holder of the retroactive posting right, never a
// day to come), the interest is the store's rule on that day, the discount
// follows the cash desk's rule (early-payment or the method's discount while
// not overdue; once overdue, no more than the interest) and the amount paid
// is value + interest - discount to the cent. No mark switches this off:
// - a boleto the bank paid is posted only as the bank paid it (its method,
//   its day, its amount); a reversal of the posting clears the mark;
// - an instalment of a waiver request is settled at nothing only once the
//   request is authorised, and once; while the request is open it is paid
//   like any other;
// - an instalment of a method that settles by itself is posted on its due
//   day at its value, as the sale's invoicing does.
// Returns the link of the waiver the posting settles (0 for none).
qint64 confereValores(ProcContext& c, qint64 idFatura, const Parcela& f) {
    const Currency juros = valor(c, vlJuros);
    const Currency desconto = valor(c, vlDesconto);
    const Currency pago = valor(c, vlPago);
    const qint64 forma = chave(c, idFormaPagamentoBaixa);
    const QDateTime quando = dataHora(c.in(dtPago));
    const QString recusada = u"Baixa da parcela %1 recusada: "_s.arg(idFatura);
    if (juros < Currency() || desconto < Currency())
        Recusa(recusada + u"juros e desconto não podem ser negativos."_s);
    if (!quando.isValid()) Recusa(recusada + u"data de pagamento inválida."_s);

    if (f.boleto.existe) {
        if (forma != FormaPagamentoBoleto ||
            pago.roundedToCents() != f.boleto.vlLiquido.roundedToCents() ||
            quando.date() != f.boleto.dtPago.date() || juros != Currency() ||
            desconto != Currency())
            Recusa(recusada + u"o boleto desta parcela foi pago no banco (%1 em %2); ela só é "
                              u"baixada com esse pagamento. "
                              "Se o pagamento do banco não vale, estorne-o antes."_s.arg(
                                      f.boleto.vlLiquido.toPlainString(), dia(f.boleto.dtPago)));
        return 0;
    }
    const QDateTime agora = f.agora;
    if (pago == Currency() && juros == Currency() && desconto == Currency()) {
        if (f.dispensaAutorizada > 0 && quando.date() == agora.date()) return f.dispensaAutorizada;
        if (f.dispensaAberta > 0)
            Recusa(recusada +
                   u"a parcela está na solicitação de dispensa nº %1, ainda em aberto; "
                   "só uma dispensa autorizada a baixa sem pagamento."_s.arg(f.dispensaAberta));
    }

    if (quando.date() != agora.date()) {
        const bool automatica = f.baixaAutomatica && forma == f.idFormaPagamento &&
                                quando.date() == f.dtVencimento.date() &&
                                pago.roundedToCents() == f.vlFatura.roundedToCents() &&
                                juros == Currency() && desconto == Currency();
        if (!automatica) {
            if (quando > agora)
                Recusa(recusada +
                       u"a data do pagamento (%1) é posterior à data do servidor (%2)."_s.arg(
                               dia(quando), dia(agora)));
            if (!UsuarioPossuiOperacao(c, usuarioDoLogin(c), OpBaixaRetroativa))
                Recusa(recusada + u"a data do pagamento (%1) difere da data do servidor (%2); uma "
                                  u"baixa retroativa exige a "
                                  "operação %3."_s.arg(dia(quando), dia(agora))
                                          .arg(OpBaixaRetroativa));
        }
    }

    const ::recebiveis::Encargos e = ::recebiveis::EncargosNaData(
            f.vlFatura, f.dtVencimento, f.prcDesconto, f.taxaJuros, f.diasCarencia, quando);
    if (juros.roundedToCents() != e.juros)
        Recusa(recusada +
               u"os juros informados (%1) diferem dos juros da parcela pela regra da loja em %2 (%3)."_s
                       .arg(juros.toPlainString(), dia(quando), e.juros.toPlainString()));
    const Currency permitido = ::recebiveis::DescontoPermitido(e, f.vlFatura, {f.prcDescontoForma});
    if (desconto.roundedToCents() > permitido.roundedToCents())
        Recusa(recusada + u"o desconto de %1 passa do permitido (%2)."_s.arg(
                                  desconto.toPlainString(), permitido.toPlainString()));
    const Currency devido = f.vlFatura + juros - desconto;
    if (pago.roundedToCents() != devido.roundedToCents())
        Recusa(recusada + u"o valor pago (%1) difere de valor + juros - desconto (%2)."_s.arg(
                                  pago.toPlainString(), devido.toPlainString()));
    return 0;
}

const QString sqlDescontoDaLinhaDePagamento =
        u"SELECT prcDesconto FROM tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l "
        "AND idVenda = :v"_s;

// The owner must exist. On the server the insert itself asks, and writes
// nothing when it does not: one round trip instead of two, and imports
// write instalments by the thousand. The embedded engine asks first: an
// insert from a select makes it keep a statement journal for every row.
const QString sqlDonoVenda = u"SELECT 1 FROM tbgVenda WHERE idVenda = :venda"_s;
const QString sqlDonoDuplicata = u"SELECT 1 FROM finDuplicata WHERE idDuplicata = :duplicata"_s;
const QString sqlColunasFatura =
        u"INSERT INTO tbgFatura (idVenda, idDuplicata, idFormaPagamento, idFormaPagamentoBaixa, "
        "cdReferencia, dtVencimento, dtPago, vlFatura, vlFaturaTaxa, vlPago, prcDesconto, "
        "cdAutorizacaoMaquineta, idLojaLanca, idUsuario, idLojaBaixa, idAcordo, flExcluida, "
        "dtRegistro, idVendaFormaPagamento) "_s;
const QString sqlValoresFatura =
        u":venda, :duplicata, :forma, :formaBaixa, :ref, :venc, :pago, :vl, :taxa, :vlPago, "
        ":prc, :aut, :lojaLanca, :usuario, :lojaBaixa, :acordo, 0, ivelo_now(), :linha"_s;
const QString sqlInsereFaturaSeVenda = sqlColunasFatura + u"SELECT "_s + sqlValoresFatura +
                                       u" WHERE EXISTS ("_s + sqlDonoVenda +
                                       u") RETURNING idFatura"_s;
const QString sqlInsereFaturaSeDuplicata = sqlColunasFatura + u"SELECT "_s + sqlValoresFatura +
                                           u" WHERE EXISTS ("_s + sqlDonoDuplicata +
                                           u") RETURNING idFatura"_s;
const QString sqlInsereFatura =
        sqlColunasFatura + u"VALUES ("_s + sqlValoresFatura + u") RETURNING idFatura"_s;

// An instalment created already settled (a card or cash instalment of an
// agreement, a method that settles by itself) is settled at its value on
// a day given: never at less, which would be a posting no check saw. An
// instalment generated from a payment line carries that line's
// early-payment percentage (the method's): the caller's is only compared.
// False when the payment line is not the sale's.
bool confereFaturaNova(ProcContext& c, qint64 venda) {
    if (!c.isNull(vlPago) || !c.isNull(dtPago)) {
        if (c.isNull(vlPago) || c.isNull(dtPago) ||
            valor(c, vlPago).roundedToCents() != valor(c, vlFatura).roundedToCents())
            Recusa(u"Uma parcela criada já paga é paga pelo seu valor: o valor pago (%1) difere do valor da parcela (%2)."_s
                           .arg(valor(c, vlPago).toPlainString(),
                                valor(c, vlFatura).toPlainString()));
    }
    const QVariant linha = venda > 0 ? chaveOuNula(c, idVendaFormaPagamento) : QVariant();
    if (linha.isNull()) return true;
    const db::ResultSet l =
            c.exec(sqlDescontoDaLinhaDePagamento, {{u"l"_s, linha}, {u"v"_s, venda}});
    if (l.rowCount() == 0) return false;
    if (Currency::fromVariant(c.in(prcDesconto)) != Currency::fromVariant(l.cell(0, 0)))
        Recusa(u"O desconto da parcela (%1%) difere do desconto da forma de pagamento da venda (%2%)."_s
                       .arg(Currency::fromVariant(c.in(prcDesconto)).toPlainString(),
                            Currency::fromVariant(l.cell(0, 0)).toPlainString()));
    return true;
}

} // namespace

// Inserts one instalment of a sale or a duplicata (exactly one of them) and
// returns its key; -1 when the owner, the value or the due date is missing.
// `idAcordo` > 0 makes it an instalment created by that agreement.
qint64 InsereFatura(ProcContext& c, qint64 idAcordo) {
    const qint64 venda = chave(c, pIdVenda);
    const qint64 duplicata = chave(c, pIdDuplicata);
    if ((venda > 0) == (duplicata > 0)) return -1;
    if (c.isNull(dtVencimento) || valor(c, vlFatura) <= Currency()) return -1;
    if (texto(c, cdReferencia).size() > 7) return -1;
    if (!confereFaturaNova(c, venda)) return -1;
    AtuaComo(c, c.inText(pLogin));
    const db::Params v{
            {u"venda"_s, venda > 0 ? QVariant(venda) : QVariant()},
            {u"duplicata"_s, duplicata > 0 ? QVariant(duplicata) : QVariant()},
            {u"forma"_s, chaveOuNula(c, idFormaPagamento)},
            {u"formaBaixa"_s, chaveOuNula(c, idFormaPagamentoBaixa)},
            {u"ref"_s, textoOuNulo(c, cdReferencia)},
            {u"venc"_s, c.in(dtVencimento)},
            {u"pago"_s, c.in(dtPago)},
            {u"vl"_s, dinheiro(c, vlFatura)},
            {u"taxa"_s, dinheiro(c, vlFaturaTaxa)},
            {u"vlPago"_s, dinheiro(c, vlPago)},
            {u"prc"_s, c.isNull(prcDesconto) ? QVariant() : QVariant(c.in(prcDesconto).toDouble())},
            {u"aut"_s, texto(c, cdAutorizacaoMaquineta).isEmpty()
                               ? QVariant()
                               : QVariant(texto(c, cdAutorizacaoMaquineta).left(20))},
            {u"lojaLanca"_s, chaveOuNula(c, idLojaLanca)},
            {u"usuario"_s, chaveOuNula(c, pIdUsuario)},
            {u"lojaBaixa"_s, chaveOuNula(c, idLojaBaixa)},
            {u"acordo"_s, idAcordo > 0 ? QVariant(idAcordo) : QVariant()},
            {u"linha"_s, venda > 0 ? chaveOuNula(c, idVendaFormaPagamento) : QVariant()}};
    const bool servidor = c.conn.engine() == db::Engine::Postgres;
    if (!servidor && c.exec(venda > 0 ? sqlDonoVenda : sqlDonoDuplicata, v).rowCount() == 0)
        return -1;
    const db::ResultSet r = c.exec(!servidor   ? sqlInsereFatura
                                   : venda > 0 ? sqlInsereFaturaSeVenda
                                               : sqlInsereFaturaSeDuplicata,
                                   v);
    if (r.rowCount() == 0) return -1;
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(pIdFatura, id);
    return id;
}

namespace {

void SPItbgFatura(ProcContext& c) { c.setRetorno(InsereFatura(c, 0)); }

const QString sqlBaixaParcela =
        u"UPDATE tbgFatura SET idFormaPagamentoBaixa = :forma, dtPago = :dt, vlJuros = :juros, "
        "vlDesconto = :desc, vlPago = :pago, cdAutorizacaoMaquineta = :aut, idUsuario = :usuario, "
        "idLojaBaixa = :loja, idUnidadeBaixa = :unidade, cdNSUMaquineta = :nsu, dtRegistroBaixa = "
        "ivelo_now() "
        "WHERE idFatura = :id AND vlPago IS NULL AND flExcluida = 0"_s;
const QString sqlBaixaDaDispensa =
        u"UPDATE finFaturaDispensa SET dtBaixa = ivelo_now() WHERE idDispensa = :d AND idFatura = :f"_s;

const QString sqlRecebidoNoPagamento =
        u"SELECT vlRecebido FROM finPagamento WHERE idPagamento = :p"_s;
const QString sqlSomaDasParcelasDoPagamento = u"SELECT SUM(F.vlPago) FROM finPagamentoFatura L "
                                              u"INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
                                              "WHERE L.idPagamento = :p"_s;

// What payment `pagamento` received and has not yet settled instalments with.
Currency restoDoPagamento(ProcContext& c, qint64 pagamento) {
    const QVariant recebido = c.scalar(sqlRecebidoNoPagamento, {{u"p"_s, pagamento}});
    if (recebido.isNull()) Recusa(u"O pagamento %1 não existe."_s.arg(pagamento));
    return Currency::fromVariant(recebido) -
           Currency::fromVariant(c.scalar(sqlSomaDasParcelasDoPagamento, {{u"p"_s, pagamento}}));
}

// Posts one open instalment. The update itself only touches an instalment
// still open, so a second desk posting the same one is refused with an
// error (and its whole action rolled back), never paid twice. Posted
// without a method of its own as part of a multi-method payment
// (@idPagamento, written before), its discount is bounded by that payment's
// methods, and the payment must still hold what it pays.
void SPUtbgFatura(ProcContext& c) {
    const qint64 id = chave(c, pIdFatura);
    if (c.isNull(vlPago) || valor(c, vlPago) < Currency() || c.isNull(dtPago))
        Recusa(u"Baixa da parcela %1 sem valor ou data de pagamento."_s.arg(id));
    const qint64 pagamento = c.isNull(idFormaPagamentoBaixa) ? chave(c, idPagamento) : 0;
    if (pagamento > 0 && valor(c, vlPago) > restoDoPagamento(c, pagamento))
        Recusa(u"Baixa da parcela %1 recusada: o pagamento %2 não cobre o valor pago."_s.arg(id)
                       .arg(pagamento));
    const Parcela parcela = leParcela(c, id);
    const Dono dono = parcela.dono;
    const qint64 dispensa = confereValores(c, id, parcela);
    AtuaComo(c, c.inText(pLogin));
    const QString aut = texto(c, cdAutorizacaoMaquineta);
    const qint64 n =
            c.exec(sqlBaixaParcela,
                   {{u"id"_s, id},
                    {u"forma"_s, chaveOuNula(c, idFormaPagamentoBaixa)},
                    {u"dt"_s, c.in(dtPago)},
                    // Stored to the cent they were checked at, never with the
                    // caller's fractions of a cent.
                    {u"juros"_s,
                     valor(c, vlJuros) == Currency() ? QVariant() : centavos(c, vlJuros)},
                    {u"desc"_s,
                     valor(c, vlDesconto) == Currency() ? QVariant() : centavos(c, vlDesconto)},
                    {u"pago"_s, centavos(c, vlPago)},
                    {u"aut"_s, aut.isEmpty() ? QVariant() : QVariant(aut.left(20))},
                    {u"usuario"_s, chaveOuNula(c, pIdUsuario)},
                    {u"loja"_s, chaveOuNula(c, idLojaBaixa)},
                    {u"unidade"_s, chaveOuNula(c, idUnidadeBaixa)},
                    {u"nsu"_s,
                     texto(c, cdNSU).isEmpty() ? QVariant() : QVariant(texto(c, cdNSU).left(50))}})
                    .rowsAffected;
    if (n != 1)
        Recusa(u"A parcela %1 não está mais em aberto: já foi paga ou substituída por acordo. "
               "Nenhuma baixa foi feita."_s.arg(id));
    if (dispensa > 0) c.exec(sqlBaixaDaDispensa, {{u"d"_s, dispensa}, {u"f"_s, id}});
    AtualizaAcordos(c, dono.venda, dono.duplicata, chave(c, pIdUsuario));
    c.setRetorno(1);
}

const QString sqlInserePagamento = u"INSERT INTO finPagamento (idUsuario, vlRecebido, dtRegistro) "
                                   "VALUES (:u, :v, ivelo_now()) RETURNING idPagamento"_s;

// One payment received with several methods: its header...
void SPIfinPagamento(ProcContext& c) {
    if (valor(c, vlRecebido) <= Currency() || chave(c, pIdUsuario) <= 0)
        Recusa(u"Pagamento sem valor recebido ou sem usuário."_s);
    const qint64 id = c.exec(sqlInserePagamento,
                             {{u"u"_s, chave(c, pIdUsuario)}, {u"v"_s, dinheiro(c, vlRecebido)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idPagamento, id);
    c.setRetorno(id);
}

const QString sqlExistePagamento = u"SELECT 1 FROM finPagamento WHERE idPagamento = :id"_s;
const QString sqlExisteForma = u"SELECT 1 FROM finFormaPagamento WHERE idFormaPagamento = :id"_s;
const QString sqlInserePagamentoForma =
        u"INSERT INTO finPagamentoFormaPagamento (idPagamento, idFormaPagamento, vlPagamento, "
        "cdAutorizacao, cdNSU) VALUES (:p, :f, :v, :a, :n) RETURNING idPagamentoFormaPagamento"_s;

// ...the amount of each method...
void SPIfinPagamentoFormaPagamento(ProcContext& c) {
    const qint64 pagamento = chave(c, idPagamento);
    if (!existe(c, sqlExistePagamento, pagamento) ||
        !existe(c, sqlExisteForma, chave(c, idFormaPagamento)) ||
        valor(c, vlPagamento) <= Currency())
        Recusa(u"Forma de pagamento inválida para o pagamento %1."_s.arg(pagamento));
    const qint64 id = c.exec(sqlInserePagamentoForma, {{u"p"_s, pagamento},
                                                       {u"f"_s, chave(c, idFormaPagamento)},
                                                       {u"v"_s, dinheiro(c, vlPagamento)},
                                                       {u"a"_s, textoOuNulo(c, cdAutorizacao)},
                                                       {u"n"_s, textoOuNulo(c, cdNSU)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idPagamentoFormaPagamento, id);
    c.setRetorno(id);
}

const QString sqlBaixaDaParcela = u"SELECT vlPago, idFormaPagamentoBaixa, vlDesconto, dtPago "
                                  "FROM tbgFatura WHERE idFatura = :f"_s;
const QString sqlInserePagamentoFatura =
        u"INSERT INTO finPagamentoFatura (idPagamento, idFatura) VALUES (:p, :f) "
        "RETURNING idFaturaPagamento"_s;

// ...and each instalment it settled: posted already without a method of
// its own, with no more discount than the payment's own methods give on the
// day it was paid, and never more than the payment received.
void SPIfinPagamentoFatura(ProcContext& c) {
    const qint64 pagamento = chave(c, idPagamento);
    const qint64 fatura = chave(c, pIdFatura);
    const db::ResultSet f = c.exec(sqlBaixaDaParcela, {{u"f"_s, fatura}});
    const QVariant recebido = c.scalar(sqlRecebidoNoPagamento, {{u"p"_s, pagamento}});
    if (f.rowCount() == 0 || f.cell(0, 0).isNull() || !f.cell(0, 1).isNull() || recebido.isNull())
        Recusa(u"A parcela %1 não foi baixada para o pagamento %2."_s.arg(fatura).arg(pagamento));
    const Parcela p = leValoresDaParcela(c, fatura, QVariant(), pagamento);
    const Currency desconto = Currency::fromVariant(f.cell(0, 2));
    const Currency permitido = ::recebiveis::DescontoPermitido(
            ::recebiveis::EncargosNaData(p.vlFatura, p.dtVencimento, p.prcDesconto, p.taxaJuros,
                                         p.diasCarencia, dataHora(f.cell(0, 3))),
            p.vlFatura, {p.prcDescontoForma});
    if (desconto.roundedToCents() > permitido.roundedToCents())
        Recusa(u"A parcela %1 tem desconto de %2, acima do que as formas do pagamento %3 permitem (%4)."_s
                       .arg(fatura)
                       .arg(desconto.toPlainString())
                       .arg(pagamento)
                       .arg(permitido.toPlainString()));
    const qint64 id = c.exec(sqlInserePagamentoFatura, {{u"p"_s, pagamento}, {u"f"_s, fatura}})
                              .cell(0, 0)
                              .toLongLong();
    const Currency pago =
            Currency::fromVariant(c.scalar(sqlSomaDasParcelasDoPagamento, {{u"p"_s, pagamento}}));
    if (pago > Currency::fromVariant(recebido))
        Recusa(u"As parcelas somam mais do que o valor recebido no pagamento %1."_s.arg(pagamento));
    c.out(idFaturaPagamento, id);
    c.setRetorno(id);
}

const QString sqlMudaVencimento = u"UPDATE tbgFatura SET dtVencimento = :dt "
                                  "WHERE idFatura = :id AND vlPago IS NULL AND flExcluida = 0"_s;

// Moves the due date of an open instalment; 1 on success, -1 otherwise.
void SPUtbgFatura_Vencimento(ProcContext& c) {
    if (c.isNull(dtVencimento)) {
        c.setRetorno(-1);
        return;
    }
    AtuaComo(c, c.inText(pLogin));
    const qint64 n = c.exec(sqlMudaVencimento,
                            {{u"id"_s, chave(c, pIdFatura)}, {u"dt"_s, c.in(dtVencimento)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

const QString sqlAcordoVigente =
        u"SELECT MAX(A.idAcordo) FROM finAcordo A "
        "INNER JOIN finStatusAcordo S ON S.idStatusAcordo = A.idStatusAcordo "
        "WHERE S.flCancelado = 0 AND (A.idVenda = :v OR A.idDuplicata = :d)"_s;
const QString sqlExcluiParcela = u"UPDATE tbgFatura SET flExcluida = 1, idAcordoExclusao = :a "
                                 "WHERE idFatura = :id AND vlPago IS NULL AND flExcluida = 0"_s;

// Marks an open instalment as replaced by the sale's or duplicata's
// newest standing agreement (the one being saved); 1 or -1.
void prAlteraFaturaParaExcluida(ProcContext& c) {
    const qint64 id = chave(c, pIdFatura);
    const db::ResultSet f = c.exec(sqlDonoDaParcela, {{u"f"_s, id}});
    if (f.rowCount() == 0) {
        c.setRetorno(-1);
        return;
    }
    const QVariant acordo =
            c.scalar(sqlAcordoVigente, {{u"v"_s, f.cell(0, 0)}, {u"d"_s, f.cell(0, 1)}});
    AtuaComo(c, c.inText(pLogin));
    const qint64 n = c.exec(sqlExcluiParcela, {{u"id"_s, id}, {u"a"_s, acordo}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

} // namespace

void registerFinFatura() {
    db::ProcRegistry::add(u"SPItbgFatura"_s,
                          {pIdFatura, pIdVenda, pIdDuplicata, idFormaPagamento,
                           idFormaPagamentoBaixa, cdReferencia, dtVencimento, dtPago, vlFatura,
                           vlFaturaTaxa, vlPago, prcDesconto, cdAutorizacaoMaquineta, idLojaLanca,
                           pIdUsuario, idLojaBaixa, pLogin, idVendaFormaPagamento},
                          SPItbgFatura);
    db::ProcRegistry::add(u"SPUtbgFatura"_s,
                          {pIdFatura, idFormaPagamentoBaixa, dtPago, vlJuros, vlDesconto, vlPago,
                           cdAutorizacaoMaquineta, pIdUsuario, idLojaBaixa, pLogin, idUnidadeBaixa,
                           cdNSU, idPagamento},
                          SPUtbgFatura);
    db::ProcRegistry::add(u"SPIfinPagamento"_s, {idPagamento, pIdUsuario, vlRecebido},
                          SPIfinPagamento);
    db::ProcRegistry::add(u"SPIfinPagamentoFormaPagamento"_s,
                          {idPagamentoFormaPagamento, idPagamento, idFormaPagamento, vlPagamento,
                           cdAutorizacao, cdNSU},
                          SPIfinPagamentoFormaPagamento);
    db::ProcRegistry::add(u"SPIfinPagamentoFatura"_s, {idFaturaPagamento, idPagamento, pIdFatura},
                          SPIfinPagamentoFatura);
    db::ProcRegistry::add(u"SPUtbgFatura_Vencimento"_s, {pIdFatura, dtVencimento, pLogin},
                          SPUtbgFatura_Vencimento);
    db::ProcRegistry::add(u"prAlteraFaturaParaExcluida"_s, {pIdFatura, pLogin},
                          prAlteraFaturaParaExcluida);
}

} // namespace database
