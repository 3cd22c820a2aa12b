#include "ufrmCadStatusSolicitacao.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPixmap>

using namespace Qt::StringLiterals;

const QList<TfrmCadStatusSolicitacao::Cor>& TfrmCadStatusSolicitacao::Cores() {
    static const QList<Cor> cores{
            {u"Verde"_s, QColor(0, 128, 0)},     {u"Vermelho"_s, QColor(255, 0, 0)},
            {u"Preto"_s, QColor(0, 0, 0)},       {u"Azul"_s, QColor(0, 0, 255)},
            {u"Amarelo"_s, QColor(255, 255, 0)}, {u"Roxo"_s, QColor(128, 0, 128)}};
    return cores;
}

TfrmCadStatusSolicitacao::TfrmCadStatusSolicitacao(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(u"frmCadStatusSolicitacao"_s);
    setWindowTitle(u"Cadastro de Status da Solicitação"_s);
    SPI.setProcedureName(u"SPIcomStatusSolicitacaoGarantia"_s);
    SPU.setProcedureName(u"SPUcomStatusSolicitacaoGarantia"_s);
    SPD.setProcedureName(u"SPDcomStatusSolicitacaoGarantia"_s);
    Localiza.Adiciona(u"Descrição"_s, u"dsStatus"_s);

    auto* g = new QGridLayout(tbsDados);
    EdtDescricao = NovoEdit(tbsDados, "EdtDescricao", u"Descrição"_s, 150);
    MaiusculasAoDigitar(EdtDescricao);
    chkFinaliza = NovaCaixa(tbsDados, "chkFinaliza", u"Define como Finalizado"_s);
    cbCor = NovoCombo(tbsDados, "cbCor", u"Cor do Icone(bola)"_s);
    for (const Cor& c : Cores()) {
        QPixmap amostra(12, 12);
        amostra.fill(c.cor);
        cbCor->addItem(QIcon(amostra), c.nome, c.cor);
    }
    cbCor->setCurrentIndex(0);
    edtOrdem = NovoCampo<TIntegerEdt>(tbsDados, "edtOrdem",
                                      u"Ordem do Status(exibição na tela de garantia)"_s);
    Celula(g, 0, 0, u"Descrição"_s, EdtDescricao, 2);
    g->addWidget(chkFinaliza, 2, 0);
    Celula(g, 3, 0, u"Cor do Icone(bola)"_s, cbCor);
    Celula(g, 3, 1, u"Ordem do Status(exibição na tela de garantia)"_s, edtOrdem);
    g->setRowStretch(5, 1);
    resize(560, 400);
}

void TfrmCadStatusSolicitacao::MontaQry(bool PreencherCampos) {
    MontaLista(
            u"SELECT idStatusSolicitacao, dsStatus, flFinaliza, dsCor, nnOrdem FROM comStatusSolicitacaoGarantia "_s,
            u"idStatusSolicitacao"_s, u"nnOrdem, dsStatus"_s, PreencherCampos);
}

void TfrmCadStatusSolicitacao::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"dsStatus"_s, u"Status"_s, 300, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"flFinaliza"_s, u"Status Final"_s, 100, taLeftJustify, dbg, 5);
    TGeral::AdicionaColuna(u"nnOrdem"_s, u"Ordem Exibição"_s, 100, taRightJustify, dbg, 0);
}

void TfrmCadStatusSolicitacao::SetInsert() {
    SPI.ParamByName(u"@idStatus"_s).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(u"@dsStatus"_s).Value = EdtDescricao->text().trimmed();
    SPI.ParamByName(u"@flFinaliza"_s).Value = chkFinaliza->isChecked();
    SPI.ParamByName(u"@dsCor"_s).Value = cbCor->currentIndex();
    SPI.ParamByName(u"@nnOrdem"_s).Value = edtOrdem->Valor();
}

void TfrmCadStatusSolicitacao::SetUpdate() {
    SPU.ParamByName(u"@idStatus"_s).Value = ChaveID;
    SPU.ParamByName(u"@dsStatus"_s).Value = EdtDescricao->text().trimmed();
    SPU.ParamByName(u"@flFinaliza"_s).Value = chkFinaliza->isChecked();
    SPU.ParamByName(u"@dsCor"_s).Value = cbCor->currentIndex();
    SPU.ParamByName(u"@nnOrdem"_s).Value = edtOrdem->Valor();
}

void TfrmCadStatusSolicitacao::SetDelete() { SPD.ParamByName(u"@idStatus"_s).Value = ChaveID; }

void TfrmCadStatusSolicitacao::SetKey() { ChaveID = SPI.ParamByName(u"@idStatus"_s).Value.toInt(); }

void TfrmCadStatusSolicitacao::SetFields() {
    ChaveID = QRY->FieldByName(u"idStatusSolicitacao"_s).AsInteger();
    EdtDescricao->setText(QRY->FieldByName(u"dsStatus"_s).AsString().trimmed());
    chkFinaliza->setChecked(QRY->FieldByName(u"flFinaliza"_s).AsBoolean());
    cbCor->setCurrentIndex(QRY->FieldByName(u"dsCor"_s).AsInteger());
    edtOrdem->setValor(QRY->FieldByName(u"nnOrdem"_s).AsInteger());
}

void TfrmCadStatusSolicitacao::Foco() {
    EdtDescricao->setFocus();
    EdtDescricao->selectAll();
}
