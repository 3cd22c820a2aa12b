// The sale-corrections and occurrences reports: their rows and counts for a
// small fixture of three stores (one the user may not see), two users and
// every state; the layouts print them.
#include "PosVendaTest.h"
#include "laboratory/aftersale/ufrmImpCorrecaoVenda.h"
#include "laboratory/aftersale/ufrmImpOcorrencias.h"
#include "platform/ui/RadioGroup.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// The texts every named object printed, page after page.
QStringList impressos(const report::Document& doc, const QString& nome) {
    // Walks the pages in order and collects the text of each object of that name, so a heading
    // repeated on two pages appears twice. An object that printed nowhere gives an empty list,
    // which is how the tests below prove that a hidden page printed nothing.
    QStringList out;
    for (const report::Page& p : doc.pages)
        for (const report::Item* i : p.findAll(nome)) out << i->text;
    return out;
}

// Rows of an open query as "column=value" lines of the named columns.
QStringList linhasQuery(db::Query& q, const QStringList& colunas) {
    // The rows keep the query's own order, so comparing the result checks the sorting as well as
    // the values. The cursor is left past the last row; whoever reads the query next has to call
    // First again. Values are trimmed, so padding in a column does not matter.
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (const QString& c : colunas) l << q.FieldByName(c).AsString().trimmed();
        out << l.join(u'|');
    }
    return out;
}

// Sets each item one way or the other, so an empty list clears the ticks the previous case left.
// The text must equal the item's whole text, as in "joao - JOAO VENDEDOR"; a text that matches no
// item is passed over silently and the filter stays open.
void marcaItens(TListaFiltro* lista, const QStringList& textos) {
    for (int i = 0; i < lista->clb->count(); ++i) {
        QListWidgetItem* it = lista->clb->item(i);
        it->setCheckState(textos.contains(it->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// The names, sale numbers and store links set here reappear literally in the expected rows of both
// tests, so a change to one of them has to be made in the tables below too.
class RelatoriosPosVenda : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // asked for here; otherwise the inserts below would run without the database the base
        // prepares.
        if (HasFatalFailure()) return;
        sul = regiao(u"SUL"_s);
        norte = regiao(u"NORTE"_s);
        centro = loja(1, u"LOJA CENTRO"_s, sul);
        bairro = loja(2, u"LOJA BAIRRO"_s, norte);
        shopping = loja(3, u"LOJA SHOPPING"_s, sul);
        // LOJA SHOPPING gets no link. It shares the region SUL with LOJA CENTRO, so a filter by
        // region can show that choosing SUL does not bring in a store the user may not see.
        vinculaLoja(idAtendente, centro);
        vinculaLoja(idAtendente, bairro);
        maria = usuario(u"MARIA VENDEDORA"_s, u"maria"_s);
        joao = usuario(u"JOAO VENDEDOR"_s, u"joao"_s);
        unidadeCentro = unidade(10, u"Unidade Centro"_s, centro);
        // This sale alone is given a unit. The sale of LOJA BAIRRO has none, and the occurrences
        // report prints LOJA MATRIZ as its unit.
        vCentro = venda(501, centro, pessoa(u"CLIENTE CENTRO"_s), unidadeCentro);
        vBairro = venda(502, bairro, pessoa(u"CLIENTE BAIRRO"_s));
        vShopping = venda(503, shopping, pessoa(u"CLIENTE SHOPPING"_s));
    }
    int sul = 0, norte = 0, centro = 0, bairro = 0, shopping = 0, maria = 0, joao = 0,
        unidadeCentro = 0;
    int vCentro = 0, vBairro = 0, vShopping = 0;
};

TEST_F(RelatoriosPosVenda, CorrectionsCountEachStateByStoreAndUserWithinTheVisibleStores) {
    // Without a status the request counts as ABERTO; 2 prints as ATENDIDO and 3 as REJEITADO. The
    // 5 March request is written before the one of 4 March, so the expected order, Joao before
    // Maria, cannot come from the order of insertion.
    solicitacao(vCentro, maria, QDate(2026, 3, 5));
    solicitacao(vCentro, joao, QDate(2026, 3, 4), 2, idAtendente);
    solicitacao(vBairro, maria, QDate(2026, 3, 7), 3, idAtendente);
    solicitacao(vShopping, joao, QDate(2026, 3, 8)); // a store the user may not see
    solicitacao(vCentro, maria, QDate(2026, 2, 27)); // before the period

    TfrmImpCorrecaoVenda f;
    f.show();
    // This form opens on the whole month, up to the 31st, while the occurrences form in the next
    // test stops at the 16th. The requests are dated around this default period, which the test
    // leaves untouched until its last check.
    EXPECT_EQ(f.edtIni->text(), u"01/03/2026"_s);
    EXPECT_EQ(f.edtFim->text(), u"31/03/2026"_s);
    EXPECT_EQ(f.Filtro->Lojas->clb->count(), 2) << "the stores the user may see";

    // One combination of ticks and all it must produce: detail rows, the two summaries and the two
    // filter captions. The summary columns are the open, attended and rejected counts followed by
    // their total.
    struct Caso {
        const char* nome;
        QStringList lojas, status, usuarios;
        QStringList analitico;           // loja|venda|solicitante|status
        QStringList porLoja, porUsuario; // nome|S|A|R|T
        const char* lojaF;
        const char* statusF;
    };
    // With nothing ticked, LOJA CENTRO has one open and one attended request, hence 1|1|0|2, and
    // LOJA BAIRRO one rejected, hence 0|0|1|1. Both visible stores ticked reads "SEM FILTRO POR
    // LOJA", the same as none. A user or store without rows in the selection is left out of its
    // summary instead of showing zeros.
    const Caso casos[] = {
            {"nothing ticked",
             {},
             {},
             {},
             {u"LOJA BAIRRO|502|MARIA VENDEDORA|REJEITADO"_s,
              u"LOJA CENTRO|501|JOAO VENDEDOR|ATENDIDO"_s,
              u"LOJA CENTRO|501|MARIA VENDEDORA|ABERTO"_s},
             {u"LOJA BAIRRO|0|0|1|1"_s, u"LOJA CENTRO|1|1|0|2"_s},
             {u"JOAO VENDEDOR|0|1|0|1"_s, u"MARIA VENDEDORA|1|0|1|2"_s},
             "Lojas: SEM FILTRO POR LOJA",
             "Status: SEM FILTRO POR STATUS"},
            {"one store",
             {u"LOJA BAIRRO"_s},
             {},
             {},
             {u"LOJA BAIRRO|502|MARIA VENDEDORA|REJEITADO"_s},
             {u"LOJA BAIRRO|0|0|1|1"_s},
             {u"MARIA VENDEDORA|0|0|1|1"_s},
             "Lojas: LOJA BAIRRO",
             "Status: SEM FILTRO POR STATUS"},
            {"every store ticked",
             {u"LOJA BAIRRO"_s, u"LOJA CENTRO"_s},
             {u"ABERTO"_s},
             {},
             {u"LOJA CENTRO|501|MARIA VENDEDORA|ABERTO"_s},
             {u"LOJA CENTRO|1|0|0|1"_s},
             {u"MARIA VENDEDORA|1|0|0|1"_s},
             "Lojas: SEM FILTRO POR LOJA",
             "Status: ABERTO"},
            {"one requester",
             {},
             {},
             {u"joao - JOAO VENDEDOR"_s},
             {u"LOJA CENTRO|501|JOAO VENDEDOR|ATENDIDO"_s},
             {u"LOJA CENTRO|0|1|0|1"_s},
             {u"JOAO VENDEDOR|0|1|0|1"_s},
             "Lojas: SEM FILTRO POR LOJA",
             "Status: SEM FILTRO POR STATUS"},
    };
    // One form serves all the cases, so the three lists are set again on each turn, before Prepara
    // reads them. The assertion stops the test when Prepara refuses, since the queries would then
    // not hold this case's rows.
    for (const Caso& c : casos) {
        marcaItens(f.Filtro->Lojas, c.lojas);
        marcaItens(f.clbStatus, c.status);
        marcaItens(f.clbUsuario, c.usuarios);
        ASSERT_TRUE(f.Prepara()) << c.nome;
        EXPECT_EQ(linhasQuery(*f.qryAnalitico,
                              {u"nmLoja"_s, u"cdVenda"_s, u"nmSolicitante"_s, u"nmStatus"_s}),
                  c.analitico)
                << c.nome;
        EXPECT_EQ(linhasQuery(*f.qryResumoLoja,
                              {u"nmLoja"_s, u"qtdS"_s, u"qtdA"_s, u"qtdR"_s, u"qtdT"_s}),
                  c.porLoja)
                << c.nome;
        EXPECT_EQ(linhasQuery(*f.qryResumoUsuario,
                              {u"nmSolicitante"_s, u"qtdS"_s, u"qtdA"_s, u"qtdR"_s, u"qtdT"_s}),
                  c.porUsuario)
                << c.nome;
        EXPECT_EQ(f.LojaF, QString::fromUtf8(c.lojaF)) << c.nome;
        EXPECT_EQ(f.StatusF, QString::fromUtf8(c.statusF)) << c.nome;
    }

    // The layout prints the rows grouped by store, the headings and both summaries.
    marcaItens(f.Filtro->Lojas, {});
    // The last case left Joao ticked as requester; with that tick the layout would print one row
    // instead of three.
    marcaItens(f.clbStatus, {});
    marcaItens(f.clbUsuario, {});
    ASSERT_TRUE(f.Prepara());
    // The captions are passed as variables of the layout. LojaF and StatusF are read here after
    // Prepara, whose run the cases above check them against, so loading the layout first would
    // hand it the captions of an earlier selection.
    TFiltroRelatorio::Carrega(f.frxReport, u"CorrecaoVenda.fr3"_s,
                              {{u"Periodo"_s, u"Período De "_s + f.Selecao.Periodo.Texto()},
                               {u"LojaF"_s, f.LojaF},
                               {u"StatusF"_s, f.StatusF}});
    const report::Document& doc = f.frxReport.prepare();
    // LOJA CENTRO has two rows but one heading: the layout prints it per group, not per row.
    EXPECT_EQ(impressos(doc, u"grupoLoja"_s),
              (QStringList{u"LOJA: LOJA BAIRRO"_s, u"LOJA: LOJA CENTRO"_s}));
    EXPECT_EQ(impressos(doc, u"PorLojaNome"_s), (QStringList{u"LOJA BAIRRO"_s, u"LOJA CENTRO"_s}));
    // The footers add up the summary rows: 1 for LOJA BAIRRO and 2 for LOJA CENTRO make 3 in all,
    // and of Joao's 0 and Maria's 1 open requests there is 1.
    EXPECT_EQ(impressos(doc, u"PorLojaTotalqtdT"_s), QStringList{u"3"_s});
    EXPECT_EQ(impressos(doc, u"PorUsuarioTotalqtdS"_s), QStringList{u"1"_s});
    // Taking the first element of an empty QStringList is not allowed, so a missing object has to
    // end the test here and not in the comparison that follows.
    ASSERT_FALSE(impressos(doc, u"periodo"_s).isEmpty());
    EXPECT_EQ(impressos(doc, u"periodo"_s).first(), u"Período De 01/03/2026 a 31/03/2026"_s);
    EXPECT_EQ(impressos(doc, u"lojaF"_s).first(), u"Lojas: SEM FILTRO POR LOJA"_s);

    // Its preview's exports write the columns it declares.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return int(mrCancel); });
    // The handler has to be in place before the click, because the preview is modal and would
    // otherwise wait for a user. verifyConsumed then proves that the preview did open.
    f.btnVisualizarClick();
    dialogs->verifyConsumed();

    // A period that is no date stops it.
    f.edtFim->setText(u"31/02/2026"_s);
    // February has no 31st, so the text cannot become a date. The answer is queued first because
    // the message appears while Prepara runs; Prepara then returns false.
    dialogs->answer(mrOk, u"Verifique a data final!"_s);
    EXPECT_FALSE(f.Prepara());
}

// The order of the set-up matters in one place: the frame gets two suppliers, and the one
// registered last is the one the report must show.
TEST_F(RelatoriosPosVenda, OccurrencesAreListedAndCountedWithinTheVisibleStores) {
    const int troca = tipo(u"TROCA DE LENTE"_s);
    const int garantia = tipo(u"GARANTIA ARMACAO"_s, true,
                              true); // warranty and deactivated: counted all the same
    const int marcaX = marca(u"MARCA X"_s);
    const int armacao = produto(u"A1"_s, u"ARMACAO ACETATO"_s, marcaX);
    // Two suppliers for one product must not double its occurrences. Each frame row appears once,
    // under FORNECEDOR NOVO, and that supplier counts 2 for the two frame occurrences.
    fornecedor(armacao, u"FORNECEDOR ANTIGO"_s);
    fornecedor(armacao, u"FORNECEDOR NOVO"_s);
    // The lens has neither brand nor supplier. It shows NÃO INFORMADO as its supplier and drops
    // out once a brand is ticked.
    const int lente = produto(u"L1"_s, u"LENTE SIMPLES"_s);
    ocorrencia(troca, vCentro, QDate(2026, 3, 3), lente);
    ocorrencia(garantia, vCentro, QDate(2026, 3, 2), armacao);
    ocorrencia(troca, vBairro, QDate(2026, 3, 5), armacao);
    // Nothing ties this occurrence to a store, yet it is listed while no store or region is
    // chosen, with an empty sale, LOJA MATRIZ as unit and NÃO INFORMADO as product and supplier.
    ocorrencia(troca, 0, QDate(2026, 3, 6));                // no sale, no product
    ocorrencia(troca, vShopping, QDate(2026, 3, 4), lente); // a store the user may not see
    ocorrencia(troca, vCentro, QDate(2026, 2, 28));         // before the period

    TfrmImpOcorrencias f;
    f.show();
    EXPECT_EQ(f.edtIni->text(), u"01/03/2026"_s);
    EXPECT_EQ(f.edtFim->text(), u"16/03/2026"_s);
    EXPECT_EQ(f.Filtro->Lojas->clb->count(), 2);
    EXPECT_EQ(f.clbTipoOcorrencia->clb->count(), 2)
            << "every type, deactivated and warranty ones too";

    // One selection with its detail rows and the four summaries, each written as name and count.
    struct Caso {
        const char* nome;
        QStringList regioes, lojas, marcas;
        QStringList analitico; // dia|tipo|venda|unidade|produto|fornecedor
        QStringList porTipo, porUnidade, porProduto, porFornecedor;
    };
    // Each summary adds up to the number of detail rows: with nothing ticked 3+1, 2+2, 2+1+1 and
    // 2+2 all make 4. Summaries run from the highest count down and equal counts by name, so TROCA
    // DE LENTE leads with 3 but follows GARANTIA ARMACAO when both have 1.
    const Caso casos[] = {
            {"nothing ticked",
             {},
             {},
             {},
             {u"02/03/2026|GARANTIA ARMACAO|501|Unidade Centro|ARMACAO ACETATO|FORNECEDOR NOVO"_s,
              u"03/03/2026|TROCA DE LENTE|501|Unidade Centro|LENTE SIMPLES|NÃO INFORMADO"_s,
              u"05/03/2026|TROCA DE LENTE|502|LOJA MATRIZ|ARMACAO ACETATO|FORNECEDOR NOVO"_s,
              u"06/03/2026|TROCA DE LENTE||LOJA MATRIZ|NÃO INFORMADO|NÃO INFORMADO"_s},
             {u"TROCA DE LENTE|3"_s, u"GARANTIA ARMACAO|1"_s},
             {u"LOJA MATRIZ|2"_s, u"Unidade Centro|2"_s},
             {u"ARMACAO ACETATO|2"_s, u"LENTE SIMPLES|1"_s, u"NÃO INFORMADO|1"_s},
             {u"FORNECEDOR NOVO|2"_s, u"NÃO INFORMADO|2"_s}},
            {"a store drops the occurrences without a sale",
             {},
             {u"LOJA BAIRRO"_s},
             {},
             {u"05/03/2026|TROCA DE LENTE|502|LOJA MATRIZ|ARMACAO ACETATO|FORNECEDOR NOVO"_s},
             {u"TROCA DE LENTE|1"_s},
             {u"LOJA MATRIZ|1"_s},
             {u"ARMACAO ACETATO|1"_s},
             {u"FORNECEDOR NOVO|1"_s}},
            {"a region keeps only its visible stores",
             {u"SUL"_s},
             {},
             {},
             {u"02/03/2026|GARANTIA ARMACAO|501|Unidade Centro|ARMACAO ACETATO|FORNECEDOR NOVO"_s,
              u"03/03/2026|TROCA DE LENTE|501|Unidade Centro|LENTE SIMPLES|NÃO INFORMADO"_s},
             {u"GARANTIA ARMACAO|1"_s, u"TROCA DE LENTE|1"_s},
             {u"Unidade Centro|2"_s},
             {u"ARMACAO ACETATO|1"_s, u"LENTE SIMPLES|1"_s},
             {u"FORNECEDOR NOVO|1"_s, u"NÃO INFORMADO|1"_s}},
            {"a brand drops the occurrences without a product",
             {},
             {},
             {u"MARCA X"_s},
             {u"02/03/2026|GARANTIA ARMACAO|501|Unidade Centro|ARMACAO ACETATO|FORNECEDOR NOVO"_s,
              u"05/03/2026|TROCA DE LENTE|502|LOJA MATRIZ|ARMACAO ACETATO|FORNECEDOR NOVO"_s},
             {u"GARANTIA ARMACAO|1"_s, u"TROCA DE LENTE|1"_s},
             {u"LOJA MATRIZ|1"_s, u"Unidade Centro|1"_s},
             {u"ARMACAO ACETATO|2"_s},
             {u"FORNECEDOR NOVO|2"_s}},
    };
    for (const Caso& c : casos) {
        marcaItens(f.Filtro->Regioes, c.regioes);
        // The stores on offer depend on the ticked regions, so the list is rebuilt before its own
        // ticks are set. Ticking stores first would set them on a list about to be replaced.
        f.Filtro->MontaLojas();
        marcaItens(f.Filtro->Lojas, c.lojas);
        marcaItens(f.clbMarca, c.marcas);
        ASSERT_TRUE(f.Prepara()) << c.nome;
        // Read by hand and not through linhasQuery because the date needs a fixed format; its
        // plain text could carry a time or another notation. campo reads from whatever row the
        // cursor is on.
        QStringList analitico;
        for (f.qryAnalitico->First(); !f.qryAnalitico->Eof(); f.qryAnalitico->Next()) {
            auto campo = [&](const char* n) {
                return f.qryAnalitico->FieldByName(QLatin1String(n)).AsString().trimmed();
            };
            analitico << f.qryAnalitico->FieldByName(u"dtOcorrencia"_s)
                                         .AsDateTime()
                                         .date()
                                         .toString(u"dd/MM/yyyy"_s) +
                                 u'|' + campo("nmTipoOcorrencia") + u'|' + campo("cdVenda") + u'|' +
                                 campo("nmUnidade") + u'|' + campo("nmProduto") + u'|' +
                                 campo("nmFornecedor");
        }
        EXPECT_EQ(analitico, c.analitico) << c.nome;
        EXPECT_EQ(linhasQuery(*f.qryResumoTipoOcorrencia, {u"nmTipoOcorrencia"_s, u"Qtd"_s}),
                  c.porTipo)
                << c.nome;
        EXPECT_EQ(linhasQuery(*f.qryResumoUnidade, {u"nmUnidade"_s, u"Qtd"_s}), c.porUnidade)
                << c.nome;
        EXPECT_EQ(linhasQuery(*f.qryResumoProduto, {u"nmProduto"_s, u"Qtd"_s}), c.porProduto)
                << c.nome;
        EXPECT_EQ(linhasQuery(*f.qryResumoFornecedor, {u"nmFornecedor"_s, u"Qtd"_s}),
                  c.porFornecedor)
                << c.nome;
    }

    // Each report type opens what its pages print; the layout prints them.
    marcaItens(f.Filtro->Regioes, {});
    // The last case left MARCA X ticked, which would hide the lens and the occurrence without a
    // product; the pages below count on all four rows.
    f.Filtro->MontaLojas();
    marcaItens(f.clbMarca, {});
    // For each choice of report type, whether the detail page and the summary page are expected.
    struct Tipo {
        int indice;
        bool analitico, resumos;
    };
    for (const Tipo t : {Tipo{TfrmImpOcorrencias::Completo, true, true},
                         Tipo{TfrmImpOcorrencias::Analitico, true, false},
                         Tipo{TfrmImpOcorrencias::Resumo, false, true}}) {
        // The type is chosen before Prepara, which decides by it which queries to open. The same
        // form goes through all three types, so a query left open by the type before would show in
        // the two checks below.
        f.rgTipo->setItemIndex(t.indice);
        ASSERT_TRUE(f.Prepara());
        EXPECT_EQ(f.qryAnalitico->Active(), t.analitico);
        EXPECT_EQ(f.qryResumoFornecedor->Active(), t.resumos);
        TFiltroRelatorio::Carrega(f.frxReport, u"Ocorrencias.fr3"_s,
                                  {{u"Periodo"_s, u"Período De "_s + f.Selecao.Periodo.Texto()}});
        // Page 0 holds the detail and page 1 the summaries. Visibility is set after loading the
        // layout and before prepare, since prepare builds the pages that are then searched.
        f.frxReport.setPageVisible(1, t.resumos);
        f.frxReport.setPageVisible(0, t.analitico);
        const report::Document& doc = f.frxReport.prepare();
        // The count is 4 and not 3: the occurrence without a sale still prints its sale object,
        // with no text in it.
        EXPECT_EQ(impressos(doc, u"venda"_s).size(), t.analitico ? 4 : 0);
        EXPECT_EQ(impressos(doc, u"totalAnalitico"_s),
                  t.analitico ? QStringList{u"4"_s} : QStringList{});
        EXPECT_EQ(impressos(doc, u"PorTipoTotal"_s),
                  t.resumos ? QStringList{u"4"_s} : QStringList{});
        EXPECT_EQ(impressos(doc, u"PorFornecedorNome"_s),
                  t.resumos ? (QStringList{u"FORNECEDOR NOVO"_s, u"NÃO INFORMADO"_s})
                            : QStringList{});
        // The preview's exports write the columns the report declares.
        dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return int(mrCancel); });
        f.btnVisualizarClick();
        dialogs->verifyConsumed();
    }
}

} // namespace
