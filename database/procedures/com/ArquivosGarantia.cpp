// The attachments of a warranty request: one row per file kept on the
// maker's portal (or a whole https address), with its size text and sender.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using pessoa::chave;
using pessoa::texto;
const QString idArquivo = QStringLiteral("@idArquivo");
const QString nmArquivo = QStringLiteral("@nmArquivo");
const QString dsTamanho = QStringLiteral("@dsTamanho");
const QString idSolicitacao = QStringLiteral("@idSolicitacao");
const QString idUsuarioEnvio = QStringLiteral("@idUsuarioEnvio");

constexpr int TamanhoNome = 250;
constexpr int TamanhoTexto = 150;
} // namespace

void registerComArquivoSolicitacaoGarantia() {
    // A name longer than its column is refused, never cut: a cut name would
    // no longer be the file the portal keeps.
    db::ProcRegistry::add(QStringLiteral("SPIcomArquivoSolicitacaoGarantia"), {idArquivo, nmArquivo, dsTamanho, idSolicitacao, idUsuarioEnvio},
        [](ProcContext& c) {
            const QString nome = texto(c, nmArquivo);
            const QString tamanho = texto(c, dsTamanho);
            const qint64 solicitacao = chave(c, idSolicitacao);
            if (nome.isEmpty() || nome.size() > TamanhoNome || tamanho.size() > TamanhoTexto || solicitacao <= 0 ||
                c.scalar(QStringLiteral("SELECT 1 FROM comSolicitacaoGarantia WHERE idSolicitacao = :s"), {{QStringLiteral("s"), solicitacao}})
                    .isNull()) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO comArquivoSolicitacaoGarantia (nmArquivo, dsTamanho, idSolicitacao, "
                                                    "idUsuarioEnvio, dtEnviado) VALUES (:n, :t, :s, :u, ivelo_now()) RETURNING idArquivo"),
                                     {{QStringLiteral("n"), nome},
                                      {QStringLiteral("t"), tamanho},
                                      {QStringLiteral("s"), solicitacao},
                                      {QStringLiteral("u"), pessoa::chaveOuNula(c, idUsuarioEnvio)}})
                                  .cell(0, 0).toLongLong();
            c.out(idArquivo, id);
            c.setRetorno(id);
        });

    // Only a row of the request named: a key of another request's file
    // deletes nothing.
    db::ProcRegistry::add(QStringLiteral("SPDcomArquivoSolicitacaoGarantia"), {idArquivo, idSolicitacao}, [](ProcContext& c) {
        const qint64 id = chave(c, idArquivo);
        const qint64 n = c.exec(QStringLiteral("DELETE FROM comArquivoSolicitacaoGarantia WHERE idArquivo = :id AND idSolicitacao = :s"),
                                {{QStringLiteral("id"), id}, {QStringLiteral("s"), chave(c, idSolicitacao)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace database
