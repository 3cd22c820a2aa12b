// A supplier note received at its shop: the movement becomes the confirmed
// receipt's type, and each line's quantity enters the shop's stock through
// that line, which records what it added. Removing or revising the note's
// movement (SPDestMovimento) then takes back exactly what the receipt added.
#include "Estoque.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

using db::ProcContext;

const QString idMovimento = QStringLiteral("@idMovimento");
const QString idTipoMovimento = QStringLiteral("@idTipoMovimento");
const QString idProdutoLoja = QStringLiteral("@idProdutoLoja");
const QString idProduto = QStringLiteral("@idProduto");
const QString qtAtual = QStringLiteral("@qtAtual");
const QString idLoja = QStringLiteral("@idLoja");
const QString idNota = QStringLiteral("@idNota");
const QString idUsuario = QStringLiteral("@idUsuario");

// The type of a supplier note's movement once its goods are received.
constexpr int TipoNotaRecebida = 2;

db::DbError recusa(const QString& texto) { return db::DbError(db::ErrorKind::Constraint, texto); }

} // namespace

void registerEstRecebimento() {
    // Changes a movement's type; the stock its lines moved stays recorded on
    // them. The writer (@idUsuario) holds the operation of both the old and
    // the new type, except a supplier note's movement becoming the received
    // note's, which is the shop's receipt confirmation (its operation will do).
    // @Retorno: the movement's key, or -1 when there is no such movement.
    db::ProcRegistry::add(QStringLiteral("SPUestMovimento_TipoMovimento"), {idMovimento, idTipoMovimento, idUsuario}, [](ProcContext& c) {
        const QVariant tipo = c.scalar(QStringLiteral("SELECT idTipoMovimento FROM estTipoMovimento WHERE idTipoMovimento = :t"),
                                       {{QStringLiteral("t"), c.in(idTipoMovimento)}});
        if (tipo.isNull()) throw recusa(QStringLiteral("Tipo de movimento %1 não cadastrado.").arg(c.inText(idTipoMovimento)));
        const db::ResultSet atual = c.exec(QStringLiteral("SELECT idTipoMovimento, idNota FROM estMovimento WHERE idMovimento = :m"),
                                           {{QStringLiteral("m"), c.in(idMovimento)}});
        if (atual.rowCount() == 1) {
            const QVariant quem = c.isNull(idUsuario) ? QVariant() : QVariant(c.inInt(idUsuario));
            const bool recebimento = !atual.cell(0, 1).isNull() && tipo.toInt() == TipoNotaRecebida;
            if (!recebimento || quem.isNull() ||
                !UsuarioPossuiOperacao(c, quem.toLongLong(), estoque::OperacaoConfirmaRemessa)) {
                estoque::exigeOperacaoDoMovimento(c, quem, atual.cell(0, 0).toInt(), QStringLiteral("mudar o tipo do movimento"));
                estoque::exigeOperacaoDoMovimento(c, quem, tipo.toInt(), QStringLiteral("mudar o tipo do movimento"));
            }
        }
        const db::ResultSet r = c.exec(QStringLiteral("UPDATE estMovimento SET idTipoMovimento = :t WHERE idMovimento = :m"),
                                       {{QStringLiteral("t"), tipo}, {QStringLiteral("m"), c.in(idMovimento)}});
        c.setRetorno(r.rowsAffected == 1 ? c.in(idMovimento) : QVariant(-1));
    });

    // Brings the received quantity of a product of a note into the stock of
    // the note's shop through the note's movement lines (see entradaPelaNota):
    // never more than the note holds less what was already received, and only
    // for a user holding the receipt confirmation's operation.
    // @idProdutoLoja and @Retorno: the shop's stock row of the product.
    db::ProcRegistry::add(QStringLiteral("SPIestAlteraEstoqueLoja"), {idProdutoLoja, idProduto, qtAtual, idLoja, idNota, idUsuario},
        [](ProcContext& c) {
            const qint64 quantidade = estoque::quantidadeInteira(c, qtAtual);
            const QVariant lojaNota = c.scalar(QStringLiteral("SELECT idLoja FROM fisNotaFiscal WHERE idNota = :n"),
                                               {{QStringLiteral("n"), c.in(idNota)}});
            if (lojaNota.isNull() || lojaNota.toLongLong() != c.inInt(idLoja))
                throw recusa(QStringLiteral("A nota %1 não é da loja %2.").arg(c.inText(idNota), c.inText(idLoja)));
            estoque::exigeOperacao(c, c.isNull(idUsuario) ? QVariant() : QVariant(c.inInt(idUsuario)), {estoque::OperacaoConfirmaRemessa},
                                   QStringLiteral("confirmar o recebimento"), c.in(idProduto), lojaNota);
            const QVariant linhaEstoque = estoque::entradaPelaNota(c, c.in(idNota), c.in(idProduto), lojaNota, quantidade);
            c.out(idProdutoLoja, linhaEstoque);
            c.setRetorno(linhaEstoque);
        });
}

} // namespace database
