// Service orders (OS) and their events. The rules the database keeps: the
// OS number, the rejected status after a rejection, the moment an OS was
// attended (it reached the last step of its store's workflow or was
// concluded), and the removal of a deactivated sale's orders.
#include "Laboratorio.h"
#include "Medidas.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/DbError.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idOS = QStringLiteral("@idOS");
const QString cdOS = QStringLiteral("@cdOS");
const QString idStatusOS = QStringLiteral("@idStatusOS");
const QString idWorkflowAtividade = QStringLiteral("@idWorkflowAtividade");
const QString idVenda = QStringLiteral("@idVenda");

const QStringList Receita = {
    QStringLiteral("odlEsferico"), QStringLiteral("odlCilindrico"), QStringLiteral("odlEixo"), QStringLiteral("odlDP"),
    QStringLiteral("oelEsferico"), QStringLiteral("oelCilindrico"), QStringLiteral("oelEixo"), QStringLiteral("oelDP"),
    QStringLiteral("odpEsferico"), QStringLiteral("odpCilindrico"), QStringLiteral("odpEixo"), QStringLiteral("odpDP"),
    QStringLiteral("oepEsferico"), QStringLiteral("oepCilindrico"), QStringLiteral("oepEixo"), QStringLiteral("oepDP")};
const QStringList Medidas = {QStringLiteral("Ponte"), QStringLiteral("AM"), QStringLiteral("AH"), QStringLiteral("AV"),
                             QStringLiteral("DP"),    QStringLiteral("CO"), QStringLiteral("ALT"), QStringLiteral("dbloco")};
// Columns written from a parameter of the same name, in both the insert and the update.
const QStringList Chaves = {QStringLiteral("idStatusOS"), QStringLiteral("idMedico"), QStringLiteral("idArmacao"),
                            QStringLiteral("idLente"), QStringLiteral("idWorkflowAtividade"), QStringLiteral("idImagemLente")};
const QStringList Datas = {QStringLiteral("dtConsulta"), QStringLiteral("dtPrevisao")};

QStringList comArroba(const QStringList& nomes) {
    QStringList out;
    for (const QString& n : nomes) out << QLatin1Char('@') + n;
    return out;
}

QVariant medida(const ProcContext& c, const QString& coluna) {
    const QString t = texto(c, QLatin1Char('@') + coluna);
    if (t.isEmpty()) return {};
    const auto v = lab::LeMedida(t);
    if (!v) throw db::DbError(db::ErrorKind::Other, QStringLiteral("Medida inválida em %1: %2").arg(coluna, t));
    return lab::TextoMedida(*v);
}

QVariant adicao(const ProcContext& c) {
    const QVariant v = c.in(QStringLiteral("@Adicao"));
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QString) {
        const auto m = lab::LeMedida(v.toString());
        if (!m) throw db::DbError(db::ErrorKind::Other, QStringLiteral("Adição inválida: %1").arg(v.toString()));
        return *m == 0 ? QVariant() : QVariant(lab::TextoMedida(*m).replace(QLatin1Char(','), QLatin1Char('.')));
    }
    return v.toDouble() == 0 ? QVariant() : v;
}

// The values every write of an OS carries, by column.
QList<std::pair<QString, QVariant>> camposComuns(const ProcContext& c) {
    QList<std::pair<QString, QVariant>> v;
    for (const QString& k : Chaves) v.append({k, chaveOuNula(c, QLatin1Char('@') + k)});
    for (const QString& d : Datas) v.append({d, c.in(QLatin1Char('@') + d)});
    for (const QString& r : Receita) v.append({r, [&] {
                                                   const QVariant t = textoOuNulo(c, QLatin1Char('@') + r);
                                                   return t.isNull() ? t : QVariant(t.toString().left(10));
                                               }()});
    for (const QString& m : Medidas) v.append({m, medida(c, m)});
    v.append({QStringLiteral("Adicao"), adicao(c)});
    v.append({QStringLiteral("nmPaciente"), [&] {
                  const QVariant t = textoOuNulo(c, QStringLiteral("@nmPaciente"));
                  return t.isNull() ? t : QVariant(t.toString().left(150));
              }()});
    v.append({QStringLiteral("nnNFE"), textoOuNulo(c, QStringLiteral("@nnNFE"))});
    v.append({QStringLiteral("dsObservacao"), [&] {
                  const QVariant t = textoOuNulo(c, QStringLiteral("@dsObservacao"));
                  return t.isNull() ? t : QVariant(t.toString().left(250));
              }()});
    return v;
}

db::Params valores(const QList<std::pair<QString, QVariant>>& v) {
    db::Params p;
    for (const auto& [k, val] : v) p.ParamByName(k).Value = val;
    return p;
}

// An OS counts as attended from the moment it reaches the last step of its
// store's workflow, or is concluded; moved back, it is not any more.
void atualizaAtendimento(ProcContext& c, qint64 os) {
    c.exec(QStringLiteral("UPDATE labOS SET dtAtendida = CASE WHEN idStatusOS = :concluida OR idWorkflowAtividade = "
                          "(SELECT W.idWorkflowAtividade FROM vwWorkflow W WHERE W.idLoja = labOS.idLoja "
                          " ORDER BY W.nnOrdem DESC LIMIT 1) THEN COALESCE(dtAtendida, ivelo_now()) ELSE NULL END "
                          "WHERE idOS = :os"),
           {{QStringLiteral("concluida"), lab::StatusOSConcluida}, {QStringLiteral("os"), os}});
}

const QStringList ParametrosComuns = comArroba(Chaves + Datas + Receita + Medidas) +
                                     QStringList{QStringLiteral("@Adicao"), QStringLiteral("@nmPaciente"), QStringLiteral("@nnNFE"),
                                                 QStringLiteral("@dsObservacao")};
} // namespace

void registerLabOS() {
    db::ProcRegistry::add(QStringLiteral("SPIlabOS"),
        ParametrosComuns + QStringList{idOS, cdOS, idVenda, QStringLiteral("@idLoja"), QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            auto v = camposComuns(c);
            const qint64 codigo = c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdOS"))).toLongLong();
            v.append({QStringLiteral("cdOS"), codigo});
            v.append({QStringLiteral("idVenda"), chaveOuNula(c, idVenda)});
            v.append({QStringLiteral("idLoja"), chaveOuNula(c, QStringLiteral("@idLoja"))});
            v.append({QStringLiteral("idUsuario"), chaveOuNula(c, QStringLiteral("@idUsuario"))});
            QStringList colunas, marcas;
            for (const auto& [k, val] : v) {
                colunas << k;
                marcas << QLatin1Char(':') + k;
            }
            const qint64 id = c.conn.execute(QStringLiteral("INSERT INTO labOS (%1, dtOS, flVendaCancelada) VALUES (%2, ivelo_now(), 0) "
                                                            "RETURNING idOS")
                                                 .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                                             valores(v))
                                  .cell(0, 0)
                                  .toLongLong();
            atualizaAtendimento(c, id);
            c.out(idOS, id);
            c.out(cdOS, codigo);
            c.setRetorno(id);
        });

    // The sale, the store and the requester of an OS never change.
    db::ProcRegistry::add(QStringLiteral("SPUlabOS"), ParametrosComuns + QStringList{idOS}, [](ProcContext& c) {
        const qint64 id = chave(c, idOS);
        auto v = camposComuns(c);
        QStringList sets;
        for (const auto& [k, val] : v) sets << k + QStringLiteral(" = :") + k;
        v.append({QStringLiteral("idOS"), id});
        const qint64 n = c.conn.execute(QStringLiteral("UPDATE labOS SET %1 WHERE idOS = :idOS").arg(sets.join(QStringLiteral(", "))),
                                        valores(v))
                             .rowsAffected;
        if (n != 1) throw db::DbError(db::ErrorKind::Other, QStringLiteral("OS não encontrada."));
        atualizaAtendimento(c, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUlabOS_AtividadeAtual"), {idOS, idWorkflowAtividade}, [](ProcContext& c) {
        const qint64 id = chave(c, idOS);
        const qint64 n = c.exec(QStringLiteral("UPDATE labOS SET idWorkflowAtividade = :w WHERE idOS = :os"),
                                {{QStringLiteral("w"), chaveOuNula(c, idWorkflowAtividade)}, {QStringLiteral("os"), id}})
                             .rowsAffected;
        if (n != 1) throw db::DbError(db::ErrorKind::Other, QStringLiteral("OS não encontrada."));
        atualizaAtendimento(c, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUlabOS_FinalizaOS"), {idOS, idWorkflowAtividade, idStatusOS}, [](ProcContext& c) {
        const qint64 id = chave(c, idOS);
        const qint64 n = c.exec(QStringLiteral("UPDATE labOS SET idWorkflowAtividade = :w, idStatusOS = :s WHERE idOS = :os"),
                                {{QStringLiteral("w"), chaveOuNula(c, idWorkflowAtividade)},
                                 {QStringLiteral("s"), chaveOuNula(c, idStatusOS)},
                                 {QStringLiteral("os"), id}})
                             .rowsAffected;
        if (n != 1) throw db::DbError(db::ErrorKind::Other, QStringLiteral("OS não encontrada."));
        atualizaAtendimento(c, id);
        c.setRetorno(id);
    });

    // A deactivated sale takes its orders and their history with it; @Retorno
    // is how many orders went.
    db::ProcRegistry::add(QStringLiteral("SPDlabOSVenda"), {idVenda}, [](ProcContext& c) {
        const qint64 venda = chave(c, idVenda);
        c.exec(QStringLiteral("DELETE FROM labEventoOS WHERE idOS IN (SELECT idOS FROM labOS WHERE idVenda = :v)"),
               {{QStringLiteral("v"), venda}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM labOS WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).rowsAffected;
        c.setRetorno(n);
    });

    // One event of an OS; 1 when written. A rejection leaves the OS rejected.
    db::ProcRegistry::add(QStringLiteral("SPIlabEventoOS"),
        {QStringLiteral("@idEventoOS"), QStringLiteral("@dsEvento"), QStringLiteral("@idTipoEventoOS"), idOS,
         QStringLiteral("@idWorkFlowAtividadeO"), QStringLiteral("@idWorkFlowAtividadeD"), QStringLiteral("@idLoja"),
         QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            const qint64 os = chave(c, idOS);
            const qint64 tipo = chave(c, QStringLiteral("@idTipoEventoOS"));
            const bool existe = !c.scalar(QStringLiteral("SELECT 1 FROM labOS O, labTipoEventoOS T WHERE O.idOS = :os AND T.idTipoEventoOS = :t"),
                                          {{QStringLiteral("os"), os}, {QStringLiteral("t"), tipo}})
                                     .isNull();
            if (!existe) {
                c.setRetorno(0);
                return;
            }
            const QVariant ds = textoOuNulo(c, QStringLiteral("@dsEvento"));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO labEventoOS (idOS, idTipoEventoOS, dsEvento, idWorkFlowAtividadeO, "
                                                    "idWorkFlowAtividadeD, idLoja, idUsuario, dtEvento) "
                                                    "VALUES (:os, :t, :d, :o, :dest, :l, :u, ivelo_now()) RETURNING idEventoOS"),
                                     {{QStringLiteral("os"), os},
                                      {QStringLiteral("t"), tipo},
                                      {QStringLiteral("d"), ds.isNull() ? ds : QVariant(ds.toString().left(500))},
                                      {QStringLiteral("o"), chaveOuNula(c, QStringLiteral("@idWorkFlowAtividadeO"))},
                                      {QStringLiteral("dest"), chaveOuNula(c, QStringLiteral("@idWorkFlowAtividadeD"))},
                                      {QStringLiteral("l"), chaveOuNula(c, QStringLiteral("@idLoja"))},
                                      {QStringLiteral("u"), chaveOuNula(c, QStringLiteral("@idUsuario"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            if (tipo == lab::EventoRejeicao)
                c.exec(QStringLiteral("UPDATE labOS SET idStatusOS = :s WHERE idOS = :os"),
                       {{QStringLiteral("s"), lab::StatusOSRejeitada}, {QStringLiteral("os"), os}});
            c.out(QStringLiteral("@idEventoOS"), id);
            c.setRetorno(1);
        });
}

} // namespace database
