/*
 * Registers districts, each belonging to a city, on top of the base form TfrmCad_SP. MontaQry
 * builds the list, SetFields copies the current row to the edits, and SetInsert, SetUpdate and
 * SetDelete fill the procedure parameters. The city edit shows only a name, so the key that gets
 * saved lives in idCidade; SetFields and MontaCidade change the key and the text together. The
 * same idCidade also filters the list, so whatever sets it narrows the next query.
 */
#include "ufrmCadBairro.h"
#include "core/CamposCadastro.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/TButtonedEdit.h"
#include "ufrmCadCidade.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmCadBairro::TfrmCadBairro(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadBairro"));
    setWindowTitle(QStringLiteral("Cadastro de Bairro"));
    SPI.setProcedureName(QStringLiteral("SPItbgBairro"));
    SPU.setProcedureName(QStringLiteral("SPUtbgBairro"));
    SPD.setProcedureName(QStringLiteral("SPDtbgBairro"));
    // B and C are the table aliases of the SELECT in MontaQry; the search columns must follow any
    // change of alias there.
    Localiza.Adiciona(QStringLiteral("Bairro"), QStringLiteral("B.nmBairro"));
    Localiza.Adiciona(QStringLiteral("Cidade"), QStringLiteral("C.nmCidade"));
    // Every address that points to a district changes with it.
    setTag(cdCadastroBairro);
    setTagInclui(cdIncluiBairro);
    setTagAltera(cdAlteraBairro);
    setTagExclui(cdExcluiBairro);

    auto* form = new QFormLayout(tbsDados);
    EdtNmBairro = NovoEdit(tbsDados, "EdtNmBairro", QStringLiteral("Bairro"), 100);
    form->addRow(QStringLiteral("Bairro"), EdtNmBairro);
    bedtCidade = new TButtonedEdit(tbsDados);
    bedtCidade->setNome(QStringLiteral("bedtCidade"));
    bedtCidade->setToolTip(QStringLiteral("Cidade"));
    form->addRow(QStringLiteral("Cidade"), bedtCidade);
    edtNmEstado = NovoEditLeitura(tbsDados, "edtNmEstado", QStringLiteral("Estado"));
    form->addRow(QStringLiteral("Estado"), edtNmEstado);
    edtSgEstado = NovoEditLeitura(tbsDados, "edtSgEstado", QStringLiteral("UF"), 2);
    form->addRow(QStringLiteral("UF"), edtSgEstado);
    lblAviso = NovoAviso(tbsDados,
                         QStringLiteral("(Ao alterar o bairro não é permitido mudar de cidade)"));
    form->addRow(lblAviso);

    Liga(bedtCidade, &TButtonedEdit::RightButtonClick, [this] { bedtCidadeRightButtonClick(); });
    resize(600, 420);
}

// The inner joins leave out a district whose city or state row is missing. SetFields reads its
// columns by name from this SELECT, so the ones it uses must stay. With idCidade at 0 no condition
// is added and the districts of every city are listed.
void TfrmCadBairro::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT B.idBairro, B.nmBairro, B.idCidade, C.nmCidade, E.idEstado, "
                              "E.nmEstado, E.sgEstado "
                              "FROM tbgBairro B "
                              "INNER JOIN tbgCidade C ON C.idCidade = B.idCidade "
                              "INNER JOIN tbgEstado E ON E.idEstado = C.idEstado"),
               QStringLiteral("B.idBairro"), QStringLiteral("B.nmBairro, C.nmCidade"),
               PreencherCampos,
               idCidade != 0 ? QStringLiteral("B.idCidade = :idCidade") : QString());
    // The parameter belongs to the condition passed above, so both tests of idCidade must agree.
    // It is bound after MontaLista because the query text has to be there first.
    if (idCidade != 0) QRY->ParamByName(QStringLiteral("idCidade")).Value = idCidade;
}

void TfrmCadBairro::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmBairro"), QStringLiteral("Bairro"), 250, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmCidade"), QStringLiteral("Cidade"), 200, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("sgEstado"), QStringLiteral("SG"), 40, taCenter, dbg, 0);
}

// The new key comes back through the output parameter, which SetKey reads once the procedure has
// run.
void TfrmCadBairro::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idBairro")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@idCidade")).Value = TGeral::RetornaNulo(idCidade);
    SPI.ParamByName(QStringLiteral("@nmBairro")).Value = TGeral::RetornaNulo(EdtNmBairro->text());
}

void TfrmCadBairro::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idBairro")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@idCidade")).Value = TGeral::RetornaNulo(idCidade);
    SPU.ParamByName(QStringLiteral("@nmBairro")).Value = TGeral::RetornaNulo(EdtNmBairro->text());
}

void TfrmCadBairro::SetDelete() { SPD.ParamByName(QStringLiteral("@idBairro")).Value = ChaveID; }

void TfrmCadBairro::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idBairro")).Value.toInt();
}

// Moving to a row also replaces idCidade, so a later insertion starts in the city of the district
// shown last.
void TfrmCadBairro::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idBairro")).AsInteger();
    EdtNmBairro->setText(QRY->FieldByName(QStringLiteral("nmBairro")).AsString().trimmed());
    idCidade = QRY->FieldByName(QStringLiteral("idCidade")).AsInteger();
    bedtCidade->setText(QRY->FieldByName(QStringLiteral("nmCidade")).AsString().trimmed());
    edtNmEstado->setText(QRY->FieldByName(QStringLiteral("nmEstado")).AsString().trimmed());
    edtSgEstado->setText(QRY->FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
}

void TfrmCadBairro::Foco() {
    EdtNmBairro->setFocus();
    EdtNmBairro->selectAll();
}

// The notice is for changes only. On insertion with idCidade at 7, for example, the pick button is
// disabled and MontaCidade(7) fills in the name, state and UF; with 0 the button is enabled and
// the user picks the city.
void TfrmCadBairro::tbsDadosShow() {
    TfrmCad_SP::tbsDadosShow();
    lblAviso->setVisible(Op == TOperacao::u);
    if (Op == TOperacao::i) {
        // A district held from the caller or from the last one shown keeps
        // new districts in its city.
        bedtCidade->RightButton->setEnabled(idCidade == 0);
        if (idCidade != 0) MontaCidade(idCidade);
    } else {
        bedtCidade->RightButton->setEnabled(true);
    }
}

void TfrmCadBairro::tbtCancelaClick() {
    TfrmCad_SP::tbtCancelaClick();
    lblAviso->hide();
}

// Op is tested after the base has run, since saving may change it; if it is not b by then, the
// notice stays.
void TfrmCadBairro::tbtGravaClick() {
    TfrmCad_SP::tbtGravaClick();
    if (Op == TOperacao::b) lblAviso->hide();
}

// A result of 0 means that nothing was picked, and the city held so far is kept.
void TfrmCadBairro::bedtCidadeRightButtonClick() {
    TfrmCadCidade f;
    if (const int id = SelecionaNoCadastro(*this, f)) MontaCidade(id);
}

// The key is stored only after the row is found, so an unknown id leaves both idCidade and the
// edits as they were.
void TfrmCadBairro::MontaCidade(int id) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT C.idCidade, C.nmCidade, E.nmEstado, E.sgEstado FROM tbgCidade C "
            "INNER JOIN tbgEstado E ON E.idEstado = C.idEstado WHERE C.idCidade = :id"));
    q.ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return;
    idCidade = id;
    bedtCidade->setText(q.FieldByName(QStringLiteral("nmCidade")).AsString().trimmed());
    edtNmEstado->setText(q.FieldByName(QStringLiteral("nmEstado")).AsString().trimmed());
    edtSgEstado->setText(q.FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
}
