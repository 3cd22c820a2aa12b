#pragma once
// A fiscal-manager store the logged-in user works in (code 7), a store of
// the chain the user does not see (code 8), and their sales with coupons,
// NFC-e, issued NF-e and received notes as the fiscal monitors list them.
#include "CFeTest.h"

#include <QTreeWidget>
#include <zip.h>

class MonitorTest : public CFeTest {
protected:
    void SetUp() override {
        CFeTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = false;
        logaCom({});
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
        const int pj =
                pessoaJuridica(QStringLiteral("ÓTICA NORTE"), QStringLiteral("ÓTICA NORTE LTDA"),
                               QStringLiteral("11444777000161"));
        outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica) "
                                          "VALUES (8, 'LOJA NORTE', :p) RETURNING idLoja"),
                           {{QStringLiteral("p"), pj}})
                            .toInt();
        produtoLoja = produto(QStringLiteral("3003"), QStringLiteral("Armação"),
                              QStringLiteral("90031100"));
    }

    static QDateTime dia(int d, int h = 10) { return QDateTime(QDate(2026, 3, d), QTime(h, 0)); }

    // A sale of `idLoja` worth `valor` (one item) with its stock movement.
    int vendaDe(int idLoja, double valor, const QDateTime& quando = dia(1)) {
        const int v =
                scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, "
                                      "idPessoa, idLoja, idUsuario, idStatusFinanceiro) "
                                      "VALUES (nextval('sq_cdvenda'), 1, :d, :p, :l, :u, 1) "
                                      "RETURNING idVenda"),
                       {{QStringLiteral("d"), quando},
                        {QStringLiteral("p"), cliente},
                        {QStringLiteral("l"), idLoja},
                        {QStringLiteral("u"), Local->idUsuario}})
                        .toInt();
        item(v, produtoLoja, 1, valor);
        exec(QStringLiteral("INSERT INTO estMovimento (dtMovimento, vlMovimento, idCFOP, "
                            "idTipoMovimento, idVenda, idLoja) "
                            "VALUES (:d, :v, 261, 3, :venda, :l)"),
             {{QStringLiteral("d"), quando},
              {QStringLiteral("v"), valor},
              {QStringLiteral("venda"), v},
              {QStringLiteral("l"), idLoja}});
        return v;
    }
    int cdVenda(int idVenda) {
        return scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                      {{QStringLiteral("v"), idVenda}})
                .toInt();
    }

    // A coupon with its events (type, date); the status follows the last one.
    int cupom(int idVenda, const QString& numero, const QList<QPair<int, QDateTime>>& eventos,
              const QString& idNota = {}) {
        const int ultimo = eventos.constLast().first;
        const bool cancelado = std::any_of(eventos.cbegin(), eventos.cend(),
                                           [](const auto& e) { return e.first == 2; });
        const int c =
                scalar(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, "
                                      "idVenda, idStatusCupomFiscal, flCancelado, "
                                      "dsIDNota, dtRegistro, dtEmissao) VALUES (:n, :k, :v, :s, "
                                      ":c, :id, :d, :d2) RETURNING idCupomFiscal"),
                       {{QStringLiteral("n"), numero},
                        {QStringLiteral("k"), chave(numero.toInt())},
                        {QStringLiteral("v"), idVenda},
                        {QStringLiteral("s"), ultimo},
                        {QStringLiteral("c"), cancelado ? 1 : 0},
                        {QStringLiteral("id"), idNota.isEmpty() ? QVariant() : QVariant(idNota)},
                        {QStringLiteral("d"), eventos.constFirst().second},
                        {QStringLiteral("d2"), eventos.constFirst().second}})
                        .toInt();
        for (const auto& [tipo, quando] : eventos)
            exec(QStringLiteral("INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, "
                                "dsEvento, dtEvento) VALUES (:c, :t, 'evento', :d)"),
                 {{QStringLiteral("c"), c},
                  {QStringLiteral("t"), tipo},
                  {QStringLiteral("d"), quando}});
        return c;
    }

    int nfce(int idVenda, int idLoja, const QString& numero, const QVariant& situacao,
             const QDateTime& emissao, const QString& idNota = {}) {
        return scalar(QStringLiteral("INSERT INTO fisNotaFiscalConsumidor (cdNFC, chNFC, idVenda, "
                                     "idSituacao, dsIDNota, cdSerie, idCFOP, idLoja, "
                                     "idUsuario, dtRegistro, dtEmissao) VALUES (:n, :k, :v, :s, "
                                     ":id, '1', 261, :l, :u, :d, :d) RETURNING idNFC"),
                      {{QStringLiteral("n"), numero},
                       {QStringLiteral("k"), chave(numero.toInt())},
                       {QStringLiteral("v"), idVenda},
                       {QStringLiteral("s"), situacao},
                       {QStringLiteral("id"), idNota.isEmpty() ? QVariant() : QVariant(idNota)},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("u"), Local->idUsuario},
                       {QStringLiteral("d"), emissao}})
                .toInt();
    }

    QStringList coluna(const QTreeWidget* l, int c) const {
        QStringList r;
        for (int i = 0; i < l->topLevelItemCount(); ++i) r << l->topLevelItem(i)->text(c);
        return r;
    }

    // An archive holding exactly these entries, names written as given
    // (the program's own writer refuses unsafe names).
    static void zipBruto(const QString& arquivo,
                         const QList<QPair<QByteArray, QByteArray>>& entradas) {
        int erro = 0;
        zip_t* z =
                zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        ASSERT_NE(z, nullptr);
        for (const auto& [nome, dados] : entradas) {
            zip_source_t* s = zip_source_buffer(z, dados.constData(),
                                                static_cast<zip_uint64_t>(dados.size()), 0);
            ASSERT_GE(zip_file_add(z, nome.constData(), s, ZIP_FL_OVERWRITE), 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    static QByteArray lido(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int outraLoja = 0;
    int produtoLoja = 0;
};
