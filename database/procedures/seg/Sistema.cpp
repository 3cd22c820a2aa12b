// Systems and their released versions.
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
const QString idSistema = u"@idSistema"_s;
const QString dtLancamento = u"@dtLancamento"_s;
const QString nmSistema = u"@nmSistema"_s;
const QString dsURL = u"@dsURL"_s;
const QString flExibirNoPortal = u"@flExibirNoPortal"_s;
const QString flAtiva = u"@flAtiva"_s;
const QString idVersaoSistema = u"@idVersaoSistema"_s;
const QString dsVersao = u"@dsVersao"_s;
const QString flVersaoMinima = u"@flVersaoMinima"_s;
const QString nnVersao[4] = {u"@nnVersao1"_s, u"@nnVersao2"_s, u"@nnVersao3"_s, u"@nnVersao4"_s};

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }
QVariant texto(const db::ProcContext& c, const QString& nome, int tamanho) {
    const QVariant v = c.in(nome);
    return v.isNull() ? v : QVariant(v.toString().left(tamanho));
}
QVariant chaveSeAfetou(qint64 linhas, const QVariant& chave) {
    return linhas == 1 ? chave : QVariant(-1);
}

const QString sqlInsereSistema =
        u"INSERT INTO segSistema (dtLancamento, nmSistema, dsURL, flExibirNoPortal, flAtiva) "
        "VALUES (:d, :n, :u, :p, :a) RETURNING idSistema"_s;

void SPIsegSistema(ProcContext& c) {
    const db::ResultSet r = c.exec(sqlInsereSistema, {{u"d"_s, c.in(dtLancamento)},
                                                      {u"n"_s, texto(c, nmSistema, 80)},
                                                      {u"u"_s, texto(c, dsURL, 250)},
                                                      {u"p"_s, flag(c.in(flExibirNoPortal))},
                                                      {u"a"_s, flag(c.in(flAtiva))}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idSistema, id);
    c.setRetorno(id);
}

const QString sqlAlteraSistema =
        u"UPDATE segSistema SET nmSistema = :n, dsURL = :u, flExibirNoPortal = :p, flAtiva = :a "
        "WHERE idSistema = :id"_s;

void SPUsegSistema(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraSistema, {{u"n"_s, texto(c, nmSistema, 80)},
                                               {u"u"_s, texto(c, dsURL, 250)},
                                               {u"p"_s, flag(c.in(flExibirNoPortal))},
                                               {u"a"_s, flag(c.in(flAtiva))},
                                               {u"id"_s, c.in(idSistema)}})
                             .rowsAffected;
    c.setRetorno(chaveSeAfetou(n, c.in(idSistema)));
}

const QString sqlContaVersoesDoSistema =
        u"SELECT COUNT(*) FROM segVersaoSistema WHERE idSistema = :id"_s;
const QString sqlExcluiSistema = u"DELETE FROM segSistema WHERE idSistema = :id"_s;

// Refused (-1) while the system has versions.
void SPDsegSistema(ProcContext& c) {
    if (c.scalar(sqlContaVersoesDoSistema, {{u"id"_s, c.in(idSistema)}}).toLongLong() > 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiSistema, {{u"id"_s, c.in(idSistema)}}).rowsAffected;
    c.setRetorno(chaveSeAfetou(n, c.in(idSistema)));
}

const QString sqlMarcaVersaoMinima =
        u"UPDATE segVersaoSistema SET flVersaoMinima = CASE WHEN idVersaoSistema = :v THEN 1 "
        "ELSE 0 END WHERE idSistema = (SELECT idSistema FROM segVersaoSistema "
        "WHERE idVersaoSistema = :v)"_s;

// A system has one minimum version: flagging one clears the flag of the others.
void marcaMinima(db::ProcContext& c, const QVariant& versao) {
    c.exec(sqlMarcaVersaoMinima, {{u"v"_s, versao}});
}

const QString sqlAlteraVersao =
        u"UPDATE segVersaoSistema SET dsVersao = :ds, dtLancamento = :dt, flAtiva = :a, "
        "flVersaoMinima = :m, nnVersao1 = :n1, nnVersao2 = :n2, nnVersao3 = :n3, nnVersao4 = :n4, "
        "idSistema = :s WHERE idVersaoSistema = :id"_s;

// The version's number, notes, date and flags. The installer's digest stays
// as the release registered it.
void SPUSegVersaoSistema(ProcContext& c) {
    const QVariant id = c.in(idVersaoSistema);
    const qint64 n = c.exec(sqlAlteraVersao, {{u"ds"_s, texto(c, dsVersao, 2000)},
                                              {u"dt"_s, c.in(dtLancamento)},
                                              {u"a"_s, flag(c.in(flAtiva))},
                                              {u"m"_s, flag(c.in(flVersaoMinima))},
                                              {u"n1"_s, c.inInt(nnVersao[0])},
                                              {u"n2"_s, c.inInt(nnVersao[1])},
                                              {u"n3"_s, c.inInt(nnVersao[2])},
                                              {u"n4"_s, c.inInt(nnVersao[3])},
                                              {u"s"_s, c.in(idSistema)},
                                              {u"id"_s, id}})
                             .rowsAffected;
    if (n == 1 && flag(c.in(flVersaoMinima)).toInt() == 1) marcaMinima(c, id);
    c.setRetorno(chaveSeAfetou(n, id));
}

const QString sqlExcluiProtocoloDaVersao =
        u"DELETE FROM proProtocoloVersaoSistema WHERE idVersaoSistema = :id"_s;
const QString sqlExcluiVersao = u"DELETE FROM segVersaoSistema WHERE idVersaoSistema = :id"_s;

// The version and its link to the protocol that asked for it.
void SPDSegVersaoSistema(ProcContext& c) {
    const QVariant id = c.in(idVersaoSistema);
    c.exec(sqlExcluiProtocoloDaVersao, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiVersao, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(chaveSeAfetou(n, id));
}

const QString sqlAlteraVersaoAtiva =
        u"UPDATE segVersaoSistema SET flAtiva = :a WHERE idVersaoSistema = :id"_s;

void SPUSegVersaoSistema_flAtiva(ProcContext& c) {
    const QVariant id = c.in(idVersaoSistema);
    const qint64 n = c.exec(sqlAlteraVersaoAtiva, {{u"a"_s, flag(c.in(flAtiva))}, {u"id"_s, id}})
                             .rowsAffected;
    c.setRetorno(chaveSeAfetou(n, id));
}

const QString sqlContaVersao =
        u"SELECT COUNT(*) FROM segVersaoSistema WHERE idVersaoSistema = :id"_s;

void SPUSegVersaoSistema_flVersaoMinima(ProcContext& c) {
    const QVariant id = c.in(idVersaoSistema);
    const bool existe = c.scalar(sqlContaVersao, {{u"id"_s, id}}).toLongLong() == 1;
    if (existe) marcaMinima(c, id);
    c.setRetorno(existe ? id : QVariant(-1));
}

} // namespace

void registerSegSistema() {
    db::ProcRegistry::add(u"SPIsegSistema"_s,
                          {idSistema, dtLancamento, nmSistema, dsURL, flExibirNoPortal, flAtiva},
                          SPIsegSistema);
    db::ProcRegistry::add(u"SPUsegSistema"_s,
                          {idSistema, nmSistema, dsURL, flExibirNoPortal, flAtiva}, SPUsegSistema);
    db::ProcRegistry::add(u"SPDsegSistema"_s, {idSistema}, SPDsegSistema);
    db::ProcRegistry::add(u"SPUSegVersaoSistema"_s,
                          {idVersaoSistema, dsVersao, dtLancamento, flAtiva, flVersaoMinima,
                           nnVersao[0], nnVersao[1], nnVersao[2], nnVersao[3], idSistema},
                          SPUSegVersaoSistema);
    db::ProcRegistry::add(u"SPDSegVersaoSistema"_s, {idVersaoSistema}, SPDSegVersaoSistema);
    db::ProcRegistry::add(u"SPUSegVersaoSistema_flAtiva"_s, {idVersaoSistema, flAtiva},
                          SPUSegVersaoSistema_flAtiva);
    db::ProcRegistry::add(u"SPUSegVersaoSistema_flVersaoMinima"_s, {idVersaoSistema},
                          SPUSegVersaoSistema_flVersaoMinima);
}

} // namespace database
