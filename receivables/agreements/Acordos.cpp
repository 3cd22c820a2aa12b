/*
 * Saves debt agreements for a sale or a duplicata through stored procedures. For an agreement by
 * value, SimulaAcordo spreads the entries into numbered parcels, ParcelaDoAcordo turns one into
 * the record to save, and GravaAcordoValor stores them and retires the replaced invoices;
 * GravaAcordoVencimento keeps the invoices and moves their due dates. Both insert the agreement
 * first, because the later rows are tied to its id, then record an event and commit last. Refusals
 * while saving leave through falha, while CancelaAcordo answers with a bool.
 */
#include "Acordos.h"
#include "platform/db/Parcelamento.h"
#include "receivables/ledger/Eventos.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "receivables/ledger/Carne.h"

namespace recebiveis {

namespace {

[[noreturn]] void falha(const QString& m) { throw db::DbError(db::ErrorKind::Constraint, m); }

// Sends a zero amount as NULL, so the procedures see no difference between zero and not informed.
QVariant nulo(Currency v) { return v == Currency() ? QVariant() : v.toVariant(); }

qint64 insereAcordo(db::Connection& conn, const AcordoNovo& a, const QList<qint64>& faturas) {
    // The two tests are equal when both keys are set or neither is, and both cases are refused: 10
    // and 0 pass, 0 and 0 do not, nor do 10 and 7.
    if ((a.idVenda > 0) == (a.idDuplicata > 0))
        falha(QStringLiteral("O acordo deve ser de uma venda ou de uma duplicata."));
    db::StoredProc sp(&conn, QStringLiteral("SPIfinAcordo2"));
    // Goes in as NULL and is read back after ExecProc() as the new agreement's id.
    sp.ParamByName(QStringLiteral("@idAcordo")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idVenda")).Value =
            a.idVenda > 0 ? QVariant(a.idVenda) : QVariant();
    sp.ParamByName(QStringLiteral("@idDuplicata")).Value =
            a.idDuplicata > 0 ? QVariant(a.idDuplicata) : QVariant();
    sp.ParamByName(QStringLiteral("@idFuncionario")).Value =
            a.idFuncionario > 0 ? QVariant(a.idFuncionario) : QVariant();
    sp.ParamByName(QStringLiteral("@idUsuarioGrava")).Value = a.idUsuarioGrava;
    sp.ParamByName(QStringLiteral("@dtAcordo")).Value =
            a.dtAcordo.toString(QStringLiteral("yyyy-MM-dd"));
    sp.ParamByName(QStringLiteral("@vlOriginal")).Value = a.vlOriginal.toVariant();
    sp.ParamByName(QStringLiteral("@vlMulta")).Value = nulo(a.vlMulta);
    sp.ParamByName(QStringLiteral("@vlDesconto")).Value = nulo(a.vlDesconto);
    sp.ParamByName(QStringLiteral("@dsObservacao")).Value =
            a.dsObservacao.trimmed().isEmpty() ? QVariant() : QVariant(a.dsObservacao.trimmed());
    sp.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value =
            a.idStatusAdimplencia > 0 ? QVariant(a.idStatusAdimplencia) : QVariant();
    QStringList chaves;
    for (qint64 f : faturas) chaves << QString::number(f);
    sp.ParamByName(QStringLiteral("@dsFaturas")).Value = chaves.join(QLatin1Char(','));
    sp.ParamByName(QStringLiteral("@vlAcrescimo")).Value = nulo(a.vlAcrescimo);
    sp.ExecProc();
    const qint64 id = sp.ParamByName(QStringLiteral("@idAcordo")).Value.toLongLong();
    if (sp.Chave() == 0 || id <= 0) falha(QStringLiteral("Ocorreu um Erro ao Gravar o Acordo!"));
    return id;
}

// Takes the duplicata whenever there is no sale, so it relies on insereAcordo having already
// refused an agreement with neither.
void evento(db::Connection& conn, const AcordoNovo& a) {
    if (a.idVenda > 0)
        RegistraEventoVenda(conn, a.idVenda, a.idUsuarioGrava, 1, TextoEventoAcordo);
    else
        RegistraEventoDuplicata(conn, a.idDuplicata, a.idUsuarioGrava, 1, TextoEventoAcordo);
}

// A due date of 30 January with 5 days gives 4 February, at the start of the day.
QDateTime prazoQuebra(const QDate& vencimento, int dias) {
    return vencimento.addDays(dias).startOfDay();
}

} // namespace

int DiasQuebraAcordo(db::Connection& conn) {
    const QVariant v = conn.scalar(
            QStringLiteral("SELECT vlInteger FROM tbgParametro WHERE idParametro = 53"));
    // toInt() would turn a null into 0 days and put the deadline on the due date itself, so a null
    // stops with an error.
    if (v.isNull())
        falha(QStringLiteral("Parâmetro 53 (dias para quebra de acordo) não configurado."));
    return v.toInt();
}

QList<ParcelaSimulada> SimulaAcordo(const QList<EntradaAcordo>& entradas) {
    int n = 0;
    for (const EntradaAcordo& e : entradas) n += e.qtForma;
    // At least two digits, more when the total needs them: entries of 1 and 3 parcels are numbered
    // 01/04 to 04/04, while a total of 120 starts at 001/120. The total is summed first because
    // every label carries it.
    const int largura = qMax(2, int(QString::number(n).size()));
    QList<ParcelaSimulada> out;
    for (int i = 0; i < entradas.size(); ++i) {
        const EntradaAcordo& e = entradas[i];
        for (const ParcelaPlanejada& p : PlanejaParcelas(e.vlForma, e.qtForma, e.dtVencimento)) {
            // Counts from the parcels already in `out`, so the numbering runs on from one entry to
            // the next instead of starting over.
            const int pos = int(out.size()) + 1;
            out << ParcelaSimulada{i,
                                   QStringLiteral("%1/%2")
                                           .arg(pos, largura, 10, QLatin1Char('0'))
                                           .arg(n, largura, 10, QLatin1Char('0')),
                                   p.dtVencimento, p.vlFatura};
        }
    }
    return out;
}

ParcelaAcordo ParcelaDoAcordo(const EntradaAcordo& e, const ParcelaSimulada& p,
                              qint64 idLojaLanca) {
    ParcelaAcordo r;
    r.idFormaPagamento = e.idFormaPagamento;
    r.cdReferencia = p.cdReferencia;
    r.dtVencimento = p.dtVencimento;
    r.vlFatura = p.vlFatura;
    r.idLojaLanca = idLojaLanca;
    if (e.vlTaxaMaquineta > 0)
        r.vlFaturaTaxa = db::LiquidoDaTaxa(p.vlFatura, Currency::fromDouble(e.vlTaxaMaquineta));
    // The first rule that fits wins. Type 2, or type 3 without a carnê, is settled in the form it
    // was entered with, even form 101; otherwise form 101 or 1 is settled as form 1. A type 3 with
    // carnê and form 101 thus gets idFormaPagamentoBaixa 1.
    if (e.idTipoVenda == 2 || (e.idTipoVenda == 3 && !e.flEmiteCarne)) {
        r.quitada = true;
        r.idFormaPagamentoBaixa = e.idFormaPagamento;
    } else if (e.idFormaPagamento == 101 || e.idFormaPagamento == 1) {
        r.quitada = true;
        r.idFormaPagamentoBaixa = 1;
    }
    return r;
}

qint64 GravaAcordoValor(db::Connection& conn, const AcordoNovo& a,
                        const QList<ParcelaAcordo>& novas, const QList<qint64>& substituidas) {
    Currency soma;
    for (const ParcelaAcordo& p : novas) soma += p.vlFatura;
    // The sum must match exactly, and is checked before the transaction opens: an original of 100
    // with a fine of 10, a discount of 5 and no surcharge needs parcels adding up to 105.
    if (soma != a.vlOriginal + a.vlMulta - a.vlDesconto + a.vlAcrescimo)
        falha(QStringLiteral("Verifique o valor restante!"));
    db::TransactionGuard tx(conn);
    const qint64 id = insereAcordo(conn, a, substituidas);
    for (const ParcelaAcordo& p : novas) {
        db::StoredProc sp(&conn, QStringLiteral("SPItbgFaturaAcordo2"));
        sp.ParamByName(QStringLiteral("@idFatura")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@idAcordo")).Value = id;
        sp.ParamByName(QStringLiteral("@idVenda")).Value =
                a.idVenda > 0 ? QVariant(a.idVenda) : QVariant();
        sp.ParamByName(QStringLiteral("@idDuplicata")).Value =
                a.idDuplicata > 0 ? QVariant(a.idDuplicata) : QVariant();
        sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = p.idFormaPagamento;
        sp.ParamByName(QStringLiteral("@cdReferencia")).Value = p.cdReferencia;
        sp.ParamByName(QStringLiteral("@dtVencimento")).Value = p.dtVencimento.startOfDay();
        sp.ParamByName(QStringLiteral("@vlFatura")).Value = p.vlFatura.toVariant();
        sp.ParamByName(QStringLiteral("@vlFaturaTaxa")).Value = nulo(p.vlFaturaTaxa);
        sp.ParamByName(QStringLiteral("@idLojaLanca")).Value = p.idLojaLanca;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = a.idUsuarioGrava;
        // A settled parcel is saved as paid in full on its due date; for the others these four
        // parameters are not set.
        if (p.quitada) {
            sp.ParamByName(QStringLiteral("@dtPago")).Value = p.dtVencimento.startOfDay();
            sp.ParamByName(QStringLiteral("@vlPago")).Value = p.vlFatura.toVariant();
            sp.ParamByName(QStringLiteral("@idLojaBaixa")).Value = p.idLojaLanca;
            sp.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value =
                    p.idFormaPagamentoBaixa;
        }
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = a.nmLogin;
        sp.ParamByName(QStringLiteral("@dtVencimentoQA")).Value =
                prazoQuebra(p.dtVencimento, a.diasQuebra);
        sp.ExecProc();
        if (sp.Chave() == 0) falha(QStringLiteral("Erro ao gravar as parcelas do acordo!"));
    }
    // The replaced invoices go out in the same transaction as the new parcels, so a refusal throws
    // before Commit() and neither half is committed alone.
    for (qint64 f : substituidas) {
        db::StoredProc sp(&conn, QStringLiteral("prAlteraFaturaParaExcluida"));
        sp.ParamByName(QStringLiteral("@idFatura")).Value = f;
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = a.nmLogin;
        sp.ExecProc();
        if (sp.Recusou()) falha(QStringLiteral("Erro ao excluir faturas!"));
    }
    evento(conn, a);
    tx.Commit();
    return id;
}

qint64 GravaAcordoVencimento(db::Connection& conn, const AcordoNovo& a,
                             const QList<QPair<qint64, QDate>>& novosVencimentos) {
    db::TransactionGuard tx(conn);
    QList<qint64> faturas;
    for (const auto& n : novosVencimentos) faturas << n.first;
    const qint64 id = insereAcordo(conn, a, faturas);
    // Each invoice is linked first and only then given its new date; the deadline is already
    // worked out from the new date, not the stored one. One refusal throws before Commit(), so the
    // agreement is not committed for the other invoices either.
    for (const auto& [fatura, vencimento] : novosVencimentos) {
        db::StoredProc link(&conn, QStringLiteral("SPIfinFaturaAcordo2"));
        link.ParamByName(QStringLiteral("@idAcordo")).Value = id;
        link.ParamByName(QStringLiteral("@idFatura")).Value = fatura;
        link.ParamByName(QStringLiteral("@dtVencimentoQA")).Value =
                prazoQuebra(vencimento, a.diasQuebra);
        link.ExecProc();
        if (!link.Sucesso())
            falha(QStringLiteral("A parcela %1 não pode entrar no acordo.").arg(fatura));
        db::StoredProc venc(&conn, QStringLiteral("SPUtbgFatura_Vencimento"));
        venc.ParamByName(QStringLiteral("@idFatura")).Value = fatura;
        venc.ParamByName(QStringLiteral("@dtVencimento")).Value = vencimento.startOfDay();
        venc.ParamByName(QStringLiteral("@nmLoginConectado")).Value = a.nmLogin;
        venc.ExecProc();
        if (!venc.Sucesso())
            falha(QStringLiteral("O vencimento da parcela %1 não foi alterado.").arg(fatura));
    }
    evento(conn, a);
    tx.Commit();
    return id;
}

// Runs one procedure, with no transaction opened here, and reports a refusal as false; the caller
// has to look at the result, since this function throws nothing of its own for it.
bool CancelaAcordo(db::Connection& conn, qint64 idAcordo, bool flVenda, const QString& nmLogin) {
    db::StoredProc sp(&conn, QStringLiteral("prCancelaAcordo"));
    sp.ParamByName(QStringLiteral("@idAcordo")).Value = idAcordo;
    sp.ParamByName(QStringLiteral("@flVenda")).Value = flVenda ? 1 : 0;
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = nmLogin;
    sp.ExecProc();
    return sp.Sucesso();
}

} // namespace recebiveis
