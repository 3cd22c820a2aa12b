// The attachments of a warranty request: one row per file kept on the
// maker's portal (or a whole https address), with its size text and sender.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using pessoa::chave;
using pessoa::texto;
const QString idArquivo = u"@idArquivo"_s;
const QString nmArquivo = u"@nmArquivo"_s;
const QString dsTamanho = u"@dsTamanho"_s;
const QString idSolicitacao = u"@idSolicitacao"_s;
const QString idUsuarioEnvio = u"@idUsuarioEnvio"_s;

constexpr int TamanhoNome = 250;
constexpr int TamanhoTexto = 150;

const QString sqlExisteSolicitacao =
        u"SELECT 1 FROM comSolicitacaoGarantia WHERE idSolicitacao = :s"_s;
const QString sqlInsereArquivo =
        u"INSERT INTO comArquivoSolicitacaoGarantia (nmArquivo, dsTamanho, idSolicitacao, "
        "idUsuarioEnvio, dtEnviado) VALUES (:n, :t, :s, :u, ivelo_now()) "
        "RETURNING idArquivo"_s;

// A name longer than its column is refused, never cut: a cut name would
// no longer be the file the portal keeps.
void SPIcomArquivoSolicitacaoGarantia(ProcContext& c) {
    const QString nome = texto(c, nmArquivo);
    const QString tamanho = texto(c, dsTamanho);
    const qint64 solicitacao = chave(c, idSolicitacao);
    if (nome.isEmpty() || nome.size() > TamanhoNome || tamanho.size() > TamanhoTexto ||
        solicitacao <= 0 || c.scalar(sqlExisteSolicitacao, {{u"s"_s, solicitacao}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereArquivo, {{u"n"_s, nome},
                                                {u"t"_s, tamanho},
                                                {u"s"_s, solicitacao},
                                                {u"u"_s, pessoa::chaveOuNula(c, idUsuarioEnvio)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idArquivo, id);
    c.setRetorno(id);
}

const QString sqlExcluiArquivo =
        u"DELETE FROM comArquivoSolicitacaoGarantia WHERE idArquivo = :id AND idSolicitacao = :s"_s;

// Only a row of the request named: a key of another request's file
// deletes nothing.
void SPDcomArquivoSolicitacaoGarantia(ProcContext& c) {
    const qint64 id = chave(c, idArquivo);
    const qint64 n = c.exec(sqlExcluiArquivo, {{u"id"_s, id}, {u"s"_s, chave(c, idSolicitacao)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

void registerComArquivoSolicitacaoGarantia() {
    db::ProcRegistry::add(u"SPIcomArquivoSolicitacaoGarantia"_s,
                          {idArquivo, nmArquivo, dsTamanho, idSolicitacao, idUsuarioEnvio},
                          SPIcomArquivoSolicitacaoGarantia);
    db::ProcRegistry::add(u"SPDcomArquivoSolicitacaoGarantia"_s, {idArquivo, idSolicitacao},
                          SPDcomArquivoSolicitacaoGarantia);
}

} // namespace database
