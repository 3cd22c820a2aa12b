/*
 * Shows one note and takes the text of its correction letter. The caller sets idNota before
 * showing the form; FormShow fills the labels from the note's row, and Button1Click closes with OK
 * only when the text is long enough. Nothing is stored or sent from here, so after OK the caller
 * must take the text from the memo while the form still exists.
 */
#include "ufrmCartaCorrecao.h"
#include "NotaNFe.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "fiscal/nfe/DadosNFe.h"
#include "platform/db/Query.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCartaCorrecao::TfrmCartaCorrecao(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmCartaCorrecao"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletônica - Carta de Correção"));
    auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        // Lets the user select and copy a value, which matters most for the long access key.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblNumero = rotulo("lblNumero");
    lblChave = rotulo("lblChave");
    lblEmissao = rotulo("lblEmissao");
    lblDestinatario = rotulo("lblDestinatario");
    lblEmitente = rotulo("lblEmitente");
    mmoCorrecao = new QPlainTextEdit(this);
    mmoCorrecao->setObjectName(QStringLiteral("mmoCorrecao"));
    // A letter holds at most this much.
    LimitaTexto(mmoCorrecao, nfe::TamanhoMaximoCorrecao);
    Button1 = new QPushButton(QStringLiteral("Confirmar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* dados = new QFormLayout;
    dados->addRow(QStringLiteral("Número da Nota:"), lblNumero);
    dados->addRow(QStringLiteral("Chave da Nota:"), lblChave);
    dados->addRow(QStringLiteral("Data Emissão:"), lblEmissao);
    dados->addRow(QStringLiteral("Destinatário:"), lblDestinatario);
    dados->addRow(QStringLiteral("Emitente:"), lblEmitente);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(dados);
    lay->addWidget(new QLabel(QStringLiteral("Correção:"), this));
    lay->addWidget(mmoCorrecao, 1);
    lay->addLayout(botoes);
    resize(560, 400);

    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

void TfrmCartaCorrecao::FormShow() {
    TfrmSimples::FormShow();
    // On false the refusal has already been shown and the closing is queued in the event loop, so
    // there is nothing left to do but leave.
    if (!nfe::NotaInformada(*this, idNota)) return;
    // The query lives only for this call. The labels receive copies of the texts, so nothing
    // depends on it afterwards.
    db::Query q(DM->ADOConnection1);
    nfe::AbreNota(q, idNota);
    // An unknown note leaves the labels blank and the dialog open.
    if (q.IsEmpty()) return;
    lblNumero->setText(q.FieldByName(QStringLiteral("cdNFe")).AsString().trimmed());
    lblChave->setText(q.FieldByName(QStringLiteral("chNFe")).AsString().trimmed());
    // A note without an emission date shows an empty label, as no substitute text is passed.
    lblEmissao->setText(nfe::DataHora(q.FieldByName(QStringLiteral("dtEmissao")).AsDateTime()));
    lblDestinatario->setText(
            q.FieldByName(QStringLiteral("RazaoDestinatario")).AsString().trimmed());
    lblEmitente->setText(q.FieldByName(QStringLiteral("Emitente")).AsString().trimmed());
}

void TfrmCartaCorrecao::Button1Click() {
    // One number in the check and in its message: the fewest characters a
    // correction letter is taken with.
    if (mmoCorrecao->toPlainText().trimmed().size() < nfe::TamanhoMinimoCorrecao) {
        Local->MSG_OK(QStringLiteral("A correção deve conter %1 caracteres ou mais!")
                              .arg(nfe::TamanhoMinimoCorrecao));
        // The dialog stays open with the text untouched, ready for the user to go on typing.
        mmoCorrecao->setFocus();
        return;
    }
    setModalResult(mrOk);
}

// Leaves without checking the text, so a half-written letter never holds the user back.
void TfrmCartaCorrecao::Button2Click() { setModalResult(mrCancel); }
