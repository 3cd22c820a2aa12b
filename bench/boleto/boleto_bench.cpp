// Bank files of one account with 10,000 boletos: the remittance of all of
// them, and the posting of a return file paying every one, each against the
// time of the same database reads and writes done raw (plain statements in
// one transaction, no procedures, no file) in the same run. SQLite always;
// PostgreSQL when IVELO_TEST_PGHOST/PGPORT/PGUSER name a server
// (./ivelo.sh test starts one; run this by hand with those variables set).
#include "bench/support/ExecutaBench.h"
#include "banking/arquivos/ArquivosBoleto.h"
#include "banking/boleto/uBoleto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// IVELO_BENCH_BOLETOS changes the count (to see how the times grow with it);
// any count from 1 up works.
const int kBoletos = qMax(1, qEnvironmentVariableIsSet("IVELO_BENCH_BOLETOS") ? qEnvironmentVariableIntValue("IVELO_BENCH_BOLETOS") : 10000);
constexpr int kParcelasPorVenda = 4;
const QDate kHoje(2026, 12, 16);

struct Ambiente : bench::AmbienteBase {
    QTemporaryDir pasta;
    ArquivosBoleto::ContaArquivo conta;
    int usuario = 0;
    QStringList dsNossoNumero; // of every boleto, in order
    QByteArray retorno;        // a return file paying every boleto
};

db::Params params(std::initializer_list<std::pair<const char*, QVariant>> v) {
    db::Params p;
    for (const auto& [n, x] : v) p.ParamByName(QLatin1String(n)).Value = x;
    return p;
}

QByteArray linha(std::initializer_list<std::pair<int, QByteArray>> campos) {
    QByteArray l(400, ' ');
    for (const auto& [pos, v] : campos) l.replace(pos - 1, v.size(), v);
    return l;
}

QByteArray num(qint64 v, int n) { return QByteArray::number(v).rightJustified(n, '0'); }

// The bank's answer to the remittance: every boleto paid on the 15th, credited on the 16th.
QByteArray arquivoRetorno(const QStringList& nossos) {
    QByteArray b = linha({{1, "02RETORNO01COBRANCA"}, {27, num(4567890, 20)}, {77, "237BRADESCO"}, {95, "151226"}, {395, num(1, 6)}}) + "\r\n";
    for (int i = 0; i < nossos.size(); ++i) {
        const QString& n = nossos.at(i);
        b += linha({{1, "1"}, {71, n.mid(2, 11).toLatin1()}, {82, n.right(1).toLatin1()}, {109, "06151226"}, {176, num(195, 13)},
                    {254, num(1000, 13)}, {296, "161226"}, {319, "0000000000"}, {395, num(i + 2, 6)}}) +
             "\r\n";
    }
    b += linha({{1, "9"}, {395, num(nossos.size() + 2, 6)}}) + "\r\n";
    return b;
}

void povoa(Ambiente& a) {
    db::Connection& c = a.c();
    a.usuario = c.scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa")).toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')").arg(a.usuario));
    const int loja = c.scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (90, 'LOJA BENCH') RETURNING idLoja")).toInt();
    const int idConta = c.scalar(QStringLiteral(
                                     "INSERT INTO finContaBancaria (idBanco, cdEmpresa, nmCedente, cdCNPJ, cdCedente, cdAgencia, cdConta, "
                                     "cdCarteira, cdAceite, flHomologada) VALUES (1, '4567890', 'OTICA BENCH LTDA', '11222333000181', "
                                     "'1234567-8', '432-1', '0054321-7', '09', 'N', 1) RETURNING idContaBancaria"))
                            .toInt();
    db::TransactionGuard tx(c);
    // Enough sales for the count, the last one with fewer instalments when the
    // count is not a multiple of four.
    c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) SELECT 800000 + i, '2026-11-01', %2, %3 FROM n")
                  .arg((kBoletos + kParcelasPorVenda - 1) / kParcelasPorVenda)
                  .arg(a.usuario)
                  .arg(loja));
    c.ExecSQL(QStringLiteral("INSERT INTO tbgFatura (idVenda, cdReferencia, dtVencimento, vlFatura) "
                             "SELECT V.idVenda, CAST(p.i AS VARCHAR(2)) || '/4', '2027-01-20', 10 FROM tbgVenda V "
                             "CROSS JOIN (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) p "
                             "WHERE V.idLoja = %1 ORDER BY V.idVenda, p.i LIMIT %2")
                  .arg(loja)
                  .arg(kBoletos));
    const db::ResultSet faturas = c.execute(QStringLiteral("SELECT idFatura FROM tbgFatura ORDER BY idFatura"));
    const QString insere = QStringLiteral(
        "INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, nnNossoNumero, dsNossoNumero, nnDocumento, nnEspecieDoc, vlDocumento, "
        "dtVencimento, dtEmissao, nmSacado, cdCPFSacado, flSacadoPessoaFisica, nmEnderecoSacado, nnEnderecoSacado, nmBairroSacado, "
        "nmCidadeSacado, cdUFSacado, cdCEPSacado, idLojaEmite) VALUES (:f, :c, 1, :n, :dn, :doc, 1, 10, '2027-01-20', '2026-12-01', "
        "'CLIENTE DE TESTE', '12345678909', 1, 'RUA DAS FLORES', '10', 'CENTRO', 'CURITIBA', 'PR', '80000000', :l) RETURNING idBoleto");
    for (int i = 0; i < faturas.rowCount(); ++i) {
        const qint64 f = faturas.cell(i, 0).toLongLong();
        const QString ds = uBoleto::TextoNossoNumero(QStringLiteral("09"), QString::number(i + 1), uBoleto::BancoBradesco);
        a.dsNossoNumero << ds;
        const qint64 b = c.execute(insere, params({{"f", f}, {"c", idConta}, {"n", i + 1}, {"dn", ds},
                                                    {"doc", QString::number(f).rightJustified(9, QLatin1Char('0'))}, {"l", loja}}))
                             .cell(0, 0)
                             .toLongLong();
        c.ExecSQL(QStringLiteral("INSERT INTO finBoletoArquivoRemessa (idBoleto, cdMovimento, idUsuario, dtRegistro) "
                                 "VALUES (:b, '01', :u, '2026-12-01')"),
                  params({{"b", b}, {"u", a.usuario}}));
    }
    tx.Commit();
    if (c.engine() == db::Engine::Postgres)
        for (const char* t : {"tbgVenda", "tbgFatura", "finBoleto", "finBoletoArquivoRemessa"}) c.ExecSQL(QStringLiteral("ANALYZE ") + QLatin1String(t));
    a.conta = ArquivosBoleto::LeConta(c, idConta);
    a.retorno = arquivoRetorno(a.dsNossoNumero);
    Local->idUsuario = a.usuario;
    Local->nmLogin = QStringLiteral("bench");
}

// Every record pending again, no file in the folder: the state before a remittance.
void desfazRemessa(Ambiente& a) {
    a.c().ExecSQL(QStringLiteral("UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = NULL WHERE cdMovimento = '01'"));
    a.c().ExecSQL(QStringLiteral("DELETE FROM finArquivoRemessa WHERE idArquivoRemessa > 1"));
    for (const QString& f : QDir(a.pasta.path()).entryList(QDir::Files)) QFile::remove(a.pasta.filePath(f));
}

// Every boleto and instalment open again, the return file waiting.
QString desfazRetorno(Ambiente& a) {
    db::Connection& c = a.c();
    c.ExecSQL(QStringLiteral("DELETE FROM finBoletoArquivoRetorno"));
    c.ExecSQL(QStringLiteral("DELETE FROM finArquivoRetorno"));
    c.ExecSQL(QStringLiteral("UPDATE finBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL, dtTarifa = NULL, vlTarifa = NULL, "
                             "dtProcessamento = NULL, idUsuarioProcessa = NULL"));
    c.ExecSQL(QStringLiteral("UPDATE tbgFatura SET vlPago = NULL, dtPago = NULL, idFormaPagamentoBaixa = NULL, idUsuario = NULL, "
                             "idLojaBaixa = NULL, idUnidadeBaixa = NULL WHERE vlPago IS NOT NULL"));
    for (const QString& f : QDir(a.pasta.path()).entryList(QDir::Files)) QFile::remove(a.pasta.filePath(f));
    const QString caminho = a.pasta.filePath(QStringLiteral("RETORNO.RET"));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the return file");
    f.write(a.retorno);
    return caminho;
}

void remessaPrograma(benchmark::State& st, Ambiente* a) {
    a->ativa();
    for (auto _ : st) {
        st.PauseTiming();
        desfazRemessa(*a);
        st.ResumeTiming();
        const ArquivosBoleto::Remessa r = ArquivosBoleto::GeraRemessa(a->c(), a->conta, a->pasta.path(), a->usuario, kHoje);
        if (r.qtdRegistros != kBoletos) st.SkipWithError("not every boleto went into the file");
    }
}

// The remittance's reads and writes: the pending records, the file number and
// row, its name, and each record attached to the file.
void remessaBruta(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Connection& c = a->c();
    for (auto _ : st) {
        st.PauseTiming();
        desfazRemessa(*a);
        st.ResumeTiming();
        db::TransactionGuard tx(c);
        const db::ResultSet r = c.execute(QStringLiteral("SELECT * FROM vwBoletosArquivoRemessa WHERE idContaBancaria = :c "
                                                         "ORDER BY idBoletoArquivoRemessa"),
                                          params({{"c", a->conta.idContaBancaria}}));
        const qint64 n = c.execute(QStringLiteral("UPDATE finContaBancaria SET nnUltimoArquivoRemessa = nnUltimoArquivoRemessa + 1 "
                                                  "WHERE idContaBancaria = :c RETURNING nnUltimoArquivoRemessa"),
                                   params({{"c", a->conta.idContaBancaria}}))
                             .cell(0, 0)
                             .toLongLong();
        const qint64 id = c.execute(QStringLiteral("INSERT INTO finArquivoRemessa (nnArquivo, idBanco, idContaBancaria, idUsuario, dtGeracao) "
                                                   "VALUES (:n, 1, :c, :u, ivelo_now()) RETURNING idArquivoRemessa"),
                                    params({{"n", n}, {"c", a->conta.idContaBancaria}, {"u", a->usuario}}))
                              .cell(0, 0)
                              .toLongLong();
        c.ExecSQL(QStringLiteral("UPDATE finArquivoRemessa SET nmArquivo = 'CB161201.REM' WHERE idArquivoRemessa = :a"), params({{"a", id}}));
        const int col = [&] {
            for (int i = 0; i < r.columnCount(); ++i)
                if (r.columns[size_t(i)].name.compare(QLatin1String("idBoletoArquivoRemessa"), Qt::CaseInsensitive) == 0) return i;
            return 0;
        }();
        for (int i = 0; i < r.rowCount(); ++i)
            c.ExecSQL(QStringLiteral("UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = :a "
                                     "WHERE idBoletoArquivoRemessa = :r AND idArquivoRemessa IS NULL"),
                      params({{"a", id}, {"r", r.cell(i, col)}}));
        tx.Commit();
        if (r.rowCount() != kBoletos) st.SkipWithError("not every record was read");
    }
}

void retornoPrograma(benchmark::State& st, Ambiente* a) {
    a->ativa();
    for (auto _ : st) {
        st.PauseTiming();
        const QString caminho = desfazRetorno(*a);
        st.ResumeTiming();
        const ArquivosBoleto::Retorno r = ArquivosBoleto::ProcessaRetorno(a->c(), a->conta, caminho, a->usuario, QStringLiteral("bench"));
        if (r.qtdBaixados != kBoletos) st.SkipWithError("not every instalment was posted");
    }
}

// The return's reads and writes: the file row, then per occurrence the boleto
// looked up, the occurrence stored, the boleto settled, and the instalment
// posted as any posting is (its sale locked, its agreements read).
void retornoBruto(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Connection& c = a->c();
    for (auto _ : st) {
        st.PauseTiming();
        desfazRetorno(*a);
        st.ResumeTiming();
        db::TransactionGuard tx(c);
        const qint64 arquivo = c.execute(QStringLiteral("INSERT INTO finArquivoRetorno (idBanco, idContaBancaria, idUsuario, dtGeracao, "
                                                        "dtProcessamento, dsHash) VALUES (1, :c, :u, '2026-12-15', ivelo_now(), 'bruto') "
                                                        "RETURNING idArquivoRetorno"),
                                         params({{"c", a->conta.idContaBancaria}, {"u", a->usuario}}))
                                   .cell(0, 0)
                                   .toLongLong();
        int baixados = 0;
        for (const QString& ds : a->dsNossoNumero) {
            const db::ResultSet b = c.execute(QStringLiteral("SELECT idBoleto, idFatura, idLojaEmite FROM finBoleto "
                                                             "WHERE idContaBancaria = :c AND dsNossoNumero = :n"),
                                              params({{"c", a->conta.idContaBancaria}, {"n", ds}}));
            c.ExecSQL(QStringLiteral("INSERT INTO finBoletoArquivoRetorno (idBoleto, idArquivoRetorno, cdMovimento, cdMovimentoMotivo, dtPago, "
                                     "dtCredito, vlLiquido, dtTarifa, vlTarifa, flBoletoPago) VALUES (:b, :a, '06', '0000000000', "
                                     "'2026-12-15', '2026-12-16', 10, '2026-12-15', 1.95, 1)"),
                      params({{"b", b.cell(0, 0)}, {"a", arquivo}}));
            c.ExecSQL(QStringLiteral("UPDATE finBoleto SET dtPago = '2026-12-15', dtCredito = '2026-12-16', vlLiquido = 10, "
                                     "dtTarifa = '2026-12-15', vlTarifa = 1.95, dtProcessamento = ivelo_now(), idUsuarioProcessa = :u "
                                     "WHERE idBoleto = :b AND dtPago IS NULL"),
                      params({{"b", b.cell(0, 0)}, {"u", a->usuario}}));
            c.execute(QStringLiteral("SELECT vlPago, flExcluida FROM tbgFatura WHERE idFatura = :f"), params({{"f", b.cell(0, 1)}}));
            // A posting locks the instalment's sale, so two workstations never
            // post its instalments at once, and brings its agreements up to date.
            const QVariant venda = c.execute(QStringLiteral("SELECT idVenda, idDuplicata FROM tbgFatura WHERE idFatura = :f"),
                                             params({{"f", b.cell(0, 1)}}))
                                       .cell(0, 0);
            c.execute(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") + c.dialect().forUpdate(), params({{"v", venda}}));
            baixados += int(c.ExecSQL(QStringLiteral("UPDATE tbgFatura SET idFormaPagamentoBaixa = 117, dtPago = '2026-12-15', vlPago = 10, "
                                                     "idUsuario = 54404, idLojaBaixa = :l WHERE idFatura = :f AND vlPago IS NULL "
                                                     "AND flExcluida = 0"),
                                      params({{"f", b.cell(0, 1)}, {"l", b.cell(0, 2)}})));
            c.execute(QStringLiteral("SELECT A.idAcordo, A.idVenda, A.idDuplicata, A.idStatusAcordo, A.idUsuarioGrava FROM finAcordo A "
                                     "WHERE A.idStatusAcordo IN (1, 2) AND A.idVenda = :v ORDER BY A.idAcordo"),
                      params({{"v", venda}}));
        }
        tx.Commit();
        if (baixados != kBoletos) st.SkipWithError("not every instalment was posted");
    }
}

void registra(Ambiente* a) {
    const std::string n = a->nome.toStdString();
    const auto reg = [&](const char* nome, void (*f)(benchmark::State&, Ambiente*)) {
        benchmark::RegisterBenchmark((n + "/" + nome).c_str(), f, a)->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    const std::string q = std::to_string(kBoletos);
    reg(("remessa_" + q + "_bruta").c_str(), remessaBruta);
    reg(("remessa_" + q + "_programa").c_str(), remessaPrograma);
    reg(("retorno_" + q + "_bruto").c_str(), retornoBruto);
    reg(("retorno_" + q + "_programa").c_str(), retornoPrograma);
}

} // namespace

int main(int argc, char** argv) {
    const std::string q = std::to_string(kBoletos);
    return bench::Executa<Ambiente>(argc, argv, QStringLiteral("ivelo_bench_boleto"), povoa, registra,
                                    {{"remessa_" + q + "_programa", "remessa_" + q + "_bruta"},
                                     {"retorno_" + q + "_programa", "retorno_" + q + "_bruto"}});
}
