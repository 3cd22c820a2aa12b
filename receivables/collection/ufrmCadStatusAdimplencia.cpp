/*
 * Maintains the delinquency bands, each with a name, a description, an order number, a colour and
 * two ranges of instalment counts, one for overdue and one for paid. SetFields fills the controls
 * from the current row, and SetInsert or SetUpdate sends them back through the stored procedures.
 * The parameters both procedures share are loaded by valores, while name, description and key are
 * set by each method itself. ChaveID, taken from the row or from the insert's key parameter,
 * selects what an update or delete changes.
 */
#include "ufrmCadStatusAdimplencia.h"
#include "CorStatus.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// Builds a number field under the given parent, which owns it as Qt children are owned. The name
// must be plain Latin-1, as QLatin1String reads it byte by byte.
TIntegerEdt* inteiro(QWidget* pai, const char* nome) {
    auto* e = new TIntegerEdt(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}
} // namespace

TfrmCadStatusAdimplencia::TfrmCadStatusAdimplencia(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadStatusAdimplencia"));
    setWindowTitle(QStringLiteral("Cadastro dos Status Adimplência"));
    SPI.setProcedureName(QStringLiteral("SPItbgStatusAdimplencia"));
    SPU.setProcedureName(QStringLiteral("SPUtbgStatusAdimplencia"));
    SPD.setProcedureName(QStringLiteral("SPDtbgStatusAdimplencia"));
    Localiza.Adiciona(QStringLiteral("Status"), QStringLiteral("nmStatusAdimplencia"));

    auto* grid = new QGridLayout(tbsDados);
    auto* titulo = new QLabel(QStringLiteral("DETALHES DO STATUS"), tbsDados);
    grid->addWidget(titulo, 0, 0, 1, 4);
    edtStatus = NovoEdit(tbsDados, "edtStatus", QStringLiteral("Status"), 30);
    Celula(grid, 1, 0, QStringLiteral("Status"), edtStatus, 3);
    iedtOrdem = inteiro(tbsDados, "iedtOrdem");
    Celula(grid, 1, 3, QStringLiteral("Nº Ordem"), iedtOrdem);
    mmoDescricao = new QPlainTextEdit(tbsDados);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    Celula(grid, 2, 0, QStringLiteral("Descrição"), mmoDescricao, 4);
    clbStatus = new recebiveis::CaixaCor(tbsDados);
    clbStatus->setObjectName(QStringLiteral("clbStatus"));
    Celula(grid, 3, 0, QStringLiteral("Cor Status"), clbStatus, 2);

    auto* vencidas = new QGroupBox(QStringLiteral("Vencidas"), tbsDados);
    auto* gv = new QGridLayout(vencidas);
    iedtVde = inteiro(vencidas, "iedtVde");
    iedtVate = inteiro(vencidas, "iedtVate");
    Celula(gv, 0, 0, QStringLiteral("De"), iedtVde);
    Celula(gv, 0, 1, QStringLiteral("Até"), iedtVate);
    auto* pagas = new QGroupBox(QStringLiteral("Pagas"), tbsDados);
    auto* gp = new QGridLayout(pagas);
    iedtPde = inteiro(pagas, "iedtPde");
    iedtPate = inteiro(pagas, "iedtPate");
    Celula(gp, 0, 0, QStringLiteral("De"), iedtPde);
    Celula(gp, 0, 1, QStringLiteral("Até"), iedtPate);
    // The grid is four columns wide, so each box spans two and the overdue and paid ranges sit
    // side by side.
    grid->addWidget(vencidas, 5, 0, 1, 2);
    grid->addWidget(pagas, 5, 2, 1, 2);
    resize(620, 460);
}

void TfrmCadStatusAdimplencia::MontaQry(bool PreencherCampos) {
    // SetFields and SetVisible look these columns up by name, so one renamed or dropped here must
    // change there too.
    MontaLista(QStringLiteral("SELECT idStatusAdimplencia, nmStatusAdimplencia, "
                              "dsStatusAdimplencia, qtVencidasInicio, qtVencidasFim, "
                              "qtPagasInicio, qtPagasFim, nnOrdem, cdCor, "
                              "flRecuperacaoAcordoPremia FROM tbgStatusAdimplencia"),
               QStringLiteral("idStatusAdimplencia"), QStringLiteral("nnOrdem"), PreencherCampos);
}

void TfrmCadStatusAdimplencia::SetVisible() {
    // Clearing first keeps a repeated call from adding the same columns twice.
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nnOrdem"), QStringLiteral("Ordem"), 60});
    dbg->addColumn({QStringLiteral("nmStatusAdimplencia"), QStringLiteral("Status"), 200});
    dbg->addColumn({QStringLiteral("dsStatusAdimplencia"), QStringLiteral("Descrição"), 300});
}

// Loads the parameters that insert and update have in common; a new field of the band that both
// must save belongs here. Both ends of each range go as typed: a band for 1 to 3 overdue
// instalments sends 1 as @qtVencidasInicio and 3 as @qtVencidasFim.
void TfrmCadStatusAdimplencia::valores(db::StoredProc& sp) {
    sp.ParamByName(QStringLiteral("@qtVencidasInicio")).Value = iedtVde->Valor();
    sp.ParamByName(QStringLiteral("@qtVencidasFim")).Value = iedtVate->Valor();
    sp.ParamByName(QStringLiteral("@qtPagasInicio")).Value = iedtPde->Valor();
    sp.ParamByName(QStringLiteral("@qtPagasFim")).Value = iedtPate->Valor();
    sp.ParamByName(QStringLiteral("@nnOrdem")).Value = iedtOrdem->Valor();
    // The colour is stored as text. SetFields hands that text back to SetSelectedText, so the two
    // conversions have to agree on its form.
    sp.ParamByName(QStringLiteral("@cdCor")).Value =
            recebiveis::CorParaTexto(clbStatus->Selected());
}

void TfrmCadStatusAdimplencia::SetInsert() {
    // No key exists yet, so null is sent and SetKey reads this parameter after the insert.
    SPI.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@nmStatusAdimplencia")).Value = edtStatus->text().trimmed();
    SPI.ParamByName(QStringLiteral("@dsStatusAdimplencia")).Value =
            mmoDescricao->toPlainText().trimmed();
    valores(SPI);
}

// Name and description go as typed here, unlike the insert.
void TfrmCadStatusAdimplencia::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmStatusAdimplencia")).Value = edtStatus->text();
    SPU.ParamByName(QStringLiteral("@dsStatusAdimplencia")).Value = mmoDescricao->toPlainText();
    valores(SPU);
}

void TfrmCadStatusAdimplencia::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value = ChaveID;
}

void TfrmCadStatusAdimplencia::SetKey() {
    // Valid only after SPI has run, since SetInsert leaves null in this parameter beforehand.
    ChaveID = SPI.ParamByName(QStringLiteral("@idStatusAdimplencia")).Value.toInt();
}

void TfrmCadStatusAdimplencia::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idStatusAdimplencia")).AsInteger();
    // Outer spaces are dropped on loading, so a name or description left unedited also goes back
    // through SetUpdate without them.
    edtStatus->setText(
            QRY->FieldByName(QStringLiteral("nmStatusAdimplencia")).AsString().trimmed());
    mmoDescricao->setPlainText(
            QRY->FieldByName(QStringLiteral("dsStatusAdimplencia")).AsString().trimmed());
    iedtVde->setValor(QRY->FieldByName(QStringLiteral("qtVencidasInicio")).AsInteger());
    iedtVate->setValor(QRY->FieldByName(QStringLiteral("qtVencidasFim")).AsInteger());
    iedtPde->setValor(QRY->FieldByName(QStringLiteral("qtPagasInicio")).AsInteger());
    iedtPate->setValor(QRY->FieldByName(QStringLiteral("qtPagasFim")).AsInteger());
    iedtOrdem->setValor(QRY->FieldByName(QStringLiteral("nnOrdem")).AsInteger());
    clbStatus->SetSelectedText(QRY->FieldByName(QStringLiteral("cdCor")).AsString().trimmed());
}

void TfrmCadStatusAdimplencia::Foco() {
    // Editing starts at the order number, the column MontaQry also passes to MontaLista beside the
    // key.
    iedtOrdem->setFocus();
    iedtOrdem->selectAll();
}
