/*
 * Lets the user choose a lens-type picture from those stored in tbgImagem. Each list item carries
 * the picture's id and its full-size pixmap; selecting one enlarges it in Image1. A double click,
 * a click on the enlarged picture and the button all end in Seleciona, which keeps the choice in
 * members and closes the dialog with mrOk. MontaImagens fills the list on showing and again after
 * the registration has been opened from here.
 */
#include "ufrmEscolherImagemLente.h"
#include "Solicitacao.h"
#include "core/CadastroNecessario.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/LabelClicavel.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QSize TamanhoLista(96, 96);
// Kept as a constant because MontaImagens puts it back once the list is no longer empty.
const QString ComoEscolher =
        u"Duplo clique na imagem (ou clique na imagem ampliada) para selecioná-la."_s;

// The picture scaled to fit and centred on a square of the list's size, so
// every entry lines up whatever the picture's proportions.
QPixmap Centrada(const QPixmap& origem, const QSize& tamanho) {
    QPixmap out(tamanho);
    // A new QPixmap starts with undefined contents, so the margins around the picture must be
    // cleared first.
    out.fill(Qt::transparent);
    // A picture that could not be read still takes up a full blank square, which keeps the entries
    // aligned.
    if (origem.isNull()) return out;
    const QPixmap p = origem.scaled(tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter pintor(&out);
    // Half of the space left over goes on each side: a 200 x 100 picture becomes 96 x 48 and is
    // drawn at x 0, y 24.
    pintor.drawPixmap((tamanho.width() - p.width()) / 2, (tamanho.height() - p.height()) / 2, p);
    return out;
}
} // namespace

TfrmEscolherImagemLente::TfrmEscolherImagemLente(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmEscolherImagemLente"_s);
    setWindowTitle(u"Escolher Tipo Lente"_s);
    // The dialog must outlive its closing, so that the choice kept in its members is still there
    // for the caller.
    setAttribute(Qt::WA_DeleteOnClose, false);
    lsvImagens = new QListWidget(this);
    lsvImagens->setObjectName(u"lsvImagens"_s);
    lsvImagens->setToolTip(u"Duplo Clique na Imagem pra Selecionala"_s);
    lsvImagens->setViewMode(QListView::IconMode);
    lsvImagens->setIconSize(TamanhoLista);
    lsvImagens->setResizeMode(QListView::Adjust);
    lsvImagens->setMovement(QListView::Static);
    Image1 = new TLabelClicavel(QString(), this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setToolTip(u"Clique Aqui pra Selecionar a Lente"_s);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setMinimumSize(220, 220);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);

    lblAviso = new QLabel(ComoEscolher, this);
    lblAviso->setObjectName(u"lblAviso"_s);
    lblAviso->setWordWrap(true);
    btnCadastrar = NovoBotaoAcao(this, "btnCadastrar", u"Cadastrar Imagem"_s);
    btnSelecionar = NovoBotaoAcao(this, "btnSelecionar", u"Selecionar"_s);
    btnSelecionar->setDefault(true);

    auto* imagens = new QHBoxLayout;
    imagens->addWidget(lsvImagens, 1);
    imagens->addWidget(Image1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCadastrar);
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblAviso);
    lay->addLayout(imagens, 1);
    lay->addLayout(botoes);
    resize(640, 360);

    Liga(lsvImagens, &QListWidget::itemSelectionChanged,
         &TfrmEscolherImagemLente::lsvImagensSelectItem);
    Liga(lsvImagens, &QListWidget::itemDoubleClicked, &TfrmEscolherImagemLente::Seleciona);
    Liga(Image1, &TLabelClicavel::clicked, &TfrmEscolherImagemLente::Seleciona);
    Liga(btnSelecionar, &QPushButton::clicked, &TfrmEscolherImagemLente::Seleciona);
    Liga(btnCadastrar, &QPushButton::clicked, &TfrmEscolherImagemLente::btnCadastrarClick);
}

void TfrmEscolherImagemLente::FormShow() {
    TfrmSimples::FormShow();
    MontaImagens();
}

void TfrmEscolherImagemLente::MontaImagens() {
    lsvImagens->clear();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT idImagem, dsImagem, Imagem FROM tbgImagem ORDER BY idImagem"_s);
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        QPixmap p;
        // Data that does not decode as PNG leaves the pixmap null; the entry is still listed, with
        // its description and a blank icon.
        p.loadFromData(q.FieldByName(u"Imagem"_s).Value().toByteArray(), "PNG");
        auto* item =
                new QListWidgetItem(QIcon(Centrada(p, TamanhoLista)),
                                    q.FieldByName(u"dsImagem"_s).AsString().trimmed(), lsvImagens);
        item->setData(Qt::UserRole, q.FieldByName(u"idImagem"_s).AsInteger());
        // The original is stored besides the 96-pixel icon, because the preview and the final
        // choice are taken from it and would lose detail from the icon.
        item->setData(Qt::UserRole + 1, p);
    }
    // With no picture registered, the hint gives way to the notice of what is missing and
    // "Selecionar" is disabled; both are worked out again at each reload.
    const bool vazia = lsvImagens->count() == 0;
    lblAviso->setText(
            vazia ? cadastros::TextoFalta(u"Nenhuma imagem de tipo de lente está cadastrada."_s,
                                          lab::CadastroImagemTipoLente)
                  : ComoEscolher);
    btnCadastrar->setEnabled(cadastros::PodeAbrir(lab::CadastroImagemTipoLente));
    btnSelecionar->setEnabled(!vazia);
}

void TfrmEscolherImagemLente::btnCadastrarClick() {
    Local->CriaForm(lab::CadastroImagemTipoLente, nullptr, true);
    // Reloads whether or not a picture was added. The items are created anew, so a selection made
    // before is lost.
    MontaImagens();
}

void TfrmEscolherImagemLente::lsvImagensSelectItem() {
    const QListWidgetItem* item = lsvImagens->currentItem();
    const QPixmap p = item ? item->data(Qt::UserRole + 1).value<QPixmap>() : QPixmap();
    // A null pixmap, from no current item or an unreadable picture, empties the preview. The
    // scaling uses the label's size at the moment of selection.
    Image1->setPixmap(
            p.isNull() ? p
                       : p.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmEscolherImagemLente::Seleciona() {
    const QListWidgetItem* item = lsvImagens->currentItem();
    // Also reached by clicking the preview while nothing is selected, hence the message; a current
    // item that is not selected does not count as a choice.
    if (!item || !item->isSelected()) {
        Local->MSG_OK(u"Selecione a Imagem ao Lado!"_s);
        lsvImagens->setFocus();
        return;
    }
    // Both members are set before the modal result, which ends the dialog.
    m_idImagem = item->data(Qt::UserRole).toInt();
    m_imagem = item->data(Qt::UserRole + 1).value<QPixmap>();
    setModalResult(mrOk);
}
