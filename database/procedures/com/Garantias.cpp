// Warranty requests: the request, its status, its damaged parts and kinds of
// damage, and its notes.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idSolicitacao = QStringLiteral("@idSolicitacao");
const QString cdSolicitacao = QStringLiteral("@cdSolicitacao");
const QString idVenda = QStringLiteral("@idVenda");
const QString idNota = QStringLiteral("@idNota");
const QString idProduto = QStringLiteral("@idProduto");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString nmRazaoSocial = QStringLiteral("@nmRazaoSocial");
const QString idStatus = QStringLiteral("@idStatus");
const QString idLoja = QStringLiteral("@idLoja");
const QString idTipoSolicitacao = QStringLiteral("@idTipoSolicitacao");
const QString dsObservacaoGarantia = QStringLiteral("@dsObservacaoGarantia");
const QString idSolicitacaoParteOculos = QStringLiteral("@idSolicitacaoParteOculos");
const QString idParte = QStringLiteral("@idParte");
const QString idSolicitacaoAvaria = QStringLiteral("@idSolicitacaoAvaria");
const QString idAvaria = QStringLiteral("@idAvaria");
const QString idHistorico = QStringLiteral("@idHistorico");
const QString dsHistorico = QStringLiteral("@dsHistorico");
const QString flConfidencial = QStringLiteral("@flConfidencial");

constexpr int TamanhoObservacao = 500;
constexpr int TamanhoHistorico = 250;

// A text longer than its column is refused, never cut.
bool cabe(const ProcContext& c, const QString& p, int tamanho) { return texto(c, p).size() <= tamanho; }

bool existe(ProcContext& c, const QString& sql, qint64 id) { return !c.scalar(sql, {{QStringLiteral("id"), id}}).isNull(); }
} // namespace

void registerComSolicitacaoGarantia() {
    // The number users see is the key, given by the insert itself.
    db::ProcRegistry::add(QStringLiteral("SPIcomSolicitacaoGarantia"),
        {idSolicitacao, cdSolicitacao, idVenda, idNota, idProduto, idUsuario, dsObservacao, nmRazaoSocial, idStatus, idLoja,
         idTipoSolicitacao, dsObservacaoGarantia},
        [](ProcContext& c) {
            if (chave(c, idProduto) <= 0 || chave(c, idUsuario) <= 0 || chave(c, idStatus) <= 0 || chave(c, idTipoSolicitacao) <= 0 ||
                !cabe(c, dsObservacao, TamanhoObservacao) || !cabe(c, dsObservacaoGarantia, TamanhoObservacao)) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral(
                "INSERT INTO comSolicitacaoGarantia (idTipoSolicitacao, idVenda, idNota, idProduto, idLoja, idUsuario, idStatus, "
                "dsObservacao, dsObservacaoGarantia, nmRazaoSocial, dtRegistro) VALUES (:t, :v, :n, :p, :l, :u, :s, :o, :g, :r, ivelo_now()) "
                "RETURNING idSolicitacao"),
                {{QStringLiteral("t"), chave(c, idTipoSolicitacao)},
                 {QStringLiteral("v"), chaveOuNula(c, idVenda)},
                 {QStringLiteral("n"), chaveOuNula(c, idNota)},
                 {QStringLiteral("p"), chave(c, idProduto)},
                 {QStringLiteral("l"), chaveOuNula(c, idLoja)},
                 {QStringLiteral("u"), chave(c, idUsuario)},
                 {QStringLiteral("s"), chave(c, idStatus)},
                 {QStringLiteral("o"), textoOuNulo(c, dsObservacao)},
                 {QStringLiteral("g"), textoOuNulo(c, dsObservacaoGarantia)},
                 {QStringLiteral("r"), textoOuNulo(c, nmRazaoSocial)}}).cell(0, 0).toLongLong();
            c.exec(QStringLiteral("UPDATE comSolicitacaoGarantia SET cdSolicitacao = :id WHERE idSolicitacao = :id"), {{QStringLiteral("id"), id}});
            c.out(idSolicitacao, id);
            c.out(cdSolicitacao, id);
            c.setRetorno(id);
        });

    // Number, registering user and date stay.
    db::ProcRegistry::add(QStringLiteral("SPUcomSolicitacaoGarantia"),
        {idSolicitacao, idVenda, idNota, idProduto, idStatus, dsObservacao, nmRazaoSocial, idLoja, idTipoSolicitacao, dsObservacaoGarantia},
        [](ProcContext& c) {
            const qint64 id = chave(c, idSolicitacao);
            qint64 n = 0;
            if (chave(c, idProduto) > 0 && chave(c, idStatus) > 0 && chave(c, idTipoSolicitacao) > 0 &&
                cabe(c, dsObservacao, TamanhoObservacao) && cabe(c, dsObservacaoGarantia, TamanhoObservacao))
                n = c.exec(QStringLiteral(
                    "UPDATE comSolicitacaoGarantia SET idTipoSolicitacao = :t, idVenda = :v, idNota = :n, idProduto = :p, idLoja = :l, "
                    "idStatus = :s, dsObservacao = :o, dsObservacaoGarantia = :g, nmRazaoSocial = :r WHERE idSolicitacao = :id"),
                    {{QStringLiteral("t"), chave(c, idTipoSolicitacao)},
                     {QStringLiteral("v"), chaveOuNula(c, idVenda)},
                     {QStringLiteral("n"), chaveOuNula(c, idNota)},
                     {QStringLiteral("p"), chave(c, idProduto)},
                     {QStringLiteral("l"), chaveOuNula(c, idLoja)},
                     {QStringLiteral("s"), chave(c, idStatus)},
                     {QStringLiteral("o"), textoOuNulo(c, dsObservacao)},
                     {QStringLiteral("g"), textoOuNulo(c, dsObservacaoGarantia)},
                     {QStringLiteral("r"), textoOuNulo(c, nmRazaoSocial)},
                     {QStringLiteral("id"), id}}).rowsAffected;
            c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
        });

    // The request and what is its alone (parts, damages, notes, attachment
    // rows); the occurrence it produced stays in the sale's history.
    db::ProcRegistry::add(QStringLiteral("SPDcomSolicitacaoGarantia"), {idSolicitacao}, [](ProcContext& c) {
        const qint64 id = chave(c, idSolicitacao);
        for (const char* tabela : {"comSolicitacaoParteOculos", "comSolicitacaoAvaria", "comHistoricoSolicitacaoGarantia",
                                   "comArquivoSolicitacaoGarantia"})
            c.exec(QStringLiteral("DELETE FROM %1 WHERE idSolicitacao = :id").arg(QLatin1String(tabela)), {{QStringLiteral("id"), id}});
        c.exec(QStringLiteral("UPDATE tbgOcorrencia SET idSolicitacaoGarantia = NULL WHERE idSolicitacaoGarantia = :id"),
               {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM comSolicitacaoGarantia WHERE idSolicitacao = :id"), {{QStringLiteral("id"), id}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // 1 when the status changed.
    db::ProcRegistry::add(QStringLiteral("SPUcomStatusSolicitacao"), {idSolicitacao, idStatus}, [](ProcContext& c) {
        const qint64 status = chave(c, idStatus);
        const qint64 n = existe(c, QStringLiteral("SELECT 1 FROM comStatusSolicitacaoGarantia WHERE idStatusSolicitacao = :id"), status)
                             ? c.exec(QStringLiteral("UPDATE comSolicitacaoGarantia SET idStatus = :s WHERE idSolicitacao = :id"),
                                      {{QStringLiteral("s"), status}, {QStringLiteral("id"), chave(c, idSolicitacao)}}).rowsAffected
                             : 0;
        c.setRetorno(n == 1 ? 1 : 0);
    });

    db::ProcRegistry::add(QStringLiteral("SPIcomSolicitacaoParteOculos"), {idSolicitacaoParteOculos, idParte, idSolicitacao},
        [](ProcContext& c) {
            const qint64 id = c.exec(QStringLiteral("INSERT INTO comSolicitacaoParteOculos (idParte, idSolicitacao) VALUES (:p, :s) "
                                                    "RETURNING idSolicitacaoParteOculos"),
                                     {{QStringLiteral("p"), chave(c, idParte)}, {QStringLiteral("s"), chave(c, idSolicitacao)}})
                                  .cell(0, 0).toLongLong();
            c.out(idSolicitacaoParteOculos, id);
            c.setRetorno(id);
        });
    db::ProcRegistry::add(QStringLiteral("SPDcomSolicitacaoParteOculos"), {idSolicitacao}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM comSolicitacaoParteOculos WHERE idSolicitacao = :s"), {{QStringLiteral("s"), chave(c, idSolicitacao)}});
        c.setRetorno(chave(c, idSolicitacao));
    });
    db::ProcRegistry::add(QStringLiteral("SPIcomSolicitacaoAvaria"), {idSolicitacaoAvaria, idAvaria, idSolicitacao}, [](ProcContext& c) {
        const qint64 id = c.exec(QStringLiteral("INSERT INTO comSolicitacaoAvaria (idAvaria, idSolicitacao) VALUES (:a, :s) "
                                                "RETURNING idSolicitacaoAvaria"),
                                 {{QStringLiteral("a"), chave(c, idAvaria)}, {QStringLiteral("s"), chave(c, idSolicitacao)}})
                              .cell(0, 0).toLongLong();
        c.out(idSolicitacaoAvaria, id);
        c.setRetorno(id);
    });
    db::ProcRegistry::add(QStringLiteral("SPDcomSolicitacaoAvaria"), {idSolicitacao}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM comSolicitacaoAvaria WHERE idSolicitacao = :s"), {{QStringLiteral("s"), chave(c, idSolicitacao)}});
        c.setRetorno(chave(c, idSolicitacao));
    });

    // A note of at most 250 characters, dated by the server.
    db::ProcRegistry::add(QStringLiteral("SPIcomHistoricoSolicitacaoGarantia2"), {idHistorico, dsHistorico, idUsuario, idSolicitacao, flConfidencial},
        [](ProcContext& c) {
            const QString t = texto(c, dsHistorico);
            if (t.isEmpty() || t.size() > TamanhoHistorico || chave(c, idUsuario) <= 0) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO comHistoricoSolicitacaoGarantia (dsHistorico, idUsuario, idSolicitacao, "
                                                    "flConfidencial, dtRegistro) VALUES (:d, :u, :s, :f, ivelo_now()) RETURNING idHistorico"),
                                     {{QStringLiteral("d"), t},
                                      {QStringLiteral("u"), chave(c, idUsuario)},
                                      {QStringLiteral("s"), chave(c, idSolicitacao)},
                                      {QStringLiteral("f"), flag(c, flConfidencial)}})
                                  .cell(0, 0).toLongLong();
            c.out(idHistorico, id);
            c.setRetorno(id);
        });
    db::ProcRegistry::add(QStringLiteral("SPDcomHistoricoSolicitacaoGarantia"), {idHistorico}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM comHistoricoSolicitacaoGarantia WHERE idHistorico = :id"),
                                {{QStringLiteral("id"), chave(c, idHistorico)}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(chave(c, idHistorico)) : QVariant(-1));
    });
}

} // namespace database
