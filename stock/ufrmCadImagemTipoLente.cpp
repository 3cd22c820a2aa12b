/*
 * Keeps a catalogue of lens type descriptions, each with a PNG picture, where records are inserted
 * or deleted but not altered. MSImage carries the picture between the steps: CarregaImagem fills
 * it from a chosen file, SetFields from the stored record, and SetInsert sends it to the insert
 * procedure. ValidaGravacao refuses a record while it is empty. Both sources go through the same
 * decode and encode steps, and a failure in either leaves MSImage empty and the hint text on the
 * label.
 */
#include "ufrmCadImagemTipoLente.h"
#include "ImagemPng.h"
#include "core/CamposCadastro.h"
#include "core/DialogSeam.h"
#include "core/LabelClicavel.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

namespace {
// Serves both as the tooltip and as the text the label shows while there is no picture.
const QString DicaImagemLente =
        QStringLiteral("Imagem Não Definida Clique Aqui para Selecionar a Imagem");
} // namespace

TfrmCadImagemTipoLente::TfrmCadImagemTipoLente(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadImagemTipoLente"));
    setWindowTitle(QStringLiteral("Cadatro de Imagens - Tipo Lente"));
    SPI.setProcedureName(QStringLiteral("SPItbgImagem"));
    SPD.setProcedureName(QStringLiteral("SPDtbgImagem"));
    Localiza.Adiciona(QStringLiteral("Lente"), QStringLiteral("I.dsImagem"));
    // Only insert and delete procedures are named above, so the alter button is hidden and
    // NaoAltera is set along with it.
    tbtAltera->setVisible(false);
    NaoAltera = true;

    auto* form = new QFormLayout(tbsDados);
    edtDescricao = NovoEdit(tbsDados, "edtDescricao", QStringLiteral("Descrição Tipo Lente"), 150);
    form->addRow(QStringLiteral("Descrição Tipo Lente"), edtDescricao);
    imgImagem = new TLabelClicavel(QString(), tbsDados);
    imgImagem->setObjectName(QStringLiteral("imgImagem"));
    imgImagem->setToolTip(DicaImagemLente);
    imgImagem->setMinimumSize(240, 180);
    imgImagem->setFrameShape(QFrame::Box);
    imgImagem->setAlignment(Qt::AlignCenter);
    form->addRow(QStringLiteral("Imagem"), imgImagem);
    Liga(imgImagem, &TLabelClicavel::clicked, [this] { imgImagemClick(); });
    MostraImagem();
    resize(560, 460);
}

void TfrmCadImagemTipoLente::MontaQry(bool PreencherCampos) {
    // The picture column is part of the list query because SetFields reads it from the current row
    // of QRY, without a second query.
    MontaLista(QStringLiteral("SELECT I.idImagem, I.dsImagem, I.Imagem FROM tbgImagem I"),
               QStringLiteral("I.idImagem"), QStringLiteral("I.dsImagem, I.idImagem"),
               PreencherCampos);
}

void TfrmCadImagemTipoLente::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("dsImagem"), QStringLiteral("Descrição"), 350});
}

void TfrmCadImagemTipoLente::SetInsert() {
    // The procedure hands the new key back through this parameter, and SetKey reads it from there
    // after the insert.
    SPI.ParamByName(QStringLiteral("@idImagem")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@dsImagem")).Value =
            TGeral::RetornaNulo(edtDescricao->text().trimmed());
    SPI.ParamByName(QStringLiteral("@Imagem")).Value = MSImage;
}

void TfrmCadImagemTipoLente::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idImagem")).Value = ChaveID;
}

void TfrmCadImagemTipoLente::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idImagem")).Value.toInt();
}

// A stored picture that is not a usable PNG is reported, never decoded blindly.
void TfrmCadImagemTipoLente::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idImagem")).AsInteger();
    edtDescricao->setText(QRY->FieldByName(QStringLiteral("dsImagem")).AsString().trimmed());
    // Emptied before decoding, so a record whose picture fails does not keep the picture of the
    // record shown before it.
    MSImage.clear();
    QString erro;
    const QImage img = imagempng::Decodifica(
            QRY->FieldByName(QStringLiteral("Imagem")).Value().toByteArray(), erro);
    if (img.isNull()) {
        MostraImagem();
        Local->MSG_OK(QStringLiteral("ERRO: ") + erro, true);
        return;
    }
    // The bytes kept are encoded again from the decoded image, not copied from the column. Only
    // the pixmap on the label is scaled: in a label of 240 x 180, a picture of 400 x 400 shows as
    // 180 x 180, while MSImage holds the full size.
    MSImage = imagempng::Codifica(img);
    imgImagem->setPixmap(QPixmap::fromImage(img).scaled(imgImagem->size(), Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
}

void TfrmCadImagemTipoLente::Foco() {
    edtDescricao->setFocus();
    edtDescricao->selectAll();
}

// Puts the label back to its hint text and shows no picture, whatever MSImage holds. Callers that
// drop a picture clear MSImage themselves.
void TfrmCadImagemTipoLente::MostraImagem() {
    imgImagem->clear();
    imgImagem->setText(DicaImagemLente);
    imgImagem->setWordWrap(true);
}

void TfrmCadImagemTipoLente::tbtIncluiClick() {
    TfrmCad_SP::tbtIncluiClick();
    // A new record must not start with the picture of the record that was on screen.
    MSImage.clear();
    MostraImagem();
}

bool TfrmCadImagemTipoLente::ValidaGravacao() {
    if (MSImage.isEmpty())
        return Recusa(QStringLiteral("A Imagem é Obrigatória"), edtDescricao, true);
    return true;
}

void TfrmCadImagemTipoLente::imgImagemClick() {
    // A click on the picture does nothing outside the insert operation, so browsing a record
    // cannot replace its image.
    if (Op != TOperacao::i) return;
    InputRequest r;
    r.kind = InputKind::OpenFile;
    r.title = QStringLiteral("Escolher a imagem do tipo de lente");
    r.filter = QStringLiteral("All (*.png);;Portable Network Graphics (*.png)");
    const std::optional<QString> arquivo = DialogSeam::input(r);
    if (arquivo && !arquivo->isEmpty()) CarregaImagem(*arquivo);
}

bool TfrmCadImagemTipoLente::CarregaImagem(const QString& arquivo) {
    QString erro;
    QImage img;
    QFile f(arquivo);
    // The size is tested before readAll, so a file above the limit is not loaded into memory. When
    // opening or the size test fails, img stays null, and the single isNull check below handles
    // these cases together with a failed decode.
    if (!f.open(QIODevice::ReadOnly))
        erro = QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(arquivo);
    else if (f.size() > imagempng::MaxBytes)
        erro = QStringLiteral("Imagem maior que %1 MB.").arg(imagempng::MaxBytes / (1024 * 1024));
    else
        img = imagempng::Decodifica(f.readAll(), erro);
    if (img.isNull()) {
        // A failed load also drops a picture loaded earlier, so ValidaGravacao will ask for one
        // again.
        MSImage.clear();
        MostraImagem();
        Local->MSG_OK(QStringLiteral("ERRO: ") + erro, true);
        return false;
    }
    MSImage = imagempng::Codifica(img);
    imgImagem->setPixmap(QPixmap::fromImage(img).scaled(imgImagem->size(), Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
    return true;
}
