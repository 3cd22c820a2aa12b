// Goods receipts at the shop: the labels scanned against the note's lines,
// the confirmation that brings the goods into stock through the movement
// lines (all or nothing, once), the rejection, the lists of the user's shops
// and the receipt report.
#include "StockTest.h"

#include <QScopedValueRollback>
#include "core/FormRegistry.h"
#include "platform/report/DataSource.h"
#include "platform/report/Document.h"
#include "platform/db/StoredProc.h"
#include "stock/StockForms.h"
#include "stock/nfe/ufrmControleNFe.h"
#include "stock/nfe/ufrmConfirmaRecebimento.h"
#include "stock/nfe/ufrmVisualizaProdutos.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <optional>

namespace {

// Reads one column down the top-level rows in display order, so a whole list can be compared with
// an expected QStringList in one assertion. An empty tree gives an empty list, and child items are
// not visited.
QStringList coluna(const QTreeWidget* lista, int c) {
    QStringList r;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) r << lista->topLevelItem(i)->text(c);
    return r;
}

// Exact wording of two dialogs. The tests hand these to the dialog stub before the action that
// opens the dialog, so a change of wording in the form has to be made here too.
const QString NaoEncontrado = QStringLiteral("Produto não encontrado!");
const QString Pergunta = QStringLiteral("Confirma o Recebimento dos produtos?");

} // namespace

// Fixture for the receipt tests: two shops, a supplier, four products and two users, one who
// releases notes and one who checks the goods. The tests lean on the checking user belonging to
// `loja` but not to `outra`, and on product A starting with 5 pieces in `loja`.
class Recebimento : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        liberador = criaUsuario(QStringLiteral("LIBERADOR DA MATRIZ"));
        IveloTest::concede(liberador, {100000015}); // imports the notes it releases
        // This login comes before the shops exist, so both ids are still 0 and the loop in entra()
        // links nothing. The id is kept in `conferente` because later logins in a test replace
        // Local->idUsuario.
        entra(QStringLiteral("CONFERENTE"), {TfrmVisualizaProdutos::OpConfirmaRemessa});
        conferente = Local->idUsuario;
        loja = criaLoja(QStringLiteral("LOJA CENTRO"));
        outra = criaLoja(QStringLiteral("LOJA NORTE"), false);
        fornecedor =
                criaFornecedor(QStringLiteral("FORNECEDOR X"), QStringLiteral("11222333000181"));
        a = criaProduto({QStringLiteral("100"), QStringLiteral("ARMACAO A")});
        b = criaProduto({QStringLiteral("200"), QStringLiteral("ESTOJO B")});
        c = criaProduto({QStringLiteral("300"), QStringLiteral("LENTE C")});
        d = criaProduto({QStringLiteral("1234567890123"), QStringLiteral("CORDAO D")});
        // A is the one product given stock here. B, C and D start without any, so a receipt of B
        // has to end at exactly the quantity received, while A ends at 5 plus what came in.
        criaEstoque(a, loja, 5);
    }

    // Logs a user in with these rights, acting for the fixture's shops.
    void entra(const QString& nome, const QList<int>& operacoes) {
        logaCom(operacoes, nome);
        idUsuario = Local->idUsuario;
        // Ids of 0 are skipped because SetUp logs in before it creates the shops. Called later
        // from a test, this links the new user to both shops, so a refusal that follows cannot
        // come from a missing shop link.
        for (int l : {loja, outra})
            if (l)
                exec(QStringLiteral(
                             "INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
                     {{QStringLiteral("u"), idUsuario}, {QStringLiteral("l"), l}});
    }

    // A supplier note of the shop with its import movement, released to the shop.
    int nota(const QString& cdNota, int idLoja, const QList<std::pair<int, int>>& linhas,
             bool liberada = true) {
        // The note is created first and then completed by an UPDATE with the supplier, the
        // registration date and the user who released it. With `liberada` false that user is
        // written as NULL, which keeps the note out of the shop's pending list.
        const int id = criaNota(cdNota, idLoja, QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
        exec(QStringLiteral("UPDATE fisNotaFiscal SET idEmitente = :f, idUsuarioAutoriza = :a, "
                            "dtRegistro = :d WHERE idNota = :n"),
             {{QStringLiteral("f"), fornecedor},
              {QStringLiteral("a"), liberada ? QVariant(liberador) : QVariant()},
              {QStringLiteral("d"), QDateTime(QDate(2026, 12, 11), QTime(9, 0))},
              {QStringLiteral("n"), id}});
        // Imported by the back office.
        const QScopedValueRollback<int> quem(Local->idUsuario, liberador);
        // `linhas` holds pairs of product and quantity and may name a product twice, which gives
        // two separate lines. The movement starts as type 14, and a confirmed receipt turns it
        // into type 2.
        movimenta(14, idLoja, linhas, id);
        return id;
    }

    // Imitates a barcode reader, which types the code and then sends Return. The form handles the
    // Return inside keyClick, so any message or question it raises must already have its answer
    // queued before this is called.
    static void escaneia(TfrmVisualizaProdutos& f, const QString& codigo) {
        QTest::keyClicks(f.edtCdBar, codigo);
        QTest::keyClick(f.edtCdBar, Qt::Key_Return);
    }

    // The verification form of a note, shown (its lines loaded).
    std::unique_ptr<TfrmVisualizaProdutos> abre(int idNota) {
        // idNota must be set before show(), because showing the form is what loads the note's
        // lines. The caller owns the form, and every call starts with a fresh count, since nothing
        // scanned is kept from one form to the next.
        auto f = std::make_unique<TfrmVisualizaProdutos>();
        f->idNota = idNota;
        f->show();
        return f;
    }

    // Scans every line of the note complete; the last scan asks the question,
    // and `depois` (when given) is the message expected after the answer.
    void escaneiaTudo(TfrmVisualizaProdutos& f, int respostaPergunta, const QString& depois = {}) {
        // Answers are queued before the first scan because the final scan opens the question from
        // within its own key event. They are queued in the order in which the dialogs appear.
        dialogs->answer(respostaPergunta, Pergunta);
        if (!depois.isEmpty()) dialogs->answer(mrOk, depois);
        for (int r = 0; r < f.lsvProdutos->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* i = f.lsvProdutos->topLevelItem(r);
            // Number of scans still missing on this row, worked out before the first of them. A
            // line of 3 with 1 verified takes 2, while a line of quantity 0 gives 0 and is raised
            // to 1, since such a line also needs one scan to count as verified.
            const int vezes =
                    std::max(1, i->text(TfrmVisualizaProdutos::colQuantidade).toInt() -
                                        i->text(TfrmVisualizaProdutos::colVerificados).toInt());
            // Going down the rows in order suits a product with two lines: the form fills the
            // first line before the second, so by the time the later row is reached its scans land
            // on it.
            for (int k = 0; k < vezes; ++k) escaneia(f, i->text(TfrmVisualizaProdutos::colCodigo));
        }
    }

    // The column name is pasted into the SQL because an identifier cannot be bound as a parameter,
    // so callers pass literals from the tests. The result stays a QVariant so that NULL can be
    // told apart from 0.
    QVariant daNota(const char* coluna, int idNota) {
        return scalar(QStringLiteral("SELECT %1 FROM fisNotaFiscal WHERE idNota = :n")
                              .arg(QLatin1String(coluna)),
                      {{QStringLiteral("n"), idNota}});
    }
    // Expects the note to have one movement. With none, the conversion gives 0, which matches
    // neither type the tests look for.
    int tipoMovimento(int idNota) {
        return scalar(QStringLiteral("SELECT idTipoMovimento FROM estMovimento WHERE idNota = :n"),
                      {{QStringLiteral("n"), idNota}})
                .toInt();
    }
    // Counts the note's history entries of one type. The tests use type 6 for a confirmation and
    // type 2 for a rejection, and a count also reveals an entry written twice.
    int historicos(int idNota, int tipo) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM fisHistoricoNotaFiscal WHERE idNota = "
                                     ":n AND idTipoHistorico = :t"),
                      {{QStringLiteral("n"), idNota}, {QStringLiteral("t"), tipo}})
                .toInt();
    }
    // Stock in `loja` alone. A product without a stock row gives NULL and reads as 0 here, so a
    // test that cares about the difference calls estoque() directly.
    int estoqueDe(int idProduto) { return estoque(idProduto, loja).toInt(); }

    // The receipt report's preview: the texts of its first page.
    void esperaRelatorio(const std::function<report::Report&()>& relatorio, QStringList* textos) {
        dialogs->onModal(QStringLiteral("report::PreviewDialog"), [relatorio, textos](QDialog&) {
            const report::Document& doc = relatorio().document();
            if (doc.pageCount() > 0) *textos = doc.pages[0].texts();
            // Closes the preview as cancelled, which must not undo the receipt: the form's result
            // is still expected to be mrOk afterwards.
            return int(mrCancel);
        });
    }

    // A member because the handler that fills it is registered from inside another modal handler,
    // while the test reads it after both have returned.
    QStringList m_textos;
    int liberador = 0, conferente = 0, loja = 0, outra = 0, fornecedor = 0;
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(Recebimento, ScanningFillsLinesUpToTheirQuantity) {
    // Lines in this order: A x3, B x0, C x2, C x1, D x1 (a 13-digit code).
    const int n = nota(QStringLiteral("1001"), loja, {{a, 3}, {b, 0}, {c, 2}, {c, 1}, {d, 1}});
    // One series of scans on a freshly opened note. `completas` holds row numbers in the order the
    // lines were completed, which the verified counts alone could not show.
    struct Caso {
        const char* nome;
        QStringList codigos;
        QStringList verificados; // per line, in list order
        int naoEncontrados;
        QList<int> completas; // list rows fully verified, in the order reached
    };
    // In the fourth case C has lines of 2 and 1 at rows 2 and 3: the first two scans fill row 2,
    // the third fills row 3, and the fourth finds no line with room left. No case completes all
    // five lines, so the confirmation question does not come up.
    const Caso casos[] = {
            {"three scans complete a line of three, a fourth finds nothing",
             {"100", "100", "100", "100"},
             {"3", "0", "0", "0", "0"},
             1,
             {0}},
            {"a label with leading zeros is the product's code",
             {"000000100"},
             {"1", "0", "0", "0", "0"},
             0,
             {}},
            {"a line of quantity zero is completed by one scan",
             {"200", "200"},
             {"0", "0", "0", "0", "0"},
             1,
             {1}},
            {"a second line of the product fills once the first is complete",
             {"300", "300", "300", "300"},
             {"0", "0", "2", "1", "0"},
             1,
             {2, 3}},
            {"a 13-digit code is read whole", {"1234567890123"}, {"0", "0", "0", "0", "1"}, 0, {4}},
            {"a 13-digit code of no line", {"9999999999999"}, {"0", "0", "0", "0", "0"}, 1, {}},
    };
    for (const Caso& k : casos) {
        auto f = abre(n);
        ASSERT_EQ(f->lsvProdutos->topLevelItemCount(), 5) << k.nome;
        // One expected "not found" message is queued for each scan that should fail.
        // verifyConsumed() at the end of the case then checks that none was left unused.
        for (int i = 0; i < k.naoEncontrados; ++i) dialogs->answer(mrOk, NaoEncontrado);
        for (const QString& codigo : k.codigos) escaneia(*f, codigo);
        EXPECT_EQ(coluna(f->lsvProdutos, TfrmVisualizaProdutos::colVerificados), k.verificados)
                << k.nome;
        // ProdutosVerificados holds line ids, so each is turned into its row through the id stored
        // in the row's user data. The outer loop follows the form's list, which keeps the order of
        // completion.
        QList<int> completas;
        for (int id : f->ProdutosVerificados)
            for (int r = 0; r < f->lsvProdutos->topLevelItemCount(); ++r)
                if (f->lsvProdutos->topLevelItem(r)->data(0, Qt::UserRole).toInt() == id)
                    completas << r;
        EXPECT_EQ(completas, k.completas) << k.nome;
        for (int r = 0; r < f->lsvProdutos->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* i = f->lsvProdutos->topLevelItem(r);
            // The colour follows the two numbers shown, not the scans made. The line of quantity 0
            // reads 0 of 0 and must therefore be green even before its label is scanned, while it
            // joins ProdutosVerificados only after the scan.
            const bool verde = i->foreground(TfrmVisualizaProdutos::colProduto).color() ==
                               QColor(Qt::darkGreen);
            EXPECT_EQ(verde, i->text(TfrmVisualizaProdutos::colVerificados) ==
                                     i->text(TfrmVisualizaProdutos::colQuantidade))
                    << k.nome << ", row " << r;
        }
        // The field must be empty after a found code and after a missing one alike, otherwise the
        // next label would be appended to the previous code.
        EXPECT_TRUE(f->edtCdBar->text().isEmpty()) << k.nome;
        dialogs->verifyConsumed();
    }
    // Codes that cannot be read as a number find no line instead of failing.
    auto f = abre(n);
    // The first code has twenty digits and exceeds a 64-bit integer, and the second contains a
    // letter. Both must give 0, the result for no line.
    for (const QString& codigo : {QStringLiteral("99999999999999999999"), QStringLiteral("12a")})
        EXPECT_EQ(f->BuscaSubitem(codigo), 0) << codigo.toStdString();
    EXPECT_EQ(f->lsvProdutos->topLevelItem(1)->text(TfrmVisualizaProdutos::colProduto),
              QStringLiteral("ESTOJO B | Ref: REF 200"));
}

TEST_F(Recebimento, ConfirmationWaitsForEveryLineAndCanBeDeclined) {
    const int n = nota(QStringLiteral("1002"), loja, {{a, 2}, {b, 1}});
    auto f = abre(n);
    EXPECT_EQ(f->lblNota->text(), QStringLiteral("Nº DA NOTA: 1002"));
    EXPECT_EQ(f->lblEmitente->text(), QStringLiteral("FORNECEDOR X LTDA"));
    EXPECT_EQ(f->lblDestinatario->text(), QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(f->lblResponsavel->text(), QStringLiteral("LIBERADOR DA MATRIZ"));
    escaneia(*f, QStringLiteral("100"));
    escaneia(*f, QStringLiteral("100"));
    // A is complete here but B still lacks its one piece, so the button has to do nothing. No
    // answer is queued, and the empty message list proves that the question was not put.
    QTest::mouseClick(f->btnConfirma, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages.empty()) << "nothing is asked while a line is incomplete";

    // Declined: nothing written, no transaction left open, asked again later.
    dialogs->answer(mrNo, Pergunta);
    // This scan completes B and with it the note, so the question opens by itself. Answering no
    // must leave the note as imported: type 14, no confirming user, and A still at 5.
    escaneia(*f, QStringLiteral("200"));
    EXPECT_FALSE(DM->ADOConnection1->InTransaction());
    EXPECT_EQ(tipoMovimento(n), 14);
    EXPECT_TRUE(daNota("idUsuarioVerifica", n).isNull());
    EXPECT_EQ(estoqueDe(a), 5);

    QStringList textos;
    dialogs->answer(mrYes, Pergunta);
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // report instead of the form's own.
    esperaRelatorio([&f]() -> report::Report& { return f->frxReport; }, &textos);
    // The lines stay verified after the refusal, so the button alone brings the question back
    // without a new scan. This time the answer is yes, and the form closes with mrOk after the
    // preview.
    QTest::mouseClick(f->btnConfirma, Qt::LeftButton);
    EXPECT_EQ(f->ModalResult(), mrOk);
    EXPECT_TRUE(textos.contains(QStringLiteral("RECEBIMENTO CONFIRMADO POR: CONFERENTE")))
            << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("ENVIO LIBERADO POR: LIBERADOR DA MATRIZ")))
            << textos.join(QLatin1Char('|')).toStdString();
}

TEST_F(Recebimento, AConfirmedReceiptEntersStockOnceAndARevisionTakesItBack) {
    // A appears on two lines, 3 and 1, so the receipt must add both to the same stock. The list
    // shows one row for the note with the total of its pieces, 3 + 2 + 1 = 6.
    const int n = nota(QStringLiteral("1003"), loja, {{a, 3}, {b, 2}, {a, 1}});
    TfrmConfirmaRecebimento lista;
    ASSERT_EQ(coluna(lista.lsvRecebimentosPendentes, TfrmConfirmaRecebimento::colNota),
              QStringList{QStringLiteral("1003")});
    EXPECT_EQ(coluna(lista.lsvRecebimentosPendentes, TfrmConfirmaRecebimento::colQtd),
              QStringList{QStringLiteral("6")});
    EXPECT_EQ(coluna(lista.lsvRecebimentosPendentes, TfrmConfirmaRecebimento::colEmitente),
              QStringList{QStringLiteral("FORNECEDOR X LTDA")});

    // Stands in for the user while the list has the verification form open. It shows the form so
    // that the lines load, queues the preview, scans everything, and hands back the form's own
    // result so that the list acts as it would after a real dialog.
    dialogs->onModal(QStringLiteral("frmVisualizaProdutos"), [this](QDialog& d) {
        auto& v = static_cast<TfrmVisualizaProdutos&>(d);
        v.show();
        esperaRelatorio([&v]() -> report::Report& { return v.frxReport; }, &m_textos);
        escaneiaTudo(v, mrYes);
        return v.ModalResult();
    });
    lista.lsvRecebimentosPendentes->setCurrentItem(lista.lsvRecebimentosPendentes->topLevelItem(0));
    lista.lsvRecebimentosPendentes->setFocus();
    // Return on the selected row opens the verification form, and this call comes back only after
    // the handler above has finished, so the checks below see the completed receipt.
    QTest::keyClick(lista.lsvRecebimentosPendentes, Qt::Key_Return);

    // A goes from 5 to 5 + 3 + 1 = 9, and B from nothing to 2.
    EXPECT_EQ(estoqueDe(a), 9);
    EXPECT_EQ(estoqueDe(b), 2);
    EXPECT_EQ(tipoMovimento(n), 2);
    EXPECT_EQ(daNota("idUsuarioVerifica", n).toInt(), conferente);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsHistorico FROM fisHistoricoNotaFiscal WHERE idNota = "
                                    ":n AND idTipoHistorico = 6"),
                     {{QStringLiteral("n"), n}})
                      .toString(),
              QStringLiteral("Recebimento Confirmado!"));
    // Each line records what it added.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(qtEstoque) FROM estMovimentoProduto")).toInt(), 6);
    EXPECT_TRUE(m_textos.contains(QStringLiteral("RECEBIMENTO CONFIRMADO POR: CONFERENTE")));

    // The list read again: gone from the pending ones, confirmed by the user.
    EXPECT_EQ(lista.lsvRecebimentosPendentes->topLevelItemCount(), 0);
    lista.MontaConfirmados(QString());
    EXPECT_EQ(coluna(lista.lsvRecebimentosConfirmados, TfrmConfirmaRecebimento::colNota),
              QStringList{QStringLiteral("1003")});
    EXPECT_EQ(coluna(lista.lsvRecebimentosConfirmados, TfrmConfirmaRecebimento::colUsuario),
              QStringList{QStringLiteral("CONFERENTE")});
    EXPECT_EQ(coluna(lista.lsvRecebimentosConfirmados, TfrmConfirmaRecebimento::colConfirmacao),
              QStringList{QStringLiteral("11/12/2026")});

    // Removing the note's movement (a revision) takes back exactly what the receipt added.
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDestMovimento"));
    sp.ParamByName(QStringLiteral("@idNota")).Value = n;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value =
            liberador; // the back office revises its notes
    sp.ExecProc();
    EXPECT_EQ(estoqueDe(a), 5);
    EXPECT_EQ(estoqueDe(b), 0);
}

TEST_F(Recebimento, AFailedConfirmationWritesNothingAndLeavesTheReceiptPending) {
    // `falha` breaks something after the form has loaded its lines, so the scans still complete
    // and the error arises during the confirmation. `desfaz` repairs what would hinder the checks
    // or the next case.
    struct Caso {
        const char* nome;
        std::function<void(int idNota)> falha;
        std::function<void()> desfaz;
    };
    const Caso casos[] = {
            {"a line taken from the note after it was opened",
             [this](int idNota) {
                 // Deletes the note's last line, the one of B, while the open form still shows it.
                 // The line of A is intact, so the case would catch a confirmation that kept A's 2
                 // pieces after B had failed.
                 exec(QStringLiteral("DELETE FROM estMovimentoProduto WHERE idMovimentoProduto = "
                                     "(SELECT MAX(MP.idMovimentoProduto) "
                                     "FROM estMovimentoProduto MP JOIN estMovimento M ON "
                                     "M.idMovimento = MP.idMovimento WHERE M.idNota = :n)"),
                      {{QStringLiteral("n"), idNota}});
             },
             [] {}},
            {"the history cannot be written",
             [this](int) {
                 // With the table renamed, writing the history entry fails. This checks that stock
                 // and movement are undone even when the trouble lies in the history and not in a
                 // line.
                 exec(QStringLiteral("ALTER TABLE fisHistoricoNotaFiscal RENAME TO "
                                     "fisHistoricoNotaFiscalFora"));
             },
             [this] {
                 exec(QStringLiteral("ALTER TABLE fisHistoricoNotaFiscalFora RENAME TO "
                                     "fisHistoricoNotaFiscal"));
             }},
    };
    int numero = 2000;
    for (const Caso& k : casos) {
        const int n = nota(QString::number(++numero), loja, {{a, 2}, {b, 1}});
        auto f = abre(n);
        k.falha(n);
        escaneiaTudo(*f, mrYes, QStringLiteral("Erro"));
        // Must run before the checks, because historicos() reads the very table that the second
        // case renamed.
        k.desfaz();
        EXPECT_NE(f->ModalResult(), mrOk) << k.nome << ": the form stays open";
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << k.nome;
        EXPECT_FALSE(DM->ADOConnection1->InTransaction()) << k.nome;
        EXPECT_EQ(tipoMovimento(n), 14) << k.nome;
        EXPECT_TRUE(daNota("idUsuarioVerifica", n).isNull()) << k.nome;
        EXPECT_EQ(estoqueDe(a), 5) << k.nome;
        EXPECT_TRUE(estoque(b, loja).isNull() || estoqueDe(b) == 0) << k.nome;
        // Looks at the lines of every note in the database, including the previous case's, so a
        // line marked as received by either failed attempt would show up here.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estMovimentoProduto WHERE qtEstoque "
                                        "<> 0 OR idProdutoLoja IS NOT NULL"))
                          .toInt(),
                  0)
                << k.nome;
        EXPECT_EQ(historicos(n, 6), 0) << k.nome;
        // A new list reads the database again, which shows that the note is still offered to the
        // shop and the receipt can be tried later.
        TfrmConfirmaRecebimento lista;
        EXPECT_TRUE(coluna(lista.lsvRecebimentosPendentes, TfrmConfirmaRecebimento::colNota)
                            .contains(QString::number(numero)))
                << k.nome;
        dialogs->verifyConsumed();
    }
}

TEST_F(Recebimento, AReceiptIsConfirmedOnlyOnceAndOnlyByItsShopsUsers) {
    // Each case opens the form while nothing seems wrong and expects the refusal when the receipt
    // is confirmed. `mensagem` must name the reason, so a case cannot pass through a refusal of
    // another kind.
    struct Caso {
        const char* nome;
        bool daOutraLoja;
        QList<int> operacoes;
        bool confirmadaAntes; // another window confirmed it meanwhile
        const char* mensagem;
    };
    const Caso casos[] = {
            {"confirmed meanwhile in another window",
             false,
             {TfrmVisualizaProdutos::OpConfirmaRemessa},
             true,
             "Este recebimento já foi confirmado por CONFERENTE!"},
            {"a note of a shop that is not the user's",
             true,
             {TfrmVisualizaProdutos::OpConfirmaRemessa},
             false,
             "Esta nota não é de uma loja sua!"},
            {"a user without the right",
             false,
             {},
             false,
             "Você não tem permissão para confirmar o recebimento!"},
    };
    int numero = 3000;
    for (const Caso& k : casos) {
        // Puts the checking user back and reloads the rights that go with that user, so a case
        // that logs in somebody else cannot influence the one after it.
        Local->idUsuario = conferente;
        Local->SelecionaOperacoes();
        const int n = nota(QString::number(++numero), k.daOutraLoja ? outra : loja, {{a, 1}});
        // Opened before the second window confirms, so this form keeps an outdated view of the
        // note. The confirmation has to look at the stored state and not at what the form loaded.
        auto primeira = abre(n);
        if (k.confirmadaAntes) {
            auto segunda = abre(n);
            dialogs->onModal(QStringLiteral("report::PreviewDialog"),
                             [](QDialog&) { return int(mrCancel); });
            escaneiaTudo(*segunda, mrYes);
            ASSERT_EQ(segunda->ModalResult(), mrOk) << k.nome;
        }
        // The user changes after the form is open, so the right must be checked at the moment of
        // confirming. entra() links this user to both shops, leaving the missing right as the
        // reason for the refusal.
        if (!k.operacoes.contains(TfrmVisualizaProdutos::OpConfirmaRemessa)) {
            entra(QStringLiteral("SEM DIREITO"), k.operacoes);
        }
        // Taken after the other window's receipt, if there was one. In the first case A already
        // stands at 6 with one history entry, and the second attempt must leave both as they are.
        const int antes = estoqueDe(a);
        const int historicosAntes = historicos(n, 6);
        escaneiaTudo(*primeira, mrYes, QString::fromUtf8(k.mensagem));
        EXPECT_EQ(estoqueDe(a), antes) << k.nome;
        EXPECT_EQ(historicos(n, 6), historicosAntes) << k.nome;
        EXPECT_NE(primeira->ModalResult(), mrOk) << k.nome;
        // When another window has confirmed the note, it rightly carries a confirming user and
        // type 2, so these two checks apply to the remaining cases.
        if (!k.confirmadaAntes) {
            EXPECT_TRUE(daNota("idUsuarioVerifica", n).isNull()) << k.nome;
            EXPECT_EQ(tipoMovimento(n), 14) << k.nome;
        }
        dialogs->verifyConsumed();
    }
}

TEST_F(Recebimento, RejectionNeedsAReasonAndSendsTheNoteBack) {
    struct Caso {
        const char* nome;
        int respostaPergunta;
        // Two levels of optional tell three situations apart. std::nullopt means the box must not
        // appear, an engaged value holding an empty optional means it appears and is cancelled,
        // and a held string is the text typed.
        std::optional<std::optional<QString>> motivo; // not asked / cancelled / typed
        const char* mensagem;                         // nullptr: none
        bool rejeitada;
    };
    const Caso casos[] = {
            {"declined", mrNo, std::nullopt, nullptr, false},
            {"cancelled reason box", mrYes, std::optional<QString>(),
             "Informe a justificativa da rejeição", false},
            {"blank reason", mrYes, std::optional<QString>(QStringLiteral("   ")),
             "Informe a justificativa da rejeição", false},
            {"with a reason", mrYes, std::optional<QString>(QStringLiteral("  Caixa avariada  ")),
             nullptr, true},
    };
    int numero = 4000;
    for (const Caso& k : casos) {
        const int n = nota(QString::number(++numero), loja, {{a, 1}});
        auto f = abre(n);
        // Answers are queued in the order of the dialogue: the question, the reason box if the
        // question was accepted, and the error if the reason is missing. A declined question ends
        // it, so nothing more is queued.
        dialogs->answer(k.respostaPergunta, QStringLiteral("Deseja rejeitar o envio ?"));
        if (k.motivo) dialogs->input(*k.motivo);
        if (k.mensagem) dialogs->answer(mrOk, QString::fromUtf8(k.mensagem));
        QTest::mouseClick(f->btnRejeitar, Qt::LeftButton);
        dialogs->verifyConsumed();
        if (k.motivo) {
            EXPECT_EQ(dialogs->inputs.back().title, QStringLiteral("Motivo da Rejeição")) << k.nome;
            EXPECT_EQ(dialogs->inputs.back().prompt,
                      QStringLiteral("Descreva o motivo da rejeição:"))
                    << k.nome;
        }
        if (k.mensagem) EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << k.nome;
        EXPECT_EQ(f->ModalResult() == mrOk, k.rejeitada) << k.nome;
        // A rejection writes one history entry of type 2 and clears the releasing user, which is
        // what takes the note off the pending list. Stock and movement type stay the same either
        // way, since the goods never came in.
        EXPECT_EQ(historicos(n, 2), k.rejeitada ? 1 : 0) << k.nome;
        EXPECT_EQ(daNota("idUsuarioAutoriza", n).isNull(), k.rejeitada) << k.nome;
        EXPECT_EQ(estoqueDe(a), 5) << k.nome;
        EXPECT_EQ(tipoMovimento(n), 14) << k.nome;
        TfrmConfirmaRecebimento lista;
        EXPECT_EQ(coluna(lista.lsvRecebimentosPendentes, TfrmConfirmaRecebimento::colNota)
                          .contains(QString::number(numero)),
                  !k.rejeitada)
                << k.nome;
    }
    // One case ends in a rejection, so the query needs no note number. The typed text had spaces
    // on both sides, and the expected entry shows that they are trimmed before the prefix is
    // added.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsHistorico FROM fisHistoricoNotaFiscal WHERE "
                                    "idTipoHistorico = 2"))
                      .toString(),
              QStringLiteral("Motivo da Rejeição: Caixa avariada"));

    // The back office sees the rejection and, once the note is corrected,
    // releases it again: the shop has it pending once more.
    const int rejeitada =
            scalar(QStringLiteral(
                           "SELECT idNota FROM fisHistoricoNotaFiscal WHERE idTipoHistorico = 2"))
                    .toInt();
    logaCom({TfrmControleNFe::OpAutorizarEnvio}, QStringLiteral("MATRIZ"));
    TfrmControleNFe controle;
    // Loads the rejected note and makes it the current row, which the assertion confirms before
    // the row is used. Its number is shown in red and it counts as not released.
    controle.MontaNota(rejeitada);
    ASSERT_NE(controle.lsvNotas->currentItem(), nullptr);
    EXPECT_EQ(controle.lsvNotas->currentItem()->foreground(TfrmControleNFe::colNota).color(),
              QColor(Qt::red));
    EXPECT_EQ(controle.lsvNotas->currentItem()->text(TfrmControleNFe::colAutoriza),
              QStringLiteral("Não"));
    controle.AutorizaEnvio();
    // The pending list depends on the current user's shops and is read when the form is built, so
    // the user has to be switched back first. `numero` still holds the rejected note because that
    // case comes last in the table.
    Local->idUsuario = conferente;
    TfrmConfirmaRecebimento lista;
    EXPECT_TRUE(coluna(lista.lsvRecebimentosPendentes, TfrmConfirmaRecebimento::colNota)
                        .contains(QString::number(numero)));
}

TEST_F(Recebimento, ListsShowOnlyTheUsersShopsAndTheSearchIsAValue) {
    // Three notes that differ in one condition each: 5000 is released to the user's shop, 5001
    // belongs to the other shop, and 5002 has not been released. The pending list must show the
    // first alone.
    const int pendente = nota(QStringLiteral("5000"), loja, {{a, 1}});
    nota(QStringLiteral("5001"), outra, {{a, 1}});
    nota(QStringLiteral("5002"), loja, {{a, 1}}, false);
    // Twelve confirmed notes of the user's shop, and one of the other shop.
    for (int i = 0; i < 12; ++i) {
        const int id = nota(QString::number(6000 + i), loja, {{b, 2}});
        // Marks the note as confirmed directly in the table, without scanning or stock, because
        // the confirmed list is what is being tested.
        exec(QStringLiteral("UPDATE fisNotaFiscal SET idUsuarioVerifica = :u WHERE idNota = :n"),
             {{QStringLiteral("u"), conferente}, {QStringLiteral("n"), id}});
    }
    const int deOutra = nota(QStringLiteral("6100"), outra, {{b, 2}});
    exec(QStringLiteral("UPDATE fisNotaFiscal SET idUsuarioVerifica = :u WHERE idNota = :n"),
         {{QStringLiteral("u"), conferente}, {QStringLiteral("n"), deOutra}});

    // The toolbar's form, through the registry.
    registerStockForms();
    std::unique_ptr<QWidget> w(
            FormRegistry::instance().create(QStringLiteral("TfrmConfirmaRecebimento")));
    auto* lista = qobject_cast<TfrmConfirmaRecebimento*>(w.get());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Confirmação de Recebimento"));
    EXPECT_EQ(lista->Tag(), 100000040);
    EXPECT_EQ(coluna(lista->lsvRecebimentosPendentes, TfrmConfirmaRecebimento::colNota),
              QStringList{QStringLiteral("5000")});
    // There are twelve confirmed notes to choose from, so this shows a limit at work as long as
    // MaximoConfirmados stays below twelve. If it is raised above that, more notes are needed
    // here.
    EXPECT_EQ(lista->lsvRecebimentosConfirmados->topLevelItemCount(),
              TfrmConfirmaRecebimento::MaximoConfirmados);
    EXPECT_FALSE(coluna(lista->lsvRecebimentosConfirmados, TfrmConfirmaRecebimento::colNota)
                         .contains(QStringLiteral("6100")));

    struct Busca {
        const char* texto;
        QStringList notas;
    };
    // Spaces around a number are ignored, and a note of the other shop is not found even by its
    // exact number. The last two texts contain SQL: bound as a value they match no note, whereas
    // pasted into the query they would change its condition and bring back others.
    const Busca buscas[] = {
            {"6003", {"6003"}},      {" 6011 ", {"6011"}},         {"6100", {}},
            {"6003' OR '1'='1", {}}, {"%' OR cdNota LIKE '%", {}},
    };
    for (const Busca& k : buscas) {
        lista->bedtBusca->setText(QString::fromUtf8(k.texto));
        QTest::keyClick(lista->bedtBusca, Qt::Key_Return);
        EXPECT_EQ(coluna(lista->lsvRecebimentosConfirmados, TfrmConfirmaRecebimento::colNota),
                  k.notas)
                << k.texto;
    }

    // F5 reads the pending list again.
    exec(QStringLiteral("UPDATE fisNotaFiscal SET idUsuarioAutoriza = NULL WHERE idNota = :n"),
         {{QStringLiteral("n"), pendente}});
    lista->show();
    lista->lsvRecebimentosPendentes->setFocus();
    QTest::keyClick(lista->lsvRecebimentosPendentes, Qt::Key_F5);
    EXPECT_EQ(lista->lsvRecebimentosPendentes->topLevelItemCount(), 0);
}

TEST_F(Recebimento, AReprintNamesWhoConfirmed) {
    const int n = nota(QStringLiteral("7000"), loja, {{a, 1}, {b, 2}});
    {
        auto f = abre(n);
        dialogs->onModal(QStringLiteral("report::PreviewDialog"),
                         [](QDialog&) { return int(mrCancel); });
        escaneiaTudo(*f, mrYes);
        ASSERT_EQ(f->ModalResult(), mrOk);
    }
    // A different user does the reprint, so the name on the paper shows whether it comes from the
    // note or from whoever is logged in.
    entra(QStringLiteral("GERENTE QUE REIMPRIME"), {TfrmVisualizaProdutos::OpConfirmaRemessa});
    TfrmConfirmaRecebimento lista;
    // No confirmed row has been selected yet, so the button must answer with this message and open
    // no preview.
    dialogs->answer(mrOk, QStringLiteral("Nenhum registro selecionado!"));
    QTest::mouseClick(lista.btnReimprimir, Qt::LeftButton);

    ASSERT_EQ(lista.lsvRecebimentosConfirmados->topLevelItemCount(), 1);
    lista.lsvRecebimentosConfirmados->setCurrentItem(
            lista.lsvRecebimentosConfirmados->topLevelItem(0));
    QStringList textos, confirmadores;
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [&](QDialog&) {
        // The list creates the verification form as its child just for the report, so it can be
        // found while the preview is open. If it were missing, the lists would stay empty and the
        // checks below would fail instead of crashing.
        auto* v = lista.findChild<TfrmVisualizaProdutos*>();
        if (v) {
            textos = v->frxReport.document().pages[0].texts();
            const report::QueryDataSource produtos(*v->qryRelProdutos);
            const int col = produtos.columnIndex(QStringLiteral("usrConfirma"));
            // Reads the confirming user from each row of the report's own query. The note has two
            // lines, so the name must come twice.
            for (int r = 0; r < produtos.rowCount(); ++r)
                confirmadores << produtos.value(r, col).toText();
        }
        return int(mrCancel);
    });
    QTest::mouseClick(lista.btnReimprimir, Qt::LeftButton);
    EXPECT_EQ(confirmadores,
              (QStringList{QStringLiteral("CONFERENTE"), QStringLiteral("CONFERENTE")}));
    EXPECT_TRUE(textos.contains(QStringLiteral("RECEBIMENTO CONFIRMADO POR: CONFERENTE")))
            << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("NOTA FISCAL: 7000")))
            << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lista.findChild<TfrmVisualizaProdutos*>(), nullptr) << "the report's form is freed";
}

TEST_F(Recebimento, TheStoreStockProcedureBringsEachLineInOnce) {
    const int n = nota(QStringLiteral("8000"), loja, {{a, 2}, {a, 1}});
    // Calls the stock procedure directly for this note, without the form and its checks, so the
    // procedure has to refuse wrong input itself. It returns the output parameter read after the
    // call, the id of the shop's stock row.
    auto altera = [&](int idProduto, const QVariant& qt, int idLoja) {
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestAlteraEstoqueLoja"));
        sp.ParamByName(QStringLiteral("@idProduto")).Value = idProduto;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = qt;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@idNota")).Value = n;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = conferente;
        sp.ExecProc();
        return sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value;
    };
    struct Caso {
        const char* nome;
        int produto;
        QVariant qt;
        bool outraLoja;
        bool falha;
        int estoqueDepois;
        QList<int> porLinha; // qtEstoque of the note's lines after the call
    };
    // The cases build on one another and must keep their order. Asking for 1 takes the second
    // line, because the quantity decides and not the position: stock 5 becomes 6 and the lines {0,
    // 1}. Asking for 2 takes the first: 8 and {2, 1}. After that both lines are used, and every
    // refusal must leave these numbers unchanged.
    const Caso casos[] = {
            {"the line of that quantity first", a, 1, false, false, 6, {0, 1}},
            {"then the other line", a, 2, false, false, 8, {2, 1}},
            {"never a line twice: refused", a, 2, false, true, 8, {2, 1}},
            {"a product the note does not carry", b, 1, false, true, 8, {2, 1}},
            {"another shop than the note's", a, 1, true, true, 8, {2, 1}},
            {"a fractional quantity", a, 1.5, false, true, 8, {2, 1}},
    };
    for (const Caso& k : casos) {
        if (k.falha) {
            EXPECT_ANY_THROW(altera(k.produto, k.qt, k.outraLoja ? outra : loja)) << k.nome;
        } else {
            const QVariant linha = altera(k.produto, k.qt, loja);
            // Both accepted cases are for product A in `loja`, so the returned id is compared with
            // that one stock row.
            EXPECT_EQ(linha.toInt(),
                      scalar(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE "
                                            "idProduto = :p AND idLoja = :l"),
                             {{QStringLiteral("p"), a}, {QStringLiteral("l"), loja}})
                              .toInt())
                    << k.nome;
        }
        EXPECT_EQ(estoqueDe(a), k.estoqueDepois) << k.nome;
        QList<int> porLinha;
        db::Query q(DM->ADOConnection1);
        // Reads what each line has recorded, in the order the lines were created. This test has a
        // single note, so no filter by note is needed.
        q.SQL.setText(QStringLiteral(
                "SELECT qtEstoque FROM estMovimentoProduto ORDER BY idMovimentoProduto"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            porLinha << q.FieldByName(QStringLiteral("qtEstoque")).AsInteger();
        EXPECT_EQ(porLinha, k.porLinha) << k.nome;
    }

    // The import's entry procedure follows the same rule: a note enters its own shop only.
    db::StoredProc imp(DM->ADOConnection1, QStringLiteral("SPIestAlteraEstoqueImportacao"));
    imp.ParamByName(QStringLiteral("@idProduto")).Value = a;
    imp.ParamByName(QStringLiteral("@qtAtual")).Value = 1;
    imp.ParamByName(QStringLiteral("@idLoja")).Value = outra;
    imp.ParamByName(QStringLiteral("@idNota")).Value = n;
    imp.ParamByName(QStringLiteral("@idUsuario")).Value = estoquista();
    // The text of the error is checked as well, so that a refusal for some unrelated reason, such
    // as a missing right, does not pass as the shop rule.
    try {
        imp.ExecProc();
        ADD_FAILURE() << "a note entered another shop's stock";
    } catch (const std::exception& e) {
        EXPECT_TRUE(ivelo::exceptionMessage(e).contains(QStringLiteral("não é da loja")))
                << ivelo::exceptionMessage(e).toStdString();
    }
    EXPECT_EQ(estoqueDe(a), 8);
    // The movement's type changes with the confirmed receipt's, by a writer
    // holding an operation for it; a movement that is gone is reported.
    const int mov = scalar(QStringLiteral("SELECT idMovimento FROM estMovimento WHERE idNota = :n"),
                           {{QStringLiteral("n"), n}})
                            .toInt();
    const int semDireito = criaUsuario(QStringLiteral("SEM DIREITO"));
    const int vendedor = criaUsuario(QStringLiteral("VENDEDOR"));
    IveloTest::concede(vendedor, {100000042});
    // Passes the acting user explicitly, so each case can try another one without a login. The
    // procedure's return value is the movement's id on success and -1 if there is no such
    // movement.
    auto muda = [&](int idMovimento, int idTipo, const QVariant& quem) {
        db::StoredProc tipo(DM->ADOConnection1, QStringLiteral("SPUestMovimento_TipoMovimento"));
        tipo.ParamByName(QStringLiteral("@idMovimento")).Value = idMovimento;
        tipo.ParamByName(QStringLiteral("@idTipoMovimento")).Value = idTipo;
        tipo.ParamByName(QStringLiteral("@idUsuario")).Value = quem;
        tipo.ExecProc();
        return tipo.Retorno().toInt();
    };
    struct CasoTipo {
        const char* nome;
        int tipo;
        QVariant quem;
        bool falha;
        int tipoDepois;
    };
    // Order matters here too: the refusals run while the movement is of type 14, the fifth case
    // turns it into 2, and the last one starts from there. The same user may therefore make the
    // change to 2 but not the one to 3.
    const CasoTipo tipos[] = {
            {"nobody named: refused", 2, QVariant(), true, 14},
            {"a user without operations: refused", 2, semDireito, true, 14},
            {"a seller turning a note into a sale: refused", 3, vendedor, true, 14},
            {"the importer turning the note into a sale: refused", 3, liberador, true, 14},
            {"the shop's receipt confirmation", 2, conferente, false, 2},
            {"the confirmer turning a received note into a sale: refused", 3, conferente, true, 2},
    };
    for (const CasoTipo& k : tipos) {
        if (k.falha)
            EXPECT_ANY_THROW(muda(mov, k.tipo, k.quem)) << k.nome;
        else
            EXPECT_EQ(muda(mov, k.tipo, k.quem), mov) << k.nome;
        EXPECT_EQ(tipoMovimento(n), k.tipoDepois) << k.nome;
    }
    // This user has just been allowed the change to type 2, so the -1 reports the movement that
    // does not exist and not a missing right.
    EXPECT_EQ(muda(mov + 1000, 2, conferente), -1);
}
