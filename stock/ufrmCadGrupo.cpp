#include "ufrmCadGrupo.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QGridLayout>

TfrmCadGrupo::TfrmCadGrupo(QWidget* parent)
    : TfrmCadClassificacao({.objectName = QStringLiteral("frmCadGrupo"),
                            .titulo = QStringLiteral("Cadastro de Grupo"),
                            .tabela = QStringLiteral("tbgGrupo"),
                            .chave = QStringLiteral("idGrupo"),
                            .nome = QStringLiteral("nmGrupo"),
                            .tamanhoNome = 50,
                            .edtNome = QStringLiteral("edtNmGrupo"),
                            .rotulo = QStringLiteral("Grupo"),
                            .spInsere = QStringLiteral("SPItbgGrupo2"),
                            .spAltera = QStringLiteral("SPUtbgGrupo2"),
                            .spExclui = QStringLiteral("SPDtbgGrupo"),
                            .localiza = QStringLiteral("Grupo"),
                            .colunaTitulo = QStringLiteral("Grupo"),
                            .colunaLargura = 350},
                           parent),
      edtNmGrupo(edtNome) {
    auto* grade = static_cast<QGridLayout*>(painelCampos->layout());
    chkValorTabela = NovaCaixa(painelCampos, "chkValorTabela",
                               QStringLiteral("Vendas Somente Com o Valor de Tabela"));
    chkSolicitaOS = NovaCaixa(painelCampos, "chkSolicitaOS", QStringLiteral("Solicita OS"));
    chkPar = NovaCaixa(painelCampos, "chkPar", QStringLiteral("Venda Par"));
    chkReceituario = NovaCaixa(painelCampos, "chkReceituario", QStringLiteral("Receituário"));
    grade->addWidget(chkValorTabela, 2, 0);
    grade->addWidget(chkSolicitaOS, 3, 0);
    grade->addWidget(chkPar, 4, 0);
    grade->addWidget(chkReceituario, 5, 0);
}

QString TfrmCadGrupo::ColunasExtras() const {
    return QStringLiteral(", X.flValorTabela, X.flSolicitaOS, X.flReceituario, X.flVendaPar, "
                          "CASE WHEN X.flValorTabela = 1 THEN 'SIM' ELSE 'NÃO' END AS Limite");
}

void TfrmCadGrupo::SetVisible() {
    TfrmCadClassificacao::SetVisible();
    TGeral::AdicionaColuna(QStringLiteral("Limite"), QStringLiteral("Limita Valor"), 250,
                           taLeftJustify, dbg, 0);
}

void TfrmCadGrupo::ParametrosExtras(db::StoredProc& sp) {
    sp.ParamByName(QStringLiteral("@flValorTabela")).Value = chkValorTabela->isChecked();
    sp.ParamByName(QStringLiteral("@flSolicitaOS")).Value = chkSolicitaOS->isChecked();
    sp.ParamByName(QStringLiteral("@flReceituario")).Value = chkReceituario->isChecked();
    sp.ParamByName(QStringLiteral("@flVendaPar")).Value = chkPar->isChecked();
}

void TfrmCadGrupo::CamposExtras() {
    chkValorTabela->setChecked(QRY->FieldByName(QStringLiteral("flValorTabela")).AsBoolean());
    chkSolicitaOS->setChecked(QRY->FieldByName(QStringLiteral("flSolicitaOS")).AsBoolean());
    chkReceituario->setChecked(QRY->FieldByName(QStringLiteral("flReceituario")).AsBoolean());
    chkPar->setChecked(QRY->FieldByName(QStringLiteral("flVendaPar")).AsBoolean());
}
