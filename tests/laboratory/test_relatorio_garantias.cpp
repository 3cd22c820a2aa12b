// The warranty requests report: its rows for a small fixture of three
// stores (one the user may not see), the three kinds of request, parts and
// damages, and the workbook it writes.
#include "PosVendaTest.h"
#include "laboratory/aftersale/ufrmImpGarantias.h"

#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

void marcaListaGarantias(TListaFiltro* lista, const QStringList& textos) {
    for (int i = 0; i < lista->clb->count(); ++i) {
        QListWidgetItem* it = lista->clb->item(i);
        it->setCheckState(textos.contains(it->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

class RelatorioGarantias : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        const int sul = regiao(u"SUL"_s);
        centro = loja(1, u"LOJA CENTRO"_s, sul);
        bairro = loja(2, u"LOJA BAIRRO"_s, sul);
        shopping = loja(3, u"LOJA SHOPPING"_s, sul);
        vinculaLoja(idAtendente, centro);
        vinculaLoja(idAtendente, bairro);
        exec(u"INSERT INTO comStatusSolicitacaoGarantia (idStatusSolicitacao, dsStatus) VALUES (3, 'EM ANALISE')"_s);
        haste = novo(u"INSERT INTO comParteOculos (dsParte) VALUES ('HASTE') RETURNING idParte"_s,
                     {})
                        .toInt();
        ponte = novo(u"INSERT INTO comParteOculos (dsParte) VALUES ('PONTE') RETURNING idParte"_s,
                     {})
                        .toInt();
        quebra =
                novo(u"INSERT INTO comAvaria (dsAvaria) VALUES ('QUEBRA') RETURNING idAvaria"_s, {})
                        .toInt();
        armacao = produto(u"A1"_s, u"ARMACAO ACETATO"_s);
        fornecedor = pessoa(u"OTICA FORNECEDORA LTDA"_s);
    }
    int nota(const QString& numero, int idLoja) {
        return novo(u"INSERT INTO fisNotaFiscal (cdNota, idLoja, dtEmissao, idEmitente) VALUES (:c, :l, :d, :e) RETURNING idNota"_s,
                    {{u"c"_s, numero},
                     {u"l"_s, idLoja},
                     {u"d"_s, QDateTime(QDate(2026, 1, 5), QTime(8, 0))},
                     {u"e"_s, fornecedor}})
                .toInt();
    }
    int garantia(int numero, int idLoja, const QDateTime& quando, int idVenda, int idNota,
                 int status = 1, QList<int> partes = {}, QList<int> avarias = {}) {
        const int id =
                novo(u"INSERT INTO comSolicitacaoGarantia (cdSolicitacao, idStatus, "
                     u"idTipoSolicitacao, idVenda, idNota, idProduto, "
                     "idLoja, idUsuario, dtRegistro) VALUES (:c, :s, :t, :v, :n, :p, :l, :u, :d) RETURNING idSolicitacao"_s,
                     {{u"c"_s, numero},
                      {u"s"_s, status},
                      {u"t"_s, idVenda > 0 ? 1 : 2},
                      {u"v"_s, idVenda > 0 ? QVariant(idVenda) : QVariant()},
                      {u"n"_s, idNota > 0 ? QVariant(idNota) : QVariant()},
                      {u"p"_s, armacao},
                      {u"l"_s, idLoja},
                      {u"u"_s, idAtendente},
                      {u"d"_s, quando}})
                        .toInt();
        for (int p : partes)
            exec(u"INSERT INTO comSolicitacaoParteOculos (idParte, idSolicitacao) VALUES (:p, :s)"_s,
                 {{u"p"_s, p}, {u"s"_s, id}});
        for (int a : avarias)
            exec(u"INSERT INTO comSolicitacaoAvaria (idAvaria, idSolicitacao) VALUES (:a, :s)"_s,
                 {{u"a"_s, a}, {u"s"_s, id}});
        return id;
    }
    static QStringList linhas(const report::TableDataSource& t) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList l;
            for (int c = 0; c < t.columnCount(); ++c) l << t.value(r, c).toText();
            out << l.join(u'|');
        }
        return out;
    }
    int centro = 0, bairro = 0, shopping = 0, haste = 0, ponte = 0, quebra = 0, armacao = 0,
        fornecedor = 0;
};

TEST_F(RelatorioGarantias, EachRequestOnceByDateWithinTheVisibleStores) {
    const int venda501 = venda(501, centro, pessoa(u"CLIENTE CENTRO"_s));
    const int nf = nota(u"7788"_s, bairro);
    garantia(11, centro, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), venda501, nf, 1, {haste},
             {quebra}); // a sale and an invoice
    garantia(12, bairro, QDateTime(QDate(2026, 2, 10), QTime(16, 0)), 0, nf, 3, {ponte});
    garantia(13, bairro, QDateTime(QDate(2026, 3, 31), QTime(23, 59)), 0, 0, 1);
    garantia(14, shopping, QDateTime(QDate(2026, 3, 3), QTime(9, 0)), 0, 0,
             1); // a store the user may not see
    garantia(15, centro, QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 0, 0, 1);    // after the period
    garantia(16, centro, QDateTime(QDate(2026, 1, 31), QTime(23, 59)), 0, 0, 1); // before it

    TfrmImpGarantias f;
    f.show();
    EXPECT_EQ(f.windowTitle(), u"Relatório de  Garantias"_s);
    EXPECT_EQ(f.edtInicio->text(), u"01/03/2026"_s);
    EXPECT_EQ(f.edtFinal->text(), u"16/03/2026"_s);
    EXPECT_EQ(f.clbLojas->clb->count(), 2) << "the stores the user may see";
    f.edtInicio->setText(u"01/02/2026"_s);
    f.edtFinal->setText(u"31/03/2026"_s);

    const QString v11 =
            u"LOJA CENTRO|11|02/03/2026|NOVA|A1 - ARMACAO ACETATO   |   REF.: A1|VENDA|501|CLIENTE CENTRO"_s;
    const QString n12 =
            u"LOJA BAIRRO|12|10/02/2026|EM ANALISE|A1 - ARMACAO ACETATO   |   REF.: A1|NOTA FISCAL|7788|OTICA FORNECEDORA LTDA"_s;
    const QString e13 =
            u"LOJA BAIRRO|13|31/03/2026|NOVA|A1 - ARMACAO ACETATO   |   REF.: A1|ESTOQUE|0|"_s;
    struct Caso {
        const char* nome;
        QStringList lojas, status, partes, avarias, linhas;
    };
    const Caso casos[] = {
            {"nothing ticked", {}, {}, {}, {}, {n12, v11, e13}},
            {"one store", {u"LOJA BAIRRO"_s}, {}, {}, {}, {n12, e13}},
            {"one status", {}, {u"EM ANALISE"_s}, {}, {}, {n12}},
            {"one part", {}, {}, {u"HASTE"_s}, {}, {v11}},
            {"one damage", {}, {}, {}, {u"QUEBRA"_s}, {v11}},
            {"two parts", {}, {}, {u"HASTE"_s, u"PONTE"_s}, {}, {n12, v11}},
    };
    const QString nova =
            scalar(u"SELECT dsStatus FROM comStatusSolicitacaoGarantia WHERE idStatusSolicitacao = 1"_s)
                    .toString()
                    .trimmed();
    for (const Caso& c : casos) {
        marcaListaGarantias(f.clbLojas, c.lojas);
        marcaListaGarantias(f.clbStatus, c.status);
        marcaListaGarantias(f.clbPartes, c.partes);
        marcaListaGarantias(f.clbAvaria, c.avarias);
        ASSERT_TRUE(f.Prepara()) << c.nome;
        QStringList esperadas = c.linhas;
        esperadas.replaceInStrings(u"|NOVA|"_s, u'|' + nova + u'|');
        EXPECT_EQ(linhas(*f.Linhas), esperadas) << c.nome;
    }

    marcaListaGarantias(f.clbLojas, {});
    marcaListaGarantias(f.clbStatus, {});
    marcaListaGarantias(f.clbPartes, {});
    marcaListaGarantias(f.clbAvaria, {});
    ASSERT_TRUE(f.Prepara());
    f.MontaExcel();
    const excel::Worksheet& s = f.Excel.sheet(0);
    EXPECT_EQ(s.text(1, 1), u"GARANTIAS SOLICITADAS"_s);
    EXPECT_TRUE(*s.effectiveStyle(1, 1).bold);
    EXPECT_EQ(*s.effectiveStyle(1, 1).fontSize, 14);
    EXPECT_EQ(s.text(2, 1), u"Periodo de: 01/02/2026 até 31/03/2026"_s);
    EXPECT_EQ(*s.effectiveStyle(2, 1).fontName, u"Tahoma"_s);
    const QStringList cabecalho{
            u"Loja"_s, u"Cód. Solicitação "_s,       u"dt. Cadastro"_s, u"Status"_s, u"Produto"_s,
            u"Tipo"_s, u"Cód. Identificação Tipo"_s, u"Cliente"_s};
    for (int c = 0; c < cabecalho.size(); ++c) EXPECT_EQ(s.text(5, c + 1), cabecalho[c]);
    EXPECT_EQ(s.text(6, 1), u"LOJA BAIRRO"_s);
    EXPECT_EQ(s.text(6, 3), u"10/02/2026"_s);
    EXPECT_EQ(s.text(8, 7), u"0"_s);
    EXPECT_TRUE(s.value(9, 1).isNull()) << "three rows, nothing after";

    // Nothing in the period, and a period that is no date.
    f.edtInicio->setText(u"01/01/2025"_s);
    f.edtFinal->setText(u"31/01/2025"_s);
    dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
    EXPECT_FALSE(f.Prepara());
    f.edtFinal->setText(u"31/02/2026"_s);
    dialogs->answer(mrOk, u"Verifique a Data Final Informada!"_s);
    EXPECT_FALSE(f.Prepara());
}

} // namespace
