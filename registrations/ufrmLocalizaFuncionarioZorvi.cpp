#include "ufrmLocalizaFuncionarioZorvi.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

TfrmLocalizaFuncionarioZorvi::TfrmLocalizaFuncionarioZorvi(QWidget* parent) : TfrmLocaliza(parent) {
    setObjectName(QStringLiteral("frmLocalizaFuncionarioZorvi"));
    setWindowTitle(QStringLiteral("Localizar Funcionário"));
    Localiza.Adiciona(QStringLiteral("NOME"), QStringLiteral("nmFuncionario"));
    // The CPF is matched whole, as typed ("%" and "_" are themselves).
    Localiza.Adiciona(QStringLiteral("CPF"), [](const db::Dialect& d, const QString& p) {
        return d.likeAsTyped(QStringLiteral("cpf"), p);
    });
    resize(680, 440);
}

void TfrmLocalizaFuncionarioZorvi::MontaQry() {
    QRY->Close();
    QRY->setConnection(DM->Corporativo());
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    QRY->SQL.Add(QStringLiteral(
            "SELECT idFuncionario, idUsuario, nmFuncionario, idCarreira, nmUsual, idCargoNivel, "
            "formatarCPF(cpf) AS CPF FROM dbFolha.vwCarreiraAtiva WHERE 1 = 1"));
    QRY->SQL.Add(CondicaoLocaliza());
    QRY->SQL.Add(QStringLiteral("ORDER BY nmFuncionario, idFuncionario"));
}

void TfrmLocalizaFuncionarioZorvi::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmFuncionario"), QStringLiteral("Funcionário"), 250,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmUsual"), QStringLiteral("Cargo"), 250, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("CPF"), QStringLiteral("CPF"), 100, taLeftJustify, dbg,
                           0);
}

void TfrmLocalizaFuncionarioZorvi::SetFields() {
    if (QRY->Active() && !QRY->IsEmpty())
        ChaveID = QRY->FieldByName(QStringLiteral("idFuncionario")).AsInteger();
}
