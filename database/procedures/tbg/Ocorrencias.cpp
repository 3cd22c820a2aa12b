// Occurrence types and occurrences. An occurrence is never changed: there is
// an insert (from the registration, or from a warranty request with its key)
// and a delete.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idTipoOcorrencia = QStringLiteral("@idTipoOcorrencia");
const QString nmTipoOcorrencia = QStringLiteral("@nmTipoOcorrencia");
const QString flGeraGarantia = QStringLiteral("@flGeraGarantia");
const QString flDesativada = QStringLiteral("@flDesativada");
const QString idOcorrencia = QStringLiteral("@idOcorrencia");
const QString idUsuarioRegistro = QStringLiteral("@idUsuarioRegistro");
const QString dtOcorrencia = QStringLiteral("@dtOcorrencia");
const QString idVenda = QStringLiteral("@idVenda");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString idProduto = QStringLiteral("@idProduto");
const QString idSolicitacaoGarantia = QStringLiteral("@idSolicitacaoGarantia");

constexpr int TamanhoTipo = 100;
constexpr int TamanhoObservacao = 500;

// The insert of both procedures; the warranty request's key only from the second.
void insereOcorrencia(ProcContext& c, const QVariant& garantia) {
    // The description is kept as typed, but one of blanks only says nothing.
    const QVariant observacao = c.in(dsObservacao);
    const QString texto = observacao.isNull() ? QString() : observacao.toString();
    const QVariant data = c.in(dtOcorrencia);
    if (chave(c, idUsuarioRegistro) <= 0 || chave(c, idTipoOcorrencia) <= 0 || data.isNull() || texto.trimmed().isEmpty() ||
        texto.size() > TamanhoObservacao) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgOcorrencia (idUsuarioRegistro, dtOcorrencia, idTipoOcorrencia, idVenda, "
                                            "dsObservacao, idProduto, idSolicitacaoGarantia) VALUES (:u, :d, :t, :v, :o, :p, :g) "
                                            "RETURNING idOcorrencia"),
                             {{QStringLiteral("u"), chave(c, idUsuarioRegistro)},
                              {QStringLiteral("d"), data},
                              {QStringLiteral("t"), chave(c, idTipoOcorrencia)},
                              {QStringLiteral("v"), chaveOuNula(c, idVenda)},
                              {QStringLiteral("o"), texto},
                              {QStringLiteral("p"), chaveOuNula(c, idProduto)},
                              {QStringLiteral("g"), garantia}})
                          .cell(0, 0)
                          .toLongLong();
    c.out(idOcorrencia, id);
    c.setRetorno(id);
}
} // namespace

void registerTbgOcorrencia() {
    db::ProcRegistry::add(QStringLiteral("SPItbgTipoOcorrencia"), {idTipoOcorrencia, nmTipoOcorrencia, flGeraGarantia, flDesativada},
        [](ProcContext& c) {
            const QString nome = texto(c, nmTipoOcorrencia);
            if (nome.isEmpty()) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgTipoOcorrencia (nmTipoOcorrencia, flGeraGarantia, flDesativada) "
                                                    "VALUES (:n, :g, :d) RETURNING idTipoOcorrencia"),
                                     {{QStringLiteral("n"), nome.left(TamanhoTipo)},
                                      {QStringLiteral("g"), flag(c, flGeraGarantia)},
                                      {QStringLiteral("d"), flag(c, flDesativada)}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(idTipoOcorrencia, id);
            c.setRetorno(id);
        });

    db::ProcRegistry::add(QStringLiteral("SPUtbgTipoOcorrencia"), {idTipoOcorrencia, nmTipoOcorrencia, flGeraGarantia, flDesativada},
        [](ProcContext& c) {
            const QString nome = texto(c, nmTipoOcorrencia);
            const qint64 id = chave(c, idTipoOcorrencia);
            const qint64 n = nome.isEmpty() ? 0
                                            : c.exec(QStringLiteral("UPDATE tbgTipoOcorrencia SET nmTipoOcorrencia = :n, flGeraGarantia = :g, "
                                                                    "flDesativada = :d WHERE idTipoOcorrencia = :id"),
                                                     {{QStringLiteral("n"), nome.left(TamanhoTipo)},
                                                      {QStringLiteral("g"), flag(c, flGeraGarantia)},
                                                      {QStringLiteral("d"), flag(c, flDesativada)},
                                                      {QStringLiteral("id"), id}})
                                                  .rowsAffected;
            c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
        });

    // A type some occurrence was registered with stays: deactivate it instead.
    db::ProcRegistry::add(QStringLiteral("SPDtbgTipoOcorrencia"), {idTipoOcorrencia}, [](ProcContext& c) {
        const qint64 id = chave(c, idTipoOcorrencia);
        if (!c.scalar(QStringLiteral("SELECT 1 FROM tbgOcorrencia WHERE idTipoOcorrencia = :id"), {{QStringLiteral("id"), id}}).isNull()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n =
            c.exec(QStringLiteral("DELETE FROM tbgTipoOcorrencia WHERE idTipoOcorrencia = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    db::ProcRegistry::add(QStringLiteral("SPItbgOcorrencia"),
                          {idOcorrencia, idUsuarioRegistro, dtOcorrencia, idTipoOcorrencia, idVenda, dsObservacao, idProduto},
                          [](ProcContext& c) { insereOcorrencia(c, QVariant()); });

    db::ProcRegistry::add(QStringLiteral("SPItbgOcorrencia2"),
                          {idOcorrencia, idUsuarioRegistro, dtOcorrencia, idTipoOcorrencia, idVenda, dsObservacao, idProduto,
                           idSolicitacaoGarantia},
                          [](ProcContext& c) { insereOcorrencia(c, chaveOuNula(c, idSolicitacaoGarantia)); });

    db::ProcRegistry::add(QStringLiteral("SPDtbgOcorrencia"), {idOcorrencia}, [](ProcContext& c) {
        const qint64 id = chave(c, idOcorrencia);
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgOcorrencia WHERE idOcorrencia = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace database
