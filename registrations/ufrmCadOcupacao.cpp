/*
 * Maintains the list of occupations, a key and a description, through the TfrmCad_SP base.
 * MontaQry prepares the list, SetFields copies a row into the edit and ChaveID, and the Set
 * methods for insert, update and delete fill the matching procedure. After an insert, SetKey takes
 * the new key from the procedure's output.
 */
#include "ufrmCadOcupacao.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmCadOcupacao::TfrmCadOcupacao(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadOcupacao"));
    setWindowTitle(QStringLiteral("Cadastro de Ocupações"));
    SPI.setProcedureName(QStringLiteral("SPItbgProfissao"));
    SPU.setProcedureName(QStringLiteral("SPUtbgProfissao"));
    SPD.setProcedureName(QStringLiteral("SPDtbgProfissao"));
    // The prefix P is the alias given to tbgProfissao in MontaQry.
    Localiza.Adiciona(QStringLiteral("Ocupação"), QStringLiteral("P.dsProfissao"));

    auto* form = new QFormLayout(tbsDados);
    edtOcupacao = NovoEdit(tbsDados, "edtOcupacao", QStringLiteral("Ocupação"), 100);
    MaiusculasAoDigitar(edtOcupacao);
    form->addRow(QStringLiteral("Ocupação"), edtOcupacao);
    resize(480, 400);
}

void TfrmCadOcupacao::MontaQry(bool PreencherCampos) {
    // Every occupation is listed: the list is short and the person form picks from all of them.
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // The always-true condition lets either filter below be appended with AND, and leaves a valid
    // query when neither applies.
    QRY->SQL.Add(QStringLiteral("SELECT P.* FROM tbgProfissao P WHERE 1 = 1"));
    // The key filter takes precedence: the search condition is added only when the key is not
    // used.
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND P.idProfissao = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        QRY->SQL.Add(CondicaoLocaliza());
    }
    // Must be added last, after whichever condition was appended; the key settles the order of
    // equal descriptions.
    QRY->SQL.Add(QStringLiteral("ORDER BY P.dsProfissao, P.idProfissao"));
}

void TfrmCadOcupacao::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("dsProfissao"), QStringLiteral("Ocupação"), 250,
                           taLeftJustify, dbg, 0);
}

// The key is output only, so no value is set for it; the procedure supplies it and SetKey reads
// it.
void TfrmCadOcupacao::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idProfissao")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@dsProfissao")).Value = edtOcupacao->text().trimmed();
}

void TfrmCadOcupacao::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idProfissao")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@dsProfissao")).Value = edtOcupacao->text().trimmed();
}

void TfrmCadOcupacao::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idProfissao")).Value = ChaveID;
}

void TfrmCadOcupacao::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idProfissao")).Value.toInt();
}

// Keeps the row's key in ChaveID, which SetUpdate and SetDelete send. The description is trimmed
// here as well as on saving, so stored padding does not reach the edit.
void TfrmCadOcupacao::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idProfissao")).AsInteger();
    edtOcupacao->setText(QRY->FieldByName(QStringLiteral("dsProfissao")).AsString().trimmed());
}

void TfrmCadOcupacao::Foco() {
    edtOcupacao->setFocus();
    edtOcupacao->selectAll();
}
