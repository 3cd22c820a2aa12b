/*
 * Fills a test database with the rows that award tests start from, and offers helpers that add
 * sales, paid instalments and award tables. Ordinary rows go in through direct SQL, while the
 * award tables go through stored procedures. The helpers share keys through their return values
 * and the fixture's fields, so the order in SetUp matters: a store needs the region and its
 * manager, a product needs both stores, and the award table needs the function, the payment forms
 * and the products.
 */
#include "PremiacaoTest.h"
#include "platform/db/Currency.h"

using namespace Qt::StringLiterals;

void PremiacaoTest::SetUp() {
    IveloTest::SetUp();
    // The clock and Local->dtServidor hold the same instant and have to be changed together; em()
    // and the award periods below are also tied to 2025.
    setClock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    logaCom({100000162, 100000163, 100000271}, u"USUARIO PREMIACAO"_s);
    Local->dtServidor = QDateTime(QDate(2025, 3, 10), QTime(9, 0));
    regiao =
            scalar(u"INSERT INTO tbgRegiao (nmRegiao) VALUES ('REGIAO PREMIO') RETURNING idRegiao"_s)
                    .toInt();
    fVendedor = funcao(u"VENDEDOR"_s, false);
    // The consultant's function needs the fixed key in fConsultor, so the key is passed in; the
    // other two functions take the one the database generates.
    funcao(u"CONSULTOR"_s, false, fConsultor);
    fGerente = funcao(u"GERENTE"_s, true);
    vendedorA = usuario(u"ANA VENDEDORA"_s, fVendedor);
    vendedorB = usuario(u"BIA VENDEDORA"_s, fVendedor);
    consultor = usuario(u"CAIO CONSULTOR"_s, fConsultor);
    gerente = usuario(u"GIL GERENTE"_s, fGerente);
    lojaGerente = loja(21, u"LOJA DO GIL"_s, gerente);
    lojaOutra = loja(22, u"LOJA OUTRA"_s, {});
    premio = produto(u"P1"_s, u"LENTE PREMIADA"_s);
    premioFixo = produto(u"P2"_s, u"ARMACAO PREMIADA"_s);
    armacao = produto(u"P3"_s, u"ARMACAO COMUM"_s);
    inativo = produto(u"P4"_s, u"PRODUTO INATIVO"_s, 2);
    // The card form falls under its type's name; the instalment form keeps its own.
    cartao = forma(u"VISA CREDITO"_s, 2, 3);
    crediario = forma(u"CREDIARIO LOJA"_s, 3, 6);
    // A fee row belongs to one form and one number of instalments: 2 for the card in three, 1 for
    // the instalment form in two. Other numbers of instalments have no row here.
    exec(u"INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) VALUES (:f, 3, 2)"_s,
         {{u"f"_s, cartao}});
    exec(u"INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, vlTaxa) VALUES (:f, 2, 1)"_s,
         {{u"f"_s, crediario}});

    tabelaVendedor = novaTabela(fVendedor, QDate(2025, 1, 1), QDate(2025, 12, 31));
    formaNaTabela(tabelaVendedor, cartao, 5);
    formaNaTabela(tabelaVendedor, crediario, 2);
    produtoNaTabela(tabelaVendedor, premio, 10, false, QDate(2025, 1, 1), QDate(2025, 12, 31));
    // The same 10 is a percentage for premio and an amount for premioFixo, by the flag. This
    // period starts on 1 February, so a January date lies inside the table's period but outside
    // this product's.
    produtoNaTabela(tabelaVendedor, premioFixo, 10, true, QDate(2025, 2, 1), QDate(2025, 12, 31));
}

int PremiacaoTest::funcao(const QString& nome, bool porLoja, QVariant id) {
    if (!id.isNull()) {
        exec(u"INSERT INTO tbgFuncao (idFuncao, nmFuncao, flComissaoLoja) VALUES (:id, :n, :l)"_s,
             {{u"id"_s, id}, {u"n"_s, nome}, {u"l"_s, porLoja ? 1 : 0}});
        return id.toInt();
    }
    return scalar(u"INSERT INTO tbgFuncao (nmFuncao, flComissaoLoja) VALUES (:n, :l) RETURNING idFuncao"_s,
                  {{u"n"_s, nome}, {u"l"_s, porLoja ? 1 : 0}})
            .toInt();
}

// The person is inserted first because its key is also the user's key. The login is the first word
// of the name in lower case, "ANA VENDEDORA" giving "ana", so two users with the same first word
// would get the same login.
int PremiacaoTest::usuario(const QString& nome, int idFuncao) {
    const int id = scalar(u"INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"_s,
                          {{u"n"_s, nome}})
                           .toInt();
    exec(u"INSERT INTO segUsuario (idPessoa, nmLogin, idFuncao) VALUES (:id, :l, :f)"_s,
         {{u"id"_s, id}, {u"l"_s, nome.section(u' ', 0, 0).toLower()}, {u"f"_s, idFuncao}});
    return id;
}

int PremiacaoTest::loja(int codigo, const QString& nome, QVariant idResponsavel) {
    return scalar(u"INSERT INTO tbgLoja (cdLoja, nmLoja, idRegiao, idResponsavel) VALUES (:c, :n, :r, :u) RETURNING idLoja"_s,
                  {{u"c"_s, codigo}, {u"n"_s, nome}, {u"r"_s, regiao}, {u"u"_s, idResponsavel}})
            .toInt();
}

// Also writes a stock row of 10 pieces in each of the two stores, which venda() needs to find the
// product.
int PremiacaoTest::produto(const QString& codigo, const QString& descricao, int idStatus) {
    const int id =
            scalar(u"INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, vlVenda, "
                   u"vlCusto, NCM, sgUnidade, idStatus) "
                   "VALUES (:c, :d, :r, 1, 100, 50, '90041000', 'UN', :s) RETURNING idProduto"_s,
                   {{u"c"_s, codigo},
                    {u"d"_s, descricao},
                    {u"r"_s, u"REF "_s + codigo},
                    {u"s"_s, idStatus}})
                    .toInt();
    for (int l : {lojaGerente, lojaOutra})
        exec(u"INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) VALUES (:p, :l, 10, 0)"_s,
             {{u"p"_s, id}, {u"l"_s, l}});
    return id;
}

int PremiacaoTest::forma(const QString& descricao, int idTipoVenda, int idTipoForma,
                         bool parcelamentoAvista) {
    return scalar(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, idTipoForma, "
                  u"flParcelamentoAvista) "
                  "VALUES (:d, :v, :t, :a) RETURNING idFormaPagamento"_s,
                  {{u"d"_s, descricao},
                   {u"v"_s, idTipoVenda},
                   {u"t"_s, idTipoForma},
                   {u"a"_s, parcelamentoAvista ? 1 : 0}})
            .toInt();
}

// The customer is the logged-in user and the sale is fixed at 1 March 2025, 10:00. Lines and
// payments bring their own registration times, so a test can place them in another award month
// than the sale itself.
int PremiacaoTest::venda(int codigo, int idLoja, QVariant idVendedor, QVariant idConsultor,
                         QVariant idConvenio, int status, const QList<LinhaVenda>& linhas,
                         const QList<Pagamento>& pagamentos) {
    const int id =
            scalar(u"INSERT INTO tbgVenda (cdVenda, idLoja, idPessoa, idStatusFinanceiro, dtVenda, "
                   u"dtRegistro, idVendedor, "
                   "idConsultor, idConvenio) VALUES (:c, :l, :p, :s, :d, :d, :v, :k, :cv) RETURNING idVenda"_s,
                   {{u"c"_s, codigo},
                    {u"l"_s, idLoja},
                    {u"p"_s, Local->idUsuario},
                    {u"s"_s, status},
                    {u"d"_s, em(1, 3)},
                    {u"v"_s, idVendedor},
                    {u"k"_s, idConsultor},
                    {u"cv"_s, idConvenio}})
                    .toInt();
    // A sale line refers to the stock row, not to the product, so the key is looked up by product
    // and store. Without such a row the SELECT is empty and the INSERT adds no line, with no SQL
    // error.
    for (const LinhaVenda& l : linhas)
        exec(u"INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, "
             u"vlDesconto, dtRegistro) "
             "SELECT :v, idProdutoLoja, :q, :vl, :ds, :d FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s,
             {{u"v"_s, id},
              {u"q"_s, l.qt},
              {u"vl"_s, Currency::fromDouble(l.valor).toVariant()},
              {u"ds"_s, Currency::fromDouble(l.desconto).toVariant()},
              {u"d"_s, l.registro},
              {u"p"_s, l.idProduto},
              {u"l"_s, idLoja}});
    for (const Pagamento& p : pagamentos)
        exec(u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, vlParcela, dtRegistro) VALUES (:v, :f, :q, :p, :d)"_s,
             {{u"v"_s, id},
              {u"f"_s, p.idForma},
              {u"q"_s, p.qtParcela},
              {u"p"_s, Currency::fromDouble(p.vlParcela).toVariant()},
              {u"d"_s, p.registro}});
    return id;
}

// One amount and one moment serve twice: valor is both billed and paid, and pago is both the due
// date and the payment date, so the instalment is settled in full.
void PremiacaoTest::parcelaPaga(int idVenda, int idForma, double valor, const QDateTime& pago) {
    exec(u"INSERT INTO tbgFatura (idVenda, idFormaPagamento, cdReferencia, dtVencimento, vlFatura, "
         u"dtPago, vlPago) "
         "VALUES (:v, :f, '1/1', :d, :vl, :d, :vl)"_s,
         {{u"v"_s, idVenda},
          {u"f"_s, idForma},
          {u"d"_s, pago},
          {u"vl"_s, Currency::fromDouble(valor).toVariant()}});
}

// An idComissao of 0 means a new table: the insert procedure runs and the key is an output.
// Another value runs the update procedure with that key as input. The executed procedure is
// returned so that the caller can read its outputs, as novaTabela() does.
db::StoredProc PremiacaoTest::tabela(int idFuncao, const QDate& inicio, const QDate& fim,
                                     int idComissao) {
    db::StoredProc sp(&conn(), idComissao == 0 ? u"SPIfinComissao"_s : u"SPUfinComissao"_s);
    if (idComissao == 0)
        sp.ParamByName(u"@idComissao"_s).Direction = db::ParamDirection::Output;
    else
        sp.ParamByName(u"@idComissao"_s).Value = idComissao;
    sp.ParamByName(u"@idFuncao"_s).Value = idFuncao;
    // Both ends of the period go in as midnight, so a table ending on 31/12 carries 31/12 00:00
    // and not the end of that day.
    sp.ParamByName(u"@dtInicio"_s).Value = QDateTime(inicio, QTime(0, 0));
    sp.ParamByName(u"@dtFinal"_s).Value = QDateTime(fim, QTime(0, 0));
    sp.ExecProc();
    return sp;
}

int PremiacaoTest::novaTabela(int idFuncao, const QDate& inicio, const QDate& fim) {
    return static_cast<int>(tabela(idFuncao, inicio, fim).ExigeChave(u"tabela"_s));
}

// The percentage is passed as it stands, 5 for the card and not 0.05. The new row's key is an
// output that isn't kept.
void PremiacaoTest::formaNaTabela(int idComissao, int idForma, double percentual) {
    db::StoredProc sp(&conn(), u"SPIfinComissaoModalidade"_s);
    sp.ParamByName(u"@idPagamentoPremiacao"_s).Direction = db::ParamDirection::Output;
    sp.ParamByName(u"@idComissao"_s).Value = idComissao;
    sp.ParamByName(u"@idFormaPagamento"_s).Value = idForma;
    sp.ParamByName(u"@prComissao"_s).Value = Currency::fromDouble(percentual).toVariant();
    sp.ExecProc();
}

// Percentages and amounts both travel in @prComissao, and @flValor alone tells them apart, so
// premio and porValor must be chosen together.
void PremiacaoTest::produtoNaTabela(int idComissao, int idProduto, double premio, bool porValor,
                                    const QDate& inicio, const QDate& fim) {
    db::StoredProc sp(&conn(), u"SPIfinComissaoProduto"_s);
    sp.ParamByName(u"@idComissaoProduto"_s).Direction = db::ParamDirection::Output;
    sp.ParamByName(u"@idComissao"_s).Value = idComissao;
    sp.ParamByName(u"@idProduto"_s).Value = idProduto;
    sp.ParamByName(u"@prComissao"_s).Value = Currency::fromDouble(premio).toVariant();
    sp.ParamByName(u"@flValor"_s).Value = porValor ? 1 : 0;
    sp.ParamByName(u"@dtInicio"_s).Value = QDateTime(inicio, QTime(0, 0));
    sp.ParamByName(u"@dtFinal"_s).Value = QDateTime(fim, QTime(0, 0));
    sp.ExecProc();
}
