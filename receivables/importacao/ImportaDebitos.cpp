/*
 * Writes a parsed debt report to the database, turning each customer block into one or more
 * duplicatas with their instalments through stored procedures. Movement numbers in a block decide
 * where a new duplicata starts and which code it gets; a block without them becomes a single
 * duplicata with a code from a sequence, and is registered so that the same file is not taken
 * twice. Refusals are gathered as messages while the run goes on, and the caller must discard the
 * whole transaction if there are any.
 */
#include "ImportaDebitos.h"
#include "platform/db/StoredProc.h"

#include <algorithm>

namespace debitos {

namespace {

// What an import writes.
const QStringList TabelasGravadas{QStringLiteral("finDuplicata"), QStringLiteral("tbgFatura"),
                                  QStringLiteral("tbgImportacaoChave")};

// The duplicata a new block starts with. A refused one gives the reason.
struct Duplicata {
    // Stays 0 when the duplicata was refused, which is what GravaDebitos tests before it uses the
    // reason.
    qint64 id = 0;
    QString recusa;
};

qint64 proximoCodigoLivre(db::Connection& conn) {
    // Codes the old system's movement numbers took are skipped.
    for (;;) {
        // Draws from the sequence until a code is absent from finDuplicata. If 500 and 501 are
        // taken and the sequence stands at 500, three draws are made and 502 is returned.
        const qint64 cd = conn.scalar(QStringLiteral("SELECT ") +
                                      conn.dialect().nextValue(QStringLiteral("SQ_cdDuplicata")))
                                  .toLongLong();
        db::Params p;
        p.ParamByName(QStringLiteral("cd")).Value = cd;
        if (conn.scalar(QStringLiteral("SELECT 1 FROM finDuplicata WHERE cdDuplicata = :cd"), p)
                    .isNull())
            return cd;
    }
}

Duplicata abreDuplicata(db::StoredProc& sp, qint64 codigo, const TBlocoCliente& b,
                        const TFaturaCliente& f, const TParametrosGravacao& p) {
    // The same procedure object serves every block, so each call sets all its inputs again and
    // clears the key and the return value, leaving nothing of the previous duplicata behind. The
    // new key is read back from this parameter.
    sp.ParamByName(QStringLiteral("@idDuplicata")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@cdDuplicata")).Value = codigo;
    sp.ParamByName(QStringLiteral("@cdPessoa")).Value = b.CodigoCliente;
    sp.ParamByName(QStringLiteral("@idLoja")).Value = p.idLoja;
    sp.ParamByName(QStringLiteral("@dsObservacao")).Value = ObservacaoImportacao;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = p.idUsuario;
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = p.nmLogin;
    // The issue date is the sale date of the instalment that opens the duplicata; later
    // instalments do not change it.
    sp.ParamByName(QStringLiteral("@dtEmissao")).Value = f.dtVenda.startOfDay();
    sp.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
    sp.ExecProc();
    if (!sp.Sucesso()) {
        const QString motivo = sp.ParamByName(QStringLiteral("@dsMensagem")).Value.toString();
        // A refusal without a message still gets a text naming the code, so the user's error line
        // has a reason.
        return {0, motivo.isEmpty() ? QStringLiteral("duplicata %1 recusada").arg(codigo) : motivo};
    }
    return {sp.ParamByName(QStringLiteral("@idDuplicata")).Value.toLongLong(), {}};
}

// Records that the block of a file (its digest and line) became the
// duplicata; false when a run of the same file did already.
bool registraBloco(db::Connection& conn, const TParametrosGravacao& p, int linha,
                   qint64 idDuplicata) {
    db::StoredProc sp(&conn, QStringLiteral("SPItbgImportacaoChave"));
    sp.ParamByName(QStringLiteral("@tpImportacao")).Value = QStringLiteral("DUPLICATA");
    sp.ParamByName(QStringLiteral("@dsChave")).Value =
            p.DigestArquivo + QStringLiteral(":") + QString::number(linha);
    sp.ParamByName(QStringLiteral("@idRegistro")).Value = idDuplicata;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = p.idUsuario;
    sp.ParamByName(QStringLiteral("@dtRegistro")).Value = QVariant();
    sp.ExecProc();
    return !sp.Recusou();
}

bool gravaParcela(db::StoredProc& sp, qint64 idDuplicata, const TFaturaCliente& f,
                  const TParametrosGravacao& p) {
    // A null key asks for a new instalment. It is cleared on each call because the procedure
    // object is shared by the whole run.
    sp.ParamByName(QStringLiteral("@idFatura")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idDuplicata")).Value = idDuplicata;
    sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = p.idFormaPagamento;
    sp.ParamByName(QStringLiteral("@cdReferencia")).Value = f.cdReferencia;
    sp.ParamByName(QStringLiteral("@dtVencimento")).Value = f.dtVencimento.startOfDay();
    sp.ParamByName(QStringLiteral("@vlFatura")).Value = f.vlFatura.toVariant();
    sp.ParamByName(QStringLiteral("@idLojaLanca")).Value = p.idLoja;
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = p.nmLogin;
    sp.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
    sp.ExecProc();
    // The ledger answers with the new instalment's key.
    return sp.Chave() > 0;
}

} // namespace

// Uses the same table list as the import, so a table added to the writes needs adding in one place
// only.
void AtualizaEstatisticas(db::Connection& conn) { conn.refreshStatistics(TabelasGravadas); }

TResultadoGravacao GravaDebitos(db::Connection& conn, const TRelatorioDebitos& relatorio,
                                const TParametrosGravacao& p,
                                const std::function<void(int linha)>& progresso) {
    TResultadoGravacao r;
    // The caller keeps nothing of a run with any refusal or error, so the
    // procedures need no savepoints; and the ledger may have been empty when
    // the session first checked a key against it.
    db::AllOrNothing inteiro(conn);
    db::GrowthStatistics estatisticas(conn, TabelasGravadas);
    db::StoredProc spDuplicata(&conn, QStringLiteral("SPIfinDuplicata_IMPORTACAO"));
    db::StoredProc spFatura(&conn, QStringLiteral("SPItbgFatura"));
    for (const TBlocoCliente& b : relatorio.Blocos) {
        // A working copy, because the first instalment's movement may be filled in below and the
        // report must stay as it was read. The iterator found next points into this copy, so
        // nothing may be added to or removed from it afterwards.
        QList<TFaturaCliente> faturas = b.Faturas;
        const auto comMovimento =
                std::find_if(faturas.begin(), faturas.end(), [](const TFaturaCliente& f) {
                    return !f.Movimento.trimmed().isEmpty();
                });
        // The first instalment takes the movement of the first one that has one.
        if (comMovimento != faturas.end() && faturas.first().Movimento.trimmed().isEmpty())
            faturas.first().Movimento = comMovimento->Movimento;
        qint64 idDuplicata = 0;
        QString movimentoAtual;
        for (const TFaturaCliente& f : faturas) {
            const QString mov = f.Movimento.trimmed();
            // With movements, a duplicata opens when a non-blank one differs from the current one;
            // blank rows stay with the current duplicata. Movements blank, 10, blank, 11 become
            // 10, 10, blank, 11 after the fill above, giving two duplicatas with two and one...
            // instalments split as three and one. Without movements only the first instalment
            // opens one, since the key is still 0.
            const bool nova = comMovimento != faturas.end()
                                      ? (!mov.isEmpty() && mov != movimentoAtual)
                                      : idDuplicata == 0;
            if (nova) {
                // A movement reaching this point must convert to a code, as the result is
                // dereferenced directly.
                const qint64 codigo = comMovimento != faturas.end() ? *CodigoMovimento(mov)
                                                                    : proximoCodigoLivre(conn);
                const Duplicata d = abreDuplicata(spDuplicata, codigo, b, f, p);
                if (d.id <= 0) {
                    r.Erros << QStringLiteral("Cliente %1 (linha %2): %3; nenhuma parcela do "
                                              "cliente foi gravada.")
                                       .arg(b.CodigoCliente)
                                       .arg(b.Linha)
                                       .arg(d.recusa);
                    // Leaves only this block; the next ones are still tried, so one run reports
                    // the refusals of the whole file.
                    break;
                }
                // Only sequence codes need this registration: they differ on every run, whereas a
                // movement gives the same code each time. It comes after the opening because it
                // stores the new key, and an empty digest skips it.
                if (comMovimento == faturas.end() && !p.DigestArquivo.isEmpty() &&
                    !registraBloco(conn, p, b.Linha, d.id)) {
                    r.Erros << QStringLiteral("Cliente %1 (linha %2): este bloco do arquivo já foi "
                                              "importado; nenhuma parcela do "
                                              "cliente foi gravada.")
                                       .arg(b.CodigoCliente)
                                       .arg(b.Linha);
                    break;
                }
                // Set only once the duplicata is accepted and registered; the instalments that
                // follow hang on this key.
                idDuplicata = d.id;
                movimentoAtual = mov;
                ++r.Duplicatas;
            }
            // A refused instalment does not end the block, so each bad line gets its own message.
            // The message quotes the value's text, not the amount sent.
            if (gravaParcela(spFatura, idDuplicata, f, p))
                ++r.Parcelas;
            else
                r.Erros << QStringLiteral("Linha %1: parcela do cliente %2 recusada (vencimento "
                                          "%3, valor %4, referência \"%5\").")
                                   .arg(f.Linha)
                                   .arg(b.CodigoCliente)
                                   .arg(f.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")),
                                        f.Valor.trimmed(), f.cdReferencia);
        }
        // Counts the block as its instalments plus one duplicata, 13 for twelve instalments, even
        // if it was split or broken off; it is an estimate of growth.
        estatisticas.written(b.Faturas.size() + 1);
        if (progresso) progresso(b.UltimaLinha);
    }
    return r;
}

} // namespace debitos
