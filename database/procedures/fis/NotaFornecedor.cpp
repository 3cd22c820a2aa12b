// Supplier notes: the note, its history, its supplier registered from the
// note's emitter, the tax rows of its items, the supplier codes remembered for
// our products, and the shop stock a custom import brings in. Stock changes go
// through the note's movement lines, so removing the movement takes back
// exactly what the note added.
#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"
#include "platform/db/ValorUnitario.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using estoque::quantidadeInteira;

const QString idNota = QStringLiteral("@idNota");
const QString idStatus = QStringLiteral("@idStatus");
const QString idFornecedor = QStringLiteral("@idFornecedor");
const QString idLoja = QStringLiteral("@idLoja");
const QString dtEmissao = QStringLiteral("@dtEmissao");
const QString dtRegistro = QStringLiteral("@dtRegistro");
const QString cdNota = QStringLiteral("@cdNota");
const QString cdSerie = QStringLiteral("@cdSerie");
const QString chNota = QStringLiteral("@chNota");
const QString flPersonalizada = QStringLiteral("@flPersonalizada");
const QString vlFrete = QStringLiteral("@vlFrete");
const QString vlSeguro = QStringLiteral("@vlSeguro");
const QString vlDesconto = QStringLiteral("@vlDesconto");
const QString vlOutrosCustos = QStringLiteral("@vlOutrosCustos");
const QString vlTotalNota = QStringLiteral("@vlTotalNota");
const QString dsInfAdicionais = QStringLiteral("@dsInfAdicionais");
const QString flCadeiaVerificada = QStringLiteral("@flCadeiaVerificada");
const QString idUsuarioCadeia = QStringLiteral("@idUsuarioCadeia");

const QString idHistorico = QStringLiteral("@idHistorico");
const QString idTipoHistorico = QStringLiteral("@idTipoHistorico");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString dsHistorico = QStringLiteral("@dsHistorico");

const QString idPessoa = QStringLiteral("@idPessoa");
const QString nmPessoa = QStringLiteral("@nmPessoa");
const QString nmRazaoSocial = QStringLiteral("@nmRazaoSocial");
const QString cdCNPJ = QStringLiteral("@cdCNPJ");
const QString cdCidade = QStringLiteral("@cdCidade");
const QString nmLogradouro = QStringLiteral("@nmLogradouro");
const QString cdCEP = QStringLiteral("@cdCEP");
const QString nmBairro = QStringLiteral("@nmBairro");
const QString nnEndereco = QStringLiteral("@nnEndereco");
const QString dsComplemento = QStringLiteral("@dsComplemento");
const QString nnIE = QStringLiteral("@nnIE");
const QString nnIM = QStringLiteral("@nnIM");
const QString idCRT = QStringLiteral("@idCRT");
const QString cdTelefoneFixo = QStringLiteral("@cdTelefoneFixo");

const QString idProdutoFornecedor = QStringLiteral("@idProdutoFornecedor");
const QString idProduto = QStringLiteral("@idProduto");
const QString cdProdutoFornecedor = QStringLiteral("@cdProdutoFornecedor");
const QString cEAN = QStringLiteral("@cEAN");

const QString idTributacaoProduto = QStringLiteral("@idTributacaoProduto");
const QString qtProduto = QStringLiteral("@qtProduto");
const QString cdSituacao = QStringLiteral("@cdSituacao");
const QString cdOrigem = QStringLiteral("@cdOrigem");
const QString sgUnidade = QStringLiteral("@sgUnidade");
const QString NCM = QStringLiteral("@NCM");
const QString vlBruto = QStringLiteral("@vlBruto");
const QString aliqIPI = QStringLiteral("@aliqIPI");
const QString vlIPI = QStringLiteral("@vlIPI");
const QString aliqICMS = QStringLiteral("@aliqICMS");
const QString vlICMS = QStringLiteral("@vlICMS");
const QString vlBcICMS = QStringLiteral("@vlBcICMS");
const QString vlCustoNota = QStringLiteral("@vlCustoNota");

const QString idProdutoLoja = QStringLiteral("@idProdutoLoja");
const QString qtAtual = QStringLiteral("@qtAtual");

// An amount: Null stays Null; the value as the money column takes it.
QVariant valor(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

// A unit value: Null stays Null; its ten decimals kept.
QVariant unitario(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : ValorUnitario::fromVariant(v).toVariant();
}

// A CNPJ as it is kept: its digits and letters (an alphanumeric CNPJ's), in
// upper case, without punctuation.
QVariant cnpjLimpo(const QString& t) {
    QString d;
    for (const QChar ch : t)
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z')) d += ch.toUpper();
    return d.isEmpty() ? QVariant() : QVariant(d);
}

QVariant apenasDigitos(const QString& t) {
    QString d;
    for (const QChar ch : t)
        if (ch.isDigit()) d += ch;
    return d.isEmpty() ? QVariant() : QVariant(d);
}

// The street of the supplier's address: the city by its IBGE code, the
// district and street found by name or created. Null when the city is unknown.
QVariant logradouro(ProcContext& c) {
    const qint64 cidadeIbge = chave(c, cdCidade);
    const QString rua = texto(c, nmLogradouro);
    if (cidadeIbge <= 0 || rua.isEmpty()) return {};
    const QVariant cidade = c.scalar(QStringLiteral("SELECT MIN(idCidade) FROM tbgCidade WHERE cdCidade = :c"),
                                     {{QStringLiteral("c"), cidadeIbge}});
    if (cidade.isNull()) return {};
    const QString nomeBairro = texto(c, nmBairro).isEmpty() ? QStringLiteral("CENTRO") : texto(c, nmBairro).toUpper();
    QVariant bairro = c.scalar(QStringLiteral("SELECT MIN(idBairro) FROM tbgBairro WHERE idCidade = :c AND UPPER(nmBairro) = :n"),
                               {{QStringLiteral("c"), cidade}, {QStringLiteral("n"), nomeBairro}});
    if (bairro.isNull())
        bairro = c.exec(QStringLiteral("INSERT INTO tbgBairro (idCidade, nmBairro) VALUES (:c, :n) RETURNING idBairro"),
                        {{QStringLiteral("c"), cidade}, {QStringLiteral("n"), nomeBairro.left(100)}})
                     .cell(0, 0);
    // The CEP is text: a CEP that begins with 0 keeps it.
    const QVariant cep = apenasDigitos(texto(c, cdCEP));
    QVariant id = c.scalar(QStringLiteral("SELECT MIN(idLogradouro) FROM tbgLogradouro WHERE idBairro = :b AND UPPER(nmLogradouro) = :n"),
                           {{QStringLiteral("b"), bairro}, {QStringLiteral("n"), rua.toUpper()}});
    if (id.isNull())
        id = c.exec(QStringLiteral("INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES (:b, :n, :cep) RETURNING idLogradouro"),
                    {{QStringLiteral("b"), bairro}, {QStringLiteral("n"), rua.toUpper().left(100)}, {QStringLiteral("cep"), cep}})
                 .cell(0, 0);
    return id;
}

} // namespace

void registerFisNotaFornecedor() {
    // Registers a supplier note from its XML; @idNota and @Retorno its key.
    db::ProcRegistry::add(QStringLiteral("SPIfisNotaFiscal"),
        {idNota, idStatus, idFornecedor, idLoja, dtEmissao, dtRegistro, cdNota, cdSerie, chNota, flPersonalizada, vlFrete,
         vlSeguro, vlDesconto, vlOutrosCustos, vlTotalNota, dsInfAdicionais, flCadeiaVerificada, idUsuarioCadeia},
        [](ProcContext& c) {
            const db::ResultSet r = c.exec(
                QStringLiteral("INSERT INTO fisNotaFiscal (idStatus, idEmitente, idLoja, dtEmissao, dtRegistro, cdNota, cdSerie, "
                               "chNota, flPersonalizada, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, vlTotalNota, "
                               "dsInfAdicionais, flManual, flCadeiaVerificada, idUsuarioCadeia) VALUES (:st, :em, :loja, :emissao, "
                               ":registro, :cd, :serie, :ch, :pers, :frete, :seguro, :desc, :outros, :total, :inf, 0, :cadeia, "
                               ":quemCadeia) RETURNING idNota"),
                {{QStringLiteral("st"), chaveOuNula(c, idStatus)},
                 {QStringLiteral("em"), chaveOuNula(c, idFornecedor)},
                 {QStringLiteral("loja"), chaveOuNula(c, idLoja)},
                 {QStringLiteral("emissao"), c.in(dtEmissao)},
                 {QStringLiteral("registro"), c.in(dtRegistro).isNull() ? QVariant(QDateTime::currentDateTime()) : c.in(dtRegistro)},
                 {QStringLiteral("cd"), textoOuNulo(c, cdNota)},
                 {QStringLiteral("serie"), textoOuNulo(c, cdSerie)},
                 {QStringLiteral("ch"), textoOuNulo(c, chNota)},
                 {QStringLiteral("pers"), flag(c, flPersonalizada)},
                 {QStringLiteral("frete"), valor(c, vlFrete)},
                 {QStringLiteral("seguro"), valor(c, vlSeguro)},
                 {QStringLiteral("desc"), valor(c, vlDesconto)},
                 {QStringLiteral("outros"), valor(c, vlOutrosCustos)},
                 {QStringLiteral("total"), valor(c, vlTotalNota)},
                 {QStringLiteral("inf"), textoOuNulo(c, dsInfAdicionais)},
                 {QStringLiteral("cadeia"), c.in(flCadeiaVerificada).isNull() ? QVariant() : QVariant(flag(c, flCadeiaVerificada))},
                 {QStringLiteral("quemCadeia"), chaveOuNula(c, idUsuarioCadeia)}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idNota, id);
            c.setRetorno(id);
        });

    // Removes a supplier note with everything that hangs on it: its movements
    // (giving the shop back what their lines did, for a user (@idUsuario)
    // holding their operation), tax rows, history and file record.
    db::ProcRegistry::add(QStringLiteral("SPDfisNotaFiscal"), {idNota, idUsuario}, [](ProcContext& c) {
        const qint64 id = chave(c, idNota);
        if (id <= 0) {
            c.setRetorno(-1);
            return;
        }
        db::StoredProc mov(&c.conn, QStringLiteral("SPDestMovimento"));
        mov.ParamByName(idNota).Value = id;
        mov.ParamByName(idUsuario).Value = chaveOuNula(c, idUsuario);
        mov.ExecProc();
        const std::initializer_list<std::pair<QString, QVariant>> n{{QStringLiteral("n"), id}};
        c.exec(QStringLiteral("DELETE FROM tbgTributacaoProduto WHERE idNota = :n"), n);
        c.exec(QStringLiteral("DELETE FROM fisHistoricoNotaFiscal WHERE idNota = :n"), n);
        c.exec(QStringLiteral("DELETE FROM fisArquivoNotaFiscal WHERE idNotaFiscal = :n"), n);
        const db::ResultSet r = c.exec(QStringLiteral("DELETE FROM fisNotaFiscal WHERE idNota = :n"), n);
        c.setRetorno(r.rowsAffected == 1 ? id : -1);
    });

    db::ProcRegistry::add(QStringLiteral("SPIfisHistoricoNotaFiscal"),
        {idHistorico, idNota, idTipoHistorico, idUsuario, dtRegistro, dsHistorico}, [](ProcContext& c) {
            const QVariant quando = c.in(dtRegistro);
            const db::ResultSet r = c.exec(
                QStringLiteral("INSERT INTO fisHistoricoNotaFiscal (idNota, idTipoHistorico, idUsuario, dtRegistro, dsHistorico) "
                               "VALUES (:n, :t, :u, %1, :ds) RETURNING idHistorico")
                    .arg(quando.isNull() ? c.dialect().now() : QStringLiteral(":dt")),
                {{QStringLiteral("n"), c.in(idNota)},
                 {QStringLiteral("t"), c.in(idTipoHistorico)},
                 {QStringLiteral("u"), chaveOuNula(c, idUsuario)},
                 {QStringLiteral("dt"), quando},
                 {QStringLiteral("ds"), texto(c, dsHistorico).left(250)}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idHistorico, id);
            c.setRetorno(id);
        });

    // Registers the emitter of a note as a supplier: its legal person with the
    // address (street created when missing) and the supplier row.
    db::ProcRegistry::add(QStringLiteral("SPIestFornecedorLogradouro"),
        {idFornecedor, idPessoa, nmPessoa, nmRazaoSocial, cdCNPJ, cdCidade, nmLogradouro, cdCEP, nmBairro, nnEndereco,
         dsComplemento, nnIE, nnIM, idCRT, cdTelefoneFixo},
        [](ProcContext& c) {
            const QString razao = texto(c, nmRazaoSocial);
            const QString fantasia = texto(c, nmPessoa).isEmpty() ? razao : texto(c, nmPessoa);
            if (fantasia.isEmpty() || texto(c, cdCNPJ).isEmpty()) {
                c.setRetorno(-1);
                return;
            }
            const QVariant rua = logradouro(c);
            const db::ResultSet p = c.exec(
                QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneFixo, idLogradouro, nnEndereco, "
                               "dsComplemento) VALUES (%1, :nm, 0, :fone, :log, :nn, :compl) RETURNING idPessoa")
                    .arg(c.dialect().nextValue(QStringLiteral("SQ_cdPessoa"))),
                {{QStringLiteral("nm"), fantasia.left(200)},
                 {QStringLiteral("fone"), apenasDigitos(texto(c, cdTelefoneFixo)).toString().left(14)},
                 {QStringLiteral("log"), rua},
                 {QStringLiteral("nn"), texto(c, nnEndereco).left(10)},
                 {QStringLiteral("compl"), textoOuNulo(c, dsComplemento)}});
            const qint64 pessoa = p.cell(0, 0).toLongLong();
            c.exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial, cdIE, cdIM, idCRT) "
                                  "VALUES (:p, :cnpj, :razao, :ie, :im, :crt)"),
                   {{QStringLiteral("p"), pessoa},
                    {QStringLiteral("cnpj"), cnpjLimpo(texto(c, cdCNPJ))},
                    {QStringLiteral("razao"), razao.isEmpty() ? QVariant() : QVariant(razao.left(150))},
                    {QStringLiteral("ie"), textoOuNulo(c, nnIE)},
                    {QStringLiteral("im"), textoOuNulo(c, nnIM)},
                    {QStringLiteral("crt"), c.scalar(QStringLiteral("SELECT MIN(idCRT) FROM fisCRT WHERE idCRT = :c"),
                                                     {{QStringLiteral("c"), chave(c, idCRT)}})}});
            c.exec(QStringLiteral("INSERT INTO estFornecedor (idPessoa, cdFornecedor) VALUES (:p, %1)")
                       .arg(c.dialect().nextValue(QStringLiteral("SQ_cdFornecedor"))),
                   {{QStringLiteral("p"), pessoa}});
            c.out(idFornecedor, pessoa);
            c.out(idPessoa, pessoa);
            c.setRetorno(pessoa);
        });

    // Remembers a supplier's code (and EAN) for one of our products; 1 when
    // it is remembered (already or now).
    db::ProcRegistry::add(QStringLiteral("SPItbgProdutoFornecedorXML2"),
        {idProdutoFornecedor, idProduto, cdProdutoFornecedor, cEAN, idFornecedor}, [](ProcContext& c) {
            const QString codigo = texto(c, cdProdutoFornecedor);
            if (chave(c, idProduto) <= 0 || chave(c, idFornecedor) <= 0 || codigo.isEmpty()) {
                c.setRetorno(-1);
                return;
            }
            const QVariant ean = textoOuNulo(c, cEAN);
            QVariant id = c.scalar(QStringLiteral("SELECT MIN(idProdutoFornecedor) FROM tbgProdutoFornecedor WHERE idProduto = :p "
                                                  "AND idFornecedor = :f AND cdProdutoFornecedor = :cd AND COALESCE(cEAN, '') = :ean"),
                                   {{QStringLiteral("p"), c.in(idProduto)}, {QStringLiteral("f"), c.in(idFornecedor)},
                                    {QStringLiteral("cd"), codigo}, {QStringLiteral("ean"), ean.toString()}});
            if (id.isNull())
                id = c.exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, cdProdutoFornecedor, cEAN) "
                                           "VALUES (:p, :f, :cd, :ean) RETURNING idProdutoFornecedor"),
                            {{QStringLiteral("p"), c.in(idProduto)}, {QStringLiteral("f"), c.in(idFornecedor)},
                             {QStringLiteral("cd"), codigo.left(150)}, {QStringLiteral("ean"), ean}})
                         .cell(0, 0);
            c.out(idProdutoFornecedor, id);
            c.setRetorno(1);
        });

    // Forgets a supplier's code for a product. Movement lines that were tied
    // to the association keep their own copy of the code.
    db::ProcRegistry::add(QStringLiteral("SPDtbgProdutoFornecedorXML"), {idProduto, cdProdutoFornecedor, idFornecedor, cEAN},
        [](ProcContext& c) {
            const std::initializer_list<std::pair<QString, QVariant>> v{
                {QStringLiteral("p"), c.in(idProduto)}, {QStringLiteral("f"), c.in(idFornecedor)},
                {QStringLiteral("cd"), texto(c, cdProdutoFornecedor)}, {QStringLiteral("ean"), texto(c, cEAN)}};
            const QString onde = QStringLiteral("idProduto = :p AND idFornecedor = :f AND cdProdutoFornecedor = :cd "
                                                "AND COALESCE(cEAN, '') = :ean");
            c.exec(QStringLiteral("UPDATE estMovimentoProduto SET idProdutoFornecedor = NULL WHERE idProdutoFornecedor IN "
                                  "(SELECT idProdutoFornecedor FROM tbgProdutoFornecedor WHERE ") + onde + QLatin1Char(')'), v);
            c.exec(QStringLiteral("DELETE FROM tbgProdutoFornecedor WHERE ") + onde, v);
            c.setRetorno(1);
        });

    db::ProcRegistry::add(QStringLiteral("SPItbgTributacaoProduto"),
        {idTributacaoProduto, idProduto, qtProduto, cdSituacao, cdOrigem, idNota, sgUnidade, NCM, vlBruto, vlDesconto, aliqIPI,
         vlIPI, aliqICMS, vlICMS, vlBcICMS, vlCustoNota},
        [](ProcContext& c) {
            const db::ResultSet r = c.exec(
                QStringLiteral("INSERT INTO tbgTributacaoProduto (idProduto, idNota, qtProduto, cdSituacao, cdOrigem, sgUnidade, NCM, "
                               "vlBruto, vlDesconto, aliqIPI, vlIPI, aliqICMS, vlICMS, vlBcICMS, vlCustoNota) VALUES (:p, :n, :q, "
                               ":cst, :orig, :un, :ncm, :bruto, :desc, :aipi, :ipi, :aicms, :icms, :bc, :custo) "
                               "RETURNING idTributacaoProduto"),
                {{QStringLiteral("p"), c.in(idProduto)},
                 {QStringLiteral("n"), chaveOuNula(c, idNota)},
                 {QStringLiteral("q"), quantidadeInteira(c, qtProduto)},
                 {QStringLiteral("cst"), textoOuNulo(c, cdSituacao)},
                 {QStringLiteral("orig"), textoOuNulo(c, cdOrigem)},
                 {QStringLiteral("un"), textoOuNulo(c, sgUnidade)},
                 {QStringLiteral("ncm"), textoOuNulo(c, NCM)},
                 {QStringLiteral("bruto"), unitario(c, vlBruto)},
                 {QStringLiteral("desc"), valor(c, vlDesconto)},
                 {QStringLiteral("aipi"), valor(c, aliqIPI)},
                 {QStringLiteral("ipi"), valor(c, vlIPI)},
                 {QStringLiteral("aicms"), valor(c, aliqICMS)},
                 {QStringLiteral("icms"), valor(c, vlICMS)},
                 {QStringLiteral("bc"), valor(c, vlBcICMS)},
                 {QStringLiteral("custo"), unitario(c, vlCustoNota)}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idTributacaoProduto, id);
            c.setRetorno(id);
        });

    // Brings a product of a note into the shop's stock through the note's
    // movement lines (see entradaPelaNota): each row of the note that carries
    // the product brings its own quantity in once, for a user holding the
    // supplier notes' import operation.
    db::ProcRegistry::add(QStringLiteral("SPIestAlteraEstoqueImportacao"),
        {idProdutoLoja, idProduto, qtAtual, idLoja, idNota, idUsuario}, [](ProcContext& c) {
            estoque::exigeOperacao(c, chaveOuNula(c, idUsuario), {estoque::OperacaoImportacaoNota},
                                   QStringLiteral("dar entrada da nota no estoque"), c.in(idProduto), c.in(idLoja));
            const qint64 quantidade = quantidadeInteira(c, qtAtual);
            const QVariant linhaEstoque = estoque::entradaPelaNota(c, c.in(idNota), c.in(idProduto), c.in(idLoja), quantidade);
            c.out(idProdutoLoja, linhaEstoque);
            c.setRetorno(linhaEstoque);
        });
}

} // namespace database
