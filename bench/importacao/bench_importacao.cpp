// The old system's customer and product lists imported into a new database,
// each against the same work done raw in the same run:
// - customers: file 1 of N customers ("|" fields, valid CPFs, addresses in 10
//   cities of 40 districts of 25 streets each) and file 2 with their codes in
//   another order; each customer written on its own (its own transaction): its
//   city, district and street found or created by name (the city given its
//   official code when created), the person looked up by code and inserted
//   with its natural-person row and the key of its line. The raw side reads
//   the same files, keeps the codes by name and runs the same statements
//   plainly.
// - products: a list of N products in the fixed-column report, each written
//   on its own: refused when its code is taken, its material found or created
//   by name, its fiscal codes resolved, the row inserted. The raw side cuts
//   the same lines and runs the same statements plainly (the fiscal code
//   tables read once).
// Every round starts from the same database: what a run wrote is deleted
// afterwards, outside the time. IVELO_BENCH_LINHAS=N[,M...] chooses the
// number of customers and of products (10,000 unless set; several counts show
// whether the time per line stays the same). SQLite always; PostgreSQL when
// IVELO_TEST_PGHOST/PGPORT/PGUSER name a server.
#include "bench/support/ExecutaBench.h"
#include "core/Geral.h"
#include "registrations/ImportaClientes.h"
#include "registrations/ImportaProduto.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>

namespace {

// Ten cities of 40 districts of 25 streets make 10,000 different streets. Up to that many
// customers each bring a new street; beyond it the streets repeat and are found instead of
// created.
constexpr int kCidades = 10, kBairros = 40, kRuas = 25, kMateriais = 12;

// What one database carries between rounds. povoa fills it once; the highest ids it records are
// the line above which desfaz deletes, and the group and city names feed the generated input.
struct Ambiente : bench::AmbienteBase {
    int grupo = 0;
    qint64 ultimaPessoa = 0, ultimoProduto = 0, ultimaCidade = 0, ultimoBairro = 0,
           ultimoLogradouro = 0, ultimoMaterial = 0;
    QStringList cidades; // official names of Paraná's municipalities
};

// Read once and kept, so registra and main go through the same counts and the benchmark names they
// build agree.
const QList<int>& tamanhos() {
    static const QList<int> t = bench::Tamanhos("IVELO_BENCH_LINHAS", {10000});
    return t;
}

// Builds a CPF from a nine-digit base and appends two check digits, the second computed over the
// first as well. The weights fall from the length plus one down to 2. For n = 0 the base is
// 100000000: the first sum is 10, giving digit 1; the second is 11 + 2 = 13, remainder 2, giving
// digit 9, so the result is 10000000019.
QString cpf(qint64 n) {
    QString d = QString::number(100000000 + n % 899999999);
    for (int k = 0; k < 2; ++k) {
        int soma = 0;
        for (int i = 0; i < d.size(); ++i) soma += d[i].digitValue() * (d.size() + 1 - i);
        const int r = soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
        d += QString::number(r < 2 ? 0 : 11 - r);
    }
    return d;
}

// The two input files held as lines, each with its heading at index 0; the data starts at index 1.
struct Clientes {
    QStringList arquivo1, arquivo2;
};

// Builds the files once per environment and size, so the program and the raw side read the same
// lines in the same shuffled order. The environment's name is in the key because the city names
// come from its database, which povoa must have filled first. The returned reference stays good,
// as std::map does not move its elements.
const Clientes& clientes(const Ambiente& a, int n) {
    static std::map<std::pair<QString, int>, Clientes> feitos;
    Clientes& c = feitos[{a.nome, n}];
    if (!c.arquivo1.isEmpty()) return c;
    c.arquivo1 << QStringLiteral(
            "Nome|Fantasia|Tipo|CPF/"
            "CNPJ|RG|Sexo|CEP|Endereço|Número|Complemento|Bairro|Cidade|UF|Telefone|Celular|");
    c.arquivo2 << QStringLiteral("\"Codigo\";\"Tipo\";\"Nome\";\"Cidade\"");
    QStringList codigos;
    for (int i = 0; i < n; ++i) {
        // The index is split like a number with mixed bases, so the city changes fastest and the
        // street slowest. Customer 4321 gets city 1, district 432 % 40 = 32 and street 10 % 25 =
        // 10, written as BAIRRO 33 and RUA 11.
        const int cidade = i % kCidades, bairro = (i / kCidades) % kBairros,
                  rua = (i / (kCidades * kBairros)) % kRuas;
        const QString nome = QStringLiteral("CLIENTE %1 DA SILVA").arg(i);
        const QString doc = cpf(i);
        // The closing bar yields an empty sixteenth field, which the raw side's length check
        // counts on. The postal code is the digit 8 and seven more made from city and district:
        // city 1 with district 32 gives 81001320, so all streets of a district share one.
        c.arquivo1 << QStringLiteral("%1||F|%2.%3.%4-%5|%6|%7|%8|RUA %9|%10|CASA|BAIRRO "
                                     "%11|%12|PR|4133%13|4199%14|")
                              .arg(nome, doc.mid(0, 3), doc.mid(3, 3), doc.mid(6, 3), doc.mid(9, 2))
                              .arg(1000000 + i)
                              .arg(i % 2 ? QStringLiteral("M") : QStringLiteral("F"))
                              .arg(QStringLiteral("8%1").arg(1000000 + cidade * 1000 + bairro * 10,
                                                             7, 10, QLatin1Char('0')))
                              .arg(rua + 1)
                              .arg(i % 900 + 1)
                              .arg(bairro + 1)
                              .arg(a.cidades.at(cidade))
                              .arg(i % 10000, 4, 10, QLatin1Char('0'))
                              .arg(i % 100000, 5, 10, QLatin1Char('0'));
        // The code has a dash before its last digit: customer 4321 is written 4331-1 and read back
        // as 43311. The part before the dash is different for each customer, so no two codes
        // collide.
        codigos << QStringLiteral("\"%1-%2\";\"F\";\"%3\";\"%4\"")
                           .arg(10 + i)
                           .arg(i % 10)
                           .arg(nome, a.cidades.at(cidade));
    }
    // The old system's export lists its customers in another order than its report.
    std::shuffle(codigos.begin(), codigos.end(), *QRandomGenerator::global());
    // Appended after the shuffle, so the heading keeps its place at index 0.
    c.arquivo2 += codigos;
    return c;
}

// Builds the product report once per size. The first line is a report title and the second holds
// the column titles, whose positions tell a reader where to cut the lines that follow.
QStringList produtos(int n) {
    static std::map<int, QStringList> feitos;
    QStringList& l = feitos[n];
    if (!l.isEmpty()) return l;
    l << QStringLiteral("Relatório de Produtos   Data: 01/03/2024");
    // The spacing here is part of the data: each title has to start at the column where its value
    // starts below. CD_PRO takes 14 columns, which are the 13 digits of the code and one blank.
    l << QStringLiteral("CD_PRO        NM_PRO              PR_VND    CD_REF    CD_MAT NM_MAT    "
                        "CD_COR NM_COR  NM_TAM PR_CST    PR_SIT PR_ORI");
    // Negative widths pad on the right to keep the columns aligned, and the remainder by 100000
    // keeps the reference within its nine characters. Product 7 gets code 7890000000070, price
    // 17,50, reference REF-7, material MAT 7, cost 12,25, tax situation 0 and origin 1.
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("%1 %2 %3 %4 01     %5 07     PRETO   52     %6 %7 %8")
                        .arg(QString::number(7890000000000LL + i * 10LL).left(13), -13)
                        .arg(QStringLiteral("PRODUTO %1").arg(i), -19)
                        .arg(QStringLiteral("%1,50").arg(10 + i % 900), -9)
                        .arg(QStringLiteral("REF-%1").arg(i % 100000), -9)
                        .arg(QStringLiteral("MAT %1").arg(i % kMateriais), -9)
                        .arg(QStringLiteral("%1,25").arg(5 + i % 400), -9)
                        .arg(i % 2 ? QStringLiteral("0") : QStringLiteral("40"), -6)
                        .arg(i % 3);
    return l;
}

// An empty table gives 0 rather than NULL, so a later delete of ids above the mark removes all
// that was added. Table and column names cannot be bound as parameters, so they are put into the
// text; callers pass constants.
qint64 maximo(db::Connection& c, const char* tabela, const char* chave) {
    return c.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                            .arg(QLatin1String(chave), QLatin1String(tabela)))
            .toLongLong();
}

// Prepares a database once, before any round: a user, a product group and the city names for the
// input, then the highest id of each table the imports write to. The marks come last so that the
// rows inserted here lie at or below them and survive desfaz.
void povoa(Ambiente& a) {
    db::Connection& c = a.c();
    const int usuario =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgPessoa (nmPessoa) VALUES ('BENCH') RETURNING idPessoa"))
                    .toInt();
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (%1, 'bench')")
                      .arg(usuario));
    a.grupo =
            c
                    .scalar(QStringLiteral(
                            "INSERT INTO tbgGrupo (nmGrupo) VALUES ('ARMAÇÕES') RETURNING idGrupo"))
                    .toInt();
    // Ordered by official code, so the same cities are picked on each run. Taking the names from
    // this table also means that the lookup of a new city's official code finds a match.
    const db::ResultSet m =
            c.execute(QStringLiteral("SELECT M.nmMunicipio FROM tbgMunicipioIBGE M JOIN tbgEstado "
                                     "E ON E.idEstado = M.idEstado "
                                     "WHERE E.sgEstado = 'PR' ORDER BY M.cdMunicipio") +
                      db::Dialect::limit(kCidades));
    for (int i = 0; i < m.rowCount(); ++i) a.cidades << m.cell(i, 0).toString();
    // The generated customers index this list from 0 to kCidades - 1, so a shorter one would be
    // read past its end.
    if (a.cidades.size() != kCidades) qFatal("the official list of municipalities is missing");
    // A new server: the registry and the catalogue hold what a new database holds.
    c.refreshStatistics({QStringLiteral("tbgPessoa"), QStringLiteral("tbgPessoaFisica"),
                         QStringLiteral("tbgCidade"), QStringLiteral("tbgBairro"),
                         QStringLiteral("tbgLogradouro"), QStringLiteral("tbgImportacaoChave"),
                         QStringLiteral("tbgProduto"), QStringLiteral("tbgMaterial")});
    a.ultimaPessoa = maximo(c, "tbgPessoa", "idPessoa");
    a.ultimoProduto = maximo(c, "tbgProduto", "idProduto");
    a.ultimaCidade = maximo(c, "tbgCidade", "idCidade");
    a.ultimoBairro = maximo(c, "tbgBairro", "idBairro");
    a.ultimoLogradouro = maximo(c, "tbgLogradouro", "idLogradouro");
    a.ultimoMaterial = maximo(c, "tbgMaterial", "idMaterial");
    // Refers to the person and user rows inserted above, which desfaz leaves in place, so the id
    // stays valid through all rounds.
    Local->idUsuario = usuario;
    Local->nmLogin = QStringLiteral("bench");
}

// Back to the database as povoa left it.
void desfaz(Ambiente& a) {
    db::Connection& c = a.c();
    // Each statement passed here names its limit :d and deletes only ids above it.
    const auto apaga = [&c](const QString& sql, qint64 depois) {
        db::Params p;
        p.ParamByName(QStringLiteral("d")).Value = depois;
        c.ExecSQL(sql, p);
    };
    // Emptied whole, without a mark. A key left from an earlier round would make the same line of
    // the file count as already imported.
    c.ExecSQL(QStringLiteral("DELETE FROM tbgImportacaoChave"));
    // Rows that refer to others go first: the natural-person row before its person, the person
    // before the street, then district and city, and the product before its material.
    apaga(QStringLiteral("DELETE FROM tbgPessoaFisica WHERE idPessoa > :d"), a.ultimaPessoa);
    apaga(QStringLiteral("DELETE FROM tbgPessoa WHERE idPessoa > :d"), a.ultimaPessoa);
    apaga(QStringLiteral("DELETE FROM tbgLogradouro WHERE idLogradouro > :d"), a.ultimoLogradouro);
    apaga(QStringLiteral("DELETE FROM tbgBairro WHERE idBairro > :d"), a.ultimoBairro);
    apaga(QStringLiteral("DELETE FROM tbgCidade WHERE idCidade > :d"), a.ultimaCidade);
    apaga(QStringLiteral("DELETE FROM tbgProduto WHERE idProduto > :d"), a.ultimoProduto);
    apaga(QStringLiteral("DELETE FROM tbgMaterial WHERE idMaterial > :d"), a.ultimoMaterial);
    // Done after the deletes, so each round is planned on the tables as they now stand and not on
    // the size the previous round gave them.
    c.refreshStatistics({QStringLiteral("tbgPessoa"), QStringLiteral("tbgPessoaFisica"),
                         QStringLiteral("tbgCidade"), QStringLiteral("tbgBairro"),
                         QStringLiteral("tbgLogradouro"), QStringLiteral("tbgImportacaoChave"),
                         QStringLiteral("tbgProduto"), QStringLiteral("tbgMaterial")});
}

// Times the program's own import of the whole customer file. Building the code table from file 2
// is inside the timed part, as it is on the raw side, while generating the lines happens before
// the loop.
void clientesPrograma(benchmark::State& st, Ambiente* a, int n) {
    a->ativa();
    const Clientes& arq = clientes(*a, n);
    for (auto _ : st) {
        st.PauseTiming();
        // Cleaning at the start of a round, not at its end, gives the same starting point
        // whichever benchmark ran before.
        desfaz(*a);
        st.ResumeTiming();
        importaclientes::TCodigos codigos(arq.arquivo2);
        importaclientes::TParametros p;
        p.DigestArquivo = QStringLiteral("bench");
        const importaclientes::TResultado r =
                importaclientes::Grava(a->c(), arq.arquivo1, &codigos, p);
        // A run that refused lines did less work and would look fast, so its time is reported as
        // an error with the first reason given. value(0) yields an empty text if there is none.
        if (r.Resumo.gravadas != n)
            st.SkipWithError(qPrintable(QStringLiteral("not every customer went in: ") +
                                        r.Motivos.value(0)));
    }
    // The rate is lines per second and the inversion turns it into seconds per line: 10,000 lines
    // in 5 seconds show as 0.0005. This is the figure to compare between different counts.
    st.counters["por_linha"] = benchmark::Counter(
            double(n) * st.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Builds a parameter set from name and value pairs. Names are written without the colon they have
// in the SQL.
db::Params params(std::initializer_list<std::pair<const char*, QVariant>> v) {
    db::Params p;
    for (const auto& [k, x] : v) p.ParamByName(QLatin1String(k)).Value = x;
    return p;
}

// Found by name (case and accents ignored) under its parent, or created.
qint64 achaOuCria(db::Connection& c, const QString& busca, const QString& cria, qint64 pai,
                  const QString& nome, bool* criado = nullptr) {
    // Both statements receive the same two parameters, so their texts must use :pai and :nome.
    const db::ResultSet r = c.execute(busca, params({{"pai", pai}, {"nome", nome}}));
    // Tells the caller that the row is new, which the city needs in order to get its official
    // code; other callers leave the pointer out.
    if (criado) *criado = r.rowCount() == 0;
    if (r.rowCount() > 0) return r.cell(0, 0).toLongLong();
    return c.execute(cria, params({{"pai", pai}, {"nome", nome}})).cell(0, 0).toLongLong();
}

// The customer import as plain statements. The SQL is put together before the loop, outside the
// time; each round then reads the codes by name and writes the customers one by one, parents
// first, since each insert needs the id of the row above it: city, district, street, person.
void clientesBruto(benchmark::State& st, Ambiente* a, int n) {
    a->ativa();
    db::Connection& c = a->c();
    const Clientes& arq = clientes(*a, n);
    const db::Dialect& d = c.dialect();
    const QString estado =
            QStringLiteral("SELECT idEstado FROM tbgEstado WHERE sgEstado = :uf") + d.forUpdate();
    // Should several cities match once case and accents are ignored, the lowest id wins, so the
    // choice is the same each time. The district and street searches do likewise.
    const QString buscaCidade =
            QStringLiteral("SELECT idCidade FROM tbgCidade WHERE idEstado = :pai AND ") +
            d.equalsFolded(QStringLiteral("TRIM(nmCidade)"), QStringLiteral(":nome")) +
            QStringLiteral(" ORDER BY idCidade") + db::Dialect::limit(1);
    const QString criaCidade =
            QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado, flHomologado) VALUES "
                           "(:nome, :pai, 0) RETURNING idCidade");
    // MIN makes the subquery return one value whatever it matches: the lowest code among several,
    // or NULL when there is none.
    const QString codigoCidade =
            QStringLiteral("UPDATE tbgCidade SET cdCidade = (SELECT MIN(cdMunicipio) FROM "
                           "tbgMunicipioIBGE WHERE "
                           "idEstado = :e AND ") +
            d.equalsFolded(QStringLiteral("nmMunicipio"), QStringLiteral(":n")) +
            QStringLiteral(") WHERE idCidade = :id");
    const QString buscaBairro =
            QStringLiteral("SELECT idBairro FROM tbgBairro WHERE idCidade = :pai AND ") +
            d.equalsFolded(QStringLiteral("TRIM(nmBairro)"), QStringLiteral(":nome")) +
            QStringLiteral(" ORDER BY idBairro") + db::Dialect::limit(1);
    const QString criaBairro = QStringLiteral(
            "INSERT INTO tbgBairro (nmBairro, idCidade) VALUES (:nome, :pai) RETURNING idBairro");
    // Reads the postal code along with the id, so the caller can tell without another query
    // whether the street still lacks one.
    const QString buscaRua =
            QStringLiteral(
                    "SELECT idLogradouro, cdCEP FROM tbgLogradouro WHERE idBairro = :pai AND ") +
            d.equalsFolded(QStringLiteral("TRIM(nmLogradouro)"), QStringLiteral(":nome")) +
            QStringLiteral(" ORDER BY idLogradouro") + db::Dialect::limit(1);
    const QString criaRua =
            QStringLiteral("INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES "
                           "(:pai, :nome, :cep) RETURNING idLogradouro");
    // The IS NULL condition keeps a postal code that is already there from being overwritten.
    const QString cepRua = QStringLiteral(
            "UPDATE tbgLogradouro SET cdCEP = :cep WHERE idLogradouro = :id AND cdCEP IS NULL");
    const QString pessoa =
            QStringLiteral("SELECT idPessoa FROM tbgPessoa WHERE cdPessoa = :cd") + d.forUpdate();
    const QString inserePessoa = QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, "
                                                "flPessoaFisica, cdTelefoneC1, cdTelefoneC2, "
                                                "idLogradouro, nnEndereco, dsComplemento) VALUES "
                                                "(:cd, :nm, 1, :c1, :c2, :log, :nn, :compl) "
                                                "RETURNING idPessoa");
    const QString insereFisica = QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, "
                                                "cdRG, flMasculino) VALUES (:id, :cpf, :rg, :m)");
    // Looks for the same pair of type and key that insereChave writes, so the two texts have to
    // change together.
    const QString chave = QStringLiteral("SELECT idRegistro FROM tbgImportacaoChave WHERE "
                                         "tpImportacao = 'CLIENTE' AND dsChave = :ch");
    const QString insereChave = QStringLiteral(
            "INSERT INTO tbgImportacaoChave (tpImportacao, dsChave, idRegistro, dtRegistro) "
            "VALUES ('CLIENTE', :ch, :id, ivelo_now())");
    for (auto _ : st) {
        st.PauseTiming();
        desfaz(*a);
        st.ResumeTiming();
        // A list for each name, because two customers may share one and then each must get a code
        // of its own.
        QHash<QString, QList<qint64>> codigos;
        for (int i = 1; i < arq.arquivo2.size(); ++i) {
            const QStringList col =
                    QString(arq.arquivo2[i]).remove(QLatin1Char('"')).split(QLatin1Char(';'));
            codigos[col.value(2).trimmed()]
                    << QString(col.value(0)).remove(QLatin1Char('-')).toLongLong();
        }
        // Reversed so that takeLast, which need not move the other elements, still hands the codes
        // out in file order: 101 and 112 become 112 and 101, and 101 is taken first.
        for (QList<qint64>& l : codigos) std::reverse(l.begin(), l.end());
        int gravados = 0;
        for (int i = 1; i < arq.arquivo1.size(); ++i) {
            const QStringList f = arq.arquivo1[i].split(QLatin1Char('|'));
            // Sixteen counts the empty field after the closing bar, so the indexes up to 14 used
            // below exist. Lines skipped here or further down are not counted, and the check after
            // the loop shows them.
            if (f.size() < 16) continue;
            // A name absent from file 2 gets an empty list here, and the next line skips that
            // customer. Taking the code out of the list keeps it from being used twice.
            QList<qint64>& lista = codigos[f[0].trimmed()];
            if (lista.isEmpty()) continue;
            const qint64 cd = lista.takeLast();
            const QString doc = TGeral::RetornaNumeros(f[3]);
            if (!TGeral::ValidaCPF(doc)) continue;
            // The guard lives for one pass of the loop, so each customer is a transaction of its
            // own, and the continues below leave it without reaching Commit.
            db::TransactionGuard tx(c);
            const QVariant e = c.execute(estado, params({{"uf", f[12].trimmed()}})).cell(0, 0);
            bool nova = false;
            const qint64 cidade =
                    achaOuCria(c, buscaCidade, criaCidade, e.toLongLong(), f[11].trimmed(), &nova);
            // Runs only for a city just created, so at most once per city in a round and not once
            // per customer.
            if (nova)
                c.execute(codigoCidade, params({{"e", e}, {"n", f[11].trimmed()}, {"id", cidade}}));
            // Searched under its city, since the same district names occur in all ten cities and
            // must stay separate rows.
            const qint64 bairro = achaOuCria(c, buscaBairro, criaBairro, cidade, f[10].trimmed());
            const QString cep = QString(f[6].trimmed()).remove(QLatin1Char('-'));
            // The street does not go through achaOuCria because its search returns a second column
            // and its insert takes the postal code as well.
            const db::ResultSet achada =
                    c.execute(buscaRua, params({{"pai", bairro}, {"nome", f[7].trimmed()}}));
            qint64 rua = 0;
            if (achada.rowCount() == 0) {
                rua = c.execute(criaRua,
                                params({{"pai", bairro}, {"nome", f[7].trimmed()}, {"cep", cep}}))
                              .cell(0, 0)
                              .toLongLong();
            } else {
                rua = achada.cell(0, 0).toLongLong();
                if (achada.cell(0, 1).isNull())
                    c.execute(cepRua, params({{"cep", cep}, {"id", rua}}));
            }
            // Known by its code, or by the line of the file it came from.
            if (c.execute(pessoa, params({{"cd", cd}})).rowCount() != 0) continue;
            // The key is the line's number in the file counted from 1, heading included, hence i +
            // 1: the first customer is bench:2.
            if (c.execute(chave, params({{"ch", QStringLiteral("bench:%1").arg(i + 1)}}))
                        .rowCount() != 0)
                continue;
            // Returns the new id, which the natural-person row and the import key below both
            // store.
            const qint64 id = c.execute(inserePessoa, params({{"cd", cd},
                                                              {"nm", f[0].trimmed()},
                                                              {"c1", f[13].trimmed()},
                                                              {"c2", f[14].trimmed()},
                                                              {"log", rua},
                                                              {"nn", f[8].trimmed()},
                                                              {"compl", f[9].trimmed()}}))
                                      .cell(0, 0)
                                      .toLongLong();
            c.execute(insereFisica, params({{"id", id},
                                            {"cpf", doc},
                                            {"rg", TGeral::ApenasNumeros(f[4])},
                                            {"m", f[5].trimmed() == QLatin1String("M") ? 1 : 0}}));
            c.execute(insereChave,
                      params({{"ch", QStringLiteral("bench:%1").arg(i + 1)}, {"id", id}}));
            // The count goes up only after the commit, so it stands for customers written to the
            // end.
            tx.Commit();
            ++gravados;
        }
        if (gravados != n) st.SkipWithError("not every customer went in");
    }
    st.counters["por_linha"] = benchmark::Counter(
            double(n) * st.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times the program's import of the product list, under the group povoa created. As with the
// customers, the lines are made before the loop and the cleaning is kept out of the time.
void produtosPrograma(benchmark::State& st, Ambiente* a, int n) {
    a->ativa();
    const QStringList linhas = produtos(n);
    for (auto _ : st) {
        st.PauseTiming();
        desfaz(*a);
        st.ResumeTiming();
        const importaproduto::TResultado r = importaproduto::Grava(a->c(), linhas, a->grupo, false);
        if (r.Resumo.gravadas != n)
            st.SkipWithError(
                    qPrintable(QStringLiteral("not every product went in: ") + r.Motivos.value(0)));
    }
    st.counters["por_linha"] = benchmark::Counter(
            double(n) * st.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The product import as plain statements: the title line gives the cutting positions, each later
// line is cut and its amounts parsed, and only a line that passes opens a transaction.
void produtosBruto(benchmark::State& st, Ambiente* a, int n) {
    a->ativa();
    db::Connection& c = a->c();
    const QStringList linhas = produtos(n);
    const QString existe = QStringLiteral("SELECT 1 FROM tbgProduto WHERE cdProduto = :cd");
    // MIN returns one row even when nothing matches, holding NULL, and that NULL is what tells the
    // loop to create the material.
    const QString material =
            QStringLiteral("SELECT MIN(idMaterial) FROM tbgMaterial WHERE ") +
            c.dialect().equalsFolded(QStringLiteral("TRIM(nmMaterial)"), QStringLiteral(":n"));
    const QString criaMaterial =
            QStringLiteral("INSERT INTO tbgMaterial (nmMaterial) VALUES (:n) RETURNING idMaterial");
    const QString insere = QStringLiteral(
            "INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMaterial, "
            "idStatus, "
            "vlVenda, vlCusto, idOrigemMercadoria, idSituacaoTributaria, flSemContagem) "
            "VALUES (:cd, :ds, :ref, :g, :m, 1, :vv, :vc, :o, :s, 0) RETURNING idProduto");
    for (auto _ : st) {
        st.PauseTiming();
        desfaz(*a);
        st.ResumeTiming();
        // Maps the code as a number to its row id, so codes that differ only in leading zeros fall
        // on the same key. Both tables are read once per round, inside the timed part.
        const auto tabela = [&c](const QString& sql) {
            QHash<int, QVariant> m;
            const db::ResultSet r = c.execute(sql);
            for (int i = 0; i < r.rowCount(); ++i)
                m.insert(r.cell(i, 1).toString().trimmed().toInt(), r.cell(i, 0));
            return m;
        };
        const QHash<int, QVariant> origens = tabela(QStringLiteral(
                "SELECT idOrigemMercadoria, cdOrigemMercadoria FROM fisOrigemMercadoria"));
        const QHash<int, QVariant> situacoes = tabela(QStringLiteral(
                "SELECT idSituacaoTributaria, cdSituacaoTributaria FROM fisSituacaoTributaria"));
        // Stays empty until the title line has been met, which is how the report title above it
        // gets skipped.
        std::vector<qsizetype> pos;
        int gravados = 0;
        for (const QString& l : linhas) {
            if (l.contains(QStringLiteral("NM_PRO"))) {
                for (const QString& t : importaproduto::Titulos()) pos.push_back(l.indexOf(t));
                continue;
            }
            if (pos.empty()) continue;
            QStringList f;
            qsizetype de = 0;
            // Each field runs from the previous position up to this one, so field 0 is what stands
            // left of the first position and the last field is added after the loop. For the
            // fields used below, 2 is the price, 5 the material name, 9 the cost, 10 the tax
            // situation and 11 the origin.
            for (qsizetype p : pos) {
                f << l.mid(de, p - de).trimmed();
                de = p;
            }
            f << l.mid(de).trimmed();
            const std::optional<QString> cd = importaproduto::Codigo(f[0]);
            const std::optional<Currency> venda = importacao::LeMoeda(f[2]),
                                          custo = importacao::LeMoeda(f[9]);
            if (!cd || !venda || !custo) continue;
            // Opened after the parsing, so a line with an unreadable code or amount costs no
            // transaction.
            db::TransactionGuard tx(c);
            if (c.execute(existe, params({{"cd", *cd}})).rowCount() != 0) continue;
            QVariant m = c.scalar(material, params({{"n", f[5]}}));
            // With twelve material names in the list, this insert runs for the first twelve
            // products of a round; later ones find theirs.
            if (m.isNull()) m = c.execute(criaMaterial, params({{"n", f[5]}})).cell(0, 0);
            // A fiscal code missing from its table gives an empty QVariant from value(), not an
            // error at the lookup.
            c.execute(insere, params({{"cd", *cd},
                                      {"ds", f[1]},
                                      {"ref", f[3]},
                                      {"g", a->grupo},
                                      {"m", m},
                                      {"vv", venda->toVariant()},
                                      {"vc", custo->toVariant()},
                                      {"o", origens.value(f[11].toInt())},
                                      {"s", situacoes.value(f[10].toInt())}}));
            tx.Commit();
            ++gravados;
        }
        if (gravados != n) st.SkipWithError("not every product went in");
    }
    st.counters["por_linha"] = benchmark::Counter(
            double(n) * st.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Shared by registra and main, so the names in the pairs match the registered ones, for instance
// clientes_bruto_10000.
std::string nome(const char* trabalho, int n) {
    return std::string(trabalho) + "_" + std::to_string(n);
}

// Registers the four benchmarks for each count, under the environment's name and a slash so that
// the same work on two engines stays apart. The pointer is kept for the later run, so the
// environment must still exist then.
void registra(Ambiente* a) {
    const std::string m = a->nome.toStdString() + "/";
    for (const int n : tamanhos()) {
        // One iteration is already an import of n lines. Real time is used because the process's
        // own CPU time leaves out the waiting for a database server.
        const auto reg = [&](const char* trabalho, void (*f)(benchmark::State&, Ambiente*, int)) {
            benchmark::RegisterBenchmark((m + nome(trabalho, n)).c_str(), f, a, n)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->UseRealTime();
        };
        reg("clientes_programa", clientesPrograma);
        reg("clientes_bruto", clientesBruto);
        reg("produtos_programa", produtosPrograma);
        reg("produtos_bruto", produtosBruto);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Each pair puts the program's benchmark first and its raw counterpart second, without the
    // environment prefix that registra adds.
    std::vector<bench::Par> pares;
    for (const int n : tamanhos()) {
        pares.push_back({nome("clientes_programa", n), nome("clientes_bruto", n)});
        pares.push_back({nome("produtos_programa", n), nome("produtos_bruto", n)});
    }
    return bench::Executa<Ambiente>(argc, argv, QStringLiteral("ivelo_bench_importacao"), povoa,
                                    registra, pares);
}
