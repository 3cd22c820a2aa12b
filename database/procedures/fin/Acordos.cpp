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

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

const QString pIdAcordo = QStringLiteral("@idAcordo");
const QString pIdFatura = QStringLiteral("@idFatura");
const QString pLogin = QStringLiteral("@nmLoginConectado");

QVariant dinheiroOuNulo(const ProcContext& c, const QString& p) {
    const Currency v = Currency::fromVariant(c.in(p));
    return v == Currency() ? QVariant() : v.toVariant();
}

// Sets the financial status of a sale or duplicata, with its history row.
void alteraStatusFinanceiro(ProcContext& c, bool venda, const QVariant& id, int status, const QString& login) {
    const QString tabela = venda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata");
    const QString chaveDono = venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
    const QVariant anterior = c.scalar(QStringLiteral("SELECT idStatusFinanceiro FROM %1 WHERE %2 = :id").arg(tabela, chaveDono),
                                       {{QStringLiteral("id"), id}});
    if (anterior.toInt() == status) return;
    c.exec(QStringLiteral("UPDATE %1 SET idStatusFinanceiro = :s WHERE %2 = :id").arg(tabela, chaveDono),
           {{QStringLiteral("s"), status}, {QStringLiteral("id"), id}});
    c.exec(QStringLiteral("INSERT INTO finHistoricoStatusFinanceiro (idVenda, idDuplicata, idStatusAnterior, idStatusNovo, "
                          "nmLoginConectado, dtAlteracao) VALUES (:v, :d, :a, :s, :l, ivelo_now())"),
           {{QStringLiteral("v"), venda ? id : QVariant()},
            {QStringLiteral("d"), venda ? QVariant() : id},
            {QStringLiteral("a"), anterior},
            {QStringLiteral("s"), status},
            {QStringLiteral("l"), login.left(20)}});
}

struct Acordo {
    qint64 id = 0;
    QVariant venda;
    QVariant duplicata;
    int status = 0;
    bool cancelado = true;
};

Acordo leAcordo(ProcContext& c, qint64 id) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT A.idAcordo, A.idVenda, A.idDuplicata, A.idStatusAcordo, S.flCancelado "
                                                  "FROM finAcordo A INNER JOIN finStatusAcordo S ON S.idStatusAcordo = A.idStatusAcordo "
                                                  "WHERE A.idAcordo = :a") + c.dialect().forUpdate(),
                                   {{QStringLiteral("a"), id}});
    if (r.rowCount() == 0) return {};
    return {r.cell(0, 0).toLongLong(), r.cell(0, 1), r.cell(0, 2), r.cell(0, 3).toInt(), r.cell(0, 4).toInt() != 0};
}

// Value and interest today of the open instalments an agreement covers (a
// list of keys as text); each must be open and belong to the sale or
// duplicata, or the agreement is refused.
struct Devido {
    Currency original;
    Currency multa;
};

Devido devidoDasParcelas(ProcContext& c, bool venda, qint64 dono, const QString& param) {
    QList<qint64> chaves;
    for (const QString& parte : texto(c, param).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 k = parte.trimmed().toLongLong(&ok);
        if (!ok || k <= 0) Recusa(QStringLiteral("Lista de parcelas do acordo inválida."));
        if (!chaves.contains(k)) chaves << k;
    }
    if (chaves.isEmpty()) Recusa(QStringLiteral("O acordo não cobre nenhuma parcela em aberto."));
    const db::ResultSet r = c.exec(QStringLiteral("SELECT COUNT(*), SUM(vlFatura), SUM(vlMulta) FROM vwFaturaCarne "
                                                  "WHERE idFatura IN %1 AND vlPago IS NULL AND flVenda = :tipo AND id = :dono")
                                       .arg(db::Dialect::inList(chaves)),
                                   {{QStringLiteral("tipo"), venda ? 1 : 0}, {QStringLiteral("dono"), dono}});
    if (r.cell(0, 0).toLongLong() != chaves.size())
        Recusa(QStringLiteral("Uma das parcelas do acordo não está em aberto ou não é desta %1.")
                   .arg(venda ? QStringLiteral("venda") : QStringLiteral("duplicata")));
    return {Currency::fromVariant(r.cell(0, 1)).roundedToCents(), Currency::fromVariant(r.cell(0, 2)).roundedToCents()};
}

} // namespace

void registerFinAcordo() {
    // The agreement: standing (1) from the start; its sale or duplicata goes
    // to financial status 2 and the agreement keeps the band it held then.
    db::ProcRegistry::add(QStringLiteral("SPIfinAcordo2"),
        {pIdAcordo, QStringLiteral("@idVenda"), QStringLiteral("@idDuplicata"), QStringLiteral("@idFuncionario"),
         QStringLiteral("@idUsuarioGrava"), QStringLiteral("@dtAcordo"), QStringLiteral("@vlOriginal"), QStringLiteral("@vlMulta"),
         QStringLiteral("@vlDesconto"), QStringLiteral("@dsObservacao"), QStringLiteral("@idStatusAdimplencia"),
         QStringLiteral("@dsFaturas"), QStringLiteral("@vlAcrescimo")},
        [](ProcContext& c) {
            const qint64 venda = chave(c, QStringLiteral("@idVenda"));
            const qint64 duplicata = chave(c, QStringLiteral("@idDuplicata"));
            const QVariant dt = c.in(QStringLiteral("@dtAcordo"));
            const QDate dia = dt.typeId() == QMetaType::QString ? QDate::fromString(dt.toString().left(10), Qt::ISODate) : dt.toDate();
            if ((venda > 0) == (duplicata > 0) || !dia.isValid() || c.isNull(QStringLiteral("@vlOriginal"))) {
                c.setRetorno(-1);
                return;
            }
            const bool ehVenda = venda > 0;
            const QString tabela = ehVenda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata");
            const QString chaveDono = ehVenda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
            const qint64 dono = ehVenda ? venda : duplicata;
            const db::ResultSet d = c.exec(QStringLiteral("SELECT idStatusAdimplencia FROM %1 WHERE %2 = :id").arg(tabela, chaveDono) +
                                               c.dialect().forUpdate(),
                                           {{QStringLiteral("id"), dono}});
            if (d.rowCount() == 0) {
                c.setRetorno(-1);
                return;
            }
            // What is renegotiated is worked out here from the instalments the
            // agreement covers: open ones of this sale or duplicata, their value
            // and their interest by the ledger's rule today. The discount cap
            // then applies to that total, never to one the client sent.
            const Devido devido = devidoDasParcelas(c, ehVenda, dono, QStringLiteral("@dsFaturas"));
            if (Currency::fromVariant(c.in(QStringLiteral("@vlOriginal"))).roundedToCents() != devido.original)
                Recusa(QStringLiteral("O valor original do acordo (%1) difere das parcelas em aberto que ele renegocia (%2).")
                           .arg(Currency::fromVariant(c.in(QStringLiteral("@vlOriginal"))).toPlainString(), devido.original.toPlainString()));
            if (Currency::fromVariant(c.in(QStringLiteral("@vlMulta"))).roundedToCents() != devido.multa)
                Recusa(QStringLiteral("Os juros do acordo (%1) diferem dos juros das parcelas hoje (%2).")
                           .arg(Currency::fromVariant(c.in(QStringLiteral("@vlMulta"))).toPlainString(), devido.multa.toPlainString()));
            const Currency total = devido.original + devido.multa;
            const qint64 usuario = chave(c, QStringLiteral("@idUsuarioGrava"));
            const Currency acrescimo = Currency::fromVariant(c.in(QStringLiteral("@vlAcrescimo")));
            if (const QString r = ::recebiveis::RecusaAcrescimoAcordo(
                    acrescimo, devido.multa, acrescimo > Currency() && UsuarioPossuiOperacao(c, usuario, ::recebiveis::OpAcrescimoAcordo));
                !r.isEmpty())
                Recusa(r);
            const ::recebiveis::RecusaDesconto recusa = ::recebiveis::VerificaDescontoAcordo(
                Currency::fromVariant(c.in(QStringLiteral("@vlDesconto"))), total,
                [&c, usuario](int op) { return UsuarioPossuiOperacao(c, usuario, op); });
            if (!recusa.aceito()) Recusa(recusa.mensagem);
            const QString obs = texto(c, QStringLiteral("@dsObservacao"));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finAcordo (idVenda, idDuplicata, idFuncionario, idUsuarioGrava, dtAcordo, "
                                                    "dtRegistro, vlOriginal, vlMulta, vlDesconto, dsObservacao, idStatusAdimplencia, "
                                                    "idStatusAcordo, vlAcrescimo) VALUES (:v, :d, :f, :u, :dt, ivelo_now(), :o, :m, :de, :obs, :b, 1, :ac) "
                                                    "RETURNING idAcordo"),
                                     {{QStringLiteral("v"), ehVenda ? QVariant(venda) : QVariant()},
                                      {QStringLiteral("d"), ehVenda ? QVariant() : QVariant(duplicata)},
                                      {QStringLiteral("f"), chaveOuNula(c, QStringLiteral("@idFuncionario"))},
                                      {QStringLiteral("u"), chaveOuNula(c, QStringLiteral("@idUsuarioGrava"))},
                                      {QStringLiteral("dt"), dia.startOfDay()},
                                      {QStringLiteral("o"), Currency::fromVariant(c.in(QStringLiteral("@vlOriginal"))).toVariant()},
                                      {QStringLiteral("m"), dinheiroOuNulo(c, QStringLiteral("@vlMulta"))},
                                      {QStringLiteral("de"), dinheiroOuNulo(c, QStringLiteral("@vlDesconto"))},
                                      {QStringLiteral("obs"), obs.isEmpty() ? QVariant() : QVariant(obs.left(250))},
                                      {QStringLiteral("b"), d.cell(0, 0)},
                                      {QStringLiteral("ac"), dinheiroOuNulo(c, QStringLiteral("@vlAcrescimo"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            alteraStatusFinanceiro(c, ehVenda, dono, 2, c.inText(pLogin));
            c.out(pIdAcordo, id);
            c.setRetorno(id);
        });

    // A new instalment of a value agreement, linked to it.
    db::ProcRegistry::add(QStringLiteral("SPItbgFaturaAcordo2"),
        {pIdFatura, pIdAcordo, QStringLiteral("@idVenda"), QStringLiteral("@idDuplicata"), QStringLiteral("@idFormaPagamento"),
         QStringLiteral("@idFormaPagamentoBaixa"), QStringLiteral("@cdReferencia"), QStringLiteral("@dtVencimento"),
         QStringLiteral("@dtPago"), QStringLiteral("@vlFatura"), QStringLiteral("@vlFaturaTaxa"), QStringLiteral("@vlPago"),
         QStringLiteral("@prcDesconto"), QStringLiteral("@cdAutorizacaoMaquineta"), QStringLiteral("@idLojaLanca"),
         QStringLiteral("@idUsuario"), QStringLiteral("@idLojaBaixa"), pLogin, QStringLiteral("@dtVencimentoQA")},
        [](ProcContext& c) {
            const Acordo a = leAcordo(c, chave(c, pIdAcordo));
            const bool mesmoDono = a.id > 0 && a.venda.toLongLong() == chave(c, QStringLiteral("@idVenda")) &&
                                   a.duplicata.toLongLong() == chave(c, QStringLiteral("@idDuplicata"));
            if (!mesmoDono || a.cancelado) {
                c.setRetorno(-1);
                return;
            }
            // The new instalments never add up to more than the agreed total
            // (the discount already taken off), nor use a method no longer in use.
            const db::ResultSet soma = c.exec(
                QStringLiteral("SELECT A.vlOriginal, A.vlMulta, A.vlDesconto, "
                               "(SELECT SUM(F.vlFatura) FROM finFaturaAcordo L INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
                               "WHERE L.idAcordo = A.idAcordo AND L.flCriada = 1), A.vlAcrescimo FROM finAcordo A WHERE A.idAcordo = :a"),
                {{QStringLiteral("a"), a.id}});
            const Currency acordado = Currency::fromVariant(soma.cell(0, 0)) + Currency::fromVariant(soma.cell(0, 1)) -
                                      Currency::fromVariant(soma.cell(0, 2)) + Currency::fromVariant(soma.cell(0, 4));
            if (Currency::fromVariant(soma.cell(0, 3)) + Currency::fromVariant(c.in(QStringLiteral("@vlFatura"))) > acordado)
                Recusa(QStringLiteral("As parcelas excedem o valor total do acordo!"));
            if (c.scalar(QStringLiteral("SELECT flDesativada FROM finFormaPagamento WHERE idFormaPagamento = :f"),
                         {{QStringLiteral("f"), chave(c, QStringLiteral("@idFormaPagamento"))}})
                    .toInt() != 0)
                Recusa(QStringLiteral("A forma de pagamento está desativada!"));
            const qint64 id = InsereFatura(c, a.id);
            if (id <= 0) {
                c.setRetorno(-1);
                return;
            }
            c.exec(QStringLiteral("INSERT INTO finFaturaAcordo (idAcordo, idFatura, dtVencimentoQA, flCriada) VALUES (:a, :f, :qa, 1)"),
                   {{QStringLiteral("a"), a.id}, {QStringLiteral("f"), id}, {QStringLiteral("qa"), c.in(QStringLiteral("@dtVencimentoQA"))}});
            c.setRetorno(id);
        });

    // An open instalment of the same sale or duplicata taken over by an
    // agreement (its due date is moved next); what it was is kept for a cancel.
    db::ProcRegistry::add(QStringLiteral("SPIfinFaturaAcordo2"), {pIdAcordo, pIdFatura, QStringLiteral("@dtVencimentoQA")},
        [](ProcContext& c) {
            const Acordo a = leAcordo(c, chave(c, pIdAcordo));
            const db::ResultSet f = c.exec(QStringLiteral("SELECT idVenda, idDuplicata, dtVencimento, idAcordo FROM tbgFatura "
                                                          "WHERE idFatura = :f AND vlPago IS NULL AND flExcluida = 0"),
                                           {{QStringLiteral("f"), chave(c, pIdFatura)}});
            if (a.id <= 0 || a.cancelado || f.rowCount() == 0 || f.cell(0, 0).toLongLong() != a.venda.toLongLong() ||
                f.cell(0, 1).toLongLong() != a.duplicata.toLongLong()) {
                c.setRetorno(-1);
                return;
            }
            c.exec(QStringLiteral("INSERT INTO finFaturaAcordo (idAcordo, idFatura, dtVencimentoQA, flCriada, dtVencimentoAnterior, "
                                  "idAcordoAnterior) VALUES (:a, :f, :qa, 0, :venc, :ant)"),
                   {{QStringLiteral("a"), a.id}, {QStringLiteral("f"), chave(c, pIdFatura)},
                    {QStringLiteral("qa"), c.in(QStringLiteral("@dtVencimentoQA"))}, {QStringLiteral("venc"), f.cell(0, 2)},
                    {QStringLiteral("ant"), f.cell(0, 3)}});
            c.exec(QStringLiteral("UPDATE tbgFatura SET idAcordo = :a WHERE idFatura = :f"),
                   {{QStringLiteral("a"), a.id}, {QStringLiteral("f"), chave(c, pIdFatura)}});
            c.setRetorno(1);
        });

    // Cancels an agreement none of whose instalments is paid: its own new
    // instalments are excluded, the ones it took over get their due date and
    // former agreement back, the ones it replaced are open again, and the sale
    // or duplicata returns to status 1 when no standing agreement is left.
    db::ProcRegistry::add(QStringLiteral("prCancelaAcordo"), {pIdAcordo, QStringLiteral("@flVenda"), pLogin}, [](ProcContext& c) {
        const Acordo a = leAcordo(c, chave(c, pIdAcordo));
        const bool venda = c.in(QStringLiteral("@flVenda")).toInt() == 1;
        if (a.id <= 0 || a.cancelado || venda != !a.venda.isNull()) {
            c.setRetorno(0);
            return;
        }
        const QVariant paga = c.scalar(QStringLiteral("SELECT 1 FROM finFaturaAcordo L INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
                                                      "WHERE L.idAcordo = :a AND F.vlPago IS NOT NULL") + db::Dialect::limit(1),
                                       {{QStringLiteral("a"), a.id}});
        if (!paga.isNull()) {
            c.setRetorno(0);
            return;
        }
        const QString login = c.inText(pLogin);
        AtuaComo(c, login);
        const std::initializer_list<std::pair<QString, QVariant>> acordo{{QStringLiteral("a"), a.id}};
        c.exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura IN "
                              "(SELECT L.idFatura FROM finFaturaAcordo L WHERE L.idAcordo = :a AND L.flCriada = 1)"),
               acordo);
        const db::ResultSet assumidas = c.exec(QStringLiteral("SELECT idFatura, dtVencimentoAnterior, idAcordoAnterior FROM finFaturaAcordo "
                                                              "WHERE idAcordo = :a AND flCriada = 0"),
                                               acordo);
        for (int i = 0; i < assumidas.rowCount(); ++i)
            c.exec(QStringLiteral("UPDATE tbgFatura SET dtVencimento = COALESCE(:venc, dtVencimento), idAcordo = :ant WHERE idFatura = :f"),
                   {{QStringLiteral("venc"), assumidas.cell(i, 1)}, {QStringLiteral("ant"), assumidas.cell(i, 2)},
                    {QStringLiteral("f"), assumidas.cell(i, 0)}});
        c.exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 0, idAcordoExclusao = NULL WHERE idAcordoExclusao = :a"), acordo);
        c.exec(QStringLiteral("UPDATE finAcordo SET idStatusAcordo = 4, dtCancelamento = ivelo_now(), nmLoginCancelamento = :l "
                              "WHERE idAcordo = :a"),
               {{QStringLiteral("a"), a.id}, {QStringLiteral("l"), login.left(20)}});
        const QVariant dono = venda ? a.venda : a.duplicata;
        const QVariant outro = c.scalar(QStringLiteral("SELECT 1 FROM finAcordo A INNER JOIN finStatusAcordo S ON S.idStatusAcordo = A.idStatusAcordo "
                                                       "WHERE S.flCancelado = 0 AND A.%1 = :d").arg(venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata")) +
                                            db::Dialect::limit(1),
                                        {{QStringLiteral("d"), dono}});
        const QVariant status = c.scalar(QStringLiteral("SELECT idStatusFinanceiro FROM %1 WHERE %2 = :d")
                                             .arg(venda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata"),
                                                  venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata")),
                                         {{QStringLiteral("d"), dono}});
        if (outro.isNull() && status.toInt() == 2) alteraStatusFinanceiro(c, venda, dono, 1, login);
        c.setRetorno(1);
    });

    // What time changes without a write: agreements whose deadline passed
    // with an instalment open are broken (type-14 event), and the bands of the
    // sales and duplicatas whose instalments fell due. Run at every login.
    db::ProcRegistry::add(QStringLiteral("prAtualizaRecebiveis"), {QStringLiteral("@idUsuario"), pLogin}, [](ProcContext& c) {
        AtualizaAcordos(c, 0, 0, chave(c, QStringLiteral("@idUsuario")));
        AtualizaAdimplencia(c, true);
        c.setRetorno(1);
    });
}

} // namespace database
