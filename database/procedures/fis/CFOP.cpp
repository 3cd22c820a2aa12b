// Fiscal operation codes: users adjust only the tax settings of a code.
#include "database/Procedures.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idCFOP = u"@idCFOP"_s;
const QString cdCFOP = u"@cdCFOP"_s;
const QString dsCFOP = u"@dsCFOP"_s;
const QString flEntrada = u"@flEntrada"_s;
const QString flDesativado = u"@flDesativado"_s;
const QString flDevolucao = u"@flDevolucao"_s;
const QString idRemetenteCFOP = u"@idRemetenteCFOP"_s;
const QString idCSOSNPJSN = u"@idCSOSNPJSN"_s;
const QString idCSOSNPJ = u"@idCSOSNPJ"_s;
const QString idCSOSNPF = u"@idCSOSNPF"_s;
const QString idCSTPIS = u"@idCSTPIS"_s;
const QString idCSTCOFINS = u"@idCSTCOFINS"_s;

int flag(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return !v.isNull() && v.toBool() ? 1 : 0;
}

const QString sqlChaveExiste = u"SELECT 1 FROM %1 WHERE %2 = :k"_s;

// A key of a lookup table: Null and 0 (the combo's caption item) mean "none"
// and are stored as Null; any other value must be a row of `tabela`, or the
// result is empty. `tabela` and `coluna` are fixed names of this file.
std::optional<QVariant> chaveDe(ProcContext& c, const QString& param, const QString& tabela,
                                const QString& coluna) {
    const QVariant v = c.in(param);
    if (v.isNull()) return QVariant();
    bool ok = false;
    const qint64 k = v.toLongLong(&ok);
    if (!ok || k < 0) return std::nullopt;
    if (k == 0) return QVariant();
    const QVariant existe = c.scalar(sqlChaveExiste.arg(tabela, coluna), {{u"k"_s, k}});
    if (existe.isNull()) return std::nullopt;
    return QVariant(k);
}

const QString sqlExisteCFOP = u"SELECT idCFOP FROM fisCFOP WHERE idCFOP = :id"_s;
const QString sqlAlteraCFOP =
        u"UPDATE fisCFOP SET flDesativado = :des, flDevolucao = :dev, idCSOSNPJSN = :pjsn, "
        "idCSOSNPJ = :pj, idCSOSNPF = :pf, idCSTPIS = :pis, idCSTCOFINS = :cofins "
        "WHERE idCFOP = :id"_s;

// The code, its description, the entry flag and the sender kind belong to
// the official table: they arrive with the other parameters but are never
// written. @Retorno is the key, or -1 for an unknown code or lookup key.
void SPUfisCFOP(ProcContext& c) {
    bool ok = false;
    const qint64 id = c.in(idCFOP).toLongLong(&ok);
    if (!ok || id <= 0 ||
        c.scalar(sqlExisteCFOP + c.dialect().forUpdate(), {{u"id"_s, id}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const QString csosn = u"fisCSOSN"_s;
    const QString colCsosn = u"idCSOSN"_s;
    const auto pjsn = chaveDe(c, idCSOSNPJSN, csosn, colCsosn);
    const auto pj = chaveDe(c, idCSOSNPJ, csosn, colCsosn);
    const auto pf = chaveDe(c, idCSOSNPF, csosn, colCsosn);
    const auto pis = chaveDe(c, idCSTPIS, u"fisCSTPIS"_s, u"idCSTPIS"_s);
    const auto cofins = chaveDe(c, idCSTCOFINS, u"fisCSTCOFINS"_s, u"idCSTCOFINS"_s);
    if (!pjsn || !pj || !pf || !pis || !cofins) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlAlteraCFOP, {{u"des"_s, flag(c, flDesativado)},
                                            {u"dev"_s, flag(c, flDevolucao)},
                                            {u"pjsn"_s, *pjsn},
                                            {u"pj"_s, *pj},
                                            {u"pf"_s, *pf},
                                            {u"pis"_s, *pis},
                                            {u"cofins"_s, *cofins},
                                            {u"id"_s, id}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

void registerFisCFOP() {
    db::ProcRegistry::add(u"SPUfisCFOP"_s,
                          {idCFOP, cdCFOP, dsCFOP, flEntrada, flDesativado, flDevolucao,
                           idRemetenteCFOP, idCSOSNPJSN, idCSOSNPJ, idCSOSNPF, idCSTPIS,
                           idCSTCOFINS},
                          SPUfisCFOP);
}

} // namespace database
