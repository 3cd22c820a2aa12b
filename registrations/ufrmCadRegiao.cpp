/*
 * Keeps the register of regions, whose only editable field is the name. MontaQry builds the list,
 * SetFields takes the key and name from the current row, and SetInsert, SetUpdate and SetDelete
 * fill the parameters of their procedures. ChaveID links these steps: it comes from the row or,
 * after an insert, from SetKey, and it tells the update and the delete which region to act on.
 */
#include "ufrmCadRegiao.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmCadRegiao::TfrmCadRegiao(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadRegiao"));
    setWindowTitle(QStringLiteral("Cadastro de Regionais"));
    SPI.setProcedureName(QStringLiteral("SPItbgRegiao"));
    SPU.setProcedureName(QStringLiteral("SPUtbgRegiao"));
    SPD.setProcedureName(QStringLiteral("SPDtbgRegiao"));
    // The first 30 regions outside a search.
    LinhasLista = 30;
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("R.nmRegiao"));

    auto* form = new QFormLayout(tbsDados);
    EdtNmRegional = new QLineEdit(tbsDados);
    EdtNmRegional->setObjectName(QStringLiteral("EdtNmRegional"));
    EdtNmRegional->setMaxLength(100);
    EdtNmRegional->setToolTip(QStringLiteral("Nome da Região"));
    form->addRow(QStringLiteral("Nome da Região"), EdtNmRegional);
    resize(480, 380);
}

void TfrmCadRegiao::MontaQry(bool PreencherCampos) {
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    QRY->SQL.Add(QStringLiteral("SELECT R.idRegiao, R.nmRegiao FROM tbgRegiao R"));
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    // A filter by key comes before a search, so reloading one region ignores the search text.
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND R.idRegiao = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        const QString c = CondicaoLocaliza();
        // With no condition to apply, no line is added and the search lists regions without a name
        // filter.
        if (!c.isEmpty()) QRY->SQL.Add(c);
    }
    QRY->SQL.Add(QStringLiteral("ORDER BY R.nmRegiao") + LimiteLista());
}

void TfrmCadRegiao::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmRegiao"), QStringLiteral("Região"), 300, taLeftJustify,
                           dbg, 0);
}

void TfrmCadRegiao::SetInsert() {
    // The procedure returns the new region's key here, so the direction must be set before it
    // runs.
    SPI.ParamByName(QStringLiteral("@idRegiao")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@nmRegiao")).Value = EdtNmRegional->text();
}

void TfrmCadRegiao::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idRegiao")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmRegiao")).Value = EdtNmRegional->text();
}

void TfrmCadRegiao::SetDelete() { SPD.ParamByName(QStringLiteral("@idRegiao")).Value = ChaveID; }

void TfrmCadRegiao::SetKey() {
    // Has a value only after SPI has run; from then on the form points at the region just
    // inserted.
    ChaveID = SPI.ParamByName(QStringLiteral("@idRegiao")).Value.toInt();
}

void TfrmCadRegiao::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idRegiao")).AsInteger();
    EdtNmRegional->setText(QRY->FieldByName(QStringLiteral("nmRegiao")).AsString());
}

void TfrmCadRegiao::Foco() {
    EdtNmRegional->setFocus();
    EdtNmRegional->selectAll();
}
