// Supplier notes typed in by hand: the note with its stock movement, the
// header changes, the removal of one product from a saved note and the
// record of the note's XML file. The lines, tax rows and stock go through the
// same procedures as the notes read from their XML.
#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idNota = u"@idNota"_s;
const QString idMovimento = u"@idMovimento"_s;
const QString dsMovimento = u"@dsMovimento"_s;
const QString vlMovimento = u"@vlMovimento"_s;
const QString idCFOP = u"@idCFOP"_s;
const QString idFornecedorPJ = u"@idFornecedorPJ"_s;
const QString idLoja = u"@idLoja"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString dtEmissao = u"@dtEmissao"_s;
const QString dtRegistro = u"@dtRegistro"_s;
const QString cdNota = u"@cdNota"_s;
const QString cdSerie = u"@cdSerie"_s;
const QString chNota = u"@chNota"_s;
const QString dsInfAdicionais = u"@dsInfAdicionais"_s;
const QString vlFrete = u"@vlFrete"_s;
const QString vlSeguro = u"@vlSeguro"_s;
const QString vlDesconto = u"@vlDesconto"_s;
const QString vlOutrosCustos = u"@vlOutrosCustos"_s;
const QString vlTotalNota = u"@vlTotalNota"_s;
const QString idProduto = u"@idProduto"_s;
const QString idArquivoNotaFiscal = u"@idArquivoNotaFiscal"_s;
const QString idNotaFiscal = u"@idNotaFiscal"_s;
const QString nmArquivo = u"@nmArquivo"_s;

// A manual entry is a supplier-note entry: its lines leave the stock alone
// and the stock procedure brings each one in through its line.
constexpr int TipoEntradaNota = 2;

QVariant valor(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : Currency::fromVariant(v).toVariant();
}

QVariant texto(const ProcContext& c, const QString& p, int maximo) {
    const QString t = pessoa::texto(c, p);
    return t.isEmpty() ? QVariant() : QVariant(t.left(maximo));
}

// A date the form sends as "yyyy-MM-dd" (or a date value).
QVariant data(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v;
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    QDateTime d = db::parseIsoDateTime(t);
    if (!d.isValid()) throw db::DbError(db::ErrorKind::Other, u"Data inválida: %1"_s.arg(t));
    return d;
}

const QString sqlChaveEmOutraNota =
        u"SELECT COUNT(*) FROM fisNotaFiscal WHERE chNota = :ch AND idNota <> :n"_s;

// Whether another note already carries the access key.
bool chaveEmOutraNota(ProcContext& c, const QVariant& chave, qint64 nota) {
    if (chave.isNull()) return false;
    return c.scalar(sqlChaveEmOutraNota, {{u"ch"_s, chave}, {u"n"_s, nota}}).toLongLong() > 0;
}

// The note's columns both the insert and the update write.
db::Params colunasNota(const ProcContext& c, const QVariant& id) {
    return {{u"n"_s, id},
            {u"em"_s, chaveOuNula(c, idFornecedorPJ)},
            {u"loja"_s, chaveOuNula(c, idLoja)},
            {u"emissao"_s, data(c, dtEmissao)},
            {u"registro"_s, data(c, dtRegistro)},
            {u"cd"_s, texto(c, cdNota, 50)},
            {u"serie"_s, texto(c, cdSerie, 50)},
            {u"ch"_s, texto(c, chNota, 44)},
            {u"inf"_s, texto(c, dsInfAdicionais, 300)},
            {u"frete"_s, valor(c, vlFrete)},
            {u"seguro"_s, valor(c, vlSeguro)},
            {u"desc"_s, valor(c, vlDesconto)},
            {u"outros"_s, valor(c, vlOutrosCustos)},
            {u"total"_s, valor(c, vlTotalNota)}};
}

const QString sqlLinhasDeOutraLoja =
        u"SELECT MP.idMovimentoProduto, MP.idProduto, MP.idProdutoLoja, MP.qtEstoque, "
        "PL.idLoja FROM estMovimentoProduto MP JOIN estProdutoLoja PL "
        "ON PL.idProdutoLoja = MP.idProdutoLoja WHERE MP.idMovimento = :m AND MP.qtEstoque <> 0 "
        "AND PL.idLoja <> :l ORDER BY MP.idMovimentoProduto"_s;
const QString sqlMudaLojaDaLinha = u"UPDATE estMovimentoProduto SET idProdutoLoja = :pl "
                                   "WHERE idMovimentoProduto = :id"_s;

// Moves what the movement's lines brought into the stock from the shop they
// went to over to `lojaNova`, so a note whose shop was corrected leaves its
// units in the shop it now names.
void mudaLojaDasLinhas(ProcContext& c, const QVariant& movimento, const QVariant& lojaNova) {
    const db::ResultSet linhas =
            c.exec(sqlLinhasDeOutraLoja, {{u"m"_s, movimento}, {u"l"_s, lojaNova}});
    QList<std::pair<QVariant, QVariant>> travar;
    for (int i = 0; i < linhas.rowCount(); ++i)
        travar << std::pair<QVariant, QVariant>{linhas.cell(i, 1), linhas.cell(i, 4)}
               << std::pair<QVariant, QVariant>{linhas.cell(i, 1), lojaNova};
    estoque::travaEmOrdem(c, travar);
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const qint64 quantidade = linhas.cell(i, 3).toLongLong();
        // Never below zero in the shop the units leave (sold there meanwhile).
        estoque::somaNaLinha(c, linhas.cell(i, 2), -quantidade);
        const QVariant nova = estoque::somaEstoque(c, linhas.cell(i, 1), lojaNova, quantidade);
        c.exec(sqlMudaLojaDaLinha, {{u"pl"_s, nova}, {u"id"_s, linhas.cell(i, 0)}});
    }
}

const QString sqlAgora = u"SELECT "_s;
const QString sqlInsereNota =
        u"INSERT INTO fisNotaFiscal (idEmitente, idLoja, dtEmissao, dtRegistro, cdNota, "
        "cdSerie, chNota, dsInfAdicionais, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, "
        "vlTotalNota, flManual) VALUES (:em, :loja, :emissao, :registro, :cd, :serie, :ch, "
        ":inf, :frete, :seguro, :desc, :outros, :total, 1) RETURNING idNota"_s;

// A note typed in by hand (flManual = 1) with its stock movement, dated by
// the server's clock. @idNota and @Retorno: the note; @idMovimento: the
// movement. A key another note already carries is refused (-1).
void SPIimportacaoManual(ProcContext& c) {
    if (chaveOuNula(c, idLoja).isNull() || chaveEmOutraNota(c, texto(c, chNota, 44), 0)) {
        c.setRetorno(-1);
        return;
    }
    const db::Params v = colunasNota(c, QVariant());
    // Without a registration date the note takes the server's.
    QVariant registro = v.FindParam(u"registro"_s)->Value;
    if (registro.isNull()) registro = c.scalar(sqlAgora + c.dialect().now());
    const db::ResultSet r = c.exec(sqlInsereNota, v, {{u"registro"_s, registro}});
    const qint64 nota = r.cell(0, 0).toLongLong();
    db::StoredProc mov(&c.conn, u"SPIestMovimento6"_s);
    mov.ParamByName(dsMovimento).Value = texto(c, dsMovimento, 250);
    mov.ParamByName(vlMovimento).Value = valor(c, vlMovimento);
    mov.ParamByName(idCFOP).Value = chaveOuNula(c, idCFOP);
    mov.ParamByName(u"@idTipoMovimento"_s).Value = TipoEntradaNota;
    mov.ParamByName(idNota).Value = nota;
    mov.ParamByName(idLoja).Value = c.in(idLoja);
    mov.ParamByName(idUsuario).Value = chaveOuNula(c, idUsuario);
    mov.ExecProc();
    const qint64 movimento = mov.ParamByName(idMovimento).Value.toLongLong();
    if (movimento <= 0)
        throw db::DbError(db::ErrorKind::Other, u"Movimento da nota não gravado."_s);
    c.out(idNota, nota);
    c.out(idMovimento, movimento);
    c.setRetorno(nota);
}

const QString sqlLojaDoMovimento = u"SELECT idLoja, idTipoMovimento FROM estMovimento "
                                   "WHERE idMovimento = :m AND idNota = :n"_s;
const QString sqlAlteraNota =
        u"UPDATE fisNotaFiscal SET idEmitente = :em, idLoja = :loja, dtEmissao = :emissao, "
        "dtRegistro = COALESCE(:registro, dtRegistro), cdNota = :cd, cdSerie = :serie, chNota = "
        ":ch, "
        "dsInfAdicionais = :inf, vlFrete = :frete, vlSeguro = :seguro, vlDesconto = :desc, "
        "vlOutrosCustos = :outros, vlTotalNota = :total WHERE idNota = :n AND flManual = 1"_s;
const QString sqlAlteraMovimento =
        u"UPDATE estMovimento SET vlMovimento = :vl, idCFOP = :cfop, idLoja = :l "
        "WHERE idMovimento = :m"_s;

// The header of a note typed in by hand and of its movement. A note of
// the XML route, a movement of another note or a key another note
// carries is refused (-1). When the shop changes, what the lines brought
// into the stock moves to the new shop, for a user (@idUsuario) holding
// the movement's operation.
void SPUimportacaoManual(ProcContext& c) {
    const qint64 nota = chave(c, idNota);
    const QVariant loja = chaveOuNula(c, idLoja);
    const db::ResultSet mov = c.exec(sqlLojaDoMovimento + c.dialect().forUpdate(),
                                     {{u"m"_s, c.in(idMovimento)}, {u"n"_s, nota}});
    if (nota <= 0 || loja.isNull() || mov.rowCount() != 1 ||
        chaveEmOutraNota(c, texto(c, chNota, 44), nota)) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet r = c.exec(sqlAlteraNota, colunasNota(c, nota));
    if (r.rowsAffected != 1) {
        c.setRetorno(-1);
        return;
    }
    if (mov.cell(0, 0).toLongLong() != loja.toLongLong()) {
        estoque::exigeOperacaoDoMovimento(c, chaveOuNula(c, idUsuario), mov.cell(0, 1).toInt(),
                                          u"mudar a loja da nota"_s);
        mudaLojaDasLinhas(c, c.in(idMovimento), loja);
    }
    c.exec(sqlAlteraMovimento, {{u"vl"_s, valor(c, vlMovimento)},
                                {u"cfop"_s, chaveOuNula(c, idCFOP)},
                                {u"l"_s, loja},
                                {u"m"_s, c.in(idMovimento)}});
    c.setRetorno(nota);
}

const QString sqlTipoELojaDoMovimento =
        u"SELECT idTipoMovimento, idLoja FROM estMovimento WHERE idMovimento = :m"_s;
const QString sqlLinhasDoProduto =
        u"SELECT idMovimentoProduto FROM estMovimentoProduto "
        "WHERE idMovimento = :m AND idProduto = :p ORDER BY idMovimentoProduto"_s;

// Removes a product's lines from a movement, taking back from the stock
// what they brought in, for a user (@idUsuario) holding the movement's
// operation. @Retorno: the lines removed.
void SPDestMovimentoPorProduto(ProcContext& c) {
    const db::ResultSet tipo = c.exec(sqlTipoELojaDoMovimento, {{u"m"_s, c.in(idMovimento)}});
    if (tipo.rowCount() == 1)
        estoque::exigeOperacaoDoMovimento(c, chaveOuNula(c, idUsuario), tipo.cell(0, 0).toInt(),
                                          u"remover o produto da nota"_s, c.in(idProduto),
                                          tipo.cell(0, 1));
    const db::ResultSet linhas =
            c.exec(sqlLinhasDoProduto, {{u"m"_s, c.in(idMovimento)}, {u"p"_s, c.in(idProduto)}});
    QList<qint64> ids;
    for (int i = 0; i < linhas.rowCount(); ++i) ids << linhas.cell(i, 0).toLongLong();
    estoque::desfazLinhas(c, ids);
    c.setRetorno(static_cast<qint64>(ids.size()));
}

const QString sqlExcluiTributacaoProduto =
        u"DELETE FROM tbgTributacaoProduto WHERE idNota = :n AND idProduto = :p"_s;

// Removes a product's tax rows from a note. @Retorno: the rows removed.
void SPDtbgTributacaoPorProduto(ProcContext& c) {
    const db::ResultSet r =
            c.exec(sqlExcluiTributacaoProduto, {{u"n"_s, c.in(idNota)}, {u"p"_s, c.in(idProduto)}});
    c.setRetorno(static_cast<qint64>(r.rowsAffected));
}

const QString sqlInsereArquivo =
        u"INSERT INTO fisArquivoNotaFiscal (idNotaFiscal, nmArquivo, dtRegistro) "
        "VALUES (:n, :nm, %1) RETURNING idArquivoNotaFiscal"_s;

// Records the XML file of a note: a bare file name, never a path.
void SPIfisArquivoNotaFiscal(ProcContext& c) {
    const QString nome = pessoa::texto(c, nmArquivo);
    if (chave(c, idNotaFiscal) <= 0 || nome.isEmpty() || nome.size() > 100 ||
        nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) ||
        nome.contains(u".."_s)) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet r = c.exec(sqlInsereArquivo.arg(c.dialect().now()),
                                   {{u"n"_s, c.in(idNotaFiscal)}, {u"nm"_s, nome}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idArquivoNotaFiscal, id);
    c.setRetorno(id);
}

const QString sqlExcluiArquivos = u"DELETE FROM fisArquivoNotaFiscal WHERE idNotaFiscal = :n"_s;

// Forgets the XML file records of a note. @Retorno: the note.
void SPDfisArquivoNotaFiscal(ProcContext& c) {
    const qint64 nota = chave(c, idNotaFiscal);
    if (nota <= 0) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiArquivos, {{u"n"_s, nota}});
    c.setRetorno(nota);
}

} // namespace

void registerFisNotaManual() {
    db::ProcRegistry::add(u"SPIimportacaoManual"_s,
                          {idNota, idMovimento, dsMovimento, vlMovimento, idCFOP, idFornecedorPJ,
                           idLoja, idUsuario, dtEmissao, dtRegistro, cdNota, cdSerie, chNota,
                           dsInfAdicionais, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos,
                           vlTotalNota},
                          SPIimportacaoManual);
    db::ProcRegistry::add(u"SPUimportacaoManual"_s,
                          {idNota, idMovimento, vlMovimento, idFornecedorPJ, idLoja, idCFOP,
                           dtEmissao, dtRegistro, cdNota, cdSerie, chNota, dsInfAdicionais, vlFrete,
                           vlSeguro, vlDesconto, vlOutrosCustos, vlTotalNota, idUsuario},
                          SPUimportacaoManual);
    db::ProcRegistry::add(u"SPDestMovimentoPorProduto"_s, {idMovimento, idProduto, idUsuario},
                          SPDestMovimentoPorProduto);
    db::ProcRegistry::add(u"SPDtbgTributacaoPorProduto"_s, {idNota, idProduto},
                          SPDtbgTributacaoPorProduto);
    db::ProcRegistry::add(u"SPIfisArquivoNotaFiscal"_s,
                          {idArquivoNotaFiscal, idNotaFiscal, nmArquivo}, SPIfisArquivoNotaFiscal);
    db::ProcRegistry::add(u"SPDfisArquivoNotaFiscal"_s, {idNotaFiscal}, SPDfisArquivoNotaFiscal);
}

} // namespace database
