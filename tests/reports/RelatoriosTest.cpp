/*
 * Builds the sales data that report tests query, and turns a report's dataset into lines of text
 * that a test can compare. SetUp creates the rows from the outside in: regions, stores and units,
 * then addresses and customers, then users, products and payment forms, and finally the sales and
 * a duplicata that refer to them. Each helper inserts its rows and gives back the key, which SetUp
 * keeps in a field for the derived tests. The two static helpers work on the other end: marca()
 * ticks a filter entry before a report runs, and linhas() reads the rows that come out.
 */
#include "RelatoriosTest.h"
#include "platform/report/Columns.h"
#include "platform/report/Value.h"

using namespace Qt::StringLiterals;

void RelatoriosTest::SetUp() {
    IveloTest::SetUp();
    setClock(QDateTime(QDate(2025, 7, 15), QTime(9, 0)));
    // The login has to come before the stores, because loja() links them to Local->idUsuario.
    logaCom({}, u"USUARIO RELATORIOS"_s);
    Local->dtServidor = QDateTime(QDate(2025, 7, 15), QTime(9, 0));
    norte = regiao(u"REGIAO NORTE"_s);
    sul = regiao(u"REGIAO SUL"_s);
    centro = loja(11, u"CENTRO"_s, norte, true);
    // The store NORTE belongs to REGIAO SUL, while CENTRO and VALE belong to REGIAO NORTE. A test
    // by region must therefore expect CENTRO and VALE for norte.
    lojaNorte = loja(12, u"NORTE"_s, sul, true);
    vale = loja(13, u"VALE"_s, norte, false);
    unidadeUm = unidade(901, u"UNIDADE UM"_s, centro);
    unidadeDois = unidade(902, u"UNIDADE DOIS"_s, lojaNorte);

    const int estado =
            scalar(u"INSERT INTO tbgEstado (sgEstado, nmEstado) VALUES ('ZZ', 'ESTADO TESTE') RETURNING idEstado"_s)
                    .toInt();
    cidadeA =
            scalar(u"INSERT INTO tbgCidade (nmCidade, idEstado) VALUES ('CIDADE A', :e) RETURNING idCidade"_s,
                   {{u"e"_s, estado}})
                    .toInt();
    cidadeB =
            scalar(u"INSERT INTO tbgCidade (nmCidade, idEstado) VALUES ('CIDADE B', :e) RETURNING idCidade"_s,
                   {{u"e"_s, estado}})
                    .toInt();
    const int bairroA =
            scalar(u"INSERT INTO tbgBairro (idCidade, nmBairro) VALUES (:c, 'BAIRRO A1') RETURNING idBairro"_s,
                   {{u"c"_s, cidadeA}})
                    .toInt();
    const int bairroB =
            scalar(u"INSERT INTO tbgBairro (idCidade, nmBairro) VALUES (:c, 'BAIRRO B1') RETURNING idBairro"_s,
                   {{u"c"_s, cidadeB}})
                    .toInt();
    ruaA = scalar(u"INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES (:b, 'RUA A', '13000000') RETURNING idLogradouro"_s,
                  {{u"b"_s, bairroA}})
                   .toInt();
    ruaB = scalar(u"INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES (:b, 'RUA B', '13100000') RETURNING idLogradouro"_s,
                  {{u"b"_s, bairroB}})
                   .toInt();

    ana = pessoa(u"ANA"_s, QDate(1990, 7, 10), 0, ruaA, u"ana.19999998888@exemplo.com.br"_s,
                 u"19999998888"_s, u"1933334444"_s);
    bruno = pessoa(u"BRUNO"_s, QDate(1985, 12, 30), 1, ruaB);
    // With a null street this customer has no district or city either, since those are reached
    // through tbgLogradouro. An inner join on the address would drop the customer and sale 5003.
    carla = pessoa(u"CARLA"_s, QDate(2000, 1, 3), 0, {});
    diego = pessoa(u"DIEGO"_s, QDate(1970, 1, 5), 1, ruaB);
    // The function row must exist before the user that refers to key 16.
    exec(u"INSERT INTO tbgFuncao (idFuncao, nmFuncao) VALUES (16, 'VENDEDOR DOMICILIAR')"_s);
    vendedorLoja = usuario(u"VENDEDOR LOJA"_s);
    vendedorCasa = usuario(u"VENDEDOR CASA"_s, 16);
    // The stores have to exist by now, because produto() stocks each product in all three. The two
    // products differ in group, 1 and 2, so a filter by group can separate them.
    armacao = produto(u"ARM1"_s, u"ARMACAO UM"_s, 1);
    lente = produto(u"LEN1"_s, u"LENTE UM"_s, 2);
    dinheiro =
            scalar(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda) VALUES ('DINHEIRO TESTE', 1) RETURNING idFormaPagamento"_s)
                    .toInt();
    cartao =
            scalar(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda) VALUES ('CARTAO TESTE', 2) RETURNING idFormaPagamento"_s)
                    .toInt();

    s1 = venda(5001, centro, {}, ana, 1, QDate(2025, 7, 2), armacao, 1, 100, 10, {dinheiro},
               vendedorLoja, vendedorCasa);
    // Two payment forms give this sale two payment lines, so a query that joins them meets the
    // sale twice and must not add its value twice.
    s2 = venda(5002, centro, unidadeUm, bruno, 3, QDate(2025, 7, 5), lente, 2, 200, 0,
               {dinheiro, cartao}, vendedorLoja);
    s3 = venda(5003, lojaNorte, unidadeDois, carla, 4, QDate(2025, 7, 10), armacao, 1, 100, 0,
               {cartao});
    // This is the one sale in a store not assigned to the user; it shows whether a listing keeps
    // to the user's stores.
    s4 = venda(5004, vale, {}, ana, 1, QDate(2025, 7, 3), armacao, 1, 100, 0, {dinheiro});
    s5 = venda(5005, centro, {}, bruno, 1, QDate(2025, 6, 20), armacao, 1, 100, 0, {dinheiro});
    s6 = venda(5006, lojaNorte, {}, diego, 1, QDate(2025, 7, 11), armacao, 1, 150, 0, {dinheiro},
               {}, vendedorCasa);
    duplicata = scalar(u"INSERT INTO finDuplicata (cdDuplicata, idPessoa, idLoja, dtEmissao, "
                       u"dtRegistro) "
                       "VALUES (7001, :p, :l, :d, :d) RETURNING idDuplicata"_s,
                       {{u"p"_s, ana},
                        {u"l"_s, lojaNorte},
                        {u"d"_s, QDateTime(QDate(2025, 7, 8), QTime(10, 0))}})
                        .toInt();
}

int RelatoriosTest::regiao(const QString& nome) {
    return scalar(u"INSERT INTO tbgRegiao (nmRegiao) VALUES (:n) RETURNING idRegiao"_s,
                  {{u"n"_s, nome}})
            .toInt();
}

int RelatoriosTest::loja(int codigo, const QString& nome, int idRegiao, bool doUsuario) {
    const int id =
            scalar(u"INSERT INTO tbgLoja (cdLoja, nmLoja, idRegiao) VALUES (:c, :n, :r) RETURNING idLoja"_s,
                   {{u"c"_s, codigo}, {u"n"_s, nome}, {u"r"_s, idRegiao}})
                    .toInt();
    if (doUsuario)
        exec(u"INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"_s,
             {{u"u"_s, Local->idUsuario}, {u"l"_s, id}});
    return id;
}

int RelatoriosTest::unidade(int codigo, const QString& nome, int idLoja) {
    return scalar(u"INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) VALUES (:c, :n, :l) RETURNING idUnidade"_s,
                  {{u"c"_s, codigo}, {u"n"_s, nome}, {u"l"_s, idLoja}})
            .toInt();
}

// The login is built from the new key, such as "login57" for key 57, so the two sellers, whose
// names begin with the same word, still get different logins. A null idFuncao leaves the user
// without a function.
int RelatoriosTest::usuario(const QString& nome, QVariant idFuncao) {
    const int id = scalar(u"INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"_s,
                          {{u"n"_s, nome}})
                           .toInt();
    exec(u"INSERT INTO segUsuario (idPessoa, nmLogin, idFuncao) VALUES (:id, :l, :f)"_s,
         {{u"id"_s, id}, {u"l"_s, u"login%1"_s.arg(id)}, {u"f"_s, idFuncao}});
    return id;
}

// Writes two rows under one key, the person and its natural-person data. Codes count up from 1001
// through m_pessoas, so they differ within a test, but the CPF is the same for everyone and can't
// be used to tell customers apart.
int RelatoriosTest::pessoa(const QString& nome, const QDate& nascimento, QVariant masculino,
                           QVariant idLogradouro, const QString& email, const QString& celular,
                           const QString& fixo) {
    // Text left out of the call is stored as NULL and not as an empty string, so a customer
    // without e-mail or telephone really has none for the queries.
    const auto nulo = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    const int id = scalar(u"INSERT INTO tbgPessoa (nmPessoa, cdPessoa, idLogradouro, nnEndereco, "
                          u"dsEmail, cdTelefoneC1, cdTelefoneFixo) "
                          "VALUES (:n, :c, :l, '10', :e, :c1, :f) RETURNING idPessoa"_s,
                          {{u"n"_s, nome},
                           {u"c"_s, 1000 + (++m_pessoas)},
                           {u"l"_s, idLogradouro},
                           {u"e"_s, nulo(email)},
                           {u"c1"_s, nulo(celular)},
                           {u"f"_s, nulo(fixo)}})
                           .toInt();
    exec(u"INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, dtNascimento, flMasculino) VALUES (:id, '12345678909', :d, :m)"_s,
         {{u"id"_s, id}, {u"d"_s, QDateTime(nascimento, QTime(0, 0))}, {u"m"_s, masculino}});
    return id;
}

// The stock rows written here are what venda() selects from; a product can be sold only in a store
// that has one.
int RelatoriosTest::produto(const QString& codigo, const QString& descricao, int idGrupo,
                            int idStatus) {
    const int id =
            scalar(u"INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, vlVenda, "
                   u"vlCusto, NCM, sgUnidade, idStatus) "
                   "VALUES (:c, :d, :r, :g, 100, 50, '90041000', 'UN', :s) RETURNING idProduto"_s,
                   {{u"c"_s, codigo},
                    {u"d"_s, descricao},
                    {u"r"_s, u"REF "_s + codigo},
                    {u"g"_s, idGrupo},
                    {u"s"_s, idStatus}})
                    .toInt();
    for (int l : {centro, lojaNorte, vale})
        exec(u"INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) VALUES (:p, :l, 10, 0)"_s,
             {{u"p"_s, id}, {u"l"_s, l}});
    return id;
}

// The sale and its line share one moment, 10:00 on the given day. The payment lines get no date of
// their own and a fixed single instalment of 10, so their sum doesn't match the value of the sale:
// 5001 sells for 100 less 10 but has one payment of 10.
int RelatoriosTest::venda(int codigo, int idLoja, QVariant idUnidade, int idPessoa, int status,
                          const QDate& dia, int idProduto, int qt, double valor, double desconto,
                          const QList<int>& formas, QVariant idVendedor, QVariant idConsultor) {
    const QDateTime quando(dia, QTime(10, 0));
    const int id =
            scalar(u"INSERT INTO tbgVenda (cdVenda, idLoja, idUnidade, idPessoa, "
                   u"idStatusFinanceiro, dtVenda, dtRegistro, "
                   "idVendedor, idConsultor, nmFavorecido) VALUES (:c, :l, :u, :p, :s, :d, :d, :v, :k, 'FAVORECIDO') RETURNING idVenda"_s,
                   {{u"c"_s, codigo},
                    {u"l"_s, idLoja},
                    {u"u"_s, idUnidade},
                    {u"p"_s, idPessoa},
                    {u"s"_s, status},
                    {u"d"_s, quando},
                    {u"v"_s, idVendedor},
                    {u"k"_s, idConsultor}})
                    .toInt();
    // The product's stock row in this store supplies idProdutoLoja. If there is none, the SELECT
    // returns nothing and the sale stays without a line.
    exec(u"INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, vlDesconto, "
         u"dtRegistro) "
         "SELECT :v, idProdutoLoja, :q, :vl, :ds, :d FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s,
         {{u"v"_s, id},
          {u"q"_s, qt},
          {u"vl"_s, valor},
          {u"ds"_s, desconto},
          {u"d"_s, quando},
          {u"p"_s, idProduto},
          {u"l"_s, idLoja}});
    for (int f : formas)
        exec(u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, vlParcela) VALUES (:v, :f, 1, 10)"_s,
             {{u"v"_s, id}, {u"f"_s, f}});
    return id;
}

// venda() writes one line for each sale, which MIN returns; if a test adds more, the one with the
// lowest key is still chosen.
int RelatoriosTest::linhaDaVenda(int idVenda) {
    return scalar(u"SELECT MIN(idVendaProduto) FROM tbgVendaProduto WHERE idVenda = :v"_s,
                  {{u"v"_s, idVenda}})
            .toInt();
}

// The caller gives a sale or a duplicata and leaves the other null. A paid instalment is settled
// in full at noon on its due date; an open one has both dtPago and vlPago NULL. The excluida flag
// is independent of payment.
int RelatoriosTest::fatura(QVariant idVenda, QVariant idDuplicata, double valor,
                           const QDate& vencimento, bool paga, bool excluida) {
    return scalar(u"INSERT INTO tbgFatura (idVenda, idDuplicata, cdReferencia, dtVencimento, "
                  u"vlFatura, dtPago, vlPago, flExcluida) "
                  "VALUES (:v, :d, '1/1', :vc, :vl, :dp, :vp, :x) RETURNING idFatura"_s,
                  {{u"v"_s, idVenda},
                   {u"d"_s, idDuplicata},
                   {u"vc"_s, QDateTime(vencimento, QTime(0, 0))},
                   {u"vl"_s, valor},
                   {u"dp"_s, paga ? QVariant(QDateTime(vencimento, QTime(12, 0))) : QVariant()},
                   {u"vp"_s, paga ? QVariant(valor) : QVariant()},
                   {u"x"_s, excluida ? 1 : 0}})
            .toInt();
}

QStringList RelatoriosTest::linhas(const report::DataSource& ds, const QStringList& colunas) {
    // Money columns are named vl..., Valor..., Total... or mp... (ratios of
    // money, two decimals); date columns dt...:
    // read as a report column of that kind reads them, so both engines print alike.
    const auto tipo = [](const QString& c) {
        if (c.startsWith(u"dt"_s)) return report::ColumnKind::Date;
        // The test for "vl" ignores case, while the others need the exact case. The last condition
        // takes names of exactly three characters that end in "vl": "P1vl" has four and would be
        // read as text.
        if (c.startsWith(u"vl"_s, Qt::CaseInsensitive) || c.startsWith(u"Valor"_s) ||
            c.startsWith(u"Total"_s) || c.startsWith(u"mp"_s) ||
            (c.size() == 3 && c.endsWith(u"vl"_s)))
            return report::ColumnKind::Money;
        return report::ColumnKind::Text;
    };
    QStringList out;
    // A dataset without rows gives an empty list, and its column names are then not checked.
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList partes;
        for (const QString& c : colunas) {
            const int i = ds.columnIndex(c);
            // An ASSERT macro returns without a value and can't be used in a function that returns
            // a list, so this check records the failure and goes on.
            EXPECT_GE(i, 0) << "no column " << c.toStdString();
            const report::ColumnKind k = tipo(c);
            const report::Value v = report::columnValue(report::Column{c, c, k}, ds.value(r, i));
            // NULL becomes an empty text, which keeps it apart from a zero amount: a NULL between
            // two others reads "1.00||2.00", a zero "1.00|0.00|2.00". An empty string can't be
            // told from NULL this way.
            if (v.isNull())
                partes << QString();
            else if (k == report::ColumnKind::Money)
                partes << v.toMoney().toPlainString(2);
            else if (k == report::ColumnKind::Date)
                partes << v.toDate().toString(u"dd/MM/yyyy"_s);
            else
                partes << v.toText();
        }
        out << partes.join(u'|');
    }
    return out;
}

// The text must match one entry exactly; none or several is a failure. ASSERT leaves only this
// function, so the calling test goes on with nothing ticked.
void RelatoriosTest::marca(TListaFiltro* lista, const QString& texto) {
    const auto achados = lista->clb->findItems(texto, Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1) << texto.toStdString();
    achados.first()->setCheckState(Qt::Checked);
}
