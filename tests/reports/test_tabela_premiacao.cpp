// Award tables: one table of a function in force on any day, the payment
// forms and products of a table, and the product pick list.
#include "Concurrently.h"
#include "PremiacaoTest.h"
#include "core/AbaLinhas.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"
#include "reports/premiacao/ufrmCadComissao.h"
#include "reports/premiacao/ufrmMontaListBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// Checks the rules for award tables, partly by calling the fixture's tabela and the stored
// procedure directly and partly by driving TfrmCadComissao with clicks and keys. Two tables of one
// function may not share a day, whether they are saved one by one, changed, or written by several
// connections at once. The form tests cover the list, the payment forms and the product rows, with
// dialogs answering the messages. They lean on the fixture's standing table, tabelaVendedor, which
// covers the whole of 2025.
const QString Sobreposta =
        u"Já existe uma Tabela de Premiação desta Função com vigência neste período!"_s;
const QString Invertida = u"A data Inicial é maior que a data Final!"_s;

QStringList itens(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}
QStringList itens(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}
// Only top-level items are read, in display order, so a comparison also checks how the rows are
// sorted.
QStringList coluna(const QTreeWidget* t, int c) {
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(c);
    return out;
}
} // namespace

class TabelaPremiacao : public PremiacaoTest {
protected:
    // The table of this function shown on the data tab, read-only.
    void mostra(TfrmCadComissao& f, int idComissao) {
        // Locate makes the wanted table the current row of QRY, which the data tab then shows; on
        // a miss the assertion leaves the helper before the tab changes.
        ASSERT_TRUE(f.QRY->Locate(u"idComissao"_s, idComissao));
        f.PGC->setCurrentWidget(f.tbsDados);
    }
    // Acts on the list's current item, so the caller sets or clears that first.
    void teclaDelete(QTreeWidget* lista) { QTest::keyClick(lista, Qt::Key_Delete); }
};

TEST_F(TabelaPremiacao, TablesOfOneFunctionNeverShareADay) {
    struct Caso {
        const char* nome;
        bool funcaoGerente;
        QDate inicio, fim;
        QString recusa; // empty: written
    };
    // Both ends of a period belong to it. The standing table runs from 01/01 to 31/12/2025, so a
    // start on 31/12/2025 shares one day and is refused, while 01/01/2026 is free. The single day
    // has equal start and end, which does not count as inverted.
    const Caso casos[] = {
            {"starting on the other's last day", false, QDate(2025, 12, 31), QDate(2026, 6, 30),
             Sobreposta},
            {"inside the other", false, QDate(2025, 3, 1), QDate(2025, 3, 31), Sobreposta},
            {"around the other", false, QDate(2024, 1, 1), QDate(2026, 12, 31), Sobreposta},
            {"starting after its end", true, QDate(2027, 2, 1), QDate(2027, 1, 31), Invertida},
            {"the day after the other's end", false, QDate(2026, 1, 1), QDate(2026, 12, 31),
             QString()},
            {"another function, the same days", true, QDate(2025, 1, 1), QDate(2025, 12, 31),
             QString()},
            {"a single day", true, QDate(2028, 5, 5), QDate(2028, 5, 5), QString()},
    };
    for (const Caso& c : casos) {
        // Counted anew for each case, since the accepted ones leave their rows behind.
        const int antes = contaLinhas(u"finComissao"_s);
        const int funcao = c.funcaoGerente ? fGerente : fVendedor;
        if (c.recusa.isEmpty()) {
            EXPECT_GT(tabela(funcao, c.inicio, c.fim).Chave(), 0) << c.nome;
            EXPECT_EQ(contaLinhas(u"finComissao"_s), antes + 1) << c.nome;
            continue;
        }
        try {
            tabela(funcao, c.inicio, c.fim);
            ADD_FAILURE() << c.nome << ": written";
        } catch (const db::Recusa& r) {
            EXPECT_EQ(r.Message(), c.recusa) << c.nome;
        }
        // A refusal must leave nothing written. This runs after an unexpected success too, because
        // ADD_FAILURE does not end the test.
        EXPECT_EQ(contaLinhas(u"finComissao"_s), antes) << c.nome;
    }
}

TEST_F(TabelaPremiacao, AChangedPeriodIsCheckedAgainstTheOtherTablesOnly) {
    const int seguinte = novaTabela(fVendedor, QDate(2026, 1, 1), QDate(2026, 12, 31));
    // The fourth argument names the table being changed. Saved again with its own dates, it would
    // clash with itself if the check did not leave it out.
    EXPECT_EQ(tabela(fVendedor, QDate(2025, 1, 1), QDate(2025, 12, 31), tabelaVendedor).Chave(),
              tabelaVendedor);
    EXPECT_THROW(tabela(fVendedor, QDate(2025, 12, 1), QDate(2026, 12, 31), seguinte), db::Recusa);
    EXPECT_THROW(tabela(fVendedor, QDate(2026, 12, 31), QDate(2026, 1, 1), seguinte), db::Recusa);
    // Neither the clash over December 2025 nor the inverted period may have touched the row, so
    // its start is still 01/01/2026.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM finComissao WHERE idComissao = :c AND dtInicio = :i"_s,
                     {{u"c"_s, seguinte}, {u"i"_s, QDateTime(QDate(2026, 1, 1), QTime(0, 0))}})
                      .toInt(),
              1);
}

TEST_F(TabelaPremiacao, TheFormProposesTheYearAndSavesOnlyATableThatOverlapsNoOther) {
    TfrmCadComissao f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    // The proposal is the whole current year, the same period as the standing table, so choosing
    // VENDEDOR without changing the dates must clash.
    EXPECT_EQ(f.edtInicio->text(), u"01/01/2025"_s);
    EXPECT_EQ(f.edtFinal->text(), u"31/12/2025"_s);
    EXPECT_TRUE(f.chkAtivos->isChecked());
    dialogs->answer(mrOk, u"Informe A Função"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    f.cbbFuncao->setCurrentIndex(f.cbbFuncao->findText(u"VENDEDOR"_s));
    dialogs->answer(mrOk, Sobreposta);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The refused save leaves the entry open with its function chosen, so correcting the two dates
    // is enough to save it.
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(contaLinhas(u"finComissao"_s), 1);
    f.edtInicio->setText(u"01/01/2026"_s);
    f.edtFinal->setText(u"31/12/2026"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(contaLinhas(u"finComissao"_s), 2);
    // The new table's pages are there once it is saved.
    EXPECT_TRUE(f.pgcDados->isTabVisible(1));
    EXPECT_TRUE(f.pgcDados->isTabVisible(2));
}

TEST_F(TabelaPremiacao, OnlyTablesInForceTodayAreListedWhileTicked) {
    // The two ends bracket today, 10/03/2025: a table ending on the 9th is over, one ending on the
    // 10th is still in force on its last day.
    novaTabela(fGerente, QDate(2025, 1, 1), QDate(2025, 3, 9));
    novaTabela(fConsultor, QDate(2025, 3, 1), QDate(2025, 3, 10));
    TfrmCadComissao f;
    f.show();
    const auto funcoes = [&f] {
        QStringList out;
        for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
            out << f.QRY->FieldByName(u"nmFuncao"_s).AsString();
        return out;
    };
    EXPECT_EQ(funcoes(), (QStringList{u"CONSULTOR"_s, u"VENDEDOR"_s}));
    f.chkAtivos->setChecked(false);
    EXPECT_EQ(funcoes(), (QStringList{u"CONSULTOR"_s, u"GERENTE"_s, u"VENDEDOR"_s}));
}

TEST_F(TabelaPremiacao, PaymentFormsAreOfferedOnceAndRemovedOnRequest) {
    const int desativada = forma(u"CHEQUE ANTIGO"_s, 1, 2);
    exec(u"UPDATE finFormaPagamento SET flDesativada = 1 WHERE idFormaPagamento = :f"_s,
         {{u"f"_s, desativada}});
    const int dinheiro = forma(u"DINHEIRO"_s, 1, 1);
    TfrmCadComissao f;
    f.show();
    mostra(f, tabelaVendedor);
    f.pgcDados->setCurrentWidget(f.tbsPremiacoes);
    EXPECT_EQ(itens(f.cbbForma).first(), u"--ESCOLHA UMA FORMA DE PAGAMENTO"_s);
    // Left out for different reasons: VISA CREDITO already pays in this table, CHEQUE ANTIGO is
    // switched off.
    EXPECT_FALSE(itens(f.cbbForma).contains(u"VISA CREDITO"_s));
    EXPECT_FALSE(itens(f.cbbForma).contains(u"CHEQUE ANTIGO"_s));
    EXPECT_EQ(coluna(f.LSVPremios, 0), (QStringList{u"CREDIARIO LOJA"_s, u"VISA CREDITO"_s}));
    EXPECT_EQ(coluna(f.LSVPremios, 1), (QStringList{u"Crédito Loja"_s, u"Cartão de Crédito"_s}));
    EXPECT_EQ(coluna(f.LSVPremios, 2), (QStringList{u"2,00"_s, u"5,00"_s}));

    dialogs->answer(mrOk, u"Informe a Forma de Pagamento"_s);
    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    // A form may pay nothing.
    f.cbbForma->setCurrentIndex(f.cbbForma->findText(u"DINHEIRO"_s));
    f.edtComissao->setValor(0);
    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    EXPECT_EQ(
            scalar(u"SELECT COUNT(*) FROM finComissaoModalidade WHERE idComissao = :c AND idFormaPagamento = :f"_s,
                   {{u"c"_s, tabelaVendedor}, {u"f"_s, dinheiro}})
                    .toInt(),
            1);
    EXPECT_FALSE(itens(f.cbbForma).contains(u"DINHEIRO"_s));
    EXPECT_EQ(f.LSVPremios->topLevelItemCount(), 3);

    // Delete looks at the current item, so that has to be cleared to reach the message about
    // selecting one.
    f.LSVPremios->clearSelection();
    f.LSVPremios->setCurrentItem(nullptr);
    dialogs->answer(mrOk, u"Selecione o Item que deseja Remover"_s);
    teclaDelete(f.LSVPremios);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    // Rows are sorted by name, CREDIARIO LOJA, DINHEIRO, VISA CREDITO, so index 0 is the one named
    // in the question.
    f.LSVPremios->setCurrentItem(f.LSVPremios->topLevelItem(0));
    dialogs->answer(mrYes, u"Deseja Realmente Remover o Item CREDIARIO LOJA ?"_s);
    teclaDelete(f.LSVPremios);
    EXPECT_EQ(coluna(f.LSVPremios, 0), (QStringList{u"DINHEIRO"_s, u"VISA CREDITO"_s}));
    // Offered again only when the page is shown again.
    EXPECT_FALSE(itens(f.cbbForma).contains(u"CREDIARIO LOJA"_s));
    f.pgcDados->setCurrentWidget(f.tbsPrincipal);
    f.pgcDados->setCurrentWidget(f.tbsPremiacoes);
    EXPECT_TRUE(itens(f.cbbForma).contains(u"CREDIARIO LOJA"_s));
}

TEST_F(TabelaPremiacao, AProductRowLiesInsideTheTablesPeriodAndPaysSomething) {
    TfrmCadComissao f;
    f.show();
    mostra(f, tabelaVendedor);
    f.pgcDados->setCurrentWidget(f.tbsProdutos);
    EXPECT_EQ(coluna(f.lsvProdutos, 0), (QStringList{u"ARMACAO PREMIADA"_s, u"LENTE PREMIADA"_s}));
    EXPECT_EQ(coluna(f.lsvProdutos, 3), (QStringList{u"Valor"_s, u"Porcentagem"_s}));
    EXPECT_EQ(coluna(f.lsvProdutos, 4), (QStringList{u"01/02/2025"_s, u"01/01/2025"_s}));
    // Index 1 pays an amount and index 0 a percentage, and the label follows the choice. It is
    // left at 0 for the cases below.
    f.rgTipo->setItemIndex(1);
    EXPECT_EQ(f.lblComissaoProduto->text(), u"Premiação (R$)"_s);
    f.rgTipo->setItemIndex(0);
    EXPECT_EQ(f.lblComissaoProduto->text(), u"Premiação (%)"_s);

    struct Caso {
        const char* nome;
        bool comProduto;
        double valor;
        QString inicio, fim, mensagem;
    };
    // Each refused row has a single fault, so its message can come from that check alone. The
    // blank mask and 31/02/2025, a day that does not exist, both count as no date. The last row
    // uses the table's own first and last days, which shows that the limits are allowed.
    const Caso casos[] = {
            {"no product", false, 5, u"01/01/2025"_s, u"31/12/2025"_s, u"Informe o Produto"_s},
            {"nothing paid", true, 0, u"01/01/2025"_s, u"31/12/2025"_s,
             u"Informe o valor da premiação"_s},
            {"no start", true, 5, u"  /  /    "_s, u"31/12/2025"_s, u"Informe A data Inicial"_s},
            {"a day before the table", true, 5, u"31/12/2024"_s, u"31/12/2025"_s,
             u"A data Inicial é menor que a data Inicial da Premiação da Função"_s},
            {"no end", true, 5, u"01/01/2025"_s, u"31/02/2025"_s, u"Informe A data Final"_s},
            {"a day after the table", true, 5, u"01/01/2025"_s, u"01/01/2026"_s,
             u"A data Final é maior que a data Final da Premiação da Função"_s},
            {"the table's first and last days", true, 5, u"01/01/2025"_s, u"31/12/2025"_s,
             u"Produto Incluido com Sucesso!"_s},
    };
    for (const Caso& c : casos) {
        // Set directly, without the pick list; 0 stands for no product chosen.
        f.idProduto = c.comProduto ? armacao : 0;
        f.edtComissaoProduto->setValor(c.valor);
        f.edtInicioProduto->setText(c.inicio);
        f.edtFinalProduto->setText(c.fim);
        dialogs->answer(mrOk, c.mensagem);
        QTest::mouseClick(f.btnAddProdutoComissao, Qt::LeftButton);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, c.mensagem) << c.nome;
    }
    // Only the last of the cases wrote a row: two products before, three now.
    EXPECT_EQ(coluna(f.lsvProdutos, 0),
              (QStringList{u"ARMACAO COMUM"_s, u"ARMACAO PREMIADA"_s, u"LENTE PREMIADA"_s}));
    // A successful insert clears the product, so the next row starts with a new choice.
    EXPECT_EQ(f.idProduto, 0);
    EXPECT_TRUE(f.edtProduto->text().isEmpty());

    f.lsvProdutos->setCurrentItem(f.lsvProdutos->topLevelItem(1));
    dialogs->answer(mrYes, u"Deseja Realmente Remover o Item ARMACAO PREMIADA ?"_s);
    teclaDelete(f.lsvProdutos);
    EXPECT_EQ(coluna(f.lsvProdutos, 0), (QStringList{u"ARMACAO COMUM"_s, u"LENTE PREMIADA"_s}));
}

TEST_F(TabelaPremiacao, ThePickListOffersActiveProductsNotInTheTableAndNarrowsAsTyped) {
    TfrmCadComissao f;
    f.show();
    mostra(f, tabelaVendedor);
    f.pgcDados->setCurrentWidget(f.tbsProdutos);
    // The handler runs while the click on btnProduto is still inside the modal dialog, so it has
    // to be registered before that click.
    dialogs->onModal(u"TfrmMontaListBox"_s, [](QDialog& d) {
        auto& lista = static_cast<TfrmMontaListBox&>(d);
        EXPECT_EQ(lista.lblTitulo->text(), u"SELECIONE UM PRODUTO"_s);
        // ARMACAO PREMIADA and LENTE PREMIADA are missing because they already have rows in this
        // table.
        EXPECT_EQ(itens(lista.lsbLista), (QStringList{u"ARMACAO COMUM - REF P3"_s}));
        QTest::keyClicks(lista.edtLocaliza, u"xyz"_s);
        EXPECT_EQ(lista.lsbLista->count(), 0);
        // Nothing is left to select, so OK draws the message answered below and the dialog stays
        // open for the next search.
        QTest::mouseClick(lista.btnOK, Qt::LeftButton);
        lista.edtLocaliza->clear();
        QTest::keyClicks(lista.edtLocaliza, u"comum"_s);
        EXPECT_EQ(itens(lista.lsbLista), (QStringList{u"ARMACAO COMUM - REF P3"_s}));
        lista.lsbLista->setCurrentRow(0);
        QTest::keyClick(lista.lsbLista, Qt::Key_Return);
        return lista.result();
    });
    dialogs->answer(mrOk, u"Não Foi selecionado Nenhum Item!"_s);
    QTest::mouseClick(f.btnProduto, Qt::LeftButton);
    EXPECT_EQ(f.idProduto, armacao);
    EXPECT_EQ(f.edtProduto->text(), u"ARMACAO COMUM - REF P3"_s);
}

TEST_F(TabelaPremiacao, WorkstationsSavingTablesOfOneFunctionAtOnceKeepOneInForce) {
    // A function with no table yet, so that only the four connections compete.
    const int supervisor = funcao(u"SUPERVISOR"_s, false);
    const QStringList erros = runConcurrently(settings, 4, [&](db::Connection& c, int indice) {
        db::StoredProc sp(&c, u"SPIfinComissao"_s);
        sp.ParamByName(u"@idComissao"_s).Direction = db::ParamDirection::Output;
        sp.ParamByName(u"@idFuncao"_s).Value = supervisor;
        // Starts differ by a day while the end is the same, so any two of the periods overlap
        // whichever is written first. With equal starts, a plain uniqueness rule on the date would
        // be enough to pass.
        sp.ParamByName(u"@dtInicio"_s).Value = QDateTime(QDate(2030, 1, 1 + indice), QTime(0, 0));
        sp.ParamByName(u"@dtFinal"_s).Value = QDateTime(QDate(2030, 12, 31), QTime(0, 0));
        sp.ExecProc();
    });
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM finComissao WHERE idFuncao = :f"_s,
                     {{u"f"_s, supervisor}})
                      .toInt(),
              1);
    // Four attempts less the one that was written leaves three refusals.
    ASSERT_EQ(erros.size(), 3);
    // The refusal is searched for inside the error, which may carry other text around it.
    for (const QString& e : erros) EXPECT_TRUE(e.contains(Sobreposta)) << e.toStdString();
}
