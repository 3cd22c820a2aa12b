/*
 * Registers units through stored procedures for insert, update and delete, on top of the base form
 * TfrmCad_SP. The constructor names the procedures and builds the data tab, RetornaDados fills the
 * two combos, and MontaQry and SetVisible supply the list and its columns. ChaveID links the
 * steps: SetFields takes it from the current row and SetKey from the insert's output, and
 * SetUpdate and SetDelete send it back. tbtGravaClick checks the input before the base class
 * saves.
 */
#include "ufrmCadUnidade.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FieldSizing.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TfrmCadUnidade::TfrmCadUnidade(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadUnidade"));
    setWindowTitle(QStringLiteral("Cadastro de Unidades"));
    SPI.setProcedureName(QStringLiteral("SPItbgUnidade"));
    SPU.setProcedureName(QStringLiteral("SPUtbgUnidade"));
    SPD.setProcedureName(QStringLiteral("SPDtbgUnidade"));
    const db::Dialect& d = DM->ADOConnection1->dialect();
    // The search expressions use the aliases U and L, so they depend on MontaQry keeping those
    // aliases in its FROM clause.
    Localiza.Adiciona(QStringLiteral("Nome da Unidade "), QStringLiteral("U.nmUnidade"));
    Localiza.Adiciona(QStringLiteral("Código da Unidade "),
                      d.castText(QStringLiteral("U.cdUnidade")));
    Localiza.Adiciona(QStringLiteral("Nome da Loja    "), QStringLiteral("L.nmLoja"));
    Localiza.Adiciona(QStringLiteral("Código da Loja    "), d.castText(QStringLiteral("L.cdLoja")));
    qryLojas = new db::Query(DM->ADOConnection1, this);
    qryLojas->setObjectName(QStringLiteral("qryLojas"));
    // Starts without a connection; RetornaDados gives it the corporate one each time, before the
    // query is opened.
    qryFiliais = new db::Query(nullptr, this);
    qryFiliais->setObjectName(QStringLiteral("qryFiliais"));

    auto* form = new QFormLayout(tbsDados);
    edtCodUnidade = new QLineEdit(tbsDados);
    edtCodUnidade->setObjectName(QStringLiteral("edtCodUnidade"));
    edtCodUnidade->setReadOnly(true);
    edtCodUnidade->setFocusPolicy(Qt::NoFocus);
    ui::capLineEdit(edtCodUnidade, 6);
    edtCodUnidade->setToolTip(QStringLiteral("Código"));
    form->addRow(QStringLiteral("Código:"), edtCodUnidade);
    edtUnidade = new QLineEdit(tbsDados);
    edtUnidade->setObjectName(QStringLiteral("edtUnidade"));
    edtUnidade->setMaxLength(100);
    edtUnidade->setToolTip(QStringLiteral("Nome"));
    // textEdited fires for typing but not for setText, so the handler does not call itself.
    // setText puts the cursor at the end, hence the saved position: typing x after the A of ABC
    // gives AXBC with the cursor still at 2.
    connect(edtUnidade, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtUnidade->cursorPosition();
        edtUnidade->setText(t.toUpper());
        edtUnidade->setCursorPosition(pos);
    });
    form->addRow(QStringLiteral("Nome:"), edtUnidade);
    cmbLoja = new QComboBox(tbsDados);
    cmbLoja->setObjectName(QStringLiteral("cmbLoja"));
    cmbLoja->setToolTip(QStringLiteral("Loja Matriz"));
    form->addRow(QStringLiteral("Loja Matriz:"), cmbLoja);
    cmbFilial = new QComboBox(tbsDados);
    cmbFilial->setObjectName(QStringLiteral("cmbFilial"));
    cmbFilial->setToolTip(QStringLiteral("Filial Zorvi"));
    form->addRow(QStringLiteral("Filial Zorvi:"), cmbFilial);
    resize(560, 420);
}

void TfrmCadUnidade::MontaQry(bool PreencherCampos) {
    // The inner join leaves out a unit whose idLoja matches no shop. Only the branch's key is read
    // here, since its name lives in the other database and is shown through cmbFilial.
    MontaLista(QStringLiteral("SELECT U.idUnidade, U.cdUnidade, U.nmUnidade, L.idLoja, L.cdLoja, "
                              "L.nmLoja, U.idFilial "
                              "FROM tbgUnidade U INNER JOIN tbgLoja L ON L.idLoja = U.idLoja"),
               QStringLiteral("U.idUnidade"), QStringLiteral("U.nmUnidade"), PreencherCampos);
}

void TfrmCadUnidade::RetornaDados() {
    TfrmCad_SP::RetornaDados();
    qryLojas->Close();
    qryLojas->SQL.setText(
            QStringLiteral("SELECT L.idLoja, L.nmLoja FROM vwLoja L ORDER BY L.nmLoja"));
    Local->AbreConexao(*qryLojas);
    // The combo is filled from the open query, so Close has to come after this call.
    Local->MontaComboBox(QStringLiteral("- LOJAS -"), QStringLiteral("idLoja"),
                         QStringLiteral("nmLoja"), cmbLoja, qryLojas);
    qryLojas->Close();
    // The branches live in the corporate database.
    qryFiliais->Close();
    qryFiliais->setConnection(DM->Corporativo());
    qryFiliais->SQL.setText(QStringLiteral("SELECT idFilial, nmFilial FROM dbCorporativo.tbgFilial "
                                           "WHERE flDesativada = 0 ORDER BY nmFilial"));
    Local->AbreConexao(*qryFiliais);
    Local->MontaComboBox(QStringLiteral("- FILIAIS -"), QStringLiteral("idFilial"),
                         QStringLiteral("nmFilial"), cmbFilial, qryFiliais);
    qryFiliais->Close();
}

void TfrmCadUnidade::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdUnidade"), QStringLiteral("Código"), 80, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmUnidade"), QStringLiteral("Unidade"), 200,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmLoja"), QStringLiteral("Loja Matriz"), 200,
                           taLeftJustify, dbg, 0);
}

void TfrmCadUnidade::SetInsert() {
    // The key and the code are marked as outputs too, so that SetKey can read both from SPI once
    // the insert has run.
    SPI.ParamByName(QStringLiteral("@idUnidade")).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(QStringLiteral("@cdUnidade")).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(QStringLiteral("@nmUnidade")).Value = edtUnidade->text().trimmed();
    SPI.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLoja);
    // The branch is optional, so its key passes through RetornaNulo; the shop's key does not,
    // because tbtGravaClick refuses a missing shop.
    SPI.ParamByName(QStringLiteral("@idFilial")).Value =
            TGeral::RetornaNulo(TGeral::ChaveComboBox(cmbFilial));
}

// Sends no @cdUnidade: the database gives the code at insert, and an update leaves it out.
void TfrmCadUnidade::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idUnidade")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmUnidade")).Value = edtUnidade->text().trimmed();
    SPU.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLoja);
    SPU.ParamByName(QStringLiteral("@idFilial")).Value =
            TGeral::RetornaNulo(TGeral::ChaveComboBox(cmbFilial));
}

void TfrmCadUnidade::SetDelete() { SPD.ParamByName(QStringLiteral("@idUnidade")).Value = ChaveID; }

// Reads the outputs of SPI, so it has a meaning only after an insert. From then on SetUpdate and
// SetDelete act on the new row.
void TfrmCadUnidade::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idUnidade")).Value.toInt();
    edtCodUnidade->setText(SPI.ParamByName(QStringLiteral("@cdUnidade")).AsString());
}

void TfrmCadUnidade::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idUnidade")).AsInteger();
    edtCodUnidade->setText(QRY->FieldByName(QStringLiteral("cdUnidade")).AsString());
    edtUnidade->setText(QRY->FieldByName(QStringLiteral("nmUnidade")).AsString().trimmed());
    TGeral::LocalizaItemComboBox(cmbLoja, QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbFilial,
                                 QRY->FieldByName(QStringLiteral("idFilial")).AsInteger());
}

void TfrmCadUnidade::tbtGravaClick() {
    // Only an insert or an update is checked; other states go straight to the base method. Each
    // return skips that base call, so nothing is saved. A name made of spaces counts as empty, in
    // line with the trimmed value that SetInsert and SetUpdate send.
    if (Op == TOperacao::i || Op == TOperacao::u) {
        if (TGeral::ChaveComboBox(cmbLoja) == 0) {
            Local->MSG_OK(QStringLiteral("Informe a loja matriz!"));
            cmbLoja->setFocus();
            return;
        }
        if (edtUnidade->text().trimmed().isEmpty()) {
            Local->MSG_OK(QStringLiteral("Informe o nome da unidade!"));
            edtUnidade->setFocus();
            return;
        }
    }
    TfrmCad_SP::tbtGravaClick();
}
