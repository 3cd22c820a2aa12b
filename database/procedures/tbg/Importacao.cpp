// The procedures the imports of the old system's reports call: customers,
// duplicatas of the old receivables, products and shop stock. Each refuses
// what it cannot write with @Retorno -1 (and a reason where the caller shows
// one) or an error, never half a row.
#include "ParametrosPessoa.h"
#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/fin/Recebiveis.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

[[noreturn]] void recusaImportacao(const QString& mensagem) { throw db::DbError(db::ErrorKind::Constraint, mensagem); }

qint64 novaChave(ProcContext& c, const QString& sql, std::initializer_list<std::pair<QString, QVariant>> v) {
    return c.exec(sql, v).cell(0, 0).toLongLong();
}

// ------------------------------------------------------------ customers

// The street of the address by names (state, city, district, street), found
// or created by the street lookup's own procedure; Null when the address is
// incomplete or its state unknown.
QVariant logradouroPorNomes(ProcContext& c) {
    if (texto(c, QStringLiteral("@dsLogradouro")).isEmpty() || texto(c, QStringLiteral("@nmCidade")).isEmpty() ||
        texto(c, QStringLiteral("@sgEstado")).isEmpty())
        return {};
    db::StoredProc sp(&c.conn, QStringLiteral("SPItbgLogradouroAPi"));
    sp.ParamByName(QStringLiteral("@idLogradouro")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@nmLogradouro")).Value = texto(c, QStringLiteral("@dsLogradouro"));
    QString cep = texto(c, QStringLiteral("@cdCEP"));
    cep.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    sp.ParamByName(QStringLiteral("@cdCEP")).Value = cep.isEmpty() ? QVariant() : QVariant(cep);
    sp.ParamByName(QStringLiteral("@sgEstado")).Value = texto(c, QStringLiteral("@sgEstado"));
    sp.ParamByName(QStringLiteral("@nmCidade")).Value = texto(c, QStringLiteral("@nmCidade"));
    sp.ParamByName(QStringLiteral("@nmBairro")).Value = texto(c, QStringLiteral("@nmBairro"));
    sp.ParamByName(QStringLiteral("@dsComplemento")).Value = QVariant();
    sp.ExecProc();
    const qint64 id = sp.Chave();
    return id > 0 ? QVariant(id) : QVariant();
}

// The person this customer already is: by the old system's code, else by its
// document. A code held by a person with another name and document is
// refused rather than overwritten.
qint64 pessoaExistente(ProcContext& c, bool fisica, const QVariant& codigo, const QString& nome, const QString& documento) {
    const QString subtipo = fisica ? QStringLiteral("tbgPessoaFisica S ON S.idPessoa = P.idPessoa AND S.cdCPF")
                                   : QStringLiteral("tbgPessoaJuridica S ON S.idPessoa = P.idPessoa AND S.cdCNPJ");
    if (!codigo.isNull()) {
        const db::ResultSet r = c.exec(QStringLiteral("SELECT P.idPessoa, P.nmPessoa, P.flPessoaFisica, "
                                                      "(SELECT cdCPF FROM tbgPessoaFisica F WHERE F.idPessoa = P.idPessoa), "
                                                      "(SELECT nmRazaoSocial FROM tbgPessoaJuridica J WHERE J.idPessoa = P.idPessoa), "
                                                      "(SELECT cdCNPJ FROM tbgPessoaJuridica J WHERE J.idPessoa = P.idPessoa) "
                                                      "FROM tbgPessoa P WHERE P.cdPessoa = :cd") +
                                           c.dialect().forUpdate(),
                                       {{QStringLiteral("cd"), codigo}});
        if (r.rowCount() == 0) return 0;
        const bool mesmoTipo = (r.cell(0, 2).toInt() != 0) == fisica;
        const QString doc = (fisica ? r.cell(0, 3) : r.cell(0, 5)).toString();
        const bool mesmaPessoa = mesmoTipo && (r.cell(0, 1).toString().trimmed() == nome || r.cell(0, 4).toString().trimmed() == nome ||
                                               (!documento.isEmpty() && doc == documento));
        if (!mesmaPessoa)
            recusaImportacao(QStringLiteral("O código %1 já pertence a outra pessoa (%2).").arg(codigo.toString(), r.cell(0, 1).toString()));
        return r.cell(0, 0).toLongLong();
    }
    if (documento.isEmpty()) return 0;
    const QVariant id = c.scalar(QStringLiteral("SELECT MIN(P.idPessoa) FROM tbgPessoa P JOIN ") + subtipo + QStringLiteral(" = :doc"),
                                 {{QStringLiteral("doc"), documento}});
    return id.isNull() ? 0 : id.toLongLong();
}

void registraClientes() {
    // One customer of the old system's report. Running the same customer
    // again updates the person it became, so an interrupted import can be
    // run again from the start.
    db::ProcRegistry::add(QStringLiteral("SPItbgClliente_IMPORTACAO2"),
        {QStringLiteral("@idPessoa"), QStringLiteral("@cdPessoa"), QStringLiteral("@nmRazaoSocial"), QStringLiteral("@nmFantasia"),
         QStringLiteral("@Tipo"), QStringLiteral("@cdCPFCNPJ"), QStringLiteral("@cdRG"), QStringLiteral("@flMasculino"),
         QStringLiteral("@Sexo"), QStringLiteral("@cdCEP"), QStringLiteral("@dsLogradouro"), QStringLiteral("@nnEndereco"),
         QStringLiteral("@dsComplemento"), QStringLiteral("@nmBairro"), QStringLiteral("@nmCidade"), QStringLiteral("@sgEstado"),
         QStringLiteral("@cdTelefoneC1"), QStringLiteral("@cdTelefoneC2"), QStringLiteral("@dsChaveImportacao")},
        [](ProcContext& c) {
            // Control characters would reach names, cities and streets made from them.
            for (const char* p : {"@nmRazaoSocial", "@nmFantasia", "@cdRG", "@cdCEP", "@dsLogradouro", "@nnEndereco", "@dsComplemento",
                                  "@nmBairro", "@nmCidade", "@sgEstado", "@cdTelefoneC1", "@cdTelefoneC2"})
                for (QChar ch : c.inText(QString::fromLatin1(p)))
                    if (ch.category() == QChar::Other_Control)
                        recusaImportacao(QStringLiteral("Caractere de controle (código %1) em %2.")
                                             .arg(ch.unicode())
                                             .arg(QString::fromLatin1(p + 1)));
            const QString razao = texto(c, QStringLiteral("@nmRazaoSocial"));
            const QString fantasia = texto(c, QStringLiteral("@nmFantasia"));
            if (razao.isEmpty()) recusaImportacao(QStringLiteral("Cliente sem nome."));
            const bool fisica = texto(c, QStringLiteral("@Tipo")) == QLatin1String("F");
            const QString documento = texto(c, QStringLiteral("@cdCPFCNPJ"));
            const QVariant codigo = chaveOuNula(c, QStringLiteral("@cdPessoa"));
            const QString nome = (fisica || fantasia.isEmpty() ? razao : fantasia).left(200);
            const QVariant logradouro = logradouroPorNomes(c);
            Valores v;
            v(QStringLiteral("nm"), nome)
             (QStringLiteral("pf"), fisica ? 1 : 0)
             (QStringLiteral("c1"), textoOuNulo(c, QStringLiteral("@cdTelefoneC1")))
             (QStringLiteral("c2"), textoOuNulo(c, QStringLiteral("@cdTelefoneC2")))
             (QStringLiteral("log"), logradouro)
             (QStringLiteral("nn"), logradouro.isNull() ? QVariant() : textoOuNulo(c, QStringLiteral("@nnEndereco")))
             (QStringLiteral("compl"), logradouro.isNull() ? QVariant() : textoOuNulo(c, QStringLiteral("@dsComplemento")));
            qint64 id = pessoaExistente(c, fisica, codigo, fisica ? nome : razao, documento);
            // A customer the old system gave neither code nor valid document
            // is known by the line of the file it came from.
            const QString chaveImportacao = texto(c, QStringLiteral("@dsChaveImportacao"));
            if (id == 0 && !chaveImportacao.isEmpty())
                id = c.scalar(QStringLiteral("SELECT K.idRegistro FROM tbgImportacaoChave K JOIN tbgPessoa P ON P.idPessoa = K.idRegistro "
                                             "WHERE K.tpImportacao = 'CLIENTE' AND K.dsChave = :ch"),
                              {{QStringLiteral("ch"), chaveImportacao}})
                         .toLongLong();
            const bool nova = id == 0;
            if (!nova) {
                v(QStringLiteral("id"), id);
                // A customer whose address does not resolve keeps the one it has.
                c.conn.execute(QStringLiteral("UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneC1 = :c1, cdTelefoneC2 = :c2") +
                                   (logradouro.isNull() ? QString()
                                                        : QStringLiteral(", idLogradouro = :log, nnEndereco = :nn, dsComplemento = :compl")) +
                                   QStringLiteral(" WHERE idPessoa = :id"),
                               v.params());
            } else {
                const QVariant cd = codigo.isNull()
                    ? c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdPessoa")))
                    : codigo;
                v(QStringLiteral("cd"), cd);
                id = c.conn.execute(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneC1, "
                                                   "cdTelefoneC2, idLogradouro, nnEndereco, dsComplemento) "
                                                   "VALUES (:cd, :nm, :pf, :c1, :c2, :log, :nn, :compl) RETURNING idPessoa"),
                                    v.params())
                         .cell(0, 0)
                         .toLongLong();
            }
            const QVariant doc = documento.isEmpty() ? QVariant() : QVariant(documento);
            if (fisica) {
                const QVariant masc = c.in(QStringLiteral("@flMasculino"));
                const std::initializer_list<std::pair<QString, QVariant>> f{
                    {QStringLiteral("id"), id}, {QStringLiteral("cpf"), doc},
                    {QStringLiteral("rg"), textoOuNulo(c, QStringLiteral("@cdRG"))},
                    {QStringLiteral("m"), masc.isNull() ? QVariant() : QVariant(masc.toBool() ? 1 : 0)}};
                // A person just created has no natural-person row to update yet.
                if (nova || c.exec(QStringLiteral("UPDATE tbgPessoaFisica SET cdCPF = COALESCE(:cpf, cdCPF), cdRG = :rg, flMasculino = :m "
                                                  "WHERE idPessoa = :id"), f).rowsAffected == 0)
                    c.exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, cdRG, flMasculino) VALUES (:id, :cpf, :rg, :m)"), f);
            } else {
                const std::initializer_list<std::pair<QString, QVariant>> j{
                    {QStringLiteral("id"), id}, {QStringLiteral("cnpj"), doc}, {QStringLiteral("razao"), razao.left(150)}};
                if (nova || c.exec(QStringLiteral("UPDATE tbgPessoaJuridica SET cdCNPJ = COALESCE(:cnpj, cdCNPJ), nmRazaoSocial = :razao "
                                                  "WHERE idPessoa = :id"), j).rowsAffected == 0)
                    c.exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) VALUES (:id, :cnpj, :razao)"), j);
            }
            if (!chaveImportacao.isEmpty())
                c.exec(QStringLiteral("INSERT INTO tbgImportacaoChave (tpImportacao, dsChave, idRegistro, dtRegistro) "
                                      "VALUES ('CLIENTE', :ch, :id, ivelo_now()) ON CONFLICT (tpImportacao, dsChave) DO NOTHING"),
                       {{QStringLiteral("ch"), chaveImportacao}, {QStringLiteral("id"), id}});
            c.out(QStringLiteral("@idPessoa"), id);
            c.setRetorno(id);
        });
}

// ------------------------------------------------------------ receivables

void registraDuplicatas() {
    // A duplicata of the old receivables for the customer whose code the
    // customer import stored. @Retorno 1 and @idDuplicata on success; -1 and
    // the reason in @dsMensagem when the customer is unknown or the code taken.
    db::ProcRegistry::add(QStringLiteral("SPIfinDuplicata_IMPORTACAO"),
        {QStringLiteral("@idDuplicata"), QStringLiteral("@cdDuplicata"), QStringLiteral("@cdPessoa"), QStringLiteral("@idLoja"),
         QStringLiteral("@dsObservacao"), QStringLiteral("@idUsuario"), QStringLiteral("@nmLoginConectado"),
         QStringLiteral("@dtEmissao"), QStringLiteral("@idVendedor"), QStringLiteral("@dsMensagem")},
        [](ProcContext& c) {
            const auto refusa = [&c](const QString& motivo) {
                c.out(QStringLiteral("@idDuplicata"), QVariant());
                c.out(QStringLiteral("@dsMensagem"), motivo);
                c.setRetorno(-1);
            };
            const qint64 codigo = chave(c, QStringLiteral("@cdDuplicata"));
            const QVariant loja = chaveOuNula(c, QStringLiteral("@idLoja"));
            // The customer, the shop and the code asked in one statement: an
            // import writes a duplicata every few lines.
            const db::ResultSet r = c.exec(QStringLiteral("SELECT (SELECT idPessoa FROM tbgPessoa WHERE cdPessoa = :p), "
                                                          "(SELECT 1 FROM tbgLoja WHERE idLoja = :l), "
                                                          "(SELECT 1 FROM finDuplicata WHERE cdDuplicata = :cd)"),
                                           {{QStringLiteral("p"), chave(c, QStringLiteral("@cdPessoa"))},
                                            {QStringLiteral("l"), loja},
                                            {QStringLiteral("cd"), codigo}});
            const QVariant pessoa = r.cell(0, 0);
            if (pessoa.isNull()) return refusa(QStringLiteral("cliente não cadastrado"));
            if (codigo <= 0) return refusa(QStringLiteral("duplicata sem código"));
            if (c.isNull(QStringLiteral("@dtEmissao"))) return refusa(QStringLiteral("duplicata sem data de emissão"));
            if (r.cell(0, 1).isNull()) return refusa(QStringLiteral("loja inválida"));
            if (!r.cell(0, 2).isNull()) return refusa(QStringLiteral("a duplicata %1 já existe").arg(codigo));
            recebiveis::AtuaComo(c, c.inText(QStringLiteral("@nmLoginConectado")));
            const qint64 id = novaChave(
                c,
                QStringLiteral("INSERT INTO finDuplicata (cdDuplicata, dtRegistro, dtEmissao, idPessoa, idLoja, idVendedor, "
                               "dsObservacao, idUsuario) VALUES (:cd, ivelo_now(), :em, :p, :l, :v, :obs, :u) RETURNING idDuplicata"),
                {{QStringLiteral("cd"), codigo},
                 {QStringLiteral("em"), c.in(QStringLiteral("@dtEmissao"))},
                 {QStringLiteral("p"), pessoa},
                 {QStringLiteral("l"), loja},
                 {QStringLiteral("v"), chaveOuNula(c, QStringLiteral("@idVendedor"))},
                 {QStringLiteral("obs"), textoOuNulo(c, QStringLiteral("@dsObservacao"))},
                 {QStringLiteral("u"), chaveOuNula(c, QStringLiteral("@idUsuario"))}});
            c.out(QStringLiteral("@idDuplicata"), id);
            c.out(QStringLiteral("@dsMensagem"), QVariant());
            c.setRetorno(1);
        });
}

// ------------------------------------------------------------ products

// What a product of the list is checked against, asked in one statement (a
// list holds thousands of products): whether its code is taken, the material
// of its name, and the rows of the two fiscal code tables (a few each).
struct ReferenciasProduto {
    bool codigoTomado = false;
    QVariant material;
    QList<std::pair<QVariant, QString>> origens, situacoes; // key, code
};

ReferenciasProduto referenciasProduto(ProcContext& c, const QString& codigo, const QString& material) {
    const db::ResultSet r = c.exec(
        QStringLiteral("SELECT 1 AS tipo, idProduto AS id, NULL AS cd FROM tbgProduto WHERE cdProduto = :cd "
                       "UNION ALL SELECT 2, MIN(idMaterial), NULL FROM tbgMaterial WHERE ") +
            c.dialect().equalsFolded(QStringLiteral("TRIM(nmMaterial)"), QStringLiteral(":n")) +
            QStringLiteral(" UNION ALL SELECT 3, idOrigemMercadoria, cdOrigemMercadoria FROM fisOrigemMercadoria "
                           "UNION ALL SELECT 4, idSituacaoTributaria, cdSituacaoTributaria FROM fisSituacaoTributaria"),
        {{QStringLiteral("cd"), codigo}, {QStringLiteral("n"), material}});
    ReferenciasProduto out;
    for (int i = 0; i < r.rowCount(); ++i) {
        switch (r.cell(i, 0).toInt()) {
        case 1: out.codigoTomado = true; break;
        case 2: out.material = material.isEmpty() ? QVariant() : r.cell(i, 1); break;
        case 3: out.origens.append({r.cell(i, 1), r.cell(i, 2).toString()}); break;
        default: out.situacoes.append({r.cell(i, 1), r.cell(i, 2).toString()});
        }
    }
    return out;
}

// A material by name, created when the catalogue has none of that name.
QVariant materialPorNome(ProcContext& c, const QString& nome, const QVariant& achado) {
    if (nome.isEmpty() || !achado.isNull()) return achado;
    return novaChave(c, QStringLiteral("INSERT INTO tbgMaterial (nmMaterial) VALUES (:n) RETURNING idMaterial"),
                     {{QStringLiteral("n"), nome.left(100)}});
}

// The key of a fiscal code table's row by its code, the code read as a number
// so "0" finds "00"; Null when none.
QVariant fiscalPorCodigo(ProcContext& c, const QList<std::pair<QVariant, QString>>& linhas, const QString& param) {
    if (c.isNull(param) || c.inText(param).trimmed().isEmpty()) return {};
    bool ok = false;
    const int codigo = c.inText(param).trimmed().toInt(&ok);
    if (!ok) recusaImportacao(QStringLiteral("Código fiscal \"%1\" inválido.").arg(c.inText(param).trimmed()));
    for (const auto& [id, cd] : linhas)
        if (cd.trimmed().toInt() == codigo) return id;
    recusaImportacao(QStringLiteral("Código fiscal %1 não cadastrado.").arg(codigo));
}

void registraProdutos() {
    // A product of the old system's list. A code already in the catalogue is
    // refused (-1): the update procedure is the way to change one.
    db::ProcRegistry::add(QStringLiteral("SPItbgProduto_IMPORTACAO"),
        {QStringLiteral("@idProduto"), QStringLiteral("@cdProduto"), QStringLiteral("@dsProduto"), QStringLiteral("@vlVenda"),
         QStringLiteral("@vlCusto"), QStringLiteral("@cdReferencia"), QStringLiteral("@idGrupo"), QStringLiteral("@Material"),
         QStringLiteral("@Origem"), QStringLiteral("@Situacao")},
        [](ProcContext& c) {
            const QString codigo = texto(c, QStringLiteral("@cdProduto"));
            const QString nome = texto(c, QStringLiteral("@dsProduto"));
            c.out(QStringLiteral("@idProduto"), QVariant());
            if (codigo.isEmpty() || codigo.size() > 13 || nome.isEmpty()) recusaImportacao(QStringLiteral("Produto sem código ou sem nome."));
            if (Currency::fromVariant(c.in(QStringLiteral("@vlVenda"))) < Currency() ||
                Currency::fromVariant(c.in(QStringLiteral("@vlCusto"))) < Currency())
                recusaImportacao(QStringLiteral("Preço negativo."));
            const QString material = texto(c, QStringLiteral("@Material"));
            const ReferenciasProduto ref = referenciasProduto(c, codigo, material);
            if (ref.codigoTomado) {
                c.setRetorno(-1);
                return;
            }
            const QVariant idMaterial = materialPorNome(c, material, ref.material);
            const qint64 id = novaChave(
                c,
                QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMaterial, idStatus, vlVenda, "
                               "vlCusto, idOrigemMercadoria, idSituacaoTributaria, flSemContagem) "
                               "VALUES (:cd, :ds, :ref, :g, :m, 1, :vv, :vc, :o, :s, 0) RETURNING idProduto"),
                {{QStringLiteral("cd"), codigo},
                 {QStringLiteral("ds"), nome.left(150)},
                 {QStringLiteral("ref"), texto(c, QStringLiteral("@cdReferencia")).left(100)},
                 {QStringLiteral("g"), chaveOuNula(c, QStringLiteral("@idGrupo"))},
                 {QStringLiteral("m"), idMaterial},
                 {QStringLiteral("vv"), Currency::fromVariant(c.in(QStringLiteral("@vlVenda"))).toVariant()},
                 {QStringLiteral("vc"), Currency::fromVariant(c.in(QStringLiteral("@vlCusto"))).toVariant()},
                 {QStringLiteral("o"), fiscalPorCodigo(c, ref.origens, QStringLiteral("@Origem"))},
                 {QStringLiteral("s"), fiscalPorCodigo(c, ref.situacoes, QStringLiteral("@Situacao"))}});
            c.out(QStringLiteral("@idProduto"), id);
            c.setRetorno(id);
        });

    // The reference of a product found by its code; -1 when no product has it.
    db::ProcRegistry::add(QStringLiteral("SPUtbgProduto_IMPORTACAO"),
        {QStringLiteral("@idProduto"), QStringLiteral("@cdProduto"), QStringLiteral("@cdReferencia")},
        [](ProcContext& c) {
            const QVariant id = c.scalar(QStringLiteral("SELECT idProduto FROM tbgProduto WHERE cdProduto = :cd"),
                                         {{QStringLiteral("cd"), texto(c, QStringLiteral("@cdProduto"))}});
            c.out(QStringLiteral("@idProduto"), id);
            if (id.isNull()) {
                c.setRetorno(-1);
                return;
            }
            c.exec(QStringLiteral("UPDATE tbgProduto SET cdReferencia = :ref WHERE idProduto = :id"),
                   {{QStringLiteral("ref"), texto(c, QStringLiteral("@cdReferencia")).left(100)}, {QStringLiteral("id"), id}});
            c.setRetorno(id);
        });
}

// ------------------------------------------------------------ shop stock

const QString DescricaoAcertoImportacao = QStringLiteral("Acerto de estoque físico via importação de CSV");

QVariant produtoPorCodigo(ProcContext& c, const QString& codigo) {
    return c.scalar(QStringLiteral("SELECT idProduto FROM tbgProduto WHERE cdProduto = :cd"), {{QStringLiteral("cd"), codigo.trimmed()}});
}

void registraEstoque() {
    // Sets (or with @flIncrementaEstoqueAtual adds to) a product's stock in a
    // shop, creating the shop's row when it has none. The change is a line of
    // an adjustment movement, so the fiscal inventory and the movement
    // reports see it: the first line of a run writes the movement and returns
    // it in @idMovimento, the caller sends it back for the next lines. A
    // quantity below 0 or past what a shop can hold is refused by name.
    // -1: unknown product.
    db::ProcRegistry::add(QStringLiteral("SPUestProdutoLoja_IMPORTACAO2"),
        {QStringLiteral("@cdProduto"), QStringLiteral("@idLoja"), QStringLiteral("@qtAtual"), QStringLiteral("@flIncrementaEstoqueAtual"),
         QStringLiteral("@idMovimento"), QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            const QVariant produto = produtoPorCodigo(c, c.inText(QStringLiteral("@cdProduto")));
            const QVariant loja = chaveOuNula(c, QStringLiteral("@idLoja"));
            if (produto.isNull() || loja.isNull()) {
                c.setRetorno(-1);
                return;
            }
            const QVariant informado = c.in(QStringLiteral("@qtAtual"));
            bool inteiro = false;
            const qint64 qt = informado.toString().trimmed().toLongLong(&inteiro);
            if (!inteiro) recusaImportacao(QStringLiteral("Quantidade \"%1\" inválida.").arg(informado.toString()));
            if (qt < 0) recusaImportacao(QStringLiteral("Quantidade negativa (%1) não é aceita.").arg(qt));
            const bool incrementa = flag(c, QStringLiteral("@flIncrementaEstoqueAtual"));
            const qint64 novo = incrementa ? estoque::quantidadeTravada(c, produto, loja) + qt : qt;
            if (qt > estoque::QuantidadeMaxima || novo > estoque::QuantidadeMaxima)
                recusaImportacao(QStringLiteral("Quantidade %1 acima do máximo aceito (%2).").arg(novo).arg(estoque::QuantidadeMaxima));
            const QVariant movimento =
                estoque::ajustaEstoque(c, loja, chaveOuNula(c, QStringLiteral("@idUsuario")), DescricaoAcertoImportacao, {{produto, novo}},
                                       chaveOuNula(c, QStringLiteral("@idMovimento")));
            c.out(QStringLiteral("@idMovimento"), movimento);
            c.setRetorno(estoque::somaEstoque(c, produto, loja, 0));
        });

    // The header of a stock movement (no date: the server's clock).
    db::ProcRegistry::add(QStringLiteral("SPIestMovimento2"),
        {QStringLiteral("@idMovimento"), QStringLiteral("@dsMovimento"), QStringLiteral("@idCFOP"), QStringLiteral("@idTipoMovimento"),
         QStringLiteral("@idLoja"), QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            db::StoredProc sp(&c.conn, QStringLiteral("SPIestMovimento6"));
            for (const char* p : {"@dsMovimento", "@idCFOP", "@idTipoMovimento", "@idLoja", "@idUsuario"})
                sp.ParamByName(QString::fromLatin1(p)).Value = c.in(QString::fromLatin1(p));
            sp.ParamByName(QStringLiteral("@idMovimento")).Value = QVariant();
            sp.ExecProc();
            c.out(QStringLiteral("@idMovimento"), sp.ParamByName(QStringLiteral("@idMovimento")).Value);
            c.setRetorno(sp.Retorno());
        });

    // One line of a movement by product code (or reference when no code is
    // sent); an unknown product is an error, so the caller's movement rolls back.
    db::ProcRegistry::add(QStringLiteral("SPIestMovimentoProduto2"),
        {QStringLiteral("@idMovimentoProduto"), QStringLiteral("@idMovimento"), QStringLiteral("@qtProduto"),
         QStringLiteral("@cdReferencia"), QStringLiteral("@cdProduto"), QStringLiteral("@flZeraLente")},
        [](ProcContext& c) {
            const QString codigo = texto(c, QStringLiteral("@cdProduto"));
            const QVariant produto = !codigo.isEmpty()
                ? produtoPorCodigo(c, codigo)
                : c.scalar(QStringLiteral("SELECT MIN(idProduto) FROM tbgProduto WHERE cdReferencia = :r"),
                           {{QStringLiteral("r"), texto(c, QStringLiteral("@cdReferencia"))}});
            if (produto.isNull())
                recusaImportacao(QStringLiteral("Produto %1 não cadastrado.").arg(codigo.isEmpty() ? texto(c, QStringLiteral("@cdReferencia")) : codigo));
            const qint64 qt = c.inInt(QStringLiteral("@qtProduto"));
            if (qt < 0 || qt > estoque::QuantidadeMaxima)
                recusaImportacao(QStringLiteral("Quantidade %1 fora do aceito (0 a %2).").arg(qt).arg(estoque::QuantidadeMaxima));
            db::StoredProc sp(&c.conn, QStringLiteral("SPIestMovimentoProduto"));
            sp.ParamByName(QStringLiteral("@idMovimentoProduto")).Value = QVariant();
            sp.ParamByName(QStringLiteral("@idMovimento")).Value = c.in(QStringLiteral("@idMovimento"));
            sp.ParamByName(QStringLiteral("@idProduto")).Value = produto;
            sp.ParamByName(QStringLiteral("@qtProduto")).Value = qt;
            sp.ExecProc();
            c.out(QStringLiteral("@idMovimentoProduto"), sp.ParamByName(QStringLiteral("@idMovimentoProduto")).Value);
            c.setRetorno(sp.Retorno());
        });
}

void registraChaves() {
    // Records that an import brought in what @dsChave names (a file's digest,
    // or a file's digest and line) under @tpImportacao, with the record it
    // became (@idRegistro). Known already: @Retorno -1, with the record and
    // when it came in (@dtRegistro), and nothing changes.
    db::ProcRegistry::add(QStringLiteral("SPItbgImportacaoChave"),
        {QStringLiteral("@tpImportacao"), QStringLiteral("@dsChave"), QStringLiteral("@idRegistro"), QStringLiteral("@idUsuario"),
         QStringLiteral("@dtRegistro")},
        [](ProcContext& c) {
            const std::initializer_list<std::pair<QString, QVariant>> chaveImportacao{
                {QStringLiteral("tp"), texto(c, QStringLiteral("@tpImportacao"))}, {QStringLiteral("ch"), texto(c, QStringLiteral("@dsChave"))}};
            if (texto(c, QStringLiteral("@tpImportacao")).isEmpty() || texto(c, QStringLiteral("@dsChave")).isEmpty())
                recusaImportacao(QStringLiteral("Chave de importação vazia."));
            const db::ResultSet r = c.exec(QStringLiteral("INSERT INTO tbgImportacaoChave (tpImportacao, dsChave, idRegistro, dtRegistro, "
                                                          "idUsuario) VALUES (:tp, :ch, :reg, ivelo_now(), :u) "
                                                          "ON CONFLICT (tpImportacao, dsChave) DO NOTHING RETURNING idImportacaoChave"),
                                           {{QStringLiteral("tp"), texto(c, QStringLiteral("@tpImportacao"))},
                                            {QStringLiteral("ch"), texto(c, QStringLiteral("@dsChave"))},
                                            {QStringLiteral("reg"), chaveOuNula(c, QStringLiteral("@idRegistro"))},
                                            {QStringLiteral("u"), chaveOuNula(c, QStringLiteral("@idUsuario"))}});
            if (r.rowCount() == 1) {
                c.out(QStringLiteral("@dtRegistro"), QVariant());
                c.setRetorno(r.cell(0, 0));
                return;
            }
            const db::ResultSet antes = c.exec(QStringLiteral("SELECT idRegistro, dtRegistro FROM tbgImportacaoChave "
                                                              "WHERE tpImportacao = :tp AND dsChave = :ch"),
                                               chaveImportacao);
            c.out(QStringLiteral("@idRegistro"), antes.cell(0, 0));
            c.out(QStringLiteral("@dtRegistro"), antes.cell(0, 1));
            c.setRetorno(-1);
        });
}

} // namespace

void registerImportacao() {
    registraChaves();
    registraClientes();
    registraDuplicatas();
    registraProdutos();
    registraEstoque();
}

} // namespace database
