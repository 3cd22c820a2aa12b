// Receivables controls: reversal of paid instalments, waivers with their
// reasons and decision, and collection areas with their stores. Every check
// that guards money or a right is made here, inside the caller's transaction.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Dialect.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

constexpr int OpEstornoComCupom = 100000086;
constexpr int OpAtenderDispensa = 100000112;

const QString pLogin = QStringLiteral("@nmLoginConectado");
const QString pIdEstorno = QStringLiteral("@idEstorno");
const QString pIdDispensa = QStringLiteral("@idDispensa");
const QString pIdMotivo = QStringLiteral("@idMotivo");
const QString pIdArea = QStringLiteral("@idArea");

bool existe(ProcContext& c, const QString& sql, std::initializer_list<std::pair<QString, QVariant>> b) { return !c.scalar(sql + db::Dialect::limit(1), b).isNull(); }

// ----------------------------------------------------------------- reversal

void registraEstorno() {
    // The reversal header. A sale whose coupon was issued is reversed only by
    // a holder of the coupon right; the justification has 20 characters at least.
    db::ProcRegistry::add(QStringLiteral("SPIfinEstorno2"),
        {pIdEstorno, QStringLiteral("@idVenda"), QStringLiteral("@idDuplicata"), QStringLiteral("@dsEstorno"), QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            const qint64 venda = chave(c, QStringLiteral("@idVenda"));
            const qint64 duplicata = chave(c, QStringLiteral("@idDuplicata"));
            const qint64 usuario = chave(c, QStringLiteral("@idUsuario"));
            const QString ds = texto(c, QStringLiteral("@dsEstorno"));
            if ((venda > 0) == (duplicata > 0) || usuario <= 0 || ds.size() < 20 || ds.size() > 350) {
                c.setRetorno(-1);
                return;
            }
            if (venda > 0) {
                if (!existe(c, QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :v"), {{QStringLiteral("v"), venda}})) {
                    c.setRetorno(-1);
                    return;
                }
                if (existe(c, QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE idVenda = :v AND idStatusCupomFiscal = 1"),
                           {{QStringLiteral("v"), venda}}) &&
                    !UsuarioPossuiOperacao(c, usuario, OpEstornoComCupom))
                    Recusa(QStringLiteral("Impossível estornar!\n\nO cupom para esta venda já foi emitido."));
            } else if (!existe(c, QStringLiteral("SELECT 1 FROM finDuplicata WHERE idDuplicata = :d"), {{QStringLiteral("d"), duplicata}})) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finEstorno (idVenda, idDuplicata, dsEstorno, idUsuario, dtEstorno) "
                                                    "VALUES (:v, :d, :ds, :u, ivelo_now()) RETURNING idEstorno"),
                                     {{QStringLiteral("v"), venda > 0 ? QVariant(venda) : QVariant()},
                                      {QStringLiteral("d"), duplicata > 0 ? QVariant(duplicata) : QVariant()},
                                      {QStringLiteral("ds"), ds},
                                      {QStringLiteral("u"), usuario}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(pIdEstorno, id);
            c.setRetorno(1);
        });

    // One reversed instalment: what its payment was is kept as the instalment
    // holds it (who posted it, where, when, how much), and it is open again.
    db::ProcRegistry::add(QStringLiteral("SPIfinFaturaEstorno2"),
        {pIdEstorno, QStringLiteral("@idFatura"), pLogin, QStringLiteral("@idUsuarioBaixa"), QStringLiteral("@idLojaPaga"),
         QStringLiteral("@dtPagamento")},
        [](ProcContext& c) {
            const qint64 fatura = chave(c, QStringLiteral("@idFatura"));
            const db::ResultSet e = c.exec(QStringLiteral("SELECT idVenda, idDuplicata FROM finEstorno WHERE idEstorno = :e"),
                                           {{QStringLiteral("e"), chave(c, pIdEstorno)}});
            const db::ResultSet f = c.exec(QStringLiteral("SELECT idVenda, idDuplicata, idUsuario, idLojaBaixa, dtPago, vlPago, "
                                                          "idFormaPagamentoBaixa FROM tbgFatura "
                                                          "WHERE idFatura = :f AND vlPago IS NOT NULL AND flExcluida = 0") +
                                               c.dialect().forUpdate(),
                                           {{QStringLiteral("f"), fatura}});
            if (e.rowCount() == 0 || f.rowCount() == 0 || f.cell(0, 0).toLongLong() != e.cell(0, 0).toLongLong() ||
                f.cell(0, 1).toLongLong() != e.cell(0, 1).toLongLong())
                Recusa(QStringLiteral("A parcela %1 não está paga ou não é da venda ou duplicata estornada.").arg(fatura));
            const QString login = c.inText(pLogin).trimmed();
            AtuaComo(c, login);
            c.exec(QStringLiteral("INSERT INTO finFaturaEstorno (idEstorno, idFatura, nmLogin, idUsuarioBaixa, idLojaPaga, dtPagamento, "
                                  "vlPago, idFormaPagamentoBaixa) VALUES (:e, :f, :l, :u, :loja, :dt, :vl, :forma)"),
                   {{QStringLiteral("e"), chave(c, pIdEstorno)},
                    {QStringLiteral("f"), fatura},
                    {QStringLiteral("l"), login.left(50)},
                    {QStringLiteral("u"), f.cell(0, 2)},
                    {QStringLiteral("loja"), f.cell(0, 3)},
                    {QStringLiteral("dt"), f.cell(0, 4)},
                    {QStringLiteral("vl"), f.cell(0, 5)},
                    {QStringLiteral("forma"), f.cell(0, 6)}});
            db::Params p;
            p.ParamByName(QStringLiteral("f")).Value = fatura;
            if (c.conn.ExecSQL(QStringLiteral("UPDATE tbgFatura SET dtPago = NULL, vlPago = NULL, vlJuros = NULL, vlDesconto = NULL, "
                                              "idFormaPagamentoBaixa = NULL, cdAutorizacaoMaquineta = NULL, idLojaBaixa = NULL, "
                                              "idUnidadeBaixa = NULL, idPessoaBaixa = NULL, dtRegistroBaixa = NULL "
                                              "WHERE idFatura = :f AND vlPago IS NOT NULL"),
                               p) != 1)
                Recusa(QStringLiteral("A parcela %1 não está paga.").arg(fatura));
            // A boleto the bank paid is open again with its instalment: the
            // payment it recorded is what was reversed (the bank's occurrences
            // stay in the return files' history), and the instalment is then
            // posted and checked like any other.
            c.exec(QStringLiteral("UPDATE finBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL, dtTarifa = NULL, vlTarifa = NULL, "
                                  "flPagoParcial = 0 WHERE idFatura = :f AND dtPago IS NOT NULL"),
                   {{QStringLiteral("f"), fatura}});
            c.exec(QStringLiteral("UPDATE braBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL WHERE idFatura = :f AND dtPago IS NOT NULL"),
                   {{QStringLiteral("f"), fatura}});
            AtualizaAcordos(c, e.cell(0, 0).toLongLong(), e.cell(0, 1).toLongLong(), 0);
            c.setRetorno(1);
        });
}

// ------------------------------------------------------------------ waivers

QVariant dono(const ProcContext& c, const QString& p) { return chaveOuNula(c, p); }

void registraDispensas() {
    db::ProcRegistry::add(QStringLiteral("SPIfinMotivoDispensa"), {pIdMotivo, QStringLiteral("@nmMotivo"), QStringLiteral("@dsMotivo")},
        [](ProcContext& c) {
            const QString nm = c.inText(QStringLiteral("@nmMotivo"));
            const QString ds = c.inText(QStringLiteral("@dsMotivo"));
            if (nm.size() > 50 || ds.size() > 250) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finMotivoDispensa (nmMotivo, dsMotivo) VALUES (:n, :d) RETURNING idMotivo"),
                                     {{QStringLiteral("n"), nm}, {QStringLiteral("d"), textoOuNulo(c, QStringLiteral("@dsMotivo"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(pIdMotivo, id);
            c.setRetorno(id);
        });
    db::ProcRegistry::add(QStringLiteral("SPUfinMotivoDispensa"), {pIdMotivo, QStringLiteral("@nmMotivo"), QStringLiteral("@dsMotivo")},
        [](ProcContext& c) {
            const QString nm = c.inText(QStringLiteral("@nmMotivo"));
            const QString ds = c.inText(QStringLiteral("@dsMotivo"));
            db::Params p;
            p.ParamByName(QStringLiteral("id")).Value = chave(c, pIdMotivo);
            p.ParamByName(QStringLiteral("n")).Value = nm;
            p.ParamByName(QStringLiteral("d")).Value = textoOuNulo(c, QStringLiteral("@dsMotivo"));
            if (nm.size() > 50 || ds.size() > 250 ||
                c.conn.ExecSQL(QStringLiteral("UPDATE finMotivoDispensa SET nmMotivo = :n, dsMotivo = :d WHERE idMotivo = :id"), p) != 1) {
                c.setRetorno(-1);
                return;
            }
            c.setRetorno(chave(c, pIdMotivo));
        });
    // A reason some waiver cites stays.
    db::ProcRegistry::add(QStringLiteral("SPDfinMotivoDispensa"), {pIdMotivo}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdMotivo);
        if (existe(c, QStringLiteral("SELECT 1 FROM finDispensa WHERE idMotivo = :m"), {{QStringLiteral("m"), id}})) {
            c.setRetorno(-1);
            return;
        }
        db::Params p;
        p.ParamByName(QStringLiteral("id")).Value = id;
        c.setRetorno(c.conn.ExecSQL(QStringLiteral("DELETE FROM finMotivoDispensa WHERE idMotivo = :id"), p) == 1 ? id : -1);
    });

    // A request: its number from SQ_cdDispensa, open, at the requester's store.
    db::ProcRegistry::add(QStringLiteral("SPIfinDispensa"),
        {pIdDispensa, QStringLiteral("@cdDispensa"), QStringLiteral("@dsObservacao"), QStringLiteral("@idVenda"), QStringLiteral("@idDuplicata"),
         pIdMotivo, QStringLiteral("@idUsuarioSolicita"), QStringLiteral("@idLoja")},
        [](ProcContext& c) {
            const QVariant venda = dono(c, QStringLiteral("@idVenda"));
            const QVariant duplicata = dono(c, QStringLiteral("@idDuplicata"));
            const QString ds = texto(c, QStringLiteral("@dsObservacao"));
            if (venda.isNull() == duplicata.isNull() || ds.size() > 300 || chave(c, QStringLiteral("@idUsuarioSolicita")) <= 0 ||
                !existe(c, QStringLiteral("SELECT 1 FROM finMotivoDispensa WHERE idMotivo = :m"), {{QStringLiteral("m"), chave(c, pIdMotivo)}})) {
                c.setRetorno(-1);
                return;
            }
            const qint64 cd = c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdDispensa"))).toLongLong();
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finDispensa (cdDispensa, dtDispensa, idVenda, idDuplicata, idMotivo, "
                                                    "dsObservacao, idUsuarioSolicita, idLoja, idStatusDispensa) "
                                                    "VALUES (:cd, ivelo_now(), :v, :d, :m, :ds, :u, :l, 1) RETURNING idDispensa"),
                                     {{QStringLiteral("cd"), cd},
                                      {QStringLiteral("v"), venda},
                                      {QStringLiteral("d"), duplicata},
                                      {QStringLiteral("m"), chave(c, pIdMotivo)},
                                      {QStringLiteral("ds"), ds.isEmpty() ? QVariant() : QVariant(ds)},
                                      {QStringLiteral("u"), chave(c, QStringLiteral("@idUsuarioSolicita"))},
                                      {QStringLiteral("l"), chaveOuNula(c, QStringLiteral("@idLoja"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(pIdDispensa, id);
            c.out(QStringLiteral("@cdDispensa"), cd);
            c.setRetorno(id);
        });

    // Only open or rejected requests are deleted, with their links.
    db::ProcRegistry::add(QStringLiteral("SPDfinDispensa"), {pIdDispensa}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdDispensa);
        if (!existe(c, QStringLiteral("SELECT 1 FROM finDispensa WHERE idDispensa = :d AND idStatusDispensa IN (1, 2)"),
                    {{QStringLiteral("d"), id}})) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM finFaturaDispensa WHERE idDispensa = :d"), {{QStringLiteral("d"), id}});
        c.exec(QStringLiteral("DELETE FROM finDispensa WHERE idDispensa = :d"), {{QStringLiteral("d"), id}});
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPdfinFaturaDispensa"), {pIdDispensa}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdDispensa);
        if (!existe(c, QStringLiteral("SELECT 1 FROM finDispensa WHERE idDispensa = :d AND idStatusDispensa = 1"), {{QStringLiteral("d"), id}})) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM finFaturaDispensa WHERE idDispensa = :d"), {{QStringLiteral("d"), id}});
        c.setRetorno(1);
    });

    // An open instalment of the request's own sale or duplicata.
    db::ProcRegistry::add(QStringLiteral("SPIfinFaturaDispensa"), {pIdDispensa, QStringLiteral("@idFatura")}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdDispensa);
        const qint64 fatura = chave(c, QStringLiteral("@idFatura"));
        if (!existe(c, QStringLiteral("SELECT 1 FROM finDispensa D INNER JOIN tbgFatura F ON F.idFatura = :f "
                                      "AND (F.idVenda = D.idVenda OR F.idDuplicata = D.idDuplicata) "
                                      "WHERE D.idDispensa = :d AND D.idStatusDispensa = 1 AND F.vlPago IS NULL AND F.flExcluida = 0"),
                    {{QStringLiteral("d"), id}, {QStringLiteral("f"), fatura}})) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("INSERT INTO finFaturaDispensa (idDispensa, idFatura) VALUES (:d, :f)"),
               {{QStringLiteral("d"), id}, {QStringLiteral("f"), fatura}});
        c.setRetorno(1);
    });

    // The decision: an open request, by a holder of the decision right who
    // is not its requester.
    db::ProcRegistry::add(QStringLiteral("SPUfinDispensaAtender"), {pIdDispensa, QStringLiteral("@idStatusDispensa"), QStringLiteral("@idUsuarioAtende")},
        [](ProcContext& c) {
            const qint64 id = chave(c, pIdDispensa);
            const int status = c.in(QStringLiteral("@idStatusDispensa")).toInt();
            const qint64 atende = chave(c, QStringLiteral("@idUsuarioAtende"));
            if ((status != 2 && status != 3) || atende <= 0) {
                c.setRetorno(-1);
                return;
            }
            if (!UsuarioPossuiOperacao(c, atende, OpAtenderDispensa)) Recusa(QStringLiteral("Você não pode atender dispensas!"));
            const QVariant solicitante = c.scalar(QStringLiteral("SELECT idUsuarioSolicita FROM finDispensa WHERE idDispensa = :d"),
                                                  {{QStringLiteral("d"), id}});
            if (solicitante.toLongLong() == atende) Recusa(QStringLiteral("O solicitante não pode atender a própria dispensa!"));
            db::Params p;
            p.ParamByName(QStringLiteral("d")).Value = id;
            p.ParamByName(QStringLiteral("s")).Value = status;
            p.ParamByName(QStringLiteral("u")).Value = atende;
            if (c.conn.ExecSQL(QStringLiteral("UPDATE finDispensa SET idStatusDispensa = :s, idUsuarioAtende = :u, dtAtendimento = ivelo_now() "
                                              "WHERE idDispensa = :d AND idStatusDispensa = 1"),
                               p) != 1)
                Recusa(QStringLiteral("Só é possivel atender dispensas em aberto!"));
            c.setRetorno(1);
        });
}

// -------------------------------------------------------------------- areas

void registraAreas() {
    const QStringList valores{QStringLiteral("@nmArea"), QStringLiteral("@idFuncionario"), QStringLiteral("@flCallCenter")};
    db::ProcRegistry::add(QStringLiteral("SPIfinArea"), QStringList{pIdArea} + valores + QStringList{QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            const QString nm = texto(c, QStringLiteral("@nmArea")).toUpper();
            if (nm.isEmpty() || nm.size() > 100) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finArea (nmArea, idFuncionario, idUsuario, flCallCenter) "
                                                    "VALUES (:n, :f, :u, :cc) RETURNING idArea"),
                                     {{QStringLiteral("n"), nm},
                                      {QStringLiteral("f"), chaveOuNula(c, QStringLiteral("@idFuncionario"))},
                                      {QStringLiteral("u"), chaveOuNula(c, QStringLiteral("@idUsuario"))},
                                      {QStringLiteral("cc"), flag(c, QStringLiteral("@flCallCenter"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(pIdArea, id);
            c.setRetorno(id);
        });
    db::ProcRegistry::add(QStringLiteral("SPUfinArea"), QStringList{pIdArea} + valores, [](ProcContext& c) {
        const QString nm = texto(c, QStringLiteral("@nmArea")).toUpper();
        db::Params p;
        p.ParamByName(QStringLiteral("id")).Value = chave(c, pIdArea);
        p.ParamByName(QStringLiteral("n")).Value = nm;
        p.ParamByName(QStringLiteral("f")).Value = chaveOuNula(c, QStringLiteral("@idFuncionario"));
        p.ParamByName(QStringLiteral("cc")).Value = flag(c, QStringLiteral("@flCallCenter"));
        if (nm.isEmpty() || nm.size() > 100 ||
            c.conn.ExecSQL(QStringLiteral("UPDATE finArea SET nmArea = :n, idFuncionario = :f, flCallCenter = :cc WHERE idArea = :id"), p) != 1) {
            c.setRetorno(-1);
            return;
        }
        c.setRetorno(chave(c, pIdArea));
    });
    db::ProcRegistry::add(QStringLiteral("SPDfinArea"), {pIdArea}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdArea);
        c.exec(QStringLiteral("DELETE FROM finAreaCidade WHERE idArea = :a"), {{QStringLiteral("a"), id}});
        db::Params p;
        p.ParamByName(QStringLiteral("a")).Value = id;
        c.setRetorno(c.conn.ExecSQL(QStringLiteral("DELETE FROM finArea WHERE idArea = :a"), p) == 1 ? id : -1);
    });
    db::ProcRegistry::add(QStringLiteral("SPDfinAreaCidade"), {pIdArea}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM finAreaCidade WHERE idArea = :a"), {{QStringLiteral("a"), chave(c, pIdArea)}});
        c.setRetorno(1);
    });
    // A store of an area, with the city of the store's address: the city is
    // what the collection report groups an area's customers by.
    db::ProcRegistry::add(QStringLiteral("SPIfinAreaCidade2"), {QStringLiteral("@idAreaCidade"), pIdArea, QStringLiteral("@idLoja")},
        [](ProcContext& c) {
            const qint64 area = chave(c, pIdArea);
            const qint64 loja = chave(c, QStringLiteral("@idLoja"));
            if (!existe(c, QStringLiteral("SELECT 1 FROM finArea WHERE idArea = :a"), {{QStringLiteral("a"), area}}) ||
                !existe(c, QStringLiteral("SELECT 1 FROM tbgLoja WHERE idLoja = :l"), {{QStringLiteral("l"), loja}})) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finAreaCidade (idArea, idLoja, idCidade) "
                                                    "VALUES (:a, :l, (SELECT idCidade FROM vwLoja WHERE idLoja = :l2)) RETURNING idAreaCidade"),
                                     {{QStringLiteral("a"), area}, {QStringLiteral("l"), loja}, {QStringLiteral("l2"), loja}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idAreaCidade"), id);
            c.setRetorno(id);
        });
}

} // namespace

void registerFinControles() {
    registraEstorno();
    registraDispensas();
    registraAreas();
}

} // namespace database
