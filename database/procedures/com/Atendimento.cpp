// The post-sale record of a sale (one per sale) and the answers of its calls.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idPosVenda = u"@idPosVenda"_s;
const QString idVenda = u"@idVenda"_s;
const QString dtInicio = u"@dtInicio"_s;
const QString idStatusPosVenda = u"@idStatusPosVenda"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString nnNPS = u"@nnNPS"_s;
const QString dsObservacoes = u"@dsObservacoes"_s;
const QString idPosVendaResposta = u"@idPosVendaResposta"_s;
const QString idScriptPergunta = u"@idScriptPergunta"_s;
const QString nnSatisfacao = u"@nnSatisfacao"_s;
const QString dsObservacao = u"@dsObservacao"_s;
constexpr int TamanhoObservacoesPosVenda = 500;
constexpr int TamanhoObservacaoResposta = 450;

// The grade, when given, is 0 to 10.
bool notaValida(const ProcContext& c) {
    return c.isNull(nnNPS) || (c.inInt(nnNPS) >= 0 && c.inInt(nnNPS) <= 10);
}

const QString sqlExisteStatusPosVenda =
        u"SELECT 1 FROM comStatusPosVenda WHERE idStatusPosVenda = :s"_s;

bool statusExiste(ProcContext& c, qint64 status) {
    return !c.scalar(sqlExisteStatusPosVenda, {{u"s"_s, status}}).isNull();
}

const QString sqlExisteVenda = u"SELECT 1 FROM tbgVenda WHERE idVenda = :v"_s;
const QString sqlVendaComPosVenda = u"SELECT 1 FROM comPosVenda WHERE idVenda = :v"_s;
const QString sqlInserePosVenda =
        u"INSERT INTO comPosVenda (idVenda, dtInicio, dtFim, idStatusPosVenda, idUsuario, "
        "nnNPS, dsObservacoes) VALUES (:v, :i, "_s;

// A sale has one record: a second insert is refused, not added.
void SPIcomPosVenda(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 status = chave(c, idStatusPosVenda);
    if (!notaValida(c) || texto(c, dsObservacoes).size() > TamanhoObservacoesPosVenda ||
        !statusExiste(c, status) || c.scalar(sqlExisteVenda, {{u"v"_s, venda}}).isNull() ||
        !c.scalar(sqlVendaComPosVenda, {{u"v"_s, venda}}).isNull())
        return c.setRetorno(0);
    const QVariant id = c.scalar(sqlInserePosVenda + c.dialect().now() +
                                         u", :s, :u, :n, :o) RETURNING idPosVenda"_s,
                                 {{u"v"_s, venda},
                                  {u"i"_s, c.in(dtInicio)},
                                  {u"s"_s, status},
                                  {u"u"_s, chaveOuNula(c, idUsuario)},
                                  {u"n"_s, c.in(nnNPS)},
                                  {u"o"_s, textoOuNulo(c, dsObservacoes)}});
    c.out(idPosVenda, id);
    c.setRetorno(1);
}

const QString sqlAlteraPosVenda =
        u"UPDATE comPosVenda SET idStatusPosVenda = :s, idUsuario = :u, nnNPS = :n, "
        "dsObservacoes = :o, dtFim = "_s;

// Only a record whose status still allows a call takes another one, so
// two operators cannot both finish the same sale.
void SPUcomPosVenda(ProcContext& c) {
    const qint64 status = chave(c, idStatusPosVenda);
    if (!notaValida(c) || texto(c, dsObservacoes).size() > TamanhoObservacoesPosVenda ||
        !statusExiste(c, status))
        return c.setRetorno(0);
    const qint64 n = c.exec(sqlAlteraPosVenda + c.dialect().now() +
                                    u" WHERE idPosVenda = :id AND idStatusPosVenda IN (SELECT "
                                    "idStatusPosVenda FROM comStatusPosVenda "
                                    "WHERE flPermiteResponder = 1)"_s,
                            {{u"s"_s, status},
                             {u"u"_s, chaveOuNula(c, idUsuario)},
                             {u"n"_s, c.in(nnNPS)},
                             {u"o"_s, textoOuNulo(c, dsObservacoes)},
                             {u"id"_s, chave(c, idPosVenda)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

const QString sqlExistePosVenda = u"SELECT 1 FROM comPosVenda WHERE idPosVenda = :p"_s;
const QString sqlExisteScriptPergunta =
        u"SELECT 1 FROM comScriptPergunta WHERE idScriptPergunta = :p"_s;
const QString sqlInserePosVendaResposta =
        u"INSERT INTO comPosVendaResposta (idPosVenda, idScriptPergunta, nnSatisfacao, "
        "dsObservacao) VALUES (:r, :p, :s, :o) RETURNING idPosVendaResposta"_s;

void SPIcomPosVendaResposta(ProcContext& c) {
    const qint64 satisfacao = c.isNull(nnSatisfacao) ? -1 : c.inInt(nnSatisfacao);
    const qint64 registro = chave(c, idPosVenda);
    const qint64 pergunta = chave(c, idScriptPergunta);
    if (satisfacao < 0 || satisfacao > 3 ||
        texto(c, dsObservacao).size() > TamanhoObservacaoResposta ||
        c.scalar(sqlExistePosVenda, {{u"p"_s, registro}}).isNull() ||
        c.scalar(sqlExisteScriptPergunta, {{u"p"_s, pergunta}}).isNull())
        return c.setRetorno(0);
    const QVariant id =
            c.scalar(sqlInserePosVendaResposta, {{u"r"_s, registro},
                                                 {u"p"_s, pergunta},
                                                 {u"s"_s, satisfacao},
                                                 {u"o"_s, textoOuNulo(c, dsObservacao)}});
    c.out(idPosVendaResposta, id);
    c.setRetorno(1);
}

} // namespace

// These answer 1 for success, as the call centre reads them.
void registerComAtendimento() {
    db::ProcRegistry::add(
            u"SPIcomPosVenda"_s,
            {idPosVenda, idVenda, dtInicio, idStatusPosVenda, idUsuario, nnNPS, dsObservacoes},
            SPIcomPosVenda);
    db::ProcRegistry::add(u"SPUcomPosVenda"_s,
                          {idPosVenda, idStatusPosVenda, idUsuario, nnNPS, dsObservacoes},
                          SPUcomPosVenda);
    db::ProcRegistry::add(
            u"SPIcomPosVendaResposta"_s,
            {idPosVendaResposta, idPosVenda, idScriptPergunta, nnSatisfacao, dsObservacao},
            SPIcomPosVendaResposta);
}

} // namespace database
