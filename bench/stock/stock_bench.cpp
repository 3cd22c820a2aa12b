// Browsing a shop's stock tree of 50,000 products in 40 groups: opening the
// form (shop list and tree) and finding a code in the tree, against the time
// of the tree's query alone in the same run. SQLite always; PostgreSQL when
// IVELO_TEST_PGHOST/PGPORT/PGUSER name a server (./ivelo.sh test starts one;
// run this by hand with those variables set).
#include "bench/support/ExecutaBench.h"
#include "core/DM.h"
#include "core/Local.h"
#include "database/Setup.h"
#include "stock/ufrmEstoqueLoja.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// IVELO_BENCH_LINHAS=N chooses the number of products (rows of the tree).
const int kProdutos = bench::Tamanhos("IVELO_BENCH_LINHAS", {50000}).first();
constexpr int kGrupos = 40;

// The program's globals on one database with the catalogue of one large shop.
struct Ambiente : bench::AmbienteBase {
    int idLoja = 0;
    QString ultimoCodigo; // the code the tree shows last

};

void povoa(db::Connection& c, Ambiente& a) {
    const int usuario = c.scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa")).toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')").arg(usuario));
    a.idLoja = c.scalar(QStringLiteral("INSERT INTO tbgLoja (nmLoja) VALUES ('LOJA GRANDE') RETURNING idLoja")).toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (%1, %2)").arg(usuario).arg(a.idLoja));
    c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO tbgGrupo (nmGrupo) SELECT 'GRUPO ' || CAST(i AS VARCHAR(10)) FROM n")
                  .arg(kGrupos));
    const int primeiroGrupo = c.scalar(QStringLiteral("SELECT MIN(idGrupo) FROM tbgGrupo WHERE nmGrupo LIKE 'GRUPO %'")).toInt();
    const int marca = c.scalar(QStringLiteral("INSERT INTO tbgMarca (nmMarca) VALUES ('MARCA') RETURNING idMarca")).toInt();
    c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, vlVenda, idStatus) "
                             "SELECT CAST(1000000 + i AS VARCHAR(13)), 'PRODUTO ' || CAST(i AS VARCHAR(10)), "
                             "'REF-' || CAST(i AS VARCHAR(10)), %2 + (i % %3), %4, 10 + (i % 90), 1 FROM n")
                  .arg(kProdutos)
                  .arg(primeiroGrupo)
                  .arg(kGrupos)
                  .arg(marca));
    c.ExecSQL(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                             "SELECT idProduto, %1, idProduto % 7, 3 FROM tbgProduto")
                  .arg(a.idLoja));
    c.ExecSQL(QStringLiteral("INSERT INTO tbgTributacaoProduto (idProduto, vlBruto) SELECT idProduto, 5 FROM tbgProduto "
                             "WHERE idProduto % 10 = 0"));
    if (c.engine() == db::Engine::Postgres)
        for (const char* t : {"tbgProduto", "estProdutoLoja", "tbgTributacaoProduto", "tbgGrupo"})
            c.ExecSQL(QStringLiteral("ANALYZE ") + QLatin1String(t));
    Local->idUsuario = usuario;
}

void consultaBruta(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Params p;
    p.ParamByName(QStringLiteral("l")).Value = a->idLoja;
    for (auto _ : st) {
        const db::ResultSet r = DM->ADOConnection1->execute(TfrmEstoqueLoja::SqlArvore(), p);
        benchmark::DoNotOptimize(r.rowCount());
    }
}

void abreFormulario(benchmark::State& st, Ambiente* a) {
    a->ativa();
    for (auto _ : st) {
        TfrmEstoqueLoja f;
        f.show();
        f.QRY->Locate(QStringLiteral("idLoja"), a->idLoja);
        f.PGC->setCurrentWidget(f.tbsDados);
        if (f.ProdutosLoja.size() != kProdutos) st.SkipWithError("the tree does not hold every product");
        st.PauseTiming();
        f.close();
        st.ResumeTiming();
    }
}

void buscaCodigo(benchmark::State& st, Ambiente* a) {
    a->ativa();
    TfrmEstoqueLoja f;
    f.show();
    f.QRY->Locate(QStringLiteral("idLoja"), a->idLoja);
    f.PGC->setCurrentWidget(f.tbsDados);
    // The last product of the tree: the walk passes every node.
    QTreeWidgetItem* ultimo = f.tvProdutos->topLevelItem(f.tvProdutos->topLevelItemCount() - 1);
    while (ultimo && ultimo->childCount() > 0) ultimo = ultimo->child(ultimo->childCount() - 1);
    if (!ultimo) {
        st.SkipWithError("the tree is empty");
        return;
    }
    const QString codigo = f.ProdutosLoja.value(TfrmEstoqueLoja::ChaveNo(ultimo)).cdProduto;
    for (auto _ : st) {
        f.tvProdutos->setCurrentItem(nullptr);
        f.bedtBusca->setText(codigo);
        f.BuscaCodigo();
        if (f.tvProdutos->currentItem() != ultimo) st.SkipWithError("the code was not found");
    }
}

void registra(Ambiente* a) {
    const std::string n = a->nome.toStdString();
    benchmark::RegisterBenchmark((n + "/consulta_da_arvore").c_str(), consultaBruta, a)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((n + "/abre_formulario").c_str(), abreFormulario, a)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((n + "/busca_codigo").c_str(), buscaCodigo, a)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    return bench::Executa<Ambiente>(argc, argv, QStringLiteral("ivelo_bench_estoque"), [](Ambiente& a) {
        Local->idLoja = 1;
        povoa(a.c(), a);
    }, registra, {{"abre_formulario", "consulta_da_arvore"}});
}
