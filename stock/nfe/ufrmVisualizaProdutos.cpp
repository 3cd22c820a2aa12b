/*
 * Receives the products of one supplier note by scanning. MontaQry loads the note's header and one
 * list row per movement line, LeCodigo counts each scan on a row, and when all rows are complete
 * ConfirmaMovimento asks and writes the receipt. The list items hold the working counts,
 * ProdutosVerificados holds the ids of the completed rows, and qryProdutos stays open because each
 * scan walks it again. idNota has to be set before the form is shown, since FormShow loads from
 * it. Rejection needs no scanning, and both outcomes close the form through setModalResult.
 */
#include "ufrmVisualizaProdutos.h"
#include "ImportacaoNFe.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Row data kept on each line.
enum PapelLinha {
    // All four values are stored on colProduto under consecutive roles, so the logic works on
    // numbers and never has to parse the displayed text back.
    LinhaIdMovimentoProduto = Qt::UserRole,
    LinhaIdProduto,
    LinhaQuantidade,
    LinhaVerificados
};

// The code box shows no caret: the scanner types into it, nobody edits it.
class CaixaSemCursor : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // A width of 0 makes the line edit draw no caret; the other metrics are passed on to the base
    // style unchanged.
    int pixelMetric(PixelMetric m, const QStyleOption* o = nullptr,
                    const QWidget* w = nullptr) const override {
        return m == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(m, o, w);
    }
};

// The label belongs to pai and starts empty; MontaQry writes its text once the note is read.
QLabel* rotuloCabecalhoNota(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QLatin1String(nome));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Builds the widgets and connects them but reads no data, because idNota is still 0 at this point
// and is set after construction.
TfrmVisualizaProdutos::TfrmVisualizaProdutos(QWidget* parent)
    : TfrmSimples(parent), qryProdutos(DM->ADOConnection1) {
    setObjectName(QStringLiteral("frmVisualizaProdutos"));
    setWindowTitle(QStringLiteral("Produtos a Confirmar"));
    auto* layout = new QVBoxLayout(this);

    auto* cabecalho = new QGridLayout;
    lblNota = rotuloCabecalhoNota(this, "lblNota");
    lblEmitente = rotuloCabecalhoNota(this, "lblEmitente");
    lblDestinatario = rotuloCabecalhoNota(this, "lblDestinatario");
    lblResponsavel = rotuloCabecalhoNota(this, "lblResponsavel");
    cabecalho->addWidget(lblNota, 0, 0, 1, 2);
    cabecalho->addWidget(new QLabel(QStringLiteral("EMITENTE:"), this), 1, 0);
    cabecalho->addWidget(lblEmitente, 1, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("DESTINATÁRIO:"), this), 2, 0);
    cabecalho->addWidget(lblDestinatario, 2, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("RESPONSÁVEL:"), this), 3, 0);
    cabecalho->addWidget(lblResponsavel, 3, 1);
    cabecalho->setColumnStretch(1, 1);
    layout->addLayout(cabecalho);

    layout->addWidget(NovoTitulo(this, QStringLiteral("PRODUTOS ENVIADOS:")));
    lsvProdutos = NovaLista(this, "lsvProdutos",
                            {QStringLiteral("Produto"), QStringLiteral("Código"),
                             QStringLiteral("Quantidade"), QStringLiteral("Verificados")});
    lsvProdutos->header()->setSectionResizeMode(colProduto, QHeaderView::Stretch);
    layout->addWidget(lsvProdutos, 1);

    auto* leitura = new QHBoxLayout;
    imgCodigoBarras = new QLabel(this);
    imgCodigoBarras->setObjectName(QStringLiteral("imgCodigoBarras"));
    imgCodigoBarras->setPixmap(
            style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    edtCdBar = NovoEdit(this, "edtCdBar", QStringLiteral("Código de barras"), 13);
    SomenteDigitos(edtCdBar);
    // LeCodigo hangs on returnPressed, so Enter must arrive as Enter in this box and not be turned
    // into a move to the next field.
    edtCdBar->setProperty("EnterAsTab", false);
    auto* semCursor = new CaixaSemCursor;
    // QWidget::setStyle does not take ownership of the style. Making the box its parent ties the
    // lifetime of the style to the only widget that uses it.
    semCursor->setParent(edtCdBar);
    edtCdBar->setStyle(semCursor);
    // Routes the events of the box through eventFilter, which brings the focus back after it is
    // lost.
    edtCdBar->installEventFilter(this);
    Liga(edtCdBar, &QLineEdit::returnPressed, [this] { LeCodigo(); });
    leitura->addWidget(imgCodigoBarras);
    leitura->addWidget(edtCdBar, 1);
    btnConfirma = new QPushButton(QStringLiteral("&Confirma "), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    // The button passes through the same checks as a finished scan: while a line is still
    // incomplete, ConfirmaMovimento returns without a message.
    Liga(btnConfirma, &QPushButton::clicked, [this] { ConfirmaMovimento(); });
    btnRejeitar = new QPushButton(QStringLiteral("&Rejeitar"), this);
    btnRejeitar->setObjectName(QStringLiteral("btnRejeitar"));
    Liga(btnRejeitar, &QPushButton::clicked, [this] { RejeitaMovimento(); });
    leitura->addWidget(btnConfirma);
    leitura->addWidget(btnRejeitar);
    layout->addLayout(leitura);
    resize(820, 520);
}

// Loads the note each time the form is shown, which also sets the verified counts back to zero,
// and leaves the focus in the code box ready for the first scan.
void TfrmVisualizaProdutos::FormShow() {
    TfrmSimples::FormShow();
    MontaQry();
    edtCdBar->setFocus();
}

// Acts only on the code box losing the focus and never swallows the event: the base filter still
// sees it and decides the return value.
bool TfrmVisualizaProdutos::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the code box gives the focus back to it, so the next label
    // scanned always lands there; a message or another window taking the
    // focus away is left alone.
    if (watched == edtCdBar && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        // The focus change is still under way while this event is handled, so the refocus is
        // queued with a zero timer and runs once the change is complete. With edtCdBar as the
        // timer's context, the call is dropped if the box is destroyed first.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            QTimer::singleShot(0, edtCdBar, [e = edtCdBar] {
                // Tested when the timer fires and not when it was queued: by then the form may
                // have been hidden or another window may have become active, and the focus must
                // not be pulled away from it.
                if (e->isVisible() && e->window()->isActiveWindow()) e->setFocus();
            });
    }
    return TfrmSimples::eventFilter(watched, event);
}

// ------------------------------------------------------------------ loading

void TfrmVisualizaProdutos::MontaQry() {
    // Joining the movement lines multiplies the rows, and the GROUP BY folds them back to one per
    // movement; if there are several, the ORDER BY puts the lowest idMovimento first and that one
    // is used. A note without movement lines gives no row, while a supplier or authorising person
    // that is not found only leaves its name blank.
    db::Query cab(DM->ADOConnection1);
    cab.SQL.setText(QStringLiteral("SELECT N.cdNota, N.idLoja, M.idMovimento, F.nmRazaoSocial, "
                                   "F.nmFantasia, L.nmLoja, P.nmPessoa AS nmResponsavel "
                                   "FROM fisNotaFiscal N "
                                   "JOIN estMovimento M ON M.idNota = N.idNota "
                                   "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                                   "JOIN tbgLoja L ON L.idLoja = N.idLoja "
                                   "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
                                   "LEFT JOIN tbgPessoa P ON P.idPessoa = N.idUsuarioAutoriza "
                                   "WHERE N.idNota = :n "
                                   "GROUP BY N.idNota, N.cdNota, N.idLoja, M.idMovimento, "
                                   "F.nmRazaoSocial, F.nmFantasia, L.nmLoja, P.nmPessoa "
                                   "ORDER BY M.idMovimento"));
    cab.ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(cab);
    // When no row comes back, the labels, idLoja and idMovimento keep the values they had before
    // the call.
    if (cab.RecordCount() > 0) {
        cab.First();
        auto f = [&cab](const char* nome) {
            return cab.FieldByName(QLatin1String(nome)).AsString().trimmed();
        };
        lblNota->setText(QStringLiteral("Nº DA NOTA: ") + f("cdNota"));
        // nmFantasia stands in when nmRazaoSocial is blank; the test is made on the trimmed text,
        // so a name of spaces counts as blank.
        lblEmitente->setText(
                (f("nmRazaoSocial").isEmpty() ? f("nmFantasia") : f("nmRazaoSocial")).toUpper());
        lblDestinatario->setText(f("nmLoja").toUpper());
        lblResponsavel->setText(f("nmResponsavel").toUpper());
        idLoja = cab.FieldByName(QStringLiteral("idLoja")).AsInteger();
        idMovimento = cab.FieldByName(QStringLiteral("idMovimento")).AsInteger();
    }

    // One row per movement line and not per product: a product sent on two lines gives two list
    // rows, each with its own quantity and count.
    qryProdutos.SQL.setText(
            QStringLiteral("SELECT MP.idMovimentoProduto, MP.idProduto, P.dsProduto, P.cdProduto, "
                           "P.cdReferencia, MP.qtProduto "
                           "FROM estMovimento M "
                           "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                           "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
                           "WHERE M.idNota = :n "
                           "ORDER BY MP.idMovimentoProduto"));
    qryProdutos.ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(qryProdutos);
    // The rows and the scan state are reset together. ConfirmaMovimento compares the size of
    // ProdutosVerificados with the number of rows, so ids left from an earlier load would spoil
    // that comparison.
    lsvProdutos->clear();
    ProdutosVerificados.clear();
    Search = 0;
    for (qryProdutos.First(); !qryProdutos.Eof(); qryProdutos.Next()) {
        auto f = [this](const char* nome) { return qryProdutos.FieldByName(QLatin1String(nome)); };
        auto* i = new QTreeWidgetItem(lsvProdutos);
        const qint64 quantidade = f("qtProduto").AsLargeInt();
        i->setText(colProduto, f("dsProduto").AsString().trimmed() + QStringLiteral(" | Ref: ") +
                                       f("cdReferencia").AsString().trimmed());
        i->setText(colCodigo, f("cdProduto").AsString().trimmed());
        i->setText(colQuantidade, QString::number(quantidade));
        i->setText(colVerificados, QStringLiteral("0"));
        i->setData(colProduto, LinhaIdMovimentoProduto, f("idMovimentoProduto").AsInteger());
        i->setData(colProduto, LinhaIdProduto, f("idProduto").AsInteger());
        i->setData(colProduto, LinhaQuantidade, quantidade);
        i->setData(colProduto, LinhaVerificados, qint64(0));
        // Pinta reads the stored roles, so it comes after the quantity and the count have been set
        // on the item.
        Pinta(i);
    }
}

// Finds the row by the id stored on it and not by its position, so it does not depend on the list
// and the query being in the same order. Returns nullptr when no row carries the id.
QTreeWidgetItem* TfrmVisualizaProdutos::Linha(int idMovimentoProduto) const {
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        QTreeWidgetItem* i = lsvProdutos->topLevelItem(r);
        if (i->data(colProduto, LinhaIdMovimentoProduto).toInt() == idMovimentoProduto) return i;
    }
    return nullptr;
}

// Colours the whole row dark green when the verified count equals the quantity sent and black
// otherwise. It has to be called again after each change of LinhaVerificados.
void TfrmVisualizaProdutos::Pinta(QTreeWidgetItem* i) {
    const bool completa = i->data(colProduto, LinhaVerificados).toLongLong() ==
                          i->data(colProduto, LinhaQuantidade).toLongLong();
    for (int c = 0; c < lsvProdutos->columnCount(); ++c)
        i->setForeground(c, completa ? QColor(Qt::darkGreen) : QColor(Qt::black));
}

// ------------------------------------------------------------------ scanning

int TfrmVisualizaProdutos::BuscaSubitem(const QString& Conteudo) {
    // Label codes run up to 13 digits: compared as 64-bit integers.
    bool lido = false;
    // Comparing numbers makes leading zeros irrelevant on both sides: a cdProduto stored as 00123
    // matches a scan of 123. Text that is empty, not numeric or too large for 64 bits fails the
    // conversion and counts as not found.
    const qint64 codigo = Conteudo.trimmed().toLongLong(&lido);
    if (!lido) return 0;
    // Each scan starts again from the first row, so lines with the same code fill up in
    // idMovimentoProduto order.
    for (qryProdutos.First(); !qryProdutos.Eof(); qryProdutos.Next()) {
        const int id = qryProdutos.FieldByName(QStringLiteral("idMovimentoProduto")).AsInteger();
        // Complete lines are passed over, which lets scans of a repeated product move on to its
        // next line. With lines of 2 and 1 units, the first two scans go to the first line, the
        // third goes to the second, and a fourth finds nothing.
        if (ProdutosVerificados.contains(id)) continue;
        bool ok = false;
        const qint64 cdProduto = qryProdutos.FieldByName(QStringLiteral("cdProduto"))
                                         .AsString()
                                         .trimmed()
                                         .toLongLong(&ok);
        // A cdProduto that is not a plain number is skipped through ok; without that test its
        // failed conversion would compare as code 0.
        if (ok && cdProduto == codigo) return id;
    }
    return 0;
}

// Handles one finished scan: finds the line, adds one unit, empties the box for the next label and
// then tries to confirm. A code that is unknown, or whose lines are all complete, shows the
// message and changes no count.
void TfrmVisualizaProdutos::LeCodigo() {
    const QString texto = edtCdBar->text().trimmed();
    // Enter on an empty box does nothing, so it neither warns nor brings up the confirmation
    // question.
    if (texto.isEmpty()) return;
    Search = BuscaSubitem(TGeral::RemoveZeros(texto));
    if (QTreeWidgetItem* i = Search ? Linha(Search) : nullptr) {
        lsvProdutos->setCurrentItem(i);
        // The list has the focus only briefly; the box takes it back at the end of the scan.
        lsvProdutos->setFocus();
        const qint64 quantidade = i->data(colProduto, LinhaQuantidade).toLongLong();
        qint64 verificados = i->data(colProduto, LinhaVerificados).toLongLong();
        // The cap keeps the count from ever passing the quantity sent, so the equality tests here
        // and in Pinta are enough to tell that a line is complete.
        if (verificados < quantidade) ++verificados;
        i->setData(colProduto, LinhaVerificados, verificados);
        i->setText(colVerificados, QString::number(verificados));
        // For a quantity of 3, the first two scans leave the line open and the third adds its id.
        // From then on BuscaSubitem skips the line, so an id is added only once.
        if (verificados == quantidade) ProdutosVerificados.append(Search);
        Pinta(i);
    } else {
        Local->MSG_OK(QStringLiteral("Produto não encontrado!"));
    }
    edtCdBar->clear();
    edtCdBar->setFocus();
    // Runs after each scan that had text, even one that found nothing, and returns at once while
    // lines are open. The question therefore follows directly on the scan that completes the note;
    // after a no, another scan or the button asks again.
    ConfirmaMovimento();
}

// ------------------------------------------------------------------ confirming

bool TfrmVisualizaProdutos::Mostra(const notafornecedor::Resultado& r) {
    if (r.ok) return true;
    // The note is no longer this user's to receive: nothing was kept, and the form closes.
    Local->MSG_OK(r.mensagem, true);
    setModalResult(mrCancel);
    return false;
}

// Passes three gates in order: all lines complete, the user agrees, the user holds the right.
// Stopping at one of them writes nothing and leaves the form open with its counts.
void TfrmVisualizaProdutos::ConfirmaMovimento() {
    const int linhas = lsvProdutos->topLevelItemCount();
    // The empty list needs its own test, because 0 completed ids equal 0 rows and would pass as a
    // fully verified note.
    if (linhas == 0 || ProdutosVerificados.size() != linhas) return;
    if (Local->MSG_SIM_NAO(QStringLiteral("Confirma o Recebimento dos produtos?")) != mrYes) return;
    // The right is checked where the receipt is written, not only on the main window's button.
    if (!Local->PossuiOperacao(OpConfirmaRemessa)) {
        Local->MSG_OK(QStringLiteral("Você não tem permissão para confirmar o recebimento!"), true);
        return;
    }
    QList<notafornecedor::Recebido> recebidos;
    for (int r = 0; r < linhas; ++r) {
        const QTreeWidgetItem* i = lsvProdutos->topLevelItem(r);
        // The quantity sent is handed over in place of the verified count; the two are equal on
        // each line once the size check above has passed.
        recebidos << notafornecedor::Recebido{i->data(colProduto, LinhaIdProduto).toInt(),
                                              i->data(colProduto, LinhaQuantidade).toLongLong(),
                                              i->text(colProduto)};
    }
    notafornecedor::Resultado r;
    // An exception is shown and the form stays open with the counts kept, so the user can try
    // again. A refusal comes back as a result instead, and Mostra closes the form for it.
    try {
        r = notafornecedor::ConfirmaRecebimento(*DM->ADOConnection1,
                                                {Local->idUsuario, Local->DataServidor()}, idNota,
                                                idMovimento, idLoja, recebidos);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    if (!Mostra(r)) return;
    // The receipt is confirmed whatever happens to its report: a report that
    // fails is shown and the form still closes (it can be reprinted from the list).
    try {
        MontaRelatorio();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    setModalResult(mrOk);
}

// Can be used at any point of the scanning, as it does not look at the counts. The question, the
// reason and the right come before the write, so leaving at one of these steps stores nothing and
// keeps the form open.
void TfrmVisualizaProdutos::RejeitaMovimento() {
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja rejeitar o envio ?")) != mrYes) return;
    InputRequest pergunta;
    pergunta.kind = InputKind::Text;
    pergunta.title = QStringLiteral("Motivo da Rejeição");
    pergunta.prompt = QStringLiteral("Descreva o motivo da rejeição:");
    const std::optional<QString> resposta = DialogSeam::input(pergunta);
    // No answer and an answer made of blanks both end up as an empty reason and are turned down in
    // the same way.
    const QString motivo = resposta ? resposta->trimmed() : QString();
    if (motivo.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe a justificativa da rejeição"), true);
        return;
    }
    if (!Local->PossuiOperacao(OpConfirmaRemessa)) {
        Local->MSG_OK(QStringLiteral("Você não tem permissão para rejeitar o recebimento!"), true);
        return;
    }
    // A rejected note goes back to the back office: its dispatch is no longer
    // released, so it leaves the shop's pending receipts until it is
    // corrected and released again. No stock and no movement change.
    notafornecedor::Resultado r;
    // As on confirming, an exception leaves the form open for another try, while a refusal or a
    // success closes it.
    try {
        r = notafornecedor::RejeitaRecebimento(
                *DM->ADOConnection1, {Local->idUsuario, Local->DataServidor()}, idNota, motivo);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    if (!Mostra(r)) return;
    setModalResult(mrOk);
}

// ------------------------------------------------------------------ report

void TfrmVisualizaProdutos::PreparaRelatorio() {
    // usrConfirma is the user who confirmed the receipt, read from the note:
    // a reprint names the same person as the first print.
    qryRelProdutos = std::make_shared<db::Query>(DM->ADOConnection1);
    // One row per movement line, with the names of the two users repeated on each. They come
    // through LEFT JOINs so that a user who is not found leaves a blank name and does not remove
    // the products from the report.
    qryRelProdutos->SQL.setText(
            QStringLiteral("SELECT MP.idProduto, P.dsProduto, P.cdReferencia, P.cdProduto, "
                           "MP.qtProduto, MP.vlProduto, MP.vlTotal, "
                           "C.nmUsuario AS usrConfirma, R.nmPessoa AS nmUsuario "
                           "FROM fisNotaFiscal N "
                           "JOIN estMovimento M ON M.idNota = N.idNota "
                           "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                           "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
                           "LEFT JOIN vwUsuario C ON C.idUsuario = N.idUsuarioVerifica "
                           "LEFT JOIN tbgPessoa R ON R.idPessoa = N.idUsuarioAutoriza "
                           "WHERE N.idNota = :n "
                           "ORDER BY MP.idMovimentoProduto"));
    qryRelProdutos->ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(*qryRelProdutos);

    qryRelCabecalho = std::make_shared<db::Query>(DM->ADOConnection1);
    // The movement, its type and the supplier are optional here, so the header still prints
    // without them; only the shop has to exist.
    qryRelCabecalho->SQL.setText(
            QStringLiteral("SELECT N.cdNota, L.nmLoja, M.idMovimento, N.dtEmissao, F.nmFantasia, "
                           "N.dsInfAdicionais, T.dsTipoMovimento "
                           "FROM fisNotaFiscal N "
                           "JOIN tbgLoja L ON L.idLoja = N.idLoja "
                           "LEFT JOIN estMovimento M ON M.idNota = N.idNota "
                           "LEFT JOIN estTipoMovimento T ON T.idTipoMovimento = M.idTipoMovimento "
                           "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
                           "WHERE N.idNota = :n "
                           "ORDER BY M.idMovimento"));
    qryRelCabecalho->ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(*qryRelCabecalho);

    // Quantity and unit value printed with the decimals the note carries
    // (the unit value up to ten), as the DANFE prints them, and each line's
    // total as the note states it (kept with the line; one kept without it is
    // made to the cent from the unit value as stored), the note's total their
    // sum.
    auto produtos = std::make_shared<report::TableDataSource>(QStringList{
            u"idProduto"_s, u"dsProduto"_s, u"cdReferencia"_s, u"cdProduto"_s, u"qtProduto"_s,
            u"qtFormatada"_s, u"vlProduto"_s, u"vlTotal"_s, u"usrConfirma"_s, u"nmUsuario"_s});
    // Reads from the row the cursor is on, so it gives meaningful values only inside the loop
    // below.
    auto campo = [this](const char* nome) {
        return qryRelProdutos->FieldByName(QLatin1String(nome));
    };
    for (qryRelProdutos->First(); !qryRelProdutos->Eof(); qryRelProdutos->Next()) {
        const qint64 quantidade = campo("qtProduto").AsLargeInt();
        const ValorUnitario unitario = ValorUnitario::fromVariant(campo("vlProduto").Value());
        // The values follow the order of the column names given to the constructor, since they are
        // matched by position. The quantity goes in twice, as a number and as text. With a null
        // vlTotal, 3 units at 2.50 give 7.50 through totalLinha; a stored vlTotal is used as it
        // stands.
        produtos->appendRow(
                {campo("idProduto").AsLargeInt(), campo("dsProduto").AsString(),
                 campo("cdReferencia").AsString(), campo("cdProduto").AsString(), quantidade,
                 quantidadeFormatada(Currency::fromInt(quantidade)), unitario.formatado(),
                 campo("vlTotal").IsNull() ? unitario.totalLinha(Currency::fromInt(quantidade))
                                           : campo("vlTotal").AsCurrency(),
                 campo("usrConfirma").AsString(), campo("nmUsuario").AsString()});
    }
    frxReport.setDataset(QStringLiteral("Produtos"), produtos);
    // The first name of each entry must be one of the dataset's columns. vlProduto is declared as
    // Text because it was already formatted above, while vlTotal is still an amount and is
    // declared as Money.
    frxReport.setColumns(QStringLiteral("Produtos"),
                         {{u"cdProduto"_s, u"Código"_s, report::ColumnKind::Text},
                          {u"cdReferencia"_s, u"Referência"_s, report::ColumnKind::Text},
                          {u"dsProduto"_s, u"Produto"_s, report::ColumnKind::Text},
                          {u"qtProduto"_s, u"Qtd."_s, report::ColumnKind::Integer},
                          {u"vlProduto"_s, u"Valor"_s, report::ColumnKind::Text},
                          {u"vlTotal"_s, u"Total"_s, report::ColumnKind::Money}});
    // The header needs no computed columns, so the query itself serves as the dataset.
    frxReport.setDataset(QStringLiteral("Cabecalho"), *qryRelCabecalho);
}

// The datasets have to be bound before the preview opens. Errors are not handled here: they go up
// to the caller, and ConfirmaMovimento catches them so that they cannot undo a receipt already
// written.
void TfrmVisualizaProdutos::MontaRelatorio() {
    PreparaRelatorio();
    TFiltroRelatorio::Visualiza(frxReport, QStringLiteral("CofirmacaoRecebimento.fr3"), {});
}
