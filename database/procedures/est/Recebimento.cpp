// A supplier note received at its shop: the movement becomes the confirmed
// receipt's type, and each line's quantity enters the shop's stock through
// that line, which records what it added. Removing or revising the note's
// movement (SPDestMovimento) then takes back exactly what the receipt added.
#include "Estoque.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idMovimento = u"@idMovimento"_s;
const QString idTipoMovimento = u"@idTipoMovimento"_s;
const QString idProdutoLoja = u"@idProdutoLoja"_s;
const QString idProduto = u"@idProduto"_s;
const QString qtAtual = u"@qtAtual"_s;
const QString idLoja = u"@idLoja"_s;
const QString idNota = u"@idNota"_s;
const QString idUsuario = u"@idUsuario"_s;

// The type of a supplier note's movement once its goods are received.
constexpr int TipoNotaRecebida = 2;

db::DbError recusa(const QString& texto) { return db::DbError(db::ErrorKind::Constraint, texto); }

const QString sqlExisteTipoMovimento =
        u"SELECT idTipoMovimento FROM estTipoMovimento WHERE idTipoMovimento = :t"_s;
const QString sqlTipoENotaDoMovimento =
        u"SELECT idTipoMovimento, idNota FROM estMovimento WHERE idMovimento = :m"_s;
const QString sqlAlteraTipoDoMovimento =
        u"UPDATE estMovimento SET idTipoMovimento = :t WHERE idMovimento = :m"_s;

// Changes a movement's type; the stock its lines moved stays recorded on
// them. The writer (@idUsuario) holds the operation of both the old and
// the new type, except a supplier note's movement becoming the received
// note's, which is the shop's receipt confirmation (its operation will do).
// @Retorno: the movement's key, or -1 when there is no such movement.
void SPUestMovimento_TipoMovimento(ProcContext& c) {
    const QVariant tipo = c.scalar(sqlExisteTipoMovimento, {{u"t"_s, c.in(idTipoMovimento)}});
    if (tipo.isNull())
        throw recusa(u"Tipo de movimento %1 não cadastrado."_s.arg(c.inText(idTipoMovimento)));
    const db::ResultSet atual = c.exec(sqlTipoENotaDoMovimento, {{u"m"_s, c.in(idMovimento)}});
    if (atual.rowCount() == 1) {
        const QVariant quem = c.isNull(idUsuario) ? QVariant() : QVariant(c.inInt(idUsuario));
        const bool recebimento = !atual.cell(0, 1).isNull() && tipo.toInt() == TipoNotaRecebida;
        if (!recebimento || quem.isNull() ||
            !UsuarioPossuiOperacao(c, quem.toLongLong(), estoque::OperacaoConfirmaRemessa)) {
            estoque::exigeOperacaoDoMovimento(c, quem, atual.cell(0, 0).toInt(),
                                              u"mudar o tipo do movimento"_s);
            estoque::exigeOperacaoDoMovimento(c, quem, tipo.toInt(),
                                              u"mudar o tipo do movimento"_s);
        }
    }
    const db::ResultSet r =
            c.exec(sqlAlteraTipoDoMovimento, {{u"t"_s, tipo}, {u"m"_s, c.in(idMovimento)}});
    c.setRetorno(r.rowsAffected == 1 ? c.in(idMovimento) : QVariant(-1));
}

const QString sqlLojaDaNota = u"SELECT idLoja FROM fisNotaFiscal WHERE idNota = :n"_s;

// Brings the received quantity of a product of a note into the stock of
// the note's shop through the note's movement lines (see entradaPelaNota):
// never more than the note holds less what was already received, and only
// for a user holding the receipt confirmation's operation.
// @idProdutoLoja and @Retorno: the shop's stock row of the product.
void SPIestAlteraEstoqueLoja(ProcContext& c) {
    const qint64 quantidade = estoque::quantidadeInteira(c, qtAtual);
    const QVariant lojaNota = c.scalar(sqlLojaDaNota, {{u"n"_s, c.in(idNota)}});
    if (lojaNota.isNull() || lojaNota.toLongLong() != c.inInt(idLoja))
        throw recusa(u"A nota %1 não é da loja %2."_s.arg(c.inText(idNota), c.inText(idLoja)));
    estoque::exigeOperacao(c, c.isNull(idUsuario) ? QVariant() : QVariant(c.inInt(idUsuario)),
                           {estoque::OperacaoConfirmaRemessa}, u"confirmar o recebimento"_s,
                           c.in(idProduto), lojaNota);
    const QVariant linhaEstoque =
            estoque::entradaPelaNota(c, c.in(idNota), c.in(idProduto), lojaNota, quantidade);
    c.out(idProdutoLoja, linhaEstoque);
    c.setRetorno(linhaEstoque);
}

} // namespace

void registerEstRecebimento() {
    db::ProcRegistry::add(u"SPUestMovimento_TipoMovimento"_s,
                          {idMovimento, idTipoMovimento, idUsuario}, SPUestMovimento_TipoMovimento);
    db::ProcRegistry::add(u"SPIestAlteraEstoqueLoja"_s,
                          {idProdutoLoja, idProduto, qtAtual, idLoja, idNota, idUsuario},
                          SPIestAlteraEstoqueLoja);
}

} // namespace database
