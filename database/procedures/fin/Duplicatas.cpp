// Duplicatas: the record, its deletion with its instalments (one transaction,
// refused while anything of it is paid), single instalment deletion and the
// collection notes.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

// Creates, changes and deletes duplicatas and keeps their collection notes through procedures that
// registerFinDuplicata adds to the registry by name. Insert and update take their header from
// valoresDuplicata, so both accept the same input. A missing record or an incomplete header gives
// -1 in @Retorno, while a business rule that forbids a deletion raises through Recusa. Deleting a
// duplicata runs the single-instalment deletion for each of its instalments, so the two share one
// set of refusals. Procedures that write duplicatas or instalments call AtuaComo with the caller's
// login before their first write.
const QString idPessoa = u"@idPessoa"_s;
const QString idLoja = u"@idLoja"_s;
const QString dtEmissao = u"@dtEmissao"_s;
const QString idConvenio = u"@idConvenio"_s;
const QString flMapaVendas = u"@flMapaVendas"_s;
const QString idNfe = u"@idNfe"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idVendedor = u"@idVendedor"_s;
const QString Alteracoes = u"@Alteracoes"_s;
const QString pIdFatura = u"@idFatura"_s;
const QString dtRegistro = u"@dtRegistro"_s;
const QString idHistoricoCobranca = u"@idHistoricoCobranca"_s;

const QString pIdDuplicata = u"@idDuplicata"_s;
const QString pLogin = u"@nmLoginConectado"_s;
const QString pIdUsuario = u"@idUsuario"_s;

// The key the partner-agreement combo gives for "no agreement".
constexpr qint64 SemConvenio = 42;

// The test is on the value, not on a row count: a row whose first column is null would read as
// missing. Queries passed here therefore select the constant 1 and name their parameter :id.
bool existe(ProcContext& c, const QString& sql, const QVariant& id) {
    return !c.scalar(sql, {{u"id"_s, id}}).isNull();
}

const QString sqlExistePessoa = u"SELECT 1 FROM tbgPessoa WHERE idPessoa = :id"_s;
const QString sqlExisteLoja = u"SELECT 1 FROM tbgLoja WHERE idLoja = :id"_s;
const QString sqlExisteNFe = u"SELECT 1 FROM fisNotaFiscalEletronica WHERE idNFe = :id"_s;

// The header values an insert and an update share; false when the customer,
// the store or the issue date is missing, or the NF-e link is not complete.
std::optional<db::Params> valoresDuplicata(ProcContext& c) {
    const qint64 pessoa = chave(c, idPessoa);
    const qint64 loja = chave(c, idLoja);
    if (!existe(c, sqlExistePessoa, pessoa) || !existe(c, sqlExisteLoja, loja) ||
        c.isNull(dtEmissao))
        return std::nullopt;
    // The agreement is stored only when it is a real choice: 7 is kept as 7, while 0 and 42
    // (SemConvenio) both become null.
    const qint64 convenio = chave(c, idConvenio);
    const bool mapa = flag(c, flMapaVendas) != 0;
    const qint64 nfe = chave(c, idNfe);
    // The NF-e is required only with the sales-map flag set. With the flag clear the key is
    // neither checked nor stored: the link is written as null even if the caller sent one.
    if (mapa && !existe(c, sqlExisteNFe, nfe)) return std::nullopt;
    // A note over 250 characters refuses the whole header; it is not cut, as the login is in the
    // change history.
    if (texto(c, dsObservacao).size() > 250) return std::nullopt;
    // These names must match the placeholders of both sqlInsereDuplicata and sqlAlteraDuplicata.
    // Each caller adds its own: :cd and :u for the insert, :id for the update.
    return db::Params{
            {u"p"_s, pessoa},
            {u"l"_s, loja},
            {u"obs"_s, textoOuNulo(c, dsObservacao)},
            {u"v"_s, chaveOuNula(c, idVendedor)},
            {u"em"_s, c.in(dtEmissao)},
            {u"conv"_s, convenio > 0 && convenio != SemConvenio ? QVariant(convenio) : QVariant()},
            {u"mapa"_s, mapa ? 1 : 0},
            {u"nfe"_s, mapa ? QVariant(nfe) : QVariant()}};
}

const QString sqlProximoCodigo = u"SELECT "_s;
const QString sqlCodigoEmUso = u"SELECT 1 FROM finDuplicata WHERE cdDuplicata = :id"_s;

// The next free duplicata code: imported duplicatas keep the codes they had,
// so the sequence may land on one of them.
qint64 proximoCodigo(ProcContext& c) {
    // Each pass draws a new sequence value, so the loop moves past a block of imported codes. If
    // the sequence gives 500 and 501, both in use, and then 502, which is free, 502 is returned
    // and the first two are not drawn again.
    for (;;) {
        const qint64 cd = c.scalar(sqlProximoCodigo + c.dialect().nextValue(u"SQ_cdDuplicata"_s))
                                  .toLongLong();
        if (!existe(c, sqlCodigoEmUso, cd)) return cd;
    }
}

// excluiFatura reads these columns by position (0 paid value, 1 and 2 agreements, 3 reference), so
// a change of order here must be made there too.
const QString sqlLeParcela = u"SELECT vlPago, idAcordo, idAcordoExclusao, cdReferencia "
                             "FROM tbgFatura WHERE idFatura = :f"_s;
const QString sqlParcelaComBoleto = u"SELECT 1 FROM finBoleto WHERE idFatura = :id"_s;
const QString sqlExcluiParcelaDosAcordos = u"DELETE FROM finFaturaAcordo WHERE idFatura = :f"_s;
const QString sqlExcluiParcela = u"DELETE FROM tbgFatura WHERE idFatura = :f"_s;

// Deletes one instalment: refused (raises) when it is paid or replaced by an
// agreement, or when a boleto was issued for it.
void excluiFatura(ProcContext& c, qint64 idFatura) {
    // The row is locked as it is read, so that a posting cannot pay the instalment between the
    // checks below and the delete. The lock clause comes from the dialect and is empty on an
    // engine without row locks.
    const db::ResultSet f = c.exec(sqlLeParcela + c.dialect().forUpdate(), {{u"f"_s, idFatura}});
    if (f.rowCount() == 0) Recusa(u"Parcela %1 não encontrada."_s.arg(idFatura));
    const QString ref = f.cell(0, 3).toString();
    if (!f.cell(0, 0).isNull())
        Recusa(u"A parcela %1 já foi paga. Realize o estorno antes de excluir!"_s.arg(ref));
    // Either link refuses: idAcordo marks an instalment an agreement created, idAcordoExclusao one
    // that an agreement replaced.
    if (!f.cell(0, 1).isNull() || !f.cell(0, 2).isNull())
        Recusa(u"A parcela %1 pertence a um acordo e não pode ser excluída."_s.arg(ref));
    if (existe(c, sqlParcelaComBoleto, idFatura))
        Recusa(u"A parcela %1 possui boleto gerado e não pode ser excluída."_s.arg(ref));
    // The agreement links go first, so that none is left pointing at an instalment that no longer
    // exists.
    c.exec(sqlExcluiParcelaDosAcordos, {{u"f"_s, idFatura}});
    c.exec(sqlExcluiParcela, {{u"f"_s, idFatura}});
}

const QString sqlInsereDuplicata =
        u"INSERT INTO finDuplicata (cdDuplicata, dtRegistro, dtEmissao, idPessoa, idLoja, "
        "idVendedor, dsObservacao, idUsuario, idConvenio, flMapaVendas, idNfe, "
        "idStatusFinanceiro) VALUES (:cd, ivelo_now(), :em, :p, :l, :v, :obs, :u, :conv, "
        ":mapa, :nfe, 1) RETURNING idDuplicata"_s;

// A new duplicata, numbered here; its key in @idDuplicata and @Retorno
// (-1 when the header is incomplete).
void SPIfinDuplicata2(ProcContext& c) {
    // The header is checked before a code is drawn, so a refused insert uses up no sequence value.
    const std::optional<db::Params> v = valoresDuplicata(c);
    if (!v) {
        c.setRetorno(-1);
        return;
    }
    AtuaComo(c, c.inText(pLogin));
    // The code comes from the sequence and is separate from idDuplicata, the key the insert
    // returns and the other procedures expect.
    const qint64 codigo = proximoCodigo(c);
    const qint64 id = c.exec(sqlInsereDuplicata, *v,
                             {{u"cd"_s, codigo}, {u"u"_s, chaveOuNula(c, pIdUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(pIdDuplicata, id);
    c.setRetorno(id);
}

const QString sqlExisteDuplicata = u"SELECT 1 FROM finDuplicata WHERE idDuplicata = :id"_s;
const QString sqlAlteraDuplicata =
        u"UPDATE finDuplicata SET idPessoa = :p, idLoja = :l, idVendedor = :v, dsObservacao = "
        u":obs, "
        "dtEmissao = :em, idConvenio = :conv, flMapaVendas = :mapa, idNfe = :nfe "
        "WHERE idDuplicata = :id"_s;
// Written by both the header update and the seller change, so the two leave the same kind of
// history row, dated by the database.
const QString sqlInsereDuplicataAlteracao =
        u"INSERT INTO finDuplicataAlteracao (idDuplicata, dsAlteracao, nmLoginConectado, "
        "idUsuario, dtAlteracao) VALUES (:d, :a, :l, :u, ivelo_now())"_s;

// Changes the header and records what changed; the key, or -1.
void SPUfinDuplicata(ProcContext& c) {
    const qint64 id = chave(c, pIdDuplicata);
    // A duplicata that does not exist and an incomplete header both give -1, so the caller cannot
    // tell them apart by the result.
    if (!existe(c, sqlExisteDuplicata, id)) {
        c.setRetorno(-1);
        return;
    }
    const std::optional<db::Params> v = valoresDuplicata(c);
    if (!v) {
        c.setRetorno(-1);
        return;
    }
    AtuaComo(c, c.inText(pLogin));
    c.exec(sqlAlteraDuplicata, *v, {{u"id"_s, id}});
    // The description is the caller's own text from @Alteracoes; it is not compared with the
    // values written above. The login is cut to 20 characters.
    c.exec(sqlInsereDuplicataAlteracao, {{u"d"_s, id},
                                         {u"a"_s, textoOuNulo(c, Alteracoes)},
                                         {u"l"_s, texto(c, pLogin).left(20)},
                                         {u"u"_s, chaveOuNula(c, pIdUsuario)}});
    c.setRetorno(id);
}

const QString sqlChaveDaDuplicata =
        u"SELECT idDuplicata FROM finDuplicata WHERE idDuplicata = :d"_s;
const QString sqlDuplicataComAcordo = u"SELECT 1 FROM finAcordo WHERE idDuplicata = :id"_s;
// With a fixed key order, deletions lock the instalments in the same sequence. Instalments already
// marked as deleted are listed too and go through the same checks.
const QString sqlParcelasDaDuplicata = u"SELECT idFatura FROM tbgFatura WHERE idDuplicata = :d "
                                       "ORDER BY idFatura"_s;
// A table name cannot be a bound parameter, so %1 is filled from the fixed list in
// SPDfinDuplicata. Each table named there needs an idDuplicata column.
const QString sqlExcluiDaDuplicata = u"DELETE FROM %1 WHERE idDuplicata = :d"_s;
// The status history outlives the duplicata: its rows are kept and only lose the link.
const QString sqlSoltaHistoricoDeStatus =
        u"UPDATE finHistoricoStatusFinanceiro SET idDuplicata = NULL "
        "WHERE idDuplicata = :d"_s;
const QString sqlExcluiDuplicata = u"DELETE FROM finDuplicata WHERE idDuplicata = :d"_s;

// Deletes the duplicata with its instalments, events and notes, all or
// nothing: a paid instalment (or one under an agreement or with a boleto)
// refuses the whole deletion before anything is touched.
void SPDfinDuplicata(ProcContext& c) {
    const qint64 id = chave(c, pIdDuplicata);
    // The duplicata is locked before its agreements and instalments are examined, and stays locked
    // until the transaction ends.
    if (c.exec(sqlChaveDaDuplicata + c.dialect().forUpdate(), {{u"d"_s, id}}).rowCount() == 0) {
        c.setRetorno(-1);
        return;
    }
    // The query does not look at the agreement's status, so a cancelled agreement also blocks the
    // deletion.
    if (existe(c, sqlDuplicataComAcordo, id))
        Recusa(u"A duplicata possui acordos e não pode ser excluída."_s);
    AtuaComo(c, c.inText(pLogin));
    const db::ResultSet faturas = c.exec(sqlParcelasDaDuplicata, {{u"d"_s, id}});
    // Instalments are checked and deleted one at a time. If the third of three is paid, the first
    // two are already gone when excluiFatura raises, and only the rollback of the transaction
    // brings them back.
    for (int i = 0; i < faturas.rowCount(); ++i) excluiFatura(c, faturas.cell(i, 0).toLongLong());
    // Rows that refer to the duplicata are removed or unlinked before the duplicata itself is
    // deleted.
    for (const char* tabela :
         {"finDuplicataEvento", "comHistoricoCobrancaDuplicata", "finDuplicataAlteracao"})
        c.exec(sqlExcluiDaDuplicata.arg(QLatin1String(tabela)), {{u"d"_s, id}});
    c.exec(sqlSoltaHistoricoDeStatus, {{u"d"_s, id}});
    c.exec(sqlExcluiDuplicata, {{u"d"_s, id}});
    c.setRetorno(id);
}

// Deletes one open instalment; 1, or raises with the reason.
void SPDtbgFatura(ProcContext& c) {
    AtuaComo(c, c.inText(pLogin));
    excluiFatura(c, chave(c, pIdFatura));
    c.setRetorno(1);
}

const QString sqlVendedorDaDuplicata =
        u"SELECT idVendedor FROM finDuplicata WHERE idDuplicata = :d"_s;
const QString sqlAlteraVendedor =
        u"UPDATE finDuplicata SET idVendedor = :v WHERE idDuplicata = :d"_s;

// Changes the seller of a duplicata (0 or Null: none) under the acting
// login, recording the change; 1, or -1 when the duplicata does not exist.
void SPUfinDuplicata_Vendedor(ProcContext& c) {
    const qint64 id = chave(c, pIdDuplicata);
    // Reading the old seller under the lock makes the history name the seller this change really
    // replaces, even when two changes arrive together.
    const db::ResultSet d =
            c.exec(sqlVendedorDaDuplicata + c.dialect().forUpdate(), {{u"d"_s, id}});
    if (d.rowCount() == 0) {
        c.setRetorno(-1);
        return;
    }
    AtuaComo(c, c.inText(pLogin));
    const qint64 novo = chave(c, idVendedor);
    c.exec(sqlAlteraVendedor, {{u"v"_s, novo}, {u"d"_s, id}});
    // The text is built here from both sellers: from a null seller to seller 12 it reads "Vendedor
    // alterado de nenhum para 12 na baixa da parcela".
    c.exec(sqlInsereDuplicataAlteracao,
           {{u"d"_s, id},
            {u"a"_s, u"Vendedor alterado de %1 para %2 na baixa da parcela"_s
                             .arg(d.cell(0, 0).isNull() ? u"nenhum"_s : d.cell(0, 0).toString())
                             .arg(novo)},
            {u"l"_s, texto(c, pLogin).left(20)},
            {u"u"_s, chaveOuNula(c, pIdUsuario)}});
    c.setRetorno(1);
}

const QString sqlInsereHistoricoCobranca =
        u"INSERT INTO comHistoricoCobrancaDuplicata (idDuplicata, idUsuario, dtRegistro, "
        "dsObservacao) VALUES (:d, :u, :dt, :o) RETURNING idHistoricoCobranca"_s;

// A collection note of a duplicata; its key, or -1.
void SPIcomHistoricoCobrancaDuplicata(ProcContext& c) {
    const qint64 duplicata = chave(c, pIdDuplicata);
    // A note needs an existing duplicata, a positive user key and a date. The date is the
    // caller's, unlike the history rows, which take the database's clock.
    if (!existe(c, sqlExisteDuplicata, duplicata) || chave(c, pIdUsuario) <= 0 ||
        c.isNull(dtRegistro)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereHistoricoCobranca, {{u"d"_s, duplicata},
                                                          {u"u"_s, chave(c, pIdUsuario)},
                                                          {u"dt"_s, c.in(dtRegistro)},
                                                          {u"o"_s, c.in(dsObservacao)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idHistoricoCobranca, id);
    c.setRetorno(id);
}

} // namespace

void registerFinDuplicata() {
    // Parameters that insert and update have in common. @idDuplicata is added to each apart: the
    // insert fills it in, the update reads it to find the record.
    const QStringList comuns{idPessoa, idLoja,    dsObservacao, pIdUsuario,   idVendedor,
                             pLogin,   dtEmissao, idConvenio,   flMapaVendas, idNfe};
    db::ProcRegistry::add(u"SPIfinDuplicata2"_s, QStringList{pIdDuplicata} + comuns,
                          SPIfinDuplicata2);
    db::ProcRegistry::add(u"SPUfinDuplicata"_s, QStringList{pIdDuplicata, Alteracoes} + comuns,
                          SPUfinDuplicata);
    db::ProcRegistry::add(u"SPDfinDuplicata"_s, {pIdDuplicata, pLogin}, SPDfinDuplicata);
    db::ProcRegistry::add(u"SPDtbgFatura"_s, {pIdFatura, pLogin}, SPDtbgFatura);
    db::ProcRegistry::add(u"SPUfinDuplicata_Vendedor"_s,
                          {pIdDuplicata, idVendedor, pIdUsuario, pLogin}, SPUfinDuplicata_Vendedor);
    db::ProcRegistry::add(u"SPIcomHistoricoCobrancaDuplicata"_s,
                          {idHistoricoCobranca, pIdDuplicata, pIdUsuario, dtRegistro, dsObservacao},
                          SPIcomHistoricoCobrancaDuplicata);
}

} // namespace database
