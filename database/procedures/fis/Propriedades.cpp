// The system-wide fiscal integration properties: one row, whoever writes it.
// An insert when the row already exists writes that row instead of adding a
// second one, so a window that did not learn the key of the row it created
// cannot split the properties in two. Both return the row's key, or -1 for a
// port outside 0..65535 or a software house that is not a legal person.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idPropriedades = QStringLiteral("@idPropriedades");
const QString rtNeverStop = QStringLiteral("@rtNeverStop");
const QString nnPortaNS = QStringLiteral("@nnPortaNS");
const QString rtManagerSaaS = QStringLiteral("@rtManagerSaaS");
const QString nnPortaMS = QStringLiteral("@nnPortaMS");
const QString idSoftwareHouse = QStringLiteral("@idSoftwareHouse");

const QStringList parametros{idPropriedades, rtNeverStop, nnPortaNS, rtManagerSaaS, nnPortaMS, idSoftwareHouse};

// A port as sent: Null stays Null; anything else must be a TCP port.
bool porta(const ProcContext& c, const QString& param, QVariant& valor) {
    const QVariant v = c.in(param);
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        valor = QVariant();
        return true;
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok || n < 0 || n > 65535) return false;
    valor = n;
    return true;
}

// Writes the row `id` (0: a new row) and returns its key, or -1.
qint64 grava(ProcContext& c, qint64 id) {
    QVariant ns, ms;
    if (!porta(c, nnPortaNS, ns) || !porta(c, nnPortaMS, ms)) return -1;
    const QVariant softwareHouse = chaveOuNula(c, idSoftwareHouse);
    if (!softwareHouse.isNull() &&
        c.scalar(QStringLiteral("SELECT 1 FROM tbgPessoaJuridica WHERE idPessoa = :p"), {{QStringLiteral("p"), softwareHouse}})
            .isNull())
        return -1;
    Valores v;
    v(QStringLiteral("ns"), textoOuNulo(c, rtNeverStop))(QStringLiteral("pns"), ns)
     (QStringLiteral("ms"), textoOuNulo(c, rtManagerSaaS))(QStringLiteral("pms"), ms)
     (QStringLiteral("sh"), softwareHouse);
    if (id <= 0)
        return c.conn.execute(QStringLiteral(
                   "INSERT INTO tbgPropriedades (nnLinha, rtNeverStop, nnPortaNS, rtManagerSaaS, nnPortaMS, idSoftwareHouse) "
                   "VALUES (1, :ns, :pns, :ms, :pms, :sh) RETURNING idPropriedades"), v.params())
            .cell(0, 0).toLongLong();
    v(QStringLiteral("id"), id);
    const qint64 n = c.conn.execute(QStringLiteral(
        "UPDATE tbgPropriedades SET rtNeverStop = :ns, nnPortaNS = :pns, rtManagerSaaS = :ms, nnPortaMS = :pms, "
        "idSoftwareHouse = :sh WHERE idPropriedades = :id"), v.params()).rowsAffected;
    return n == 1 ? id : -1;
}

qint64 linhaExistente(ProcContext& c) {
    const QVariant id = c.scalar(QStringLiteral("SELECT idPropriedades FROM tbgPropriedades WHERE nnLinha = 1") +
                                 c.dialect().forUpdate());
    return id.isNull() ? 0 : id.toLongLong();
}

} // namespace

void registerFisPropriedades() {
    db::ProcRegistry::add(QStringLiteral("SPItbgPropriedades"), parametros, [](ProcContext& c) {
        const qint64 id = grava(c, linhaExistente(c));
        if (id > 0) c.out(idPropriedades, id);
        c.setRetorno(id);
    });

    // The key sent must be the row's; a key that names no row is refused.
    db::ProcRegistry::add(QStringLiteral("SPUtbgPropriedades"), parametros, [](ProcContext& c) {
        const qint64 existente = linhaExistente(c);
        const qint64 id = chave(c, idPropriedades);
        c.setRetorno(existente > 0 && id == existente ? grava(c, id) : -1);
    });
}

} // namespace database
