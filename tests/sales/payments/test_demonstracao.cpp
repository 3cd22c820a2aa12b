// The payment data of a fresh install: the methods the sale relies on by key
// exist, and every demo record saves unchanged in its form.
#include "PagamentoTest.h"
#include "core/GeralLogin.h"
#include "database/Setup.h"
#include "sales/ufrmCadFormaPagamento.h"
#include "sales/ufrmCadMaquineta.h"

#include <QToolButton>

namespace {

class DemonstracaoPagamento : public PagamentoTest {
protected:
    db::ConnectionSettings novoBanco() override {
        const db::ConnectionSettings s = TestDatabase::createEmpty();
        db::Connection c;
        c.setSettings(s);
        c.Open();
        registraInstalacaoAdministrador();
        EXPECT_TRUE(database::initialise(c, true).fresh);
        return s;
    }

    QStringList linha(const QString& sql, int id) {
        db::Query q(&conn());
        q.SQL.setText(sql);
        q.ParamByName(QStringLiteral("id")).Value = id;
        q.Open();
        QStringList valores;
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i) valores << q.Fields(i).AsString();
        return valores;
    }

    // Opens the record, saves it without a change and compares what is stored.
    void salvaSemMudar(TfrmCad_SP& f, const QString& chave, int id, const QStringList& consultas) {
        SCOPED_TRACE(id);
        QList<QStringList> antes;
        for (const QString& sql : consultas) antes << linha(sql, id);
        altera(f, chave, id);
        grava(f);
        EXPECT_EQ(f.Op, TOperacao::b) << mensagens().toStdString();
        for (int i = 0; i < consultas.size(); ++i) EXPECT_EQ(linha(consultas[i], id), antes[i]);
    }
};

} // namespace

TEST_F(DemonstracaoPagamento, TheDemoMethodsAndTerminalSaveUnchanged) {
    const QString forma =
            QStringLiteral("SELECT * FROM finFormaPagamento WHERE idFormaPagamento = :id");
    const QString taxas = QStringLiteral(
            "SELECT qtParcelas, vlTaxa FROM finTaxaFormaPagamento WHERE idFormaPagamento = :id "
            "ORDER BY qtParcelas");
    for (int id : {1, 2, 99, 100, 101, 117}) {
        TfrmCadFormaPagamento f;
        salvaSemMudar(f, QStringLiteral("idFormaPagamento"), id, {forma, taxas});
    }
    // Every demo method carries what the cash report and the sales map read:
    // its payment type; the chain's own credit is posted at the cash desk and
    // counted in the cash.
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM finFormaPagamento WHERE idTipoForma IS NULL"))
                      .toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finFormaPagamento WHERE "
                                    "idFormaPagamento = 99 AND flBaixa = 1 AND "
                                    "flContabilizaCaixa = 1 AND idTipoVenda = 3"))
                      .toInt(),
              1);
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM finTaxaFormaPagamento WHERE idFormaPagamento = 2"))
                    .toInt(),
            3);

    const int maquineta =
            scalar(QStringLiteral("SELECT MIN(idMaquineta) FROM finMaquineta")).toInt();
    TfrmCadMaquineta m;
    salvaSemMudar(m, QStringLiteral("idMaquineta"), maquineta,
                  {QStringLiteral("SELECT * FROM finMaquineta WHERE idMaquineta = :id")});

    // A new method gets a key of its own, after the given ones.
    TfrmCadFormaPagamento f;
    inclui(f);
    f.edtDescricao->setText(QStringLiteral("PIX"));
    escolhe(f.cmbTipoVenda, TfrmCadFormaPagamento::TipoVendaAVista);
    escolhe(f.cmbTipoPagamento, 12);
    f.cmbTipoENotas->setCurrentIndex(
            f.cmbTipoENotas->findText(QStringLiteral("PagamentoInstantaneoPIX")));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << mensagens().toStdString();
    EXPECT_GT(f.ChaveID, 117);
}
