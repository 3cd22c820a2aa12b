// The post-sale record of a sale (one per sale) and the answers of its calls.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idPosVenda = QStringLiteral("@idPosVenda");
const QString idVenda = QStringLiteral("@idVenda");
const QString dtInicio = QStringLiteral("@dtInicio");
const QString idStatusPosVenda = QStringLiteral("@idStatusPosVenda");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString nnNPS = QStringLiteral("@nnNPS");
const QString dsObservacoes = QStringLiteral("@dsObservacoes");
const QString idPosVendaResposta = QStringLiteral("@idPosVendaResposta");
const QString idScriptPergunta = QStringLiteral("@idScriptPergunta");
const QString nnSatisfacao = QStringLiteral("@nnSatisfacao");
const QString dsObservacao = QStringLiteral("@dsObservacao");
constexpr int TamanhoObservacoesPosVenda = 500;
constexpr int TamanhoObservacaoResposta = 450;

// The grade, when given, is 0 to 10.
bool notaValida(const ProcContext& c) { return c.isNull(nnNPS) || (c.inInt(nnNPS) >= 0 && c.inInt(nnNPS) <= 10); }

bool statusExiste(ProcContext& c, qint64 status) {
    return !c.scalar(QStringLiteral("SELECT 1 FROM comStatusPosVenda WHERE idStatusPosVenda = :s"), {{QStringLiteral("s"), status}}).isNull();
}
} // namespace

// These answer 1 for success, as the call centre reads them.
void registerComAtendimento() {
    // A sale has one record: a second insert is refused, not added.
    db::ProcRegistry::add(QStringLiteral("SPIcomPosVenda"), {idPosVenda, idVenda, dtInicio, idStatusPosVenda, idUsuario, nnNPS, dsObservacoes},
                          [](ProcContext& c) {
        const qint64 venda = chave(c, idVenda);
        const qint64 status = chave(c, idStatusPosVenda);
        if (!notaValida(c) || texto(c, dsObservacoes).size() > TamanhoObservacoesPosVenda || !statusExiste(c, status) ||
            c.scalar(QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).isNull() ||
            !c.scalar(QStringLiteral("SELECT 1 FROM comPosVenda WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).isNull())
            return c.setRetorno(0);
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comPosVenda (idVenda, dtInicio, dtFim, idStatusPosVenda, idUsuario, nnNPS, dsObservacoes) "
                                                    "VALUES (:v, :i, ") +
                                         c.dialect().now() + QStringLiteral(", :s, :u, :n, :o) RETURNING idPosVenda"),
                                     {{QStringLiteral("v"), venda},
                                      {QStringLiteral("i"), c.in(dtInicio)},
                                      {QStringLiteral("s"), status},
                                      {QStringLiteral("u"), chaveOuNula(c, idUsuario)},
                                      {QStringLiteral("n"), c.in(nnNPS)},
                                      {QStringLiteral("o"), textoOuNulo(c, dsObservacoes)}});
        c.out(idPosVenda, id);
        c.setRetorno(1);
    });

    // Only a record whose status still allows a call takes another one, so
    // two operators cannot both finish the same sale.
    db::ProcRegistry::add(QStringLiteral("SPUcomPosVenda"), {idPosVenda, idStatusPosVenda, idUsuario, nnNPS, dsObservacoes}, [](ProcContext& c) {
        const qint64 status = chave(c, idStatusPosVenda);
        if (!notaValida(c) || texto(c, dsObservacoes).size() > TamanhoObservacoesPosVenda || !statusExiste(c, status)) return c.setRetorno(0);
        const qint64 n = c.exec(QStringLiteral("UPDATE comPosVenda SET idStatusPosVenda = :s, idUsuario = :u, nnNPS = :n, dsObservacoes = :o, "
                                               "dtFim = ") +
                                    c.dialect().now() +
                                    QStringLiteral(" WHERE idPosVenda = :id AND idStatusPosVenda IN "
                                                   "(SELECT idStatusPosVenda FROM comStatusPosVenda WHERE flPermiteResponder = 1)"),
                                {{QStringLiteral("s"), status},
                                 {QStringLiteral("u"), chaveOuNula(c, idUsuario)},
                                 {QStringLiteral("n"), c.in(nnNPS)},
                                 {QStringLiteral("o"), textoOuNulo(c, dsObservacoes)},
                                 {QStringLiteral("id"), chave(c, idPosVenda)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });

    db::ProcRegistry::add(QStringLiteral("SPIcomPosVendaResposta"), {idPosVendaResposta, idPosVenda, idScriptPergunta, nnSatisfacao, dsObservacao},
                          [](ProcContext& c) {
        const qint64 satisfacao = c.isNull(nnSatisfacao) ? -1 : c.inInt(nnSatisfacao);
        const qint64 registro = chave(c, idPosVenda);
        const qint64 pergunta = chave(c, idScriptPergunta);
        if (satisfacao < 0 || satisfacao > 3 || texto(c, dsObservacao).size() > TamanhoObservacaoResposta ||
            c.scalar(QStringLiteral("SELECT 1 FROM comPosVenda WHERE idPosVenda = :p"), {{QStringLiteral("p"), registro}}).isNull() ||
            c.scalar(QStringLiteral("SELECT 1 FROM comScriptPergunta WHERE idScriptPergunta = :p"), {{QStringLiteral("p"), pergunta}}).isNull())
            return c.setRetorno(0);
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comPosVendaResposta (idPosVenda, idScriptPergunta, nnSatisfacao, dsObservacao) "
                                                    "VALUES (:r, :p, :s, :o) RETURNING idPosVendaResposta"),
                                     {{QStringLiteral("r"), registro},
                                      {QStringLiteral("p"), pergunta},
                                      {QStringLiteral("s"), satisfacao},
                                      {QStringLiteral("o"), textoOuNulo(c, dsObservacao)}});
        c.out(idPosVendaResposta, id);
        c.setRetorno(1);
    });
}

} // namespace database
