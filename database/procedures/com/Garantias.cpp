// Warranty requests: the request, its status, its damaged parts and kinds of
// damage, and its notes.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idSolicitacao = u"@idSolicitacao"_s;
const QString cdSolicitacao = u"@cdSolicitacao"_s;
const QString idVenda = u"@idVenda"_s;
const QString idNota = u"@idNota"_s;
const QString idProduto = u"@idProduto"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString nmRazaoSocial = u"@nmRazaoSocial"_s;
const QString idStatus = u"@idStatus"_s;
const QString idLoja = u"@idLoja"_s;
const QString idTipoSolicitacao = u"@idTipoSolicitacao"_s;
const QString dsObservacaoGarantia = u"@dsObservacaoGarantia"_s;
const QString idSolicitacaoParteOculos = u"@idSolicitacaoParteOculos"_s;
const QString idParte = u"@idParte"_s;
const QString idSolicitacaoAvaria = u"@idSolicitacaoAvaria"_s;
const QString idAvaria = u"@idAvaria"_s;
const QString idHistorico = u"@idHistorico"_s;
const QString dsHistorico = u"@dsHistorico"_s;
const QString flConfidencial = u"@flConfidencial"_s;

constexpr int TamanhoObservacao = 500;
constexpr int TamanhoHistorico = 250;

// A text longer than its column is refused, never cut.
bool cabe(const ProcContext& c, const QString& p, int tamanho) {
    return texto(c, p).size() <= tamanho;
}

bool existe(ProcContext& c, const QString& sql, qint64 id) {
    return !c.scalar(sql, {{u"id"_s, id}}).isNull();
}

const QString sqlInsereSolicitacao =
        u"INSERT INTO comSolicitacaoGarantia (idTipoSolicitacao, idVenda, idNota, idProduto, "
        "idLoja, idUsuario, idStatus, dsObservacao, dsObservacaoGarantia, nmRazaoSocial, "
        "dtRegistro) VALUES (:t, :v, :n, :p, :l, :u, :s, :o, :g, :r, ivelo_now()) "
        "RETURNING idSolicitacao"_s;
const QString sqlNumeraSolicitacao = u"UPDATE comSolicitacaoGarantia SET cdSolicitacao = :id "
                                     "WHERE idSolicitacao = :id"_s;

// The number users see is the key, given by the insert itself.
void SPIcomSolicitacaoGarantia(ProcContext& c) {
    if (chave(c, idProduto) <= 0 || chave(c, idUsuario) <= 0 || chave(c, idStatus) <= 0 ||
        chave(c, idTipoSolicitacao) <= 0 || !cabe(c, dsObservacao, TamanhoObservacao) ||
        !cabe(c, dsObservacaoGarantia, TamanhoObservacao)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereSolicitacao, {{u"t"_s, chave(c, idTipoSolicitacao)},
                                                    {u"v"_s, chaveOuNula(c, idVenda)},
                                                    {u"n"_s, chaveOuNula(c, idNota)},
                                                    {u"p"_s, chave(c, idProduto)},
                                                    {u"l"_s, chaveOuNula(c, idLoja)},
                                                    {u"u"_s, chave(c, idUsuario)},
                                                    {u"s"_s, chave(c, idStatus)},
                                                    {u"o"_s, textoOuNulo(c, dsObservacao)},
                                                    {u"g"_s, textoOuNulo(c, dsObservacaoGarantia)},
                                                    {u"r"_s, textoOuNulo(c, nmRazaoSocial)}})
                              .cell(0, 0)
                              .toLongLong();
    c.exec(sqlNumeraSolicitacao, {{u"id"_s, id}});
    c.out(idSolicitacao, id);
    c.out(cdSolicitacao, id);
    c.setRetorno(id);
}

const QString sqlAlteraSolicitacao =
        u"UPDATE comSolicitacaoGarantia SET idTipoSolicitacao = :t, idVenda = :v, idNota = :n, "
        "idProduto = :p, idLoja = :l, idStatus = :s, dsObservacao = :o, dsObservacaoGarantia = :g, "
        "nmRazaoSocial = :r WHERE idSolicitacao = :id"_s;

// Number, registering user and date stay.
void SPUcomSolicitacaoGarantia(ProcContext& c) {
    const qint64 id = chave(c, idSolicitacao);
    qint64 n = 0;
    if (chave(c, idProduto) > 0 && chave(c, idStatus) > 0 && chave(c, idTipoSolicitacao) > 0 &&
        cabe(c, dsObservacao, TamanhoObservacao) &&
        cabe(c, dsObservacaoGarantia, TamanhoObservacao))
        n = c.exec(sqlAlteraSolicitacao, {{u"t"_s, chave(c, idTipoSolicitacao)},
                                          {u"v"_s, chaveOuNula(c, idVenda)},
                                          {u"n"_s, chaveOuNula(c, idNota)},
                                          {u"p"_s, chave(c, idProduto)},
                                          {u"l"_s, chaveOuNula(c, idLoja)},
                                          {u"s"_s, chave(c, idStatus)},
                                          {u"o"_s, textoOuNulo(c, dsObservacao)},
                                          {u"g"_s, textoOuNulo(c, dsObservacaoGarantia)},
                                          {u"r"_s, textoOuNulo(c, nmRazaoSocial)},
                                          {u"id"_s, id}})
                    .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExcluiDaSolicitacao = u"DELETE FROM %1 WHERE idSolicitacao = :id"_s;
const QString sqlSoltaOcorrencias = u"UPDATE tbgOcorrencia SET idSolicitacaoGarantia = NULL "
                                    "WHERE idSolicitacaoGarantia = :id"_s;
const QString sqlExcluiSolicitacao =
        u"DELETE FROM comSolicitacaoGarantia WHERE idSolicitacao = :id"_s;

// The request and what is its alone (parts, damages, notes, attachment
// rows); the occurrence it produced stays in the sale's history.
void SPDcomSolicitacaoGarantia(ProcContext& c) {
    const qint64 id = chave(c, idSolicitacao);
    for (const char* tabela : {"comSolicitacaoParteOculos", "comSolicitacaoAvaria",
                               "comHistoricoSolicitacaoGarantia", "comArquivoSolicitacaoGarantia"})
        c.exec(sqlExcluiDaSolicitacao.arg(QLatin1String(tabela)), {{u"id"_s, id}});
    c.exec(sqlSoltaOcorrencias, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiSolicitacao, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExisteStatus =
        u"SELECT 1 FROM comStatusSolicitacaoGarantia WHERE idStatusSolicitacao = :id"_s;
const QString sqlAlteraStatusDaSolicitacao =
        u"UPDATE comSolicitacaoGarantia SET idStatus = :s WHERE idSolicitacao = :id"_s;

// 1 when the status changed.
void SPUcomStatusSolicitacao(ProcContext& c) {
    const qint64 status = chave(c, idStatus);
    const qint64 n = existe(c, sqlExisteStatus, status)
                             ? c.exec(sqlAlteraStatusDaSolicitacao,
                                      {{u"s"_s, status}, {u"id"_s, chave(c, idSolicitacao)}})
                                       .rowsAffected
                             : 0;
    c.setRetorno(n == 1 ? 1 : 0);
}

const QString sqlInsereSolicitacaoParteOculos =
        u"INSERT INTO comSolicitacaoParteOculos (idParte, idSolicitacao) "
        "VALUES (:p, :s) RETURNING idSolicitacaoParteOculos"_s;

void SPIcomSolicitacaoParteOculos(ProcContext& c) {
    const qint64 id = c.exec(sqlInsereSolicitacaoParteOculos,
                             {{u"p"_s, chave(c, idParte)}, {u"s"_s, chave(c, idSolicitacao)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idSolicitacaoParteOculos, id);
    c.setRetorno(id);
}

const QString sqlExcluiPartesDaSolicitacao =
        u"DELETE FROM comSolicitacaoParteOculos WHERE idSolicitacao = :s"_s;

void SPDcomSolicitacaoParteOculos(ProcContext& c) {
    c.exec(sqlExcluiPartesDaSolicitacao, {{u"s"_s, chave(c, idSolicitacao)}});
    c.setRetorno(chave(c, idSolicitacao));
}

const QString sqlInsereSolicitacaoAvaria =
        u"INSERT INTO comSolicitacaoAvaria (idAvaria, idSolicitacao) "
        "VALUES (:a, :s) RETURNING idSolicitacaoAvaria"_s;

void SPIcomSolicitacaoAvaria(ProcContext& c) {
    const qint64 id = c.exec(sqlInsereSolicitacaoAvaria,
                             {{u"a"_s, chave(c, idAvaria)}, {u"s"_s, chave(c, idSolicitacao)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idSolicitacaoAvaria, id);
    c.setRetorno(id);
}

const QString sqlExcluiAvariasDaSolicitacao =
        u"DELETE FROM comSolicitacaoAvaria WHERE idSolicitacao = :s"_s;

void SPDcomSolicitacaoAvaria(ProcContext& c) {
    c.exec(sqlExcluiAvariasDaSolicitacao, {{u"s"_s, chave(c, idSolicitacao)}});
    c.setRetorno(chave(c, idSolicitacao));
}

const QString sqlInsereHistorico =
        u"INSERT INTO comHistoricoSolicitacaoGarantia (dsHistorico, idUsuario, idSolicitacao, "
        "flConfidencial, dtRegistro) VALUES (:d, :u, :s, :f, ivelo_now()) "
        "RETURNING idHistorico"_s;

// A note of at most 250 characters, dated by the server.
void SPIcomHistoricoSolicitacaoGarantia2(ProcContext& c) {
    const QString t = texto(c, dsHistorico);
    if (t.isEmpty() || t.size() > TamanhoHistorico || chave(c, idUsuario) <= 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereHistorico, {{u"d"_s, t},
                                                  {u"u"_s, chave(c, idUsuario)},
                                                  {u"s"_s, chave(c, idSolicitacao)},
                                                  {u"f"_s, flag(c, flConfidencial)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idHistorico, id);
    c.setRetorno(id);
}

const QString sqlExcluiHistorico =
        u"DELETE FROM comHistoricoSolicitacaoGarantia WHERE idHistorico = :id"_s;

void SPDcomHistoricoSolicitacaoGarantia(ProcContext& c) {
    const qint64 n = c.exec(sqlExcluiHistorico, {{u"id"_s, chave(c, idHistorico)}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(chave(c, idHistorico)) : QVariant(-1));
}

} // namespace

void registerComSolicitacaoGarantia() {
    db::ProcRegistry::add(u"SPIcomSolicitacaoGarantia"_s,
                          {idSolicitacao, cdSolicitacao, idVenda, idNota, idProduto, idUsuario,
                           dsObservacao, nmRazaoSocial, idStatus, idLoja, idTipoSolicitacao,
                           dsObservacaoGarantia},
                          SPIcomSolicitacaoGarantia);
    db::ProcRegistry::add(u"SPUcomSolicitacaoGarantia"_s,
                          {idSolicitacao, idVenda, idNota, idProduto, idStatus, dsObservacao,
                           nmRazaoSocial, idLoja, idTipoSolicitacao, dsObservacaoGarantia},
                          SPUcomSolicitacaoGarantia);
    db::ProcRegistry::add(u"SPDcomSolicitacaoGarantia"_s, {idSolicitacao},
                          SPDcomSolicitacaoGarantia);
    db::ProcRegistry::add(u"SPUcomStatusSolicitacao"_s, {idSolicitacao, idStatus},
                          SPUcomStatusSolicitacao);
    db::ProcRegistry::add(u"SPIcomSolicitacaoParteOculos"_s,
                          {idSolicitacaoParteOculos, idParte, idSolicitacao},
                          SPIcomSolicitacaoParteOculos);
    db::ProcRegistry::add(u"SPDcomSolicitacaoParteOculos"_s, {idSolicitacao},
                          SPDcomSolicitacaoParteOculos);
    db::ProcRegistry::add(u"SPIcomSolicitacaoAvaria"_s,
                          {idSolicitacaoAvaria, idAvaria, idSolicitacao}, SPIcomSolicitacaoAvaria);
    db::ProcRegistry::add(u"SPDcomSolicitacaoAvaria"_s, {idSolicitacao}, SPDcomSolicitacaoAvaria);
    db::ProcRegistry::add(u"SPIcomHistoricoSolicitacaoGarantia2"_s,
                          {idHistorico, dsHistorico, idUsuario, idSolicitacao, flConfidencial},
                          SPIcomHistoricoSolicitacaoGarantia2);
    db::ProcRegistry::add(u"SPDcomHistoricoSolicitacaoGarantia"_s, {idHistorico},
                          SPDcomHistoricoSolicitacaoGarantia);
}

} // namespace database

namespace database {

namespace {
const QString idAvaria2 = u"@idAvaria"_s;
const QString dsAvaria = u"@dsAvaria"_s;
const QString idParte2 = u"@idParte"_s;
const QString dsParte = u"@dsParte"_s;
const QString idStatus2 = u"@idStatus"_s;
const QString dsStatus = u"@dsStatus"_s;
const QString flFinaliza = u"@flFinaliza"_s;
const QString dsCor = u"@dsCor"_s;
const QString nnOrdem = u"@nnOrdem"_s;

constexpr int TamanhoDescricao = 150;
constexpr int CoresStatus = 6;

// A one-column lookup of the requests (kinds of damage, spectacle parts):
// insert, update and delete, the description trimmed and at most 150.
struct Descricao {
    QString tabela, sufixo, chaveCol, textoCol, chaveParam, textoParam;
    QString filhos; // the table whose rows name one
};

const Descricao Descricoes[] = {
        {u"comAvaria"_s, u"comAvaria"_s, u"idAvaria"_s, u"dsAvaria"_s, idAvaria2, dsAvaria,
         u"comSolicitacaoAvaria"_s},
        {u"comParteOculos"_s, u"comParteOculos"_s, u"idParte"_s, u"dsParte"_s, idParte2, dsParte,
         u"comSolicitacaoParteOculos"_s},
};

const QString sqlInsereDescricao = u"INSERT INTO %1 (%2) VALUES (:d) RETURNING %3"_s;

void insereDescricao(ProcContext& c, const Descricao& k) {
    const QString t = pessoa::texto(c, k.textoParam);
    if (t.isEmpty() || t.size() > TamanhoDescricao) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id =
            c.exec(sqlInsereDescricao.arg(k.tabela, k.textoCol, k.chaveCol), {{u"d"_s, t}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(k.chaveParam, id);
    c.out(k.textoParam, t);
    c.setRetorno(id);
}

const QString sqlAlteraDescricao = u"UPDATE %1 SET %2 = :d WHERE %3 = :id"_s;

void alteraDescricao(ProcContext& c, const Descricao& k) {
    const QString t = pessoa::texto(c, k.textoParam);
    const qint64 id = pessoa::chave(c, k.chaveParam);
    const qint64 n = t.isEmpty() || t.size() > TamanhoDescricao
                             ? 0
                             : c.exec(sqlAlteraDescricao.arg(k.tabela, k.textoCol, k.chaveCol),
                                      {{u"d"_s, t}, {u"id"_s, id}})
                                       .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlDescricaoEmUso = u"SELECT 1 FROM %1 WHERE %2 = :id"_s;
const QString sqlExcluiDescricao = u"DELETE FROM %1 WHERE %2 = :id"_s;

// One that a request names stays.
void excluiDescricao(ProcContext& c, const Descricao& k) {
    const qint64 id = pessoa::chave(c, k.chaveParam);
    if (!c.scalar(sqlDescricaoEmUso.arg(k.filhos, k.chaveCol), {{u"id"_s, id}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n =
            c.exec(sqlExcluiDescricao.arg(k.tabela, k.chaveCol), {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

bool statusValido(const ProcContext& c) {
    const QString t = pessoa::texto(c, dsStatus);
    const qint64 cor = c.inInt(dsCor);
    return !t.isEmpty() && t.size() <= TamanhoDescricao && cor >= 0 && cor < CoresStatus;
}

bool statusFixo(qint64 id) { return id == 1 || id == 7 || id == 8 || id == 9; }

const QString sqlProximoStatus = u"SELECT "_s;
const QString sqlInsereStatus =
        u"INSERT INTO comStatusSolicitacaoGarantia (idStatusSolicitacao, dsStatus, flFinaliza, "
        "dsCor, nnOrdem) VALUES (:id, :d, :f, :c, :o)"_s;

void SPIcomStatusSolicitacaoGarantia(ProcContext& c) {
    if (!statusValido(c)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id =
            c.scalar(sqlProximoStatus + c.dialect().nextValue(u"SQ_idStatusSolicitacao"_s))
                    .toLongLong();
    c.exec(sqlInsereStatus, {{u"id"_s, id},
                             {u"d"_s, pessoa::texto(c, dsStatus)},
                             {u"f"_s, pessoa::flag(c, flFinaliza)},
                             {u"c"_s, c.inInt(dsCor)},
                             {u"o"_s, c.inInt(nnOrdem)}});
    c.out(idStatus2, id);
    c.setRetorno(id);
}

const QString sqlAlteraStatus =
        u"UPDATE comStatusSolicitacaoGarantia SET dsStatus = :d, flFinaliza = :f, dsCor = :c, "
        "nnOrdem = :o WHERE idStatusSolicitacao = :id"_s;

void SPUcomStatusSolicitacaoGarantia(ProcContext& c) {
    const qint64 id = pessoa::chave(c, idStatus2);
    const qint64 n = !statusValido(c)
                             ? 0
                             : c.exec(sqlAlteraStatus, {{u"d"_s, pessoa::texto(c, dsStatus)},
                                                        {u"f"_s, pessoa::flag(c, flFinaliza)},
                                                        {u"c"_s, c.inInt(dsCor)},
                                                        {u"o"_s, c.inInt(nnOrdem)},
                                                        {u"id"_s, id}})
                                       .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlStatusEmUso = u"SELECT 1 FROM comSolicitacaoGarantia WHERE idStatus = :id"_s;
const QString sqlExcluiStatus =
        u"DELETE FROM comStatusSolicitacaoGarantia WHERE idStatusSolicitacao = :id"_s;

// The statuses the program relies on, and any a request is in, stay.
void SPDcomStatusSolicitacaoGarantia(ProcContext& c) {
    const qint64 id = pessoa::chave(c, idStatus2);
    if (statusFixo(id) || !c.scalar(sqlStatusEmUso, {{u"id"_s, id}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiStatus, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

void registerComCadastrosGarantia() {
    for (const Descricao& k : Descricoes) {
        db::ProcRegistry::add(u"SPI"_s + k.sufixo, {k.chaveParam, k.textoParam},
                              [k](ProcContext& c) { insereDescricao(c, k); });
        db::ProcRegistry::add(u"SPU"_s + k.sufixo, {k.chaveParam, k.textoParam},
                              [k](ProcContext& c) { alteraDescricao(c, k); });
        db::ProcRegistry::add(u"SPD"_s + k.sufixo, {k.chaveParam},
                              [k](ProcContext& c) { excluiDescricao(c, k); });
    }
    db::ProcRegistry::add(u"SPIcomStatusSolicitacaoGarantia"_s,
                          {idStatus2, dsStatus, flFinaliza, dsCor, nnOrdem},
                          SPIcomStatusSolicitacaoGarantia);
    db::ProcRegistry::add(u"SPUcomStatusSolicitacaoGarantia"_s,
                          {idStatus2, dsStatus, flFinaliza, dsCor, nnOrdem},
                          SPUcomStatusSolicitacaoGarantia);
    db::ProcRegistry::add(u"SPDcomStatusSolicitacaoGarantia"_s, {idStatus2},
                          SPDcomStatusSolicitacaoGarantia);
}

} // namespace database
