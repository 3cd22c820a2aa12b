// Card and PIX settlement reconciliation: the sheet's titles found wherever
// they stand in the first rows, in an .xlsx and in an .xls; each settled
// payment beside the sale payment of its NSU or authorisation; a key that two
// sale payments carry resolved the same way every time and marked; reading
// again replaces the list; the export keeps money as numbers.
#include "ArquivoReferencia.h"
#include "BoletoTest.h"
#include "banking/conciliacao/LeituraConciliacao.h"
#include "banking/conciliacao/ufrmImpConciliacaocartao.h"
#include "core/ModalResult.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/TButtonedEdit.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The same sheet as tests/data/banking/conciliacao.xls, written with the program's own writer.
QString escreveXlsx(const QString& pasta,
                    const QString& tituloLiquido = QStringLiteral("Valor líquido")) {
    // Row 1 holds a heading, row 2 stays empty, the titles are split between rows 3 and 4, and the
    // payments start at row 5. A reader that expects all titles on one fixed row would fail on
    // this sheet.
    excel::Workbook wb;
    excel::Worksheet& ws = wb.addSheet(QStringLiteral("Recebimentos"));
    ws.setValue(1, 1, QStringLiteral("Extrato de recebimentos"));
    const QStringList titulos3{QStringLiteral("Data de pagamento"),
                               QStringLiteral("Data do lançamento"),
                               QStringLiteral("Forma de pagamento"), QStringLiteral("Valor bruto")};
    // The title of the net amount comes from the caller, so a test can spoil that one title and
    // keep the rest of the sheet valid.
    const QStringList titulos4{QStringLiteral("TAXA/TARIFA"), tituloLiquido,
                               QStringLiteral("Código da autorização"), QStringLiteral("NSU/DOC")};
    // With c = 0 this fills row 3 column 1 and row 4 column 5; at the end columns 1 to 4 have
    // their titles on row 3 and 5 to 8 on row 4.
    for (int c = 0; c < 4; ++c) {
        ws.setValue(3, c + 1, titulos3[c]);
        ws.setValue(4, c + 5, titulos4[c]);
    }
    struct L {
        QDate pago;
        const char* forma;
        double bruto, taxa, liquido;
        // These are variants because a cell may hold text or a number: the NSU 123456.0 has to
        // match the text "123456" stored with the sale payment.
        QVariant autorizacao, nsu;
    };
    // In order: an NSU with one sale payment, an NSU that two sale payments carry, one that none
    // carries, and another unknown one that also lacks an authorisation.
    const L linhas[] = {
            {QDate(2025, 3, 12), "Crédito à vista", 150, 3.5, 146.5, QStringLiteral("A1B2C3"),
             123456.0},
            {QDate(2025, 3, 12), "Débito", 80, 1.2, 78.8, QStringLiteral("778899"),
             QStringLiteral("555")},
            {QDate(2025, 3, 13), "Pix", 40, 0.4, 39.6, QStringLiteral("X9"), 999001.0},
            {QDate(2025, 3, 13), "Pix", 10, 0.1, 9.9, QStringLiteral(""), 777.0},
    };
    int r = 5;
    for (const L& l : linhas) {
        ws.setValue(r, 1, l.pago);
        ws.setValue(r, 2, l.pago);
        ws.setValue(r, 3, QString::fromUtf8(l.forma));
        ws.setValue(r, 4, l.bruto);
        ws.setValue(r, 5, l.taxa);
        ws.setValue(r, 6, l.liquido);
        // An empty authorisation leaves the cell unset, so the reader meets a missing cell and not
        // an empty text.
        if (!l.autorizacao.toString().isEmpty()) ws.setValue(r, 7, l.autorizacao);
        ws.setValue(r, 8, l.nsu);
        ++r;
    }
    const QString caminho = pasta + QStringLiteral("/conciliacao.xlsx");
    wb.save(caminho);
    return caminho;
}

// SetUp stores two sales whose card payments are chosen to match the sheet's rows in different
// ways. The tests then point the form at a file, script the expected dialog, press its buttons and
// read the visible list.
class Conciliacao : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        if (HasFatalFailure()) return;
        // The id is fixed at 200 because linha and the tbgFatura insert below refer to it by that
        // number.
        exec(QStringLiteral("INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, "
                            "idTipoVenda) VALUES (200, 'CARTAO CREDITO', 1)"));
        outraVenda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, "
                                           "idLoja) VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                           "RETURNING idVenda"),
                            {{QStringLiteral("d"), Agora},
                             {QStringLiteral("p"), cliente},
                             {QStringLiteral("l"), loja}})
                             .toInt();
        linha(venda, "123456", "A1B2C3", QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
        // This and the next payment share NSU 555. The settlement is of 12/03, and the tests
        // expect the sale payment of 11/03 to win over the one of 05/03. Their authorisations, 111
        // and 222, are not in the sheet, so the NSU is the sole link.
        linha(venda, "555", "111", QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        linha(outraVenda, "555", "222", QDateTime(QDate(2025, 3, 11), QTime(10, 0)));
        // NSU 888 is not in the sheet, so this payment must not show up in the list.
        linha(outraVenda, "888", "", QDateTime(QDate(2025, 3, 11), QTime(10, 0)));
        // Just the first sale has a paid instalment, which is why the list shows a reference and a
        // payment date for NSU 123456 and leaves them blank for 555.
        exec(QStringLiteral("INSERT INTO tbgFatura (idVenda, idFormaPagamento, cdReferencia, "
                            "dtVencimento, vlFatura, dtPago, vlPago) "
                            "VALUES (:v, 200, '1/1', :d, 150, :d, 150)"),
             {{QStringLiteral("v"), venda},
              {QStringLiteral("d"), QDate(2025, 3, 12).startOfDay()}});
    }

    // The amount is always 150, yet the sheet's 80 for NSU 555 is still expected to find its
    // payment: a difference in amount doesn't prevent a match.
    void linha(int idVenda, const char* nsu, const char* autorizacao, const QDateTime& quando) {
        exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, "
                            "qtParcela, vlParcela, dtRegistro, cdNSU, cdAutorizacao) "
                            "VALUES (:v, 200, 1, 150, :d, :n, :a)"),
             {{QStringLiteral("v"), idVenda},
              {QStringLiteral("d"), quando},
              {QStringLiteral("n"), QString::fromUtf8(nsu)},
              {QStringLiteral("a"), QString::fromUtf8(autorizacao)}});
    }

    // The list as "caption|NSU|sale code|reference|paid on|icon", one text per row.
    static QStringList lista(const TfrmImpConciliacaocartao& f) {
        QStringList out;
        for (int i = 0; i < f.lsvLista->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = f.lsvLista->topLevelItem(i);
            // The icon number is kept in the item's data under UserRole + 2, and the sale's id
            // under UserRole. The expected lists show 2 for a match, 3 for a key shared by two
            // payments and 1 for no match.
            out << QStringList{it->text(0),  it->text(6),  it->text(7),
                               it->text(12), it->text(13), it->data(0, Qt::UserRole + 2).toString()}
                            .join(QLatin1Char('|'));
        }
        return out;
    }

    QString cd(int idVenda) {
        // The sale code comes from a sequence, so the tests have to look it up and can't write it
        // down.
        return scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                      {{QStringLiteral("v"), idVenda}})
                .toString();
    }

    int outraVenda = 0;
};

TEST_F(Conciliacao, BothFormatsFindTheTitlesAndMatchEachPaymentDeterministically) {
    QTemporaryDir pasta;
    const QString arquivos[] = {escreveXlsx(pasta.path()),
                                referencia::caminho(QStringLiteral("conciliacao.xls"))};
    for (const QString& arquivo : arquivos) {
        SCOPED_TRACE(arquivo.toStdString());
        // A new form for each file keeps the rows of the .xlsx from hiding a failure to read the
        // .xls.
        TfrmImpConciliacaocartao f;
        f.show();
        ASSERT_EQ(f.cbbModelo->count(), 1);
        f.edtArquivo->setText(arquivo);
        // The answer is scripted before the click because the dialog opens during it. Sheet row 6
        // is the second payment, NSU 555, the one with two candidates.
        dialogs->answer(mrOk, QStringLiteral("linha(s) 6 da planilha"));
        f.btnLerArquivoClick();
        dialogs->verifyConsumed();
        const QStringList esperado{
                QStringLiteral("12/03/2025|123456|%1|1/1|12/03/2025|2").arg(cd(venda)),
                QStringLiteral("12/03/2025|555|%1|||3").arg(cd(outraVenda)),
                QStringLiteral("13/03/2025|999001||||1"),
                QStringLiteral("13/03/2025|777||||1"),
        };
        EXPECT_EQ(lista(f), esperado);
        // Amounts taken from the sheet appear as plain numbers, "150" and "146,5", while the
        // sale's amount in column 10 has two decimals, "150,00".
        EXPECT_EQ(f.lsvLista->topLevelItem(0)->text(2), QStringLiteral("150"));
        EXPECT_EQ(f.lsvLista->topLevelItem(0)->text(4), QStringLiteral("146,5"));
        EXPECT_EQ(f.lsvLista->topLevelItem(0)->text(10), QStringLiteral("150,00"));
        EXPECT_EQ(f.lsvLista->topLevelItem(0)->data(0, Qt::UserRole).toInt(), venda);

        // Reading the same file again shows it once.
        dialogs->answer(mrOk, QStringLiteral("linha(s) 6 da planilha"));
        f.btnLerArquivoClick();
        dialogs->verifyConsumed();
        EXPECT_EQ(f.lsvLista->topLevelItemCount(), 4);

        // By authorisation: the row without one is left out though it has an NSU.
        f.cbbTipoBusca->setCurrentIndex(1);
        // No dialog is scripted, because no authorisation in the sheet belongs to two sale
        // payments: A1B2C3 has one, 778899 and X9 have none.
        f.btnLerArquivoClick();
        // This is fatal because topLevelItem returns null for a missing row and the next lines
        // dereference it.
        ASSERT_EQ(f.lsvLista->topLevelItemCount(), 3);
        EXPECT_EQ(f.lsvLista->topLevelItem(0)->text(7), cd(venda));
        EXPECT_TRUE(f.lsvLista->topLevelItem(1)->text(7).isEmpty());
    }
}

TEST_F(Conciliacao, ATitleWithoutItsAccentIsNotTheTitle) {
    QTemporaryDir pasta;
    TfrmImpConciliacaocartao f;
    f.show();
    // One missing accent in one title is enough: the whole sheet is refused and the list stays
    // empty.
    f.edtArquivo->setText(escreveXlsx(pasta.path(), QStringLiteral("Valor liquido")));
    dialogs->answer(mrOk, QStringLiteral("Erro: As colunas esperadas não foram encontradas."));
    f.btnLerArquivoClick();
    dialogs->verifyConsumed();
    EXPECT_EQ(f.lsvLista->topLevelItemCount(), 0);

    f.edtArquivo->clear();
    dialogs->answer(mrOk, QStringLiteral("Selecione o Arquivo que Deseja registrar"));
    f.btnLerArquivoClick();
    // The list is still empty here, so the export answers with a message. Both answers are checked
    // together by the verifyConsumed below.
    dialogs->answer(mrOk, QStringLiteral("Não há Registros para Gerar Arquivo"));
    f.btnExcelClick();
    dialogs->verifyConsumed();
}

// A settlement sheet from outside that is damaged or crafted to break the
// .xls reading library gives a message naming it; the list keeps what the
// last good sheet showed and the program carries on.
TEST_F(Conciliacao, HostileSheetsGiveAMessageNamingTheFile) {
    QTemporaryDir pasta;
    const auto hostil = [](const char* nome) {
        return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
                .filePath(QStringLiteral("tests/data/excel/") + QLatin1String(nome));
    };
    // The damaged files are cut from the good sheet's bytes, so the cut or the size is what sets
    // them apart from a readable file.
    const QByteArray boa = referencia::le(QStringLiteral("conciliacao.xls"));
    const auto grava = [&pasta](const char* nome, const QByteArray& dados) {
        const QString caminho = pasta.filePath(QLatin1String(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
        return caminho;
    };
    QFile grande(pasta.filePath(QStringLiteral("grande.xls")));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    grande.write(boa.left(512));
    // The file starts with 512 genuine bytes and is then stretched to 65 MiB, so its size can be
    // tested without storing such a file with the tests.
    ASSERT_TRUE(grande.resize(65LL * 1024 * 1024));
    // Closing flushes the bytes and releases the file before the form opens it by name.
    grande.close();
    struct Caso {
        const char* nome;
        QString arquivo;
        QString mensagem;
    };
    const Caso casos[] = {
            {"the reader crashes", hostil("lido_alem_do_buffer.xls"),
             QStringLiteral("o leitor de planilhas parou sem terminar a leitura")},
            {"the reader frees a block twice", hostil("liberado_duas_vezes.xls"),
             QStringLiteral("o leitor de planilhas parou sem terminar a leitura")},
            {"a truncated sheet", grava("cortada.xls", boa.left(3000)),
             QStringLiteral("Planilha .xls ilegível")},
            {"a huge file", grande.fileName(), QStringLiteral("Planilha grande demais")},
    };
    // The same form serves all the cases, since what is tested is that its list survives each
    // failed reading.
    TfrmImpConciliacaocartao f;
    f.show();
    f.edtArquivo->setText(referencia::caminho(QStringLiteral("conciliacao.xls")));
    dialogs->answer(mrOk, QStringLiteral("linha(s) 6 da planilha"));
    f.btnLerArquivoClick();
    dialogs->verifyConsumed();
    ASSERT_EQ(f.lsvLista->topLevelItemCount(), 4);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f.edtArquivo->setText(c.arquivo);
        dialogs->answer(mrOk, c.mensagem);
        f.btnLerArquivoClick();
        dialogs->verifyConsumed();
        // The check is fatal because back() on an empty container is undefined behaviour.
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_TRUE(dialogs->messages.back().text.contains(c.arquivo))
                << dialogs->messages.back().text.toStdString();
        EXPECT_EQ(f.lsvLista->topLevelItemCount(), 4) << "the list as the last good sheet left it";
    }
}

TEST_F(Conciliacao, TheExportKeepsTheListsTextsAndMoneyAsNumbers) {
    QTemporaryDir pasta;
    TfrmImpConciliacaocartao f;
    f.show();
    f.edtArquivo->setText(escreveXlsx(pasta.path()));
    // The sheet still raises the message about row 6, which the other tests already check, so here
    // it may pass without a script.
    dialogs->allowUnscriptedMessages = true;
    f.btnLerArquivoClick();
    QString aberto;
    // The hook records the path of the exported file and reports success, so nothing is opened on
    // the machine running the tests.
    excel::setFileOpener([&aberto](const QString& p) {
        aberto = p;
        return true;
    });
    f.btnExcelClick();
    // The hook holds a reference to the local variable aberto, so it must be removed before the
    // test ends, and before the fatal check below can return early.
    excel::setFileOpener({});
    ASSERT_FALSE(aberto.isEmpty());
    const excel::Workbook wb = excel::readWorkbook(aberto);
    const excel::Worksheet& ws = wb.sheet(0);
    EXPECT_EQ(ws.value(1, 1).toString(), QStringLiteral("CONCILIAÇÃO CARTÃO"));
    EXPECT_EQ(ws.value(4, 1).toString(), QStringLiteral("Lançamento"));
    EXPECT_EQ(ws.value(4, 15).toString(), QStringLiteral("vl. Pago(Venda)"));
    EXPECT_EQ(ws.value(5, 1).toString(), QStringLiteral("12/03/2025"));
    // Sheet columns count from 1 and list columns from 0, so the net amount of list column 4 is in
    // column 5 here. Reading "146,5" back as 146.5 shows that a number was written and not the
    // list's text.
    EXPECT_DOUBLE_EQ(ws.value(5, 5).toDouble(), 146.5);
    EXPECT_DOUBLE_EQ(ws.value(5, 15).toDouble(), 150.0);
    EXPECT_EQ(ws.value(5, 7).toString(), QStringLiteral("123456"));
    // The titles are on row 4 and the four payments fill rows 5 to 8, with nothing written after
    // them.
    EXPECT_EQ(ws.lastRow(), 8);
}

} // namespace
