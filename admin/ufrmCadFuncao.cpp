#include "ufrmCadFuncao.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

TfrmCadFuncao::TfrmCadFuncao(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadFuncao"));
    setWindowTitle(QStringLiteral("Cadastro de Função"));
    SPI.setProcedureName(QStringLiteral("SPItbgFuncao"));
    SPU.setProcedureName(QStringLiteral("SPUtbgFuncao"));
    SPD.setProcedureName(QStringLiteral("SPDtbgFuncao"));
    Localiza.Adiciona(QStringLiteral("Função"), QStringLiteral("F.nmFuncao"));

    auto* form = new QFormLayout(tbsDados);
    edtFuncao = new QLineEdit(tbsDados);
    edtFuncao->setObjectName(QStringLiteral("edtFuncao"));
    edtFuncao->setMaxLength(100);
    edtFuncao->setToolTip(QStringLiteral("Funcao"));
    // Upper case as typed.
    connect(edtFuncao, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtFuncao->cursorPosition();
        edtFuncao->setText(t.toUpper());
        edtFuncao->setCursorPosition(pos);
    });
    form->addRow(QStringLiteral("Funcao"), edtFuncao);
    mmoDescricao = new QPlainTextEdit(tbsDados);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->setToolTip(QStringLiteral("Descrição"));
    form->addRow(QStringLiteral("Descrição"), mmoDescricao);
    rgTipoComissao = new QGroupBox(QStringLiteral("Tipo de Comissionamento"), tbsDados);
    rgTipoComissao->setObjectName(QStringLiteral("rgTipoComissao"));
    rgTipoComissao->setToolTip(QStringLiteral("Tipo de Comissionamento"));
    auto* itens = new QGridLayout(rgTipoComissao);
    rgTipoComissaoItens = new QButtonGroup(rgTipoComissao);
    const QStringList tipos{QStringLiteral("Por Venda"), QStringLiteral("Por Loja")};
    for (int i = 0; i < tipos.size(); ++i) {
        auto* r = new QRadioButton(tipos[i], rgTipoComissao);
        itens->addWidget(r, 0, i);
        rgTipoComissaoItens->addButton(r, i);
    }
    rgTipoComissaoItens->button(0)->setChecked(true);
    form->addRow(rgTipoComissao);
    resize(560, 420);
}

void TfrmCadFuncao::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT F.idFuncao, F.nmFuncao, F.dsFuncao, F.flComissaoLoja, "
                              "CASE WHEN F.flComissaoLoja = 1 THEN 'Por Loja' ELSE 'Por Venda' END "
                              "AS TipoComissao "
                              "FROM tbgFuncao F"),
               QStringLiteral("F.idFuncao"), QStringLiteral("F.nmFuncao"), PreencherCampos);
}

void TfrmCadFuncao::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nmFuncao"), QStringLiteral("Função"), 200});
    dbg->addColumn({QStringLiteral("TipoComissao"), QStringLiteral("Tipo Comissão"), 150});
}

// The fields the insert and the update procedures share.
static void parametrosFuncao(db::StoredProc& sp, const TfrmCadFuncao& f) {
    sp.ParamByName(QStringLiteral("@nmFuncao")).Value = f.edtFuncao->text();
    const QString ds = f.mmoDescricao->toPlainText().trimmed();
    sp.ParamByName(QStringLiteral("@dsFuncao")).Value = ds.isEmpty() ? QVariant() : QVariant(ds);
    sp.ParamByName(QStringLiteral("@flComissaoLoja")).Value =
            f.rgTipoComissaoItens->checkedId() == 1;
}

void TfrmCadFuncao::SetInsert() { parametrosFuncao(SPI, *this); }

void TfrmCadFuncao::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idFuncao")).Value = ChaveID;
    parametrosFuncao(SPU, *this);
}

void TfrmCadFuncao::SetDelete() { SPD.ParamByName(QStringLiteral("@idFuncao")).Value = ChaveID; }

void TfrmCadFuncao::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idFuncao")).Value.toInt();
}

void TfrmCadFuncao::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idFuncao")).AsInteger();
    edtFuncao->setText(QRY->FieldByName(QStringLiteral("nmFuncao")).AsString().trimmed());
    mmoDescricao->setPlainText(QRY->FieldByName(QStringLiteral("dsFuncao")).AsString().trimmed());
    rgTipoComissaoItens
            ->button(QRY->FieldByName(QStringLiteral("flComissaoLoja")).AsBoolean() ? 1 : 0)
            ->setChecked(true);
}

void TfrmCadFuncao::Foco() {
    edtFuncao->setFocus();
    edtFuncao->selectAll();
}
