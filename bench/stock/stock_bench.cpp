// Browsing a shop's stock tree of 50,000 products in 40 groups: opening the
// form (shop list and tree) and finding a code in the tree, against the same
// work done by plain code in the same run: the shop list's query and the
// tree's, the rows read into a table of products by key, and a tree widget
// filled with a node per group (its count) and per product (colour, key and
// code) and shown. SQLite always; PostgreSQL when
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
    const int usuario =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa"))
                    .toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')")
                      .arg(usuario));
    a.idLoja =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgLoja (nmLoja) VALUES ('LOJA GRANDE') RETURNING idLoja"))
                    .toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (%1, %2)")
                      .arg(usuario)
                      .arg(a.idLoja));
    c.ExecSQL(
            QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO tbgGrupo (nmGrupo) SELECT 'GRUPO ' || CAST(i AS VARCHAR(10)) FROM "
                    "n")
                    .arg(kGrupos));
    const int primeiroGrupo =
            c.scalar(QStringLiteral(
                             "SELECT MIN(idGrupo) FROM tbgGrupo WHERE nmGrupo LIKE 'GRUPO %'"))
                    .toInt();
    const int marca =
            c.scalar(QStringLiteral(
                             "INSERT INTO tbgMarca (nmMarca) VALUES ('MARCA') RETURNING idMarca"))
                    .toInt();
    c.ExecSQL(
            QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, "
                    "vlVenda, idStatus) "
                    "SELECT CAST(1000000 + i AS VARCHAR(13)), 'PRODUTO ' || CAST(i AS "
                    "VARCHAR(10)), "
                    "'REF-' || CAST(i AS VARCHAR(10)), %2 + (i % %3), %4, 10 + (i % 90), 1 FROM n")
                    .arg(kProdutos)
                    .arg(primeiroGrupo)
                    .arg(kGrupos)
                    .arg(marca));
    c.ExecSQL(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                             "SELECT idProduto, %1, idProduto % 7, 3 FROM tbgProduto")
                      .arg(a.idLoja));
    c.ExecSQL(QStringLiteral("INSERT INTO tbgTributacaoProduto (idProduto, vlBruto) SELECT "
                             "idProduto, 5 FROM tbgProduto "
                             "WHERE idProduto % 10 = 0"));
    c.refreshStatistics({QStringLiteral("tbgLoja"), QStringLiteral("segUsuarioLoja"),
                         QStringLiteral("tbgProduto"), QStringLiteral("estProdutoLoja"),
                         QStringLiteral("tbgTributacaoProduto"), QStringLiteral("tbgGrupo"),
                         QStringLiteral("tbgMarca")});
    Local->idUsuario = usuario;
}

// A product as the plain code keeps it.
struct Produto {
    int idProduto = 0, qtAtual = 0, qtIdeal = 0;
    QString dsProduto, cdProduto, cdReferencia, nmMarca, nmModelo, nmFabricante;
    Currency vlVenda, vlBruto;
};

void arvoreBruta(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Connection& c = *DM->ADOConnection1;
    for (auto _ : st) {
        QTreeWidget arvore;
        arvore.setHeaderHidden(true);
        arvore.show();
        db::Params pu;
        pu.ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
        const db::ResultSet lojas = c.execute(
                QStringLiteral(
                        "SELECT L.idLoja, L.nmLoja, formatarCNPJ(L.cdCNPJ) AS CNPJ, "
                        "R.nmPessoa AS nmResponsavel, L.nmCidade AS Cidade FROM vwLoja L "
                        "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :u "
                        "LEFT JOIN tbgPessoa R ON R.idPessoa = L.idResponsavel ORDER BY L.nmLoja"),
                pu);
        benchmark::DoNotOptimize(lojas.rowCount());
        db::Params p;
        p.ParamByName(QStringLiteral("l")).Value = a->idLoja;
        const db::ResultSet r = c.execute(TfrmEstoqueLoja::SqlArvore(), p);
        QHash<int, Produto> produtos;
        produtos.reserve(r.rowCount());
        QList<QTreeWidgetItem*> topo, filhos;
        QTreeWidgetItem* grupo = nullptr;
        QString anterior;
        const auto fecha = [&] {
            if (grupo) {
                grupo->setText(0, anterior + QStringLiteral(" (") + QString::number(filhos.size()) +
                                          QLatin1Char(')'));
                grupo->addChildren(filhos);
            }
            filhos.clear();
        };
        for (int i = 0; i < r.rowCount(); ++i) {
            Produto x;
            x.idProduto = r.cell(i, 3).toInt();
            x.dsProduto = r.cell(i, 4).toString().trimmed();
            x.cdProduto = r.cell(i, 5).toString().trimmed();
            x.cdReferencia = r.cell(i, 6).toString().trimmed();
            x.nmMarca = r.cell(i, 7).toString().trimmed();
            x.nmModelo = r.cell(i, 8).toString().trimmed();
            x.nmFabricante = r.cell(i, 9).toString().trimmed();
            x.vlVenda = Currency::fromVariant(r.cell(i, 10));
            x.vlBruto = Currency::fromVariant(r.cell(i, 11));
            x.qtAtual = r.cell(i, 12).toInt();
            x.qtIdeal = r.cell(i, 13).toInt();
            const QString nomeGrupo = r.cell(i, 2).toString().toUpper();
            if (nomeGrupo != anterior) {
                fecha();
                grupo = new QTreeWidgetItem;
                grupo->setData(0, Qt::UserRole, 0);
                topo << grupo;
                anterior = nomeGrupo;
            }
            auto* no = new QTreeWidgetItem(QStringList{x.dsProduto});
            no->setData(0, Qt::UserRole, r.cell(i, 0).toInt());
            no->setData(0, Qt::UserRole + 1, x.cdProduto);
            no->setForeground(0, x.qtAtual <= 0          ? QColor(Qt::red)
                                 : x.qtAtual < x.qtIdeal ? QColor(0xDA, 0xAF, 0x03)
                                                         : QColor(Qt::black));
            if (grupo)
                filhos << no;
            else
                topo << no;
            produtos.insert(r.cell(i, 0).toInt(), x);
        }
        fecha();
        arvore.addTopLevelItems(topo);
        if (produtos.size() != kProdutos) st.SkipWithError("the tree does not hold every product");
        st.PauseTiming();
        arvore.close();
        st.ResumeTiming();
    }
}

void abreFormulario(benchmark::State& st, Ambiente* a) {
    a->ativa();
    for (auto _ : st) {
        TfrmEstoqueLoja f;
        f.show();
        f.QRY->Locate(QStringLiteral("idLoja"), a->idLoja);
        f.PGC->setCurrentWidget(f.tbsDados);
        if (f.ProdutosLoja.size() != kProdutos)
            st.SkipWithError("the tree does not hold every product");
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
    benchmark::RegisterBenchmark((n + "/arvore_bruta").c_str(), arvoreBruta, a)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark((n + "/abre_formulario").c_str(), abreFormulario, a)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark((n + "/busca_codigo").c_str(), buscaCodigo, a)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    return bench::Executa<Ambiente>(argc, argv, QStringLiteral("ivelo_bench_estoque"),
                                    [](Ambiente& a) {
                                        Local->idLoja = 1;
                                        povoa(a.c(), a);
                                    },
                                    registra, {{"abre_formulario", "arvore_bruta"}});
}
