// Receivables controls: reversal of paid instalments, waivers with their
// reasons and decision, and collection areas with their stores. Every check
// that guards money or a right is made here, inside the caller's transaction.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Dialect.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

// The parameter names are shared by the handlers and registerFinControles, so a handler reads each
// value under the same spelling it was registered with.
const QString idVenda = u"@idVenda"_s;
const QString idDuplicata = u"@idDuplicata"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString dsEstorno = u"@dsEstorno"_s;
const QString idFatura = u"@idFatura"_s;
const QString nmMotivo = u"@nmMotivo"_s;
const QString dsMotivo = u"@dsMotivo"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idUsuarioSolicita = u"@idUsuarioSolicita"_s;
const QString idLoja = u"@idLoja"_s;
const QString cdDispensa = u"@cdDispensa"_s;
const QString idStatusDispensa = u"@idStatusDispensa"_s;
const QString idUsuarioAtende = u"@idUsuarioAtende"_s;
const QString nmArea = u"@nmArea"_s;
const QString idFuncionario = u"@idFuncionario"_s;
const QString flCallCenter = u"@flCallCenter"_s;
const QString idAreaCidade = u"@idAreaCidade"_s;

// Rights asked of UsuarioPossuiOperacao: the first lets a user reverse a sale whose coupon is
// issued, the second lets a user decide waiver requests.
constexpr int OpEstornoComCupom = 100000086;
constexpr int OpAtenderDispensa = 100000112;

const QString pLogin = u"@nmLoginConectado"_s;
// These four keys are outputs of the insert that creates the row and inputs of the procedures that
// later work on it; SPIfinEstorno2 sets @idEstorno, for example, and SPIfinFaturaEstorno2 reads
// it.
const QString pIdEstorno = u"@idEstorno"_s;
const QString pIdDispensa = u"@idDispensa"_s;
const QString pIdMotivo = u"@idMotivo"_s;
const QString pIdArea = u"@idArea"_s;

// Tells whether a query finds a row. The limit is appended to the text, so the SQL must end where
// a limit clause may follow. The queries select the constant 1 because a NULL in the first column
// would read as no row.
bool existe(ProcContext& c, const QString& sql,
            std::initializer_list<std::pair<QString, QVariant>> b) {
    return !c.scalar(sql + db::Dialect::limit(1), b).isNull();
}

const QString sqlExisteVenda = u"SELECT 1 FROM tbgVenda WHERE idVenda = :v"_s;
// Only a coupon row with status 1 demands the extra right; a sale with no coupon, or with coupons
// in another status, is reversed without it.
const QString sqlVendaComCupom =
        u"SELECT 1 FROM fisCupomFiscal WHERE idVenda = :v AND idStatusCupomFiscal = 1"_s;
const QString sqlExisteDuplicata = u"SELECT 1 FROM finDuplicata WHERE idDuplicata = :d"_s;
// The reversal's date comes from the database function, not from a parameter, and RETURNING hands
// back the new key in the same statement.
const QString sqlInsereEstorno =
        u"INSERT INTO finEstorno (idVenda, idDuplicata, dsEstorno, idUsuario, dtEstorno) "
        "VALUES (:v, :d, :ds, :u, ivelo_now()) RETURNING idEstorno"_s;

// ----------------------------------------------------------------- reversal

// The reversal header. A sale whose coupon was issued is reversed only by
// a holder of the coupon right; the justification has 20 characters at least.
void SPIfinEstorno2(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 duplicata = chave(c, idDuplicata);
    const qint64 usuario = chave(c, idUsuario);
    const QString ds = texto(c, dsEstorno);
    // Comparing the two tests for equality rejects both keys given and neither given: sale 10 with
    // duplicata 0 compares true with false and passes, while 0 with 0, or 10 with 5, returns -1.
    // The justification may have 20 to 350 characters, both ends included.
    if ((venda > 0) == (duplicata > 0) || usuario <= 0 || ds.size() < 20 || ds.size() > 350) {
        c.setRetorno(-1);
        return;
    }
    if (venda > 0) {
        if (!existe(c, sqlExisteVenda, {{u"v"_s, venda}})) {
            c.setRetorno(-1);
            return;
        }
        // The coupon is looked up first, so the right is queried only for a sale that has one. No
        // return follows the refusal: the insert below relies on Recusa not coming back. A
        // reversal of a duplicata never reaches this check.
        if (existe(c, sqlVendaComCupom, {{u"v"_s, venda}}) &&
            !UsuarioPossuiOperacao(c, usuario, OpEstornoComCupom))
            Recusa(u"Impossível estornar!\n\nO cupom para esta venda já foi emitido."_s);
    } else if (!existe(c, sqlExisteDuplicata, {{u"d"_s, duplicata}})) {
        c.setRetorno(-1);
        return;
    }
    // The key that was not given is stored as NULL, not 0, so a reversal header names exactly one
    // owner. SPIfinFaturaEstorno2 depends on that when it matches instalments.
    const qint64 id =
            c.exec(sqlInsereEstorno, {{u"v"_s, venda > 0 ? QVariant(venda) : QVariant()},
                                      {u"d"_s, duplicata > 0 ? QVariant(duplicata) : QVariant()},
                                      {u"ds"_s, ds},
                                      {u"u"_s, usuario}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(pIdEstorno, id);
    c.setRetorno(1);
}

const QString sqlLeEstorno = u"SELECT idVenda, idDuplicata FROM finEstorno WHERE idEstorno = :e"_s;
// Paid means vlPago is not NULL, so an instalment paid with zero counts as paid. The handler reads
// the columns by position, 0 to 6, so a change in their order must be carried into the comparison
// and the insert.
const QString sqlParcelaPaga =
        u"SELECT idVenda, idDuplicata, idUsuario, idLojaBaixa, dtPago, vlPago, "
        "idFormaPagamentoBaixa FROM tbgFatura WHERE idFatura = :f AND vlPago IS NOT NULL AND "
        "flExcluida = 0"_s;
const QString sqlInsereFaturaEstorno =
        u"INSERT INTO finFaturaEstorno (idEstorno, idFatura, nmLogin, idUsuarioBaixa, "
        "idLojaPaga, dtPagamento, vlPago, idFormaPagamentoBaixa) "
        "VALUES (:e, :f, :l, :u, :loja, :dt, :vl, :forma)"_s;
// Clears the whole posting, interest and discount included, so that nothing of the old payment
// remains on the open instalment. The condition on vlPago makes a second run touch no row, which
// the handler detects from the row count.
const QString sqlReabreParcela =
        u"UPDATE tbgFatura SET dtPago = NULL, vlPago = NULL, vlJuros = NULL, vlDesconto = NULL, "
        "idFormaPagamentoBaixa = NULL, cdAutorizacaoMaquineta = NULL, idLojaBaixa = NULL, "
        "idUnidadeBaixa = NULL, idPessoaBaixa = NULL, dtRegistroBaixa = NULL "
        "WHERE idFatura = :f AND vlPago IS NOT NULL"_s;
// The condition on dtPago leaves unpaid boletos of the same instalment untouched.
const QString sqlReabreBoleto =
        u"UPDATE finBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL, dtTarifa = NULL, "
        "vlTarifa = NULL, flPagoParcial = 0 WHERE idFatura = :f AND dtPago IS NOT NULL"_s;
const QString sqlReabreBoletoLegado =
        u"UPDATE braBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL "
        "WHERE idFatura = :f AND dtPago IS NOT NULL"_s;

// One reversed instalment: what its payment was is kept as the instalment
// holds it (who posted it, where, when, how much), and it is open again.
void SPIfinFaturaEstorno2(ProcContext& c) {
    const qint64 fatura = chave(c, idFatura);
    const db::ResultSet e = c.exec(sqlLeEstorno, {{u"e"_s, chave(c, pIdEstorno)}});
    // The instalment is read with the dialect's FOR UPDATE clause so that its payment stays put
    // between this read and the update that clears it. It must be read before that update, because
    // the history row is built from these values.
    const db::ResultSet f = c.exec(sqlParcelaPaga + c.dialect().forUpdate(), {{u"f"_s, fatura}});
    // Both keys must match the header, with NULL read as 0 on either side. A header for sale 10
    // holds (10, 0): an instalment of sale 10 without a duplicata passes, and one that also
    // carries duplicata 5 is refused. An unknown header, or an instalment that is unpaid or
    // flagged deleted, yields no row and gets the same message.
    if (e.rowCount() == 0 || f.rowCount() == 0 ||
        f.cell(0, 0).toLongLong() != e.cell(0, 0).toLongLong() ||
        f.cell(0, 1).toLongLong() != e.cell(0, 1).toLongLong())
        Recusa(u"A parcela %1 não está paga ou não é da venda ou duplicata estornada."_s.arg(
                fatura));
    const QString login = c.inText(pLogin).trimmed();
    // The acting login is set before the first write, so the statements that follow run under it.
    AtuaComo(c, login);
    // Everything about the payment comes from the row just read, not from the caller. Only the
    // login is the caller's, cut to 50 characters.
    c.exec(sqlInsereFaturaEstorno, {{u"e"_s, chave(c, pIdEstorno)},
                                    {u"f"_s, fatura},
                                    {u"l"_s, login.left(50)},
                                    {u"u"_s, f.cell(0, 2)},
                                    {u"loja"_s, f.cell(0, 3)},
                                    {u"dt"_s, f.cell(0, 4)},
                                    {u"vl"_s, f.cell(0, 5)},
                                    {u"forma"_s, f.cell(0, 6)}});
    // The update repeats the paid test, so exactly one row must change; any other count refuses
    // the reversal after the history row was already written, and the caller's transaction has to
    // undo that row.
    if (c.exec(sqlReabreParcela, {{u"f"_s, fatura}}).rowsAffected != 1)
        Recusa(u"A parcela %1 não está paga."_s.arg(fatura));
    // A boleto the bank paid is open again with its instalment: the
    // payment it recorded is what was reversed (the bank's occurrences
    // stay in the return files' history), and the instalment is then
    // posted and checked like any other.
    c.exec(sqlReabreBoleto, {{u"f"_s, fatura}});
    // Both boleto tables are tried for each instalment. Their row counts are not checked, since an
    // instalment paid without a boleto matches nothing in either one.
    c.exec(sqlReabreBoletoLegado, {{u"f"_s, fatura}});
    // Agreements are brought up to date last, when the instalment is already open. One of the two
    // keys is 0 here, because the header holds only a sale or only a duplicata.
    AtualizaAcordos(c, e.cell(0, 0).toLongLong(), e.cell(0, 1).toLongLong(), 0);
    c.setRetorno(1);
}

// ------------------------------------------------------------------ waivers

QVariant dono(const ProcContext& c, const QString& p) { return chaveOuNula(c, p); }

const QString sqlInsereMotivo = u"INSERT INTO finMotivoDispensa (nmMotivo, dsMotivo) "
                                "VALUES (:n, :d) RETURNING idMotivo"_s;

// Creates a waiver reason and returns its key both as the output parameter and as the return
// value. Texts over 50 or 250 characters give -1 before anything is written, so they are not cut
// silently.
void SPIfinMotivoDispensa(ProcContext& c) {
    const QString nm = c.inText(nmMotivo);
    const QString ds = c.inText(dsMotivo);
    if (nm.size() > 50 || ds.size() > 250) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereMotivo, {{u"n"_s, nm}, {u"d"_s, textoOuNulo(c, dsMotivo)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdMotivo, id);
    c.setRetorno(id);
}

const QString sqlAlteraMotivo = u"UPDATE finMotivoDispensa SET nmMotivo = :n, dsMotivo = :d "
                                "WHERE idMotivo = :id"_s;

// Rewrites a reason's name and description together. The length tests come first in the condition,
// so an overlong text never reaches the update; an unknown key changes no row and gives the same
// -1.
void SPUfinMotivoDispensa(ProcContext& c) {
    const QString nm = c.inText(nmMotivo);
    const QString ds = c.inText(dsMotivo);
    if (nm.size() > 50 || ds.size() > 250 ||
        c.exec(sqlAlteraMotivo,
               {{u"id"_s, chave(c, pIdMotivo)}, {u"n"_s, nm}, {u"d"_s, textoOuNulo(c, dsMotivo)}})
                        .rowsAffected != 1) {
        c.setRetorno(-1);
        return;
    }
    c.setRetorno(chave(c, pIdMotivo));
}

const QString sqlMotivoEmUso = u"SELECT 1 FROM finDispensa WHERE idMotivo = :m"_s;
const QString sqlExcluiMotivo = u"DELETE FROM finMotivoDispensa WHERE idMotivo = :id"_s;

// A reason some waiver cites stays.
void SPDfinMotivoDispensa(ProcContext& c) {
    const qint64 id = chave(c, pIdMotivo);
    // The use check precedes the delete, and both a reason in use and a key that does not exist
    // come back as -1, so the caller cannot tell them apart.
    if (existe(c, sqlMotivoEmUso, {{u"m"_s, id}})) {
        c.setRetorno(-1);
        return;
    }
    c.setRetorno(c.exec(sqlExcluiMotivo, {{u"id"_s, id}}).rowsAffected == 1 ? id : -1);
}

const QString sqlExisteMotivo = u"SELECT 1 FROM finMotivoDispensa WHERE idMotivo = :m"_s;
// Only the start of the statement: the dialect supplies the expression that draws the next
// sequence value.
const QString sqlProximoCodigo = u"SELECT "_s;
// A request is born with status 1, which the later queries treat as open; the caller has no say in
// its status or date.
const QString sqlInsereDispensa =
        u"INSERT INTO finDispensa (cdDispensa, dtDispensa, idVenda, idDuplicata, idMotivo, "
        "dsObservacao, idUsuarioSolicita, idLoja, idStatusDispensa) "
        "VALUES (:cd, ivelo_now(), :v, :d, :m, :ds, :u, :l, 1) "
        "RETURNING idDispensa"_s;

// A request: its number from SQ_cdDispensa, open, at the requester's store.
void SPIfinDispensa(ProcContext& c) {
    const QVariant venda = dono(c, idVenda);
    const QVariant duplicata = dono(c, idDuplicata);
    const QString ds = texto(c, dsObservacao);
    // Two nulls or two values fail the equality test, so a request belongs to either a sale or a
    // duplicata, never both. The instalment check in sqlParcelaDaDispensa builds on this.
    if (venda.isNull() == duplicata.isNull() || ds.size() > 300 ||
        chave(c, idUsuarioSolicita) <= 0 ||
        !existe(c, sqlExisteMotivo, {{u"m"_s, chave(c, pIdMotivo)}})) {
        c.setRetorno(-1);
        return;
    }
    // The number is drawn only after validation, so a request rejected with -1 uses none up.
    const qint64 cd =
            c.scalar(sqlProximoCodigo + c.dialect().nextValue(u"SQ_cdDispensa"_s)).toLongLong();
    // An empty note is stored as NULL. The return value is the row's key, while the request's
    // number goes out separately in @cdDispensa.
    const qint64 id =
            c.exec(sqlInsereDispensa, {{u"cd"_s, cd},
                                       {u"v"_s, venda},
                                       {u"d"_s, duplicata},
                                       {u"m"_s, chave(c, pIdMotivo)},
                                       {u"ds"_s, ds.isEmpty() ? QVariant() : QVariant(ds)},
                                       {u"u"_s, chave(c, idUsuarioSolicita)},
                                       {u"l"_s, chaveOuNula(c, idLoja)}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(pIdDispensa, id);
    c.out(cdDispensa, cd);
    c.setRetorno(id);
}

// Status 1 is open and 2 is rejected; a request with the remaining decision, 3, is kept.
const QString sqlDispensaRemovivel =
        u"SELECT 1 FROM finDispensa WHERE idDispensa = :d AND idStatusDispensa IN (1, 2)"_s;
const QString sqlExcluiParcelasDaDispensa =
        u"DELETE FROM finFaturaDispensa WHERE idDispensa = :d"_s;
const QString sqlExcluiDispensa = u"DELETE FROM finDispensa WHERE idDispensa = :d"_s;

// Only open or rejected requests are deleted, with their links.
void SPDfinDispensa(ProcContext& c) {
    const qint64 id = chave(c, pIdDispensa);
    if (!existe(c, sqlDispensaRemovivel, {{u"d"_s, id}})) {
        c.setRetorno(-1);
        return;
    }
    // The links go before the request they point to, so no link is left without its request.
    c.exec(sqlExcluiParcelasDaDispensa, {{u"d"_s, id}});
    c.exec(sqlExcluiDispensa, {{u"d"_s, id}});
    c.setRetorno(id);
}

const QString sqlDispensaAberta =
        u"SELECT 1 FROM finDispensa WHERE idDispensa = :d AND idStatusDispensa = 1"_s;

// Unlinks all instalments of an open request but keeps the request, so that SPIfinFaturaDispensa
// can link others. A decided or unknown request gives -1; an open one without links still gives 1.
void SPdfinFaturaDispensa(ProcContext& c) {
    const qint64 id = chave(c, pIdDispensa);
    if (!existe(c, sqlDispensaAberta, {{u"d"_s, id}})) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiParcelasDaDispensa, {{u"d"_s, id}});
    c.setRetorno(1);
}

// One query checks the whole rule: open request, same owner, instalment unpaid and not deleted.
// The OR is sound because NULL equals nothing in SQL: a request for sale 7 has a NULL duplicata,
// so an instalment of duplicata 7 does not match through that side.
const QString sqlParcelaDaDispensa =
        u"SELECT 1 FROM finDispensa D INNER JOIN tbgFatura F "
        "ON F.idFatura = :f AND (F.idVenda = D.idVenda OR F.idDuplicata = D.idDuplicata) "
        "WHERE D.idDispensa = :d AND D.idStatusDispensa = 1 AND F.vlPago IS NULL AND "
        "F.flExcluida = 0"_s;
const QString sqlInsereParcelaDaDispensa = u"INSERT INTO finFaturaDispensa (idDispensa, "
                                           "idFatura) VALUES (:d, :f)"_s;

// An open instalment of the request's own sale or duplicata.
void SPIfinFaturaDispensa(ProcContext& c) {
    const qint64 id = chave(c, pIdDispensa);
    const qint64 fatura = chave(c, idFatura);
    if (!existe(c, sqlParcelaDaDispensa, {{u"d"_s, id}, {u"f"_s, fatura}})) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlInsereParcelaDaDispensa, {{u"d"_s, id}, {u"f"_s, fatura}});
    c.setRetorno(1);
}

const QString sqlSolicitanteDaDispensa =
        u"SELECT idUsuarioSolicita FROM finDispensa WHERE idDispensa = :d"_s;
// The status test sits in the update itself, so of two decisions on the same request only the
// first changes a row.
const QString sqlAtendeDispensa =
        u"UPDATE finDispensa SET idStatusDispensa = :s, idUsuarioAtende = :u, dtAtendimento = "
        "ivelo_now() WHERE idDispensa = :d AND idStatusDispensa = 1"_s;

// The decision: an open request, by a holder of the decision right who
// is not its requester.
void SPUfinDispensaAtender(ProcContext& c) {
    const qint64 id = chave(c, pIdDispensa);
    const int status = c.in(idStatusDispensa).toInt();
    const qint64 atende = chave(c, idUsuarioAtende);
    // A decision can only be 2 or 3; status 1 would reopen nothing and is turned away with -1, as
    // is a missing user.
    if ((status != 2 && status != 3) || atende <= 0) {
        c.setRetorno(-1);
        return;
    }
    if (!UsuarioPossuiOperacao(c, atende, OpAtenderDispensa))
        Recusa(u"Você não pode atender dispensas!"_s);
    // An unknown request gives a null requester, which reads as 0 and cannot equal a positive user
    // key. It therefore passes this test and is refused by the row count of the update below.
    const QVariant solicitante = c.scalar(sqlSolicitanteDaDispensa, {{u"d"_s, id}});
    if (solicitante.toLongLong() == atende)
        Recusa(u"O solicitante não pode atender a própria dispensa!"_s);
    if (c.exec(sqlAtendeDispensa, {{u"d"_s, id}, {u"s"_s, status}, {u"u"_s, atende}})
                .rowsAffected != 1)
        Recusa(u"Só é possivel atender dispensas em aberto!"_s);
    c.setRetorno(1);
}

const QString sqlInsereArea =
        u"INSERT INTO finArea (nmArea, idFuncionario, idUsuario, flCallCenter) "
        "VALUES (:n, :f, :u, :cc) RETURNING idArea"_s;

// -------------------------------------------------------------------- areas

void SPIfinArea(ProcContext& c) {
    // The name is put in capitals before it is measured, because that can lengthen it: one ß
    // becomes SS. The 100 character limit thus applies to the text that is stored.
    const QString nm = texto(c, nmArea).toUpper();
    if (nm.isEmpty() || nm.size() > 100) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereArea, {{u"n"_s, nm},
                                             {u"f"_s, chaveOuNula(c, idFuncionario)},
                                             {u"u"_s, chaveOuNula(c, idUsuario)},
                                             {u"cc"_s, flag(c, flCallCenter)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdArea, id);
    c.setRetorno(id);
}

const QString sqlAlteraArea =
        u"UPDATE finArea SET nmArea = :n, idFuncionario = :f, flCallCenter = :cc "
        "WHERE idArea = :id"_s;

// Changes an area under the same name rules as SPIfinArea. The user recorded at creation is not
// among the updated columns and stays as it was. An unknown key changes no row and gives -1.
void SPUfinArea(ProcContext& c) {
    const QString nm = texto(c, nmArea).toUpper();
    if (nm.isEmpty() || nm.size() > 100 ||
        c.exec(sqlAlteraArea, {{u"id"_s, chave(c, pIdArea)},
                               {u"n"_s, nm},
                               {u"f"_s, chaveOuNula(c, idFuncionario)},
                               {u"cc"_s, flag(c, flCallCenter)}})
                        .rowsAffected != 1) {
        c.setRetorno(-1);
        return;
    }
    c.setRetorno(chave(c, pIdArea));
}

const QString sqlExcluiCidadesDaArea = u"DELETE FROM finAreaCidade WHERE idArea = :a"_s;
const QString sqlExcluiArea = u"DELETE FROM finArea WHERE idArea = :a"_s;

// Deletes an area after its stores, so no store row is left pointing to a missing area. The return
// value depends on the area alone: its key if one was deleted, otherwise -1.
void SPDfinArea(ProcContext& c) {
    const qint64 id = chave(c, pIdArea);
    c.exec(sqlExcluiCidadesDaArea, {{u"a"_s, id}});
    c.setRetorno(c.exec(sqlExcluiArea, {{u"a"_s, id}}).rowsAffected == 1 ? id : -1);
}

// Empties an area of its stores and keeps the area. It returns 1 even when there was nothing to
// remove.
void SPDfinAreaCidade(ProcContext& c) {
    c.exec(sqlExcluiCidadesDaArea, {{u"a"_s, chave(c, pIdArea)}});
    c.setRetorno(1);
}

const QString sqlExisteArea = u"SELECT 1 FROM finArea WHERE idArea = :a"_s;
const QString sqlExisteLoja = u"SELECT 1 FROM tbgLoja WHERE idLoja = :l"_s;
// The city is looked up by the insert itself, so the caller cannot supply one that differs from
// the store's. The lookup gives NULL if vwLoja has no row for the store. The placeholders :l and
// :l2 must both be bound to the same store.
const QString sqlInsereAreaCidade =
        u"INSERT INTO finAreaCidade (idArea, idLoja, idCidade) "
        "VALUES (:a, :l, (SELECT idCidade FROM vwLoja WHERE idLoja = :l2)) "
        "RETURNING idAreaCidade"_s;

// A store of an area, with the city of the store's address: the city is
// what the collection report groups an area's customers by.
void SPIfinAreaCidade2(ProcContext& c) {
    const qint64 area = chave(c, pIdArea);
    const qint64 loja = chave(c, idLoja);
    // Area and store are both checked before the insert, so an unknown key comes back as -1.
    if (!existe(c, sqlExisteArea, {{u"a"_s, area}}) ||
        !existe(c, sqlExisteLoja, {{u"l"_s, loja}})) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereAreaCidade, {{u"a"_s, area}, {u"l"_s, loja}, {u"l2"_s, loja}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idAreaCidade, id);
    c.setRetorno(id);
}

} // namespace

// Ties each procedure name to its parameter list and handler. The lists name outputs along with
// inputs: @idEstorno is set by SPIfinEstorno2 but read by SPIfinFaturaEstorno2.
void registerFinControles() {
    db::ProcRegistry::add(u"SPIfinEstorno2"_s,
                          {pIdEstorno, idVenda, idDuplicata, dsEstorno, idUsuario}, SPIfinEstorno2);
    db::ProcRegistry::add(u"SPIfinFaturaEstorno2"_s,
                          {pIdEstorno, idFatura, pLogin, u"@idUsuarioBaixa"_s, u"@idLojaPaga"_s,
                           u"@dtPagamento"_s},
                          SPIfinFaturaEstorno2);
    db::ProcRegistry::add(u"SPIfinMotivoDispensa"_s, {pIdMotivo, nmMotivo, dsMotivo},
                          SPIfinMotivoDispensa);
    db::ProcRegistry::add(u"SPUfinMotivoDispensa"_s, {pIdMotivo, nmMotivo, dsMotivo},
                          SPUfinMotivoDispensa);
    db::ProcRegistry::add(u"SPDfinMotivoDispensa"_s, {pIdMotivo}, SPDfinMotivoDispensa);
    db::ProcRegistry::add(u"SPIfinDispensa"_s,
                          {pIdDispensa, cdDispensa, dsObservacao, idVenda, idDuplicata, pIdMotivo,
                           idUsuarioSolicita, idLoja},
                          SPIfinDispensa);
    db::ProcRegistry::add(u"SPDfinDispensa"_s, {pIdDispensa}, SPDfinDispensa);
    db::ProcRegistry::add(u"SPdfinFaturaDispensa"_s, {pIdDispensa}, SPdfinFaturaDispensa);
    db::ProcRegistry::add(u"SPIfinFaturaDispensa"_s, {pIdDispensa, idFatura}, SPIfinFaturaDispensa);
    db::ProcRegistry::add(u"SPUfinDispensaAtender"_s,
                          {pIdDispensa, idStatusDispensa, idUsuarioAtende}, SPUfinDispensaAtender);
    // The area's editable values are listed once for insert and update; only the insert adds
    // @idUsuario, since the update does not write it.
    const QStringList valores{nmArea, idFuncionario, flCallCenter};
    db::ProcRegistry::add(u"SPIfinArea"_s, QStringList{pIdArea} + valores + QStringList{idUsuario},
                          SPIfinArea);
    db::ProcRegistry::add(u"SPUfinArea"_s, QStringList{pIdArea} + valores, SPUfinArea);
    db::ProcRegistry::add(u"SPDfinArea"_s, {pIdArea}, SPDfinArea);
    db::ProcRegistry::add(u"SPDfinAreaCidade"_s, {pIdArea}, SPDfinAreaCidade);
    db::ProcRegistry::add(u"SPIfinAreaCidade2"_s, {idAreaCidade, pIdArea, idLoja},
                          SPIfinAreaCidade2);
}

} // namespace database
