#include "ufrmCadClassificacao.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmCadClassificacao::TfrmCadClassificacao(DefinicaoClassificacao def, QWidget* parent)
    : TfrmCad_SP(parent), m_def(std::move(def)) {
    setObjectName(m_def.objectName);
    setWindowTitle(m_def.titulo);
    SPI.setProcedureName(m_def.spInsere);
    SPU.setProcedureName(m_def.spAltera);
    SPD.setProcedureName(m_def.spExclui);
    Localiza.Adiciona(m_def.localiza, QStringLiteral("X.") + m_def.nome);

    auto* layout = new QVBoxLayout(tbsDados);
    painelCampos = new QWidget(tbsDados);
    auto* grade = new QGridLayout(painelCampos);
    grade->setContentsMargins(0, 0, 0, 0);
    lblNome = new QLabel(m_def.rotulo, painelCampos);
    edtNome = new QLineEdit(painelCampos);
    edtNome->setObjectName(m_def.edtNome);
    edtNome->setMaxLength(m_def.tamanhoNome);
    edtNome->setToolTip(m_def.rotulo);
    lblNome->setBuddy(edtNome);
    grade->addWidget(lblNome, 0, 0);
    grade->addWidget(edtNome, 1, 0);
    layout->addWidget(painelCampos);
    layout->addStretch(1);
    resize(520, 380);
}

void TfrmCadClassificacao::MontaQry(bool PreencherCampos) {
    QString select = QStringLiteral("SELECT X.%1, X.%2").arg(m_def.chave, m_def.nome);
    if (m_def.colunaComoAlias)
        select += QStringLiteral(", X.%1 AS %2").arg(m_def.nome, m_def.colunaTitulo);
    select += ColunasExtras() + QStringLiteral(" FROM %1 X").arg(m_def.tabela);
    MontaLista(select, QStringLiteral("X.") + m_def.chave, QStringLiteral("X.") + m_def.nome,
               PreencherCampos);
}

void TfrmCadClassificacao::SetVisible() {
    dbg->clearColumns();
    const QString campo = m_def.colunaComoAlias ? m_def.colunaTitulo : m_def.nome;
    TGeral::AdicionaColuna(campo, m_def.colunaTitulo, m_def.colunaLargura, taLeftJustify, dbg, 0);
}

void TfrmCadClassificacao::parametros(db::StoredProc& sp) {
    sp.ParamByName(QLatin1Char('@') + m_def.nome).Value = edtNome->text();
    ParametrosExtras(sp);
}

void TfrmCadClassificacao::SetInsert() { parametros(SPI); }

void TfrmCadClassificacao::SetUpdate() {
    SPU.ParamByName(QLatin1Char('@') + m_def.chave).Value = ChaveID;
    parametros(SPU);
}

void TfrmCadClassificacao::SetDelete() {
    SPD.ParamByName(QLatin1Char('@') + m_def.chave).Value = ChaveID;
}

void TfrmCadClassificacao::SetKey() {
    ChaveID = SPI.ParamByName(QLatin1Char('@') + m_def.chave).Value.toInt();
}

void TfrmCadClassificacao::SetFields() {
    ChaveID = QRY->FieldByName(m_def.chave).AsInteger();
    edtNome->setText(QRY->FieldByName(m_def.nome).AsString());
    CamposExtras();
}

void TfrmCadClassificacao::Foco() {
    edtNome->setFocus();
    edtNome->selectAll();
}

void TfrmCadClassificacao::tbtGravaClick() {
    // The check trims; the name goes to the procedure as typed.
    if (!m_def.nomeObrigatorio.isEmpty() && edtNome->text().trimmed().isEmpty()) {
        Local->MSG_OK(m_def.nomeObrigatorio);
        edtNome->setFocus();
        return;
    }
    TfrmCad_SP::tbtGravaClick();
}
