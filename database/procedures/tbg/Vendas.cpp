// The sale header, its events, its client-brand seller and the removal of its
// lens orders. The date rules of the sale entry are checked again here, on
// the server's clock, so no workstation writes a sale dated in the future or
// further back than its shop allows without the operation that permits it.
#include "ParametrosPessoa.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/ResultSet.h"

#include <QDateTime>

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

// Dating a new sale further back than its shop allows, or changing the date of a saved one.
constexpr int OperacaoDataRetroativa = 100000264;

const QString idVenda = QStringLiteral("@idVenda");
const QString flPessoaFisica = QStringLiteral("@flPessoaFisica");
const QString dtVenda = QStringLiteral("@dtVenda");
const QString idPessoa = QStringLiteral("@idPessoa");
const QString idLoja = QStringLiteral("@idLoja");
const QString idUnidade = QStringLiteral("@idUnidade");
const QString idVendedor = QStringLiteral("@idVendedor");
const QString idConsultor = QStringLiteral("@idConsultor");
const QString idConvenio = QStringLiteral("@idConvenio");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idTipoVenda = QStringLiteral("@idTipoVenda");
const QString idTipoCobranca = QStringLiteral("@idTipoCobranca");
const QString nmLoginConectado = QStringLiteral("@nmLoginConectado");
const QString nmFavorecido = QStringLiteral("@nmFavorecido");
const QString idAvalista1 = QStringLiteral("@idAvalista1");
const QString idAvalista2 = QStringLiteral("@idAvalista2");
const QString Alteracoes = QStringLiteral("@Alteracoes");

const QStringList parametrosVenda{idVenda, flPessoaFisica, dtVenda, idPessoa, idLoja, idUnidade, idVendedor, idConsultor,
                                  idConvenio, idUsuario, idTipoVenda, idTipoCobranca, nmLoginConectado, nmFavorecido,
                                  idAvalista1, idAvalista2};

QDateTime dataHora(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return db::parseIsoDateTime(v.toString());
}

// The sale entry shows and sends the date to the minute.
bool mesmoMinuto(const QDateTime& a, const QDateTime& b) {
    return a.isValid() == b.isValid() && (!a.isValid() || a.toSecsSinceEpoch() / 60 == b.toSecsSinceEpoch() / 60);
}

QDateTime agora(ProcContext& c) { return dataHora(c.scalar(QStringLiteral("SELECT ivelo_now()"))); }

// The sale's date as the sale entry allows it: never after today; on a new
// sale, not before the shop's limit unless the user may back-date.
bool dataPermitida(ProcContext& c, const QDateTime& data, bool nova) {
    if (!data.isValid()) return false;
    const QDateTime hoje = agora(c);
    if (data.date() > hoje.date()) return false;
    if (!nova) return true;
    const int dias = c.scalar(QStringLiteral("SELECT QtdDiasRetroativoVenda FROM tbgLoja WHERE idLoja = :l"),
                              {{QStringLiteral("l"), chave(c, idLoja)}})
                         .toInt();
    if (data.date().startOfDay() >= hoje.addDays(-dias)) return true;
    return UsuarioPossuiOperacao(c, chave(c, idUsuario), OperacaoDataRetroativa);
}

void valores(const ProcContext& c, Valores& v) {
    v(QStringLiteral("pf"), flag(c, flPessoaFisica, 1))
     (QStringLiteral("dt"), c.in(dtVenda))
     (QStringLiteral("pessoa"), chaveOuNula(c, idPessoa))
     (QStringLiteral("loja"), chaveOuNula(c, idLoja))
     (QStringLiteral("unidade"), chaveOuNula(c, idUnidade))
     (QStringLiteral("vendedor"), chaveOuNula(c, idVendedor))
     (QStringLiteral("consultor"), chaveOuNula(c, idConsultor))
     (QStringLiteral("convenio"), chaveOuNula(c, idConvenio))
     (QStringLiteral("tipo"), chaveOuNula(c, idTipoVenda))
     (QStringLiteral("cobranca"), chaveOuNula(c, idTipoCobranca))
     (QStringLiteral("favorecido"), textoOuNulo(c, nmFavorecido))
     (QStringLiteral("av1"), chaveOuNula(c, idAvalista1))
     (QStringLiteral("av2"), chaveOuNula(c, idAvalista2));
}

// What a header needs to be a sale at all.
bool cabecalhoCompleto(const ProcContext& c) {
    return chave(c, idPessoa) > 0 && chave(c, idLoja) > 0 && chave(c, idVendedor) > 0 && texto(c, nmFavorecido).size() <= 200;
}

void registraAlteracao(ProcContext& c, qint64 venda, const QString& descricao) {
    c.exec(QStringLiteral("INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, nmLoginConectado, idUsuario, dtAlteracao) "
                          "VALUES (:v, :d, :l, :u, ivelo_now())"),
           {{QStringLiteral("v"), venda},
            {QStringLiteral("d"), descricao},
            {QStringLiteral("l"), texto(c, nmLoginConectado).left(20)},
            {QStringLiteral("u"), chaveOuNula(c, idUsuario)}});
}

void insereVenda(ProcContext& c) {
    if (!cabecalhoCompleto(c) || !dataPermitida(c, dataHora(c.in(dtVenda)), true)) {
        c.setRetorno(-1);
        return;
    }
    Valores v;
    valores(c, v);
    v(QStringLiteral("usuario"), chaveOuNula(c, idUsuario));
    const db::ResultSet r = c.conn.execute(
        QStringLiteral("INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, idPessoa, idLoja, idUnidade, idVendedor, "
                       "idConsultor, idConvenio, idUsuario, idTipoVenda, idTipoCobranca, nmFavorecido, idAvalista1, "
                       "idAvalista2, idStatusFinanceiro, dtRegistro) "
                       "VALUES (%1, :pf, :dt, :pessoa, :loja, :unidade, :vendedor, :consultor, :convenio, :usuario, :tipo, "
                       ":cobranca, :favorecido, :av1, :av2, 1, ivelo_now()) RETURNING idVenda")
            .arg(c.dialect().nextValue(QStringLiteral("SQ_cdVenda"))),
        v.params());
    const qint64 id = r.cell(0, 0).toLongLong();
    registraAlteracao(c, id, QStringLiteral("Venda incluída."));
    c.out(idVenda, id);
    c.setRetorno(id);
}

void alteraVenda(ProcContext& c) {
    const qint64 id = chave(c, idVenda);
    const db::ResultSet atual = c.exec(QStringLiteral("SELECT dtVenda FROM tbgVenda WHERE idVenda = :id") + c.dialect().forUpdate(),
                                       {{QStringLiteral("id"), id}});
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
    Valores v;
    valores(c, v);
    v(QStringLiteral("id"), id);
    // A sale stays in its own shop (and its receivables with it), whichever
    // of the user's shops it is edited from.
    c.conn.execute(QStringLiteral("UPDATE tbgVenda SET flPessoaFisica = :pf, dtVenda = :dt, idPessoa = :pessoa, "
                                  "idUnidade = :unidade, idVendedor = :vendedor, idConsultor = :consultor, "
                                  "idConvenio = :convenio, idTipoVenda = :tipo, idTipoCobranca = :cobranca, "
                                  "nmFavorecido = :favorecido, idAvalista1 = :av1, idAvalista2 = :av2 WHERE idVenda = :id"),
                   v.params());
    registraAlteracao(c, id, texto(c, Alteracoes));
    c.setRetorno(id);
}

// A sale with a fiscal document or a lens order is not deleted; its events
// and change records go with it.
void excluiVenda(ProcContext& c) {
    const qint64 id = chave(c, idVenda);
    const QVariant usada = c.scalar(QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE idVenda = :id UNION ALL "
                                                   "SELECT 1 FROM fisNotaFiscalConsumidor WHERE idVenda = :id UNION ALL "
                                                   "SELECT 1 FROM labOS WHERE idVenda = :id"),
                                    {{QStringLiteral("id"), id}});
    if (!usada.isNull()) {
        c.setRetorno(-1);
        return;
    }
    c.exec(QStringLiteral("DELETE FROM tbgEventoVenda WHERE idVenda = :id"), {{QStringLiteral("id"), id}});
    c.exec(QStringLiteral("DELETE FROM tbgVendaAlteracao WHERE idVenda = :id"), {{QStringLiteral("id"), id}});
    const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgVenda WHERE idVenda = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
    c.setRetorno(n == 1 ? id : -1);
}

} // namespace

void registerTbgVenda() {
    db::ProcRegistry::add(QStringLiteral("SPItbgVenda"), parametrosVenda, insereVenda);
    db::ProcRegistry::add(QStringLiteral("SPUtbgVenda"), parametrosVenda + QStringList{Alteracoes}, alteraVenda);
    db::ProcRegistry::add(QStringLiteral("SPDtbgVenda"), {idVenda, nmLoginConectado}, excluiVenda);

    // One event of a sale; @Retorno is the new event's key, -1 when the sale
    // or the type does not exist.
    db::ProcRegistry::add(QStringLiteral("SPItbgEventoVenda"),
        {QStringLiteral("@idEventoVenda"), QStringLiteral("@idEvento"), QStringLiteral("@dsEvento"), QStringLiteral("@dtEvento"),
         idVenda, idPessoa, QStringLiteral("@idTipoEvento")},
        [](ProcContext& c) {
            const qint64 venda = chave(c, idVenda);
            const qint64 tipo = chave(c, QStringLiteral("@idTipoEvento"));
            const bool existe = !c.scalar(QStringLiteral("SELECT 1 FROM tbgVenda V, tbgTipoEvento T "
                                                         "WHERE V.idVenda = :v AND T.idTipoEvento = :t"),
                                          {{QStringLiteral("v"), venda}, {QStringLiteral("t"), tipo}})
                                     .isNull();
            if (!existe) {
                c.setRetorno(-1);
                return;
            }
            const QVariant quando = c.in(QStringLiteral("@dtEvento"));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, dtEvento, idPessoa) "
                                                    "VALUES (:v, :t, :d, COALESCE(:dt, ivelo_now()), :p) RETURNING idEventoVenda"),
                                     {{QStringLiteral("v"), venda},
                                      {QStringLiteral("t"), tipo},
                                      {QStringLiteral("d"), texto(c, QStringLiteral("@dsEvento")).left(350)},
                                      {QStringLiteral("dt"), quando},
                                      {QStringLiteral("p"), chaveOuNula(c, idPessoa)}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idEventoVenda"), id);
            c.out(QStringLiteral("@idEvento"), id);
            c.setRetorno(id);
        });

    // Sets (or, with none, removes) the client-brand seller; 1 when the sale was changed.
    db::ProcRegistry::add(QStringLiteral("SPUtbgVendaVendedorZorvi"),
        {idVenda, QStringLiteral("@idVendedorZorvi"), nmLoginConectado, idUsuario, Alteracoes},
        [](ProcContext& c) {
            const qint64 venda = chave(c, idVenda);
            const qint64 n = c.exec(QStringLiteral("UPDATE tbgVenda SET idVendedorZorvi = :f WHERE idVenda = :v"),
                                    {{QStringLiteral("f"), chaveOuNula(c, QStringLiteral("@idVendedorZorvi"))},
                                     {QStringLiteral("v"), venda}})
                                 .rowsAffected;
            if (n != 1) {
                c.setRetorno(0);
                return;
            }
            registraAlteracao(c, venda, texto(c, Alteracoes));
            c.setRetorno(1);
        });

    // Marks a payment line as having (or no longer having) its invoices; 1
    // when the line exists, -1 otherwise.
    db::ProcRegistry::add(QStringLiteral("SPUtbgVendaFormaPagamento_GeradoPagamento"),
        {QStringLiteral("@idVendaFormaPagamento"), QStringLiteral("@flGeradoParcela")},
        [](ProcContext& c) {
            const qint64 n = c.exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET flGeradoParcela = :g "
                                                   "WHERE idVendaFormaPagamento = :l"),
                                    {{QStringLiteral("g"), c.in(QStringLiteral("@flGeradoParcela")).toBool() ? 1 : 0},
                                     {QStringLiteral("l"), chave(c, QStringLiteral("@idVendaFormaPagamento"))}})
                                 .rowsAffected;
            c.setRetorno(n == 1 ? 1 : -1);
        });

    // Removes the lens orders of a sale; @Retorno is how many.
    db::ProcRegistry::add(QStringLiteral("SPDlabOSVenda"), {idVenda}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM labOS WHERE idVenda = :v"), {{QStringLiteral("v"), chave(c, idVenda)}})
                             .rowsAffected;
        c.setRetorno(n);
    });

    // The delivery protocol of a sale's warranty link, addressed to the user
    // who follows warranties; @idProtocoloEntrega is its key.
    db::ProcRegistry::add(QStringLiteral("SPIproProtocoloEntrega_ComVenda"),
        {QStringLiteral("@idProtocoloEntrega"), QStringLiteral("@idUsuarioCadastro"), QStringLiteral("@dsDescricaoProtocolo"),
         QStringLiteral("@idUsuarioRecebe"), idVenda},
        [](ProcContext& c) {
            const qint64 venda = chave(c, idVenda);
            if (c.scalar(QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).isNull()) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO proProtocoloEntrega (idUsuarioCadastro, idUsuarioRecebe, "
                                                    "dsDescricaoProtocolo, idVenda, dtCadastro) "
                                                    "VALUES (:c, :r, :d, :v, ivelo_now()) RETURNING idProtocoloEntrega"),
                                     {{QStringLiteral("c"), chaveOuNula(c, QStringLiteral("@idUsuarioCadastro"))},
                                      {QStringLiteral("r"), chaveOuNula(c, QStringLiteral("@idUsuarioRecebe"))},
                                      {QStringLiteral("d"), texto(c, QStringLiteral("@dsDescricaoProtocolo")).left(200)},
                                      {QStringLiteral("v"), venda}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idProtocoloEntrega"), id);
            c.setRetorno(id);
        });
}

} // namespace database
