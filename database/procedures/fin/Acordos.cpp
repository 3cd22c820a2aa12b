// Agreements: the record, the instalments it creates or takes over, its
// cancellation, and the refresh of what time changes (broken agreements,
// bands of instalments that fell due).
#include "DescontoAcordo.h"
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

const QString idVenda = u"@idVenda"_s;
const QString idDuplicata = u"@idDuplicata"_s;
const QString dtAcordo = u"@dtAcordo"_s;
const QString vlOriginal = u"@vlOriginal"_s;
const QString dsFaturas = u"@dsFaturas"_s;
const QString vlMulta = u"@vlMulta"_s;
const QString idUsuarioGrava = u"@idUsuarioGrava"_s;
const QString vlAcrescimo = u"@vlAcrescimo"_s;
const QString vlDesconto = u"@vlDesconto"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idFuncionario = u"@idFuncionario"_s;
const QString vlFatura = u"@vlFatura"_s;
const QString idFormaPagamento = u"@idFormaPagamento"_s;
const QString dtVencimentoQA = u"@dtVencimentoQA"_s;
const QString flVenda = u"@flVenda"_s;
const QString idUsuario = u"@idUsuario"_s;

const QString pIdAcordo = u"@idAcordo"_s;
const QString pIdFatura = u"@idFatura"_s;
const QString pLogin = u"@nmLoginConectado"_s;

QVariant dinheiroOuNulo(const ProcContext& c, const QString& p) {
    const Currency v = Currency::fromVariant(c.in(p));
    return v == Currency() ? QVariant() : v.toVariant();
}

const QString sqlStatusFinanceiroDoDono = u"SELECT idStatusFinanceiro FROM %1 WHERE %2 = :id"_s;
const QString sqlAlteraStatusFinanceiro = u"UPDATE %1 SET idStatusFinanceiro = :s WHERE %2 = :id"_s;
const QString sqlInsereHistoricoStatusFinanceiro =
        u"INSERT INTO finHistoricoStatusFinanceiro (idVenda, idDuplicata, idStatusAnterior, "
        "idStatusNovo, nmLoginConectado, dtAlteracao) VALUES (:v, :d, :a, :s, :l, ivelo_now())"_s;

// Sets the financial status of a sale or duplicata, with its history row.
void alteraStatusFinanceiro(ProcContext& c, bool venda, const QVariant& id, int status,
                            const QString& login) {
    const QString tabela = venda ? u"tbgVenda"_s : u"finDuplicata"_s;
    const QString chaveDono = venda ? u"idVenda"_s : u"idDuplicata"_s;
    const QVariant anterior =
            c.scalar(sqlStatusFinanceiroDoDono.arg(tabela, chaveDono), {{u"id"_s, id}});
    if (anterior.toInt() == status) return;
    c.exec(sqlAlteraStatusFinanceiro.arg(tabela, chaveDono), {{u"s"_s, status}, {u"id"_s, id}});
    c.exec(sqlInsereHistoricoStatusFinanceiro, {{u"v"_s, venda ? id : QVariant()},
                                                {u"d"_s, venda ? QVariant() : id},
                                                {u"a"_s, anterior},
                                                {u"s"_s, status},
                                                {u"l"_s, login.left(20)}});
}

struct Acordo {
    qint64 id = 0;
    QVariant venda;
    QVariant duplicata;
    int status = 0;
    bool cancelado = true;
};

const QString sqlLeAcordo =
        u"SELECT A.idAcordo, A.idVenda, A.idDuplicata, A.idStatusAcordo, S.flCancelado "
        "FROM finAcordo A INNER JOIN finStatusAcordo S ON S.idStatusAcordo = A.idStatusAcordo "
        "WHERE A.idAcordo = :a"_s;

Acordo leAcordo(ProcContext& c, qint64 id) {
    const db::ResultSet r = c.exec(sqlLeAcordo + c.dialect().forUpdate(), {{u"a"_s, id}});
    if (r.rowCount() == 0) return {};
    return {r.cell(0, 0).toLongLong(), r.cell(0, 1), r.cell(0, 2), r.cell(0, 3).toInt(),
            r.cell(0, 4).toInt() != 0};
}

// Value and interest today of the open instalments an agreement covers (a
// list of keys as text); each must be open and belong to the sale or
// duplicata, or the agreement is refused.
struct Devido {
    Currency original;
    Currency multa;
};

const QString sqlSomaParcelasAbertas =
        u"SELECT COUNT(*), SUM(vlFatura), SUM(vlMulta) FROM vwFaturaCarne "
        "WHERE idFatura IN %1 AND vlPago IS NULL AND flVenda = :tipo AND id = :dono"_s;

Devido devidoDasParcelas(ProcContext& c, bool venda, qint64 dono, const QString& param) {
    QList<qint64> chaves;
    for (const QString& parte : texto(c, param).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 k = parte.trimmed().toLongLong(&ok);
        if (!ok || k <= 0) Recusa(u"Lista de parcelas do acordo inválida."_s);
        if (!chaves.contains(k)) chaves << k;
    }
    if (chaves.isEmpty()) Recusa(u"O acordo não cobre nenhuma parcela em aberto."_s);
    const db::ResultSet r = c.exec(sqlSomaParcelasAbertas.arg(db::Dialect::inList(chaves)),
                                   {{u"tipo"_s, venda ? 1 : 0}, {u"dono"_s, dono}});
    if (r.cell(0, 0).toLongLong() != chaves.size())
        Recusa(u"Uma das parcelas do acordo não está em aberto ou não é desta %1."_s.arg(
                venda ? u"venda"_s : u"duplicata"_s));
    return {Currency::fromVariant(r.cell(0, 1)).roundedToCents(),
            Currency::fromVariant(r.cell(0, 2)).roundedToCents()};
}

// What is renegotiated is worked out here from the instalments the
// agreement covers: open ones of this sale or duplicata, their value
// and their interest by the ledger's rule today. The discount cap
// then applies to that total, never to one the client sent.
void verificaValores(ProcContext& c, bool ehVenda, qint64 dono) {
    const Devido devido = devidoDasParcelas(c, ehVenda, dono, dsFaturas);
    if (Currency::fromVariant(c.in(vlOriginal)).roundedToCents() != devido.original)
        Recusa(u"O valor original do acordo (%1) difere das parcelas em aberto que ele renegocia (%2)."_s
                       .arg(Currency::fromVariant(c.in(vlOriginal)).toPlainString(),
                            devido.original.toPlainString()));
    if (Currency::fromVariant(c.in(vlMulta)).roundedToCents() != devido.multa)
        Recusa(u"Os juros do acordo (%1) diferem dos juros das parcelas hoje (%2)."_s.arg(
                Currency::fromVariant(c.in(vlMulta)).toPlainString(),
                devido.multa.toPlainString()));
    const Currency total = devido.original + devido.multa;
    const qint64 usuario = chave(c, idUsuarioGrava);
    const Currency acrescimo = Currency::fromVariant(c.in(vlAcrescimo));
    if (const QString r = ::recebiveis::RecusaAcrescimoAcordo(
                acrescimo, devido.multa,
                acrescimo > Currency() &&
                        UsuarioPossuiOperacao(c, usuario, ::recebiveis::OpAcrescimoAcordo));
        !r.isEmpty())
        Recusa(r);
    const ::recebiveis::RecusaDesconto recusa = ::recebiveis::VerificaDescontoAcordo(
            Currency::fromVariant(c.in(vlDesconto)), total,
            [&c, usuario](int op) { return UsuarioPossuiOperacao(c, usuario, op); });
    if (!recusa.aceito()) Recusa(recusa.mensagem);
}

const QString sqlStatusAdimplenciaDoDono = u"SELECT idStatusAdimplencia FROM %1 WHERE %2 = :id"_s;
const QString sqlInsereAcordo =
        u"INSERT INTO finAcordo (idVenda, idDuplicata, idFuncionario, idUsuarioGrava, "
        "dtAcordo, dtRegistro, vlOriginal, vlMulta, vlDesconto, dsObservacao, "
        "idStatusAdimplencia, idStatusAcordo, vlAcrescimo) VALUES (:v, :d, :f, :u, :dt, "
        "ivelo_now(), :o, :m, :de, :obs, :b, 1, :ac) RETURNING idAcordo"_s;

// The agreement: standing (1) from the start; its sale or duplicata goes
// to financial status 2 and the agreement keeps the band it held then.
void SPIfinAcordo2(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 duplicata = chave(c, idDuplicata);
    const QVariant dt = c.in(dtAcordo);
    const QDate dia = dt.typeId() == QMetaType::QString
                              ? QDate::fromString(dt.toString().left(10), Qt::ISODate)
                              : dt.toDate();
    if ((venda > 0) == (duplicata > 0) || !dia.isValid() || c.isNull(vlOriginal)) {
        c.setRetorno(-1);
        return;
    }
    const bool ehVenda = venda > 0;
    const QString tabela = ehVenda ? u"tbgVenda"_s : u"finDuplicata"_s;
    const QString chaveDono = ehVenda ? u"idVenda"_s : u"idDuplicata"_s;
    const qint64 dono = ehVenda ? venda : duplicata;
    const db::ResultSet d =
            c.exec(sqlStatusAdimplenciaDoDono.arg(tabela, chaveDono) + c.dialect().forUpdate(),
                   {{u"id"_s, dono}});
    if (d.rowCount() == 0) {
        c.setRetorno(-1);
        return;
    }
    verificaValores(c, ehVenda, dono);
    const QString obs = texto(c, dsObservacao);
    const qint64 id = c.exec(sqlInsereAcordo,
                             {{u"v"_s, ehVenda ? QVariant(venda) : QVariant()},
                              {u"d"_s, ehVenda ? QVariant() : QVariant(duplicata)},
                              {u"f"_s, chaveOuNula(c, idFuncionario)},
                              {u"u"_s, chaveOuNula(c, idUsuarioGrava)},
                              {u"dt"_s, dia.startOfDay()},
                              {u"o"_s, Currency::fromVariant(c.in(vlOriginal)).toVariant()},
                              {u"m"_s, dinheiroOuNulo(c, vlMulta)},
                              {u"de"_s, dinheiroOuNulo(c, vlDesconto)},
                              {u"obs"_s, obs.isEmpty() ? QVariant() : QVariant(obs.left(250))},
                              {u"b"_s, d.cell(0, 0)},
                              {u"ac"_s, dinheiroOuNulo(c, vlAcrescimo)}})
                              .cell(0, 0)
                              .toLongLong();
    alteraStatusFinanceiro(c, ehVenda, dono, 2, c.inText(pLogin));
    c.out(pIdAcordo, id);
    c.setRetorno(id);
}

const QString sqlTotaisDoAcordo =
        u"SELECT A.vlOriginal, A.vlMulta, A.vlDesconto, (SELECT SUM(F.vlFatura) "
        "FROM finFaturaAcordo L INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
        "WHERE L.idAcordo = A.idAcordo AND L.flCriada = 1), A.vlAcrescimo "
        "FROM finAcordo A WHERE A.idAcordo = :a"_s;
const QString sqlFormaDesativada =
        u"SELECT flDesativada FROM finFormaPagamento WHERE idFormaPagamento = :f"_s;
const QString sqlLigaParcelaCriada =
        u"INSERT INTO finFaturaAcordo (idAcordo, idFatura, dtVencimentoQA, flCriada) "
        "VALUES (:a, :f, :qa, 1)"_s;

// A new instalment of a value agreement, linked to it.
void SPItbgFaturaAcordo2(ProcContext& c) {
    const Acordo a = leAcordo(c, chave(c, pIdAcordo));
    const bool mesmoDono = a.id > 0 && a.venda.toLongLong() == chave(c, idVenda) &&
                           a.duplicata.toLongLong() == chave(c, idDuplicata);
    if (!mesmoDono || a.cancelado) {
        c.setRetorno(-1);
        return;
    }
    // The new instalments never add up to more than the agreed total
    // (the discount already taken off), nor use a method no longer in use.
    const db::ResultSet soma = c.exec(sqlTotaisDoAcordo, {{u"a"_s, a.id}});
    const Currency acordado =
            Currency::fromVariant(soma.cell(0, 0)) + Currency::fromVariant(soma.cell(0, 1)) -
            Currency::fromVariant(soma.cell(0, 2)) + Currency::fromVariant(soma.cell(0, 4));
    if (Currency::fromVariant(soma.cell(0, 3)) + Currency::fromVariant(c.in(vlFatura)) > acordado)
        Recusa(u"As parcelas excedem o valor total do acordo!"_s);
    if (c.scalar(sqlFormaDesativada, {{u"f"_s, chave(c, idFormaPagamento)}}).toInt() != 0)
        Recusa(u"A forma de pagamento está desativada!"_s);
    const qint64 id = InsereFatura(c, a.id);
    if (id <= 0) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlLigaParcelaCriada, {{u"a"_s, a.id}, {u"f"_s, id}, {u"qa"_s, c.in(dtVencimentoQA)}});
    c.setRetorno(id);
}

const QString sqlLeParcelaAberta =
        u"SELECT idVenda, idDuplicata, dtVencimento, idAcordo "
        "FROM tbgFatura WHERE idFatura = :f AND vlPago IS NULL AND flExcluida = 0"_s;
const QString sqlLigaParcelaRenegociada =
        u"INSERT INTO finFaturaAcordo (idAcordo, idFatura, dtVencimentoQA, flCriada, "
        "dtVencimentoAnterior, idAcordoAnterior) VALUES (:a, :f, :qa, 0, :venc, :ant)"_s;
const QString sqlPoeParcelaNoAcordo = u"UPDATE tbgFatura SET idAcordo = :a WHERE idFatura = :f"_s;

// An open instalment of the same sale or duplicata taken over by an
// agreement (its due date is moved next); what it was is kept for a cancel.
void SPIfinFaturaAcordo2(ProcContext& c) {
    const Acordo a = leAcordo(c, chave(c, pIdAcordo));
    const db::ResultSet f = c.exec(sqlLeParcelaAberta, {{u"f"_s, chave(c, pIdFatura)}});
    if (a.id <= 0 || a.cancelado || f.rowCount() == 0 ||
        f.cell(0, 0).toLongLong() != a.venda.toLongLong() ||
        f.cell(0, 1).toLongLong() != a.duplicata.toLongLong()) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlLigaParcelaRenegociada, {{u"a"_s, a.id},
                                       {u"f"_s, chave(c, pIdFatura)},
                                       {u"qa"_s, c.in(dtVencimentoQA)},
                                       {u"venc"_s, f.cell(0, 2)},
                                       {u"ant"_s, f.cell(0, 3)}});
    c.exec(sqlPoeParcelaNoAcordo, {{u"a"_s, a.id}, {u"f"_s, chave(c, pIdFatura)}});
    c.setRetorno(1);
}

const QString sqlAcordoComParcelaPaga =
        u"SELECT 1 FROM finFaturaAcordo L INNER JOIN tbgFatura F "
        "ON F.idFatura = L.idFatura WHERE L.idAcordo = :a AND F.vlPago IS NOT NULL"_s;
const QString sqlExcluiParcelasCriadas =
        u"UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura IN (SELECT L.idFatura "
        "FROM finFaturaAcordo L WHERE L.idAcordo = :a AND L.flCriada = 1)"_s;
const QString sqlParcelasRenegociadas =
        u"SELECT idFatura, dtVencimentoAnterior, idAcordoAnterior "
        "FROM finFaturaAcordo WHERE idAcordo = :a AND flCriada = 0"_s;
const QString sqlDevolveParcela =
        u"UPDATE tbgFatura SET dtVencimento = COALESCE(:venc, dtVencimento), idAcordo = :ant "
        "WHERE idFatura = :f"_s;
const QString sqlRestauraParcelasExcluidas =
        u"UPDATE tbgFatura SET flExcluida = 0, idAcordoExclusao = NULL "
        "WHERE idAcordoExclusao = :a"_s;
const QString sqlCancelaAcordo =
        u"UPDATE finAcordo SET idStatusAcordo = 4, dtCancelamento = ivelo_now(), "
        "nmLoginCancelamento = :l WHERE idAcordo = :a"_s;
const QString sqlAcordoAtivoDoDono =
        u"SELECT 1 FROM finAcordo A INNER JOIN finStatusAcordo S "
        "ON S.idStatusAcordo = A.idStatusAcordo WHERE S.flCancelado = 0 AND A.%1 = :d"_s;
const QString sqlStatusFinanceiroAtual = u"SELECT idStatusFinanceiro FROM %1 WHERE %2 = :d"_s;

// Cancels an agreement none of whose instalments is paid: its own new
// instalments are excluded, the ones it took over get their due date and
// former agreement back, the ones it replaced are open again, and the sale
// or duplicata returns to status 1 when no standing agreement is left.
void prCancelaAcordo(ProcContext& c) {
    const Acordo a = leAcordo(c, chave(c, pIdAcordo));
    const bool venda = c.in(flVenda).toInt() == 1;
    if (a.id <= 0 || a.cancelado || venda != !a.venda.isNull()) {
        c.setRetorno(0);
        return;
    }
    const QVariant paga =
            c.scalar(sqlAcordoComParcelaPaga + db::Dialect::limit(1), {{u"a"_s, a.id}});
    if (!paga.isNull()) {
        c.setRetorno(0);
        return;
    }
    const QString login = c.inText(pLogin);
    AtuaComo(c, login);
    const std::initializer_list<std::pair<QString, QVariant>> acordo{{u"a"_s, a.id}};
    c.exec(sqlExcluiParcelasCriadas, acordo);
    const db::ResultSet assumidas = c.exec(sqlParcelasRenegociadas, acordo);
    for (int i = 0; i < assumidas.rowCount(); ++i)
        c.exec(sqlDevolveParcela, {{u"venc"_s, assumidas.cell(i, 1)},
                                   {u"ant"_s, assumidas.cell(i, 2)},
                                   {u"f"_s, assumidas.cell(i, 0)}});
    c.exec(sqlRestauraParcelasExcluidas, acordo);
    c.exec(sqlCancelaAcordo, {{u"a"_s, a.id}, {u"l"_s, login.left(20)}});
    const QVariant dono = venda ? a.venda : a.duplicata;
    const QVariant outro =
            c.scalar(sqlAcordoAtivoDoDono.arg(venda ? u"idVenda"_s : u"idDuplicata"_s) +
                             db::Dialect::limit(1),
                     {{u"d"_s, dono}});
    const QVariant status =
            c.scalar(sqlStatusFinanceiroAtual.arg(venda ? u"tbgVenda"_s : u"finDuplicata"_s,
                                                  venda ? u"idVenda"_s : u"idDuplicata"_s),
                     {{u"d"_s, dono}});
    if (outro.isNull() && status.toInt() == 2) alteraStatusFinanceiro(c, venda, dono, 1, login);
    c.setRetorno(1);
}

// What time changes without a write: agreements whose deadline passed
// with an instalment open are broken (type-14 event), and the bands of the
// sales and duplicatas whose instalments fell due. Run at every login.
void prAtualizaRecebiveis(ProcContext& c) {
    AtualizaAcordos(c, 0, 0, chave(c, idUsuario));
    AtualizaAdimplencia(c, true);
    c.setRetorno(1);
}

} // namespace

void registerFinAcordo() {
    db::ProcRegistry::add(u"SPIfinAcordo2"_s,
                          {pIdAcordo, idVenda, idDuplicata, idFuncionario, idUsuarioGrava, dtAcordo,
                           vlOriginal, vlMulta, vlDesconto, dsObservacao, u"@idStatusAdimplencia"_s,
                           dsFaturas, vlAcrescimo},
                          SPIfinAcordo2);
    db::ProcRegistry::add(u"SPItbgFaturaAcordo2"_s,
                          {pIdFatura, pIdAcordo, idVenda, idDuplicata, idFormaPagamento,
                           u"@idFormaPagamentoBaixa"_s, u"@cdReferencia"_s, u"@dtVencimento"_s,
                           u"@dtPago"_s, vlFatura, u"@vlFaturaTaxa"_s, u"@vlPago"_s,
                           u"@prcDesconto"_s, u"@cdAutorizacaoMaquineta"_s, u"@idLojaLanca"_s,
                           idUsuario, u"@idLojaBaixa"_s, pLogin, dtVencimentoQA},
                          SPItbgFaturaAcordo2);
    db::ProcRegistry::add(u"SPIfinFaturaAcordo2"_s, {pIdAcordo, pIdFatura, dtVencimentoQA},
                          SPIfinFaturaAcordo2);
    db::ProcRegistry::add(u"prCancelaAcordo"_s, {pIdAcordo, flVenda, pLogin}, prCancelaAcordo);
    db::ProcRegistry::add(u"prAtualizaRecebiveis"_s, {idUsuario, pLogin}, prAtualizaRecebiveis);
}

} // namespace database
