#include "ufrmCadAtividade.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString IdAtividade = u"@idAtividade"_s;
}

TfrmCadAtividade::TfrmCadAtividade(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(u"frmCadAtividade"_s);
    setWindowTitle(u"Cadastro de Atividade"_s);
    SPI.setProcedureName(u"SPIlabAtividade"_s);
    SPU.setProcedureName(u"SPUlabAtividade"_s);
    SPD.setProcedureName(u"SPDlabAtividade"_s);
    Localiza.Adiciona(u"Nome"_s, u"A.nmAtividade"_s);
    Localiza.Adiciona(u"Descrição"_s, u"A.dsAtividade"_s);
    LinhasLista = 50;

    auto* raiz = new QVBoxLayout(tbsDados);
    auto* dados = new QGridLayout;
    edtNome = NovoEdit(tbsDados, "edtNome", u"Nome Atividade"_s, 150);
    mmoDescricao = NovoCampo<QPlainTextEdit>(tbsDados, "mmoDescricao", u"Descrição"_s);
    LimitaTexto(mmoDescricao, 250);
    mmoDescricao->setMaximumHeight(80);
    iedtDias = NovoCampo<TIntegerEdt>(tbsDados, "iedtDias", u"Qt Dias"_s);
    Celula(dados, 0, 0, u"Nome Atividade::"_s, edtNome, 2);
    Celula(dados, 1, 0, u"Descrição:"_s, mmoDescricao, 2);
    Celula(dados, 2, 0, u"Qt Dias:"_s, iedtDias);
    dados->setColumnStretch(1, 1);
    raiz->addLayout(dados);
    raiz->addStretch();
    resize(640, 420);
}

void TfrmCadAtividade::MontaQry(bool PreencherCampos) {
    MontaLista(
            u"SELECT A.idAtividade, A.nmAtividade, A.dsAtividade, A.nnDias FROM labAtividade A"_s,
            u"A.idAtividade"_s, u"A.nmAtividade"_s, PreencherCampos);
}

void TfrmCadAtividade::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"nmAtividade"_s, u"Atividade"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dsAtividade"_s, u"Descrição"_s, 300, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nnDias"_s, u"Duração"_s, 50, taRightJustify, dbg, 0);
}

namespace {
void campos(db::StoredProc& sp, const TfrmCadAtividade& f) {
    sp.ParamByName(u"@nmAtividade"_s).Value = f.edtNome->text().trimmed().left(150);
    sp.ParamByName(u"@dsAtividade"_s).Value =
            TGeral::RetornaNulo(f.mmoDescricao->toPlainText().trimmed().left(250));
    sp.ParamByName(u"@nnDias"_s).Value = TGeral::RetornaNulo(f.iedtDias->Valor());
}
} // namespace

void TfrmCadAtividade::SetInsert() {
    SPI.ParamByName(IdAtividade).Direction = db::ParamDirection::Output;
    campos(SPI, *this);
}

void TfrmCadAtividade::SetUpdate() {
    SPU.ParamByName(IdAtividade).Value = ChaveID;
    campos(SPU, *this);
}

void TfrmCadAtividade::SetDelete() { SPD.ParamByName(IdAtividade).Value = ChaveID; }

void TfrmCadAtividade::SetKey() { ChaveID = SPI.ParamByName(IdAtividade).Value.toInt(); }

void TfrmCadAtividade::SetFields() {
    ChaveID = QRY->FieldByName(u"idAtividade"_s).AsInteger();
    edtNome->setText(QRY->FieldByName(u"nmAtividade"_s).AsString().trimmed());
    mmoDescricao->setPlainText(QRY->FieldByName(u"dsAtividade"_s).AsString().trimmed());
    iedtDias->setValor(QRY->FieldByName(u"nnDias"_s).AsInteger());
}

void TfrmCadAtividade::Foco() {
    edtNome->setFocus();
    edtNome->selectAll();
}
