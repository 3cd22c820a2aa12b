// The system-wide fiscal integration properties: one row, whoever writes it.
// An insert when the row already exists writes that row instead of adding a
// second one, so a window that did not learn the key of the row it created
// cannot split the properties in two. Both return the row's key, or -1 for a
// port outside 0..65535 or a software house that is not a legal person.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idPropriedades = u"@idPropriedades"_s;
const QString rtNeverStop = u"@rtNeverStop"_s;
const QString nnPortaNS = u"@nnPortaNS"_s;
const QString rtManagerSaaS = u"@rtManagerSaaS"_s;
const QString nnPortaMS = u"@nnPortaMS"_s;
const QString idSoftwareHouse = u"@idSoftwareHouse"_s;

const QStringList parametros{idPropriedades, rtNeverStop, nnPortaNS,
                             rtManagerSaaS,  nnPortaMS,   idSoftwareHouse};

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

const QString sqlExistePessoaJuridica = u"SELECT 1 FROM tbgPessoaJuridica WHERE idPessoa = :p"_s;
const QString sqlInserePropriedades =
        u"INSERT INTO tbgPropriedades (nnLinha, rtNeverStop, nnPortaNS, rtManagerSaaS, "
        "nnPortaMS, idSoftwareHouse) VALUES (1, :ns, :pns, :ms, :pms, :sh) "
        "RETURNING idPropriedades"_s;
const QString sqlAlteraPropriedades =
        u"UPDATE tbgPropriedades SET rtNeverStop = :ns, nnPortaNS = :pns, rtManagerSaaS = :ms, "
        "nnPortaMS = :pms, idSoftwareHouse = :sh WHERE idPropriedades = :id"_s;

// Writes the row `id` (0: a new row) and returns its key, or -1.
qint64 grava(ProcContext& c, qint64 id) {
    QVariant ns, ms;
    if (!porta(c, nnPortaNS, ns) || !porta(c, nnPortaMS, ms)) return -1;
    const QVariant softwareHouse = chaveOuNula(c, idSoftwareHouse);
    if (!softwareHouse.isNull() &&
        c.scalar(sqlExistePessoaJuridica, {{u"p"_s, softwareHouse}}).isNull())
        return -1;
    const db::Params v{{u"ns"_s, textoOuNulo(c, rtNeverStop)},
                       {u"pns"_s, ns},
                       {u"ms"_s, textoOuNulo(c, rtManagerSaaS)},
                       {u"pms"_s, ms},
                       {u"sh"_s, softwareHouse}};
    if (id <= 0) return c.exec(sqlInserePropriedades, v).cell(0, 0).toLongLong();
    const qint64 n = c.exec(sqlAlteraPropriedades, v, {{u"id"_s, id}}).rowsAffected;
    return n == 1 ? id : -1;
}

const QString sqlLinhaUnica = u"SELECT idPropriedades FROM tbgPropriedades WHERE nnLinha = 1"_s;

qint64 linhaExistente(ProcContext& c) {
    const QVariant id = c.scalar(sqlLinhaUnica + c.dialect().forUpdate());
    return id.isNull() ? 0 : id.toLongLong();
}

void SPItbgPropriedades(ProcContext& c) {
    const qint64 id = grava(c, linhaExistente(c));
    if (id > 0) c.out(idPropriedades, id);
    c.setRetorno(id);
}

// The key sent must be the row's; a key that names no row is refused.
void SPUtbgPropriedades(ProcContext& c) {
    const qint64 existente = linhaExistente(c);
    const qint64 id = chave(c, idPropriedades);
    c.setRetorno(existente > 0 && id == existente ? grava(c, id) : -1);
}

} // namespace

void registerFisPropriedades() {
    db::ProcRegistry::add(u"SPItbgPropriedades"_s, parametros, SPItbgPropriedades);
    db::ProcRegistry::add(u"SPUtbgPropriedades"_s, parametros, SPUtbgPropriedades);
}

} // namespace database
