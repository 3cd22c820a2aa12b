// The two agenda reports on a small fixture: the bookings of a period, and
// the sales with a service order by partner employee with their sales map.
#include "AgendaTest.h"
#include "relationship/agenda/ufrmImpAgendamentos.h"
#include "platform/ui/RadioGroup.h"
#include "relationship/agenda/ufrmImpOsSolicitadas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Common ground of both reports: a customer, a partner employee and helpers that write sales,
// service orders and payments straight into the tables. The helpers add no defaults of their own
// beyond the store and unit of the base fixture.
class RelatoriosAgenda : public AgendaTest {
protected:
    void SetUp() override {
        AgendaTest::SetUp();
        // A fatal failure in the base SetUp ends that function alone, so it is checked here before
        // anything is built on the missing rows.
        if (HasFatalFailure()) return;
        // Messages a test does not script are let through. Tests that care about one either script
        // it or look in dialogs->messages.
        dialogs->allowUnscriptedMessages = true;
        logaAgenda({100000135});
        cliente = pessoaFisica(u"CLIENTE DA VENDA"_s, cpf(501));
        funcionario = novoFuncionario(u"RITA PROMOTORA"_s, u"PROMOTORA"_s);
    }
    // An empty vendedorZorvi is stored as null, which makes a sale without a partner employee. The
    // sale is put at 10:00 of the given day, well inside it.
    int venda(int codigo, int status, const QDate& dia, const QVariant& vendedorZorvi) {
        return scalar(u"INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja, idUnidade, "
                      u"idStatusFinanceiro, idVendedorZorvi) "
                      u"VALUES (:c, :d, :p, :l, :u, :s, :z) RETURNING idVenda"_s,
                      {{u"c"_s, codigo},
                       {u"d"_s, dia.startOfDay().addSecs(3600 * 10)},
                       {u"p"_s, cliente},
                       {u"l"_s, loja},
                       {u"u"_s, unidade},
                       {u"s"_s, status},
                       {u"z"_s, vendedorZorvi}})
                .toInt();
    }
    // A service order without a lens has a null idLente, and that is what the lens filter goes by.
    // A sale may get several orders.
    void os(int idVenda, int codigo, bool lente) {
        exec(u"INSERT INTO labOS (cdOS, idVenda, idLoja, dtOS, idLente) VALUES (:c, :v, :l, :d, :lente)"_s,
             {{u"c"_s, codigo},
              {u"v"_s, idVenda},
              {u"l"_s, loja},
              {u"d"_s, Agora},
              {u"lente"_s, lente ? QVariant(1) : QVariant()}});
    }
    // The value is that of one instalment, not of the whole payment: 3 instalments of 50 make 150.
    void pagamento(int idVenda, int forma, int parcelas, double valor) {
        exec(u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, vlParcela) VALUES (:v, :f, :q, :p)"_s,
             {{u"v"_s, idVenda}, {u"f"_s, forma}, {u"q"_s, parcelas}, {u"p"_s, valor}});
    }
    int forma(const QString& nome, int tipo) {
        return scalar(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, idTipoForma, "
                      u"flContabilizaCaixa) "
                      u"VALUES (:n, 1, :t, 1) RETURNING idFormaPagamento"_s,
                      {{u"n"_s, nome}, {u"t"_s, tipo}})
                .toInt();
    }
    // The parameter is const for the callers' sake, but reading the values moves the query to its
    // end. Locate a row again before reading its fields.
    static QStringList valores(const db::Query& q, const QString& campo) {
        QStringList out;
        db::Query& m = const_cast<db::Query&>(q);
        for (m.First(); !m.Eof(); m.Next()) out << m.FieldByName(campo).AsString();
        return out;
    }
    int cliente = 0, funcionario = 0;
};

// ------------------------------------------------------------ bookings report

TEST_F(RelatoriosAgenda, BookingsOfThePeriodsServiceDays) {
    // The reports open on March 2026, so a service day on 5 March is in the period and one on 2
    // April is out. It is the service day that counts, as the test's third booking shows.
    const int dia = novoDia(unidade, QDate(2026, 3, 5));
    const int fora = novoDia(unidade, QDate(2026, 4, 2));
    const int vendida = venda(900, 1, QDate(2026, 3, 5), {});
    // One booking with street and employee but no sale, and one with a sale but neither of the
    // two. Between them they cover both the filled and the missing side of each column.
    novaMarcacao(dia, u"SEM VENDA"_s, {}, {}, rua, funcionario);
    novaMarcacao(dia, u"NOME DIGITADO"_s, {}, vendida);
    novaMarcacao(fora, u"OUTRO MES"_s);
    exec(u"UPDATE comAgendamento SET cdTelefoneFixo = '1932324444' WHERE nmPessoa = 'SEM VENDA'"_s);
    TfrmImpAgendamentos f;
    f.show();
    EXPECT_NE(f.findChild<QLabel*>(), nullptr);
    QStringList rotulos;
    for (const QLabel* l : f.findChildren<QLabel*>()) rotulos << l->text();
    EXPECT_TRUE(rotulos.contains(u"Região:"_s));
    EXPECT_FALSE(rotulos.contains(u"Região Funerária:"_s));
    ASSERT_TRUE(f.MontaRelatorio());
    ASSERT_EQ(f.qry->RecordCount(), 2);
    QStringList vendas = valores(*f.qry, u"Venda"_s);
    // Sorted here, so the check does not depend on the order in which the report lists two
    // bookings of the same day.
    vendas.sort();
    EXPECT_EQ(vendas, (QStringList{u"900"_s, u"N/C"_s}));
    ASSERT_TRUE(f.qry->Locate(u"Venda"_s, u"N/C"_s));
    EXPECT_EQ(f.qry->FieldByName(u"nmPessoa"_s).AsString(), u"SEM VENDA"_s);
    // Each number is followed by the separator, the last one too, which is why the expected text
    // ends with it.
    EXPECT_EQ(f.qry->FieldByName(u"cdTelefones"_s).AsString(),
              u"(19) 3232-4444 | (19) 98888-7777 | "_s);
    EXPECT_EQ(f.qry->FieldByName(u"Endereco"_s).AsString(),
              u"Rua Barão de Jaguara, 120 - Centro, Campinas - SP, 13015001"_s);
    EXPECT_EQ(f.qry->FieldByName(u"nmRepresentanteZorvi"_s).AsString(), u"RITA PROMOTORA"_s);
    ASSERT_TRUE(f.qry->Locate(u"Venda"_s, u"900"_s));
    // The sale's person names the row; a booking without a street has no address.
    EXPECT_EQ(f.qry->FieldByName(u"nmPessoa"_s).AsString(), u"CLIENTE DA VENDA"_s);
    EXPECT_TRUE(f.qry->FieldByName(u"Endereco"_s).IsNull());
    EXPECT_EQ(f.qry->FieldByName(u"nmRepresentanteZorvi"_s).AsString(),
              u"REPRESENTANTE ZORVI NÃO DEFINIDO"_s);

    // The employee filter.
    escolhe(f.cmbFuncionarioMarca, funcionario);
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(f.qry->RecordCount(), 1);

    // The preview prints them; the workbook carries the same rows.
    TFiltroRelatorio::Carrega(f.frxReport, u"Agendamentos.fr3"_s,
                              {{u"PERIODO"_s, f.Lido.Periodo.Texto()}});
    EXPECT_TRUE(f.frxReport.prepare().pages[0].texts().join(u" "_s).contains(u"SEM VENDA"_s));
    f.MontaExcel();
    const excel::Worksheet& p = f.Excel.sheet(0);
    EXPECT_EQ(p.name(), u"AGENDAMENTOS"_s);
    EXPECT_EQ(p.text(1, 1), u"Relatório de Agendamentos"_s);
    // Row 6 holds the headings and the data begin in row 7. With the employee filter still on,
    // that row is the booking without a sale.
    EXPECT_EQ(p.text(6, 4), u"CÓD. VENDA"_s);
    EXPECT_EQ(p.text(7, 5), u"SEM VENDA"_s);
    EXPECT_EQ(p.effectiveStyle(6, 1).fill, QColor(0, 185, 185));
}

TEST_F(RelatoriosAgenda, APeriodThatIsNoDateIsRefused) {
    TfrmImpAgendamentos f;
    f.show();
    // Typed as bare digits, as into the mask: 31 February 2026. MontaRelatorio must answer false
    // and leave an error message rather than run with some other period.
    f.medtInicio->setText(u"31022026"_s);
    EXPECT_FALSE(f.MontaRelatorio());
    EXPECT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
}

TEST_F(RelatoriosAgenda, TheRegionalNarrowsUnitsAndRows) {
    // A unit belongs to a regional through its branch, so all three are created in that order,
    // each with the id of the one before.
    const int regional =
            scalar(u"INSERT INTO dbCorporativo.tbgRegional (nmRegional) VALUES ('REGIONAL NORTE') RETURNING idRegional"_s)
                    .toInt();
    const int filial =
            scalar(u"INSERT INTO dbCorporativo.tbgFilial (nmFilial, idRegional) VALUES ('FILIAL N', :r) RETURNING idFilial"_s,
                   {{u"r"_s, regional}})
                    .toInt();
    const int norte = novaUnidade(loja, u"UNIDADE NORTE"_s, filial);
    novaMarcacao(novoDia(norte, QDate(2026, 3, 6)), u"DO NORTE"_s);
    novaMarcacao(novoDia(unidade, QDate(2026, 3, 6)), u"DO CENTRO"_s);
    TfrmImpAgendamentos f;
    f.show();
    ASSERT_EQ(f.cmbRegiao->count(), 2);
    escolhe(f.cmbRegiao, regional);
    // The list of units is filled again after the choice, and then offers just the unit of that
    // regional. The report must follow the same limit without any unit being ticked.
    f.clbUnidades->Monta();
    EXPECT_EQ(f.clbUnidades->Chaves(), QList<int>{norte});
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(valores(*f.qry, u"nmPessoa"_s), QStringList{u"DO NORTE"_s});
}

// ------------------------------------------------------------ sales by booking

class VendasPorAgendamento : public RelatoriosAgenda {
protected:
    // Three sales, each with its own reason to be in or out. 801 has two service orders with lens,
    // two payments and a booking. 802 has an order without a lens. 803 has no partner employee,
    // and its payment of 999 would stand out in any total that took it in.
    void SetUp() override {
        RelatoriosAgenda::SetUp();
        if (HasFatalFailure()) return;
        // The last argument is the type of the payment form. The map shows the name of the type,
        // so CARTAO LOJA, of type 3, appears there as credit card.
        dinheiro = forma(u"DINHEIRO LOJA"_s, 1);
        cartao = forma(u"CARTAO LOJA"_s, 3);
        // Two service orders of one sale; it is one sale of the report.
        comAgenda = venda(801, 1, QDate(2026, 3, 3), funcionario);
        os(comAgenda, 1, true);
        os(comAgenda, 2, true);
        pagamento(comAgenda, dinheiro, 1, 100);
        pagamento(comAgenda, cartao, 3, 50);
        novaMarcacao(novoDia(unidade, QDate(2026, 3, 3)), u"AGENDADA"_s, {}, comAgenda);
        semLente = venda(802, 2, QDate(2026, 3, 4), funcionario);
        os(semLente, 3, false);
        pagamento(semLente, dinheiro, 1, 60);
        const int semFuncionario = venda(803, 1, QDate(2026, 3, 4), {});
        os(semFuncionario, 4, true);
        pagamento(semFuncionario, dinheiro, 1, 999);
    }
    std::unique_ptr<TfrmImpOsSolicitadas> relatorio() {
        auto f = std::make_unique<TfrmImpOsSolicitadas>();
        f->show();
        return f;
    }
    int dinheiro = 0, cartao = 0, comAgenda = 0, semLente = 0;
};

TEST_F(VendasPorAgendamento, EachSaleIsListedOnce) {
    auto f = relatorio();
    // LeSelecao reads the controls and MontaRelatorio runs on what was read. After each change of
    // a box both have to be called again, in this order.
    ASSERT_TRUE(f->LeSelecao());
    f->MontaRelatorio();
    // The lens box is ticked when the form opens, which leaves out 802. The two orders of 801 give
    // one row, not two.
    EXPECT_EQ(valores(*f->qry, u"cdVenda"_s), QStringList{u"801"_s});
    ASSERT_TRUE(f->qry->Locate(u"cdVenda"_s, 801));
    EXPECT_EQ(f->qry->FieldByName(u"flAgendamento"_s).AsString(), u"SIM"_s);
    EXPECT_EQ(f->qry->FieldByName(u"Cargo"_s).AsString(), u"PROMOTORA"_s);

    f->chkLente->setChecked(false);
    ASSERT_TRUE(f->LeSelecao());
    f->MontaRelatorio();
    EXPECT_EQ(valores(*f->qry, u"cdVenda"_s), (QStringList{u"801"_s, u"802"_s}));
    ASSERT_TRUE(f->qry->Locate(u"cdVenda"_s, 802));
    // 802 has no booking, so it is marked NÃO here and disappears once the booking box is ticked
    // below.
    EXPECT_EQ(f->qry->FieldByName(u"flAgendamento"_s).AsString(), u"NÃO"_s);

    f->chkAgendamento->setChecked(true);
    ASSERT_TRUE(f->LeSelecao());
    f->MontaRelatorio();
    EXPECT_EQ(valores(*f->qry, u"cdVenda"_s), QStringList{u"801"_s});
}

// A selection without cancelled sales has a cancelled total of zero: its
// share is left empty instead of dividing by it.
TEST_F(VendasPorAgendamento, TheMapCountsEachSaleOnceAndNeverDividesByZero) {
    auto f = relatorio();
    ASSERT_TRUE(f->LeSelecao());
    f->MontaMapa();
    // One row for each type of payment form, here card and cash, both from sale 801. The lens box
    // is still ticked, so the 60 of sale 802 is not in the map.
    ASSERT_EQ(f->Mapa->rowCount(), 2);
    const auto campo = [&](int linha, const QString& nome) {
        return f->Mapa->value(linha, f->Mapa->columnIndex(nome));
    };
    // Card: 3 x 50 = 150 first, then cash 100, both of the one sale.
    EXPECT_EQ(campo(0, u"nmTipoForma"_s).toText(), u"Cartão de Crédito"_s);
    // Joining the sale with its two service orders would double the payments to 300 and 200; 150
    // and 100 show that each payment is added once.
    EXPECT_EQ(campo(0, u"vlForma"_s).toMoney(), Currency::fromDouble(150));
    EXPECT_EQ(campo(1, u"vlForma"_s).toMoney(), Currency::fromDouble(100));
    EXPECT_EQ(campo(1, u"QtdVendaAtiva"_s).toInt(), 1);
    // 150 of 250 is 60 per cent and 100 of 250 is 40.
    EXPECT_EQ(campo(0, u"prAtivo"_s).toMoney(), Currency::fromDouble(60));
    EXPECT_EQ(campo(1, u"prAtivo"_s).toMoney(), Currency::fromDouble(40));
    EXPECT_TRUE(campo(0, u"prInativo"_s).isNull());
    // The total counts sales, not rows: both payments belong to 801, so it is 1 although the map
    // has two rows.
    EXPECT_EQ(campo(0, u"qtVendasTotalAtiva"_s).toInt(), 1);
    EXPECT_EQ(campo(0, u"vlTotal"_s).toMoney(), Currency::fromDouble(250));

    // Every level previews; the map alone too.
    for (int nivel : {TfrmImpOsSolicitadas::Tudo, TfrmImpOsSolicitadas::SomenteMapa}) {
        SCOPED_TRACE(nivel);
        f->MontaRelatorio();
        f->frxReport.setDataset(u"Relatorio"_s, *f->qry);
        f->frxReport.setDataset(u"Mapa"_s, f->Mapa);
        TFiltroRelatorio::Carrega(f->frxReport, u"SolicitacoesOS.fr3"_s, {});
        // Pages 0 and 1 are hidden when the map is wanted alone; page 2, which carries the map, is
        // left as it is.
        f->frxReport.setPageVisible(0, nivel == TfrmImpOsSolicitadas::Tudo);
        f->frxReport.setPageVisible(1, nivel == TfrmImpOsSolicitadas::Tudo);
        // Gathers the text of all prepared pages, as the number of pages and the page a text falls
        // on vary with the level.
        const QString texto = [&] {
            QStringList t;
            for (const auto& p : f->frxReport.prepare().pages) t << p.texts();
            return t.join(u" "_s);
        }();
        EXPECT_TRUE(texto.contains(u"Cartão de Crédito"_s));
        // The names from the sales may appear only when their pages are shown, while the map's
        // text above must be there in both passes.
        EXPECT_EQ(texto.contains(u"AGENDADA"_s) || texto.contains(u"CLIENTE DA VENDA"_s),
                  nivel == TfrmImpOsSolicitadas::Tudo);
    }
}

TEST_F(VendasPorAgendamento, SharesAreRoundedOnceAndAZeroTotalHasNone) {
    struct Caso {
        double parte, total;
        std::optional<double> esperado;
    };
    // 1 of 3 gives 33.33 and 2 of 3 gives 66.67, so the two still add up to 100. With a total of
    // zero there is no share at all, not even for a part of 10.
    const Caso casos[] = {{150, 250, 60},
                          {1, 3, 33.33},
                          {2, 3, 66.67},
                          {0, 0, std::nullopt},
                          {10, 0, std::nullopt}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parte);
        const auto p = TfrmImpOsSolicitadas::Participacao(Currency::fromDouble(c.parte),
                                                          Currency::fromDouble(c.total));
        // An ASSERT, so that a share missing on one side ends the test before the optional is
        // read.
        ASSERT_EQ(p.has_value(), c.esperado.has_value());
        if (p) {
            EXPECT_EQ(*p, Currency::fromDouble(*c.esperado));
        }
    }
}

TEST_F(VendasPorAgendamento, TheWorkbookListsTheSales) {
    auto f = relatorio();
    // Without this, 802 has no lens and would be missing from row 8.
    f->chkLente->setChecked(false);
    ASSERT_TRUE(f->LeSelecao());
    f->MontaRelatorio();
    f->GeraExcel();
    const excel::Worksheet& p = f->Excel.sheet(0);
    EXPECT_EQ(p.name(), u"VENDA POR AGENDAMENTO"_s);
    EXPECT_EQ(p.text(6, 1), u"LOJA"_s);
    // Row 6 has the headings, and the sales follow from row 7 with their code in column 6.
    EXPECT_EQ(p.text(7, 6), u"801"_s);
    EXPECT_EQ(p.text(8, 6), u"802"_s);
    EXPECT_EQ(p.text(1, 8), u"UNIDADES: TODAS AS UNIDADES"_s);
}

// "Visualizar" opens the preview of each report, at every level of the
// sales-by-booking report; an empty selection only says so.
TEST_F(VendasPorAgendamento, VisualizarPreviewsEveryLevel) {
    auto f = relatorio();
    for (int nivel : {TfrmImpOsSolicitadas::Tudo, TfrmImpOsSolicitadas::SomenteAnalitico,
                      TfrmImpOsSolicitadas::SomenteResumo, TfrmImpOsSolicitadas::SomenteMapa}) {
        SCOPED_TRACE(nivel);
        f->rgNivel->setItemIndex(nivel);
        // The preview is modal, so each pass scripts its closing before the click.
        dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return int(mrCancel); });
        QTest::mouseClick(f->btnGerarResumo, Qt::LeftButton);
        // Checked inside the loop: a level that opened no preview would leave its handler unused
        // and fail here, under its own trace.
        dialogs->verifyConsumed();
        // Page 2 is the map, so it must be visible for the full report and for the map alone, and
        // hidden at the two levels between.
        EXPECT_EQ(f->frxReport.pageVisible(2), nivel == TfrmImpOsSolicitadas::Tudo ||
                                                       nivel == TfrmImpOsSolicitadas::SomenteMapa);
    }
    // No sale of the fixture falls in January 2020. The click must end in this message; no preview
    // is scripted for it.
    f->medtInicio->setText(u"01012020"_s);
    f->medtFim->setText(u"31012020"_s);
    dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
    QTest::mouseClick(f->btnGerarResumo, Qt::LeftButton);
}

TEST_F(RelatoriosAgenda, VisualizarPreviewsTheBookings) {
    novaMarcacao(novoDia(unidade, QDate(2026, 3, 5)), u"ANA"_s);
    TfrmImpAgendamentos f;
    f.show();
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return int(mrCancel); });
    QTest::mouseClick(f.btnGerarResumo, Qt::LeftButton);
    dialogs->verifyConsumed();
    // The inner quotes belong to the value: the report engine takes a variable as an expression,
    // so a text is passed as a quoted literal. March 2026 is the period the form opens with.
    EXPECT_EQ(f.frxReport.variableExpression(u"PERIODO"_s), u"'01/03/2026 a 31/03/2026'"_s);
}
