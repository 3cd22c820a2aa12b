#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString flVenda = u"@flVenda"_s;
const QString idVendaDuplicata = u"@idVendaDuplicata"_s;
const QString idStatus = u"@idStatus"_s;
const QString nmLoginConectado = u"@nmLoginConectado"_s;

const QString sqlExisteStatus =
        u"SELECT COUNT(*) FROM finStatusFinanceiro WHERE idStatusFinanceiro = :s"_s;
const QString sqlStatusAtual = u"SELECT idStatusFinanceiro FROM %1 WHERE %2 = :id%3"_s;
const QString sqlAlteraStatus = u"UPDATE %1 SET idStatusFinanceiro = :s WHERE %2 = :id"_s;
const QString sqlInsereHistoricoStatusFinanceiro =
        u"INSERT INTO finHistoricoStatusFinanceiro (idVenda, idDuplicata, idStatusAnterior, "
        "idStatusNovo, nmLoginConectado, dtAlteracao) VALUES (:v, :d, :a, :s, :l, ivelo_now())"_s;

// Changes the financial status of a sale (@flVenda true) or a duplicata and
// records who did it. @Retorno 1 on success, 0 when the key does not exist
// or the status is unknown.
void SPUfinAlteraStatusFinanceiro(ProcContext& c) {
    const bool venda = c.in(flVenda).toBool();
    const QVariant id = c.in(idVendaDuplicata);
    const QVariant status = c.in(idStatus);
    const QString table = venda ? u"tbgVenda"_s : u"finDuplicata"_s;
    const QString key = venda ? u"idVenda"_s : u"idDuplicata"_s;
    if (c.scalar(sqlExisteStatus, {{u"s"_s, status}}).toInt() != 1) {
        c.setRetorno(0);
        return;
    }
    const db::ResultSet cur =
            c.exec(sqlStatusAtual.arg(table, key, c.dialect().forUpdate()), {{u"id"_s, id}});
    if (cur.rowCount() == 0) {
        c.setRetorno(0);
        return;
    }
    c.exec(sqlAlteraStatus.arg(table, key), {{u"s"_s, status}, {u"id"_s, id}});
    c.exec(sqlInsereHistoricoStatusFinanceiro, {{u"v"_s, venda ? id : QVariant()},
                                                {u"d"_s, venda ? QVariant() : id},
                                                {u"a"_s, cur.cell(0, 0)},
                                                {u"s"_s, status},
                                                {u"l"_s, c.inText(nmLoginConectado).left(20)}});
    c.setRetorno(1);
}

} // namespace

void registerFinStatusFinanceiro() {
    db::ProcRegistry::add(u"SPUfinAlteraStatusFinanceiro"_s,
                          {idStatus, idVendaDuplicata, flVenda, nmLoginConectado},
                          SPUfinAlteraStatusFinanceiro);
}

} // namespace database
