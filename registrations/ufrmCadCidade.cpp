/*
 * Registers cities, each belonging to a state picked from the state form. A row travels from the
 * list query through SetFields to the edits, and from the edits through SetInsert or SetUpdate to
 * the stored procedures. The state edit holds only a name, so idEstado carries the key that is
 * saved and must change together with that text. Unlike the name, the key outlives the row: it is
 * the state proposed for the next new city.
 */
#include "ufrmCadCidade.h"
#include "core/CamposCadastro.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/TButtonedEdit.h"
#include "ufrmCadEstado.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmCadCidade::TfrmCadCidade(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadCidade"));
    setWindowTitle(QStringLiteral("Cadastro de Cidade"));
    SPI.setProcedureName(QStringLiteral("SPItbgCidade2"));
    SPU.setProcedureName(QStringLiteral("SPUtbgCidade2"));
    SPD.setProcedureName(QStringLiteral("SPDtbgCidade"));
    // C and E are the aliases that MontaQry gives to the city and state tables.
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("C.nmCidade"));
    Localiza.Adiciona(QStringLiteral("Estado"), QStringLiteral("E.nmEstado"));
    setTag(102012000);
    setTagInclui(102012001);
    setTagAltera(102012002);
    setTagExclui(102012005);

    auto* form = new QFormLayout(tbsDados);
    EdtNmCidade = NovoEdit(tbsDados, "EdtNmCidade", QStringLiteral("Cidade"));
    form->addRow(QStringLiteral("Cidade"), EdtNmCidade);
    bedtEstado = new TButtonedEdit(tbsDados);
    bedtEstado->setNome(QStringLiteral("bedtEstado"));
    bedtEstado->setToolTip(QStringLiteral("Estado"));
    form->addRow(QStringLiteral("Estado"), bedtEstado);
    edtSgEstado = NovoEditLeitura(tbsDados, "edtSgEstado", QStringLiteral("UF"), 2);
    form->addRow(QStringLiteral("UF"), edtSgEstado);
    lblAviso = NovoAviso(tbsDados,
                         QStringLiteral("(Ao alterar a cidade não é permitido mudar de estado)"));
    form->addRow(lblAviso);

    Liga(bedtEstado, &TButtonedEdit::RightButtonClick, [this] { bedtEstadoRightButtonClick(); });
    resize(560, 420);
}

// The list comes in key order, not by name. The inner join drops a city whose state row is
// missing, and the state name and abbreviation come along so that SetFields needs no second query.
void TfrmCadCidade::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT C.idCidade, C.nmCidade, C.idEstado, E.nmEstado, E.sgEstado "
                              "FROM tbgCidade C INNER JOIN tbgEstado E ON E.idEstado = C.idEstado"),
               QStringLiteral("C.idCidade"), QStringLiteral("C.idCidade"), PreencherCampos);
}

void TfrmCadCidade::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmCidade"), QStringLiteral("Cidade"), 250, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmEstado"), QStringLiteral("Estado"), 200, taLeftJustify,
                           dbg, 0);
}

// The direction must be set before the procedure runs, because SetKey takes the new key from this
// parameter.
void TfrmCadCidade::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idCidade")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@nmCidade")).Value = TGeral::RetornaNulo(EdtNmCidade->text());
    SPI.ParamByName(QStringLiteral("@idEstado")).Value = TGeral::RetornaNulo(idEstado);
}

void TfrmCadCidade::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idCidade")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmCidade")).Value = TGeral::RetornaNulo(EdtNmCidade->text());
    SPU.ParamByName(QStringLiteral("@idEstado")).Value = TGeral::RetornaNulo(idEstado);
}

void TfrmCadCidade::SetDelete() { SPD.ParamByName(QStringLiteral("@idCidade")).Value = ChaveID; }

// The conversion gives 0 when the procedure returned null in the output parameter.
void TfrmCadCidade::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idCidade")).Value.toInt();
}

// The key and both state texts come from the same row, which keeps what is shown equal to what
// SetUpdate would send.
void TfrmCadCidade::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idCidade")).AsInteger();
    EdtNmCidade->setText(QRY->FieldByName(QStringLiteral("nmCidade")).AsString().trimmed());
    idEstado = QRY->FieldByName(QStringLiteral("idEstado")).AsInteger();
    bedtEstado->setText(QRY->FieldByName(QStringLiteral("nmEstado")).AsString().trimmed());
    edtSgEstado->setText(QRY->FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
}

void TfrmCadCidade::Foco() {
    EdtNmCidade->setFocus();
    EdtNmCidade->selectAll();
}

// The base runs first, then the notice is shown for a change and hidden for anything else.
void TfrmCadCidade::tbsDadosShow() {
    TfrmCad_SP::tbsDadosShow();
    lblAviso->setVisible(Op == TOperacao::u);
    // What is saved is what is shown: a new city goes to the state held last.
    if (Op == TOperacao::i && idEstado > 0) MontaEstado(idEstado);
}

void TfrmCadCidade::tbtCancelaClick() {
    TfrmCad_SP::tbtCancelaClick();
    lblAviso->hide();
}

// The notice goes away only if Op is b after the base has tried to save; in any other state it
// remains as it was.
void TfrmCadCidade::tbtGravaClick() {
    TfrmCad_SP::tbtGravaClick();
    if (Op == TOperacao::b) lblAviso->hide();
}

// The picker lives only for this call. When it returns 0, the current state stays.
void TfrmCadCidade::bedtEstadoRightButtonClick() {
    TfrmCadEstado f;
    if (const int id = SelecionaNoCadastro(*this, f)) MontaEstado(id);
}

// Reads the state afresh by its key. An id that is not in the table returns before the first
// assignment, so the key never parts from the name and UF on screen.
void TfrmCadCidade::MontaEstado(int id) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT idEstado, nmEstado, sgEstado FROM tbgEstado WHERE idEstado = :id"));
    q.ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return;
    idEstado = id;
    bedtEstado->setText(q.FieldByName(QStringLiteral("nmEstado")).AsString().trimmed());
    edtSgEstado->setText(q.FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
}
