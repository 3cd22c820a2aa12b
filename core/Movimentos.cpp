/*
 * Writes stock movements and their lines through stored procedures, with one transaction guard per
 * public operation. Grava and AcrescentaLinhas refuse bad quantities and unknown products first,
 * then open the transaction, lock the stock rows and insert the lines, each under the key of its
 * movement. ConfirmaEntradaNota and EntradaPelaNota lock the rows and bring the goods in through
 * entra, while the functions that undo movements leave the work to a single procedure call. A
 * failure leaves as an exception before Commit is reached, so callers must not take any part of
 * the operation as written.
 */
#include "Movimentos.h"
#include "database/procedures/est/Estoque.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace movimentos {

namespace {

const QString SPIMovimento = u"SPIestMovimento6"_s;
const QString SPILinha = u"SPIestMovimentoProduto"_s;
const QString SPDMovimento = u"SPDestMovimento"_s;
const QString SPUTipo = u"SPUestMovimento_TipoMovimento"_s;
const QString SPIEntradaRecebimento = u"SPIestAlteraEstoqueLoja"_s;
const QString SPIEntradaImportacao = u"SPIestAlteraEstoqueImportacao"_s;

const QString pIdMovimento = u"@idMovimento"_s;
const QString pIdProduto = u"@idProduto"_s;
const QString pIdLoja = u"@idLoja"_s;
const QString pIdNota = u"@idNota"_s;
const QString pIdVenda = u"@idVenda"_s;
const QString pIdUsuario = u"@idUsuario"_s;
const QString pQtAtual = u"@qtAtual"_s;

// A key of 0 or less goes to the procedures as null, so "none" is not stored or looked up as a key
// 0.
QVariant chave(qint64 v) { return v > 0 ? QVariant(v) : QVariant(); }

QString nomeProduto(int idProduto, const QString& descricao) {
    return descricao.trimmed().isEmpty() ? u"produto %1"_s.arg(idProduto) : descricao.trimmed();
}

// A line the stock columns cannot hold is refused by name before anything is written.
void exigeQuantidade(int idProduto, const QString& descricao, qint64 quantidade) {
    // Both ends are allowed: 0 and 2147483647 pass, -1 and 2147483648 are refused. The quantity is
    // held in 64 bits, so a value too large arrives here whole instead of wrapped.
    if (quantidade < 0 || quantidade > QuantidadeMaximaLinha)
        throw db::Recusa(u"A quantidade de %1 (%2) não cabe no estoque."_s
                                 .arg(nomeProduto(idProduto, descricao))
                                 .arg(quantidade));
}

// Runs a line's write; a database failure names the line's product (and keeps
// its kind, so a lost connection is still one). The stock procedures' own
// refusals already name the product and the shop, and pass as they are.
template <typename F>
void naLinha(int idProduto, const QString& descricao, F&& escreve) {
    try {
        escreve();
    } catch (const db::DbError& e) {
        // A lost connection says nothing about the product, so it goes up unchanged and callers
        // can still recognise it.
        if (e.connectionLost()) throw;
        // A refusal raised by the procedures themselves carries no server code.
        if (e.kind() == db::ErrorKind::Constraint && e.nativeCode().isEmpty()) throw;
        // The kind and the server code are copied into the new error, so code that branches on
        // them works as before; only the message gains the product's name.
        throw db::DbError(
                e.kind(),
                u"O estoque de %1 não pôde ser gravado: "_s.arg(nomeProduto(idProduto, descricao)) +
                        e.Message(),
                e.nativeCode());
    }
}

// Writes one line under an existing movement and returns the line's key. It opens no transaction
// of its own: Grava and AcrescentaLinhas call it inside theirs, after the locks. The quantity
// check stays outside naLinha, so its refusal is not wrapped in a second message.
qint64 gravaLinha(db::Connection& conn, int idUsuario, qint64 idMovimento, const Linha& l) {
    exigeQuantidade(l.idProduto, l.descricao, l.quantidade);
    qint64 id = 0;
    naLinha(l.idProduto, l.descricao, [&] {
        db::StoredProc sp(&conn, SPILinha);
        sp.ParamByName(pIdMovimento).Value = idMovimento;
        sp.ParamByName(pIdProduto).Value = l.idProduto;
        sp.ParamByName(u"@qtProduto"_s).Value = l.quantidade;
        sp.ParamByName(u"@vlProduto"_s).Value = l.valorUnitario.toVariant();
        const QString codigo = l.cdProdutoFornecedor.trimmed();
        // A blank supplier code is sent as null, and a longer one is cut to its first 150
        // characters.
        sp.ParamByName(u"@cdProdutoFornecedor"_s).Value =
                codigo.isEmpty() ? QVariant() : QVariant(codigo.left(150));
        sp.ParamByName(u"@idFornecedor"_s).Value = chave(l.idFornecedor);
        // Null means that the document states no total, which differs from a stated total of zero.
        sp.ParamByName(u"@vlTotal"_s).Value = l.valorTotal ? l.valorTotal->toVariant() : QVariant();
        sp.ParamByName(pIdUsuario).Value = chave(idUsuario);
        sp.ExecProc();
        id = sp.Chave();
    });
    // A call that raised no error but gave back no key still counts as a failure, so the movement
    // is not committed without this line.
    if (id <= 0)
        throw db::Recusa(u"A linha de %1 do movimento não foi gravada."_s.arg(
                nomeProduto(l.idProduto, l.descricao)));
    return id;
}

// Lines of no product of the catalogue are refused by name before anything is written.
void exigeProdutos(db::Connection& conn, const QList<Linha>& linhas) {
    QList<qint64> ids;
    for (const Linha& l : linhas) ids << l.idProduto;
    // Without lines there is nothing to check, and no IN list is built from an empty set of keys.
    if (ids.isEmpty()) return;
    const db::ResultSet r = conn.execute(u"SELECT idProduto FROM tbgProduto WHERE idProduto IN "_s +
                                         db::Dialect::inList(ids));
    QSet<qint64> existem;
    for (int i = 0; i < r.rowCount(); ++i) existem.insert(r.cell(i, 0).toLongLong());
    for (const Linha& l : linhas)
        if (!existem.contains(l.idProduto))
            throw db::Recusa(
                    u"O produto %1 não está cadastrado: a linha não pode ser gravada."_s.arg(
                            nomeProduto(l.idProduto, l.descricao)));
}

// Whether lines of this movement type change the shop's stock (a supplier
// note waiting for its receipt does not): only then are its rows locked.
bool mexeNoEstoque(db::Connection& conn, int idTipo) {
    // Only "N" switches the locks off. A blank tpEstoque counts as changing the stock, so in doubt
    // the rows are locked.
    db::Params p;
    p.ParamByName(u"t"_s).Value = idTipo;
    return conn.scalar(u"SELECT tpEstoque FROM estTipoMovimento WHERE idTipoMovimento = :t"_s, p)
                   .toString()
                   .trimmed() != u"N"_s;
}

// Flattens the shops and their products into (product, shop) pairs: shop 1 with 5 and 7 and shop 2
// with 5 give (5, 1), (7, 1), (5, 2). All pairs go in one call so that a single order covers every
// shop; movements without a shop have no rows to lock.
void travaLinhas(db::Connection& conn, const QList<std::pair<int, QList<int>>>& produtosPorLoja) {
    QList<std::pair<QVariant, QVariant>> pares;
    for (const auto& [loja, produtos] : produtosPorLoja)
        if (loja > 0)
            for (int p : produtos) pares.append({p, loja});
    database::estoque::travaEmOrdem(conn, pares);
}

int desfaz(db::Connection& conn, int idUsuario, int idNota, int idVenda) {
    // With neither key both parameters would be null, so the procedure is not called and the count
    // is 0.
    if (idNota <= 0 && idVenda <= 0) return 0;
    db::TransactionGuard tx(conn);
    db::StoredProc sp(&conn, SPDMovimento);
    sp.ParamByName(pIdNota).Value = chave(idNota);
    sp.ParamByName(pIdVenda).Value = chave(idVenda);
    sp.ParamByName(pIdUsuario).Value = chave(idUsuario);
    sp.ExecProc();
    tx.Commit();
    return static_cast<int>(sp.Quantidade());
}

QList<int> produtos(const QList<Entrada>& entradas) {
    QList<int> l;
    for (const Entrada& e : entradas) l << e.idProduto;
    return l;
}

// Shared by both ways of entering goods, which differ only in the procedure passed. The caller
// must already hold the transaction and the row locks.
void entra(db::Connection& conn, const QString& procedimento, int idUsuario, int idNota, int idLoja,
           const Entrada& e) {
    exigeQuantidade(e.idProduto, e.descricao, e.quantidade);
    naLinha(e.idProduto, e.descricao, [&] {
        db::StoredProc sp(&conn, procedimento);
        sp.ParamByName(pIdProduto).Value = e.idProduto;
        sp.ParamByName(pQtAtual).Value = e.quantidade;
        sp.ParamByName(pIdLoja).Value = idLoja;
        sp.ParamByName(pIdNota).Value = idNota;
        sp.ParamByName(pIdUsuario).Value = idUsuario;
        sp.ExecProc();
        // Stands inside naLinha, after the call, so a missing key is reported for this very
        // product.
        sp.ExigeChave(
                u"%1 não entrou no estoque da loja."_s.arg(nomeProduto(e.idProduto, e.descricao)));
    });
}

} // namespace

QList<Gravado> Grava(db::Connection& conn, int idUsuario, const QList<Movimento>& movimentos) {
    // The whole list is checked before the transaction opens, so a bad line in the last movement
    // stops the first one from being written too.
    for (const Movimento& m : movimentos) {
        for (const Linha& l : m.linhas) exigeQuantidade(l.idProduto, l.descricao, l.quantidade);
        exigeProdutos(conn, m.linhas);
    }
    QList<Gravado> gravados;
    db::TransactionGuard tx(conn);
    QList<std::pair<int, QList<int>>> travar;
    for (const Movimento& m : movimentos) {
        if (!mexeNoEstoque(conn, m.idTipo)) continue;
        QList<int> ids;
        for (const Linha& l : m.linhas) ids << l.idProduto;
        travar.append({m.idLoja, ids});
    }
    // Locks for all movements are taken together, before the first insert. Locking movement by
    // movement could make two writers wait for each other when they name the same products in
    // opposite orders.
    travaLinhas(conn, travar);
    for (const Movimento& m : movimentos) {
        db::StoredProc sp(&conn, SPIMovimento);
        sp.ParamByName(u"@dsMovimento"_s).Value = m.descricao.left(250);
        sp.ParamByName(u"@dtMovimento"_s).Value = m.data.isValid() ? QVariant(m.data) : QVariant();
        sp.ParamByName(u"@vlMovimento"_s).Value = m.valor.toVariant();
        sp.ParamByName(u"@idCFOP"_s).Value = chave(m.idCFOP);
        sp.ParamByName(u"@idTipoMovimento"_s).Value = m.idTipo;
        sp.ParamByName(pIdNota).Value = chave(m.idNota);
        sp.ParamByName(pIdVenda).Value = chave(m.idVenda);
        sp.ParamByName(u"@idNFe"_s).Value = chave(m.idNFe);
        sp.ParamByName(pIdLoja).Value = chave(m.idLoja);
        sp.ParamByName(pIdUsuario).Value = chave(idUsuario);
        sp.ExecProc();
        Gravado g;
        // The header goes first because its key ties the lines to it; without a key the write
        // stops here.
        g.idMovimento =
                sp.ExigeChave(u"O movimento de estoque \"%1\" não foi gravado."_s.arg(m.descricao));
        for (const Linha& l : m.linhas)
            g.idsLinhas << gravaLinha(conn, idUsuario, g.idMovimento, l);
        gravados << g;
    }
    tx.Commit();
    return gravados;
}

Gravado Grava(db::Connection& conn, int idUsuario, const Movimento& movimento) {
    // One movement in gives exactly one result out, so first() has an element to return.
    return Grava(conn, idUsuario, QList<Movimento>{movimento}).first();
}

QList<qint64> AcrescentaLinhas(db::Connection& conn, int idUsuario, qint64 idMovimento, int idLoja,
                               const QList<Linha>& linhas) {
    if (idMovimento <= 0) throw db::Recusa(u"O movimento de estoque do documento não existe."_s);
    QList<int> ids;
    for (const Linha& l : linhas) {
        exigeQuantidade(l.idProduto, l.descricao, l.quantidade);
        ids << l.idProduto;
    }
    exigeProdutos(conn, linhas);
    db::Params m;
    m.ParamByName(u"m"_s).Value = idMovimento;
    // The caller passes only the movement's key, so its type is read back to decide whether the
    // stock rows need locking.
    const int idTipo =
            conn.scalar(u"SELECT idTipoMovimento FROM estMovimento WHERE idMovimento = :m"_s, m)
                    .toInt();
    QList<qint64> gravadas;
    db::TransactionGuard tx(conn);
    if (mexeNoEstoque(conn, idTipo)) travaLinhas(conn, {{idLoja, ids}});
    for (const Linha& l : linhas) gravadas << gravaLinha(conn, idUsuario, idMovimento, l);
    tx.Commit();
    return gravadas;
}

int DesfazNota(db::Connection& conn, int idUsuario, int idNota) {
    // The 0 stands for the document that does not apply and reaches the procedure as null;
    // DesfazVenda does the same the other way round.
    return desfaz(conn, idUsuario, idNota, 0);
}

int DesfazVenda(db::Connection& conn, int idUsuario, int idVenda) {
    return desfaz(conn, idUsuario, 0, idVenda);
}

int PassaSaidaDaVendaANota(db::Connection& conn, int idUsuario, int idNFe) {
    db::TransactionGuard tx(conn);
    db::StoredProc sp(&conn, u"SPDestMovimentoVendaNFe"_s);
    sp.ParamByName(u"@idNFe"_s).Value = chave(idNFe);
    sp.ParamByName(pIdUsuario).Value = chave(idUsuario);
    sp.ExecProc();
    tx.Commit();
    return static_cast<int>(sp.Quantidade());
}

void ConfirmaEntradaNota(db::Connection& conn, int idUsuario, qint64 idMovimento, int idNota,
                         int idLoja, const QList<Entrada>& entradas) {
    db::TransactionGuard tx(conn);
    // The type changes before any stock row is locked or any unit enters. If the movement is no
    // longer found, ExigeChave raises and no goods come in.
    db::StoredProc tipo(&conn, SPUTipo);
    tipo.ParamByName(pIdMovimento).Value = idMovimento;
    tipo.ParamByName(u"@idTipoMovimento"_s).Value = TipoEntradaNota;
    tipo.ParamByName(pIdUsuario).Value = chave(idUsuario);
    tipo.ExecProc();
    tipo.ExigeChave(
            u"O movimento da nota não foi encontrado: ela foi alterada depois de aberta."_s);
    travaLinhas(conn, {{idLoja, produtos(entradas)}});
    for (const Entrada& e : entradas)
        entra(conn, SPIEntradaRecebimento, idUsuario, idNota, idLoja, e);
    tx.Commit();
}

// Takes the same locks and runs the same loop as ConfirmaEntradaNota, but leaves the movement's
// type alone and uses the import procedure. An empty list enters nothing.
void EntradaPelaNota(db::Connection& conn, int idUsuario, int idNota, int idLoja,
                     const QList<Entrada>& entradas) {
    db::TransactionGuard tx(conn);
    travaLinhas(conn, {{idLoja, produtos(entradas)}});
    for (const Entrada& e : entradas)
        entra(conn, SPIEntradaImportacao, idUsuario, idNota, idLoja, e);
    tx.Commit();
}

} // namespace movimentos
