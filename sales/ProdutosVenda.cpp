#include "ProdutosVenda.h"
#include "ufrmLocalizaProduto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vendas {

namespace {

const QString SqlProdutos =
        u"SELECT VP.idVendaProduto, VP.idProdutoLoja, P.idProduto, P.dsProduto, P.cdProduto, "
        u"P.cdReferencia, "
        "VP.qtProduto, VP.vlVenda, VP.vlDesconto, MA.nmMarca, MO.nmModelo, P.idGrupo, P.vlVenda AS "
        "vlTabela, "
        "COALESCE(G.flValorTabela, 0) AS flValorTabela "
        "FROM tbgVendaProduto VP JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
        "JOIN tbgProduto P ON P.idProduto = PL.idProduto LEFT JOIN tbgMarca MA ON MA.idMarca = "
        "P.idMarca "
        "LEFT JOIN tbgModelo MO ON MO.idModelo = P.idModelo LEFT JOIN tbgGrupo G ON G.idGrupo = "
        "P.idGrupo "
        "WHERE VP.idVenda = :v ORDER BY VP.idVendaProduto"_s;

LinhaProduto leLinha(db::Query& q) {
    auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    LinhaProduto l;
    l.produto.idProdutoLoja = campo("idProdutoLoja").AsInteger();
    l.produto.idProduto = campo("idProduto").AsInteger();
    l.produto.dsProduto = campo("dsProduto").AsString().trimmed();
    l.produto.cdProduto = campo("cdProduto").AsString().trimmed();
    l.produto.cdReferencia = campo("cdReferencia").AsString().trimmed();
    l.produto.nmMarca = campo("nmMarca").AsString().trimmed();
    l.produto.nmModelo = campo("nmModelo").AsString().trimmed();
    l.produto.idGrupo = campo("idGrupo").AsInteger();
    l.produto.vlTabela = campo("vlTabela").AsFloat();
    l.produto.flValorTabela = campo("flValorTabela").AsBoolean();
    l.qtVenda = campo("qtProduto").AsInteger();
    l.produto.qtVenda = l.qtVenda;
    l.vlVenda = campo("vlVenda").AsCurrency();
    l.vlDesconto = campo("vlDesconto").AsCurrency();
    return l;
}

} // namespace

ProdutosVenda LeProdutos(int idVenda) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(SqlProdutos);
    q.ParamByName(u"v"_s).Value = idVenda;
    Local->AbreConexao(q);
    ProdutosVenda linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas.insert(q.FieldByName(u"idVendaProduto"_s).AsInteger(), leLinha(q));
    return linhas;
}

Currency ValorBruto(const ProdutosVenda& linhas) {
    Currency v;
    for (const LinhaProduto& l : linhas) v += l.vlVenda * static_cast<int64_t>(l.qtVenda);
    return v;
}

Currency Descontos(const ProdutosVenda& linhas) {
    Currency d;
    for (const LinhaProduto& l : linhas) d += l.vlDesconto;
    return d;
}

QList<int> NaOrdemDoEstoque(const ProdutosVenda& linhas) {
    QList<int> chaves = linhas.keys();
    std::stable_sort(chaves.begin(), chaves.end(), [&linhas](int a, int b) {
        return linhas.constFind(a)->produto.idProdutoLoja <
               linhas.constFind(b)->produto.idProdutoLoja;
    });
    return chaves;
}

void ExcluiProdutos(int idVenda, const ProdutosVenda& linhas, const QString& motivo,
                    bool desativando) {
    for (int chave : NaOrdemDoEstoque(linhas)) {
        const LinhaProduto& l = *linhas.constFind(chave);
        if (desativando && l.produto.idGrupo == TfrmLocalizaProduto::GrupoLentes) continue;
        db::StoredProc sp(DM->ADOConnection1, u"SPDtbgVendaProduto"_s);
        sp.ParamByName(u"@idVendaProduto"_s).Value = chave;
        sp.ParamByName(u"@idProdutoLoja"_s).Value = l.produto.idProdutoLoja;
        sp.ParamByName(u"@qtProduto"_s).Value = l.qtVenda;
        sp.ParamByName(u"@idVenda"_s).Value = idVenda;
        sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
        sp.ParamByName(u"@Alteracoes"_s).Value =
                u"Produto removido: "_s + l.produto.cdProduto + u" | "_s + l.produto.dsProduto +
                u" ("_s + QString::number(l.qtVenda) + u"). | Motivo: "_s + motivo;
        sp.ParamByName(u"@dtRegistro"_s).Value = Local->DataServidor();
        sp.ParamByName(u"@flExcluirMovimento"_s).Value = desativando;
        sp.ExecProc();
        sp.ExigeAceite(u"Erro ao excluir!"_s);
    }
}

} // namespace vendas
