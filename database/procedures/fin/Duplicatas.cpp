// Duplicatas: the record, its deletion with its instalments (one transaction,
// refused while anything of it is paid), single instalment deletion and the
// collection notes.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

const QString pIdDuplicata = QStringLiteral("@idDuplicata");
const QString pLogin = QStringLiteral("@nmLoginConectado");
const QString pIdUsuario = QStringLiteral("@idUsuario");

// The key the partner-agreement combo gives for "no agreement".
constexpr qint64 SemConvenio = 42;

bool existe(ProcContext& c, const QString& sql, const QVariant& id) {
    return !c.scalar(sql, {{QStringLiteral("id"), id}}).isNull();
}

// The header values an insert and an update share; false when the customer,
// the store or the issue date is missing, or the NF-e link is not complete.
bool valoresDuplicata(ProcContext& c, Valores& v) {
    const qint64 pessoa = chave(c, QStringLiteral("@idPessoa"));
    const qint64 loja = chave(c, QStringLiteral("@idLoja"));
    if (!existe(c, QStringLiteral("SELECT 1 FROM tbgPessoa WHERE idPessoa = :id"), pessoa) ||
        !existe(c, QStringLiteral("SELECT 1 FROM tbgLoja WHERE idLoja = :id"), loja) || c.isNull(QStringLiteral("@dtEmissao")))
        return false;
    const qint64 convenio = chave(c, QStringLiteral("@idConvenio"));
    const bool mapa = flag(c, QStringLiteral("@flMapaVendas")) != 0;
    const qint64 nfe = chave(c, QStringLiteral("@idNfe"));
    if (mapa && !existe(c, QStringLiteral("SELECT 1 FROM fisNotaFiscalEletronica WHERE idNFe = :id"), nfe)) return false;
    if (texto(c, QStringLiteral("@dsObservacao")).size() > 250) return false;
    v(QStringLiteral("p"), pessoa)(QStringLiteral("l"), loja)
     (QStringLiteral("obs"), textoOuNulo(c, QStringLiteral("@dsObservacao")))
     (QStringLiteral("v"), chaveOuNula(c, QStringLiteral("@idVendedor")))
     (QStringLiteral("em"), c.in(QStringLiteral("@dtEmissao")))
     (QStringLiteral("conv"), convenio > 0 && convenio != SemConvenio ? QVariant(convenio) : QVariant())
     (QStringLiteral("mapa"), mapa ? 1 : 0)
     (QStringLiteral("nfe"), mapa ? QVariant(nfe) : QVariant());
    return true;
}

// The next free duplicata code: imported duplicatas keep the codes they had,
// so the sequence may land on one of them.
qint64 proximoCodigo(ProcContext& c) {
    for (;;) {
        const qint64 cd = c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdDuplicata"))).toLongLong();
        if (!existe(c, QStringLiteral("SELECT 1 FROM finDuplicata WHERE cdDuplicata = :id"), cd)) return cd;
    }
}

// Deletes one instalment: refused (raises) when it is paid or replaced by an
// agreement, or when a boleto was issued for it.
void excluiFatura(ProcContext& c, qint64 idFatura) {
    const db::ResultSet f = c.exec(QStringLiteral("SELECT vlPago, idAcordo, idAcordoExclusao, cdReferencia FROM tbgFatura "
                                                  "WHERE idFatura = :f") + c.dialect().forUpdate(),
                                   {{QStringLiteral("f"), idFatura}});
    if (f.rowCount() == 0) Recusa(QStringLiteral("Parcela %1 não encontrada.").arg(idFatura));
    const QString ref = f.cell(0, 3).toString();
    if (!f.cell(0, 0).isNull())
        Recusa(QStringLiteral("A parcela %1 já foi paga. Realize o estorno antes de excluir!").arg(ref));
    if (!f.cell(0, 1).isNull() || !f.cell(0, 2).isNull())
        Recusa(QStringLiteral("A parcela %1 pertence a um acordo e não pode ser excluída.").arg(ref));
    if (existe(c, QStringLiteral("SELECT 1 FROM finBoleto WHERE idFatura = :id"), idFatura))
        Recusa(QStringLiteral("A parcela %1 possui boleto gerado e não pode ser excluída.").arg(ref));
    c.exec(QStringLiteral("DELETE FROM finFaturaAcordo WHERE idFatura = :f"), {{QStringLiteral("f"), idFatura}});
    c.exec(QStringLiteral("DELETE FROM tbgFatura WHERE idFatura = :f"), {{QStringLiteral("f"), idFatura}});
}

} // namespace

void registerFinDuplicata() {
    const QStringList comuns{QStringLiteral("@idPessoa"), QStringLiteral("@idLoja"), QStringLiteral("@dsObservacao"), pIdUsuario,
                             QStringLiteral("@idVendedor"), pLogin, QStringLiteral("@dtEmissao"), QStringLiteral("@idConvenio"),
                             QStringLiteral("@flMapaVendas"), QStringLiteral("@idNfe")};

    // A new duplicata, numbered here; its key in @idDuplicata and @Retorno
    // (-1 when the header is incomplete).
    db::ProcRegistry::add(QStringLiteral("SPIfinDuplicata2"), QStringList{pIdDuplicata} + comuns, [](ProcContext& c) {
        Valores v;
        if (!valoresDuplicata(c, v)) {
            c.setRetorno(-1);
            return;
        }
        AtuaComo(c, c.inText(pLogin));
        v(QStringLiteral("cd"), proximoCodigo(c))(QStringLiteral("u"), chaveOuNula(c, pIdUsuario));
        const qint64 id = c.conn.execute(
            QStringLiteral("INSERT INTO finDuplicata (cdDuplicata, dtRegistro, dtEmissao, idPessoa, idLoja, idVendedor, dsObservacao, "
                           "idUsuario, idConvenio, flMapaVendas, idNfe, idStatusFinanceiro) "
                           "VALUES (:cd, ivelo_now(), :em, :p, :l, :v, :obs, :u, :conv, :mapa, :nfe, 1) RETURNING idDuplicata"),
            v.params()).cell(0, 0).toLongLong();
        c.out(pIdDuplicata, id);
        c.setRetorno(id);
    });

    // Changes the header and records what changed; the key, or -1.
    db::ProcRegistry::add(QStringLiteral("SPUfinDuplicata"), QStringList{pIdDuplicata, QStringLiteral("@Alteracoes")} + comuns,
        [](ProcContext& c) {
            const qint64 id = chave(c, pIdDuplicata);
            Valores v;
            if (!existe(c, QStringLiteral("SELECT 1 FROM finDuplicata WHERE idDuplicata = :id"), id) || !valoresDuplicata(c, v)) {
                c.setRetorno(-1);
                return;
            }
            AtuaComo(c, c.inText(pLogin));
            v(QStringLiteral("id"), id);
            c.conn.ExecSQL(QStringLiteral("UPDATE finDuplicata SET idPessoa = :p, idLoja = :l, idVendedor = :v, dsObservacao = :obs, "
                                          "dtEmissao = :em, idConvenio = :conv, flMapaVendas = :mapa, idNfe = :nfe "
                                          "WHERE idDuplicata = :id"),
                           v.params());
            c.exec(QStringLiteral("INSERT INTO finDuplicataAlteracao (idDuplicata, dsAlteracao, nmLoginConectado, idUsuario, dtAlteracao) "
                                  "VALUES (:d, :a, :l, :u, ivelo_now())"),
                   {{QStringLiteral("d"), id},
                    {QStringLiteral("a"), textoOuNulo(c, QStringLiteral("@Alteracoes"))},
                    {QStringLiteral("l"), texto(c, pLogin).left(20)},
                    {QStringLiteral("u"), chaveOuNula(c, pIdUsuario)}});
            c.setRetorno(id);
        });

    // Deletes the duplicata with its instalments, events and notes, all or
    // nothing: a paid instalment (or one under an agreement or with a boleto)
    // refuses the whole deletion before anything is touched.
    db::ProcRegistry::add(QStringLiteral("SPDfinDuplicata"), {pIdDuplicata, pLogin}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdDuplicata);
        if (c.exec(QStringLiteral("SELECT idDuplicata FROM finDuplicata WHERE idDuplicata = :d") + c.dialect().forUpdate(),
                   {{QStringLiteral("d"), id}}).rowCount() == 0) {
            c.setRetorno(-1);
            return;
        }
        if (existe(c, QStringLiteral("SELECT 1 FROM finAcordo WHERE idDuplicata = :id"), id))
            Recusa(QStringLiteral("A duplicata possui acordos e não pode ser excluída."));
        AtuaComo(c, c.inText(pLogin));
        const db::ResultSet faturas = c.exec(QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idDuplicata = :d ORDER BY idFatura"),
                                             {{QStringLiteral("d"), id}});
        for (int i = 0; i < faturas.rowCount(); ++i) excluiFatura(c, faturas.cell(i, 0).toLongLong());
        for (const char* tabela : {"finDuplicataEvento", "comHistoricoCobrancaDuplicata", "finDuplicataAlteracao"})
            c.exec(QStringLiteral("DELETE FROM %1 WHERE idDuplicata = :d").arg(QLatin1String(tabela)), {{QStringLiteral("d"), id}});
        c.exec(QStringLiteral("UPDATE finHistoricoStatusFinanceiro SET idDuplicata = NULL WHERE idDuplicata = :d"),
               {{QStringLiteral("d"), id}});
        c.exec(QStringLiteral("DELETE FROM finDuplicata WHERE idDuplicata = :d"), {{QStringLiteral("d"), id}});
        c.setRetorno(id);
    });

    // Deletes one open instalment; 1, or raises with the reason.
    db::ProcRegistry::add(QStringLiteral("SPDtbgFatura"), {QStringLiteral("@idFatura"), pLogin}, [](ProcContext& c) {
        AtuaComo(c, c.inText(pLogin));
        excluiFatura(c, chave(c, QStringLiteral("@idFatura")));
        c.setRetorno(1);
    });

    // Changes the seller of a duplicata (0 or Null: none) under the acting
    // login, recording the change; 1, or -1 when the duplicata does not exist.
    db::ProcRegistry::add(QStringLiteral("SPUfinDuplicata_Vendedor"), {pIdDuplicata, QStringLiteral("@idVendedor"), pIdUsuario, pLogin},
        [](ProcContext& c) {
            const qint64 id = chave(c, pIdDuplicata);
            const db::ResultSet d = c.exec(QStringLiteral("SELECT idVendedor FROM finDuplicata WHERE idDuplicata = :d") + c.dialect().forUpdate(),
                                           {{QStringLiteral("d"), id}});
            if (d.rowCount() == 0) {
                c.setRetorno(-1);
                return;
            }
            AtuaComo(c, c.inText(pLogin));
            const qint64 novo = chave(c, QStringLiteral("@idVendedor"));
            c.exec(QStringLiteral("UPDATE finDuplicata SET idVendedor = :v WHERE idDuplicata = :d"),
                   {{QStringLiteral("v"), novo}, {QStringLiteral("d"), id}});
            c.exec(QStringLiteral("INSERT INTO finDuplicataAlteracao (idDuplicata, dsAlteracao, nmLoginConectado, idUsuario, dtAlteracao) "
                                  "VALUES (:d, :a, :l, :u, ivelo_now())"),
                   {{QStringLiteral("d"), id},
                    {QStringLiteral("a"), QStringLiteral("Vendedor alterado de %1 para %2 na baixa da parcela")
                                              .arg(d.cell(0, 0).isNull() ? QStringLiteral("nenhum") : d.cell(0, 0).toString())
                                              .arg(novo)},
                    {QStringLiteral("l"), texto(c, pLogin).left(20)},
                    {QStringLiteral("u"), chaveOuNula(c, pIdUsuario)}});
            c.setRetorno(1);
        });

    // A collection note of a duplicata; its key, or -1.
    db::ProcRegistry::add(QStringLiteral("SPIcomHistoricoCobrancaDuplicata"),
        {QStringLiteral("@idHistoricoCobranca"), pIdDuplicata, pIdUsuario, QStringLiteral("@dtRegistro"), QStringLiteral("@dsObservacao")},
        [](ProcContext& c) {
            const qint64 duplicata = chave(c, pIdDuplicata);
            if (!existe(c, QStringLiteral("SELECT 1 FROM finDuplicata WHERE idDuplicata = :id"), duplicata) ||
                chave(c, pIdUsuario) <= 0 || c.isNull(QStringLiteral("@dtRegistro"))) {
                c.setRetorno(-1);
                return;
            }
            const qint64 id = c.exec(QStringLiteral("INSERT INTO comHistoricoCobrancaDuplicata (idDuplicata, idUsuario, dtRegistro, "
                                                    "dsObservacao) VALUES (:d, :u, :dt, :o) RETURNING idHistoricoCobranca"),
                                     {{QStringLiteral("d"), duplicata},
                                      {QStringLiteral("u"), chave(c, pIdUsuario)},
                                      {QStringLiteral("dt"), c.in(QStringLiteral("@dtRegistro"))},
                                      {QStringLiteral("o"), c.in(QStringLiteral("@dsObservacao"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idHistoricoCobranca"), id);
            c.setRetorno(id);
        });
}

} // namespace database
