#include "database/Procedures.h"

namespace database {

namespace {
const QString idImagem = QStringLiteral("@idImagem");
const QString dsImagem = QStringLiteral("@dsImagem");
const QString Imagem = QStringLiteral("@Imagem");
} // namespace

void registerTbgImagem() {
    using db::ProcContext;

    // A lens-type picture; only PNG data (by its signature) is kept.
    db::ProcRegistry::add(QStringLiteral("SPItbgImagem"), {idImagem, dsImagem, Imagem}, [](ProcContext& c) {
        const QByteArray dados = c.in(Imagem).toByteArray();
        if (!dados.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) {
            c.out(idImagem, QVariant());
            c.setRetorno(-1);
            return;
        }
        const QString descricao = c.inText(dsImagem).trimmed().left(150);
        const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgImagem (dsImagem, Imagem) VALUES (:ds, :img) RETURNING idImagem"),
                                 {{QStringLiteral("ds"), descricao.isEmpty() ? QVariant() : QVariant(descricao)},
                                  {QStringLiteral("img"), dados}})
                              .cell(0, 0)
                              .toLongLong();
        c.out(idImagem, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgImagem"), {idImagem}, [](ProcContext& c) {
        const qint64 n =
            c.exec(QStringLiteral("DELETE FROM tbgImagem WHERE idImagem = :id"), {{QStringLiteral("id"), c.in(idImagem)}}).rowsAffected;
        c.setRetorno(n == 1 ? c.in(idImagem) : QVariant(-1));
    });
}

} // namespace database
