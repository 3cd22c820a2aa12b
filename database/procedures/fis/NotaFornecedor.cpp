// Supplier notes: the note, its history, its supplier registered from the
// note's emitter, the tax rows of its items, the supplier codes remembered for
// our products, and the shop stock a custom import brings in. Stock changes go
// through the note's movement lines, so removing the movement takes back
// exactly what the note added.
#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/seg/Operacoes.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"
#include "platform/db/ValorUnitario.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using estoque::quantidadeInteira;

// These constants are the keys the procedures read inputs and publish outputs under, and the
// registration lists at the end use them too. The @ names belong to the procedures' interface; the
// :x names inside the SQL texts are separate and local to each statement.
const QString idNota = u"@idNota"_s;
const QString idStatus = u"@idStatus"_s;
const QString idFornecedor = u"@idFornecedor"_s;
const QString idLoja = u"@idLoja"_s;
const QString dtEmissao = u"@dtEmissao"_s;
const QString dtRegistro = u"@dtRegistro"_s;
const QString cdNota = u"@cdNota"_s;
const QString cdSerie = u"@cdSerie"_s;
const QString chNota = u"@chNota"_s;
const QString flPersonalizada = u"@flPersonalizada"_s;
const QString vlFrete = u"@vlFrete"_s;
const QString vlSeguro = u"@vlSeguro"_s;
const QString vlDesconto = u"@vlDesconto"_s;
const QString vlOutrosCustos = u"@vlOutrosCustos"_s;
const QString vlTotalNota = u"@vlTotalNota"_s;
const QString dsInfAdicionais = u"@dsInfAdicionais"_s;
// This flag and the user key below are read together: a flag of 0 makes SPIfisNotaFiscal check
// that user's right, and both values are then stored on the note.
const QString flCadeiaVerificada = u"@flCadeiaVerificada"_s;
const QString idUsuarioCadeia = u"@idUsuarioCadeia"_s;

// The history entry's key is an output only. @idUsuario below is shared: it signs a history entry,
// and it is also the user whose rights are checked when a note is removed or brought into stock.
const QString idHistorico = u"@idHistorico"_s;
const QString idTipoHistorico = u"@idTipoHistorico"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString dsHistorico = u"@dsHistorico"_s;

// SPIestFornecedorLogradouro writes the new person's key here and to @idFornecedor, so a caller
// may read either one.
const QString idPessoa = u"@idPessoa"_s;
const QString nmPessoa = u"@nmPessoa"_s;
const QString nmRazaoSocial = u"@nmRazaoSocial"_s;
const QString cdCNPJ = u"@cdCNPJ"_s;
const QString cdCidade = u"@cdCidade"_s;
const QString nmLogradouro = u"@nmLogradouro"_s;
const QString cdCEP = u"@cdCEP"_s;
const QString nmBairro = u"@nmBairro"_s;
const QString nnEndereco = u"@nnEndereco"_s;
const QString dsComplemento = u"@dsComplemento"_s;
const QString nnIE = u"@nnIE"_s;
const QString nnIM = u"@nnIM"_s;
const QString idCRT = u"@idCRT"_s;
const QString cdTelefoneFixo = u"@cdTelefoneFixo"_s;

// This is the key of the link between a product and a supplier's code, published by
// SPItbgProdutoFornecedorXML2 whether the link was found or created.
const QString idProdutoFornecedor = u"@idProdutoFornecedor"_s;
const QString idProduto = u"@idProduto"_s;
const QString cdProdutoFornecedor = u"@cdProdutoFornecedor"_s;
const QString cEAN = u"@cEAN"_s;

const QString idTributacaoProduto = u"@idTributacaoProduto"_s;
const QString qtProduto = u"@qtProduto"_s;
const QString cdSituacao = u"@cdSituacao"_s;
const QString cdOrigem = u"@cdOrigem"_s;
const QString sgUnidade = u"@sgUnidade"_s;
const QString NCM = u"@NCM"_s;
const QString vlBruto = u"@vlBruto"_s;
const QString aliqIPI = u"@aliqIPI"_s;
const QString vlIPI = u"@vlIPI"_s;
const QString aliqICMS = u"@aliqICMS"_s;
const QString vlICMS = u"@vlICMS"_s;
const QString vlBcICMS = u"@vlBcICMS"_s;
const QString vlCustoNota = u"@vlCustoNota"_s;

const QString idProdutoLoja = u"@idProdutoLoja"_s;
// SPIestAlteraEstoqueImportacao passes this on as the quantity to bring in. It must be a whole
// number of units, as quantidadeInteira reads it.
const QString qtAtual = u"@qtAtual"_s;

// An amount: Null stays Null; the value as the money column takes it.
QVariant valor(const ProcContext& c, const QString& p) {
    // Null is tested before the conversion, so an amount that was not given is stored as NULL and
    // stays distinct from an amount of zero.
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

// A unit value: Null stays Null; its ten decimals kept.
QVariant unitario(const ProcContext& c, const QString& p) {
    // This is kept apart from valor because the money type would not hold a unit value's full
    // precision. The tax rows use it for vlBruto and vlCustoNota; their other amounts and rates go
    // through valor.
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : ValorUnitario::fromVariant(v).toVariant();
}

// A CNPJ as it is kept: its digits and letters (an alphanumeric CNPJ's), in
// upper case, without punctuation.
QVariant cnpjLimpo(const QString& t) {
    // The ranges are plain ASCII, so accented letters are dropped along with dots, slashes, dashes
    // and spaces. For example, "ab.1/2-c" becomes "AB12C". Neither the length nor the check digits
    // are verified here.
    QString d;
    for (const QChar ch : t)
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))
            d += ch.toUpper();
    // A text with nothing left to keep gives Null rather than an empty text, so the column
    // receives NULL.
    return d.isEmpty() ? QVariant() : QVariant(d);
}

// Keeps the digits of a phone number or CEP as text, in their order: "01000-200" becomes
// "01000200", where a conversion to a number would lose the leading zero. A text without digits
// gives Null.
QVariant apenasDigitos(const QString& t) {
    QString d;
    for (const QChar ch : t)
        if (ch.isDigit()) d += ch;
    return d.isEmpty() ? QVariant() : QVariant(d);
}

// MIN makes the lookup return one row in every case: NULL when nothing matches, which the caller
// tests with isNull, and the lowest key when several rows match. The other MIN lookups below work
// the same way.
const QString sqlCidadeDoIbge = u"SELECT MIN(idCidade) FROM tbgCidade WHERE cdCidade = :c"_s;
// The column is upper-cased in the query and the caller passes :n in upper case, so letter case
// does not create a second district. The search stays inside one city, since the same district
// name can occur in many.
const QString sqlBairroPorNome = u"SELECT MIN(idBairro) FROM tbgBairro WHERE idCidade = :c "
                                 "AND UPPER(nmBairro) = :n"_s;
const QString sqlInsereBairro =
        u"INSERT INTO tbgBairro (idCidade, nmBairro) VALUES (:c, :n) RETURNING idBairro"_s;
// A street is matched by district and name alone. The CEP takes no part, so a street that already
// exists keeps the CEP it has, whatever the note says.
const QString sqlLogradouroPorNome = u"SELECT MIN(idLogradouro) FROM tbgLogradouro "
                                     "WHERE idBairro = :b AND UPPER(nmLogradouro) = :n"_s;
const QString sqlInsereLogradouro =
        u"INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES (:b, :n, :cep) "
        "RETURNING idLogradouro"_s;

// The street of the supplier's address: the city by its IBGE code, the
// district and street found by name or created. Null when the city is unknown.
QVariant logradouro(ProcContext& c) {
    // This is the city's public IBGE code, not the idCidade key; the query below translates one
    // into the other.
    const qint64 cidadeIbge = chave(c, cdCidade);
    const QString rua = texto(c, nmLogradouro);
    // Without a city code or a street name the method leaves before any insert, so no district is
    // created for an address that cannot be completed.
    if (cidadeIbge <= 0 || rua.isEmpty()) return {};
    const QVariant cidade = c.scalar(sqlCidadeDoIbge, {{u"c"_s, cidadeIbge}});
    // Cities are looked up and never created here, unlike districts and streets. The caller then
    // stores the supplier without a street.
    if (cidade.isNull()) return {};
    // A street row hangs on a district, so an address without one is filed under CENTRO. All such
    // streets of a city share that single district row.
    const QString nomeBairro =
            texto(c, nmBairro).isEmpty() ? u"CENTRO"_s : texto(c, nmBairro).toUpper();
    // The district has to be settled before the street, because its key is part of the street's
    // search and of its insert.
    QVariant bairro = c.scalar(sqlBairroPorNome, {{u"c"_s, cidade}, {u"n"_s, nomeBairro}});
    if (bairro.isNull())
        bairro = c.exec(sqlInsereBairro, {{u"c"_s, cidade}, {u"n"_s, nomeBairro.left(100)}})
                         .cell(0, 0);
    // The CEP is text: a CEP that begins with 0 keeps it.
    const QVariant cep = apenasDigitos(texto(c, cdCEP));
    // The name is searched and stored in upper case, so "Rua Nova" and "RUA NOVA" in the same
    // district lead to one row.
    QVariant id = c.scalar(sqlLogradouroPorNome, {{u"b"_s, bairro}, {u"n"_s, rua.toUpper()}});
    if (id.isNull())
        id = c.exec(sqlInsereLogradouro,
                    {{u"b"_s, bairro}, {u"n"_s, rua.toUpper().left(100)}, {u"cep"_s, cep}})
                     .cell(0, 0);
    return id;
}

// idEmitente takes the supplier's key from @idFornecedor. flManual is a literal 0, so every note
// registered through this statement is marked as not manual.
const QString sqlInsereNota =
        u"INSERT INTO fisNotaFiscal (idStatus, idEmitente, idLoja, dtEmissao, dtRegistro, cdNota, "
        "cdSerie, chNota, flPersonalizada, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, "
        "vlTotalNota, dsInfAdicionais, flManual, flCadeiaVerificada, idUsuarioCadeia) VALUES (:st, "
        ":em, :loja, :emissao, :registro, :cd, :serie, :ch, :pers, :frete, :seguro, :desc, "
        ":outros, :total, :inf, 0, :cadeia, :quemCadeia) RETURNING idNota"_s;

// The right to register a note whose signer's chain could not be verified.
constexpr int OpImportarSemCadeia = 100000791;

// Registers a supplier note from its XML; @idNota and @Retorno its key.
void SPIfisNotaFiscal(ProcContext& c) {
    // A note whose signer's chain was not verified enters only under the right
    // that allows it, held by the user it names: the flag alone proves nothing.
    if (!c.in(flCadeiaVerificada).isNull() && flag(c, flCadeiaVerificada) == 0 &&
        !UsuarioPossuiOperacao(c, chave(c, idUsuarioCadeia), OpImportarSemCadeia))
        throw db::Recusa(
                u"A NF-e sem cadeia do assinante verificada só é registrada por um usuário com a operação %1."_s
                        .arg(OpImportarSemCadeia));
    // The insert comes after the check of the right, so a refused note leaves no row. A missing
    // @dtRegistro is replaced by the database's clock, read with its own SELECT so that it can be
    // bound like a given date. A missing chain flag is stored as NULL, which keeps "not informed"
    // apart from 0 and 1.
    const db::ResultSet r = c.exec(
            sqlInsereNota,
            {{u"st"_s, chaveOuNula(c, idStatus)},
             {u"em"_s, chaveOuNula(c, idFornecedor)},
             {u"loja"_s, chaveOuNula(c, idLoja)},
             {u"emissao"_s, c.in(dtEmissao)},
             {u"registro"_s, c.in(dtRegistro).isNull() ? c.scalar(u"SELECT "_s + c.dialect().now())
                                                       : c.in(dtRegistro)},
             {u"cd"_s, textoOuNulo(c, cdNota)},
             {u"serie"_s, textoOuNulo(c, cdSerie)},
             {u"ch"_s, textoOuNulo(c, chNota)},
             {u"pers"_s, flag(c, flPersonalizada)},
             {u"frete"_s, valor(c, vlFrete)},
             {u"seguro"_s, valor(c, vlSeguro)},
             {u"desc"_s, valor(c, vlDesconto)},
             {u"outros"_s, valor(c, vlOutrosCustos)},
             {u"total"_s, valor(c, vlTotalNota)},
             {u"inf"_s, textoOuNulo(c, dsInfAdicionais)},
             {u"cadeia"_s, c.in(flCadeiaVerificada).isNull()
                                   ? QVariant()
                                   : QVariant(flag(c, flCadeiaVerificada))},
             {u"quemCadeia"_s, chaveOuNula(c, idUsuarioCadeia)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    // The key goes out both ways, so a caller can read the output parameter or the return value.
    c.out(idNota, id);
    c.setRetorno(id);
}

// These statements clear the rows that carry the note's key. The file table names that column
// idNotaFiscal where the others say idNota.
const QString sqlExcluiTributacaoDaNota = u"DELETE FROM tbgTributacaoProduto WHERE idNota = :n"_s;
const QString sqlExcluiHistoricoDaNota = u"DELETE FROM fisHistoricoNotaFiscal WHERE idNota = :n"_s;
const QString sqlExcluiArquivoDaNota =
        u"DELETE FROM fisArquivoNotaFiscal WHERE idNotaFiscal = :n"_s;
const QString sqlExcluiNota = u"DELETE FROM fisNotaFiscal WHERE idNota = :n"_s;

// Removes a supplier note with everything that hangs on it: its movements
// (giving the shop back what their lines did, for a user (@idUsuario)
// holding their operation), tax rows, history and file record.
void SPDfisNotaFiscal(ProcContext& c) {
    const qint64 id = chave(c, idNota);
    // A missing or non-positive key ends here with -1, before any movement or row is touched.
    if (id <= 0) {
        c.setRetorno(-1);
        return;
    }
    // The stock is given back first, by the movement procedure on this same connection, while the
    // note still exists. If it throws, for instance because the user lacks the right, none of the
    // deletes below runs.
    db::StoredProc mov(&c.conn, u"SPDestMovimento"_s);
    mov.ParamByName(idNota).Value = id;
    mov.ParamByName(idUsuario).Value = chaveOuNula(c, idUsuario);
    mov.ExecProc();
    // One binding list serves the four deletes, so each of them must keep :n as its placeholder.
    const std::initializer_list<std::pair<QString, QVariant>> n{{u"n"_s, id}};
    c.exec(sqlExcluiTributacaoDaNota, n);
    c.exec(sqlExcluiHistoricoDaNota, n);
    c.exec(sqlExcluiArquivoDaNota, n);
    // The note's own row goes last, after the rows that refer to it.
    const db::ResultSet r = c.exec(sqlExcluiNota, n);
    // The result is the key itself when the row was deleted: note 57 returns 57, and -1 if no note
    // had that key.
    c.setRetorno(r.rowsAffected == 1 ? id : -1);
}

// %1 is not a bound value. It is replaced in the text by the database's clock expression or by the
// :dt placeholder, since an SQL expression cannot be passed as a parameter.
const QString sqlInsereHistorico =
        u"INSERT INTO fisHistoricoNotaFiscal (idNota, idTipoHistorico, idUsuario, dtRegistro, "
        "dsHistorico) VALUES (:n, :t, :u, %1, :ds) RETURNING idHistorico"_s;

// Adds one entry to a note's history, dated by the caller or, without a date, by the database. The
// entry may have no user: a missing @idUsuario is stored as NULL.
void SPIfisHistoricoNotaFiscal(ProcContext& c) {
    const QVariant quando = c.in(dtRegistro);
    // The :dt value is in the list in both cases, although the statement names it only when a date
    // was given; this relies on exec accepting a value the text does not use. A description longer
    // than 250 characters is cut, not refused.
    const db::ResultSet r =
            c.exec(sqlInsereHistorico.arg(quando.isNull() ? c.dialect().now() : u":dt"_s),
                   {{u"n"_s, c.in(idNota)},
                    {u"t"_s, c.in(idTipoHistorico)},
                    {u"u"_s, chaveOuNula(c, idUsuario)},
                    {u"dt"_s, quando},
                    {u"ds"_s, texto(c, dsHistorico).left(250)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idHistorico, id);
    c.setRetorno(id);
}

// %1 receives the dialect's next-value expression for the person code's sequence, so the database
// numbers the row during the insert. flPessoaFisica is fixed at 0 because the emitter is
// registered as a legal person.
const QString sqlInserePessoaFornecedor =
        u"INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneFixo, "
        "idLogradouro, nnEndereco, dsComplemento) VALUES (%1, :nm, 0, :fone, :log, :nn, :compl) "
        "RETURNING idPessoa"_s;
const QString sqlInserePessoaJuridica =
        u"INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial, cdIE, cdIM, idCRT) "
        "VALUES (:p, :cnpj, :razao, :ie, :im, :crt)"_s;
// Looking the code up first means that a tax regime absent from fisCRT is stored as NULL instead
// of as a key that leads nowhere.
const QString sqlCrtExistente = u"SELECT MIN(idCRT) FROM fisCRT WHERE idCRT = :c"_s;
const QString sqlInsereFornecedor =
        u"INSERT INTO estFornecedor (idPessoa, cdFornecedor) VALUES (:p, %1)"_s;

// Registers the emitter of a note as a supplier: its legal person with the
// address (street created when missing) and the supplier row.
void SPIestFornecedorLogradouro(ProcContext& c) {
    // The trade name falls back to the company name, so either one is enough to register. When
    // only the trade name came, the company name is stored as NULL.
    const QString razao = texto(c, nmRazaoSocial);
    const QString fantasia = texto(c, nmPessoa).isEmpty() ? razao : texto(c, nmPessoa);
    // This test stands before logradouro, which may insert a district and a street, so a call
    // without a name or CNPJ writes nothing and returns -1.
    if (fantasia.isEmpty() || texto(c, cdCNPJ).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // The address is resolved first because the person's row stores its key. A Null is accepted:
    // the supplier is still registered, with the number and complement but no street.
    const QVariant rua = logradouro(c);
    // The order of the three inserts is fixed: the person's insert returns the key that the legal
    // person and supplier rows below are built on.
    const db::ResultSet p =
            c.exec(sqlInserePessoaFornecedor.arg(c.dialect().nextValue(u"SQ_cdPessoa"_s)),
                   {{u"nm"_s, fantasia.left(200)},
                    {u"fone"_s, apenasDigitos(texto(c, cdTelefoneFixo)).toString().left(14)},
                    {u"log"_s, rua},
                    {u"nn"_s, texto(c, nnEndereco).left(10)},
                    {u"compl"_s, textoOuNulo(c, dsComplemento)}});
    const qint64 pessoa = p.cell(0, 0).toLongLong();
    c.exec(sqlInserePessoaJuridica,
           {{u"p"_s, pessoa},
            {u"cnpj"_s, cnpjLimpo(texto(c, cdCNPJ))},
            {u"razao"_s, razao.isEmpty() ? QVariant() : QVariant(razao.left(150))},
            {u"ie"_s, textoOuNulo(c, nnIE)},
            {u"im"_s, textoOuNulo(c, nnIM)},
            {u"crt"_s, c.scalar(sqlCrtExistente, {{u"c"_s, chave(c, idCRT)}})}});
    c.exec(sqlInsereFornecedor.arg(c.dialect().nextValue(u"SQ_cdFornecedor"_s)),
           {{u"p"_s, pessoa}});
    // A supplier has no key of its own here: it is identified by its person's key, hence the same
    // value in both outputs and in the return.
    c.out(idFornecedor, pessoa);
    c.out(idPessoa, pessoa);
    c.setRetorno(pessoa);
}

// COALESCE lets an association stored without an EAN be compared as an empty text, since NULL
// equals nothing in SQL. The EAN is part of the identity: the same code with two different EANs
// makes two associations.
const QString sqlCodigoDoFornecedor =
        u"SELECT MIN(idProdutoFornecedor) FROM tbgProdutoFornecedor WHERE idProduto = :p "
        "AND idFornecedor = :f AND cdProdutoFornecedor = :cd AND COALESCE(cEAN, '') = :ean"_s;
const QString sqlInsereCodigoDoFornecedor =
        u"INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, cdProdutoFornecedor, cEAN) "
        "VALUES (:p, :f, :cd, :ean) RETURNING idProdutoFornecedor"_s;

// Remembers a supplier's code (and EAN) for one of our products; 1 when
// it is remembered (already or now).
void SPItbgProdutoFornecedorXML2(ProcContext& c) {
    const QString codigo = texto(c, cdProdutoFornecedor);
    // Product, supplier and code are all required; if one is missing, -1 is returned and nothing
    // is written. The EAN is optional.
    if (chave(c, idProduto) <= 0 || chave(c, idFornecedor) <= 0 || codigo.isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // The EAN is kept as a variant because it is used in two forms: as text in the search, and as
    // NULL in the insert when there is none.
    const QVariant ean = textoOuNulo(c, cEAN);
    QVariant id = c.scalar(sqlCodigoDoFornecedor, {{u"p"_s, c.in(idProduto)},
                                                   {u"f"_s, c.in(idFornecedor)},
                                                   {u"cd"_s, codigo},
                                                   {u"ean"_s, ean.toString()}});
    // An association that is already there is reused, so importing the same item again adds no
    // second row.
    if (id.isNull())
        id = c.exec(sqlInsereCodigoDoFornecedor, {{u"p"_s, c.in(idProduto)},
                                                  {u"f"_s, c.in(idFornecedor)},
                                                  {u"cd"_s, codigo.left(150)},
                                                  {u"ean"_s, ean}})
                     .cell(0, 0);
    c.out(idProdutoFornecedor, id);
    // The return value is only a success mark; the association's key travels in the output
    // parameter.
    c.setRetorno(1);
}

// The subquery repeats the conditions of the delete below word for word. They must change
// together, or the delete could remove an association that movement lines still point to.
const QString sqlDesligaCodigoDasLinhas =
        u"UPDATE estMovimentoProduto SET idProdutoFornecedor = NULL WHERE idProdutoFornecedor IN "
        "(SELECT idProdutoFornecedor FROM tbgProdutoFornecedor WHERE idProduto = :p AND "
        "idFornecedor = :f AND cdProdutoFornecedor = :cd AND COALESCE(cEAN, '') = :ean)"_s;
const QString sqlExcluiCodigoDoFornecedor =
        u"DELETE FROM tbgProdutoFornecedor WHERE idProduto = :p AND idFornecedor = :f AND "
        "cdProdutoFornecedor = :cd AND COALESCE(cEAN, '') = :ean"_s;

// Forgets a supplier's code for a product. Movement lines that were tied
// to the association keep their own copy of the code.
void SPDtbgProdutoFornecedorXML(ProcContext& c) {
    // The list is shared by both statements, so they are certain to act on the same product,
    // supplier, code and EAN.
    const std::initializer_list<std::pair<QString, QVariant>> v{
            {u"p"_s, c.in(idProduto)},
            {u"f"_s, c.in(idFornecedor)},
            {u"cd"_s, texto(c, cdProdutoFornecedor)},
            {u"ean"_s, texto(c, cEAN)}};
    // The lines are released first because the subquery finds them through the association rows;
    // once those were deleted it would match nothing and the lines would keep a dead key.
    c.exec(sqlDesligaCodigoDasLinhas, v);
    c.exec(sqlExcluiCodigoDoFornecedor, v);
    // The result is 1 even when no association matched, so forgetting a code twice is not an
    // error.
    c.setRetorno(1);
}

const QString sqlInsereTributacao =
        u"INSERT INTO tbgTributacaoProduto (idProduto, idNota, qtProduto, cdSituacao, cdOrigem, "
        "sgUnidade, NCM, vlBruto, vlDesconto, aliqIPI, vlIPI, aliqICMS, vlICMS, vlBcICMS, "
        "vlCustoNota) VALUES (:p, :n, :q, :cst, :orig, :un, :ncm, :bruto, :desc, :aipi, :ipi, "
        ":aicms, :icms, :bc, :custo) RETURNING idTributacaoProduto"_s;

// Adds one tax row per call and does not look for an earlier row of the same product and note. The
// note's key may be missing and is then stored as NULL; rows that carry one are removed with their
// note by SPDfisNotaFiscal.
void SPItbgTributacaoProduto(ProcContext& c) {
    // The quantity must be whole. Texts that were not given become NULL, and so do amounts, so the
    // row shows which taxes the note did not state.
    const db::ResultSet r = c.exec(sqlInsereTributacao, {{u"p"_s, c.in(idProduto)},
                                                         {u"n"_s, chaveOuNula(c, idNota)},
                                                         {u"q"_s, quantidadeInteira(c, qtProduto)},
                                                         {u"cst"_s, textoOuNulo(c, cdSituacao)},
                                                         {u"orig"_s, textoOuNulo(c, cdOrigem)},
                                                         {u"un"_s, textoOuNulo(c, sgUnidade)},
                                                         {u"ncm"_s, textoOuNulo(c, NCM)},
                                                         {u"bruto"_s, unitario(c, vlBruto)},
                                                         {u"desc"_s, valor(c, vlDesconto)},
                                                         {u"aipi"_s, valor(c, aliqIPI)},
                                                         {u"ipi"_s, valor(c, vlIPI)},
                                                         {u"aicms"_s, valor(c, aliqICMS)},
                                                         {u"icms"_s, valor(c, vlICMS)},
                                                         {u"bc"_s, valor(c, vlBcICMS)},
                                                         {u"custo"_s, unitario(c, vlCustoNota)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idTributacaoProduto, id);
    c.setRetorno(id);
}

// Brings a product of a note into the shop's stock through the note's
// movement lines (see entradaPelaNota): each row of the note that carries
// the product brings its own quantity in once, for a user holding the
// supplier notes' import operation.
void SPIestAlteraEstoqueImportacao(ProcContext& c) {
    // The right is required before the quantity is read or the stock touched, so a refused user
    // changes nothing. The product and the store are handed over with the description of the
    // attempt.
    estoque::exigeOperacao(c, chaveOuNula(c, idUsuario), {estoque::OperacaoImportacaoNota},
                           u"dar entrada da nota no estoque"_s, c.in(idProduto), c.in(idLoja));
    const qint64 quantidade = quantidadeInteira(c, qtAtual);
    // The stock is not updated directly here: the work is left to the note's movement lines, which
    // is what lets SPDfisNotaFiscal give the same units back later.
    const QVariant linhaEstoque =
            estoque::entradaPelaNota(c, c.in(idNota), c.in(idProduto), c.in(idLoja), quantidade);
    // The stock row's key is published as the output and as the return value, exactly as
    // entradaPelaNota gave it.
    c.out(idProdutoLoja, linhaEstoque);
    c.setRetorno(linhaEstoque);
}

} // namespace

// Ties each procedure's public name to its parameter list and its function. The lists hold outputs
// as well as inputs, so a parameter newly read or written in a function above has to be added to
// its list here.
void registerFisNotaFornecedor() {
    db::ProcRegistry::add(u"SPIfisNotaFiscal"_s,
                          {idNota, idStatus, idFornecedor, idLoja, dtEmissao, dtRegistro, cdNota,
                           cdSerie, chNota, flPersonalizada, vlFrete, vlSeguro, vlDesconto,
                           vlOutrosCustos, vlTotalNota, dsInfAdicionais, flCadeiaVerificada,
                           idUsuarioCadeia},
                          SPIfisNotaFiscal);
    // @idUsuario is not used by the deletes themselves; it is passed on to SPDestMovimento, which
    // needs it for the check of the right.
    db::ProcRegistry::add(u"SPDfisNotaFiscal"_s, {idNota, idUsuario}, SPDfisNotaFiscal);
    db::ProcRegistry::add(
            u"SPIfisHistoricoNotaFiscal"_s,
            {idHistorico, idNota, idTipoHistorico, idUsuario, dtRegistro, dsHistorico},
            SPIfisHistoricoNotaFiscal);
    // The first two names are outputs only: the function fills them with the new key and does not
    // read what the caller put there.
    db::ProcRegistry::add(u"SPIestFornecedorLogradouro"_s,
                          {idFornecedor, idPessoa, nmPessoa, nmRazaoSocial, cdCNPJ, cdCidade,
                           nmLogradouro, cdCEP, nmBairro, nnEndereco, dsComplemento, nnIE, nnIM,
                           idCRT, cdTelefoneFixo},
                          SPIestFornecedorLogradouro);
    db::ProcRegistry::add(u"SPItbgProdutoFornecedorXML2"_s,
                          {idProdutoFornecedor, idProduto, cdProdutoFornecedor, cEAN, idFornecedor},
                          SPItbgProdutoFornecedorXML2);
    db::ProcRegistry::add(u"SPDtbgProdutoFornecedorXML"_s,
                          {idProduto, cdProdutoFornecedor, idFornecedor, cEAN},
                          SPDtbgProdutoFornecedorXML);
    db::ProcRegistry::add(u"SPItbgTributacaoProduto"_s,
                          {idTributacaoProduto, idProduto, qtProduto, cdSituacao, cdOrigem, idNota,
                           sgUnidade, NCM, vlBruto, vlDesconto, aliqIPI, vlIPI, aliqICMS, vlICMS,
                           vlBcICMS, vlCustoNota},
                          SPItbgTributacaoProduto);
    // @idProdutoLoja is an output. The caller names the product, store, note and quantity, and
    // receives the stock row they led to.
    db::ProcRegistry::add(u"SPIestAlteraEstoqueImportacao"_s,
                          {idProdutoLoja, idProduto, qtAtual, idLoja, idNota, idUsuario},
                          SPIestAlteraEstoqueImportacao);
}

} // namespace database
