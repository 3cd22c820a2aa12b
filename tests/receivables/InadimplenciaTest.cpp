/*
 * Builds one fixed receivables book in the test database and turns report datasets into text that
 * tests can compare. SetUp works from the logged-in user to regions, shops, sellers, districts and
 * customers, then to sales and instalments, because the later inserts bind keys returned by the
 * earlier ones; those keys stay in members for the tests. People, shops and sales are plain
 * inserts, while instalments pass through the parent fixture's fatura and paga. The book is
 * checked at the end by comparing the band stored on each sale with the expected one.
 */
#include "InadimplenciaTest.h"

#include <QRegularExpression>

void InadimplenciaTest::SetUp() {
    RecebiveisTest::SetUp();
    // A fatal assertion in the parent only returns from the parent's function. Without this check
    // the inserts below would run with loja and carne still 0.
    if (HasFatalFailure()) return;
    // The login comes before the rows that bind Local->idUsuario: the shop links here and in
    // criaLoja, and the user that fatura and baixa send.
    logaCom({100000025, 100000026, 100000075, 100000078}, QStringLiteral("GERENTE COBRANCA"));
    // Same instant as the parent gave to setClock, so client code reading this field and SQL
    // reading the server clock agree on what is overdue.
    Local->dtServidor = Agora;
    exec(QStringLiteral("UPDATE finFormaPagamento SET flContabilizaCaixa = 1"));
    // Only the booklet method gets this flag. fatura writes its instalments with that method, so
    // the whole book falls under it.
    exec(QStringLiteral(
                 "UPDATE finFormaPagamento SET flEmiteCarne = 1 WHERE idFormaPagamento = :f"),
         {{QStringLiteral("f"), carne}});
    norte = scalar(QStringLiteral(
                           "INSERT INTO tbgRegiao (nmRegiao) VALUES ('NORTE') RETURNING idRegiao"))
                    .toInt();
    sul = scalar(QStringLiteral(
                         "INSERT INTO tbgRegiao (nmRegiao) VALUES ('SUL') RETURNING idRegiao"))
                  .toInt();
    // The parent inserts LOJA RECEBER without a region and without a link to the user, so both are
    // added here; for the other shops criaLoja does it.
    exec(QStringLiteral("UPDATE tbgLoja SET idRegiao = :r WHERE idLoja = :l"),
         {{QStringLiteral("r"), norte}, {QStringLiteral("l"), loja}});
    exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
         {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
    lojaSul = criaLoja(QStringLiteral("LOJA SUL"), sul, true);
    // Shares region NORTE with LOJA RECEBER but is not linked to the user. A report filtered by
    // region alone would therefore let s7 and its 500.00 in.
    lojaOutra = criaLoja(QStringLiteral("LOJA OUTRA"), norte, false);
    ana = criaVendedor(QStringLiteral("ANA"), loja);
    beto = criaVendedor(QStringLiteral("BETO"), lojaSul);

    const int df =
            scalar(QStringLiteral("SELECT idEstado FROM tbgEstado WHERE sgEstado = 'DF'")).toInt();
    const int go =
            scalar(QStringLiteral("SELECT idEstado FROM tbgEstado WHERE sgEstado = 'GO'")).toInt();
    brasilia = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) VALUES "
                                     "('BRASILIA', :e) RETURNING idCidade"),
                      {{QStringLiteral("e"), df}})
                       .toInt();
    formosa = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) VALUES ('FORMOSA', "
                                    ":e) RETURNING idCidade"),
                     {{QStringLiteral("e"), go}})
                      .toInt();
    centro = criaBairro(brasilia, QStringLiteral("CENTRO"));
    jardim = criaBairro(brasilia, QStringLiteral("JARDIM"));
    // Same name and same city as the district before it, so only the key tells them apart.
    // Grouping by name would merge DANIEL's sales with GABRIELA's.
    jardim2 = criaBairro(brasilia, QStringLiteral("JARDIM"));
    centroFormosa = criaBairro(formosa, QStringLiteral("CENTRO"));
    // A customer row holds only the street key; district and city are reached through the street,
    // so each address needs a street of its own district.
    auto rua = [this](int bairro, const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO tbgLogradouro (idBairro, nmLogradouro) VALUES "
                                     "(:b, :n) RETURNING idLogradouro"),
                      {{QStringLiteral("b"), bairro}, {QStringLiteral("n"), nome}})
                .toInt();
    };
    c1 = criaCliente(QStringLiteral("CARLA"), rua(centro, QStringLiteral("RUA UM")));
    exec(QStringLiteral("UPDATE tbgPessoa SET cdTelefoneC1 = '61999998888', cdTelefoneFixo = "
                        "'6133334444' WHERE idPessoa = :p"),
         {{QStringLiteral("p"), c1}});
    c2 = criaCliente(QStringLiteral("DANIEL"), rua(jardim, QStringLiteral("RUA DOIS")));
    c3 = criaCliente(QStringLiteral("EDUARDA"), rua(centroFormosa, QStringLiteral("RUA TRES")),
                     true);
    // Street 0 is written as null by criaCliente, which leaves this customer without district and
    // city. Inner joins on the address would lose sale s4.
    c4 = criaCliente(QStringLiteral("FABIO"), 0);
    c5 = criaCliente(QStringLiteral("GABRIELA"), rua(jardim2, QStringLiteral("RUA CINCO")));

    s1 = vendaEm(QDate(2026, 3, 2), loja, c1, ana);
    parcela(s1, QDate(2026, 1, 10), QStringLiteral("100.00"), true);
    parcela(s1, QDate(2026, 2, 10), QStringLiteral("100.00"));
    parcela(s1, QDate(2026, 4, 10), QStringLiteral("100.00"));
    s2 = vendaEm(QDate(2026, 3, 5), loja, c2, ana);
    parcela(s2, QDate(2026, 2, 1), QStringLiteral("50.00"));
    parcela(s2, QDate(2026, 3, 1), QStringLiteral("50.00"));
    s3 = vendaEm(QDate(2026, 3, 10), lojaSul, c3, beto);
    // Gives due dates 01/01, 01/02 and 01/03, three open instalments that are overdue on 25/03.
    for (int m = 1; m <= 3; ++m) parcela(s3, QDate(2026, m, 1), QStringLiteral("30.00"));
    s4 = vendaEm(QDate(2026, 3, 12), lojaSul, c4, 0);
    parcela(s4, QDate(2026, 3, 20), QStringLiteral("80.00"));
    s5 = vendaEm(QDate(2026, 3, 15), loja, c5, ana);
    // BETO is registered at LOJA SUL but sells here at LOJA RECEBER, so the shop of the sale and
    // the shop of its seller differ.
    s6 = vendaEm(QDate(2026, 3, 25), loja, c1, beto);
    parcela(s6, QDate(2026, 3, 25), QStringLiteral("40.00"));
    s7 = vendaEm(QDate(2026, 3, 20), lojaOutra, c1, ana);
    // The sale belongs to LOJA OUTRA, yet fatura sends LOJA RECEBER as the shop that enters the
    // instalment. The shop of the sale must be read from tbgVenda.
    parcela(s7, QDate(2026, 3, 1), QStringLiteral("500.00"));
    s8 = vendaEm(QDate(2026, 2, 20), loja, c2, ana);
    parcela(s8, QDate(2026, 2, 20), QStringLiteral("60.00"), true);
    s9 = vendaEm(QDate(2026, 3, 18), loja, c2, ana);
    parcela(s9, QDate(2026, 3, 18), QStringLiteral("60.00"), true);
    parcela(s9, QDate(2026, 3, 19), QStringLiteral("60.00"), true);
    s10 = vendaEm(QDate(2026, 3, 21), lojaSul, c2, beto);
    parcela(s10, QDate(2026, 5, 1), QStringLiteral("70.00"));

    const struct {
        int venda, banda;
    } bandas[] = {{s1, 4}, {s2, 5}, {s3, 2}, {s4, 4}, {s5, 1},
                  {s6, 4}, {s7, 4}, {s8, 8}, {s9, 8}, {s10, 3}};
    // Nothing in this fixture writes idStatusAdimplencia, so a match shows that the database
    // derived it from the sales and instalments: s5 without instalments gives 1, s10 with only a
    // future one 3, the fully paid s8 and s9 give 8. The first mismatch ends SetUp, and a derived
    // fixture then stops at its own HasFatalFailure check.
    for (const auto& b : bandas) ASSERT_EQ(banda(b.venda), b.banda) << "sale " << b.venda;
}

// Links the logged-in user to the shop only when doUsuario is set. No row of interest parameters
// is linked to it; the parent does that for LOJA RECEBER alone.
int InadimplenciaTest::criaLoja(const QString& nome, int regiao, bool doUsuario) {
    const int id = scalar(QStringLiteral("INSERT INTO tbgLoja (nmLoja, idRegiao) VALUES (:n, :r) "
                                         "RETURNING idLoja"),
                          {{QStringLiteral("n"), nome}, {QStringLiteral("r"), regiao}})
                           .toInt();
    if (doUsuario)
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), id}});
    return id;
}

// The person goes in first because segUsuario reuses its idPessoa as key. The login is the name in
// lower case, ANA giving "ana", so two sellers of one name would share a login.
int InadimplenciaTest::criaVendedor(const QString& nome, int idLoja) {
    const int id =
            scalar(QStringLiteral(
                           "INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"),
                   {{QStringLiteral("n"), nome}})
                    .toInt();
    exec(QStringLiteral(
                 "INSERT INTO segUsuario (idPessoa, nmLogin, idLoja) VALUES (:id, :l, :loja)"),
         {{QStringLiteral("id"), id},
          {QStringLiteral("l"), nome.toLower()},
          {QStringLiteral("loja"), idLoja}});
    return id;
}

// Inserts without looking for an existing name, which is what lets the two JARDIM districts exist
// side by side.
int InadimplenciaTest::criaBairro(int idCidade, const QString& nome) {
    return scalar(QStringLiteral("INSERT INTO tbgBairro (idCidade, nmBairro) VALUES (:c, :n) "
                                 "RETURNING idBairro"),
                  {{QStringLiteral("c"), idCidade}, {QStringLiteral("n"), nome}})
            .toInt();
}

// Writes the person and then the individual's row under the same idPessoa. A street key of 0 or
// less becomes null, and the house number is 10 for everyone.
int InadimplenciaTest::criaCliente(const QString& nome, int idLogradouro, bool negativada) {
    const int id =
            scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, idLogradouro, "
                                  "nnEndereco) "
                                  "VALUES (:n, 1, :l, '10') RETURNING idPessoa"),
                   {{QStringLiteral("n"), nome},
                    {QStringLiteral("l"), idLogradouro > 0 ? QVariant(idLogradouro) : QVariant()}})
                    .toInt();
    // The CPF is the key padded with zeros to 11 digits, so key 42 gives 00000000042. That keeps
    // it distinct per person, but no check digits are computed.
    exec(QStringLiteral(
                 "INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, flNegativada) VALUES (:p, :c, :n)"),
         {{QStringLiteral("p"), id},
          {QStringLiteral("c"), QStringLiteral("%1").arg(id, 11, 10, QLatin1Char('0'))},
          {QStringLiteral("n"), negativada ? 1 : 0}});
    return id;
}

// Sales are stamped 11:30 on their day. The clock stands at 10:00 on 25/03, so s6 lies an hour and
// a half ahead of it and belongs to today only when compared by date. A seller of 0 or less is
// stored as null.
int InadimplenciaTest::vendaEm(const QDate& data, int idLoja, int idCliente, int idVendedor) {
    return scalar(QStringLiteral(
                          "INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja, idVendedor) "
                          "VALUES (nextval('sq_cdvenda'), :d, :p, :l, :v) RETURNING idVenda"),
                  {{QStringLiteral("d"), QDateTime(data, QTime(11, 30))},
                   {QStringLiteral("p"), idCliente},
                   {QStringLiteral("l"), idLoja},
                   {QStringLiteral("v"), idVendedor > 0 ? QVariant(idVendedor) : QVariant()}})
            .toInt();
}

// The reference is the month of the due date, so 10/02 gives "2". Duplicata 0 reaches the
// procedure as null, which ties the instalment to the sale alone.
int InadimplenciaTest::parcela(int idVenda, const QDate& vencimento, const QString& valor,
                               bool paga) {
    const int id =
            fatura(idVenda, 0, QStringLiteral("%1").arg(vencimento.month()), vencimento, valor);
    // The flag hides the method of the same name, hence this->. The payment is dated by the server
    // clock, not by the due date.
    if (paga) this->paga(id, valor);
    return id;
}

// Keeps the dataset's row order and the caller's column order, so comparing the result also checks
// sorting.
QStringList InadimplenciaTest::linhas(const report::DataSource& ds, const QStringList& colunas) {
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList partes;
        for (const QString& c : colunas) {
            const int i = ds.columnIndex(c);
            EXPECT_GE(i, 0) << "no column " << c.toStdString();
            const report::Value v = ds.value(r, i);
            // Null is tested first and becomes an empty piece, which keeps the positions: a, null,
            // c reads "a||c". Typed dates and texts that begin like 2026-02-10 both come out as
            // 10/02/2026, so one expectation serves both databases.
            if (v.isNull())
                partes << QString();
            else if (v.type() == report::Value::Type::Money)
                partes << v.toMoney().roundedToCents().toPlainString(2);
            else if (v.type() == report::Value::Type::Date ||
                     v.type() == report::Value::Type::DateTime)
                partes << v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
            else if (v.type() == report::Value::Type::Float)
                partes << QString::number(v.toDouble(), 'f', 2);
            else if (v.isText() && QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"))
                                           .match(v.toText())
                                           .hasMatch())
                partes << v.toDateTime().date().toString(
                        QStringLiteral("dd/MM/yyyy")); // SQLite keeps dates as text
            else
                partes << v.toText().trimmed();
        }
        out << partes.join(QLatin1Char('|'));
    }
    return out;
}
