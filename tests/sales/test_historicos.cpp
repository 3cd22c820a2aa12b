// The event history of a sale or duplicata and the audit history of an instalment.
#include "SalesTest.h"
#include "database/UsuarioConectado.h"
#include "sales/VendaAcoes.h"
#include "sales/ufrmHistoricoFatura.h"
#include "sales/ufrmHistoricoVenda.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// One text per row, cells joined by "|", rows by new lines.
std::string linhas(QTreeWidget* lsv) {
    QStringList out;
    for (int i = 0; i < lsv->topLevelItemCount(); ++i) {
        QStringList celulas;
        // Each column goes in, even an empty one, so a blank cell still leaves its bar and a
        // missing or extra column changes the text.
        for (int c = 0; c < lsv->columnCount(); ++c) celulas << lsv->topLevelItem(i)->text(c);
        out << celulas.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n')).toStdString();
}
// Joins expected rows just as the tree's rows are joined, so a test compares two plain strings. An
// empty list gives an empty string, the same as a tree without rows.
std::string linhas(const QStringList& esperadas) {
    return esperadas.join(QLatin1Char('\n')).toStdString();
}

// Gives each test one fresh sale with code 501. Its key stays in idVenda, which eventoVenda uses
// for every event it writes, so events of another sale have to be inserted by other means.
class Historicos : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        idVenda = criaVenda(501);
    }
    // Writes the event straight to the table, with the moment chosen by the test and the fixture's
    // user as its author. The type number decides the text of the list's second column: 5 is
    // expected as FATURAS, 6 as EMISSÃO FISCAL and 10 as STATUS DA VENDA.
    void eventoVenda(const QDateTime& quando, int tipo, const QString& texto) {
        exec(QStringLiteral("INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, "
                            "dtEvento, idPessoa) VALUES (:v, :t, :d, :q, :u)"),
             {{QStringLiteral("v"), idVenda},
              {QStringLiteral("t"), tipo},
              {QStringLiteral("d"), texto},
              {QStringLiteral("q"), quando},
              {QStringLiteral("u"), idUsuario}});
    }
    int idVenda = 0;
};

TEST_F(Historicos, SaleEventsListOldestFirstAndDuplicataEventsNewestFirst) {
    const QDateTime d1(QDate(2026, 3, 10), QTime(9, 5)), d2(QDate(2026, 3, 11), QTime(14, 30)),
            d3(QDate(2026, 3, 12), QTime(8, 0));
    // The rows go in as d2, d3, d1. Neither that order nor its reverse is the expected d1, d2, d3,
    // so only sorting by dtEvento can satisfy the comparison.
    eventoVenda(d2, 5, QStringLiteral("Faturas geradas com sucesso"));
    eventoVenda(d3, 6, QStringLiteral("Cupom fiscal emitido com sucesso"));
    eventoVenda(d1, 10, QStringLiteral("Venda ativada com sucesso!"));
    const int idDuplicata =
            scalar(QStringLiteral("INSERT INTO finDuplicata DEFAULT VALUES RETURNING idDuplicata"))
                    .toInt();
    // Inserted as d2, d1, d3 for the same reason: the expected d3, d2, d1 is neither the insertion
    // order nor its reverse. All three rows have type 5, so only time and text tell them apart.
    for (const auto& [quando, texto] :
         {std::pair{d2, QStringLiteral("segundo")}, std::pair{d1, QStringLiteral("primeiro")},
          std::pair{d3, QStringLiteral("terceiro")}})
        exec(QStringLiteral("INSERT INTO finDuplicataEvento (idDuplicata, idTipoEvento, idUsuario, "
                            "dtEvento, dsEvento) "
                            "VALUES (:d, 5, :u, :q, :t)"),
             {{QStringLiteral("d"), idDuplicata},
              {QStringLiteral("u"), idUsuario},
              {QStringLiteral("q"), quando},
              {QStringLiteral("t"), texto}});

    // Each case sets at most one of the two keys and leaves the other at 0, which is how the form
    // is told whose events to show.
    struct Case {
        const char* name;
        int venda;
        int duplicata;
        QStringList esperado;
    };
    // Every expected row ends with the login and name of the fixture's user, since both kinds of
    // event are written with idUsuario.
    const QString usuario = QStringLiteral("|maria|MARIA VENDEDORA");
    // The last case creates sale 502 while the array is being built. By then sale 501 already has
    // its three events, so an empty list also shows that events are filtered by sale.
    const Case cases[] = {
            {"sale",
             idVenda,
             0,
             {QStringLiteral("10/03/2026 09:05|STATUS DA VENDA|Venda ativada com sucesso!") +
                      usuario,
              QStringLiteral("11/03/2026 14:30|FATURAS|Faturas geradas com sucesso") + usuario,
              QStringLiteral("12/03/2026 08:00|EMISSÃO FISCAL|Cupom fiscal emitido com sucesso") +
                      usuario}},
            {"duplicata",
             0,
             idDuplicata,
             {QStringLiteral("12/03/2026 08:00|FATURAS|terceiro") + usuario,
              QStringLiteral("11/03/2026 14:30|FATURAS|segundo") + usuario,
              QStringLiteral("10/03/2026 09:05|FATURAS|primeiro") + usuario}},
            {"sale without events", criaVenda(502), 0, {}},
    };
    for (const auto& c : cases) {
        // A new form for each case keeps rows of the previous one out. The keys are set before
        // show() because nothing else is called to fill the list before it is read.
        TfrmHistoricoVenda f;
        f.idVenda = c.venda;
        f.idDuplicata = c.duplicata;
        f.show();
        EXPECT_EQ(linhas(f.lsvHistorico), linhas(c.esperado)) << c.name;
    }
}

// Writes one instalment twice through ExecutaAuditado, first as an insert and then as a payment,
// and expects one history row for each write, the older one first.
TEST_F(Historicos, AnInstalmentsAuditShowsEveryVersionAndLeavesUnpaidCellsEmpty) {
    // The shop name is stored with a blank on both sides, yet the expected row has it without
    // them, so the history has to trim it. The payment form's name below is stored the same way.
    const int idLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (7, ' "
                                             "LOJA CENTRO ') RETURNING idLoja"))
                               .toInt();
    const int idUnidade = scalar(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, "
                                                "idLoja) VALUES (70, 'UNIDADE CENTRO', :l) "
                                                "RETURNING idUnidade"),
                                 {{QStringLiteral("l"), idLoja}})
                                  .toInt();
    // A second user takes the payment, so the name in the paid row cannot be confused with maria,
    // who creates the instalment.
    const int caixa = criaUsuario(QStringLiteral("CARLOS CAIXA"), QStringLiteral("carlos"));
    const int forma = criaFormaPagamento(QStringLiteral(" DINHEIRO "));
    // The clock is fixed before each audited write because the history's first column is compared
    // to the minute. The two different moments also tell the versions apart.
    setClock(QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
    db::Params p;
    p.ParamByName(QStringLiteral("v")).Value = idVenda;
    // The login passed here is what the history shows as the author of the change, so the insert
    // is listed under maria and the later update under carlos.
    database::ExecutaAuditado(
            conn(), QStringLiteral("maria"),
            QStringLiteral("INSERT INTO tbgFatura (idVenda, cdReferencia, dtVencimento, vlFatura) "
                           "VALUES (:v, '01/02', '2026-05-01', 1234.5)"),
            p);
    // The highest key is taken as that of the instalment just inserted. Another insert into
    // tbgFatura before this line would make the rest of the test follow the wrong row.
    const int idFatura = scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura")).toInt();
    setClock(QDateTime(QDate(2026, 5, 2), QTime(16, 45)));
    db::Params b;
    b.ParamByName(QStringLiteral("f")).Value = idFatura;
    b.ParamByName(QStringLiteral("u")).Value = caixa;
    b.ParamByName(QStringLiteral("l")).Value = idLoja;
    b.ParamByName(QStringLiteral("n")).Value = idUnidade;
    b.ParamByName(QStringLiteral("fp")).Value = forma;
    // The amounts agree with each other: 1234.5 less the discount of 4 gives the 1230.5 paid. All
    // payment columns change in one statement, so the audit gains a single version, not one per
    // column.
    database::ExecutaAuditado(
            conn(), QStringLiteral("carlos"),
            QStringLiteral("UPDATE tbgFatura SET dtPago = '2026-05-02', vlPago = 1230.5, "
                           "vlDesconto = 4, idPessoaBaixa = :u, idLojaBaixa = :l, "
                           "idUnidadeBaixa = :n, idFormaPagamentoBaixa = :fp WHERE idFatura = :f"),
            b);

    TfrmHistoricoFatura f;
    f.idFatura = idFatura;
    f.show();
    EXPECT_EQ(linhas(f.lsvHistorico),
              linhas(QStringList{
                      QStringLiteral(
                              "01/04/2026 10:00|maria|01/02|I|VENDA|01/05/2026|R$ 1.234,50|||||||"),
                      QStringLiteral("02/05/2026 16:45|carlos|01/02|A|VENDA|01/05/2026|R$ "
                                     "1.234,50|R$ 4,00|02/05/2026|R$ 1.230,50|"
                                     "CARLOS CAIXA|LOJA CENTRO|UNIDADE CENTRO|DINHEIRO")}));
}

TEST_F(Historicos, TheMenuActionsNeedASaleOrAnInvoiceAndTitleTheHistoryWithTheSaleCode) {
    VendaAtual nenhuma;
    // The answer is queued before the action is called, because the message is shown and answered
    // inside that call. The same order holds for the instalment message below.
    dialogs->answer(mrOk, QStringLiteral("Nenhuma venda selecionada!"));
    VendaAcoes::HistoricoVenda(nenhuma);
    // The sale code carries blanks on both sides, while the expected titles end in Nº501, so the
    // actions have to trim it.
    VendaAtual venda{idVenda, QStringLiteral(" 501 "), QString(), QString(), 0};
    dialogs->answer(mrOk, QStringLiteral("Selecione a fatura que Deseja Visualizar!"));
    // The sale is valid here, so the 0 passed as the instalment is the only reason for the
    // refusal.
    VendaAcoes::HistoricoFatura(venda, 0);
    QStringList titulos;
    // Both windows open modally, so their handlers are set up before the calls. Each one reads the
    // title while its window is alive and returns mrOk to end it.
    for (const char* nome : {"frmHistoricoVenda", "frmHistoricoFatura"})
        dialogs->onModal(QLatin1String(nome), [&titulos](QDialog& d) {
            titulos << d.findChild<QLabel*>(QStringLiteral("lblTitulo"))->text();
            return static_cast<int>(mrOk);
        });
    VendaAcoes::HistoricoVenda(venda);
    // The test inserts no instalment 77. Any key other than 0 gets past the check, and the title
    // is built from the sale code alone.
    VendaAcoes::HistoricoFatura(venda, 77);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("HISTÓRICO DA VENDA Nº501"),
                                    QStringLiteral("HISTÓRICO DE FATURA DA VENDA Nº501")}));
}

} // namespace
