// Payment methods and their card fees.
#include "PagamentoTest.h"
#include "core/AbaLinhas.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"
#include "sales/ufrmAdicionaTaxas.h"
#include "sales/ufrmCadFormaPagamento.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <optional>

namespace {

using Forma = TfrmCadFormaPagamento;

// Reads the cells from top to bottom as displayed, so a comparison also checks the list's sort
// order and number format.
QStringList coluna(const QTreeWidget* lsv, int c) {
    QStringList out;
    for (int i = 0; i < lsv->topLevelItemCount(); ++i) out << lsv->topLevelItem(i)->text(c);
    return out;
}

// The fees the page holds, written or not: count -> fee.
QMap<int, double> taxasDaPagina(const Forma& f) {
    // Keyed by count, so the result says nothing of the order on the page, and two lines with the
    // same count would collapse into the last one.
    QMap<int, double> out;
    for (const TAbaLinhas::Linha& l : f.tbsTaxas->Linhas())
        out.insert(l.value(QStringLiteral("qtParcelas")).toInt(),
                   l.value(QStringLiteral("vlTaxa")).toDouble());
    return out;
}

} // namespace

// Works on one network and a form filled with a valid card method, which each test then alters or
// saves. Fees go in through the real dialog with adicionaTaxa, or around its checks with
// adicionaSemChecar. Results are read from three places: coluna for the visible list,
// taxasDaPagina for what the page holds, and taxasGravadas for the table.
class FormaPagamento : public PagamentoTest {
protected:
    void SetUp() override {
        PagamentoTest::SetUp();
        // A fatal failure in the base only returns from the base, so it is tested here before the
        // database is used.
        if (HasFatalFailure()) return;
        rede = criaRede(QStringLiteral("010"), QStringLiteral("REDE NORTE"));
    }

    // A valid card method on the data tab, fees enabled.
    void preencheCartao(Forma& f) {
        f.edtDescricao->setText(QStringLiteral("VISA CRÉDITO"));
        // The sale type comes before network and brand, because choosing a type sets both back to
        // their first item and enables them only for cards.
        escolhe(f.cmbTipoVenda, Forma::TipoVendaCartao);
        escolhe(f.cmbRede, rede);
        escolhe(f.cmbBandeira, 1);
        escolhe(f.cmbTipoPagamento, 3);
        f.cmbTipoENotas->setCurrentIndex(
                f.cmbTipoENotas->findText(QStringLiteral("CartaoDeCredito")));
        // A click toggles the box, so clicking one already ticked would switch the fees off.
        if (!f.chkTaxa->isChecked()) QTest::mouseClick(f.chkTaxa, Qt::LeftButton);
    }

    // "Adicionar" with the dialog answered by count and fee.
    void adicionaTaxa(Forma& f, int parcelas, double taxa) {
        // The handler is registered before the click on btnAdicionar, which opens the dialog it
        // answers.
        dialogs->onModal(QStringLiteral("frmAdicionaTaxas"), [parcelas, taxa](QDialog& d) {
            auto& t = dynamic_cast<TfrmAdicionaTaxas&>(d);
            t.iedtParcelas->setValor(parcelas);
            t.fedtTaxa->setValor(taxa);
            QTest::mouseClick(t.btnGravar, Qt::LeftButton);
            // Hands back the dialog's own result: mrOk if the save button accepted the values, 0
            // if a check kept it open.
            return d.result();
        });
        QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    }

    // As "Adicionar" with a count and fee that passed no dialog check.
    void adicionaSemChecar(Forma& f, int parcelas, double taxa) {
        dialogs->onModal(QStringLiteral("frmAdicionaTaxas"), [parcelas, taxa](QDialog& d) {
            auto& t = dynamic_cast<TfrmAdicionaTaxas&>(d);
            t.iedtParcelas->setValor(parcelas);
            t.fedtTaxa->setValor(taxa);
            // Reports mrOk without clicking btnGravar, so the dialog's checks never run and the
            // page receives the values as they are.
            return int(mrOk);
        });
        QTest::mouseClick(f.btnAdicionar, Qt::LeftButton);
    }

    // The row is a position in the list as currently sorted, not a count of instalments.
    void remove(Forma& f, int linha) {
        f.lsvTaxas->setCurrentItem(f.lsvTaxas->topLevelItem(linha));
        dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja remover ?"));
        QTest::mouseClick(f.btnRemover, Qt::LeftButton);
    }

    // A column name cannot be a bound parameter, so it is put into the SQL text; pass only
    // literals.
    QVariant campo(int id, const char* coluna) {
        return scalar(
                QStringLiteral("SELECT %1 FROM finFormaPagamento WHERE idFormaPagamento = :id")
                        .arg(QLatin1String(coluna)),
                {{QStringLiteral("id"), id}});
    }

    int rede = 0;
};

TEST_F(FormaPagamento, ACardMethodIsSavedWithItsFeesInCountOrder) {
    Forma f;
    inclui(f);
    preencheCartao(f);
    f.fedtDesconto->setValor(99.99);
    // The fees are entered as 10 and then 2, so the expected order can only come from sorting, and
    // by number, since as text "10" would precede "2".
    adicionaTaxa(f, 10, 4.5);
    adicionaTaxa(f, 2, 3);
    EXPECT_EQ(coluna(f.lsvTaxas, 0), (QStringList{QStringLiteral("2"), QStringLiteral("10")}));
    EXPECT_EQ(coluna(f.lsvTaxas, 1), (QStringList{QStringLiteral("3,00"), QStringLiteral("4,50")}));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << mensagens().toStdString();
    const int id = f.ChaveID;
    EXPECT_EQ(campo(id, "dsFormaPagamento").toString(), QStringLiteral("VISA CRÉDITO"));
    // The test types no code; the saved one must equal the generated key.
    EXPECT_EQ(campo(id, "cdFormaPagamento").toInt(), id);
    EXPECT_EQ(campo(id, "idTipoVenda").toInt(), Forma::TipoVendaCartao);
    EXPECT_EQ(campo(id, "idRede").toInt(), rede);
    EXPECT_EQ(campo(id, "idBandeira").toInt(), 1);
    EXPECT_EQ(campo(id, "idTipoForma").toInt(), 3);
    EXPECT_DOUBLE_EQ(campo(id, "prcDesconto").toDouble(), 99.99);
    EXPECT_EQ(campo(id, "flTaxa").toInt(), 1);
    EXPECT_EQ(campo(id, "dsFormaPagamentoNFCeENotas").toString(),
              QStringLiteral("CartaoDeCredito"));
    // The stored fees are compared apart from the list, which could look right without having been
    // written.
    EXPECT_EQ(taxasGravadas(id), (QMap<int, double>{{2, 3.0}, {10, 4.5}}));

    // Shown again: the code padded, the fees from the table.
    f.SetFields();
    // The code is padded to three digits, so key 7 shows as 007; a longer key is shown whole.
    EXPECT_EQ(f.edtCodigo->text(), QString::number(id).rightJustified(3, u'0'));
    EXPECT_EQ(coluna(f.lsvTaxas, 0), (QStringList{QStringLiteral("2"), QStringLiteral("10")}));
}

// Runs each discount and sale type through a full save. A refused case must name its message,
// focus the discount field and stay in insert; a saved one is read back from the table.
TEST_F(FormaPagamento, DiscountAndSaleTypeDecideWhatIsSaved) {
    struct Case {
        const char* nome;
        int tipoVenda;
        double desconto;
        const char* mensagem;          // nullptr: saved
        std::optional<double> gravado; // the stored discount; nullopt: Null
    };
    const Case casos[] = {
            {"99,99 is saved", Forma::TipoVendaCartao, 99.99, nullptr, 99.99},
            {"0 is saved as null", Forma::TipoVendaCartao, 0, nullptr, std::nullopt},
            {"100 is refused",
             Forma::TipoVendaCartao,
             100,
             "Informe uma porcentagem inferior a 100%!",
             {}},
            {"150 is refused",
             Forma::TipoVendaCartao,
             150,
             "Informe uma porcentagem inferior a 100%!",
             {}},
            {"-1 is refused", Forma::TipoVendaCartao, -1, "Verifique a porcentagem informada!", {}},
            {"a cash method", Forma::TipoVendaAVista, 5, nullptr, 5.0},
            {"instalments on credit", Forma::TipoVendaCrediario, 0, nullptr, std::nullopt},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // Counted anew for each case because the saved ones leave their rows behind: the case of
        // 100 starts with two methods and must end with two.
        const int antes = contaLinhas(QStringLiteral("finFormaPagamento"));
        Forma f;
        inclui(f);
        preencheCartao(f);
        escolhe(f.cmbTipoVenda, c.tipoVenda);
        // Choosing the type again clears the network and brand set by preencheCartao, so a card
        // needs both once more.
        if (c.tipoVenda == Forma::TipoVendaCartao) {
            escolhe(f.cmbRede, rede);
            escolhe(f.cmbBandeira, 1);
        }
        f.fedtDesconto->setValor(c.desconto);
        if (c.mensagem) dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        grava(f);
        if (c.mensagem) {
            ASSERT_FALSE(dialogs->messages.empty());
            EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(foco(f), QStringLiteral("fedtDesconto"));
            EXPECT_EQ(f.Op, TOperacao::i);
            EXPECT_EQ(contaLinhas(QStringLiteral("finFormaPagamento")), antes);
            // Emptied so that the next case's check for a message cannot be met by this one.
            dialogs->messages.clear();
            continue;
        }
        ASSERT_EQ(f.Op, TOperacao::b) << mensagens().toStdString();
        const QVariant prc = campo(f.ChaveID, "prcDesconto");
        // An empty optional means the column must be Null: a discount of 0 is stored as no
        // discount, not as the number 0.
        if (c.gravado)
            EXPECT_DOUBLE_EQ(prc.toDouble(), *c.gravado);
        else
            EXPECT_TRUE(prc.isNull());
        // Only card methods keep a network and a brand.
        const bool cartao = c.tipoVenda == Forma::TipoVendaCartao;
        EXPECT_EQ(campo(f.ChaveID, "idRede").isNull(), !cartao);
        EXPECT_EQ(campo(f.ChaveID, "idBandeira").isNull(), !cartao);
    }
}

// The server registers a method only with what the cash report and the sales
// map read of it: a payment type (an unknown one neither).
TEST_F(FormaPagamento, TheServerRegistersAMethodOnlyWithItsPaymentType) {
    // Calls the procedure directly, without the form and its checks, once with no type and once
    // with a key that no payment type has.
    for (const QVariant& tipo : {QVariant(), QVariant(987)}) {
        const int antes = contaLinhas(QStringLiteral("finFormaPagamento"));
        db::StoredProc sp(&conn(), QStringLiteral("SPIfinFormaPagamento2"));
        sp.ParamByName(QStringLiteral("@dsFormaPagamento")).Value = QStringLiteral("SEM TIPO");
        sp.ParamByName(QStringLiteral("@idTipoVenda")).Value = 1;
        sp.ParamByName(QStringLiteral("@idTipoForma")).Value = tipo;
        sp.ExecProc();
        // The return value alone would not show whether a row was left behind, so the count is
        // compared as well.
        EXPECT_EQ(sp.Retorno().toInt(), -1) << tipo.toString().toStdString();
        EXPECT_EQ(contaLinhas(QStringLiteral("finFormaPagamento")), antes);
    }
}

// Each case starts from a valid card method and spoils one field, so only that field's check can
// answer. The last case spoils two and thereby fixes the order: the description is checked before
// the brand.
TEST_F(FormaPagamento, EachCheckNamesItsFieldAndSavesNothing) {
    struct Case {
        const char* nome;
        std::function<void(Forma&)> altera;
        const char* mensagem;
        const char* foco;
    };
    const Case casos[] = {
            {"blank description", [](Forma& f) { f.edtDescricao->setText(QStringLiteral("  ")); },
             "O campo 'Descrição' deve ser preenchido!", "edtDescricao"},
            {"no sale type", [](Forma& f) { f.cmbTipoVenda->setCurrentIndex(0); },
             "O campo 'Tipo' deve ser preenchido!", "cmbTipoVenda"},
            {"card without network", [](Forma& f) { f.cmbRede->setCurrentIndex(0); },
             "Informe a administradora do cartão!", "cmbRede"},
            {"card without brand", [](Forma& f) { f.cmbBandeira->setCurrentIndex(0); },
             "O campo 'Bandeira' deve ser preenchido!", "cmbBandeira"},
            {"no payment type", [](Forma& f) { f.cmbTipoPagamento->setCurrentIndex(0); },
             "O campo 'Tipo de Pagamento' deve ser preenchido!", "cmbTipoPagamento"},
            {"no eNotas type", [](Forma& f) { f.cmbTipoENotas->setCurrentIndex(0); },
             "O campo 'Tipo Emissão E-notas' deve ser preenchido!", "cmbTipoENotas"},
            {"description before the rest",
             [](Forma& f) {
                 f.edtDescricao->clear();
                 f.cmbBandeira->setCurrentIndex(0);
             },
             "O campo 'Descrição' deve ser preenchido!", "edtDescricao"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        Forma f;
        inclui(f);
        preencheCartao(f);
        // The change comes after the filling, which would otherwise overwrite it.
        c.altera(f);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        grava(f);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(foco(f), QLatin1String(c.foco));
        EXPECT_EQ(f.Op, TOperacao::i);
        // Zero holds across the whole loop because no case saves anything.
        EXPECT_EQ(contaLinhas(QStringLiteral("finFormaPagamento")), 0);
        dialogs->messages.clear();
    }
}

// The method and its fee table are one save: a fee the database refuses
// leaves the method and its stored fees as they were.
TEST_F(FormaPagamento, AFeeThatCannotBeWrittenSavesNothing) {
    struct Case {
        const char* nome;
        bool inserindo;
        int parcelas;
        double taxa;
    };
    const Case casos[] = {
            {"edit, fee above 100%", false, 3, 150},
            {"edit, no instalments", false, 0, 2},
            {"edit, negative fee", false, 4, -1},
            {"new method, fee above 100%", true, 3, 150},
    };
    // Created once for all cases. Each must leave it untouched, which is why the count below is 1
    // even after the attempt to insert a second method.
    const int id = criaFormaCartao(QStringLiteral("MASTER CRÉDITO"), rede, {{1, 2.0}});
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        Forma f;
        if (c.inserindo) {
            inclui(f);
            preencheCartao(f);
        } else {
            altera(f, QStringLiteral("idFormaPagamento"), id);
            // The new name would reveal a save that kept the method and lost only the fee.
            f.edtDescricao->setText(QStringLiteral("NOME NOVO"));
        }
        // Past the dialog's checks, as a value that reached the page otherwise would.
        adicionaSemChecar(f, c.parcelas, c.taxa);
        // Shows that the bad fee did reach the page, so the failure that follows comes from saving
        // it.
        ASSERT_TRUE(taxasDaPagina(f).contains(c.parcelas));
        dialogs->answer(mrOk, QStringLiteral("Aconteceu um erro ao tentar gravar: "));
        grava(f);
        ASSERT_FALSE(dialogs->messages.empty());
        // Only the beginning is compared; the text after the two carriage returns is left open.
        EXPECT_TRUE(dialogs->messages.back().text.startsWith(
                QStringLiteral("Aconteceu um erro ao tentar gravar: \r\r")));
        // The form stays in insert or edit after this error, so the user's input is still there to
        // correct.
        EXPECT_EQ(f.Op, c.inserindo ? TOperacao::i : TOperacao::u);
        EXPECT_EQ(contaLinhas(QStringLiteral("finFormaPagamento")), 1);
        EXPECT_EQ(campo(id, "dsFormaPagamento").toString(), QStringLiteral("MASTER CRÉDITO"));
        EXPECT_EQ(taxasGravadas(id), (QMap<int, double>{{1, 2.0}}));
        dialogs->messages.clear();
    }
}

TEST_F(FormaPagamento, TheFeeTableIsReplacedByWhatTheListHolds) {
    const int id = criaFormaCartao(QStringLiteral("ELO DÉBITO"), rede, {{1, 1.5}, {3, 2.5}});
    struct Case {
        const char* nome;
        std::function<void(Forma&)> muda;
        QMap<int, double> gravadas;
    };
    // The cases share one record and build on each other: the first turns counts 1 and 3 into 3
    // and 6, and the second starts from those two and removes them. Their order matters.
    const Case casos[] = {
            {"one removed, one added",
             [this](Forma& f) {
                 // The list is in count order, so row 0 is the fee for 1 instalment.
                 remove(f, 0);
                 adicionaTaxa(f, 6, 3.75);
             },
             {{3, 2.5}, {6, 3.75}}},
            {"every fee removed",
             [this](Forma& f) {
                 while (f.lsvTaxas->topLevelItemCount() > 0) remove(f, 0);
             },
             {}},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        Forma f;
        altera(f, QStringLiteral("idFormaPagamento"), id);
        c.muda(f);
        grava(f);
        ASSERT_EQ(f.Op, TOperacao::b) << mensagens().toStdString();
        EXPECT_EQ(taxasGravadas(id), c.gravadas);
    }
}

// Each fee is written on its own: removing one another workstation removed
// meanwhile is refused, shown, and undoes the whole save.
TEST_F(FormaPagamento, AFeeRemovedElsewhereIsRefusedAndUndoesTheSave) {
    // Three changes wait on the page: a new name, fee 1 removed and fee 6 added. None of them may
    // survive the save.
    const int id = criaFormaCartao(QStringLiteral("SOROCRED"), rede, {{1, 1.5}, {3, 2.5}});
    Forma f;
    altera(f, QStringLiteral("idFormaPagamento"), id);
    f.edtDescricao->setText(QStringLiteral("NOME NOVO"));
    remove(f, 0);
    adicionaTaxa(f, 6, 3.75);
    // Deletes the row behind the form's back, after the form was loaded and before it is saved, so
    // the form's own delete finds nothing to remove.
    exec(QStringLiteral("DELETE FROM finTaxaFormaPagamento WHERE idFormaPagamento = :f AND "
                        "qtParcelas = 1"),
         {{QStringLiteral("f"), id}});
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    grava(f);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Tentativa de Excluir falhou!")));
    EXPECT_EQ(campo(id, "dsFormaPagamento").toString(), QStringLiteral("SOROCRED"));
    // Fee 1 is missing because of the direct delete above, while the absence of fee 6 shows that
    // the save was undone.
    EXPECT_EQ(taxasGravadas(id), (QMap<int, double>{{3, 2.5}}));
    // As any refused registration, the form goes back to what is stored.
    EXPECT_EQ(f.Op, TOperacao::b);
    // The page is reloaded too: neither the removed fee 1 nor the added fee 6 remains on it.
    EXPECT_EQ(taxasDaPagina(f), (QMap<int, double>{{3, 2.5}}));
}

// Enter on a fee not yet written opens its dialog on it; a count already on
// the page is refused there too, and cancelling leaves the fee as it was.
TEST_F(FormaPagamento, EnterOnANewFeeChangesItThroughItsDialog) {
    Forma f;
    inclui(f);
    preencheCartao(f);
    adicionaTaxa(f, 2, 3.0);
    adicionaTaxa(f, 5, 4.0);
    // The row is made current first, because the Enter key acts on the current item.
    const auto enter = [&f](int linha) {
        f.lsvTaxas->setCurrentItem(f.lsvTaxas->topLevelItem(linha));
        QTest::keyClick(f.lsvTaxas, Qt::Key_Return);
    };
    // The dialog must open on the fee of the chosen row, count 5. Changing it to 2 collides with
    // the other fee, so the page has to stay as it was.
    dialogs->onModal(QStringLiteral("frmAdicionaTaxas"), [](QDialog& d) {
        auto& t = dynamic_cast<TfrmAdicionaTaxas&>(d);
        EXPECT_EQ(t.iedtParcelas->Valor(), 5);
        t.iedtParcelas->setValor(2);
        QTest::mouseClick(t.btnGravar, Qt::LeftButton);
        return d.result();
    });
    dialogs->answer(mrOk, QStringLiteral("Taxa já Adicionada!"));
    enter(1);
    EXPECT_EQ(taxasDaPagina(f), (QMap<int, double>{{2, 3.0}, {5, 4.0}}));

    dialogs->onModal(QStringLiteral("frmAdicionaTaxas"), [](QDialog&) { return int(mrCancel); });
    enter(1);
    // Adding after a cancelled change must append. If the page still considered row 1 under
    // change, count 7 would replace count 5.
    adicionaTaxa(f, 7, 1.25);
    EXPECT_EQ(taxasDaPagina(f), (QMap<int, double>{{2, 3.0}, {5, 4.0}, {7, 1.25}}));

    dialogs->onModal(QStringLiteral("frmAdicionaTaxas"), [](QDialog& d) {
        auto& t = dynamic_cast<TfrmAdicionaTaxas&>(d);
        t.iedtParcelas->setValor(6);
        t.fedtTaxa->setValor(4.5);
        QTest::mouseClick(t.btnGravar, Qt::LeftButton);
        return d.result();
    });
    // Count 5 becomes 6 in place: the old count disappears and the other two fees keep their
    // values.
    enter(1);
    EXPECT_EQ(taxasDaPagina(f), (QMap<int, double>{{2, 3.0}, {6, 4.5}, {7, 1.25}}));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << mensagens().toStdString();
    // The fees were new when changed, so the table must receive only their final values, with no
    // trace of count 5.
    EXPECT_EQ(taxasGravadas(f.ChaveID), (QMap<int, double>{{2, 3.0}, {6, 4.5}, {7, 1.25}}));
}

TEST_F(FormaPagamento, AddingACountTwiceKeepsTheFirstAndRemovingNeedsARow) {
    Forma f;
    inclui(f);
    preencheCartao(f);
    adicionaTaxa(f, 3, 2.0);
    dialogs->answer(mrOk, QStringLiteral("Taxa já Adicionada!"));
    // The second fee has a different value, 9.0, so the check can tell a kept first entry from an
    // overwritten one.
    adicionaTaxa(f, 3, 9.0);
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages.back().text, QStringLiteral("Taxa já Adicionada!"));
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(taxasDaPagina(f), (QMap<int, double>{{3, 2.0}}));
    // The map would hide a repeated count, so the visible rows are checked too.
    EXPECT_EQ(coluna(f.lsvTaxas, 1), QStringList{QStringLiteral("2,00")});

    // Selection and current item are separate in Qt, so both are cleared to leave the button
    // without a row.
    f.lsvTaxas->clearSelection();
    f.lsvTaxas->setCurrentItem(nullptr);
    dialogs->answer(mrOk, QStringLiteral("Selecione ao menos uma tava!"));
    QTest::mouseClick(f.btnRemover, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().text, QStringLiteral("Selecione ao menos uma tava!"));
    EXPECT_EQ(taxasDaPagina(f).size(), 1);
}

TEST_F(FormaPagamento, TheFeeListSortsByTheNumberInTheClickedColumn) {
    // As text, "10" comes before "2" and "10,00" before "2,25".
    const int id = criaFormaCartao(QStringLiteral("AMEX"), rede, {{2, 10.0}, {10, 9.5}, {3, 2.25}});
    Forma f;
    altera(f, QStringLiteral("idFormaPagamento"), id);
    // Before any click the list is in count order, with 10 last.
    EXPECT_EQ(coluna(f.lsvTaxas, 0),
              (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("10")}));
    QHeaderView* h = f.lsvTaxas->header();
    auto clica = [h](int secao) {
        // Clicks five pixels inside the section's left edge at half height, on the viewport, since
        // that is the widget of the header that receives mouse events.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(secao) + 5, h->height() / 2));
    };
    clica(1);
    // Sorted by fee, 2,25 then 9,50 then 10,00, the counts read 3, 10, 2, so whole rows move
    // together.
    EXPECT_EQ(coluna(f.lsvTaxas, 0),
              (QStringList{QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("2")}));
    EXPECT_EQ(coluna(f.lsvTaxas, 1), (QStringList{QStringLiteral("2,25"), QStringLiteral("9,50"),
                                                  QStringLiteral("10,00")}));
    clica(0);
    const QStringList porParcela = coluna(f.lsvTaxas, 0);
    const QStringList crescente{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("10")};
    const QStringList decrescente{QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("2")};
    // Either direction is accepted, but not text order, which would give 10, 2, 3 or its reverse.
    EXPECT_TRUE(porParcela == crescente || porParcela == decrescente)
            << porParcela.join(QLatin1Char(' ')).toStdString();
}

// Opens the same stored card method for each sale type and checks what the choice enables, clears
// and hides.
TEST_F(FormaPagamento, TheSaleTypeOpensNetworkBrandAndInterest) {
    struct Case {
        const char* nome;
        int tipo;
        bool cartao;
        bool juros;
    };
    const Case casos[] = {
            {"cash", Forma::TipoVendaAVista, false, false},
            {"card", Forma::TipoVendaCartao, true, false},
            {"instalments on credit", Forma::TipoVendaCrediario, false, true},
    };
    const int id = criaFormaCartao(QStringLiteral("HIPER"), rede, {{2, 3.0}});
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        Forma f;
        altera(f, QStringLiteral("idFormaPagamento"), id);
        // Ticked before the type is chosen, so the check below can show that cash and card clear
        // the box as well as disable it.
        f.chkCobraJuros->setChecked(true);
        escolhe(f.cmbTipoVenda, c.tipo);
        EXPECT_EQ(f.FormaCartao, c.cartao);
        EXPECT_EQ(f.cmbRede->isEnabled(), c.cartao);
        EXPECT_EQ(f.cmbBandeira->isEnabled(), c.cartao);
        // Network and brand return to the first item even when card is chosen again, so the user
        // has to pick them anew.
        EXPECT_EQ(f.cmbRede->currentIndex(), 0);
        EXPECT_EQ(f.cmbBandeira->currentIndex(), 0);
        EXPECT_EQ(f.chkCobraJuros->isEnabled(), c.juros);
        EXPECT_EQ(f.chkCobraJuros->isChecked(), c.juros);
        // The list empties for methods without card; the fees stay on the page.
        EXPECT_EQ(f.lsvTaxas->topLevelItemCount(), c.cartao ? 1 : 0);
        // Hiding the fees must not lose them: with cash the list has no rows, yet the page still
        // holds 3.0 for count 2.
        EXPECT_EQ(taxasDaPagina(f), (QMap<int, double>{{2, 3.0}}));
        // Cancelling leaves the record as stored, so the next case opens the same card method.
        QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    }
}

TEST_F(FormaPagamento, TheFeeGroupFollowsItsCheckBox) {
    // The method has no fee rows but its flTaxa is 1, so the group starts enabled and the first
    // click turns it off.
    const int id = criaFormaCartao(QStringLiteral("CABAL"), rede, {});
    Forma f;
    altera(f, QStringLiteral("idFormaPagamento"), id);
    EXPECT_TRUE(f.gbTaxas->isEnabled());
    QTest::mouseClick(f.chkTaxa, Qt::LeftButton);
    EXPECT_FALSE(f.gbTaxas->isEnabled());
    QTest::mouseClick(f.chkTaxa, Qt::LeftButton);
    EXPECT_TRUE(f.gbTaxas->isEnabled());
}

// An expected result of 0 means the dialog did not close. The limits are tested on both sides: a
// fee of 100 is accepted and 100.5 is not.
TEST_F(FormaPagamento, TheFeeDialogAsksForCountAndFee) {
    struct Case {
        const char* nome;
        int parcelas;
        double taxa;
        const char* mensagem; // nullptr: none
        int resultado;
        const char* foco;
    };
    const Case casos[] = {
            {"no count", 0, 2, "Informe a quantidade de parcelas!", 0, "iedtParcelas"},
            {"negative count", -2, 2, "Informe a quantidade de parcelas!", 0, "iedtParcelas"},
            {"no fee", 3, 0, "Informe a taxa correspondente!", 0, "fedtTaxa"},
            {"fee above 100%", 3, 100.5, nullptr, 0, "fedtTaxa"},
            {"fee of 100%", 3, 100, nullptr, mrOk, nullptr},
            {"count and fee", 12, 4.99, nullptr, mrOk, nullptr},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmAdicionaTaxas d;
        d.show();
        d.iedtParcelas->setValor(c.parcelas);
        d.fedtTaxa->setValor(c.taxa);
        // An answer is prepared only where a text is expected. A fee above 100% has none, and its
        // refusal is seen in the result and in the focus on the fee field.
        if (c.mensagem) dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(d.btnGravar, Qt::LeftButton);
        EXPECT_EQ(d.result(), c.resultado);
        if (c.mensagem) {
            ASSERT_FALSE(dialogs->messages.empty());
            EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        }
        if (c.foco) {
            EXPECT_EQ(foco(d), QLatin1String(c.foco));
        }
        dialogs->messages.clear();
    }
    // A new dialog with nothing filled in shows that cancelling does not depend on the field
    // checks.
    TfrmAdicionaTaxas d;
    d.show();
    QTest::mouseClick(d.btnCancelar, Qt::LeftButton);
    EXPECT_EQ(d.result(), mrCancel);
}

// Both tables are counted whole, which works because this method is the only one the test creates.
TEST_F(FormaPagamento, DeletingAMethodTakesItsFees) {
    const int id = criaFormaCartao(QStringLiteral("AURA"), rede, {{1, 1.0}, {2, 2.0}});
    Forma f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idFormaPagamento"), id));
    // The confirmation is prepared before the click that asks for it.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("finFormaPagamento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("finTaxaFormaPagamento")), 0);
}

// Both methods get the same brand and sale type from criaFormaCartao and differ only in name and
// network. That is why the brand search finds MASTER DÉBITO as well.
TEST_F(FormaPagamento, SearchOptionsFilterTheirColumns) {
    const int outra = criaRede(QStringLiteral("020"), QStringLiteral("REDE SUL"));
    criaFormaCartao(QStringLiteral("VISA CRÉDITO"), rede, {});
    criaFormaCartao(QStringLiteral("MASTER DÉBITO"), outra, {});
    struct Case {
        const char* opcao;
        const char* texto;
        QStringList achadas;
    };
    // The search texts are in lower case and without accents, yet "credito" must find CRÉDITO.
    // Results are expected by description, MASTER before VISA, although VISA was inserted first.
    const Case casos[] = {
            {"Forma", "credito", {QStringLiteral("VISA CRÉDITO")}},
            {"Rede", "sul", {QStringLiteral("MASTER DÉBITO")}},
            {"Bandeira", "visa", {QStringLiteral("MASTER DÉBITO"), QStringLiteral("VISA CRÉDITO")}},
            {"Tipo", "cartao", {QStringLiteral("MASTER DÉBITO"), QStringLiteral("VISA CRÉDITO")}},
            {"Forma", "boleto", {}},
    };
    // One form serves all cases, so each search must replace the one before it; the last expects
    // no rows at all.
    Forma f;
    f.show();
    for (const Case& c : casos) {
        SCOPED_TRACE(c.opcao);
        f.cmbLocalizaPor->setCurrentText(QString::fromUtf8(c.opcao));
        f.EdtTextoLocaliza->setText(QString::fromUtf8(c.texto));
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
        QStringList achadas;
        for (int r = 0; r < f.QRY->RecordCount(); ++r)
            achadas << f.QRY->value(r, f.QRY->fieldIndex(QStringLiteral("dsFormaPagamento")))
                               .toString();
        EXPECT_EQ(achadas, c.achadas);
    }
}
