#include "ufrmCadTipoFeedback.h"
#include "core/CamposCadastro.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/RadioGroup.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString TipoFeedbackChave = u"@idTipoFeedback"_s;
constexpr int Negativo = 1;
constexpr int OperacaoTipoFeedback = 100000143;
// The column holds 200 characters: more would be cut on the way in.
constexpr int TamanhoDescricaoTipo = 200;

void parametrosTipoFeedback(db::StoredProc& sp, const TfrmCadTipoFeedback& f) {
    sp.ParamByName(u"@dsTipoFeedback"_s).Value = f.edtDescricao->text().trimmed();
    sp.ParamByName(u"@flNegativo"_s).Value = f.rgTipo->ItemIndex() == Negativo;
}
} // namespace

TfrmCadTipoFeedback::TfrmCadTipoFeedback(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(u"frmCadTipoFeedback"_s);
    setWindowTitle(u"Tipos de Feedback"_s);
    SPI.setProcedureName(u"SPIcomTipoFeedback"_s);
    SPU.setProcedureName(u"SPUcomTipoFeedback"_s);
    SPD.setProcedureName(u"SPDcomTipoFeedback"_s);
    setTagInclui(OperacaoTipoFeedback);
    setTagAltera(OperacaoTipoFeedback);
    setTagExclui(OperacaoTipoFeedback);
    Localiza.Adiciona(u"Descrição"_s, u"T.dsTipoFeedback"_s);
    Localiza.Adiciona(u"Tipo"_s,
                      u"CASE WHEN T.flNegativo = 1 THEN 'Negativo' ELSE 'Positivo' END"_s);

    auto* raiz = new QVBoxLayout(tbsDados);
    auto* g = new QGridLayout;
    edtDescricao = NovoEdit(tbsDados, "edtDescricao", u"Descrição"_s, TamanhoDescricaoTipo);
    MaiusculasAoDigitar(edtDescricao);
    Celula(g, 0, 0, u"Descrição:"_s, edtDescricao);
    rgTipo = NovoCampo<RadioGroup>(tbsDados, "rgTipo", u"Tipo de Feedback"_s);
    rgTipo->setTitle(u"Tipo de Feedback:"_s);
    rgTipo->setColumns(2);
    rgTipo->setItems({u"Positivo"_s, u"Negativo"_s});
    rgTipo->setItemIndex(0);
    g->addWidget(rgTipo, 2, 0);
    g->setColumnStretch(0, 1);
    raiz->addLayout(g);
    raiz->addStretch();
    resize(560, 380);
}

void TfrmCadTipoFeedback::MontaQry(bool PreencherCampos) {
    MontaLista(u"SELECT T.idTipoFeedback, T.dsTipoFeedback, T.flNegativo, "
               "CASE WHEN T.flNegativo = 1 THEN 'Negativo' ELSE 'Positivo' END AS Tipo "
               "FROM comTipoFeedback T"_s,
               u"T.idTipoFeedback"_s, u"Tipo DESC, T.dsTipoFeedback, T.idTipoFeedback"_s,
               PreencherCampos);
}

void TfrmCadTipoFeedback::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"dsTipoFeedback"_s, u"Descrição"_s, 250, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"Tipo"_s, u"Tipo"_s, 200, taLeftJustify, dbg, 0);
}

void TfrmCadTipoFeedback::SetInsert() {
    SPI.ParamByName(TipoFeedbackChave).Direction = db::ParamDirection::InputOutput;
    parametrosTipoFeedback(SPI, *this);
}

void TfrmCadTipoFeedback::SetUpdate() {
    SPU.ParamByName(TipoFeedbackChave).Value = ChaveID;
    parametrosTipoFeedback(SPU, *this);
}

void TfrmCadTipoFeedback::SetDelete() { SPD.ParamByName(TipoFeedbackChave).Value = ChaveID; }

void TfrmCadTipoFeedback::SetKey() { ChaveID = SPI.ParamByName(TipoFeedbackChave).Value.toInt(); }

void TfrmCadTipoFeedback::SetFields() {
    ChaveID = QRY->FieldByName(u"idTipoFeedback"_s).AsInteger();
    rgTipo->setItemIndex(QRY->FieldByName(u"flNegativo"_s).AsBoolean() ? Negativo : 0);
    edtDescricao->setText(QRY->FieldByName(u"dsTipoFeedback"_s).AsString().trimmed());
}

void TfrmCadTipoFeedback::Foco() {
    edtDescricao->setFocus();
    edtDescricao->selectAll();
}

bool TfrmCadTipoFeedback::ValidaGravacao() {
    if (edtDescricao->text().trimmed().isEmpty())
        return Recusa(u"Informe a descrição!"_s, edtDescricao, true);
    return true;
}
