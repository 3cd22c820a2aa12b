// Service orders (OS) and their events. The rules the database keeps: the
// OS number, the rejected status after a rejection, the moment an OS was
// attended (it reached the last step of its store's workflow or was
// concluded), and the removal of a deactivated sale's orders.
#include "Laboratorio.h"
#include "Medidas.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString Adicao = u"@Adicao"_s;
const QString nmPaciente = u"@nmPaciente"_s;
const QString nnNFE = u"@nnNFE"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idLoja = u"@idLoja"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idTipoEventoOS = u"@idTipoEventoOS"_s;
const QString dsEvento = u"@dsEvento"_s;
const QString idWorkFlowAtividadeO = u"@idWorkFlowAtividadeO"_s;
const QString idWorkFlowAtividadeD = u"@idWorkFlowAtividadeD"_s;
const QString idEventoOS = u"@idEventoOS"_s;
const QString idOS = u"@idOS"_s;
const QString cdOS = u"@cdOS"_s;
const QString idStatusOS = u"@idStatusOS"_s;
const QString idWorkflowAtividade = u"@idWorkflowAtividade"_s;
const QString idVenda = u"@idVenda"_s;

const QStringList Receita = {u"odlEsferico"_s, u"odlCilindrico"_s, u"odlEixo"_s, u"odlDP"_s,
                             u"oelEsferico"_s, u"oelCilindrico"_s, u"oelEixo"_s, u"oelDP"_s,
                             u"odpEsferico"_s, u"odpCilindrico"_s, u"odpEixo"_s, u"odpDP"_s,
                             u"oepEsferico"_s, u"oepCilindrico"_s, u"oepEixo"_s, u"oepDP"_s};
const QStringList Medidas = {u"Ponte"_s, u"AM"_s, u"AH"_s,  u"AV"_s,
                             u"DP"_s,    u"CO"_s, u"ALT"_s, u"dbloco"_s};
// Columns written from a parameter of the same name, in both the insert and the update.
const QStringList Chaves = {u"idStatusOS"_s,          u"idMedico"_s,
                            u"idArmacao"_s,           u"idLente"_s,
                            u"idWorkflowAtividade"_s, u"idImagemLente"_s};
const QStringList Datas = {u"dtConsulta"_s, u"dtPrevisao"_s};

QStringList comArroba(const QStringList& nomes) {
    QStringList out;
    for (const QString& n : nomes) out << QLatin1Char('@') + n;
    return out;
}

QVariant medida(const ProcContext& c, const QString& coluna) {
    const QString t = texto(c, QLatin1Char('@') + coluna);
    if (t.isEmpty()) return {};
    const auto v = lab::LeMedida(t);
    if (!v) throw db::DbError(db::ErrorKind::Other, u"Medida inválida em %1: %2"_s.arg(coluna, t));
    return lab::TextoMedida(*v);
}

QVariant adicao(const ProcContext& c) {
    const QVariant v = c.in(Adicao);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QString) {
        const auto m = lab::LeMedida(v.toString());
        if (!m) throw db::DbError(db::ErrorKind::Other, u"Adição inválida: %1"_s.arg(v.toString()));
        return *m == 0 ? QVariant()
                       : QVariant(lab::TextoMedida(*m).replace(QLatin1Char(','), QLatin1Char('.')));
    }
    return v.toDouble() == 0 ? QVariant() : v;
}

// The values every write of an OS carries, by column.
QList<std::pair<QString, QVariant>> camposComuns(const ProcContext& c) {
    QList<std::pair<QString, QVariant>> v;
    for (const QString& k : Chaves) v.append({k, chaveOuNula(c, QLatin1Char('@') + k)});
    for (const QString& d : Datas) v.append({d, c.in(QLatin1Char('@') + d)});
    for (const QString& r : Receita)
        v.append({r, [&] {
                      const QVariant t = textoOuNulo(c, QLatin1Char('@') + r);
                      return t.isNull() ? t : QVariant(t.toString().left(10));
                  }()});
    for (const QString& m : Medidas) v.append({m, medida(c, m)});
    v.append({u"Adicao"_s, adicao(c)});
    v.append({u"nmPaciente"_s, [&] {
                  const QVariant t = textoOuNulo(c, nmPaciente);
                  return t.isNull() ? t : QVariant(t.toString().left(150));
              }()});
    v.append({u"nnNFE"_s, textoOuNulo(c, nnNFE)});
    v.append({u"dsObservacao"_s, [&] {
                  const QVariant t = textoOuNulo(c, dsObservacao);
                  return t.isNull() ? t : QVariant(t.toString().left(250));
              }()});
    return v;
}

db::Params valores(const QList<std::pair<QString, QVariant>>& v) {
    db::Params p;
    for (const auto& [k, val] : v) p.ParamByName(k).Value = val;
    return p;
}

const QString sqlAtualizaAtendimento =
        u"UPDATE labOS SET dtAtendida = CASE WHEN idStatusOS = :concluida OR "
        "idWorkflowAtividade = (SELECT W.idWorkflowAtividade "
        "FROM vwWorkflow W WHERE W.idLoja = labOS.idLoja  ORDER BY W.nnOrdem DESC LIMIT 1) "
        "THEN COALESCE(dtAtendida, ivelo_now()) ELSE NULL END "
        "WHERE idOS = :os"_s;

// An OS counts as attended from the moment it reaches the last step of its
// store's workflow, or is concluded; moved back, it is not any more.
void atualizaAtendimento(ProcContext& c, qint64 os) {
    c.exec(sqlAtualizaAtendimento, {{u"concluida"_s, lab::StatusOSConcluida}, {u"os"_s, os}});
}

const QStringList ParametrosComuns = comArroba(Chaves + Datas + Receita + Medidas) +
                                     QStringList{Adicao, nmPaciente, nnNFE, dsObservacao};

const QString sqlProximoCodigo = u"SELECT "_s;
const QString sqlInsereOS =
        u"INSERT INTO labOS (%1, dtOS, flVendaCancelada) VALUES (%2, ivelo_now(), 0) "
        "RETURNING idOS"_s;

void SPIlabOS(ProcContext& c) {
    auto v = camposComuns(c);
    const qint64 codigo =
            c.scalar(sqlProximoCodigo + c.dialect().nextValue(u"SQ_cdOS"_s)).toLongLong();
    v.append({u"cdOS"_s, codigo});
    v.append({u"idVenda"_s, chaveOuNula(c, idVenda)});
    v.append({u"idLoja"_s, chaveOuNula(c, idLoja)});
    v.append({u"idUsuario"_s, chaveOuNula(c, idUsuario)});
    QStringList colunas, marcas;
    for (const auto& [k, val] : v) {
        colunas << k;
        marcas << QLatin1Char(':') + k;
    }
    const qint64 id =
            c.exec(sqlInsereOS.arg(colunas.join(u", "_s), marcas.join(u", "_s)), valores(v))
                    .cell(0, 0)
                    .toLongLong();
    atualizaAtendimento(c, id);
    c.out(idOS, id);
    c.out(cdOS, codigo);
    c.setRetorno(id);
}

const QString sqlAlteraOS = u"UPDATE labOS SET %1 WHERE idOS = :idOS"_s;

// The sale, the store and the requester of an OS never change.
void SPUlabOS(ProcContext& c) {
    const qint64 id = chave(c, idOS);
    auto v = camposComuns(c);
    QStringList sets;
    for (const auto& [k, val] : v) sets << k + u" = :"_s + k;
    v.append({u"idOS"_s, id});
    const qint64 n = c.exec(sqlAlteraOS.arg(sets.join(u", "_s)), valores(v)).rowsAffected;
    if (n != 1) throw db::DbError(db::ErrorKind::Other, u"OS não encontrada."_s);
    atualizaAtendimento(c, id);
    c.setRetorno(id);
}

const QString sqlAlteraAtividadeAtual =
        u"UPDATE labOS SET idWorkflowAtividade = :w WHERE idOS = :os"_s;

void SPUlabOS_AtividadeAtual(ProcContext& c) {
    const qint64 id = chave(c, idOS);
    const qint64 n = c.exec(sqlAlteraAtividadeAtual,
                            {{u"w"_s, chaveOuNula(c, idWorkflowAtividade)}, {u"os"_s, id}})
                             .rowsAffected;
    if (n != 1) throw db::DbError(db::ErrorKind::Other, u"OS não encontrada."_s);
    atualizaAtendimento(c, id);
    c.setRetorno(id);
}

const QString sqlFinalizaOS = u"UPDATE labOS SET idWorkflowAtividade = :w, idStatusOS = :s "
                              "WHERE idOS = :os"_s;

void SPUlabOS_FinalizaOS(ProcContext& c) {
    const qint64 id = chave(c, idOS);
    const qint64 n = c.exec(sqlFinalizaOS, {{u"w"_s, chaveOuNula(c, idWorkflowAtividade)},
                                            {u"s"_s, chaveOuNula(c, idStatusOS)},
                                            {u"os"_s, id}})
                             .rowsAffected;
    if (n != 1) throw db::DbError(db::ErrorKind::Other, u"OS não encontrada."_s);
    atualizaAtendimento(c, id);
    c.setRetorno(id);
}

const QString sqlExcluiEventosDasOSDaVenda = u"DELETE FROM labEventoOS WHERE idOS IN (SELECT "
                                             "idOS FROM labOS WHERE idVenda = :v)"_s;
const QString sqlExcluiOSDaVenda = u"DELETE FROM labOS WHERE idVenda = :v"_s;

// A deactivated sale takes its orders and their history with it; @Retorno
// is how many orders went.
void SPDlabOSVenda(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    c.exec(sqlExcluiEventosDasOSDaVenda, {{u"v"_s, venda}});
    const qint64 n = c.exec(sqlExcluiOSDaVenda, {{u"v"_s, venda}}).rowsAffected;
    c.setRetorno(n);
}

const QString sqlExisteOSETipo =
        u"SELECT 1 FROM labOS O, labTipoEventoOS T WHERE O.idOS = :os AND T.idTipoEventoOS = :t"_s;
const QString sqlInsereEventoOS =
        u"INSERT INTO labEventoOS (idOS, idTipoEventoOS, dsEvento, idWorkFlowAtividadeO, "
        "idWorkFlowAtividadeD, idLoja, idUsuario, dtEvento) "
        "VALUES (:os, :t, :d, :o, :dest, :l, :u, ivelo_now()) "
        "RETURNING idEventoOS"_s;
const QString sqlAlteraStatusOS = u"UPDATE labOS SET idStatusOS = :s WHERE idOS = :os"_s;

// One event of an OS; 1 when written. A rejection leaves the OS rejected.
void SPIlabEventoOS(ProcContext& c) {
    const qint64 os = chave(c, idOS);
    const qint64 tipo = chave(c, idTipoEventoOS);
    const bool existe = !c.scalar(sqlExisteOSETipo, {{u"os"_s, os}, {u"t"_s, tipo}}).isNull();
    if (!existe) {
        c.setRetorno(0);
        return;
    }
    const QVariant ds = textoOuNulo(c, dsEvento);
    const qint64 id = c.exec(sqlInsereEventoOS,
                             {{u"os"_s, os},
                              {u"t"_s, tipo},
                              {u"d"_s, ds.isNull() ? ds : QVariant(ds.toString().left(500))},
                              {u"o"_s, chaveOuNula(c, idWorkFlowAtividadeO)},
                              {u"dest"_s, chaveOuNula(c, idWorkFlowAtividadeD)},
                              {u"l"_s, chaveOuNula(c, idLoja)},
                              {u"u"_s, chaveOuNula(c, idUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    if (tipo == lab::EventoRejeicao)
        c.exec(sqlAlteraStatusOS, {{u"s"_s, lab::StatusOSRejeitada}, {u"os"_s, os}});
    c.out(idEventoOS, id);
    c.setRetorno(1);
}

} // namespace

void registerLabOS() {
    db::ProcRegistry::add(u"SPIlabOS"_s,
                          ParametrosComuns + QStringList{idOS, cdOS, idVenda, idLoja, idUsuario},
                          SPIlabOS);
    db::ProcRegistry::add(u"SPUlabOS"_s, ParametrosComuns + QStringList{idOS}, SPUlabOS);
    db::ProcRegistry::add(u"SPUlabOS_AtividadeAtual"_s, {idOS, idWorkflowAtividade},
                          SPUlabOS_AtividadeAtual);
    db::ProcRegistry::add(u"SPUlabOS_FinalizaOS"_s, {idOS, idWorkflowAtividade, idStatusOS},
                          SPUlabOS_FinalizaOS);
    db::ProcRegistry::add(u"SPDlabOSVenda"_s, {idVenda}, SPDlabOSVenda);
    db::ProcRegistry::add(u"SPIlabEventoOS"_s,
                          {idEventoOS, dsEvento, idTipoEventoOS, idOS, idWorkFlowAtividadeO,
                           idWorkFlowAtividadeD, idLoja, idUsuario},
                          SPIlabEventoOS);
}

} // namespace database
