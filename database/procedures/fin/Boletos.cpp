// Boletos and their remittance queue. The nosso-número is issued here, per
// account, by incrementing the account's counter in its own row; the checks
// that keep a boleto consistent (one standing boleto per instalment, records
// of a file never deleted, a printed or sent boleto never deleted) run here,
// where the rows are written.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using recebiveis::Recusa;

const QString pIdBoleto = QStringLiteral("@idBoleto");
const QString pIdBoletoArquivoRemessa = QStringLiteral("@idBoletoArquivoRemessa");

// Largest nosso-número each bank's codes can carry: bank 1 writes eleven
// digits, bank 2 seven (an eighth digit would be cut from its text).
qint64 maiorNossoNumero(qint64 banco) { return banco == 2 ? 9999999LL : 99999999999LL; }

// Columns SPUfinBoleto writes, each from the parameter of the same name.
const QStringList colunasBoleto = {
    QStringLiteral("dsLocalPagamento"), QStringLiteral("nmCedente"), QStringLiteral("cdCNPJCedente"),
    QStringLiteral("dsAgenciaCodCedente"), QStringLiteral("cdCedente"), QStringLiteral("dsEnderecoCedente"),
    QStringLiteral("dtDocumento"), QStringLiteral("nnDocumento"), QStringLiteral("cdEspecieDoc"),
    QStringLiteral("nnEspecieDoc"), QStringLiteral("cdAceite"), QStringLiteral("dsNossoNumero"),
    QStringLiteral("cdCarteira"), QStringLiteral("cdEspecie"), QStringLiteral("vlDocumento"),
    QStringLiteral("dtVencimento"), QStringLiteral("nmSacado"), QStringLiteral("cdCPFSacado"),
    QStringLiteral("nmEnderecoSacado"), QStringLiteral("nnEnderecoSacado"), QStringLiteral("nmBairroSacado"),
    QStringLiteral("nmCidadeSacado"), QStringLiteral("cdUFSacado"), QStringLiteral("cdCEPSacado"),
    QStringLiteral("cdCodBarras"), QStringLiteral("dsLinhaDigitavel"), QStringLiteral("dsInstrucoes1"),
    QStringLiteral("dsInstrucoes2"), QStringLiteral("dsInstrucoes3"), QStringLiteral("dsInstrucoes4"),
    QStringLiteral("dsInstrucoes5"), QStringLiteral("dsInstrucoes6"), QStringLiteral("idLojaEmite"),
    QStringLiteral("idUnidadeEmite"), QStringLiteral("dtPago"), QStringLiteral("dtCredito"),
    QStringLiteral("vlLiquido"), QStringLiteral("dtTarifa"), QStringLiteral("vlTarifa"),
    QStringLiteral("dtProcessamento"), QStringLiteral("idUsuarioProcessa"), QStringLiteral("flImpresso"),
    QStringLiteral("flSacadoPessoaFisica"), QStringLiteral("flPixPendente")};

QVariant flagOuNula(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? QVariant() : QVariant(v.toBool() ? 1 : 0);
}

void exigeBoleto(ProcContext& c, qint64 idBoleto) {
    if (c.scalar(QStringLiteral("SELECT 1 FROM finBoleto WHERE idBoleto = :b"), {{QStringLiteral("b"), idBoleto}}).isNull())
        Recusa(QStringLiteral("Boleto %1 inexistente.").arg(idBoleto));
}

} // namespace

void registerFinBoleto() {
    // A new boleto of an instalment with the next nosso-número of the account.
    db::ProcRegistry::add(QStringLiteral("SPIfinBoleto_nnNossoNumero"),
        {pIdBoleto, QStringLiteral("@nnNossoNumero"), QStringLiteral("@idFatura"), QStringLiteral("@idContaBancaria"),
         QStringLiteral("@idBanco"), QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            const qint64 fatura = chave(c, QStringLiteral("@idFatura"));
            const qint64 conta = chave(c, QStringLiteral("@idContaBancaria"));
            const qint64 banco = chave(c, QStringLiteral("@idBanco"));
            // The instalment's row is locked so two workstations cannot both
            // find it without a boleto.
            const db::ResultSet f = c.exec(QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idFatura = :f") + c.dialect().forUpdate(),
                                           {{QStringLiteral("f"), fatura}});
            if (f.rowCount() != 1) Recusa(QStringLiteral("Parcela %1 inexistente.").arg(fatura));
            const db::ResultSet oferta = c.exec(QStringLiteral("SELECT C.idContaBancaria, C.idBanco FROM vwFaturaGeracaoBoleto F "
                                                               "INNER JOIN vwContaBancariaLoja C ON C.idLojaConta = F.idLoja "
                                                               "WHERE F.idFatura = :f"),
                                                {{QStringLiteral("f"), fatura}});
            if (oferta.rowCount() != 1)
                Recusa(QStringLiteral("A parcela %1 não pode receber boleto: está paga, excluída, já tem boleto ou a loja não tem conta bancária.")
                           .arg(fatura));
            if (oferta.cell(0, 0).toLongLong() != conta || oferta.cell(0, 1).toLongLong() != banco)
                Recusa(QStringLiteral("A conta bancária informada não é a da loja da parcela %1.").arg(fatura));
            const db::ResultSet n = c.exec(QStringLiteral("UPDATE finContaBancaria SET nnUltimoNossoNumero = nnUltimoNossoNumero + 1 "
                                                          "WHERE idContaBancaria = :c RETURNING nnUltimoNossoNumero"),
                                           {{QStringLiteral("c"), conta}});
            const qint64 nosso = n.cell(0, 0).toLongLong();
            if (nosso > maiorNossoNumero(banco))
                Recusa(QStringLiteral("A numeração de boletos da conta bancária se esgotou (nosso-número %1).").arg(nosso));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, nnNossoNumero, dtEmissao, idUsuario) "
                                                    "VALUES (:f, :c, :b, :n, ivelo_now(), :u) RETURNING idBoleto"),
                                     {{QStringLiteral("f"), fatura},
                                      {QStringLiteral("c"), conta},
                                      {QStringLiteral("b"), banco},
                                      {QStringLiteral("n"), nosso},
                                      {QStringLiteral("u"), chaveOuNula(c, QStringLiteral("@idUsuario"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(pIdBoleto, id);
            c.out(QStringLiteral("@nnNossoNumero"), QString::number(nosso));
            c.setRetorno(id);
        });

    // The codes and printed data of a boleto issued by the procedure above.
    {
        QStringList params{pIdBoleto, QStringLiteral("@nnNossoNumero"), QStringLiteral("@idFatura")};
        for (const QString& col : colunasBoleto) params << QLatin1Char('@') + col;
        db::ProcRegistry::add(QStringLiteral("SPUfinBoleto"), params, [](ProcContext& c) {
            const qint64 id = chave(c, pIdBoleto);
            const db::ResultSet atual = c.exec(QStringLiteral("SELECT nnNossoNumero, idFatura FROM finBoleto WHERE idBoleto = :b"),
                                               {{QStringLiteral("b"), id}});
            if (atual.rowCount() != 1) Recusa(QStringLiteral("Boleto %1 inexistente.").arg(id));
            // The number and the instalment are the database's: a caller may
            // repeat them, never change them.
            if (!c.isNull(QStringLiteral("@nnNossoNumero")) &&
                c.in(QStringLiteral("@nnNossoNumero")).toString().toLongLong() != atual.cell(0, 0).toLongLong())
                Recusa(QStringLiteral("O nosso-número do boleto %1 não pode ser alterado.").arg(id));
            if (!c.isNull(QStringLiteral("@idFatura")) && chave(c, QStringLiteral("@idFatura")) != atual.cell(0, 1).toLongLong())
                Recusa(QStringLiteral("A parcela do boleto %1 não pode ser alterada.").arg(id));
            QStringList sets;
            db::Params p;
            for (const QString& col : colunasBoleto) {
                const QString param = QLatin1Char('@') + col;
                sets << col + QStringLiteral(" = :") + col;
                QVariant v = c.in(param);
                if (col.startsWith(QLatin1String("fl"))) v = flagOuNula(c, param);
                else if (col == QLatin1String("idUnidadeEmite") || col == QLatin1String("idLojaEmite") ||
                         col == QLatin1String("idUsuarioProcessa"))
                    v = chaveOuNula(c, param);
                else if (v.typeId() == QMetaType::QString) v = textoOuNulo(c, param);
                p.ParamByName(col).Value = v;
            }
            // Unset flags keep their column default.
            sets.removeAll(QStringLiteral("flImpresso = :flImpresso"));
            sets.removeAll(QStringLiteral("flPixPendente = :flPixPendente"));
            sets << QStringLiteral("flImpresso = COALESCE(:flImpresso, flImpresso)")
                 << QStringLiteral("flPixPendente = COALESCE(:flPixPendente, flPixPendente)");
            p.ParamByName(QStringLiteral("id")).Value = id;
            c.conn.execute(QStringLiteral("UPDATE finBoleto SET %1 WHERE idBoleto = :id").arg(sets.join(QStringLiteral(", "))), p);
            c.setRetorno(id);
        });
    }

    // What the PIX service answered, kept whole: the boleto is registered
    // (and no longer waits for a verification).
    db::ProcRegistry::add(QStringLiteral("SPUfinBoleto_PIX"),
        {pIdBoleto, QStringLiteral("@codQrcode"), QStringLiteral("@codUrlQrcode")}, [](ProcContext& c) {
            const qint64 id = chave(c, pIdBoleto);
            const QString qr = texto(c, QStringLiteral("@codQrcode"));
            if (qr.isEmpty()) Recusa(QStringLiteral("Boleto/PIX não foi gerado! codQrcode vazio!"));
            const QString url = texto(c, QStringLiteral("@codUrlQrcode"));
            const qint64 n = c.exec(QStringLiteral("UPDATE finBoleto SET codQrcode = :q, codUrlQrcode = :u, flPixPendente = 0, flPixVerificar = 0 "
                                                   "WHERE idBoleto = :b"),
                                    {{QStringLiteral("q"), qr},
                                     {QStringLiteral("u"), url.isEmpty() ? QVariant() : QVariant(url)},
                                     {QStringLiteral("b"), id}})
                                 .rowsAffected;
            if (n != 1) Recusa(QStringLiteral("Boleto %1 inexistente.").arg(id));
            c.setRetorno(id);
        });

    // A PIX boleto still waiting whose registration the bank may hold all
    // the same: kept for someone to check with the bank.
    db::ProcRegistry::add(QStringLiteral("SPUfinBoleto_PixVerificar"), {pIdBoleto}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdBoleto);
        const qint64 n = c.exec(QStringLiteral("UPDATE finBoleto SET flPixVerificar = 1 WHERE idBoleto = :b AND flPixPendente = 1"),
                                {{QStringLiteral("b"), id}})
                             .rowsAffected;
        if (n != 1) Recusa(QStringLiteral("Boleto PIX %1 inexistente ou já registrado.").arg(id));
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUfinBoleto_flImpresso"), {pIdBoleto, QStringLiteral("@flImpresso")}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdBoleto);
        const qint64 n = c.exec(QStringLiteral("UPDATE finBoleto SET flImpresso = :i WHERE idBoleto = :b"),
                                {{QStringLiteral("i"), flag(c, QStringLiteral("@flImpresso"), 1)}, {QStringLiteral("b"), id}})
                             .rowsAffected;
        if (n != 1) Recusa(QStringLiteral("Boleto %1 inexistente.").arg(id));
        c.setRetorno(id);
    });

    // A boleto is deleted only while the bank has never been told of it:
    // never printed, no record in any queue or file, not marked as one the
    // bank may hold.
    db::ProcRegistry::add(QStringLiteral("SPDfinBoleto"), {pIdBoleto}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdBoleto);
        const db::ResultSet b = c.exec(QStringLiteral("SELECT flImpresso, flPixVerificar FROM finBoleto WHERE idBoleto = :b") + c.dialect().forUpdate(),
                                       {{QStringLiteral("b"), id}});
        if (b.rowCount() == 0) Recusa(QStringLiteral("Boleto %1 inexistente.").arg(id));
        if (b.cell(0, 0).toInt() != 0) Recusa(QStringLiteral("O boleto %1 já foi impresso e não pode ser excluído.").arg(id));
        if (b.cell(0, 1).toInt() != 0)
            Recusa(QStringLiteral("O boleto %1 pode estar registrado no banco (marcado para verificação) e não pode ser excluído.").arg(id));
        if (!c.scalar(QStringLiteral("SELECT 1 FROM finBoletoArquivoRemessa WHERE idBoleto = :b") + db::Dialect::limit(1),
                      {{QStringLiteral("b"), id}})
                 .isNull())
            Recusa(QStringLiteral("O boleto %1 tem registro para o banco e não pode ser excluído.").arg(id));
        c.exec(QStringLiteral("DELETE FROM finBoleto WHERE idBoleto = :b"), {{QStringLiteral("b"), id}});
        c.setRetorno(id);
    });

    // A record for the bank: "01" and "02" wait for a file; "PX" is sent (file 1).
    db::ProcRegistry::add(QStringLiteral("SPIfinBoletoArquivoRemessa"),
        {pIdBoletoArquivoRemessa, pIdBoleto, QStringLiteral("@idArquivoRemessa"), QStringLiteral("@cdMovimento"),
         QStringLiteral("@idUsuario")},
        [](ProcContext& c) {
            const qint64 boleto = chave(c, pIdBoleto);
            const QString movimento = texto(c, QStringLiteral("@cdMovimento"));
            const QVariant arquivo = chaveOuNula(c, QStringLiteral("@idArquivoRemessa"));
            const qint64 usuario = chave(c, QStringLiteral("@idUsuario"));
            if (movimento != QLatin1String("01") && movimento != QLatin1String("02") && movimento != QLatin1String("PX"))
                Recusa(QStringLiteral("Movimento de remessa inválido: %1.").arg(movimento));
            if ((movimento == QLatin1String("PX")) != (arquivo.isValid() && arquivo.toLongLong() == 1))
                Recusa(QStringLiteral("Somente o registro PIX é gravado como já enviado."));
            if (usuario <= 0) Recusa(QStringLiteral("Informe o usuário do registro de remessa."));
            exigeBoleto(c, boleto);
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finBoletoArquivoRemessa (idBoleto, idArquivoRemessa, cdMovimento, idUsuario, dtRegistro) "
                                                    "VALUES (:b, :a, :m, :u, ivelo_now()) RETURNING idBoletoArquivoRemessa"),
                                     {{QStringLiteral("b"), boleto},
                                      {QStringLiteral("a"), arquivo},
                                      {QStringLiteral("m"), movimento},
                                      {QStringLiteral("u"), usuario}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(pIdBoletoArquivoRemessa, id);
            c.setRetorno(id);
        });

    // Only a record still waiting for its file may go.
    db::ProcRegistry::add(QStringLiteral("SPDfinBoletoArquivoRemessa"), {pIdBoletoArquivoRemessa}, [](ProcContext& c) {
        const qint64 id = chave(c, pIdBoletoArquivoRemessa);
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finBoletoArquivoRemessa WHERE idBoletoArquivoRemessa = :r AND idArquivoRemessa IS NULL"),
                                {{QStringLiteral("r"), id}})
                             .rowsAffected;
        if (n != 1) Recusa(QStringLiteral("O registro de remessa %1 não está pendente.").arg(id));
        c.setRetorno(id);
    });
}

} // namespace database
