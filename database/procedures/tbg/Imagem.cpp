/*
 * Stores and deletes pictures in tbgImagem, reporting the row's key on success and -1 on refusal
 * through the return value.
 */
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
const QString idImagem = u"@idImagem"_s;
const QString dsImagem = u"@dsImagem"_s;
const QString Imagem = u"@Imagem"_s;

const QString sqlInsereImagem = u"INSERT INTO tbgImagem (dsImagem, Imagem) "
                                "VALUES (:ds, :img) RETURNING idImagem"_s;

// A lens-type picture; only PNG data (by its signature) is kept.
void SPItbgImagem(ProcContext& c) {
    const QByteArray dados = c.in(Imagem).toByteArray();
    // The length 8 is given so that the whole signature is compared. Empty or missing data fails
    // the test too and is refused before the insert.
    if (!dados.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) {
        c.out(idImagem, QVariant());
        c.setRetorno(-1);
        return;
    }
    // Trimmed before the cut, so leading blanks do not use up the 150 characters; a blank
    // description is stored as NULL.
    const QString descricao = c.inText(dsImagem).trimmed().left(150);
    const qint64 id = c.exec(sqlInsereImagem,
                             {{u"ds"_s, descricao.isEmpty() ? QVariant() : QVariant(descricao)},
                              {u"img"_s, dados}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idImagem, id);
    c.setRetorno(id);
}

const QString sqlExcluiImagem = u"DELETE FROM tbgImagem WHERE idImagem = :id"_s;

void SPDtbgImagem(ProcContext& c) {
    const qint64 n = c.exec(sqlExcluiImagem, {{u"id"_s, c.in(idImagem)}}).rowsAffected;
    // No row deleted means that the key is unknown.
    c.setRetorno(n == 1 ? c.in(idImagem) : QVariant(-1));
}

} // namespace

void registerTbgImagem() {
    db::ProcRegistry::add(u"SPItbgImagem"_s, {idImagem, dsImagem, Imagem}, SPItbgImagem);
    db::ProcRegistry::add(u"SPDtbgImagem"_s, {idImagem}, SPDtbgImagem);
}

} // namespace database
