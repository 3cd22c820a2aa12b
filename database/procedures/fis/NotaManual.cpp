// Supplier notes typed in by hand: the note with its stock movement, the
// header changes, the removal of one product from a saved note and the
// record of the note's XML file. The lines, tax rows and stock go through the
// same procedures as the notes read from their XML.
#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idNota = QStringLiteral("@idNota");
const QString idMovimento = QStringLiteral("@idMovimento");
const QString dsMovimento = QStringLiteral("@dsMovimento");
const QString vlMovimento = QStringLiteral("@vlMovimento");
const QString idCFOP = QStringLiteral("@idCFOP");
const QString idFornecedorPJ = QStringLiteral("@idFornecedorPJ");
const QString idLoja = QStringLiteral("@idLoja");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString dtEmissao = QStringLiteral("@dtEmissao");
const QString dtRegistro = QStringLiteral("@dtRegistro");
const QString cdNota = QStringLiteral("@cdNota");
const QString cdSerie = QStringLiteral("@cdSerie");
const QString chNota = QStringLiteral("@chNota");
const QString dsInfAdicionais = QStringLiteral("@dsInfAdicionais");
const QString vlFrete = QStringLiteral("@vlFrete");
const QString vlSeguro = QStringLiteral("@vlSeguro");
const QString vlDesconto = QStringLiteral("@vlDesconto");
const QString vlOutrosCustos = QStringLiteral("@vlOutrosCustos");
const QString vlTotalNota = QStringLiteral("@vlTotalNota");
const QString idProduto = QStringLiteral("@idProduto");
const QString idArquivoNotaFiscal = QStringLiteral("@idArquivoNotaFiscal");
const QString idNotaFiscal = QStringLiteral("@idNotaFiscal");
const QString nmArquivo = QStringLiteral("@nmArquivo");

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
    if (!d.isValid()) throw db::DbError(db::ErrorKind::Other, QStringLiteral("Data inválida: %1").arg(t));
    return d;
}

// Whether another note already carries the access key.
bool chaveEmOutraNota(ProcContext& c, const QVariant& chave, qint64 nota) {
    if (chave.isNull()) return false;
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM fisNotaFiscal WHERE chNota = :ch AND idNota <> :n"),
                    {{QStringLiteral("ch"), chave}, {QStringLiteral("n"), nota}})
               .toLongLong() > 0;
}

// The note's columns both the insert and the update write.
using ColunasNota = std::vector<std::pair<QString, QVariant>>;
ColunasNota colunasNota(const ProcContext& c, const QVariant& id) {
    return {{QStringLiteral("n"), id},
            {QStringLiteral("em"), chaveOuNula(c, idFornecedorPJ)},
            {QStringLiteral("loja"), chaveOuNula(c, idLoja)},
            {QStringLiteral("emissao"), data(c, dtEmissao)},
            {QStringLiteral("registro"), data(c, dtRegistro)},
            {QStringLiteral("cd"), texto(c, cdNota, 50)},
            {QStringLiteral("serie"), texto(c, cdSerie, 50)},
            {QStringLiteral("ch"), texto(c, chNota, 44)},
            {QStringLiteral("inf"), texto(c, dsInfAdicionais, 300)},
            {QStringLiteral("frete"), valor(c, vlFrete)},
            {QStringLiteral("seguro"), valor(c, vlSeguro)},
            {QStringLiteral("desc"), valor(c, vlDesconto)},
            {QStringLiteral("outros"), valor(c, vlOutrosCustos)},
            {QStringLiteral("total"), valor(c, vlTotalNota)}};
}

db::ResultSet executa(ProcContext& c, const QString& sql, const ColunasNota& valores) {
    db::Params p;
    for (const auto& [nome, v] : valores) p.ParamByName(nome).Value = v;
    return c.conn.execute(sql, p);
}

// Moves what the movement's lines brought into the stock from the shop they
// went to over to `lojaNova`, so a note whose shop was corrected leaves its
// units in the shop it now names.
void mudaLojaDasLinhas(ProcContext& c, const QVariant& movimento, const QVariant& lojaNova) {
    const db::ResultSet linhas = c.exec(
        QStringLiteral("SELECT MP.idMovimentoProduto, MP.idProduto, MP.idProdutoLoja, MP.qtEstoque, PL.idLoja FROM estMovimentoProduto MP "
                       "JOIN estProdutoLoja PL ON PL.idProdutoLoja = MP.idProdutoLoja "
                       "WHERE MP.idMovimento = :m AND MP.qtEstoque <> 0 AND PL.idLoja <> :l ORDER BY MP.idMovimentoProduto"),
        {{QStringLiteral("m"), movimento}, {QStringLiteral("l"), lojaNova}});
    QList<std::pair<QVariant, QVariant>> travar;
    for (int i = 0; i < linhas.rowCount(); ++i)
        travar << std::pair<QVariant, QVariant>{linhas.cell(i, 1), linhas.cell(i, 4)} << std::pair<QVariant, QVariant>{linhas.cell(i, 1), lojaNova};
    estoque::travaEmOrdem(c, travar);
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const qint64 quantidade = linhas.cell(i, 3).toLongLong();
        // Never below zero in the shop the units leave (sold there meanwhile).
        estoque::somaNaLinha(c, linhas.cell(i, 2), -quantidade);
        const QVariant nova = estoque::somaEstoque(c, linhas.cell(i, 1), lojaNova, quantidade);
        c.exec(QStringLiteral("UPDATE estMovimentoProduto SET idProdutoLoja = :pl WHERE idMovimentoProduto = :id"),
               {{QStringLiteral("pl"), nova}, {QStringLiteral("id"), linhas.cell(i, 0)}});
    }
}

} // namespace

void registerFisNotaManual() {
    // A note typed in by hand (flManual = 1) with its stock movement, dated by
    // the server's clock. @idNota and @Retorno: the note; @idMovimento: the
    // movement. A key another note already carries is refused (-1).
    db::ProcRegistry::add(QStringLiteral("SPIimportacaoManual"),
        {idNota, idMovimento, dsMovimento, vlMovimento, idCFOP, idFornecedorPJ, idLoja, idUsuario, dtEmissao, dtRegistro,
         cdNota, cdSerie, chNota, dsInfAdicionais, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, vlTotalNota},
        [](ProcContext& c) {
            if (chaveOuNula(c, idLoja).isNull() || chaveEmOutraNota(c, texto(c, chNota, 44), 0)) {
                c.setRetorno(-1);
                return;
            }
            ColunasNota v = colunasNota(c, QVariant());
            // Without a registration date the note takes the server's.
            if (v[4].second.isNull()) v[4].second = c.scalar(QStringLiteral("SELECT ") + c.dialect().now());
            const db::ResultSet r = executa(
                c,
                QStringLiteral("INSERT INTO fisNotaFiscal (idEmitente, idLoja, dtEmissao, dtRegistro, cdNota, cdSerie, chNota, "
                               "dsInfAdicionais, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, vlTotalNota, flManual) "
                               "VALUES (:em, :loja, :emissao, :registro, :cd, :serie, :ch, :inf, :frete, :seguro, :desc, "
                               ":outros, :total, 1) RETURNING idNota"),
                v);
            const qint64 nota = r.cell(0, 0).toLongLong();
            db::StoredProc mov(&c.conn, QStringLiteral("SPIestMovimento6"));
            mov.ParamByName(QStringLiteral("@dsMovimento")).Value = texto(c, dsMovimento, 250);
            mov.ParamByName(QStringLiteral("@vlMovimento")).Value = valor(c, vlMovimento);
            mov.ParamByName(QStringLiteral("@idCFOP")).Value = chaveOuNula(c, idCFOP);
            mov.ParamByName(QStringLiteral("@idTipoMovimento")).Value = TipoEntradaNota;
            mov.ParamByName(QStringLiteral("@idNota")).Value = nota;
            mov.ParamByName(QStringLiteral("@idLoja")).Value = c.in(idLoja);
            mov.ParamByName(QStringLiteral("@idUsuario")).Value = chaveOuNula(c, idUsuario);
            mov.ExecProc();
            const qint64 movimento = mov.ParamByName(idMovimento).Value.toLongLong();
            if (movimento <= 0) throw db::DbError(db::ErrorKind::Other, QStringLiteral("Movimento da nota não gravado."));
            c.out(idNota, nota);
            c.out(idMovimento, movimento);
            c.setRetorno(nota);
        });

    // The header of a note typed in by hand and of its movement. A note of
    // the XML route, a movement of another note or a key another note
    // carries is refused (-1). When the shop changes, what the lines brought
    // into the stock moves to the new shop, for a user (@idUsuario) holding
    // the movement's operation.
    db::ProcRegistry::add(QStringLiteral("SPUimportacaoManual"),
        {idNota, idMovimento, vlMovimento, idFornecedorPJ, idLoja, idCFOP, dtEmissao, dtRegistro, cdNota, cdSerie, chNota,
         dsInfAdicionais, vlFrete, vlSeguro, vlDesconto, vlOutrosCustos, vlTotalNota, idUsuario},
        [](ProcContext& c) {
            const qint64 nota = chave(c, idNota);
            const QVariant loja = chaveOuNula(c, idLoja);
            const db::ResultSet mov = c.exec(QStringLiteral("SELECT idLoja, idTipoMovimento FROM estMovimento WHERE idMovimento = :m AND idNota = :n") +
                                                 c.dialect().forUpdate(),
                                             {{QStringLiteral("m"), c.in(idMovimento)}, {QStringLiteral("n"), nota}});
            if (nota <= 0 || loja.isNull() || mov.rowCount() != 1 || chaveEmOutraNota(c, texto(c, chNota, 44), nota)) {
                c.setRetorno(-1);
                return;
            }
            const ColunasNota v = colunasNota(c, nota);
            const db::ResultSet r = executa(
                c,
                QStringLiteral("UPDATE fisNotaFiscal SET idEmitente = :em, idLoja = :loja, dtEmissao = :emissao, "
                               "dtRegistro = COALESCE(:registro, dtRegistro), cdNota = :cd, cdSerie = :serie, chNota = :ch, "
                               "dsInfAdicionais = :inf, vlFrete = :frete, vlSeguro = :seguro, vlDesconto = :desc, "
                               "vlOutrosCustos = :outros, vlTotalNota = :total WHERE idNota = :n AND flManual = 1"),
                v);
            if (r.rowsAffected != 1) {
                c.setRetorno(-1);
                return;
            }
            if (mov.cell(0, 0).toLongLong() != loja.toLongLong()) {
                estoque::exigeOperacaoDoMovimento(c, chaveOuNula(c, idUsuario), mov.cell(0, 1).toInt(),
                                                  QStringLiteral("mudar a loja da nota"));
                mudaLojaDasLinhas(c, c.in(idMovimento), loja);
            }
            c.exec(QStringLiteral("UPDATE estMovimento SET vlMovimento = :vl, idCFOP = :cfop, idLoja = :l WHERE idMovimento = :m"),
                   {{QStringLiteral("vl"), valor(c, vlMovimento)},
                    {QStringLiteral("cfop"), chaveOuNula(c, idCFOP)},
                    {QStringLiteral("l"), loja},
                    {QStringLiteral("m"), c.in(idMovimento)}});
            c.setRetorno(nota);
        });

    // Removes a product's lines from a movement, taking back from the stock
    // what they brought in, for a user (@idUsuario) holding the movement's
    // operation. @Retorno: the lines removed.
    db::ProcRegistry::add(QStringLiteral("SPDestMovimentoPorProduto"), {idMovimento, idProduto, idUsuario}, [](ProcContext& c) {
        const db::ResultSet tipo = c.exec(QStringLiteral("SELECT idTipoMovimento, idLoja FROM estMovimento WHERE idMovimento = :m"),
                                          {{QStringLiteral("m"), c.in(idMovimento)}});
        if (tipo.rowCount() == 1)
            estoque::exigeOperacaoDoMovimento(c, chaveOuNula(c, idUsuario), tipo.cell(0, 0).toInt(), QStringLiteral("remover o produto da nota"),
                                              c.in(idProduto), tipo.cell(0, 1));
        const db::ResultSet linhas = c.exec(QStringLiteral("SELECT idMovimentoProduto FROM estMovimentoProduto "
                                                           "WHERE idMovimento = :m AND idProduto = :p ORDER BY idMovimentoProduto"),
                                            {{QStringLiteral("m"), c.in(idMovimento)}, {QStringLiteral("p"), c.in(idProduto)}});
        QList<qint64> ids;
        for (int i = 0; i < linhas.rowCount(); ++i) ids << linhas.cell(i, 0).toLongLong();
        estoque::desfazLinhas(c, ids);
        c.setRetorno(static_cast<qint64>(ids.size()));
    });

    // Removes a product's tax rows from a note. @Retorno: the rows removed.
    db::ProcRegistry::add(QStringLiteral("SPDtbgTributacaoPorProduto"), {idNota, idProduto}, [](ProcContext& c) {
        const db::ResultSet r = c.exec(QStringLiteral("DELETE FROM tbgTributacaoProduto WHERE idNota = :n AND idProduto = :p"),
                                       {{QStringLiteral("n"), c.in(idNota)}, {QStringLiteral("p"), c.in(idProduto)}});
        c.setRetorno(static_cast<qint64>(r.rowsAffected));
    });

    // Records the XML file of a note: a bare file name, never a path.
    db::ProcRegistry::add(QStringLiteral("SPIfisArquivoNotaFiscal"), {idArquivoNotaFiscal, idNotaFiscal, nmArquivo},
        [](ProcContext& c) {
            const QString nome = pessoa::texto(c, nmArquivo);
            if (chave(c, idNotaFiscal) <= 0 || nome.isEmpty() || nome.size() > 100 || nome.contains(QLatin1Char('/')) ||
                nome.contains(QLatin1Char('\\')) || nome.contains(QStringLiteral(".."))) {
                c.setRetorno(-1);
                return;
            }
            const db::ResultSet r = c.exec(
                QStringLiteral("INSERT INTO fisArquivoNotaFiscal (idNotaFiscal, nmArquivo, dtRegistro) VALUES (:n, :nm, %1) "
                               "RETURNING idArquivoNotaFiscal")
                    .arg(c.dialect().now()),
                {{QStringLiteral("n"), c.in(idNotaFiscal)}, {QStringLiteral("nm"), nome}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idArquivoNotaFiscal, id);
            c.setRetorno(id);
        });

    // Forgets the XML file records of a note. @Retorno: the note.
    db::ProcRegistry::add(QStringLiteral("SPDfisArquivoNotaFiscal"), {idNotaFiscal}, [](ProcContext& c) {
        const qint64 nota = chave(c, idNotaFiscal);
        if (nota <= 0) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM fisArquivoNotaFiscal WHERE idNotaFiscal = :n"), {{QStringLiteral("n"), nota}});
        c.setRetorno(nota);
    });
}

} // namespace database
