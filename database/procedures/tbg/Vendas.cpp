// The sale header, its events, its client-brand seller and the removal of its
// lens orders. The date rules of the sale entry are checked again here, on
// the server's clock, so no workstation writes a sale dated in the future or
// further back than its shop allows without the operation that permits it.
#include "ParametrosPessoa.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/ResultSet.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idTipoEvento = u"@idTipoEvento"_s;
const QString dtEvento = u"@dtEvento"_s;
const QString dsEvento = u"@dsEvento"_s;
const QString idEventoVenda = u"@idEventoVenda"_s;
const QString idEvento = u"@idEvento"_s;
const QString idVendedorZorvi = u"@idVendedorZorvi"_s;
const QString flGeradoParcela = u"@flGeradoParcela"_s;
const QString idVendaFormaPagamento = u"@idVendaFormaPagamento"_s;
const QString idUsuarioCadastro = u"@idUsuarioCadastro"_s;
const QString idUsuarioRecebe = u"@idUsuarioRecebe"_s;
const QString dsDescricaoProtocolo = u"@dsDescricaoProtocolo"_s;
const QString idProtocoloEntrega = u"@idProtocoloEntrega"_s;

// Dating a new sale further back than its shop allows, or changing the date of a saved one.
constexpr int OperacaoDataRetroativa = 100000264;

const QString idVenda = u"@idVenda"_s;
const QString flPessoaFisica = u"@flPessoaFisica"_s;
const QString dtVenda = u"@dtVenda"_s;
const QString idPessoa = u"@idPessoa"_s;
const QString idLoja = u"@idLoja"_s;
const QString idUnidade = u"@idUnidade"_s;
const QString idVendedor = u"@idVendedor"_s;
const QString idConsultor = u"@idConsultor"_s;
const QString idConvenio = u"@idConvenio"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idTipoVenda = u"@idTipoVenda"_s;
const QString idTipoCobranca = u"@idTipoCobranca"_s;
const QString nmLoginConectado = u"@nmLoginConectado"_s;
const QString nmFavorecido = u"@nmFavorecido"_s;
const QString idAvalista1 = u"@idAvalista1"_s;
const QString idAvalista2 = u"@idAvalista2"_s;
const QString Alteracoes = u"@Alteracoes"_s;

const QStringList parametrosVenda{idVenda,          flPessoaFisica, dtVenda,     idPessoa,
                                  idLoja,           idUnidade,      idVendedor,  idConsultor,
                                  idConvenio,       idUsuario,      idTipoVenda, idTipoCobranca,
                                  nmLoginConectado, nmFavorecido,   idAvalista1, idAvalista2};

QDateTime dataHora(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return db::parseIsoDateTime(v.toString());
}

// The sale entry shows and sends the date to the minute.
bool mesmoMinuto(const QDateTime& a, const QDateTime& b) {
    return a.isValid() == b.isValid() &&
           (!a.isValid() || a.toSecsSinceEpoch() / 60 == b.toSecsSinceEpoch() / 60);
}

const QString sqlAgora = u"SELECT ivelo_now()"_s;

QDateTime agora(ProcContext& c) { return dataHora(c.scalar(sqlAgora)); }

const QString sqlDiasRetroativos =
        u"SELECT QtdDiasRetroativoVenda FROM tbgLoja WHERE idLoja = :l"_s;

// The sale's date as the sale entry allows it: never after today; on a new
// sale, not before the shop's limit unless the user may back-date.
bool dataPermitida(ProcContext& c, const QDateTime& data, bool nova) {
    if (!data.isValid()) return false;
    const QDateTime hoje = agora(c);
    if (data.date() > hoje.date()) return false;
    if (!nova) return true;
    const int dias = c.scalar(sqlDiasRetroativos, {{u"l"_s, chave(c, idLoja)}}).toInt();
    if (data.date().startOfDay() >= hoje.addDays(-dias)) return true;
    return UsuarioPossuiOperacao(c, chave(c, idUsuario), OperacaoDataRetroativa);
}

db::Params valores(const ProcContext& c) {
    return {{u"pf"_s, flag(c, flPessoaFisica, 1)},
            {u"dt"_s, c.in(dtVenda)},
            {u"pessoa"_s, chaveOuNula(c, idPessoa)},
            {u"loja"_s, chaveOuNula(c, idLoja)},
            {u"unidade"_s, chaveOuNula(c, idUnidade)},
            {u"vendedor"_s, chaveOuNula(c, idVendedor)},
            {u"consultor"_s, chaveOuNula(c, idConsultor)},
            {u"convenio"_s, chaveOuNula(c, idConvenio)},
            {u"tipo"_s, chaveOuNula(c, idTipoVenda)},
            {u"cobranca"_s, chaveOuNula(c, idTipoCobranca)},
            {u"favorecido"_s, textoOuNulo(c, nmFavorecido)},
            {u"av1"_s, chaveOuNula(c, idAvalista1)},
            {u"av2"_s, chaveOuNula(c, idAvalista2)}};
}

// What a header needs to be a sale at all.
bool cabecalhoCompleto(const ProcContext& c) {
    return chave(c, idPessoa) > 0 && chave(c, idLoja) > 0 && chave(c, idVendedor) > 0 &&
           texto(c, nmFavorecido).size() <= 200;
}

const QString sqlInsereVendaAlteracao =
        u"INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, nmLoginConectado, idUsuario, "
        "dtAlteracao) VALUES (:v, :d, :l, :u, ivelo_now())"_s;

void registraAlteracao(ProcContext& c, qint64 venda, const QString& descricao) {
    c.exec(sqlInsereVendaAlteracao, {{u"v"_s, venda},
                                     {u"d"_s, descricao},
                                     {u"l"_s, texto(c, nmLoginConectado).left(20)},
                                     {u"u"_s, chaveOuNula(c, idUsuario)}});
}

const QString sqlInsereVenda =
        u"INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, idPessoa, idLoja, idUnidade, "
        "idVendedor, idConsultor, idConvenio, idUsuario, idTipoVenda, idTipoCobranca, "
        "nmFavorecido, idAvalista1, idAvalista2, idStatusFinanceiro, dtRegistro) "
        "VALUES (%1, :pf, :dt, :pessoa, :loja, :unidade, :vendedor, :consultor, :convenio, "
        ":usuario, :tipo, :cobranca, :favorecido, :av1, :av2, 1, ivelo_now()) "
        "RETURNING idVenda"_s;

void SPItbgVenda(ProcContext& c) {
    if (!cabecalhoCompleto(c) || !dataPermitida(c, dataHora(c.in(dtVenda)), true)) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet r = c.exec(sqlInsereVenda.arg(c.dialect().nextValue(u"SQ_cdVenda"_s)),
                                   valores(c), {{u"usuario"_s, chaveOuNula(c, idUsuario)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    registraAlteracao(c, id, u"Venda incluída."_s);
    c.out(idVenda, id);
    c.setRetorno(id);
}

const QString sqlDataDaVenda = u"SELECT dtVenda FROM tbgVenda WHERE idVenda = :id"_s;
const QString sqlAlteraVenda =
        u"UPDATE tbgVenda SET flPessoaFisica = :pf, dtVenda = :dt, idPessoa = :pessoa, "
        "idUnidade = :unidade, idVendedor = :vendedor, idConsultor = :consultor, idConvenio = "
        ":convenio, idTipoVenda = :tipo, idTipoCobranca = :cobranca, nmFavorecido = :favorecido, "
        "idAvalista1 = :av1, idAvalista2 = :av2 WHERE idVenda = :id"_s;

void SPUtbgVenda(ProcContext& c) {
    const qint64 id = chave(c, idVenda);
    const db::ResultSet atual = c.exec(sqlDataDaVenda + c.dialect().forUpdate(), {{u"id"_s, id}});
    if (atual.rowCount() == 0 || !cabecalhoCompleto(c)) {
        c.setRetorno(-1);
        return;
    }
    const QDateTime nova = dataHora(c.in(dtVenda));
    if (!dataPermitida(c, nova, false) ||
        (mesmoMinuto(nova, dataHora(atual.cell(0, 0))) == false &&
         !UsuarioPossuiOperacao(c, chave(c, idUsuario), OperacaoDataRetroativa))) {
        c.setRetorno(-1);
        return;
    }
    // A sale stays in its own shop (and its receivables with it), whichever
    // of the user's shops it is edited from.
    c.exec(sqlAlteraVenda, valores(c), {{u"id"_s, id}});
    registraAlteracao(c, id, texto(c, Alteracoes));
    c.setRetorno(id);
}

const QString sqlVendaComDocumentos = u"SELECT 1 FROM fisCupomFiscal WHERE idVenda = :id "
                                      "UNION ALL SELECT 1 FROM fisNotaFiscalConsumidor "
                                      "WHERE idVenda = :id UNION ALL SELECT 1 "
                                      "FROM labOS WHERE idVenda = :id"_s;
const QString sqlExcluiEventoVenda = u"DELETE FROM tbgEventoVenda WHERE idVenda = :id"_s;
const QString sqlExcluiVendaAlteracao = u"DELETE FROM tbgVendaAlteracao WHERE idVenda = :id"_s;
const QString sqlExcluiVenda = u"DELETE FROM tbgVenda WHERE idVenda = :id"_s;

// A sale with a fiscal document or a lens order is not deleted; its events
// and change records go with it.
void SPDtbgVenda(ProcContext& c) {
    const qint64 id = chave(c, idVenda);
    const QVariant usada = c.scalar(sqlVendaComDocumentos, {{u"id"_s, id}});
    if (!usada.isNull()) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiEventoVenda, {{u"id"_s, id}});
    c.exec(sqlExcluiVendaAlteracao, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiVenda, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? id : -1);
}

const QString sqlExisteVendaETipo =
        u"SELECT 1 FROM tbgVenda V, tbgTipoEvento T WHERE V.idVenda = :v AND T.idTipoEvento = :t"_s;
const QString sqlInsereEventoVenda =
        u"INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, dtEvento, idPessoa) "
        "VALUES (:v, :t, :d, COALESCE(:dt, ivelo_now()), :p) "
        "RETURNING idEventoVenda"_s;

// One event of a sale; @Retorno is the new event's key, -1 when the sale
// or the type does not exist.
void SPItbgEventoVenda(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 tipo = chave(c, idTipoEvento);
    const bool existe = !c.scalar(sqlExisteVendaETipo, {{u"v"_s, venda}, {u"t"_s, tipo}}).isNull();
    if (!existe) {
        c.setRetorno(-1);
        return;
    }
    const QVariant quando = c.in(dtEvento);
    const qint64 id = c.exec(sqlInsereEventoVenda, {{u"v"_s, venda},
                                                    {u"t"_s, tipo},
                                                    {u"d"_s, texto(c, dsEvento).left(350)},
                                                    {u"dt"_s, quando},
                                                    {u"p"_s, chaveOuNula(c, idPessoa)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idEventoVenda, id);
    c.out(idEvento, id);
    c.setRetorno(id);
}

const QString sqlAlteraVendedorZorvi =
        u"UPDATE tbgVenda SET idVendedorZorvi = :f WHERE idVenda = :v"_s;

// Sets (or, with none, removes) the client-brand seller; 1 when the sale was changed.
void SPUtbgVendaVendedorZorvi(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 n = c.exec(sqlAlteraVendedorZorvi,
                            {{u"f"_s, chaveOuNula(c, idVendedorZorvi)}, {u"v"_s, venda}})
                             .rowsAffected;
    if (n != 1) {
        c.setRetorno(0);
        return;
    }
    registraAlteracao(c, venda, texto(c, Alteracoes));
    c.setRetorno(1);
}

const QString sqlMarcaParcelasGeradas = u"UPDATE tbgVendaFormaPagamento SET flGeradoParcela = :g "
                                        "WHERE idVendaFormaPagamento = :l"_s;

// Marks a payment line as having (or no longer having) its invoices; 1
// when the line exists, -1 otherwise.
void SPUtbgVendaFormaPagamento_GeradoPagamento(ProcContext& c) {
    const qint64 n =
            c.exec(sqlMarcaParcelasGeradas, {{u"g"_s, c.in(flGeradoParcela).toBool() ? 1 : 0},
                                             {u"l"_s, chave(c, idVendaFormaPagamento)}})
                    .rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

const QString sqlExisteVenda = u"SELECT 1 FROM tbgVenda WHERE idVenda = :v"_s;
const QString sqlInsereProtocoloEntrega =
        u"INSERT INTO proProtocoloEntrega (idUsuarioCadastro, idUsuarioRecebe, "
        "dsDescricaoProtocolo, idVenda, dtCadastro) VALUES (:c, :r, :d, :v, ivelo_now()) "
        "RETURNING idProtocoloEntrega"_s;

// The delivery protocol of a sale's warranty link, addressed to the user
// who follows warranties; @idProtocoloEntrega is its key.
void SPIproProtocoloEntrega_ComVenda(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    if (c.scalar(sqlExisteVenda, {{u"v"_s, venda}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id =
            c.exec(sqlInsereProtocoloEntrega, {{u"c"_s, chaveOuNula(c, idUsuarioCadastro)},
                                               {u"r"_s, chaveOuNula(c, idUsuarioRecebe)},
                                               {u"d"_s, texto(c, dsDescricaoProtocolo).left(200)},
                                               {u"v"_s, venda}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(idProtocoloEntrega, id);
    c.setRetorno(id);
}

} // namespace

void registerTbgVenda() {
    db::ProcRegistry::add(u"SPItbgVenda"_s, parametrosVenda, SPItbgVenda);
    db::ProcRegistry::add(u"SPUtbgVenda"_s, parametrosVenda + QStringList{Alteracoes}, SPUtbgVenda);
    db::ProcRegistry::add(u"SPDtbgVenda"_s, {idVenda, nmLoginConectado}, SPDtbgVenda);
    db::ProcRegistry::add(
            u"SPItbgEventoVenda"_s,
            {idEventoVenda, idEvento, dsEvento, dtEvento, idVenda, idPessoa, idTipoEvento},
            SPItbgEventoVenda);
    db::ProcRegistry::add(u"SPUtbgVendaVendedorZorvi"_s,
                          {idVenda, idVendedorZorvi, nmLoginConectado, idUsuario, Alteracoes},
                          SPUtbgVendaVendedorZorvi);
    db::ProcRegistry::add(u"SPUtbgVendaFormaPagamento_GeradoPagamento"_s,
                          {idVendaFormaPagamento, flGeradoParcela},
                          SPUtbgVendaFormaPagamento_GeradoPagamento);
    db::ProcRegistry::add(
            u"SPIproProtocoloEntrega_ComVenda"_s,
            {idProtocoloEntrega, idUsuarioCadastro, dsDescricaoProtocolo, idUsuarioRecebe, idVenda},
            SPIproProtocoloEntrega_ComVenda);
}

} // namespace database
