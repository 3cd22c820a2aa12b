/*
 * Keeps the stock rows that tie a product to a shop: lists them for one shop and lets the user add
 * a row, correct its quantities or delete it. TfrmCad_SP drives the list and the saving, and the
 * overrides here supply the query, the field values and the parameters of the three stored
 * procedures. ChaveID, idProduto and qtAtualExibido carry the loaded row from SetFields to the
 * save. Each insert, update and deletion sends a justification and the user's id along.
 */
#include "ufrmAlteraEstoqueLoja.h"
#include "ufrmCadProduto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAlteraEstoqueLoja::TfrmAlteraEstoqueLoja(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmAlteraEstoqueLoja"));
    setWindowTitle(QStringLiteral("Alterar Estoque"));
    SPI.setProcedureName(QStringLiteral("SPIestProdutoLoja"));
    SPU.setProcedureName(QStringLiteral("SPUestProdutoLoja_MANUAL2"));
    SPD.setProcedureName(QStringLiteral("SPDestProdutoLoja"));
    // Shared by MontaLojas and SetFields. Each closes it and clears its parameters before setting
    // its own text, so a result left open here does not survive a call to either of them.
    qryDados = new db::Query(DM->ADOConnection1, this);
    Localiza.Adiciona(QStringLiteral("Código"), [](const db::Dialect&, const QString& p) {
        return QStringLiteral("P.cdProduto = ") + p;
    });
    Localiza.Adiciona(QStringLiteral("Referência"), QStringLiteral("P.cdReferencia"),
                      TipoLocaliza::IniciaCom);
    Localiza.Adiciona(QStringLiteral("Descrição"), QStringLiteral("P.dsProduto"));

    auto* barra = static_cast<QHBoxLayout*>(PNL->layout());
    cmbLojaFiltro = new QComboBox(PNL);
    cmbLojaFiltro->setObjectName(QStringLiteral("cmbLojaFiltro"));
    cmbLojaFiltro->setMinimumWidth(160);
    // Both inserts go to position 0, so the label added second ends up to the left of the combo.
    barra->insertWidget(0, cmbLojaFiltro);
    barra->insertWidget(0, new QLabel(QStringLiteral("Loja:"), PNL));
    // The list shows one shop at a time: choosing another reads it.
    Liga(cmbLojaFiltro, &QComboBox::activated, [this] {
        // While a row is being added or edited the list is not read again, which leaves the record
        // in progress alone.
        if (Op == TOperacao::i || Op == TOperacao::u) return;
        ReabreLista(false);
    });

    auto* layout = new QVBoxLayout(tbsDados);
    auto* form = new QFormLayout;
    auto* produto = new QHBoxLayout;
    bedtProduto = new QLineEdit(tbsDados);
    bedtProduto->setObjectName(QStringLiteral("bedtProduto"));
    bedtProduto->setReadOnly(true);
    bedtProduto->setToolTip(QStringLiteral("Busca atravez do código de barras!"));
    bedtProduto->setProperty("EnterAsTab", false);
    btnProduto = new QToolButton(tbsDados);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    btnProduto->setText(QStringLiteral("..."));
    btnProduto->setToolTip(QStringLiteral("Pesquisar..."));
    produto->addWidget(bedtProduto, 1);
    produto->addWidget(btnProduto);
    edtDescricao = new QLineEdit(tbsDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setReadOnly(true);
    edtReferencia = new QLineEdit(tbsDados);
    edtReferencia->setObjectName(QStringLiteral("edtReferencia"));
    edtReferencia->setReadOnly(true);
    cmbLojaCadastro = new QComboBox(tbsDados);
    cmbLojaCadastro->setObjectName(QStringLiteral("cmbLojaCadastro"));
    cmbLojaCadastro->setToolTip(QStringLiteral("Loja"));
    iedtQtDisponivel = new TIntegerEdt(tbsDados);
    iedtQtDisponivel->setObjectName(QStringLiteral("iedtQtDisponivel"));
    iedtQtDisponivel->setToolTip(QStringLiteral("Disponíveis"));
    iedtQtIdeal = new TIntegerEdt(tbsDados);
    iedtQtIdeal->setObjectName(QStringLiteral("iedtQtIdeal"));
    iedtQtIdeal->setToolTip(QStringLiteral("Qt. Ideal"));
    edtJustificativa = new QPlainTextEdit(tbsDados);
    edtJustificativa->setObjectName(QStringLiteral("edtJustificativa"));
    edtJustificativa->setToolTip(QStringLiteral("Justificativa"));
    edtJustificativa->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Produto"), produto);
    form->addRow(QStringLiteral("Descrição"), edtDescricao);
    form->addRow(QStringLiteral("Referência"), edtReferencia);
    form->addRow(QStringLiteral("Loja:"), cmbLojaCadastro);
    form->addRow(QStringLiteral("Disponíveis"), iedtQtDisponivel);
    form->addRow(QStringLiteral("Qt. Ideal"), iedtQtIdeal);
    form->addRow(QStringLiteral("Justificativa:"), edtJustificativa);
    layout->addLayout(form);
    layout->addStretch(1);

    // The memo holds at most 250 characters, as the history keeps them.
    connect(edtJustificativa, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edtJustificativa->toPlainText();
        if (t.size() <= 250) return;
        // Replacing the text would emit textChanged again from inside its own handler, so the
        // signal is blocked meanwhile. A paste that brings the memo to 300 characters keeps the
        // first 250, and the cursor is moved to the end because setPlainText puts it at the start.
        const QSignalBlocker b(edtJustificativa);
        edtJustificativa->setPlainText(t.left(250));
        edtJustificativa->moveCursor(QTextCursor::End);
    });
    Liga(btnProduto, &QToolButton::clicked, [this] { btnProdutoClick(); });
    // The box is read-only, so Enter in it opens the product search like the button does, and only
    // while the button is enabled, that is, during an insert.
    Liga(bedtProduto, &QLineEdit::returnPressed, [this] {
        if (btnProduto->isEnabled()) btnProdutoClick();
    });
    resize(720, 480);
}

// Fills the combo with the shops linked to the current user in segUsuarioLoja, sorted by name. It
// serves both the list filter and the shop field, and leaves qryDados closed for the next use.
void TfrmAlteraEstoqueLoja::MontaLojas(QComboBox* cmb) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral("SELECT L.idLoja, L.nmLoja FROM vwLoja L "
                                         "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND "
                                         "UL.idPessoa = :u ORDER BY L.nmLoja"));
    qryDados->ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QString(), QStringLiteral("idLoja"), QStringLiteral("nmLoja"), cmb,
                         qryDados);
    qryDados->Close();
}

// The filter is filled before the base class shows the form, because MontaQry takes the shop of
// the list from it.
void TfrmAlteraEstoqueLoja::FormShow() {
    // The list opens on the user's first shop.
    MontaLojas(cmbLojaFiltro);
    TfrmCad_SP::FormShow();
}

void TfrmAlteraEstoqueLoja::MontaQry(bool PreencherCampos) {
    // Two conditions limit the rows: the join keeps to shops the user is linked to, and the last
    // argument narrows them to the shop in the filter. The parameter values are set after this
    // call because it is what gives the query its text.
    MontaLista(
            QStringLiteral(
                    "SELECT PL.idProdutoLoja, PL.qtAtual, PL.qtIdeal, P.vlVenda AS pr, "
                    "P.idProduto, P.dsProduto, "
                    "P.cdProduto, P.cdReferencia, PL.idLoja, L.nmLoja FROM tbgProduto P "
                    "JOIN estProdutoLoja PL ON PL.idProduto = P.idProduto "
                    "JOIN tbgLoja L ON L.idLoja = PL.idLoja "
                    "JOIN segUsuarioLoja UL ON UL.idLoja = PL.idLoja AND UL.idPessoa = :idUsuario"),
            QStringLiteral("PL.idProdutoLoja"), QStringLiteral("P.dsProduto, P.cdProduto"),
            PreencherCampos, QStringLiteral("PL.idLoja = :idLojaFiltro"));
    QRY->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    QRY->ParamByName(QStringLiteral("idLojaFiltro")).Value = TGeral::ChaveComboBox(cmbLojaFiltro);
}

void TfrmAlteraEstoqueLoja::SetVisible() {
    // Clearing first keeps a repeated call from adding the same columns again.
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdProduto"), QStringLiteral("Código"), 100,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdReferencia"), QStringLiteral("Referência"), 155,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("dsProduto"), QStringLiteral("Descrição"), 350,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("pr"), QStringLiteral("Preço"), 80, taRightJustify, dbg,
                           0);
    // pr is the alias MontaQry gives to P.vlVenda; the name has to stay the same in the query, the
    // column and this formatter.
    dbg->setFieldText(QStringLiteral("pr"), [](const QVariant& v) {
        return QStringLiteral("R$ ") +
               regional::formatGrouped(Currency::fromVariant(v).toDouble(), 2);
    });
}

// Brings the selected row into the data tab. The identification comes from the list row, and
// ChaveID is set first because the read of the current quantities below depends on it.
void TfrmAlteraEstoqueLoja::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idProdutoLoja")).AsInteger();
    idProduto = QRY->FieldByName(QStringLiteral("idProduto")).AsInteger();
    bedtProduto->setText(QRY->FieldByName(QStringLiteral("cdProduto")).AsString().trimmed());
    edtDescricao->setText(QRY->FieldByName(QStringLiteral("dsProduto")).AsString().trimmed());
    edtReferencia->setText(QRY->FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed());
    // The combo is filled first, since the shop of the row can only be located among items already
    // there.
    MontaLojas(cmbLojaCadastro);
    TGeral::LocalizaItemComboBox(cmbLojaCadastro,
                                 QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    // The figures come from the stored row, not from the list read earlier:
    // a sale made since the list was shown is what the user sees and corrects,
    // and the figure shown goes with the correction so that one made after
    // this moment refuses it.
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral(
            "SELECT qtAtual, qtIdeal FROM estProdutoLoja WHERE idProdutoLoja = :id"));
    qryDados->ParamByName(QStringLiteral("id")).Value = ChaveID;
    Local->AbreConexao(*qryDados);
    // If the row no longer exists in the table, the figures of the list are used. fonte refers to
    // the query and is no copy, so qryDados is closed only after both quantities have been read.
    const db::Query& fonte = qryDados->RecordCount() > 0 ? *qryDados : *QRY;
    // Kept for SetUpdate. If 10 is shown and the user corrects it to 12, the procedure receives 12
    // as @qtAtual and 10 as @qtAtualAnterior.
    qtAtualExibido = fonte.FieldByName(QStringLiteral("qtAtual")).AsInteger();
    iedtQtDisponivel->setValor(qtAtualExibido);
    iedtQtIdeal->setValor(fonte.FieldByName(QStringLiteral("qtIdeal")).AsInteger());
    qryDados->Close();
    // A justification belongs to a single change, so the text of the previous one is not carried
    // over.
    edtJustificativa->clear();
}

void TfrmAlteraEstoqueLoja::tbsDadosShow() {
    // The index of the filter is taken before the base call and put back after it with signals
    // blocked, so preparing the tab does not change which shop is listed.
    const int filtro = cmbLojaFiltro->currentIndex();
    TfrmCad_SP::tbsDadosShow();
    {
        const QSignalBlocker b(cmbLojaFiltro);
        cmbLojaFiltro->setCurrentIndex(filtro);
    }
    // Drops the product of the row viewed before, which would otherwise still be set when the new
    // row is saved.
    if (Op == TOperacao::i) idProduto = 0;
    // Product and shop identify a stock row, so they are open only during an insert; an edit
    // touches the quantities and the justification.
    btnProduto->setEnabled(Op == TOperacao::i);
    // The shop of an existing stock row never changes.
    cmbLojaCadastro->setEnabled(Op == TOperacao::i);
}

// An insert starts at the product button, as the product fields are read-only; otherwise the focus
// goes to the available quantity, the first field that can be edited.
void TfrmAlteraEstoqueLoja::Foco() {
    if (Op == TOperacao::i)
        btnProduto->setFocus();
    else
        iedtQtDisponivel->setFocus();
}

// SetFields fills the shop combo from an existing row. A new row has none to load, so the shops
// are filled here before the base class starts the insert.
void TfrmAlteraEstoqueLoja::tbtIncluiClick() {
    MontaLojas(cmbLojaCadastro);
    cmbLojaCadastro->setEnabled(true);
    TfrmCad_SP::tbtIncluiClick();
}

void TfrmAlteraEstoqueLoja::tbtAlteraClick() {
    cmbLojaCadastro->setEnabled(false);
    TfrmCad_SP::tbtAlteraClick();
}

// Uses the product form as a picker and copies the chosen product into the fields. The form is a
// local object, so its record has to be read before this method returns.
void TfrmAlteraEstoqueLoja::btnProdutoClick() {
    TfrmCadProduto f(this);
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    // Cancelling, or confirming with no records in the list, keeps the product chosen before.
    if (Local->ShowModal(f) != mrOk || !f.TemRegistros()) return;
    idProduto = f.QRY->FieldByName(QStringLiteral("idProduto")).AsInteger();
    bedtProduto->setText(f.QRY->FieldByName(QStringLiteral("cdProduto")).AsString().trimmed());
    edtDescricao->setText(f.QRY->FieldByName(QStringLiteral("dsProduto")).AsString().trimmed());
    edtReferencia->setText(f.QRY->FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed());
    cmbLojaCadastro->setFocus();
}

void TfrmAlteraEstoqueLoja::tbtGravaClick() {
    const int idLoja = TGeral::ChaveComboBox(cmbLojaCadastro);
    // A product may have only one row per shop, and the check is needed only on insert because an
    // edit cannot change either of them. A duplicate cancels the whole insert, while a short
    // justification further down keeps what was typed and goes back to the memo.
    if (Op == TOperacao::i &&
        Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM estProdutoLoja WHERE idProduto = "
                                    ":p AND idLoja = :l"),
                     QStringLiteral("qt"),
                     {{QStringLiteral("p"), idProduto}, {QStringLiteral("l"), idLoja}}, 0)
                        .toInt() >= 1) {
        Local->MSG_OK(QStringLiteral("Produto já adicionado!"));
        tbtCancelaClick();
        return;
    }
    // Spaces do not count towards the minimum, so it cannot be reached by padding: "ajuste de
    // estoque" has 17 characters but is measured as 15.
    if (edtJustificativa->toPlainText().trimmed().remove(QLatin1Char(' ')).size() <
        MinimoJustificativa) {
        Local->MSG_OK(QStringLiteral(
                "A justificativa é Obrigatória e deve contér no Minimo 20 Caracteres!"));
        edtJustificativa->setFocus();
        return;
    }
    // The list read after the save shows the shop of the saved row.
    TGeral::LocalizaItemComboBox(cmbLojaFiltro, idLoja);
    TfrmCad_SP::tbtGravaClick();
}

void TfrmAlteraEstoqueLoja::SetInsert() {
    // Goes in as null and is read back by SetKey as the key of the new row, so the procedure is
    // expected to fill it in.
    SPI.ParamByName(QStringLiteral("@idProdutoLoja")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLojaCadastro);
    SPI.ParamByName(QStringLiteral("@idProduto")).Value = idProduto;
    SPI.ParamByName(QStringLiteral("@qtAtual")).Value = iedtQtDisponivel->Valor();
    SPI.ParamByName(QStringLiteral("@qtIdeal")).Value = iedtQtIdeal->Valor();
    // The justification asked for on insert is kept with the new row.
    SPI.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    // Repeats the limit of the memo, so the parameter never exceeds 250 characters.
    SPI.ParamByName(QStringLiteral("@Descricao")).Value = edtJustificativa->toPlainText().left(250);
}

void TfrmAlteraEstoqueLoja::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idProdutoLoja")).Value.toInt();
}

void TfrmAlteraEstoqueLoja::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idProdutoLoja")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@qtAtual")).Value = iedtQtDisponivel->Valor();
    SPU.ParamByName(QStringLiteral("@qtIdeal")).Value = iedtQtIdeal->Valor();
    // This has to be the figure shown to the user and not one read again at this point: a fresh
    // value would hide a sale made while the row was being edited.
    SPU.ParamByName(QStringLiteral("@qtAtualAnterior")).Value = qtAtualExibido;
    SPU.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    SPU.ParamByName(QStringLiteral("@Descricao")).Value = edtJustificativa->toPlainText().left(250);
}

void TfrmAlteraEstoqueLoja::SetDelete() {
    // A deletion is justified like any other change.
    TfrmMensagemJustificativa j(this);
    j.setWindowTitle(QStringLiteral("Excluir Estoque"));
    j.lblTitulo->setText(QStringLiteral("JUSTIFIQUE A EXCLUSÃO DO ESTOQUE"));
    // Without a confirmed justification Abort ends the deletion here, before the parameters are
    // filled.
    if (Local->ShowModal(j) != mrOk) Abort();
    SPD.ParamByName(QStringLiteral("@idProdutoLoja")).Value = ChaveID;
    SPD.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    // The text comes from the dialog and not from edtJustificativa, which serves inserts and
    // updates; the limit of 250 characters is the same.
    SPD.ParamByName(QStringLiteral("@Descricao")).Value = j.msg.left(250);
}
