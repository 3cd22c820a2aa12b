#include "ufrmCadOperacao.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/Seguranca.h"
#include "platform/ui/DBGrid.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>

TfrmCadOperacao::TfrmCadOperacao(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadOperacao"));
    setWindowTitle(QStringLiteral("Cadastro de Operações"));
    SPI.setProcedureName(QStringLiteral("SPIsegOperacaO"));
    SPU.setProcedureName(QStringLiteral("SPUsegOperacao"));
    SPD.setProcedureName(QStringLiteral("SPDsegOperacao"));
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("O.nmOperacao"));
    Localiza.Adiciona(QStringLiteral("Descrição"), QStringLiteral("O.dsOperacao"));
    Localiza.Adiciona(QStringLiteral("Código"), [](const db::Dialect& d, const QString& p) {
        return d.startsWith(d.castText(QStringLiteral("O.cdOperacao")), p);
    });

    auto* form = new QFormLayout(tbsDados);
    edtCdOperacao = new QLineEdit(tbsDados);
    edtCdOperacao->setObjectName(QStringLiteral("edtCdOperacao"));
    edtCdOperacao->setReadOnly(true);
    edtCdOperacao->setToolTip(QStringLiteral("Código"));
    form->addRow(QStringLiteral("Código"), edtCdOperacao);
    edtNmOperacao = new QLineEdit(tbsDados);
    edtNmOperacao->setObjectName(QStringLiteral("edtNmOperacao"));
    edtNmOperacao->setMaxLength(100);
    edtNmOperacao->setToolTip(QStringLiteral("Nome"));
    form->addRow(QStringLiteral("Nome"), edtNmOperacao);
    edtDsOperacao = new QLineEdit(tbsDados);
    edtDsOperacao->setObjectName(QStringLiteral("edtDsOperacao"));
    edtDsOperacao->setMaxLength(200);
    edtDsOperacao->setToolTip(QStringLiteral("Descrição"));
    form->addRow(QStringLiteral("Descrição"), edtDsOperacao);
    resize(660, 420);
}

void TfrmCadOperacao::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT O.idOperacao, O.cdOperacao, O.nmOperacao, O.dsOperacao FROM "
                              "segOperacao O"),
               QStringLiteral("O.idOperacao"), QStringLiteral("O.nmOperacao"), PreencherCampos);
}

void TfrmCadOperacao::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdOperacao"), QStringLiteral("Código"), 70});
    dbg->addColumn({QStringLiteral("nmOperacao"), QStringLiteral("Nome"), 350});
    dbg->addColumn({QStringLiteral("dsOperacao"), QStringLiteral("Descrição"), 200});
}

void TfrmCadOperacao::tbtIncluiClick() {
    TfrmCad_SP::tbtIncluiClick();
    if (Op != TOperacao::i) return;
    // Drawn now: an insert that is cancelled leaves a gap in the codes.
    const QString sql = QStringLiteral("SELECT ") +
                        DM->ADOConnection1->dialect().nextValue(QStringLiteral("SQ_cdOperacao")) +
                        QStringLiteral(" AS cdOperacao");
    edtCdOperacao->setText(Local->Volte(sql, QStringLiteral("cdOperacao")).toString());
}

void TfrmCadOperacao::SetInsert() {
    SPI.ParamByName(QStringLiteral("@cdOperacao")).Value = edtCdOperacao->text().trimmed();
    SPI.ParamByName(QStringLiteral("@nmOperacao")).Value = edtNmOperacao->text().trimmed();
    SPI.ParamByName(QStringLiteral("@dsOperacao")).Value = edtDsOperacao->text().trimmed();
}

void TfrmCadOperacao::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idOperacao")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@nmOperacao")).Value = edtNmOperacao->text().trimmed();
    SPU.ParamByName(QStringLiteral("@dsOperacao")).Value = edtDsOperacao->text().trimmed();
}

void TfrmCadOperacao::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idOperacao")).Value = ChaveID;
}

void TfrmCadOperacao::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idOperacao")).Value.toInt();
}

void TfrmCadOperacao::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idOperacao")).AsInteger();
    edtCdOperacao->setText(QRY->FieldByName(QStringLiteral("cdOperacao")).AsString().trimmed());
    edtNmOperacao->setText(QRY->FieldByName(QStringLiteral("nmOperacao")).AsString().trimmed());
    edtDsOperacao->setText(QRY->FieldByName(QStringLiteral("dsOperacao")).AsString().trimmed());
}

void TfrmCadOperacao::Foco() {
    edtNmOperacao->setFocus();
    edtNmOperacao->selectAll();
}

void TfrmCadOperacao::FormClose(QCloseEvent* e) {
    TfrmCad_SP::FormClose(e);
    if (e->isAccepted()) Seguranca::AtualizaPermissoes();
}
