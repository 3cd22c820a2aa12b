#include "Estoque.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace database::estoque {

namespace {

const QString pIdUsuario = u"@idUsuario"_s;
const QString pIdMovimento = u"@idMovimento"_s;
const QString P = u"p"_s;
const QString L = u"l"_s;
const QString Q = u"q"_s;

const QString sqlGaranteLinha =
        u"INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
        "VALUES (:p, :l, 0, 0) ON CONFLICT (idProduto, idLoja) DO NOTHING"_s;

// The shop's row of the product, created empty the first time; a client
// creating it at the same moment makes this a no-op.
void garanteLinha(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja) {
    c.exec(sqlGaranteLinha, {{P, idProduto}, {L, idLoja}});
}

// The movement types whose lines may leave a product below zero, as the
// product's registration allows it, and the lens group the sale orders.
constexpr int TipoEntradaNota = 2;
constexpr int TipoVenda = 3;
constexpr int TipoEntradaNFe = 9;
constexpr int TipoSaidaNFe = 11;
constexpr int TipoImportacaoNota = 14;
constexpr int GrupoLentes = 2;

db::DbError recusa(const QString& texto) { return db::DbError(db::ErrorKind::Constraint, texto); }

const QString sqlProdutoELojaDaLinha =
        u"SELECT idProduto, idLoja FROM estProdutoLoja WHERE idProdutoLoja = :id"_s;

QString descreveLinha(db::ProcContext& c, const QVariant& idProdutoLoja) {
    const db::ResultSet r = c.exec(sqlProdutoELojaDaLinha, {{u"id"_s, idProdutoLoja}});
    return r.rowCount() == 0 ? u"estoque %1"_s.arg(idProdutoLoja.toString())
                             : descreveEstoque(c, r.cell(0, 0), r.cell(0, 1));
}

[[noreturn]] void recusaNegativo(db::ProcContext& c, const QVariant& idProdutoLoja, qint64 tinha,
                                 qint64 ficaria, const QString& motivo = {}) {
    throw recusa(u"Estoque insuficiente: o produto %1 tem %2 unidade(s) e ficaria com %3.%4"_s.arg(
            descreveLinha(c, idProdutoLoja), QString::number(tinha), QString::number(ficaria),
            motivo.isEmpty() ? QString() : QLatin1Char(' ') + motivo));
}

const QString sqlSomaNoEstoque =
        u"UPDATE estProdutoLoja SET qtAtual = qtAtual + :q WHERE idProduto = :p AND idLoja = :l "
        "RETURNING idProdutoLoja, qtAtual"_s;

// Adds to a row, the product's row in the shop created when missing; the row
// and what it holds afterwards.
std::pair<QVariant, qint64> soma(db::ProcContext& c, const QVariant& idProduto,
                                 const QVariant& idLoja, qint64 quantidade) {
    garanteLinha(c, idProduto, idLoja);
    const db::ResultSet r =
            c.exec(sqlSomaNoEstoque, {{Q, quantidade}, {P, idProduto}, {L, idLoja}});
    return {r.cell(0, 0), r.cell(0, 1).toLongLong()};
}

bool possuiAlguma(db::ProcContext& c, const QVariant& idUsuario,
                  std::initializer_list<int> operacoes) {
    if (idUsuario.isNull() || idUsuario.toLongLong() <= 0) return false;
    for (int op : operacoes)
        if (UsuarioPossuiOperacao(c, idUsuario.toLongLong(), op)) return true;
    return false;
}

} // namespace

namespace {

const QString sqlDescricaoDoProduto =
        u"SELECT cdProduto, dsProduto FROM tbgProduto WHERE idProduto = :p"_s;

// "123 - ARMAÇÃO X"
QString descreveProduto(db::ProcContext& c, const QVariant& idProduto) {
    const db::ResultSet p = c.exec(sqlDescricaoDoProduto, {{P, idProduto}});
    return p.rowCount() == 0 ? idProduto.toString()
                             : u"%1 - %2"_s.arg(p.cell(0, 0).toString().trimmed(),
                                                p.cell(0, 1).toString().trimmed());
}

} // namespace

const QString sqlNomeDaLoja = u"SELECT nmLoja FROM tbgLoja WHERE idLoja = :l"_s;

QString descreveEstoque(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja) {
    const QString produto = descreveProduto(c, idProduto);
    const QVariant loja = c.scalar(sqlNomeDaLoja, {{L, idLoja}});
    return u"%1 na loja %2"_s.arg(produto,
                                  loja.isNull() ? idLoja.toString() : loja.toString().trimmed());
}

void exigeOperacao(db::ProcContext& c, const QVariant& idUsuario,
                   std::initializer_list<int> operacoes, const QString& acao,
                   const QVariant& idProduto, const QVariant& idLoja) {
    if (possuiAlguma(c, idUsuario, operacoes)) return;
    QStringList codigos;
    for (int op : operacoes) codigos << QString::number(op);
    throw db::DbError(
            db::ErrorKind::Other,
            u"Usuário sem permissão para %1 (produto %2): é preciso a operação %3."_s.arg(
                    acao, descreveEstoque(c, idProduto, idLoja), codigos.join(u" ou "_s)));
}

QList<int> OperacoesDoMovimento(int idTipoMovimento, bool notaDeVenda) {
    switch (idTipoMovimento) {
    case TipoEntradaNota:
    case TipoImportacaoNota: return {OperacaoImportacaoNota};
    case TipoVenda: return {OperacaoVenda, OperacaoAlteraProdutoVenda};
    case TipoAcertoEstoque:
        return {OperacaoAlterarEstoque, OperacaoAlterarEstoqueLote, OperacaoImportacao,
                OperacaoFinalizaBalanco, OperacaoCorrigeEstoqueBalanco};
    case TipoEntradaNFe:
    case TipoSaidaNFe:
        if (notaDeVenda) return {OperacaoNotaFiscal, OperacaoNotaFiscalVenda};
        return {OperacaoNotaFiscal};
    default: return {};
    }
}

const QString sqlDescricaoDoTipo =
        u"SELECT dsTipoMovimento FROM estTipoMovimento WHERE idTipoMovimento = :t"_s;

const QString sqlVendaDaNota = u"SELECT MIN(idVenda) FROM tbgVenda WHERE idNFe = :n"_s;

bool NotaDeVenda(db::ProcContext& c, const QVariant& idNFe) {
    if (idNFe.isNull() || idNFe.toLongLong() <= 0) return false;
    return !c.scalar(sqlVendaDaNota, {{u"n"_s, idNFe}}).isNull();
}

void exigeOperacaoDoMovimento(db::ProcContext& c, const QVariant& idUsuario, int idTipoMovimento,
                              const QString& acao, const QVariant& idProduto,
                              const QVariant& idLoja, bool notaDeVenda) {
    const QList<int> operacoes = OperacoesDoMovimento(idTipoMovimento, notaDeVenda);
    QStringList codigos;
    for (int op : operacoes) {
        if (!idUsuario.isNull() && idUsuario.toLongLong() > 0 &&
            UsuarioPossuiOperacao(c, idUsuario.toLongLong(), op))
            return;
        codigos << QString::number(op);
    }
    const QString tipo =
            c.scalar(sqlDescricaoDoTipo, {{u"t"_s, idTipoMovimento}}).toString().trimmed();
    QString oQue =
            u"%1 (%2)"_s.arg(acao, tipo.isEmpty() ? u"tipo %1"_s.arg(idTipoMovimento) : tipo);
    if (!idProduto.isNull())
        oQue += u", produto "_s + (idLoja.isNull() ? descreveProduto(c, idProduto)
                                                   : descreveEstoque(c, idProduto, idLoja));
    if (codigos.isEmpty())
        throw db::DbError(db::ErrorKind::Other, u"Nenhuma operação permite %1."_s.arg(oQue));
    throw db::DbError(db::ErrorKind::Other,
                      u"Usuário sem permissão para %1: é preciso a operação %2."_s.arg(
                              oQue, codigos.join(u" ou "_s)));
}

const QString sqlContagemDoProduto = u"SELECT COALESCE(flSemContagem, 0), COALESCE(idGrupo, 0) "
                                     "FROM tbgProduto WHERE idProduto = :p"_s;

int OperacaoEstoqueNegativo(db::ProcContext& c, int idTipoMovimento, const QVariant& idProduto) {
    if (idTipoMovimento != TipoVenda && idTipoMovimento != TipoSaidaNFe) return 0;
    const db::ResultSet p = c.exec(sqlContagemDoProduto, {{P, idProduto}});
    if (p.rowCount() == 0) return 0;
    const bool semContagem = p.cell(0, 0).toInt() != 0;
    if (idTipoMovimento == TipoVenda)
        return semContagem || p.cell(0, 1).toInt() == GrupoLentes ? OperacaoVenda : 0;
    return semContagem ? OperacaoNotaFiscal : 0;
}

QVariant somaEstoque(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja,
                     qint64 quantidade) {
    const auto [linha, depois] = soma(c, idProduto, idLoja, quantidade);
    if (quantidade < 0 && depois < 0) recusaNegativo(c, linha, depois - quantidade, depois);
    return linha;
}

const QString sqlSomaNaLinha =
        u"UPDATE estProdutoLoja SET qtAtual = qtAtual + :q WHERE idProdutoLoja = :id "
        "RETURNING qtAtual"_s;

void somaNaLinha(db::ProcContext& c, const QVariant& idProdutoLoja, qint64 quantidade) {
    if (quantidade == 0) return;
    const db::ResultSet r = c.exec(sqlSomaNaLinha, {{Q, quantidade}, {u"id"_s, idProdutoLoja}});
    if (r.rowCount() == 0) return;
    const qint64 depois = r.cell(0, 0).toLongLong();
    if (quantidade < 0 && depois < 0) recusaNegativo(c, idProdutoLoja, depois - quantidade, depois);
}

const QString sqlLeMovimento =
        u"SELECT M.idLoja, T.tpEstoque, M.idTipoMovimento, M.idUsuario, M.idNFe "
        "FROM estMovimento M JOIN estTipoMovimento T ON T.idTipoMovimento = M.idTipoMovimento "
        "WHERE M.idMovimento = :m"_s;
const QString sqlLinhaDoProduto =
        u"SELECT idProdutoLoja, qtAtual FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s;
const QString sqlGravaQuantidade =
        u"UPDATE estProdutoLoja SET qtAtual = :q WHERE idProdutoLoja = :id"_s;

EfeitoLinha aplicaLinha(db::ProcContext& c, const QVariant& idMovimento, const QVariant& idProduto,
                        qint64 qtProduto, const QVariant& idUsuario) {
    const db::ResultSet mov = c.exec(sqlLeMovimento, {{u"m"_s, idMovimento}});
    if (mov.rowCount() == 0)
        throw db::DbError(db::ErrorKind::Constraint,
                          u"Movimento %1 não encontrado."_s.arg(idMovimento.toString()));
    const QVariant idLoja = mov.cell(0, 0);
    const QString tipo = mov.cell(0, 1).toString().trimmed();
    const QVariant quem =
            idUsuario.isNull() || idUsuario.toLongLong() <= 0 ? mov.cell(0, 3) : idUsuario;
    // Every line is written under its document's operation: a sale line that
    // leaves the stock at or above zero as much as one that takes it below,
    // and a supplier note's line that waits for its receipt.
    const bool notaDeVenda = NotaDeVenda(c, mov.cell(0, 4));
    exigeOperacaoDoMovimento(c, quem, mov.cell(0, 2).toInt(),
                             tipo == QLatin1String("A") ? u"acertar o estoque"_s
                                                        : u"gravar o movimento"_s,
                             idProduto, idLoja, notaDeVenda);
    EfeitoLinha efeito;
    if (idLoja.isNull() || tipo == QLatin1String("N")) return efeito;

    if (tipo == QLatin1String("A")) {
        // A count: the stock becomes the counted quantity.
        if (qtProduto < 0)
            throw recusa(u"O estoque do produto %1 não pode ficar negativo (%2)."_s.arg(
                    descreveEstoque(c, idProduto, idLoja), QString::number(qtProduto)));
        garanteLinha(c, idProduto, idLoja);
        // The line keeps the difference.
        const db::ResultSet atual =
                c.exec(sqlLinhaDoProduto + c.dialect().forUpdate(), {{P, idProduto}, {L, idLoja}});
        efeito.idProdutoLoja = atual.cell(0, 0);
        efeito.qtEstoque = qtProduto - atual.cell(0, 1).toLongLong();
        c.exec(sqlGravaQuantidade, {{Q, qtProduto}, {u"id"_s, efeito.idProdutoLoja}});
        return efeito;
    }
    efeito.qtEstoque = tipo == QLatin1String("S") ? -qtProduto : qtProduto;
    const auto [linha, depois] = soma(c, idProduto, idLoja, efeito.qtEstoque);
    efeito.idProdutoLoja = linha;
    if (efeito.qtEstoque < 0 && depois < 0) {
        int operacao = OperacaoEstoqueNegativo(c, mov.cell(0, 2).toInt(), idProduto);
        if (operacao == 0) recusaNegativo(c, linha, depois - efeito.qtEstoque, depois);
        // A sale's note takes what its sale took, under the sale's NF-e as well.
        if (operacao == OperacaoNotaFiscal && notaDeVenda && !possuiAlguma(c, quem, {operacao}) &&
            possuiAlguma(c, quem, {OperacaoNotaFiscalVenda}))
            operacao = OperacaoNotaFiscalVenda;
        if (!possuiAlguma(c, quem, {operacao}))
            recusaNegativo(
                    c, linha, depois - efeito.qtEstoque, depois,
                    u"O produto permite estoque negativo, mas só para quem tem a operação %1."_s
                            .arg(operacao));
        // Below zero as the product allows: the line keeps the right it was written under.
        efeito.cdOperacaoNegativo = operacao;
    }
    return efeito;
}

qint64 quantidadeInteira(const db::ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    const Currency q = Currency::fromVariant(v);
    if (v.isNull() || q.raw() % Currency::Scale != 0)
        throw db::DbError(db::ErrorKind::Constraint,
                          u"Quantidade fracionada não é aceita no estoque: %1"_s.arg(v.toString()));
    return q.raw() / Currency::Scale;
}

const QString sqlLinhasDaNota =
        u"SELECT MP.idMovimentoProduto, MP.qtProduto, CASE WHEN MP.idProdutoLoja IS NULL THEN 0 "
        "ELSE MP.qtEstoque END FROM estMovimentoProduto MP JOIN estMovimento M "
        "ON M.idMovimento = MP.idMovimento WHERE M.idNota = :n AND MP.idProduto = :p "
        "ORDER BY MP.idMovimentoProduto"_s;
const QString sqlCodigoDaNota = u"SELECT cdNota, idLoja FROM fisNotaFiscal WHERE idNota = :n"_s;
const QString sqlEntraPelaLinha =
        u"UPDATE estMovimentoProduto SET idProdutoLoja = :pl, qtEstoque = CASE WHEN "
        "idProdutoLoja IS NULL THEN 0 ELSE qtEstoque END + :q "
        "WHERE idMovimentoProduto = :id"_s;

QVariant entradaPelaNota(db::ProcContext& c, const QVariant& idNota, const QVariant& idProduto,
                         const QVariant& idLoja, qint64 quantidade) {
    const db::ResultSet linhas =
            c.exec(sqlLinhasDaNota + c.dialect().forUpdate(), {{u"n"_s, idNota}, {P, idProduto}});
    const db::ResultSet dadosNota = c.exec(sqlCodigoDaNota, {{u"n"_s, idNota}});
    const QString nota =
            dadosNota.rowCount() ? dadosNota.cell(0, 0).toString().trimmed() : QString();
    // A note enters the stock of its own shop only: a line received into one
    // shop and then into another would carry the first shop's units away.
    if (dadosNota.rowCount() && !dadosNota.cell(0, 1).isNull() &&
        dadosNota.cell(0, 1).toLongLong() != idLoja.toLongLong())
        throw recusa(u"A nota %1 não é da loja %2."_s.arg(nota.isEmpty() ? idNota.toString() : nota,
                                                          idLoja.toString()));
    if (linhas.rowCount() == 0)
        throw recusa(u"O produto %1 não está no movimento da nota %2."_s.arg(
                descreveEstoque(c, idProduto, idLoja), nota.isEmpty() ? idNota.toString() : nota));
    qint64 naNota = 0, recebidas = 0;
    QList<qint64> faltam;
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const qint64 quantidadeLinha = linhas.cell(i, 1).toLongLong();
        const qint64 jaRecebida = linhas.cell(i, 2).toLongLong();
        naNota += quantidadeLinha;
        recebidas += jaRecebida;
        faltam << std::max<qint64>(0, quantidadeLinha - jaRecebida);
    }
    if (quantidade < 0 || quantidade > naNota - recebidas)
        throw recusa(
                u"O recebimento de %1 unidade(s) do produto %2 passa do que a nota %3 traz: %4 na nota, %5 já recebida(s)."_s
                        .arg(QString::number(quantidade), descreveEstoque(c, idProduto, idLoja),
                             nota.isEmpty() ? idNota.toString() : nota, QString::number(naNota),
                             QString::number(recebidas)));
    if (quantidade == 0) return somaEstoque(c, idProduto, idLoja, 0);
    // A line of exactly that quantity still to come takes it whole; otherwise
    // the lines are filled in order.
    QList<std::pair<int, qint64>> partes;
    for (int i = 0; i < faltam.size() && partes.isEmpty(); ++i)
        if (faltam[i] == quantidade && linhas.cell(i, 2).toLongLong() == 0)
            partes << std::pair<int, qint64>{i, quantidade};
    if (partes.isEmpty()) {
        qint64 falta = quantidade;
        for (int i = 0; i < faltam.size() && falta > 0; ++i) {
            const qint64 parte = std::min(falta, faltam[i]);
            if (parte > 0) partes << std::pair<int, qint64>{i, parte};
            falta -= parte;
        }
    }
    const QVariant linhaEstoque = somaEstoque(c, idProduto, idLoja, quantidade);
    for (const auto& [i, parte] : partes)
        c.exec(sqlEntraPelaLinha,
               {{u"pl"_s, linhaEstoque}, {Q, parte}, {u"id"_s, linhas.cell(i, 0)}});
    return linhaEstoque;
}

const QString sqlQuantidadeAtual =
        u"SELECT qtAtual FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s;

qint64 quantidadeTravada(db::ProcContext& c, const QVariant& idProduto, const QVariant& idLoja) {
    garanteLinha(c, idProduto, idLoja);
    return c.exec(sqlQuantidadeAtual + c.dialect().forUpdate(), {{P, idProduto}, {L, idLoja}})
            .cell(0, 0)
            .toLongLong();
}

const QString sqlTravaLinhas =
        u"SELECT idProdutoLoja FROM estProdutoLoja WHERE idProdutoLoja IN "_s;

void travaEmOrdem(db::ProcContext& c, QList<qint64> ids) {
    if (ids.isEmpty()) return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Rows are locked as the sorted scan returns them.
    c.exec(sqlTravaLinhas + db::Dialect::inList(ids) + u" ORDER BY idProdutoLoja"_s +
           c.dialect().forUpdate());
}

const QString sqlChaveDaLinha =
        u"SELECT idProdutoLoja FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s;

void travaEmOrdem(db::ProcContext& c, const QList<std::pair<QVariant, QVariant>>& produtosLojas) {
    std::set<std::pair<qint64, qint64>> pares;
    for (const auto& [produto, loja] : produtosLojas)
        if (!produto.isNull() && !loja.isNull())
            pares.insert({produto.toLongLong(), loja.toLongLong()});
    if (pares.empty()) return;
    // Missing rows are created first, in (product, shop) order.
    QList<qint64> ids;
    for (const auto& [produto, loja] : pares) {
        garanteLinha(c, produto, loja);
        ids << c.scalar(sqlChaveDaLinha, {{P, produto}, {L, loja}}).toLongLong();
    }
    travaEmOrdem(c, ids);
}

void travaEmOrdem(db::Connection& conn, const QList<std::pair<QVariant, QVariant>>& produtosLojas) {
    db::Params semParametros;
    db::ProcContext c(conn, semParametros, u"travaEmOrdem"_s);
    travaEmOrdem(c, produtosLojas);
}

const QString sqlProdutoDoCodigo = u"SELECT idProduto FROM tbgProduto WHERE cdProduto = :cd"_s;

void travaEmOrdemPorCodigo(db::Connection& conn, const QVariant& idLoja,
                           const QStringList& codigos) {
    db::Params semParametros;
    db::ProcContext c(conn, semParametros, u"travaEmOrdemPorCodigo"_s);
    QList<std::pair<QVariant, QVariant>> pares;
    for (const QString& codigo : QSet<QString>(codigos.cbegin(), codigos.cend())) {
        const QVariant produto = c.scalar(sqlProdutoDoCodigo, {{u"cd"_s, codigo.trimmed()}});
        if (!produto.isNull()) pares.append({produto, idLoja});
    }
    travaEmOrdem(c, pares);
}

QVariant ajustaEstoque(db::ProcContext& c, const QVariant& idLoja, const QVariant& idUsuario,
                       const QString& descricao,
                       const QList<std::pair<QVariant, qint64>>& novasQuantidades,
                       const QVariant& idMovimento) {
    QList<std::pair<QVariant, qint64>> linhas;
    {
        std::map<qint64, qint64> porProduto;
        QList<std::pair<QVariant, QVariant>> travar;
        for (const auto& [produto, quantidade] : novasQuantidades) {
            porProduto[produto.toLongLong()] = quantidade;
            travar.append({produto, idLoja});
        }
        travaEmOrdem(c, travar);
        for (const auto& [produto, quantidade] : porProduto)
            if (quantidadeTravada(c, produto, idLoja) != quantidade)
                linhas.append({produto, quantidade});
    }
    if (linhas.isEmpty()) return idMovimento;
    QVariant movimento = idMovimento;
    if (movimento.isNull()) {
        db::StoredProc mov(&c.conn, u"SPIestMovimento6"_s);
        mov.ParamByName(u"@dsMovimento"_s).Value = descricao.left(250);
        mov.ParamByName(u"@idTipoMovimento"_s).Value = TipoAcertoEstoque;
        mov.ParamByName(u"@idLoja"_s).Value = idLoja;
        mov.ParamByName(pIdUsuario).Value = idUsuario;
        mov.ExecProc();
        movimento = mov.ParamByName(pIdMovimento).Value;
    }
    for (const auto& [produto, quantidade] : linhas) {
        db::StoredProc linha(&c.conn, u"SPIestMovimentoProduto"_s);
        linha.ParamByName(pIdMovimento).Value = movimento;
        linha.ParamByName(u"@idProduto"_s).Value = produto;
        linha.ParamByName(u"@qtProduto"_s).Value = quantidade;
        linha.ParamByName(pIdUsuario).Value = idUsuario;
        linha.ExecProc();
    }
    return movimento;
}

const QString sqlExcluiLinhasDoMovimento =
        u"DELETE FROM estMovimentoProduto WHERE idMovimentoProduto IN "_s;

void desfazLinhas(db::ProcContext& c, const QList<qint64>& ids) {
    if (ids.isEmpty()) return;
    // Only what this delete removed is given back: a line another client
    // removed first (and whose effect it undid) comes back from nobody twice.
    const db::ResultSet removidas = c.exec(sqlExcluiLinhasDoMovimento + db::Dialect::inList(ids) +
                                           u" RETURNING idProdutoLoja, qtEstoque"_s);
    std::map<qint64, qint64> efeitos;
    for (int i = 0; i < removidas.rowCount(); ++i) {
        const QVariant linha = removidas.cell(i, 0);
        if (!linha.isNull()) efeitos[linha.toLongLong()] += removidas.cell(i, 1).toLongLong();
    }
    // In key order, so two removals touching the same rows lock them alike.
    for (const auto& [idProdutoLoja, delta] : efeitos) somaNaLinha(c, idProdutoLoja, -delta);
}

namespace {
const QString sqlLinhasDosMovimentos =
        u"SELECT idMovimentoProduto FROM estMovimentoProduto WHERE idMovimento IN "_s;
const QString sqlExcluiMovimentos = u"DELETE FROM estMovimento WHERE idMovimento IN "_s;
} // namespace

void desfazMovimentos(db::ProcContext& c, const QList<qint64>& idsMovimento) {
    if (idsMovimento.isEmpty()) return;
    const db::ResultSet linhas = c.exec(sqlLinhasDosMovimentos + db::Dialect::inList(idsMovimento));
    QList<qint64> idsLinhas;
    for (int i = 0; i < linhas.rowCount(); ++i) idsLinhas << linhas.cell(i, 0).toLongLong();
    desfazLinhas(c, idsLinhas);
    c.exec(sqlExcluiMovimentos + db::Dialect::inList(idsMovimento));
}

} // namespace database::estoque
