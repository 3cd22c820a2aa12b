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

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idPessoa = u"@idPessoa"_s;
const QString cdPessoa = u"@cdPessoa"_s;
const QString nmRazaoSocial = u"@nmRazaoSocial"_s;
const QString nmFantasia = u"@nmFantasia"_s;
const QString Tipo = u"@Tipo"_s;
const QString cdCPFCNPJ = u"@cdCPFCNPJ"_s;
const QString cdRG = u"@cdRG"_s;
const QString flMasculino = u"@flMasculino"_s;
const QString Sexo = u"@Sexo"_s;
const QString cdCEP = u"@cdCEP"_s;
const QString dsLogradouro = u"@dsLogradouro"_s;
const QString nnEndereco = u"@nnEndereco"_s;
const QString dsComplemento = u"@dsComplemento"_s;
const QString nmBairro = u"@nmBairro"_s;
const QString nmCidade = u"@nmCidade"_s;
const QString sgEstado = u"@sgEstado"_s;
const QString cdTelefoneC1 = u"@cdTelefoneC1"_s;
const QString cdTelefoneC2 = u"@cdTelefoneC2"_s;
const QString dsChaveImportacao = u"@dsChaveImportacao"_s;
const QString idLogradouro = u"@idLogradouro"_s;
const QString nmLogradouro = u"@nmLogradouro"_s;

const QString idDuplicata = u"@idDuplicata"_s;
const QString cdDuplicata = u"@cdDuplicata"_s;
const QString idLoja = u"@idLoja"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString nmLoginConectado = u"@nmLoginConectado"_s;
const QString dtEmissao = u"@dtEmissao"_s;
const QString idVendedor = u"@idVendedor"_s;
const QString dsMensagem = u"@dsMensagem"_s;

const QString idProduto = u"@idProduto"_s;
const QString cdProduto = u"@cdProduto"_s;
const QString dsProduto = u"@dsProduto"_s;
const QString vlVenda = u"@vlVenda"_s;
const QString vlCusto = u"@vlCusto"_s;
const QString cdReferencia = u"@cdReferencia"_s;
const QString idGrupo = u"@idGrupo"_s;
const QString Material = u"@Material"_s;
const QString Origem = u"@Origem"_s;
const QString Situacao = u"@Situacao"_s;

const QString qtAtual = u"@qtAtual"_s;
const QString flIncrementaEstoqueAtual = u"@flIncrementaEstoqueAtual"_s;
const QString idMovimento = u"@idMovimento"_s;
const QString dsMovimento = u"@dsMovimento"_s;
const QString idCFOP = u"@idCFOP"_s;
const QString idTipoMovimento = u"@idTipoMovimento"_s;
const QString idMovimentoProduto = u"@idMovimentoProduto"_s;
const QString qtProduto = u"@qtProduto"_s;
const QString flZeraLente = u"@flZeraLente"_s;

const QString tpImportacao = u"@tpImportacao"_s;
const QString dsChave = u"@dsChave"_s;
const QString idRegistro = u"@idRegistro"_s;
const QString dtRegistro = u"@dtRegistro"_s;

[[noreturn]] void recusaImportacao(const QString& mensagem) {
    throw db::DbError(db::ErrorKind::Constraint, mensagem);
}

qint64 novaChave(ProcContext& c, const QString& sql,
                 std::initializer_list<std::pair<QString, QVariant>> v) {
    return c.exec(sql, v).cell(0, 0).toLongLong();
}

// ------------------------------------------------------------ customers

// The street of the address by names (state, city, district, street), found
// or created by the street lookup's own procedure; Null when the address is
// incomplete or its state unknown.
QVariant logradouroPorNomes(ProcContext& c) {
    if (texto(c, dsLogradouro).isEmpty() || texto(c, nmCidade).isEmpty() ||
        texto(c, sgEstado).isEmpty())
        return {};
    db::StoredProc sp(&c.conn, u"SPItbgLogradouroAPi"_s);
    sp.ParamByName(idLogradouro).Value = QVariant();
    sp.ParamByName(nmLogradouro).Value = texto(c, dsLogradouro);
    QString cep = texto(c, cdCEP);
    cep.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    sp.ParamByName(cdCEP).Value = cep.isEmpty() ? QVariant() : QVariant(cep);
    sp.ParamByName(sgEstado).Value = texto(c, sgEstado);
    sp.ParamByName(nmCidade).Value = texto(c, nmCidade);
    sp.ParamByName(nmBairro).Value = texto(c, nmBairro);
    sp.ParamByName(dsComplemento).Value = QVariant();
    sp.ExecProc();
    const qint64 id = sp.Chave();
    return id > 0 ? QVariant(id) : QVariant();
}

const QString sqlPessoaDoCodigo =
        u"SELECT P.idPessoa, P.nmPessoa, P.flPessoaFisica, "
        "(SELECT cdCPF FROM tbgPessoaFisica F WHERE F.idPessoa = P.idPessoa), "
        "(SELECT nmRazaoSocial FROM tbgPessoaJuridica J WHERE J.idPessoa = P.idPessoa), "
        "(SELECT cdCNPJ FROM tbgPessoaJuridica J WHERE J.idPessoa = P.idPessoa) "
        "FROM tbgPessoa P WHERE P.cdPessoa = :cd"_s;
const QString sqlPessoaFisicaDoDocumento = u"SELECT MIN(P.idPessoa) FROM tbgPessoa P JOIN "
                                           u"tbgPessoaFisica S ON S.idPessoa = P.idPessoa "
                                           "AND S.cdCPF = :doc"_s;
const QString sqlPessoaJuridicaDoDocumento = u"SELECT MIN(P.idPessoa) FROM tbgPessoa P JOIN "
                                             u"tbgPessoaJuridica S ON S.idPessoa = P.idPessoa "
                                             "AND S.cdCNPJ = :doc"_s;

// The person this customer already is: by the old system's code, else by its
// document. A code held by a person with another name and document is
// refused rather than overwritten.
qint64 pessoaExistente(ProcContext& c, bool fisica, const QVariant& codigo, const QString& nome,
                       const QString& documento) {
    if (!codigo.isNull()) {
        const db::ResultSet r =
                c.exec(sqlPessoaDoCodigo + c.dialect().forUpdate(), {{u"cd"_s, codigo}});
        if (r.rowCount() == 0) return 0;
        const bool mesmoTipo = (r.cell(0, 2).toInt() != 0) == fisica;
        const QString doc = (fisica ? r.cell(0, 3) : r.cell(0, 5)).toString();
        const bool mesmaPessoa = mesmoTipo && (r.cell(0, 1).toString().trimmed() == nome ||
                                               r.cell(0, 4).toString().trimmed() == nome ||
                                               (!documento.isEmpty() && doc == documento));
        if (!mesmaPessoa)
            recusaImportacao(u"O código %1 já pertence a outra pessoa (%2)."_s.arg(
                    codigo.toString(), r.cell(0, 1).toString()));
        return r.cell(0, 0).toLongLong();
    }
    if (documento.isEmpty()) return 0;
    const QVariant id = c.scalar(fisica ? sqlPessoaFisicaDoDocumento : sqlPessoaJuridicaDoDocumento,
                                 {{u"doc"_s, documento}});
    return id.isNull() ? 0 : id.toLongLong();
}

// Control characters would reach names, cities and streets made from them.
void recusaCaracteresDeControle(const ProcContext& c) {
    for (const QString& p :
         {nmRazaoSocial, nmFantasia, cdRG, cdCEP, dsLogradouro, nnEndereco, dsComplemento, nmBairro,
          nmCidade, sgEstado, cdTelefoneC1, cdTelefoneC2})
        for (QChar ch : c.inText(p))
            if (ch.category() == QChar::Other_Control)
                recusaImportacao(u"Caractere de controle (código %1) em %2."_s.arg(ch.unicode())
                                         .arg(p.mid(1)));
}

const QString sqlPessoaDaChave = u"SELECT K.idRegistro FROM tbgImportacaoChave K JOIN tbgPessoa P "
                                 u"ON P.idPessoa = K.idRegistro "
                                 "WHERE K.tpImportacao = 'CLIENTE' AND K.dsChave = :ch"_s;
const QString sqlAlteraPessoa = u"UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneC1 = :c1, "
                                "cdTelefoneC2 = :c2%1 WHERE idPessoa = :id"_s;
const QString sqlAlteraEnderecoDaPessoa =
        u", idLogradouro = :log, nnEndereco = :nn, dsComplemento = :compl"_s;
const QString sqlProximoCodigo = u"SELECT %1"_s;
const QString sqlInserePessoa =
        u"INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneC1, "
        "cdTelefoneC2, idLogradouro, nnEndereco, dsComplemento) "
        "VALUES (:cd, :nm, :pf, :c1, :c2, :log, :nn, :compl) RETURNING idPessoa"_s;
const QString sqlAlteraPessoaFisica =
        u"UPDATE tbgPessoaFisica SET cdCPF = COALESCE(:cpf, cdCPF), cdRG = :rg, flMasculino = :m "
        "WHERE idPessoa = :id"_s;
const QString sqlInserePessoaFisica =
        u"INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, cdRG, flMasculino) VALUES (:id, :cpf, :rg, :m)"_s;
const QString sqlAlteraPessoaJuridica =
        u"UPDATE tbgPessoaJuridica SET cdCNPJ = COALESCE(:cnpj, cdCNPJ), nmRazaoSocial = :razao "
        "WHERE idPessoa = :id"_s;
const QString sqlInserePessoaJuridica =
        u"INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) VALUES (:id, :cnpj, :razao)"_s;
const QString sqlGuardaChaveDoCliente =
        u"INSERT INTO tbgImportacaoChave (tpImportacao, dsChave, idRegistro, dtRegistro) "
        "VALUES ('CLIENTE', :ch, :id, ivelo_now()) ON CONFLICT (tpImportacao, dsChave) DO NOTHING"_s;

// The natural or legal person's row of the customer; a person just created
// has none to update yet.
void gravaSubtipo(ProcContext& c, qint64 id, bool nova, bool fisica, const QString& razao,
                  const QString& documento) {
    const QVariant doc = documento.isEmpty() ? QVariant() : QVariant(documento);
    if (fisica) {
        const QVariant masc = c.in(flMasculino);
        const std::initializer_list<std::pair<QString, QVariant>> f{
                {u"id"_s, id},
                {u"cpf"_s, doc},
                {u"rg"_s, textoOuNulo(c, cdRG)},
                {u"m"_s, masc.isNull() ? QVariant() : QVariant(masc.toBool() ? 1 : 0)}};
        if (nova || c.exec(sqlAlteraPessoaFisica, f).rowsAffected == 0)
            c.exec(sqlInserePessoaFisica, f);
    } else {
        const std::initializer_list<std::pair<QString, QVariant>> j{
                {u"id"_s, id}, {u"cnpj"_s, doc}, {u"razao"_s, razao.left(150)}};
        if (nova || c.exec(sqlAlteraPessoaJuridica, j).rowsAffected == 0)
            c.exec(sqlInserePessoaJuridica, j);
    }
}

// One customer of the old system's report. Running the same customer
// again updates the person it became, so an interrupted import can be
// run again from the start.
void SPItbgClliente_IMPORTACAO2(ProcContext& c) {
    recusaCaracteresDeControle(c);
    const QString razao = texto(c, nmRazaoSocial);
    const QString fantasia = texto(c, nmFantasia);
    if (razao.isEmpty()) recusaImportacao(u"Cliente sem nome."_s);
    const bool fisica = texto(c, Tipo) == QLatin1String("F");
    const QString documento = texto(c, cdCPFCNPJ);
    const QVariant codigo = chaveOuNula(c, cdPessoa);
    const QString nome = (fisica || fantasia.isEmpty() ? razao : fantasia).left(200);
    const QVariant logradouro = logradouroPorNomes(c);
    const db::Params v{
            {u"nm"_s, nome},
            {u"pf"_s, fisica ? 1 : 0},
            {u"c1"_s, textoOuNulo(c, cdTelefoneC1)},
            {u"c2"_s, textoOuNulo(c, cdTelefoneC2)},
            {u"log"_s, logradouro},
            {u"nn"_s, logradouro.isNull() ? QVariant() : textoOuNulo(c, nnEndereco)},
            {u"compl"_s, logradouro.isNull() ? QVariant() : textoOuNulo(c, dsComplemento)}};
    qint64 id = pessoaExistente(c, fisica, codigo, fisica ? nome : razao, documento);
    // A customer the old system gave neither code nor valid document
    // is known by the line of the file it came from.
    const QString chaveImportacao = texto(c, dsChaveImportacao);
    if (id == 0 && !chaveImportacao.isEmpty())
        id = c.scalar(sqlPessoaDaChave, {{u"ch"_s, chaveImportacao}}).toLongLong();
    const bool nova = id == 0;
    if (!nova) {
        // A customer whose address does not resolve keeps the one it has.
        c.exec(sqlAlteraPessoa.arg(logradouro.isNull() ? QString() : sqlAlteraEnderecoDaPessoa), v,
               {{u"id"_s, id}});
    } else {
        const QVariant cd =
                codigo.isNull()
                        ? c.scalar(sqlProximoCodigo.arg(c.dialect().nextValue(u"SQ_cdPessoa"_s)))
                        : codigo;
        id = c.exec(sqlInserePessoa, v, {{u"cd"_s, cd}}).cell(0, 0).toLongLong();
    }
    gravaSubtipo(c, id, nova, fisica, razao, documento);
    if (!chaveImportacao.isEmpty())
        c.exec(sqlGuardaChaveDoCliente, {{u"ch"_s, chaveImportacao}, {u"id"_s, id}});
    c.out(idPessoa, id);
    c.setRetorno(id);
}

// ------------------------------------------------------------ receivables

// The customer, the shop and the code asked in one statement: an
// import writes a duplicata every few lines.
const QString sqlReferenciasDaDuplicata =
        u"SELECT (SELECT idPessoa FROM tbgPessoa WHERE cdPessoa = :p), "
        "(SELECT 1 FROM tbgLoja WHERE idLoja = :l), "
        "(SELECT 1 FROM finDuplicata WHERE cdDuplicata = :cd)"_s;
const QString sqlInsereDuplicata =
        u"INSERT INTO finDuplicata (cdDuplicata, dtRegistro, dtEmissao, idPessoa, idLoja, "
        u"idVendedor, "
        "dsObservacao, idUsuario) VALUES (:cd, ivelo_now(), :em, :p, :l, :v, :obs, :u) RETURNING idDuplicata"_s;

// A duplicata of the old receivables for the customer whose code the
// customer import stored. @Retorno 1 and @idDuplicata on success; -1 and
// the reason in @dsMensagem when the customer is unknown or the code taken.
void SPIfinDuplicata_IMPORTACAO(ProcContext& c) {
    const auto refusa = [&c](const QString& motivo) {
        c.out(idDuplicata, QVariant());
        c.out(dsMensagem, motivo);
        c.setRetorno(-1);
    };
    const qint64 codigo = chave(c, cdDuplicata);
    const QVariant loja = chaveOuNula(c, idLoja);
    const db::ResultSet r =
            c.exec(sqlReferenciasDaDuplicata,
                   {{u"p"_s, chave(c, cdPessoa)}, {u"l"_s, loja}, {u"cd"_s, codigo}});
    const QVariant pessoa = r.cell(0, 0);
    if (pessoa.isNull()) return refusa(u"cliente não cadastrado"_s);
    if (codigo <= 0) return refusa(u"duplicata sem código"_s);
    if (c.isNull(dtEmissao)) return refusa(u"duplicata sem data de emissão"_s);
    if (r.cell(0, 1).isNull()) return refusa(u"loja inválida"_s);
    if (!r.cell(0, 2).isNull()) return refusa(u"a duplicata %1 já existe"_s.arg(codigo));
    recebiveis::AtuaComo(c, c.inText(nmLoginConectado));
    const qint64 id = novaChave(c, sqlInsereDuplicata,
                                {{u"cd"_s, codigo},
                                 {u"em"_s, c.in(dtEmissao)},
                                 {u"p"_s, pessoa},
                                 {u"l"_s, loja},
                                 {u"v"_s, chaveOuNula(c, idVendedor)},
                                 {u"obs"_s, textoOuNulo(c, dsObservacao)},
                                 {u"u"_s, chaveOuNula(c, idUsuario)}});
    c.out(idDuplicata, id);
    c.out(dsMensagem, QVariant());
    c.setRetorno(1);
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

const QString sqlReferenciasDoProduto =
        u"SELECT 1 AS tipo, idProduto AS id, NULL AS cd FROM tbgProduto WHERE cdProduto = :cd "
        "UNION ALL SELECT 2, MIN(idMaterial), NULL FROM tbgMaterial WHERE %1"
        " UNION ALL SELECT 3, idOrigemMercadoria, cdOrigemMercadoria FROM fisOrigemMercadoria "
        "UNION ALL SELECT 4, idSituacaoTributaria, cdSituacaoTributaria FROM fisSituacaoTributaria"_s;

ReferenciasProduto referenciasProduto(ProcContext& c, const QString& codigo,
                                      const QString& material) {
    const db::ResultSet r = c.exec(
            sqlReferenciasDoProduto.arg(c.dialect().equalsFolded(u"TRIM(nmMaterial)"_s, u":n"_s)),
            {{u"cd"_s, codigo}, {u"n"_s, material}});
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

const QString sqlInsereMaterial =
        u"INSERT INTO tbgMaterial (nmMaterial) VALUES (:n) RETURNING idMaterial"_s;

// A material by name, created when the catalogue has none of that name.
QVariant materialPorNome(ProcContext& c, const QString& nome, const QVariant& achado) {
    if (nome.isEmpty() || !achado.isNull()) return achado;
    return novaChave(c, sqlInsereMaterial, {{u"n"_s, nome.left(100)}});
}

// The key of a fiscal code table's row by its code, the code read as a number
// so "0" finds "00"; Null when none.
QVariant fiscalPorCodigo(ProcContext& c, const QList<std::pair<QVariant, QString>>& linhas,
                         const QString& param) {
    if (c.isNull(param) || c.inText(param).trimmed().isEmpty()) return {};
    bool ok = false;
    const int codigo = c.inText(param).trimmed().toInt(&ok);
    if (!ok) recusaImportacao(u"Código fiscal \"%1\" inválido."_s.arg(c.inText(param).trimmed()));
    for (const auto& [id, cd] : linhas)
        if (cd.trimmed().toInt() == codigo) return id;
    recusaImportacao(u"Código fiscal %1 não cadastrado."_s.arg(codigo));
}

const QString sqlInsereProduto =
        u"INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMaterial, "
        u"idStatus, "
        "vlVenda, vlCusto, idOrigemMercadoria, idSituacaoTributaria, flSemContagem) "
        "VALUES (:cd, :ds, :ref, :g, :m, 1, :vv, :vc, :o, :s, 0) RETURNING idProduto"_s;

// A product of the old system's list. A code already in the catalogue is
// refused (-1): the update procedure is the way to change one.
void SPItbgProduto_IMPORTACAO(ProcContext& c) {
    const QString codigo = texto(c, cdProduto);
    const QString nome = texto(c, dsProduto);
    c.out(idProduto, QVariant());
    if (codigo.isEmpty() || codigo.size() > 13 || nome.isEmpty())
        recusaImportacao(u"Produto sem código ou sem nome."_s);
    if (Currency::fromVariant(c.in(vlVenda)) < Currency() ||
        Currency::fromVariant(c.in(vlCusto)) < Currency())
        recusaImportacao(u"Preço negativo."_s);
    const QString material = texto(c, Material);
    const ReferenciasProduto ref = referenciasProduto(c, codigo, material);
    if (ref.codigoTomado) {
        c.setRetorno(-1);
        return;
    }
    const QVariant idMaterial = materialPorNome(c, material, ref.material);
    const qint64 id = novaChave(c, sqlInsereProduto,
                                {{u"cd"_s, codigo},
                                 {u"ds"_s, nome.left(150)},
                                 {u"ref"_s, texto(c, cdReferencia).left(100)},
                                 {u"g"_s, chaveOuNula(c, idGrupo)},
                                 {u"m"_s, idMaterial},
                                 {u"vv"_s, Currency::fromVariant(c.in(vlVenda)).toVariant()},
                                 {u"vc"_s, Currency::fromVariant(c.in(vlCusto)).toVariant()},
                                 {u"o"_s, fiscalPorCodigo(c, ref.origens, Origem)},
                                 {u"s"_s, fiscalPorCodigo(c, ref.situacoes, Situacao)}});
    c.out(idProduto, id);
    c.setRetorno(id);
}

const QString sqlProdutoDoCodigo = u"SELECT idProduto FROM tbgProduto WHERE cdProduto = :cd"_s;
const QString sqlAlteraReferencia =
        u"UPDATE tbgProduto SET cdReferencia = :ref WHERE idProduto = :id"_s;

// The reference of a product found by its code; -1 when no product has it.
void SPUtbgProduto_IMPORTACAO(ProcContext& c) {
    const QVariant id = c.scalar(sqlProdutoDoCodigo, {{u"cd"_s, texto(c, cdProduto)}});
    c.out(idProduto, id);
    if (id.isNull()) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlAlteraReferencia, {{u"ref"_s, texto(c, cdReferencia).left(100)}, {u"id"_s, id}});
    c.setRetorno(id);
}

// ------------------------------------------------------------ shop stock

const QString DescricaoAcertoImportacao = u"Acerto de estoque físico via importação de CSV"_s;

QVariant produtoPorCodigo(ProcContext& c, const QString& codigo) {
    return c.scalar(sqlProdutoDoCodigo, {{u"cd"_s, codigo.trimmed()}});
}

// Sets (or with @flIncrementaEstoqueAtual adds to) a product's stock in a
// shop, creating the shop's row when it has none. The change is a line of
// an adjustment movement, so the fiscal inventory and the movement
// reports see it: the first line of a run writes the movement and returns
// it in @idMovimento, the caller sends it back for the next lines. A
// quantity below 0 or past what a shop can hold is refused by name.
// -1: unknown product.
void SPUestProdutoLoja_IMPORTACAO2(ProcContext& c) {
    const QVariant produto = produtoPorCodigo(c, c.inText(cdProduto));
    const QVariant loja = chaveOuNula(c, idLoja);
    if (produto.isNull() || loja.isNull()) {
        c.setRetorno(-1);
        return;
    }
    const QVariant informado = c.in(qtAtual);
    bool inteiro = false;
    const qint64 qt = informado.toString().trimmed().toLongLong(&inteiro);
    if (!inteiro) recusaImportacao(u"Quantidade \"%1\" inválida."_s.arg(informado.toString()));
    if (qt < 0) recusaImportacao(u"Quantidade negativa (%1) não é aceita."_s.arg(qt));
    const bool incrementa = flag(c, flIncrementaEstoqueAtual);
    const qint64 novo = incrementa ? estoque::quantidadeTravada(c, produto, loja) + qt : qt;
    if (qt > estoque::QuantidadeMaxima || novo > estoque::QuantidadeMaxima)
        recusaImportacao(u"Quantidade %1 acima do máximo aceito (%2)."_s.arg(novo).arg(
                estoque::QuantidadeMaxima));
    const QVariant movimento =
            estoque::ajustaEstoque(c, loja, chaveOuNula(c, idUsuario), DescricaoAcertoImportacao,
                                   {{produto, novo}}, chaveOuNula(c, idMovimento));
    c.out(idMovimento, movimento);
    c.setRetorno(estoque::somaEstoque(c, produto, loja, 0));
}

// The header of a stock movement (no date: the server's clock).
void SPIestMovimento2(ProcContext& c) {
    db::StoredProc sp(&c.conn, u"SPIestMovimento6"_s);
    for (const QString& p : {dsMovimento, idCFOP, idTipoMovimento, idLoja, idUsuario})
        sp.ParamByName(p).Value = c.in(p);
    sp.ParamByName(idMovimento).Value = QVariant();
    sp.ExecProc();
    c.out(idMovimento, sp.ParamByName(idMovimento).Value);
    c.setRetorno(sp.Retorno());
}

const QString sqlProdutoDaReferencia =
        u"SELECT MIN(idProduto) FROM tbgProduto WHERE cdReferencia = :r"_s;

// One line of a movement by product code (or reference when no code is
// sent); an unknown product is an error, so the caller's movement rolls back.
void SPIestMovimentoProduto2(ProcContext& c) {
    const QString codigo = texto(c, cdProduto);
    const QVariant produto = !codigo.isEmpty() ? produtoPorCodigo(c, codigo)
                                               : c.scalar(sqlProdutoDaReferencia,
                                                          {{u"r"_s, texto(c, cdReferencia)}});
    if (produto.isNull())
        recusaImportacao(u"Produto %1 não cadastrado."_s.arg(
                codigo.isEmpty() ? texto(c, cdReferencia) : codigo));
    const qint64 qt = c.inInt(qtProduto);
    if (qt < 0 || qt > estoque::QuantidadeMaxima)
        recusaImportacao(
                u"Quantidade %1 fora do aceito (0 a %2)."_s.arg(qt).arg(estoque::QuantidadeMaxima));
    db::StoredProc sp(&c.conn, u"SPIestMovimentoProduto"_s);
    sp.ParamByName(idMovimentoProduto).Value = QVariant();
    sp.ParamByName(idMovimento).Value = c.in(idMovimento);
    sp.ParamByName(idProduto).Value = produto;
    sp.ParamByName(qtProduto).Value = qt;
    sp.ExecProc();
    c.out(idMovimentoProduto, sp.ParamByName(idMovimentoProduto).Value);
    c.setRetorno(sp.Retorno());
}

const QString sqlGuardaChave =
        u"INSERT INTO tbgImportacaoChave (tpImportacao, dsChave, idRegistro, dtRegistro, "
        "idUsuario) VALUES (:tp, :ch, :reg, ivelo_now(), :u) "
        "ON CONFLICT (tpImportacao, dsChave) DO NOTHING RETURNING idImportacaoChave"_s;
const QString sqlChaveGuardada = u"SELECT idRegistro, dtRegistro FROM tbgImportacaoChave "
                                 "WHERE tpImportacao = :tp AND dsChave = :ch"_s;

// Records that an import brought in what @dsChave names (a file's digest,
// or a file's digest and line) under @tpImportacao, with the record it
// became (@idRegistro). Known already: @Retorno -1, with the record and
// when it came in (@dtRegistro), and nothing changes.
void SPItbgImportacaoChave(ProcContext& c) {
    const std::initializer_list<std::pair<QString, QVariant>> chaveImportacao{
            {u"tp"_s, texto(c, tpImportacao)}, {u"ch"_s, texto(c, dsChave)}};
    if (texto(c, tpImportacao).isEmpty() || texto(c, dsChave).isEmpty())
        recusaImportacao(u"Chave de importação vazia."_s);
    const db::ResultSet r = c.exec(sqlGuardaChave, {{u"tp"_s, texto(c, tpImportacao)},
                                                    {u"ch"_s, texto(c, dsChave)},
                                                    {u"reg"_s, chaveOuNula(c, idRegistro)},
                                                    {u"u"_s, chaveOuNula(c, idUsuario)}});
    if (r.rowCount() == 1) {
        c.out(dtRegistro, QVariant());
        c.setRetorno(r.cell(0, 0));
        return;
    }
    const db::ResultSet antes = c.exec(sqlChaveGuardada, chaveImportacao);
    c.out(idRegistro, antes.cell(0, 0));
    c.out(dtRegistro, antes.cell(0, 1));
    c.setRetorno(-1);
}

} // namespace

void registerImportacao() {
    db::ProcRegistry::add(u"SPItbgImportacaoChave"_s,
                          {tpImportacao, dsChave, idRegistro, idUsuario, dtRegistro},
                          SPItbgImportacaoChave);
    db::ProcRegistry::add(u"SPItbgClliente_IMPORTACAO2"_s,
                          {idPessoa, cdPessoa, nmRazaoSocial, nmFantasia, Tipo, cdCPFCNPJ, cdRG,
                           flMasculino, Sexo, cdCEP, dsLogradouro, nnEndereco, dsComplemento,
                           nmBairro, nmCidade, sgEstado, cdTelefoneC1, cdTelefoneC2,
                           dsChaveImportacao},
                          SPItbgClliente_IMPORTACAO2);
    db::ProcRegistry::add(u"SPIfinDuplicata_IMPORTACAO"_s,
                          {idDuplicata, cdDuplicata, cdPessoa, idLoja, dsObservacao, idUsuario,
                           nmLoginConectado, dtEmissao, idVendedor, dsMensagem},
                          SPIfinDuplicata_IMPORTACAO);
    db::ProcRegistry::add(u"SPItbgProduto_IMPORTACAO"_s,
                          {idProduto, cdProduto, dsProduto, vlVenda, vlCusto, cdReferencia, idGrupo,
                           Material, Origem, Situacao},
                          SPItbgProduto_IMPORTACAO);
    db::ProcRegistry::add(u"SPUtbgProduto_IMPORTACAO"_s, {idProduto, cdProduto, cdReferencia},
                          SPUtbgProduto_IMPORTACAO);
    db::ProcRegistry::add(
            u"SPUestProdutoLoja_IMPORTACAO2"_s,
            {cdProduto, idLoja, qtAtual, flIncrementaEstoqueAtual, idMovimento, idUsuario},
            SPUestProdutoLoja_IMPORTACAO2);
    db::ProcRegistry::add(u"SPIestMovimento2"_s,
                          {idMovimento, dsMovimento, idCFOP, idTipoMovimento, idLoja, idUsuario},
                          SPIestMovimento2);
    db::ProcRegistry::add(
            u"SPIestMovimentoProduto2"_s,
            {idMovimentoProduto, idMovimento, qtProduto, cdReferencia, cdProduto, flZeraLente},
            SPIestMovimentoProduto2);
}

} // namespace database
