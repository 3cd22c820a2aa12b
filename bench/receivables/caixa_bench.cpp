// The cash desk posting 10,000 instalments one after another (each its own
// action: the owner locked, the instalment re-checked as still open, the
// posting written, the agreements of the owner brought up to date), against
// the same postings written raw (the same reads, lock and update), in one run. Each
// iteration rolls its postings back, so every one starts from the same ledger.
// SQLite always; PostgreSQL when IVELO_TEST_PGHOST/PGPORT/PGUSER name a server.
#include "bench/support/ExecutaBench.h"
#include "platform/db/ResultSet.h"
#include "receivables/cashdesk/Caixa.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 2,500 sales of four instalments make the 10,000 that the benchmark names state, so a change here
// calls for new names too.
constexpr int kVendas = 2500;
constexpr int kParcelas = 4;

struct Ambiente : bench::AmbienteBase {
    // Filled sale by sale, so the four instalments of one sale are posted one after another and
    // each takes the lock of the same owner again.
    QList<qint64> faturas; // in posting order
    int usuario = 0, loja = 0, dinheiro = 0;
};

// Creates one user, one store, one payment form and one customer, shared by all the sales, and
// keeps in the environment the ids that both benchmarks need. No agreement is created, so the work
// on agreements finds none to update.
void povoa(db::Connection& c, Ambiente& a) {
    a.usuario =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa"))
                    .toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')")
                      .arg(a.usuario));
    a.loja = c.scalar(QStringLiteral(
                              "INSERT INTO tbgLoja (nmLoja) VALUES ('LOJA') RETURNING idLoja"))
                     .toInt();
    a.dinheiro = c.scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                         "idTipoVenda, flBaixa) VALUES ('DINHEIRO', 1, 1) "
                                         "RETURNING idFormaPagamento"))
                         .toInt();
    const int cliente = c.scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) "
                                                "VALUES ('CLIENTE', 1) RETURNING idPessoa"))
                                .toInt();
    // One transaction holds all 12,500 inserts; committing each on its own would make the
    // preparation far slower.
    db::TransactionGuard tx(c);
    for (int v = 0; v < kVendas; ++v) {
        db::Params pv;
        pv.ParamByName(QStringLiteral("cd")).Value = 100000 + v;
        pv.ParamByName(QStringLiteral("p")).Value = cliente;
        pv.ParamByName(QStringLiteral("l")).Value = a.loja;
        const QVariant venda =
                c.execute(
                         QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                        "VALUES (:cd, '2026-01-05', :p, :l) RETURNING idVenda"),
                         pv)
                        .cell(0, 0);
        // References run from 1/4 to 4/4 and due dates from 10 February to 10 May 2026, since the
        // month is p + 1. More than 11 instalments would ask for a month 13 and give an invalid
        // date.
        for (int p = 1; p <= kParcelas; ++p) {
            db::Params pf;
            pf.ParamByName(QStringLiteral("v")).Value = venda;
            pf.ParamByName(QStringLiteral("ref")).Value =
                    QStringLiteral("%1/%2").arg(p).arg(kParcelas);
            pf.ParamByName(QStringLiteral("venc")).Value =
                    QDateTime(QDate(2026, p + 1, 10), QTime(0, 0));
            pf.ParamByName(QStringLiteral("l")).Value = a.loja;
            pf.ParamByName(QStringLiteral("f")).Value = a.dinheiro;
            // vlPago is left out and so stays null, which together with flExcluida = 0 is what the
            // raw update takes as open.
            a.faturas << c.execute(QStringLiteral(
                                           "INSERT INTO tbgFatura (idVenda, idFormaPagamento, "
                                           "cdReferencia, dtVencimento, vlFatura, "
                                           "idLojaLanca, flExcluida, dtRegistro) VALUES (:v, :f, "
                                           ":ref, :venc, 100, :l, 0, ivelo_now()) "
                                           "RETURNING idFatura"),
                                   pf)
                                 .cell(0, 0)
                                 .toLongLong();
        }
    }
    tx.Commit();
    // PostgreSQL's planner would otherwise have little to go on for tables just filled, and might
    // pick a poor plan for the lookups by id. It runs after the commit, when the rows are in
    // place.
    if (c.engine() == db::Engine::Postgres)
        for (const char* t : {"tbgVenda", "tbgFatura"})
            c.ExecSQL(QStringLiteral("ANALYZE ") + QLatin1String(t));
    Local->idUsuario = a.usuario;
    Local->nmLogin = QStringLiteral("bench");
}

// Every instalment posted by the cash desk's service, one action each.
void caixa(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Connection& c = *DM->ADOConnection1;
    recebiveis::BaixaCaixa b;
    // A posting carries the server's day (another day is a retroactive one).
    const QVariant agora = c.scalar(QStringLiteral("SELECT ivelo_now()"));
    // The engines may hand the time back as a date value or as text, so both are accepted.
    b.baixa.dtPago = agora.typeId() == QMetaType::QDateTime
                             ? agora.toDateTime()
                             : db::parseIsoDateTime(agora.toString());
    b.baixa.idUsuario = a->usuario;
    b.baixa.idLojaBaixa = a->loja;
    b.baixa.nmLogin = QStringLiteral("bench");
    // The amount paid equals the instalment's 100, and the single payment line below carries the
    // same 100, so the posting adds up. Everything but the instalment's id is the same for all
    // postings and is set once, outside the timing.
    b.parcela.vlPago = Currency::fromInt(100);
    recebiveis::LinhaPagamento l;
    l.idFormaPagamento = a->dinheiro;
    l.valor = Currency::fromInt(100);
    b.linhas = {l};
    for (auto _ : st) {
        // This outer transaction encloses the 10,000 postings so that a single rollback reopens
        // all the instalments. Without it a second iteration would find them paid. The rollback
        // counts in the time here and in bruto alike.
        db::TransactionGuard tudo(c);
        for (qint64 f : a->faturas) {
            b.parcela.idFatura = f;
            recebiveis::GravaBaixaCaixa(c, b);
        }
        tudo.Rollback();
    }
    // The library divides the total by the measured seconds: 10,000 postings in 4 seconds show as
    // 2,500 per second.
    st.counters["parcelas"] =
            benchmark::Counter(a->faturas.size() * st.iterations(), benchmark::Counter::kIsRate);
}

// The same postings done raw, each the work a posting must do: the
// instalment's owner read and locked (two workstations never post one sale's
// instalments at once), the instalment posted only while still open, and the
// owner's agreements read to bring them up to date.
void bruto(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Connection& c = *DM->ADOConnection1;
    const QString dono =
            QStringLiteral("SELECT idVenda, idDuplicata FROM tbgFatura WHERE idFatura = :f");
    // The dialect adds its own row lock clause to the text, so the same statement serves both
    // engines.
    const QString trava = QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") +
                          c.dialect().forUpdate();
    // The check that the instalment is open sits in the WHERE clause, so check and write are one
    // step and the count of changed rows tells the outcome: 1 when posted, 0 when already paid or
    // excluded.
    const QString sql = QStringLiteral(
            "UPDATE tbgFatura SET idFormaPagamentoBaixa = :forma, dtPago = :dt, vlJuros = NULL, "
            "vlDesconto = NULL, "
            "vlPago = 100, cdAutorizacaoMaquineta = NULL, idUsuario = :u, idLojaBaixa = :l, "
            "idUnidadeBaixa = NULL, cdNSUMaquineta = NULL "
            "WHERE idFatura = :f AND vlPago IS NULL AND flExcluida = 0");
    const QString acordos = QStringLiteral(
            "SELECT A.idAcordo, A.idVenda, A.idDuplicata, A.idStatusAcordo, A.idUsuarioGrava FROM "
            "finAcordo A "
            "WHERE A.idStatusAcordo IN (1, 2) AND A.idVenda = :v ORDER BY A.idAcordo");
    for (auto _ : st) {
        db::TransactionGuard tudo(c);
        for (qint64 f : a->faturas) {
            db::Params pf;
            pf.ParamByName(QStringLiteral("f")).Value = f;
            db::Params pv;
            // The sale's id, the first column of the owner query, serves both the lock and the
            // reading of the agreements.
            pv.ParamByName(QStringLiteral("v")).Value = c.execute(dono, pf).cell(0, 0);
            c.execute(trava, pv);
            db::Params p;
            p.ParamByName(QStringLiteral("forma")).Value = a->dinheiro;
            p.ParamByName(QStringLiteral("dt")).Value = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
            p.ParamByName(QStringLiteral("u")).Value = a->usuario;
            p.ParamByName(QStringLiteral("l")).Value = a->loja;
            p.ParamByName(QStringLiteral("f")).Value = f;
            // A count other than 1 means the instalment was paid before its turn, for instance
            // because an earlier rollback did not reopen it, and the time would then not be
            // comparable.
            if (c.ExecSQL(sql, p) != 1) st.SkipWithError("an instalment was not open");
            // The rows are read and dropped; the query is here for its cost.
            c.execute(acordos, pv);
        }
        tudo.Rollback();
    }
    st.counters["parcelas"] =
            benchmark::Counter(a->faturas.size() * st.iterations(), benchmark::Counter::kIsRate);
}

// One iteration is already 10,000 postings, so the count is fixed instead of left to the library,
// which would repeat a work until it had run long enough.
void registra(Ambiente* a) {
    const std::string n = a->nome.toStdString();
    benchmark::RegisterBenchmark((n + "/caixa_10k_parcelas").c_str(), caixa, a)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark((n + "/bruto_10k_parcelas").c_str(), bruto, a)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

} // namespace

int main(int argc, char** argv) {
    // The lambda fits povoa, which takes the connection separately, to the one-argument form used
    // here. The pair at the end repeats the names from registra after the slash, so the two places
    // must change together.
    return bench::Executa<Ambiente>(argc, argv, QStringLiteral("ivelo_bench_caixa"),
                                    [](Ambiente& a) { povoa(a.c(), a); }, registra,
                                    {{"caixa_10k_parcelas", "bruto_10k_parcelas"}});
}
