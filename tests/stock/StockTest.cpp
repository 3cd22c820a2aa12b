/*
 * Inserts the users, shops, products, stock rows, suppliers and notes a stock test starts from,
 * and records movements through the movement service. The builders return the generated key, which
 * the test passes on to the next builder. Shop access and granted operations go to idUsuario, so a
 * fixture that logs in someone else must update that field first. Opening stock is written
 * straight into its table, while later changes go through movimentos::Grava under a chosen author.
 */
#include "StockTest.h"
#include "core/Movimentos.h"

void StockTest::SetUp() {
    IveloTest::SetUp();
    idUsuario = criaUsuario(QStringLiteral("USUARIO ESTOQUE"));
    Local->idUsuario = idUsuario;
}

// The person row comes first because its generated key is also the user's key. The login name is
// built from that key, for example usuario7 for person 7, so two users with the same display name
// still get different logins.
int StockTest::criaUsuario(const QString& nome) {
    const int id =
            scalar(QStringLiteral(
                           "INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"),
                   {{QStringLiteral("n"), nome}})
                    .toInt();
    exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
         {{QStringLiteral("id"), id}, {QStringLiteral("l"), QStringLiteral("usuario%1").arg(id)}});
    return id;
}

// Creates a new group per call and joins idUsuario to it, so a second call adds rights to those
// already given. The group name holds the user key and the number of groups so far: user 7 with 2
// groups in the table gives ESTOQUE 7-2.
void StockTest::concede(const QList<int>& codigos) {
    const int g =
            scalar(QStringLiteral("INSERT INTO segGrupo (nmGrupo) VALUES (:n) RETURNING idGrupo"),
                   {{QStringLiteral("n"), QStringLiteral("ESTOQUE %1-%2")
                                                  .arg(idUsuario)
                                                  .arg(contaLinhas(QStringLiteral("segGrupo")))}})
                    .toInt();
    for (int c : codigos) {
        // An operation may already exist, from the schema or an earlier call, so it is looked up
        // by code and inserted when the lookup comes back null.
        QVariant op =
                scalar(QStringLiteral("SELECT idOperacao FROM segOperacao WHERE cdOperacao = :c"),
                       {{QStringLiteral("c"), c}});
        if (op.isNull())
            op = scalar(QStringLiteral("INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES "
                                       "(:c, 'teste') RETURNING idOperacao"),
                        {{QStringLiteral("c"), c}});
        exec(QStringLiteral("INSERT INTO segOperacaoGrupo (idOperacao, idGrupo) VALUES (:o, :g)"),
             {{QStringLiteral("o"), op}, {QStringLiteral("g"), g}});
    }
    exec(QStringLiteral("INSERT INTO segUsuarioGrupo (idPessoa, idGrupo) VALUES (:u, :g)"),
         {{QStringLiteral("u"), idUsuario}, {QStringLiteral("g"), g}});
    // Comes last, once the group, its operations and the membership are in the tables.
    Local->SelecionaOperacoes();
}

int StockTest::criaLoja(const QString& nome, bool doUsuario) {
    const int id =
            scalar(QStringLiteral("INSERT INTO tbgLoja (nmLoja) VALUES (:n) RETURNING idLoja"),
                   {{QStringLiteral("n"), nome}})
                    .toInt();
    if (doUsuario)
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), idUsuario}, {QStringLiteral("l"), id}});
    return id;
}

// The column names are derived from the table name by dropping its three-letter prefix: tbgMarca
// gives Marca, hence nmMarca and idMarca. A table that does not follow this pattern cannot be used
// here.
int StockTest::criaClassificacao(const QString& tabela, const QString& nome) {
    const QString entidade = tabela.mid(3);
    return scalar(QStringLiteral("INSERT INTO %1 (nm%2) VALUES (:n) RETURNING id%2")
                          .arg(tabela, entidade),
                  {{QStringLiteral("n"), nome}})
            .toInt();
}

// An empty reference becomes REF plus the code, so code 77 gets REF 77. A group of 0 or less is
// stored as null, while a Produto that leaves idGrupo alone points at group 1.
int StockTest::criaProduto(const Produto& p) {
    return scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                 "idGrupo, vlVenda, vlCusto, NCM, "
                                 "sgUnidade, idStatus) VALUES (:c, :d, :r, :g, :v, :custo, "
                                 "'90041000', 'UN', 1) RETURNING idProduto"),
                  {{QStringLiteral("c"), p.codigo},
                   {QStringLiteral("d"), p.descricao},
                   {QStringLiteral("r"),
                    p.referencia.isEmpty() ? QStringLiteral("REF ") + p.codigo : p.referencia},
                   {QStringLiteral("g"), p.idGrupo > 0 ? QVariant(p.idGrupo) : QVariant()},
                   {QStringLiteral("v"), p.vlVenda},
                   {QStringLiteral("custo"), p.vlCusto}})
            .toInt();
}

// Sets the quantity directly, with no movement behind it, so tests that add up movements see just
// what happened afterwards.
int StockTest::criaEstoque(int idProduto, int idLoja, int qtAtual, int qtIdeal) {
    return scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                                 "VALUES (:p, :l, :a, :i) "
                                 "RETURNING idProdutoLoja"),
                  {{QStringLiteral("p"), idProduto},
                   {QStringLiteral("l"), idLoja},
                   {QStringLiteral("a"), qtAtual},
                   {QStringLiteral("i"), qtIdeal}})
            .toInt();
}

QVariant StockTest::estoque(int idProduto, int idLoja) {
    return scalar(
            QStringLiteral(
                    "SELECT qtAtual FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"),
            {{QStringLiteral("p"), idProduto}, {QStringLiteral("l"), idLoja}});
}

// A supplier is three rows under one key: the person, the legal person with the CNPJ, and the
// supplier itself. The person has to be inserted first to produce that key.
int StockTest::criaFornecedor(const QString& nome, const QString& cnpj) {
    const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES "
                                         "(:n, 0) RETURNING idPessoa"),
                          {{QStringLiteral("n"), nome}})
                           .toInt();
    // The registered name is the trade name with the firm's suffix.
    exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) VALUES "
                        "(:id, :c, :r)"),
         {{QStringLiteral("id"), id},
          {QStringLiteral("c"), cnpj},
          {QStringLiteral("r"), nome + QStringLiteral(" LTDA")}});
    exec(QStringLiteral("INSERT INTO estFornecedor (idPessoa) VALUES (:id)"),
         {{QStringLiteral("id"), id}});
    return id;
}

int StockTest::criaNota(const QString& cdNota, int idLoja, const QDateTime& emissao) {
    return scalar(QStringLiteral("INSERT INTO fisNotaFiscal (cdNota, idLoja, dtEmissao) VALUES "
                                 "(:c, :l, :e) RETURNING idNota"),
                  {{QStringLiteral("c"), cdNota},
                   {QStringLiteral("l"), idLoja},
                   {QStringLiteral("e"), emissao}})
            .toInt();
}

int StockTest::movimenta(int idTipo, int idLoja, const QList<std::pair<int, int>>& linhas,
                         int idNota, int idVenda) {
    // The author is whoever is logged in at the time of the call, which differs from idUsuario if
    // a test logs in again without updating the field.
    return gravaMovimento(Local->idUsuario, idTipo, idLoja, linhas, idNota, idVenda);
}

int StockTest::movimentaComoEstoquista(int idTipo, int idLoja,
                                       const QList<std::pair<int, int>>& linhas, int idNota,
                                       int idVenda) {
    return gravaMovimento(estoquista(), idTipo, idLoja, linhas, idNota, idVenda);
}

int StockTest::estoquista() {
    // Zero means the clerk does not exist yet; later calls in the same test reuse the stored key.
    if (idEstoquista == 0) {
        idEstoquista = criaUsuario(QStringLiteral("ESTOQUISTA"));
        // Note entry and import, sale, adjustment by hand, NF-e.
        IveloTest::concede(idEstoquista, {100000015, 100000042, 100000045, 100000088});
    }
    return idEstoquista;
}

// The total and the unit value are fixed at 10 whatever the lines hold, so this suits tests that
// look at quantities and not at amounts. An idNota or idVenda of 0 is passed on as it is.
int StockTest::gravaMovimento(int idAutor, int idTipo, int idLoja,
                              const QList<std::pair<int, int>>& linhas, int idNota, int idVenda) {
    movimentos::Movimento m;
    m.idVenda = idVenda;
    m.idNota = idNota;
    m.idLoja = idLoja;
    m.descricao = QStringLiteral("Movimento de teste");
    m.idTipo = idTipo;
    m.valor = Currency::fromInt(10);
    for (const auto& [produto, qt] : linhas)
        m.linhas << movimentos::Linha{produto, qt, ValorUnitario::fromInt(10)};
    return static_cast<int>(movimentos::Grava(conn(), idAutor, m).idMovimento);
}

int StockTest::contaLinhas(const QString& tabela) {
    // Table names here are the tests' own constants.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
}
