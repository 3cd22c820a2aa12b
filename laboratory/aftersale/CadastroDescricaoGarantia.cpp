#include "CadastroDescricaoGarantia.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"

#include <QGridLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TfrmCadDescricaoGarantia::TfrmCadDescricaoGarantia(const Tabela& tabela, QWidget* parent)
    : TfrmCad_SP(parent), m_tabela(tabela) {
    SPI.setProcedureName(u"SPI"_s + tabela.procedimentos);
    SPU.setProcedureName(u"SPU"_s + tabela.procedimentos);
    SPD.setProcedureName(u"SPD"_s + tabela.procedimentos);
    Localiza.Adiciona(u"Descrição"_s, tabela.descricao);
    auto* g = new QGridLayout(tbsDados);
    EdtDescricao = NovoEdit(tbsDados, "EdtDescricao", u"Descrição"_s, 150);
    MaiusculasAoDigitar(EdtDescricao);
    Celula(g, 0, 0, u"Descrição"_s, EdtDescricao);
    g->setRowStretch(2, 1);
    resize(480, 380);
}

void TfrmCadDescricaoGarantia::MontaQry(bool PreencherCampos) {
    // Table and column names are the program's own.
    MontaLista(u"SELECT %1, %2 FROM %3 "_s.arg(m_tabela.chave, m_tabela.descricao, m_tabela.nome),
               m_tabela.chave, m_tabela.descricao, PreencherCampos);
}

void TfrmCadDescricaoGarantia::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(m_tabela.descricao, u"Descrição"_s, 300, taLeftJustify, dbg, 0);
}

void TfrmCadDescricaoGarantia::SetInsert() {
    SPI.ParamByName(parametro(m_tabela.chave)).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(parametro(m_tabela.descricao)).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(parametro(m_tabela.descricao)).Value = EdtDescricao->text().trimmed();
}

void TfrmCadDescricaoGarantia::SetUpdate() {
    SPU.ParamByName(parametro(m_tabela.chave)).Value = ChaveID;
    SPU.ParamByName(parametro(m_tabela.descricao)).Value = EdtDescricao->text().trimmed();
}

void TfrmCadDescricaoGarantia::SetDelete() {
    SPD.ParamByName(parametro(m_tabela.chave)).Value = ChaveID;
}

void TfrmCadDescricaoGarantia::SetKey() {
    ChaveID = SPI.ParamByName(parametro(m_tabela.chave)).Value.toInt();
    EdtDescricao->setText(SPI.ParamByName(parametro(m_tabela.descricao)).Value.toString());
}

void TfrmCadDescricaoGarantia::SetFields() {
    ChaveID = QRY->FieldByName(m_tabela.chave).AsInteger();
    EdtDescricao->setText(QRY->FieldByName(m_tabela.descricao).AsString().trimmed());
}

void TfrmCadDescricaoGarantia::Foco() {
    EdtDescricao->setFocus();
    EdtDescricao->selectAll();
}
