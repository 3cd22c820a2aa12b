// Fiscal operation codes: users adjust only the tax settings of a code.
#include "database/Procedures.h"

#include <optional>

namespace database {

namespace {

using db::ProcContext;

const QString idCFOP = QStringLiteral("@idCFOP");
const QString cdCFOP = QStringLiteral("@cdCFOP");
const QString dsCFOP = QStringLiteral("@dsCFOP");
const QString flEntrada = QStringLiteral("@flEntrada");
const QString flDesativado = QStringLiteral("@flDesativado");
const QString flDevolucao = QStringLiteral("@flDevolucao");
const QString idRemetenteCFOP = QStringLiteral("@idRemetenteCFOP");
const QString idCSOSNPJSN = QStringLiteral("@idCSOSNPJSN");
const QString idCSOSNPJ = QStringLiteral("@idCSOSNPJ");
const QString idCSOSNPF = QStringLiteral("@idCSOSNPF");
const QString idCSTPIS = QStringLiteral("@idCSTPIS");
const QString idCSTCOFINS = QStringLiteral("@idCSTCOFINS");

int flag(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return !v.isNull() && v.toBool() ? 1 : 0;
}

// A key of a lookup table: Null and 0 (the combo's caption item) mean "none"
// and are stored as Null; any other value must be a row of `tabela`, or the
// result is empty. `tabela` and `coluna` are fixed names of this file.
std::optional<QVariant> chaveDe(ProcContext& c, const QString& param, const QString& tabela, const QString& coluna) {
    const QVariant v = c.in(param);
    if (v.isNull()) return QVariant();
    bool ok = false;
    const qint64 k = v.toLongLong(&ok);
    if (!ok || k < 0) return std::nullopt;
    if (k == 0) return QVariant();
    const QVariant existe = c.scalar(QStringLiteral("SELECT 1 FROM ") + tabela + QStringLiteral(" WHERE ") + coluna +
                                         QStringLiteral(" = :k"),
                                     {{QStringLiteral("k"), k}});
    if (existe.isNull()) return std::nullopt;
    return QVariant(k);
}

} // namespace

void registerFisCFOP() {
    // The code, its description, the entry flag and the sender kind belong to
    // the official table: they arrive with the other parameters but are never
    // written. @Retorno is the key, or -1 for an unknown code or lookup key.
    db::ProcRegistry::add(QStringLiteral("SPUfisCFOP"),
                          {idCFOP, cdCFOP, dsCFOP, flEntrada, flDesativado, flDevolucao, idRemetenteCFOP, idCSOSNPJSN,
                           idCSOSNPJ, idCSOSNPF, idCSTPIS, idCSTCOFINS},
                          [](ProcContext& c) {
        bool ok = false;
        const qint64 id = c.in(idCFOP).toLongLong(&ok);
        if (!ok || id <= 0 ||
            c.scalar(QStringLiteral("SELECT idCFOP FROM fisCFOP WHERE idCFOP = :id") + c.dialect().forUpdate(),
                     {{QStringLiteral("id"), id}}).isNull()) {
            c.setRetorno(-1);
            return;
        }
        const QString csosn = QStringLiteral("fisCSOSN");
        const QString colCsosn = QStringLiteral("idCSOSN");
        const auto pjsn = chaveDe(c, idCSOSNPJSN, csosn, colCsosn);
        const auto pj = chaveDe(c, idCSOSNPJ, csosn, colCsosn);
        const auto pf = chaveDe(c, idCSOSNPF, csosn, colCsosn);
        const auto pis = chaveDe(c, idCSTPIS, QStringLiteral("fisCSTPIS"), QStringLiteral("idCSTPIS"));
        const auto cofins = chaveDe(c, idCSTCOFINS, QStringLiteral("fisCSTCOFINS"), QStringLiteral("idCSTCOFINS"));
        if (!pjsn || !pj || !pf || !pis || !cofins) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral(
            "UPDATE fisCFOP SET flDesativado = :des, flDevolucao = :dev, idCSOSNPJSN = :pjsn, idCSOSNPJ = :pj, "
            "idCSOSNPF = :pf, idCSTPIS = :pis, idCSTCOFINS = :cofins WHERE idCFOP = :id"),
            {{QStringLiteral("des"), flag(c, flDesativado)},
             {QStringLiteral("dev"), flag(c, flDevolucao)},
             {QStringLiteral("pjsn"), *pjsn},
             {QStringLiteral("pj"), *pj},
             {QStringLiteral("pf"), *pf},
             {QStringLiteral("pis"), *pis},
             {QStringLiteral("cofins"), *cofins},
             {QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace database
