// Bank files of one account with 10,000 boletos: the remittance of all of
// them, and the posting of a return file paying every one, each against the
// same work done raw in the same run: the same database reads and writes as
// plain statements in one transaction (no procedures), and the file written
// or read, parsed, hashed and renamed by plain code. SQLite always;
// PostgreSQL when IVELO_TEST_PGHOST/PGPORT/PGUSER name a server
// (./ivelo.sh test starts one; run this by hand with those variables set).
#include "bench/support/ExecutaBench.h"
#include "banking/arquivos/ArquivosBoleto.h"
#include "banking/boleto/uBoleto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

// IVELO_BENCH_BOLETOS changes the count (to see how the times grow with it);
// any count from 1 up works.
const int kBoletos = qMax(1, qEnvironmentVariableIsSet("IVELO_BENCH_BOLETOS")
                                     ? qEnvironmentVariableIntValue("IVELO_BENCH_BOLETOS")
                                     : 10000);
// Must agree with the four-row cross join and the '/4' text in povoa. The number of sales is the
// count divided by this and rounded up: 10,000 boletos give 2,500 sales.
constexpr int kParcelasPorVenda = 4;
// A fixed day keeps runs comparable: it goes into the remittance header as 161226 and starts the
// raw file's name as CB1612. It is also the credit date that arquivoRetorno writes.
const QDate kHoje(2026, 12, 16);

// One set of data shared by the four benchmarks through a pointer. povoa fills it once, and
// desfazRemessa or desfazRetorno puts the database and the folder back before each timed pass.
struct Ambiente : bench::AmbienteBase {
    QTemporaryDir pasta;
    ArquivosBoleto::ContaArquivo conta;
    int usuario = 0;
    QStringList dsNossoNumero; // of every boleto, in order
    QByteArray retorno;        // a return file paying every boleto
    // The last remittance each side wrote: both must hold the same records.
    QByteArray remessaBruta, remessaPrograma;
};

// The records after the header (whose file number differs from run to run).
bool mesmosRegistros(const Ambiente& a) {
    // An empty side has not run yet, so there is nothing to compare and the answer is true. The
    // 402 skipped bytes are the 400 of the header and its CR LF.
    return a.remessaBruta.isEmpty() || a.remessaPrograma.isEmpty() ||
           a.remessaBruta.mid(402) == a.remessaPrograma.mid(402);
}

// Turns a braced list of name and value pairs into named parameters. A name used twice in a
// statement, such as :dp below, is given once here.
db::Params params(std::initializer_list<std::pair<const char*, QVariant>> v) {
    db::Params p;
    for (const auto& [n, x] : v) p.ParamByName(QLatin1String(n)).Value = x;
    return p;
}

// Starts from 400 blanks and overwrites as many bytes as each value has, so the length holds as
// long as a field ends by position 400. Positions count from 1: a six-digit value at 395 fills 395
// to 400.
QByteArray linha(std::initializer_list<std::pair<int, QByteArray>> campos) {
    QByteArray l(400, ' ');
    for (const auto& [pos, v] : campos) l.replace(pos - 1, v.size(), v);
    return l;
}

// Pads but does not cut: num(195, 13) is 0000000000195, while a number with more than n digits
// keeps them all and would run into the next field of linha.
QByteArray num(qint64 v, int n) { return QByteArray::number(v).rightJustified(n, '0'); }

// The bank's answer to the remittance: every boleto paid on the 15th, credited on the 16th.
QByteArray arquivoRetorno(const QStringList& nossos) {
    // The code at 27 has to be the cdEmpresa that povoa gives the account, padded to 20 digits,
    // because retornoBruto compares these bytes before it takes the file.
    QByteArray b = linha({{1, "02RETORNO01COBRANCA"},
                          {27, num(4567890, 20)},
                          {77, "237BRADESCO"},
                          {95, "151226"},
                          {395, num(1, 6)}}) +
                   "\r\n";
    for (int i = 0; i < nossos.size(); ++i) {
        const QString& n = nossos.at(i);
        // The number's text is a two-character wallet, eleven digits, a dash and a check digit, so
        // mid(2, 11) skips the wallet and right(1) takes the check digit. At 109 the code 06 is
        // followed directly by the date 151226. Amounts are in cents: a fee of 1.95 and a payment
        // of 10.00, the full value of the boleto. The header is record 1, hence i + 2.
        b += linha({{1, "1"},
                    {71, n.mid(2, 11).toLatin1()},
                    {82, n.right(1).toLatin1()},
                    {109, "06151226"},
                    {176, num(195, 13)},
                    {254, num(1000, 13)},
                    {296, "161226"},
                    {319, "0000000000"},
                    {395, num(i + 2, 6)}}) +
             "\r\n";
    }
    // The trailer closes the sequence: with 10,000 details numbered 2 to 10,001 it is number
    // 10,002.
    b += linha({{1, "9"}, {395, num(nossos.size() + 2, 6)}}) + "\r\n";
    return b;
}

// Runs in order of dependence: the person, the user, the shop and the account first, since the
// sales, instalments, boletos and pending records that follow carry their keys. The return file
// comes last because it needs the numbers of all boletos.
void povoa(Ambiente& a) {
    db::Connection& c = a.c();
    a.usuario =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa"))
                    .toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')")
                      .arg(a.usuario));
    const int loja = c.scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (90, "
                                             "'LOJA BENCH') RETURNING idLoja"))
                             .toInt();
    // Several values are repeated elsewhere and must change together: 4567890 is in the return
    // header and in retornoBruto's check, and wallet 09 is used to build each number's text.
    // Agency and account carry a dash because the raw writer splits them there.
    const int idConta = c.scalar(QStringLiteral("INSERT INTO finContaBancaria (idBanco, cdEmpresa, "
                                                "nmCedente, cdCNPJ, cdCedente, cdAgencia, cdConta, "
                                                "cdCarteira, cdAceite, flHomologada) VALUES (1, "
                                                "'4567890', 'OTICA BENCH LTDA', '11222333000181', "
                                                "'1234567-8', '432-1', '0054321-7', '09', 'N', 1) "
                                                "RETURNING idContaBancaria"))
                                .toInt();
    // One transaction holds the whole load, so the thousands of single inserts below do not each
    // pay for a commit of their own.
    db::TransactionGuard tx(c);
    // Enough sales for the count, the last one with fewer instalments when the
    // count is not a multiple of four.
    c.ExecSQL(
            QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) SELECT 800000 + i, "
                    "'2026-11-01', %2, %3 FROM n")
                    .arg((kBoletos + kParcelasPorVenda - 1) / kParcelasPorVenda)
                    .arg(a.usuario)
                    .arg(loja));
    // The order by sale and instalment makes the limit cut from the end. With a count of 10 there
    // are 3 sales and 12 candidate rows; the limit keeps 10, so the last sale has instalments 1/4
    // and 2/4.
    c.ExecSQL(
            QStringLiteral("INSERT INTO tbgFatura (idVenda, cdReferencia, dtVencimento, vlFatura) "
                           "SELECT V.idVenda, CAST(p.i AS VARCHAR(2)) || '/4', '2027-01-20', 10 "
                           "FROM tbgVenda V "
                           "CROSS JOIN (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3 UNION "
                           "ALL SELECT 4) p "
                           "WHERE V.idLoja = %1 ORDER BY V.idVenda, p.i LIMIT %2")
                    .arg(loja)
                    .arg(kBoletos));
    // Reads the table without a filter, so the number of boletos equals kBoletos only if the
    // database had no instalments before this load.
    const db::ResultSet faturas =
            c.execute(QStringLiteral("SELECT idFatura FROM tbgFatura ORDER BY idFatura"));
    // The value and due date repeat those of the instalment, so a boleto paid in full settles its
    // instalment in full.
    const QString insere =
            QStringLiteral("INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, "
                           "nnNossoNumero, dsNossoNumero, nnDocumento, nnEspecieDoc, vlDocumento, "
                           "dtVencimento, dtEmissao, nmSacado, cdCPFSacado, flSacadoPessoaFisica, "
                           "nmEnderecoSacado, nnEnderecoSacado, nmBairroSacado, "
                           "nmCidadeSacado, cdUFSacado, cdCEPSacado, idLojaEmite) VALUES (:f, :c, "
                           "1, :n, :dn, :doc, 1, 10, '2027-01-20', '2026-12-01', "
                           "'CLIENTE DE TESTE', '12345678909', 1, 'RUA DAS FLORES', '10', "
                           "'CENTRO', 'CURITIBA', 'PR', '80000000', :l) RETURNING idBoleto");
    for (int i = 0; i < faturas.rowCount(); ++i) {
        const qint64 f = faturas.cell(i, 0).toLongLong();
        // Numbers run from 1 without repeats. The same text goes into the row and into
        // dsNossoNumero, because retornoBruto finds a boleto by comparing the text rebuilt from
        // the file with the stored one.
        const QString ds = uBoleto::TextoNossoNumero(QStringLiteral("09"), QString::number(i + 1),
                                                     uBoleto::BancoBradesco);
        a.dsNossoNumero << ds;
        const qint64 b =
                c.execute(insere,
                          params({{"f", f},
                                  {"c", idConta},
                                  {"n", i + 1},
                                  {"dn", ds},
                                  {"doc", QString::number(f).rightJustified(9, QLatin1Char('0'))},
                                  {"l", loja}}))
                        .cell(0, 0)
                        .toLongLong();
        // The record is left without idArquivoRemessa, which is what marks it as pending for a
        // remittance.
        c.ExecSQL(QStringLiteral("INSERT INTO finBoletoArquivoRemessa (idBoleto, cdMovimento, "
                                 "idUsuario, dtRegistro) "
                                 "VALUES (:b, '01', :u, '2026-12-01')"),
                  params({{"b", b}, {"u", a.usuario}}));
    }
    tx.Commit();
    // After a bulk load PostgreSQL has no fresh statistics for these tables until ANALYZE runs,
    // and plans chosen without them could distort the times.
    if (c.engine() == db::Engine::Postgres)
        for (const char* t : {"tbgVenda", "tbgFatura", "finBoleto", "finBoletoArquivoRemessa"})
            c.ExecSQL(QStringLiteral("ANALYZE ") + QLatin1String(t));
    // The account is read back through the program's own loader, so both sides work from the same
    // fields; retornoBruto takes the wallet from here.
    a.conta = ArquivosBoleto::LeConta(c, idConta);
    a.retorno = arquivoRetorno(a.dsNossoNumero);
    Local->idUsuario = a.usuario;
    Local->nmLogin = QStringLiteral("bench");
}

// Every record pending again, no file in the folder: the state before a remittance.
void desfazRemessa(Ambiente& a) {
    // The records let go of their file before the file rows are deleted, so the delete does not
    // remove a row they still point to.
    a.c().ExecSQL(QStringLiteral(
            "UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = NULL WHERE cdMovimento = '01'"));
    // The account's nnUltimoArquivoRemessa is not wound back, so the next remittance gets a higher
    // number. That is why headers differ between runs.
    a.c().ExecSQL(QStringLiteral("DELETE FROM finArquivoRemessa WHERE idArquivoRemessa > 1"));
    // The raw side opens its file with NewOnly, which fails if a file of that name is still in the
    // folder.
    for (const QString& f : QDir(a.pasta.path()).entryList(QDir::Files))
        QFile::remove(a.pasta.filePath(f));
}

// Every boleto and instalment open again, the return file waiting.
QString desfazRetorno(Ambiente& a) {
    db::Connection& c = a.c();
    // The occurrences go before the file rows they refer to.
    c.ExecSQL(QStringLiteral("DELETE FROM finBoletoArquivoRetorno"));
    // With the file row gone its digest is unknown again; otherwise the second pass over the same
    // bytes would be taken as a file already read.
    c.ExecSQL(QStringLiteral("DELETE FROM finArquivoRetorno"));
    // dtPago must be null again because the raw settlement updates a boleto only while it is
    // unpaid.
    c.ExecSQL(QStringLiteral("UPDATE finBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = "
                             "NULL, dtTarifa = NULL, vlTarifa = NULL, "
                             "dtProcessamento = NULL, idUsuarioProcessa = NULL"));
    // The condition limits the update to posted instalments, so a reset with nothing posted
    // changes no rows here.
    c.ExecSQL(QStringLiteral("UPDATE tbgFatura SET vlPago = NULL, dtPago = NULL, "
                             "idFormaPagamentoBaixa = NULL, idUsuario = NULL, "
                             "idLojaBaixa = NULL, idUnidadeBaixa = NULL WHERE vlPago IS NOT NULL"));
    // This also removes the RETORNO.RETX left by an earlier pass. QFile::rename does not
    // overwrite, so the next rename would fail with it there.
    for (const QString& f : QDir(a.pasta.path()).entryList(QDir::Files))
        QFile::remove(a.pasta.filePath(f));
    const QString caminho = a.pasta.filePath(QStringLiteral("RETORNO.RET"));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the return file");
    f.write(a.retorno);
    // The file object closes when the function returns, which writes out what is still buffered
    // before the caller opens the path.
    return caminho;
}

void remessaPrograma(benchmark::State& st, Ambiente* a) {
    a->ativa();
    for (auto _ : st) {
        // The reset rewrites a row per boleto, so it is kept off the clock and the time covers the
        // remittance alone.
        st.PauseTiming();
        desfazRemessa(*a);
        st.ResumeTiming();
        const ArquivosBoleto::Remessa r =
                ArquivosBoleto::GeraRemessa(a->c(), a->conta, a->pasta.path(), a->usuario, kHoje);
        if (r.qtdRegistros != kBoletos) st.SkipWithError("not every boleto went into the file");
        st.PauseTiming();
        QFile f(r.caminho);
        // Read back from disk with the clock stopped, so the comparison is made on what the
        // program really wrote and costs it no time.
        a->remessaPrograma = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (!mesmosRegistros(*a))
            st.SkipWithError("the raw file's records differ from the program's");
        st.ResumeTiming();
    }
}

// A CNAB 400 record written by plain code: blanks, then each field at its
// place.
class Registro400 {
public:
    // Positions that no field writes stay blank, and texto relies on this for its filling.
    Registro400() { std::memset(b, ' ', sizeof b); }
    // Text cut or filled with blanks to n bytes (Latin-1: the records are
    // one byte per character).
    void texto(int pos, int n, const QString& t) {
        // Copies at most n bytes and leaves the rest as it was, so the blanks after a short text
        // come from the constructor. Writing a shorter text over a longer one would leave the old
        // tail.
        const QByteArray l = t.toLatin1();
        std::memcpy(b + pos - 1, l.constData(), size_t(std::min<qsizetype>(n, l.size())));
    }
    // Digits filled with zeros on the left to n bytes.
    void zeros(int pos, int n, const QString& t) {
        // A text longer than n keeps its left end. "09" in three places becomes 009, and an empty
        // text becomes all zeros, which is what an account without a check digit gets.
        const QByteArray l = t.toLatin1().left(n);
        std::memset(b + pos - 1, '0', size_t(n - l.size()));
        std::memcpy(b + pos - 1 + n - l.size(), l.constData(), size_t(l.size()));
    }
    void numero(int pos, int n, qint64 v) {
        // Fills from the right, so digits beyond n are lost on the left. The value must not be
        // negative, since the remainder would then give characters below '0'.
        for (int i = pos - 1 + n - 1; i >= pos - 1; --i, v /= 10) b[i] = char('0' + v % 10);
    }
    void data(int pos, const QDate& d) {
        // Day, month and two-digit year: 2027-01-20 is written as 200127.
        numero(pos, 2, d.day());
        numero(pos + 2, 2, d.month());
        numero(pos + 4, 2, d.year() % 100);
    }
    // Writes exactly the bytes of the literal, with no padding or bounds check, so the caller must
    // keep it inside the 400.
    void fixo(int pos, const char* t) { std::memcpy(b + pos - 1, t, std::strlen(t)); }
    // Has no terminating zero, so it must be appended with its length.
    char b[400];
};

// Without a dash the whole text comes back: "0054321-7" gives 0054321, and so does "0054321".
QString antes(const QString& t) { return t.section(QLatin1Char('-'), 0, 0); }
QString depois(const QString& t) {
    // Takes one character after the first dash: "0054321-7" gives 7.
    return t.contains(QLatin1Char('-')) ? t.section(QLatin1Char('-'), 1).left(1) : QString();
}

// The remittance's reads and writes: the pending records, the file number and
// row, its name, and each record attached to the file; the file's header,
// details and trailer written by plain code.
void remessaBruta(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Connection& c = a->c();
    for (auto _ : st) {
        st.PauseTiming();
        desfazRemessa(*a);
        st.ResumeTiming();
        // Opened with the clock running, so the commit counts as part of the raw work, as do the
        // reads and writes before it.
        db::TransactionGuard tx(c);
        // Needs at least one row, because the header and the account fields are read from row 0.
        // kBoletos is never below 1.
        const db::ResultSet r = c.execute(
                QStringLiteral("SELECT * FROM vwBoletosArquivoRemessa WHERE idContaBancaria = :c "
                               "ORDER BY idBoletoArquivoRemessa"),
                params({{"c", a->conta.idContaBancaria}}));
        // Raising the counter and reading it in one statement keeps two remittances of the account
        // from getting the same number.
        const qint64 n =
                c.execute(QStringLiteral(
                                  "UPDATE finContaBancaria SET nnUltimoArquivoRemessa = "
                                  "nnUltimoArquivoRemessa + 1 "
                                  "WHERE idContaBancaria = :c RETURNING nnUltimoArquivoRemessa"),
                          params({{"c", a->conta.idContaBancaria}}))
                        .cell(0, 0)
                        .toLongLong();
        // The row is stored without a name first; its key is needed for the name update and to
        // attach the records.
        const qint64 id =
                c.execute(QStringLiteral(
                                  "INSERT INTO finArquivoRemessa (nnArquivo, idBanco, "
                                  "idContaBancaria, idUsuario, dtGeracao) "
                                  "VALUES (:n, 1, :c, :u, ivelo_now()) RETURNING idArquivoRemessa"),
                          params({{"n", n}, {"c", a->conta.idContaBancaria}, {"u", a->usuario}}))
                        .cell(0, 0)
                        .toLongLong();
        // Two digits of the file number: 7 gives CB161207.REM, and 107 would give the same name on
        // the same day.
        const QString nome = QStringLiteral("CB%1%2.REM")
                                     .arg(kHoje.toString(QStringLiteral("ddMM")))
                                     .arg(n % 100, 2, 10, QLatin1Char('0'));
        c.ExecSQL(
                QStringLiteral(
                        "UPDATE finArquivoRemessa SET nmArquivo = :nm WHERE idArquivoRemessa = :a"),
                params({{"nm", nome}, {"a", id}}));
        std::map<QString, int> col;
        // The positions are looked up once, not per cell, and the names are lowered so that the
        // case in which an engine reports them does not matter. A name the view lacks makes at()
        // throw.
        for (int i = 0; i < r.columnCount(); ++i) col[r.columns[size_t(i)].name.toLower()] = i;
        const auto v = [&](int linha, const char* nomeColuna) {
            return r.cell(linha, col.at(QLatin1String(nomeColuna)));
        };
        QByteArray arquivo;
        // Header, trailer and details all take 402 bytes with CR LF, so 10,000 boletos reserve
        // 4,020,804 bytes and the appends need not reallocate.
        arquivo.reserve((r.rowCount() + 2) * 402);
        Registro400 cab;
        cab.fixo(1, "01REMESSA01COBRANCA");
        cab.zeros(27, 20, v(0, "cdempresa").toString().trimmed());
        cab.texto(47, 30, v(0, "nmcedente").toString().trimmed());
        cab.fixo(77, "237BRADESCO");
        cab.data(95, kHoje);
        cab.fixo(109, "MX");
        // The file number sits in the header, the part that mesmosRegistros leaves out.
        cab.numero(111, 7, n);
        cab.numero(395, 6, 1);
        arquivo.append(cab.b, 400).append("\r\n");
        // Read once from row 0: the query is limited to one account, so these are the same in all
        // rows.
        const QString carteira = v(0, "cdcarteira").toString().trimmed(),
                      agencia = v(0, "cdagencia").toString().trimmed(),
                      conta = v(0, "cdconta").toString().trimmed();
        for (int i = 0; i < r.rowCount(); ++i) {
            Registro400 d;
            // These 21 bytes end right before the wallet at 22. Together with the next four fields
            // they fill 1 to 37; this account gives 009, 00432, 0054321 and 7.
            d.fixo(1, "100000 000000000000 0");
            d.zeros(22, 3, carteira);
            d.zeros(25, 5, antes(agencia));
            d.zeros(30, 7, antes(conta));
            d.zeros(37, 1, depois(conta));
            d.numero(38, 25, v(i, "idboleto").toLongLong());
            d.fixo(63, "00000000");
            // The plain number is padded to eleven digits, so 1 becomes 00000000001. Its check
            // digit is not in that column and comes from the text after the dash.
            d.zeros(71, 11, v(i, "nnnossonumero").toString().trimmed());
            d.texto(82, 1, depois(v(i, "dsnossonumero").toString().trimmed()));
            d.fixo(83, "00000000002N");
            d.fixo(106, "2");
            d.zeros(109, 2, v(i, "cdmovimento").toString().trimmed());
            d.texto(111, 10, v(i, "nndocumento").toString().trimmed());
            // SQLite has no date type of its own, so the cell is converted to a date before use;
            // the same line then serves both engines.
            d.data(121, db::typedValue(v(i, "dtvencimento"), db::ColumnKind::Date).toDate());
            // Scale / 100 is the number of raw units in a cent, so 10.00 becomes 1000 and is
            // written as 0000000001000.
            d.numero(127, 13,
                     Currency::fromVariant(v(i, "vldocumento")).roundedToCents().raw() /
                             (Currency::Scale / 100));
            d.fixo(140, "0000000001N");
            d.data(151, db::typedValue(v(i, "dtemissao"), db::ColumnKind::Date).toDate());
            d.fixo(157, "0000");
            // A zero fills 161 to 218 in one call; the width may pass the digits of a 64-bit
            // number because the value stays zero.
            d.numero(161, 58, 0);
            d.fixo(219, v(i, "flsacadopessoafisica").toInt() ? "01" : "02");
            // Eleven digits of a person are padded to the fourteen of the field: 12345678909
            // becomes 00012345678909.
            d.zeros(221, 14, v(i, "cdcpfsacado").toString().trimmed());
            d.texto(235, 40, v(i, "nmsacado").toString().trimmed());
            // The address of the test data, "RUA DAS FLORES, 10, CENTRO, CURITIBA, PR", is exactly
            // 40 characters and fills the field; a longer one loses its end.
            d.texto(275, 40,
                    v(i, "nmenderecosacado").toString() + QStringLiteral(", ") +
                            v(i, "nnenderecosacado").toString() + QStringLiteral(", ") +
                            v(i, "nmbairrosacado").toString() + QStringLiteral(", ") +
                            v(i, "nmcidadesacado").toString() + QStringLiteral(", ") +
                            v(i, "cdufsacado").toString().trimmed());
            d.texto(327, 8, v(i, "cdcepsacado").toString().trimmed());
            d.numero(395, 6, i + 2);
            arquivo.append(d.b, 400).append("\r\n");
            // The null condition keeps a record that already belongs to a file from being moved to
            // this one.
            c.ExecSQL(QStringLiteral(
                              "UPDATE finBoletoArquivoRemessa SET idArquivoRemessa = :a "
                              "WHERE idBoletoArquivoRemessa = :r AND idArquivoRemessa IS NULL"),
                      params({{"a", id}, {"r", v(i, "idboletoarquivoremessa")}}));
        }
        Registro400 fim;
        fim.fixo(1, "9");
        fim.numero(395, 6, r.rowCount() + 2);
        arquivo.append(fim.b, 400).append("\r\n");
        QFile f(a->pasta.filePath(nome));
        // NewOnly refuses to overwrite an existing file, and the flush makes an error of the
        // buffered write show here instead of going unnoticed at close.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            f.write(arquivo) != arquivo.size() || !f.flush())
            st.SkipWithError("the file was not written");
        f.close();
        tx.Commit();
        if (r.rowCount() != kBoletos) st.SkipWithError("not every record was read");
        st.PauseTiming();
        // Kept with the clock stopped. Whichever side runs second makes the real comparison, since
        // the first finds the other's bytes still empty.
        a->remessaBruta = arquivo;
        if (!mesmosRegistros(*a))
            st.SkipWithError("the raw file's records differ from the program's");
        st.ResumeTiming();
    }
}

void retornoPrograma(benchmark::State& st, Ambiente* a) {
    a->ativa();
    for (auto _ : st) {
        st.PauseTiming();
        const QString caminho = desfazRetorno(*a);
        st.ResumeTiming();
        const ArquivosBoleto::Retorno r = ArquivosBoleto::ProcessaRetorno(
                a->c(), a->conta, caminho, a->usuario, QStringLiteral("bench"));
        // The reset reopened all the instalments, so a correct pass posts exactly kBoletos of
        // them.
        if (r.qtdBaixados != kBoletos) st.SkipWithError("not every instalment was posted");
    }
}

// A field of a 400-byte line by position, as bytes.
QByteArray campo(const QByteArray& l, int pos, int n) { return l.mid(pos - 1, n); }
// Digits as a number; blanks (a field the bank left empty) are zero, anything
// else is -1.
qint64 inteiro(const QByteArray& l, int pos, int n) {
    if (campo(l, pos, n).trimmed().isEmpty()) return 0;
    qint64 v = 0;
    // The line must reach position pos + n - 1, since the bytes are indexed directly. Blanks mixed
    // with digits give -1; only an entirely blank field counts as zero.
    for (int i = pos - 1; i < pos - 1 + n; ++i) {
        if (l[i] < '0' || l[i] > '9') return -1;
        v = v * 10 + (l[i] - '0');
    }
    return v;
}
QDate data6(const QByteArray& l, int pos) {
    // The year is always placed in the 2000s: "151226" is 2026-12-15. A blank field gives day and
    // month 0, hence an invalid date that the caller can test.
    return QDate(2000 + int(inteiro(l, pos + 4, 2)), int(inteiro(l, pos + 2, 2)),
                 int(inteiro(l, pos, 2)));
}

// The return's work done raw: the file read, its digest taken and looked up,
// its lines split and their fields read by position; the file row, then per
// occurrence the boleto looked up, the occurrence stored, the boleto settled,
// and the instalment posted as any posting is (its sale locked, its
// agreements read); the file renamed as processed.
void retornoBruto(benchmark::State& st, Ambiente* a) {
    a->ativa();
    db::Connection& c = a->c();
    for (auto _ : st) {
        st.PauseTiming();
        const QString caminho = desfazRetorno(*a);
        st.ResumeTiming();
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) st.SkipWithError("the return file cannot be read");
        const QByteArray bytes = f.readAll();
        f.close();
        // Taken over the bytes as read, before the lines are split, so line endings count too.
        const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // The file ends with CR LF, so the split leaves an empty last piece. It is dropped below,
        // along with the CR at the end of each line.
        QList<QByteArray> linhas = bytes.split('\n');
        for (QByteArray& l : linhas)
            if (l.endsWith('\r')) l.chop(1);
        while (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
        // A reference into the list, so linhas must not change after this point.
        const QByteArray& cabecalho = linhas.first();
        if (cabecalho.size() != 400 ||
            campo(cabecalho, 27, 20) != QByteArray("4567890").rightJustified(20, '0'))
            st.SkipWithError("not the account's return file");
        const QDate gerado = data6(cabecalho, 95);
        db::TransactionGuard tx(c);
        // The digest is looked up within the account, so a renamed copy of a file is still
        // recognised.
        if (c.execute(QStringLiteral("SELECT idArquivoRetorno FROM finArquivoRetorno WHERE "
                                     "idContaBancaria = :c AND dsHash = :h"),
                      params({{"c", a->conta.idContaBancaria}, {"h", hash}}))
                    .rowCount() != 0)
            st.SkipWithError("the file was read before");
        const qint64 arquivo =
                c.execute(QStringLiteral("INSERT INTO finArquivoRetorno (idBanco, idContaBancaria, "
                                         "idUsuario, dtGeracao, "
                                         "dtProcessamento, dsHash, nmArquivo) VALUES (1, :c, :u, "
                                         ":g, ivelo_now(), :h, :nm) "
                                         "RETURNING idArquivoRetorno"),
                          params({{"c", a->conta.idContaBancaria},
                                  {"u", a->usuario},
                                  {"g", gerado},
                                  {"h", hash},
                                  {"nm", QFileInfo(caminho).fileName()}}))
                        .cell(0, 0)
                        .toLongLong();
        int baixados = 0;
        // Starts after the header. The trailer begins with 9 and is passed over by the type test,
        // which comes after the length check because it reads the first byte.
        for (int i = 1; i < linhas.size(); ++i) {
            const QByteArray& l = linhas.at(i);
            if (l.size() != 400) st.SkipWithError("a line is not 400 bytes long");
            if (l[0] != '1') continue;
            // Rebuilds the text as stored in dsNossoNumero: wallet 09, eleven digits, a dash and
            // the check digit. A difference of one character would find no boleto.
            const QString nosso = a->conta.cdCarteira + QString::fromLatin1(campo(l, 71, 11)) +
                                  QLatin1Char('-') + QString::fromLatin1(campo(l, 82, 1));
            const qint64 codigo = inteiro(l, 109, 2), tarifa = inteiro(l, 176, 13),
                         pago = inteiro(l, 254, 13);
            const QDate dtPago = data6(l, 111), dtCredito = data6(l, 296);
            if (codigo != 6 || pago <= 0 || tarifa < 0 || !dtPago.isValid() || !dtCredito.isValid())
                st.SkipWithError("a line is not a payment");
            // The reverse of the remittance's conversion: 1000 cents times the raw units in a cent
            // is 10.00.
            const QVariant vlPago = Currency::fromRaw(pago * (Currency::Scale / 100)).toVariant();
            const QVariant vlTarifa =
                    Currency::fromRaw(tarifa * (Currency::Scale / 100)).toVariant();
            // The cells are used by position below: 0 is the boleto, 1 the instalment, 2 the shop
            // that receives the posting and 3 the value that limits the payment.
            const db::ResultSet b = c.execute(
                    QStringLiteral(
                            "SELECT idBoleto, idFatura, idLojaEmite, vlDocumento FROM finBoleto "
                            "WHERE idContaBancaria = :c AND dsNossoNumero = :n"),
                    params({{"c", a->conta.idContaBancaria}, {"n", nosso}}));
            if (b.rowCount() == 0) st.SkipWithError("a payment of no boleto");
            // What is paid may not pass the boleto's value with the interest and other credits the line brings.
            if (Currency::fromRaw((pago - inteiro(l, 267, 13) - inteiro(l, 280, 13)) *
                                  (Currency::Scale / 100)) > Currency::fromVariant(b.cell(0, 3)))
                st.SkipWithError("a payment above the boleto's value");
            // :dp is bound once and serves as both the payment date and the fee date.
            c.ExecSQL(QStringLiteral("INSERT INTO finBoletoArquivoRetorno (idBoleto, "
                                     "idArquivoRetorno, cdMovimento, cdMovimentoMotivo, dtPago, "
                                     "dtCredito, vlLiquido, dtTarifa, vlTarifa, flBoletoPago) "
                                     "VALUES (:b, :a, :m, :mm, :dp, :dc, :vl, :dp, "
                                     ":vt, 1)"),
                      params({{"b", b.cell(0, 0)},
                              {"a", arquivo},
                              {"m", QString::fromLatin1(campo(l, 109, 2))},
                              {"mm", QString::fromLatin1(campo(l, 319, 10))},
                              {"dp", dtPago},
                              {"dc", dtCredito},
                              {"vl", vlPago},
                              {"vt", vlTarifa}}));
            // The null test on dtPago makes a second occurrence of the same boleto leave the first
            // settlement as it is.
            c.ExecSQL(QStringLiteral("UPDATE finBoleto SET dtPago = :dp, dtCredito = :dc, "
                                     "vlLiquido = :vl, dtTarifa = :dp, vlTarifa = :vt, "
                                     "dtProcessamento = ivelo_now(), idUsuarioProcessa = :u, "
                                     "flPagoParcial = 0 WHERE idBoleto = :b AND dtPago IS NULL"),
                      params({{"b", b.cell(0, 0)},
                              {"u", a->usuario},
                              {"dp", dtPago},
                              {"dc", dtCredito},
                              {"vl", vlPago},
                              {"vt", vlTarifa}}));
            // The result is dropped: the statement is here for its cost, as one of the reads a
            // posting makes.
            c.execute(
                    QStringLiteral("SELECT vlPago, flExcluida FROM tbgFatura WHERE idFatura = :f"),
                    params({{"f", b.cell(0, 1)}}));
            // A posting locks the instalment's sale, so two workstations never
            // post its instalments at once, and brings its agreements up to date.
            const QVariant venda = c.execute(QStringLiteral("SELECT idVenda, idDuplicata FROM "
                                                            "tbgFatura WHERE idFatura = :f"),
                                             params({{"f", b.cell(0, 1)}}))
                                           .cell(0, 0);
            // The locking clause comes from the dialect because the engines differ in it. The
            // instalments of a sale share one row, which stays locked until the commit.
            c.execute(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") +
                              c.dialect().forUpdate(),
                      params({{"v", venda}}));
            // Adds the rows changed, not the lines read: an instalment already posted or excluded
            // adds 0, and the count after the loop then falls short of kBoletos.
            baixados += int(c.ExecSQL(
                    QStringLiteral("UPDATE tbgFatura SET idFormaPagamentoBaixa = 117, dtPago = "
                                   ":dp, vlJuros = NULL, "
                                   "vlDesconto = NULL, vlPago = :vl, cdAutorizacaoMaquineta = "
                                   "NULL, idUsuario = 54404, "
                                   "idLojaBaixa = :l, idUnidadeBaixa = NULL, cdNSUMaquineta = NULL "
                                   "WHERE idFatura = :f AND vlPago IS NULL AND flExcluida = 0"),
                    params({{"f", b.cell(0, 1)},
                            {"l", b.cell(0, 2)},
                            {"dp", dtPago},
                            {"vl", vlPago}})));
            // Read for its cost alone; the result is not used.
            c.execute(QStringLiteral("SELECT A.idAcordo, A.idVenda, A.idDuplicata, "
                                     "A.idStatusAcordo, A.idUsuarioGrava FROM finAcordo A "
                                     "WHERE A.idStatusAcordo IN (1, 2) AND A.idVenda = :v ORDER BY "
                                     "A.idAcordo"),
                      params({{"v", venda}}));
        }
        tx.Commit();
        // Renamed after the commit, so the new name, RETORNO.RETX, does not appear before the
        // postings are stored.
        if (!QFile::rename(caminho, caminho + QLatin1Char('X')))
            st.SkipWithError("the file was not renamed");
        if (baixados != kBoletos) st.SkipWithError("not every instalment was posted");
    }
}

void registra(Ambiente* a) {
    const std::string n = a->nome.toStdString();
    const auto reg = [&](const char* nome, void (*f)(benchmark::State&, Ambiente*)) {
        // A single iteration is fixed because one pass already handles the whole file; otherwise
        // the library would choose the number of passes itself.
        benchmark::RegisterBenchmark((n + "/" + nome).c_str(), f, a)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    };
    const std::string q = std::to_string(kBoletos);
    // Benchmarks run in the order they are registered, so the raw remittance is there to compare
    // when the program's turn comes.
    reg(("remessa_" + q + "_bruta").c_str(), remessaBruta);
    reg(("remessa_" + q + "_programa").c_str(), remessaPrograma);
    reg(("retorno_" + q + "_bruto").c_str(), retornoBruto);
    reg(("retorno_" + q + "_programa").c_str(), retornoPrograma);
}

} // namespace

int main(int argc, char** argv) {
    const std::string q = std::to_string(kBoletos);
    // Each pair names the program's benchmark and then the raw one it is measured against. The
    // names must match those made in registra, so the count is put in the same way.
    return bench::Executa<Ambiente>(argc, argv, QStringLiteral("ivelo_bench_boleto"), povoa,
                                    registra,
                                    {{"remessa_" + q + "_programa", "remessa_" + q + "_bruta"},
                                     {"retorno_" + q + "_programa", "retorno_" + q + "_bruto"}});
}
