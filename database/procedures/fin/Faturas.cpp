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

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

const QString pIdFatura = QStringLiteral("@idFatura");
const QString pIdVenda = QStringLiteral("@idVenda");
const QString pIdDuplicata = QStringLiteral("@idDuplicata");
const QString pLogin = QStringLiteral("@nmLoginConectado");
const QString pIdUsuario = QStringLiteral("@idUsuario");

// Money as bound: Null stays Null.
QVariant dinheiro(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

Currency valor(const ProcContext& c, const QString& p) { return Currency::fromVariant(c.in(p)); }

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
// itself, a boleto the bank paid, the waiver requests it is in, and the
// discount of the method it is posted with (the largest of all when several
// methods pay it).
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
    qint64 dispensaAberta = 0;      // code of an open request holding it
    qint64 dispensaAutorizada = 0;  // an authorised request whose settlement is still to be made
    Currency prcDescontoForma;
};

Parcela leParcela(ProcContext& c, qint64 idFatura) {
    const QVariant forma = chaveOuNula(c, QStringLiteral("@idFormaPagamentoBaixa"));
    db::Params p;
    p.ParamByName(QStringLiteral("f")).Value = idFatura;
    QString descontoForma = QStringLiteral("(SELECT MAX(prcDesconto) FROM finFormaPagamento)");
    if (!forma.isNull()) {
        descontoForma = QStringLiteral("(SELECT prcDesconto FROM finFormaPagamento WHERE idFormaPagamento = :forma)");
        p.ParamByName(QStringLiteral("forma")).Value = forma;
    }
    const QString sql = QStringLiteral(
        "SELECT F.idVenda, F.idDuplicata, F.vlFatura, F.dtVencimento, F.prcDesconto, E.vlJuros, E.qtDiasJuros, F.idFormaPagamento, "
        "FP.flBaixaAutomatica, %1, "
        "(SELECT MIN(D.cdDispensa) FROM finFaturaDispensa L INNER JOIN finDispensa D ON D.idDispensa = L.idDispensa "
        " WHERE L.idFatura = F.idFatura AND D.idStatusDispensa = 1), "
        "(SELECT MIN(L.idDispensa) FROM finFaturaDispensa L INNER JOIN finDispensa D ON D.idDispensa = L.idDispensa "
        " WHERE L.idFatura = F.idFatura AND D.idStatusDispensa = 3 AND L.dtBaixa IS NULL) "
        "FROM tbgFatura F "
        "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "
        "LEFT JOIN vwParametroLoja E ON E.idLoja = COALESCE(V.idLoja, D.idLoja) "
        "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
        "WHERE F.idFatura = :f").arg(descontoForma);
    const auto le = [&] {
        const db::ResultSet r = c.conn.execute(sql, p);
        if (r.rowCount() == 0) Recusa(QStringLiteral("Parcela %1 não encontrada.").arg(idFatura));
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
        // The latest payment a bank return recorded for a boleto of the
        // instalment (a reversal of the posting clears it).
        const db::ResultSet b = c.exec(
            QStringLiteral("SELECT dtPago, vlLiquido FROM (SELECT dtPago, vlLiquido FROM finBoleto WHERE idFatura = :f AND dtPago IS NOT NULL "
                           "UNION ALL SELECT dtPago, vlLiquido FROM braBoleto WHERE idFatura = :f2 AND dtPago IS NOT NULL) X "
                           "ORDER BY dtPago DESC") + db::Dialect::limit(1),
            {{QStringLiteral("f"), idFatura}, {QStringLiteral("f2"), idFatura}});
        if (b.rowCount() > 0) out.boleto = BoletoPago{true, dataHora(b.cell(0, 0)), Currency::fromVariant(b.cell(0, 1))};
        return out;
    };
    // An engine without row locks holds the whole database for the writing
    // transaction already: nothing can change between reading and posting.
    if (c.dialect().forUpdate().isEmpty()) return le();
    // Otherwise the owner is locked first and the values read after the lock,
    // so a change committed by whoever held it is what gets checked.
    const db::ResultSet r = c.exec(QStringLiteral("SELECT idVenda, idDuplicata FROM tbgFatura WHERE idFatura = :f"),
                                   {{QStringLiteral("f"), idFatura}});
    if (r.rowCount() == 0) Recusa(QStringLiteral("Parcela %1 não encontrada.").arg(idFatura));
    const Dono d{r.cell(0, 0).toLongLong(), r.cell(0, 1).toLongLong()};
    if (d.venda > 0)
        c.exec(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") + c.dialect().forUpdate(), {{QStringLiteral("v"), d.venda}});
    else if (d.duplicata > 0)
        c.exec(QStringLiteral("SELECT idDuplicata FROM finDuplicata WHERE idDuplicata = :d") + c.dialect().forUpdate(),
               {{QStringLiteral("d"), d.duplicata}});
    return le();
}

bool existe(ProcContext& c, const QString& sql, qint64 id) {
    return !c.scalar(sql, {{QStringLiteral("id"), id}}).isNull();
}

QString dia(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The login a posting is made under, as a user key (0 when unknown).
qint64 usuarioDoLogin(ProcContext& c) {
    return c.scalar(QStringLiteral("SELECT idPessoa FROM segUsuario WHERE nmLogin = :l"), {{QStringLiteral("l"), c.inText(pLogin).trimmed()}})
        .toLongLong();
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
    const Currency juros = valor(c, QStringLiteral("@vlJuros"));
    const Currency desconto = valor(c, QStringLiteral("@vlDesconto"));
    const Currency pago = valor(c, QStringLiteral("@vlPago"));
    const qint64 forma = chave(c, QStringLiteral("@idFormaPagamentoBaixa"));
    const QDateTime quando = dataHora(c.in(QStringLiteral("@dtPago")));
    const QString recusada = QStringLiteral("Baixa da parcela %1 recusada: ").arg(idFatura);
    if (juros < Currency() || desconto < Currency()) Recusa(recusada + QStringLiteral("juros e desconto não podem ser negativos."));
    if (!quando.isValid()) Recusa(recusada + QStringLiteral("data de pagamento inválida."));

    if (f.boleto.existe) {
        if (forma != FormaPagamentoBoleto || pago.roundedToCents() != f.boleto.vlLiquido.roundedToCents() ||
            quando.date() != f.boleto.dtPago.date() || juros != Currency() || desconto != Currency())
            Recusa(recusada + QStringLiteral("o boleto desta parcela foi pago no banco (%1 em %2); ela só é baixada com esse pagamento. "
                                             "Se o pagamento do banco não vale, estorne-o antes.")
                                  .arg(f.boleto.vlLiquido.toPlainString(), dia(f.boleto.dtPago)));
        return 0;
    }
    const QDateTime agora = dataHora(c.scalar(QStringLiteral("SELECT ivelo_now()")));
    if (pago == Currency() && juros == Currency() && desconto == Currency()) {
        if (f.dispensaAutorizada > 0 && quando.date() == agora.date()) return f.dispensaAutorizada;
        if (f.dispensaAberta > 0)
            Recusa(recusada + QStringLiteral("a parcela está na solicitação de dispensa nº %1, ainda em aberto; "
                                             "só uma dispensa autorizada a baixa sem pagamento.")
                                  .arg(f.dispensaAberta));
    }

    if (quando.date() != agora.date()) {
        const bool automatica = f.baixaAutomatica && forma == f.idFormaPagamento && quando.date() == f.dtVencimento.date() &&
                                pago.roundedToCents() == f.vlFatura.roundedToCents() && juros == Currency() && desconto == Currency();
        if (!automatica) {
            if (quando > agora)
                Recusa(recusada + QStringLiteral("a data do pagamento (%1) é posterior à data do servidor (%2).").arg(dia(quando), dia(agora)));
            if (!UsuarioPossuiOperacao(c, usuarioDoLogin(c), OpBaixaRetroativa))
                Recusa(recusada + QStringLiteral("a data do pagamento (%1) difere da data do servidor (%2); uma baixa retroativa exige a "
                                                 "operação %3.")
                                      .arg(dia(quando), dia(agora))
                                      .arg(OpBaixaRetroativa));
        }
    }

    const ::recebiveis::Encargos e =
        ::recebiveis::EncargosNaData(f.vlFatura, f.dtVencimento, f.prcDesconto, f.taxaJuros, f.diasCarencia, quando);
    if (juros.roundedToCents() != e.juros)
        Recusa(recusada + QStringLiteral("os juros informados (%1) diferem dos juros da parcela pela regra da loja em %2 (%3).")
                              .arg(juros.toPlainString(), dia(quando), e.juros.toPlainString()));
    Currency permitido = e.juros;
    if (!e.vencida) permitido = std::max(e.desconto, f.vlFatura.percent(f.prcDescontoForma));
    if (desconto.roundedToCents() > permitido.roundedToCents())
        Recusa(recusada + QStringLiteral("o desconto de %1 passa do permitido (%2).").arg(desconto.toPlainString(), permitido.toPlainString()));
    const Currency devido = f.vlFatura + juros - desconto;
    if (pago.roundedToCents() != devido.roundedToCents())
        Recusa(recusada + QStringLiteral("o valor pago (%1) difere de valor + juros - desconto (%2).")
                              .arg(pago.toPlainString(), devido.toPlainString()));
    return 0;
}

} // namespace

// Inserts one instalment of a sale or a duplicata (exactly one of them) and
// returns its key; -1 when the owner, the value or the due date is missing.
// `idAcordo` > 0 makes it an instalment created by that agreement.
qint64 InsereFatura(ProcContext& c, qint64 idAcordo) {
    const qint64 venda = chave(c, pIdVenda);
    const qint64 duplicata = chave(c, pIdDuplicata);
    if ((venda > 0) == (duplicata > 0)) return -1;
    if (c.isNull(QStringLiteral("@dtVencimento")) || valor(c, QStringLiteral("@vlFatura")) <= Currency()) return -1;
    if (texto(c, QStringLiteral("@cdReferencia")).size() > 7) return -1;
    // An instalment created already settled (a card or cash instalment of an
    // agreement, a method that settles by itself) is settled at its value on
    // a day given: never at less, which would be a posting no check saw.
    if (!c.isNull(QStringLiteral("@vlPago")) || !c.isNull(QStringLiteral("@dtPago"))) {
        if (c.isNull(QStringLiteral("@vlPago")) || c.isNull(QStringLiteral("@dtPago")) ||
            valor(c, QStringLiteral("@vlPago")).roundedToCents() != valor(c, QStringLiteral("@vlFatura")).roundedToCents())
            Recusa(QStringLiteral("Uma parcela criada já paga é paga pelo seu valor: o valor pago (%1) difere do valor da parcela (%2).")
                       .arg(valor(c, QStringLiteral("@vlPago")).toPlainString(), valor(c, QStringLiteral("@vlFatura")).toPlainString()));
    }
    // An instalment generated from a payment line carries that line's
    // early-payment percentage (the method's): the caller's is only compared.
    const QVariant linha = venda > 0 ? chaveOuNula(c, QStringLiteral("@idVendaFormaPagamento")) : QVariant();
    if (!linha.isNull()) {
        const db::ResultSet l = c.exec(QStringLiteral("SELECT prcDesconto FROM tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l AND idVenda = :v"),
                                       {{QStringLiteral("l"), linha}, {QStringLiteral("v"), venda}});
        if (l.rowCount() == 0) return -1;
        if (Currency::fromVariant(c.in(QStringLiteral("@prcDesconto"))) != Currency::fromVariant(l.cell(0, 0)))
            Recusa(QStringLiteral("O desconto da parcela (%1%) difere do desconto da forma de pagamento da venda (%2%).")
                       .arg(Currency::fromVariant(c.in(QStringLiteral("@prcDesconto"))).toPlainString(),
                            Currency::fromVariant(l.cell(0, 0)).toPlainString()));
    }
    AtuaComo(c, c.inText(pLogin));
    Valores v;
    v(QStringLiteral("venda"), venda > 0 ? QVariant(venda) : QVariant())
     (QStringLiteral("duplicata"), duplicata > 0 ? QVariant(duplicata) : QVariant())
     (QStringLiteral("forma"), chaveOuNula(c, QStringLiteral("@idFormaPagamento")))
     (QStringLiteral("formaBaixa"), chaveOuNula(c, QStringLiteral("@idFormaPagamentoBaixa")))
     (QStringLiteral("ref"), textoOuNulo(c, QStringLiteral("@cdReferencia")))
     (QStringLiteral("venc"), c.in(QStringLiteral("@dtVencimento")))
     (QStringLiteral("pago"), c.in(QStringLiteral("@dtPago")))
     (QStringLiteral("vl"), dinheiro(c, QStringLiteral("@vlFatura")))
     (QStringLiteral("taxa"), dinheiro(c, QStringLiteral("@vlFaturaTaxa")))
     (QStringLiteral("vlPago"), dinheiro(c, QStringLiteral("@vlPago")))
     (QStringLiteral("prc"), c.isNull(QStringLiteral("@prcDesconto")) ? QVariant() : QVariant(c.in(QStringLiteral("@prcDesconto")).toDouble()))
     (QStringLiteral("aut"), texto(c, QStringLiteral("@cdAutorizacaoMaquineta")).isEmpty() ? QVariant()
                                 : QVariant(texto(c, QStringLiteral("@cdAutorizacaoMaquineta")).left(20)))
     (QStringLiteral("lojaLanca"), chaveOuNula(c, QStringLiteral("@idLojaLanca")))
     (QStringLiteral("usuario"), chaveOuNula(c, pIdUsuario))
     (QStringLiteral("lojaBaixa"), chaveOuNula(c, QStringLiteral("@idLojaBaixa")))
     (QStringLiteral("acordo"), idAcordo > 0 ? QVariant(idAcordo) : QVariant())
     (QStringLiteral("linha"), venda > 0 ? chaveOuNula(c, QStringLiteral("@idVendaFormaPagamento")) : QVariant());
    // The owner must exist. On the server the insert itself asks, and writes
    // nothing when it does not: one round trip instead of two, and imports
    // write instalments by the thousand. The embedded engine asks first: an
    // insert from a select makes it keep a statement journal for every row.
    static const QString donoVenda = QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :venda");
    static const QString donoDuplicata = QStringLiteral("SELECT 1 FROM finDuplicata WHERE idDuplicata = :duplicata");
    static const QString colunas = QStringLiteral(
        "INSERT INTO tbgFatura (idVenda, idDuplicata, idFormaPagamento, idFormaPagamentoBaixa, cdReferencia, dtVencimento, dtPago, "
        "vlFatura, vlFaturaTaxa, vlPago, prcDesconto, cdAutorizacaoMaquineta, idLojaLanca, idUsuario, idLojaBaixa, idAcordo, "
        "flExcluida, dtRegistro, idVendaFormaPagamento) ");
    static const QString valores = QStringLiteral(
        ":venda, :duplicata, :forma, :formaBaixa, :ref, :venc, :pago, :vl, :taxa, :vlPago, :prc, :aut, :lojaLanca, :usuario, "
        ":lojaBaixa, :acordo, 0, ivelo_now(), :linha");
    static const QString insereSeVenda =
        colunas + QStringLiteral("SELECT ") + valores + QStringLiteral(" WHERE EXISTS (") + donoVenda + QStringLiteral(") RETURNING idFatura");
    static const QString insereSeDuplicata =
        colunas + QStringLiteral("SELECT ") + valores + QStringLiteral(" WHERE EXISTS (") + donoDuplicata + QStringLiteral(") RETURNING idFatura");
    static const QString insere = colunas + QStringLiteral("VALUES (") + valores + QStringLiteral(") RETURNING idFatura");
    const bool servidor = c.conn.engine() == db::Engine::Postgres;
    if (!servidor && c.conn.execute(venda > 0 ? donoVenda : donoDuplicata, v.params()).rowCount() == 0) return -1;
    const db::ResultSet r = c.conn.execute(!servidor ? insere : venda > 0 ? insereSeVenda : insereSeDuplicata, v.params());
    if (r.rowCount() == 0) return -1;
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(pIdFatura, id);
    return id;
}

void registerFinFatura() {
    const QStringList parametrosFatura{pIdFatura, pIdVenda, pIdDuplicata, QStringLiteral("@idFormaPagamento"),
                                       QStringLiteral("@idFormaPagamentoBaixa"), QStringLiteral("@cdReferencia"),
                                       QStringLiteral("@dtVencimento"), QStringLiteral("@dtPago"), QStringLiteral("@vlFatura"),
                                       QStringLiteral("@vlFaturaTaxa"), QStringLiteral("@vlPago"), QStringLiteral("@prcDesconto"),
                                       QStringLiteral("@cdAutorizacaoMaquineta"), QStringLiteral("@idLojaLanca"), pIdUsuario,
                                       QStringLiteral("@idLojaBaixa"), pLogin, QStringLiteral("@idVendaFormaPagamento")};
    db::ProcRegistry::add(QStringLiteral("SPItbgFatura"), parametrosFatura, [](ProcContext& c) { c.setRetorno(InsereFatura(c, 0)); });

    // Posts one open instalment. The update itself only touches an instalment
    // still open, so a second desk posting the same one is refused with an
    // error (and its whole action rolled back), never paid twice.
    db::ProcRegistry::add(QStringLiteral("SPUtbgFatura"),
        {pIdFatura, QStringLiteral("@idFormaPagamentoBaixa"), QStringLiteral("@dtPago"), QStringLiteral("@vlJuros"),
         QStringLiteral("@vlDesconto"), QStringLiteral("@vlPago"), QStringLiteral("@cdAutorizacaoMaquineta"), pIdUsuario,
         QStringLiteral("@idLojaBaixa"), pLogin, QStringLiteral("@idUnidadeBaixa"), QStringLiteral("@cdNSU")},
        [](ProcContext& c) {
            const qint64 id = chave(c, pIdFatura);
            if (c.isNull(QStringLiteral("@vlPago")) || valor(c, QStringLiteral("@vlPago")) < Currency() ||
                c.isNull(QStringLiteral("@dtPago")))
                Recusa(QStringLiteral("Baixa da parcela %1 sem valor ou data de pagamento.").arg(id));
            const Parcela parcela = leParcela(c, id);
            const Dono dono = parcela.dono;
            const qint64 dispensa = confereValores(c, id, parcela);
            AtuaComo(c, c.inText(pLogin));
            const QString aut = texto(c, QStringLiteral("@cdAutorizacaoMaquineta"));
            Valores v;
            v(QStringLiteral("id"), id)
             (QStringLiteral("forma"), chaveOuNula(c, QStringLiteral("@idFormaPagamentoBaixa")))
             (QStringLiteral("dt"), c.in(QStringLiteral("@dtPago")))
             (QStringLiteral("juros"), valor(c, QStringLiteral("@vlJuros")) == Currency() ? QVariant() : dinheiro(c, QStringLiteral("@vlJuros")))
             (QStringLiteral("desc"), valor(c, QStringLiteral("@vlDesconto")) == Currency() ? QVariant() : dinheiro(c, QStringLiteral("@vlDesconto")))
             (QStringLiteral("pago"), dinheiro(c, QStringLiteral("@vlPago")))
             (QStringLiteral("aut"), aut.isEmpty() ? QVariant() : QVariant(aut.left(20)))
             (QStringLiteral("usuario"), chaveOuNula(c, pIdUsuario))
             (QStringLiteral("loja"), chaveOuNula(c, QStringLiteral("@idLojaBaixa")))
             (QStringLiteral("unidade"), chaveOuNula(c, QStringLiteral("@idUnidadeBaixa")))
             (QStringLiteral("nsu"), texto(c, QStringLiteral("@cdNSU")).isEmpty() ? QVariant() : QVariant(texto(c, QStringLiteral("@cdNSU")).left(50)));
            const qint64 n = c.conn.ExecSQL(
                QStringLiteral("UPDATE tbgFatura SET idFormaPagamentoBaixa = :forma, dtPago = :dt, vlJuros = :juros, "
                               "vlDesconto = :desc, vlPago = :pago, cdAutorizacaoMaquineta = :aut, idUsuario = :usuario, "
                               "idLojaBaixa = :loja, idUnidadeBaixa = :unidade, cdNSUMaquineta = :nsu, dtRegistroBaixa = ivelo_now() "
                               "WHERE idFatura = :id AND vlPago IS NULL AND flExcluida = 0"),
                v.params());
            if (n != 1)
                Recusa(QStringLiteral("A parcela %1 não está mais em aberto: já foi paga ou substituída por acordo. "
                                      "Nenhuma baixa foi feita.").arg(id));
            if (dispensa > 0)
                c.exec(QStringLiteral("UPDATE finFaturaDispensa SET dtBaixa = ivelo_now() WHERE idDispensa = :d AND idFatura = :f"),
                       {{QStringLiteral("d"), dispensa}, {QStringLiteral("f"), id}});
            AtualizaAcordos(c, dono.venda, dono.duplicata, chave(c, pIdUsuario));
            c.setRetorno(1);
        });

    // One payment received with several methods: its header...
    db::ProcRegistry::add(QStringLiteral("SPIfinPagamento"),
        {QStringLiteral("@idPagamento"), pIdUsuario, QStringLiteral("@vlRecebido")},
        [](ProcContext& c) {
            if (valor(c, QStringLiteral("@vlRecebido")) <= Currency() || chave(c, pIdUsuario) <= 0)
                Recusa(QStringLiteral("Pagamento sem valor recebido ou sem usuário."));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finPagamento (idUsuario, vlRecebido, dtRegistro) "
                                                    "VALUES (:u, :v, ivelo_now()) RETURNING idPagamento"),
                                     {{QStringLiteral("u"), chave(c, pIdUsuario)},
                                      {QStringLiteral("v"), dinheiro(c, QStringLiteral("@vlRecebido"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idPagamento"), id);
            c.setRetorno(id);
        });

    // ...the amount of each method...
    db::ProcRegistry::add(QStringLiteral("SPIfinPagamentoFormaPagamento"),
        {QStringLiteral("@idPagamentoFormaPagamento"), QStringLiteral("@idPagamento"), QStringLiteral("@idFormaPagamento"),
         QStringLiteral("@vlPagamento"), QStringLiteral("@cdAutorizacao"), QStringLiteral("@cdNSU")},
        [](ProcContext& c) {
            const qint64 pagamento = chave(c, QStringLiteral("@idPagamento"));
            if (!existe(c, QStringLiteral("SELECT 1 FROM finPagamento WHERE idPagamento = :id"), pagamento) ||
                !existe(c, QStringLiteral("SELECT 1 FROM finFormaPagamento WHERE idFormaPagamento = :id"),
                        chave(c, QStringLiteral("@idFormaPagamento"))) ||
                valor(c, QStringLiteral("@vlPagamento")) <= Currency())
                Recusa(QStringLiteral("Forma de pagamento inválida para o pagamento %1.").arg(pagamento));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finPagamentoFormaPagamento (idPagamento, idFormaPagamento, "
                                                    "vlPagamento, cdAutorizacao, cdNSU) VALUES (:p, :f, :v, :a, :n) "
                                                    "RETURNING idPagamentoFormaPagamento"),
                                     {{QStringLiteral("p"), pagamento},
                                      {QStringLiteral("f"), chave(c, QStringLiteral("@idFormaPagamento"))},
                                      {QStringLiteral("v"), dinheiro(c, QStringLiteral("@vlPagamento"))},
                                      {QStringLiteral("a"), textoOuNulo(c, QStringLiteral("@cdAutorizacao"))},
                                      {QStringLiteral("n"), textoOuNulo(c, QStringLiteral("@cdNSU"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idPagamentoFormaPagamento"), id);
            c.setRetorno(id);
        });

    // ...and each instalment it settled: posted already without a method of
    // its own, and never more than the payment received.
    db::ProcRegistry::add(QStringLiteral("SPIfinPagamentoFatura"),
        {QStringLiteral("@idFaturaPagamento"), QStringLiteral("@idPagamento"), pIdFatura},
        [](ProcContext& c) {
            const qint64 pagamento = chave(c, QStringLiteral("@idPagamento"));
            const qint64 fatura = chave(c, pIdFatura);
            const db::ResultSet f = c.exec(QStringLiteral("SELECT vlPago, idFormaPagamentoBaixa FROM tbgFatura WHERE idFatura = :f"),
                                           {{QStringLiteral("f"), fatura}});
            const QVariant recebido = c.scalar(QStringLiteral("SELECT vlRecebido FROM finPagamento WHERE idPagamento = :p"),
                                               {{QStringLiteral("p"), pagamento}});
            if (f.rowCount() == 0 || f.cell(0, 0).isNull() || !f.cell(0, 1).isNull() || recebido.isNull())
                Recusa(QStringLiteral("A parcela %1 não foi baixada para o pagamento %2.").arg(fatura).arg(pagamento));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finPagamentoFatura (idPagamento, idFatura) VALUES (:p, :f) "
                                                    "RETURNING idFaturaPagamento"),
                                     {{QStringLiteral("p"), pagamento}, {QStringLiteral("f"), fatura}})
                                  .cell(0, 0)
                                  .toLongLong();
            const Currency pago = Currency::fromVariant(
                c.scalar(QStringLiteral("SELECT SUM(F.vlPago) FROM finPagamentoFatura L INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
                                        "WHERE L.idPagamento = :p"),
                         {{QStringLiteral("p"), pagamento}}));
            if (pago > Currency::fromVariant(recebido))
                Recusa(QStringLiteral("As parcelas somam mais do que o valor recebido no pagamento %1.").arg(pagamento));
            c.out(QStringLiteral("@idFaturaPagamento"), id);
            c.setRetorno(id);
        });

    // Moves the due date of an open instalment; 1 on success, -1 otherwise.
    db::ProcRegistry::add(QStringLiteral("SPUtbgFatura_Vencimento"), {pIdFatura, QStringLiteral("@dtVencimento"), pLogin},
        [](ProcContext& c) {
            if (c.isNull(QStringLiteral("@dtVencimento"))) {
                c.setRetorno(-1);
                return;
            }
            AtuaComo(c, c.inText(pLogin));
            db::Params p;
            p.ParamByName(QStringLiteral("id")).Value = chave(c, pIdFatura);
            p.ParamByName(QStringLiteral("dt")).Value = c.in(QStringLiteral("@dtVencimento"));
            const qint64 n = c.conn.ExecSQL(QStringLiteral("UPDATE tbgFatura SET dtVencimento = :dt "
                                                           "WHERE idFatura = :id AND vlPago IS NULL AND flExcluida = 0"),
                                            p);
            c.setRetorno(n == 1 ? 1 : -1);
        });

    // Marks an open instalment as replaced by the sale's or duplicata's
    // newest standing agreement (the one being saved); 1 or -1.
    db::ProcRegistry::add(QStringLiteral("prAlteraFaturaParaExcluida"), {pIdFatura, pLogin}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdFatura);
        const db::ResultSet f = c.exec(QStringLiteral("SELECT idVenda, idDuplicata FROM tbgFatura WHERE idFatura = :f"),
                                       {{QStringLiteral("f"), id}});
        if (f.rowCount() == 0) {
            c.setRetorno(-1);
            return;
        }
        const QVariant acordo = c.scalar(QStringLiteral("SELECT MAX(A.idAcordo) FROM finAcordo A "
                                                        "INNER JOIN finStatusAcordo S ON S.idStatusAcordo = A.idStatusAcordo "
                                                        "WHERE S.flCancelado = 0 AND (A.idVenda = :v OR A.idDuplicata = :d)"),
                                         {{QStringLiteral("v"), f.cell(0, 0)}, {QStringLiteral("d"), f.cell(0, 1)}});
        AtuaComo(c, c.inText(pLogin));
        db::Params p;
        p.ParamByName(QStringLiteral("id")).Value = id;
        p.ParamByName(QStringLiteral("a")).Value = acordo;
        const qint64 n = c.conn.ExecSQL(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1, idAcordoExclusao = :a "
                                                       "WHERE idFatura = :id AND vlPago IS NULL AND flExcluida = 0"),
                                        p);
        c.setRetorno(n == 1 ? 1 : -1);
    });
}

} // namespace database
