#include "ufrmMensagemJustificativa.h"
#include "Local.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

TfrmMensagemJustificativa::TfrmMensagemJustificativa(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmMensagemJustificativa"));
    setWindowTitle(QStringLiteral("Motivo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFixedSize(368, 163);

    lblTitulo = new QLabel(QStringLiteral("JUSTIFIQUE A DESAUTORIZAÇÃO"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont tf(QStringLiteral("Tahoma"), 8);
    tf.setBold(true);
    lblTitulo->setFont(tf);
    lblTitulo->setStyleSheet(QStringLiteral("color: #404040;"));

    mmoMsg = new QPlainTextEdit(this);
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    mmoMsg->setTabChangesFocus(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setFixedHeight(38);

    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), Panel1);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setFixedSize(75, 25);
    btnConfirmar->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Cancelar"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(75, 25);
    Button1->setFocusPolicy(Qt::NoFocus);
    Button1->setAutoDefault(false);

    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->addStretch();
    bar->addWidget(Button1);
    bar->addSpacing(6);
    bar->addWidget(btnConfirmar);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* title = new QVBoxLayout;
    title->setContentsMargins(8, 8, 8, 8);
    title->addWidget(lblTitulo);
    lay->addLayout(title);
    auto* memo = new QVBoxLayout;
    memo->setContentsMargins(8, 1, 8, 8);
    memo->addWidget(mmoMsg);
    lay->addLayout(memo, 1);
    lay->addWidget(Panel1);

    setTabOrder(mmoMsg, btnConfirmar);
    mmoMsg->setFocus();

    connect(btnConfirmar, &QPushButton::clicked, this,
            &TfrmMensagemJustificativa::btnConfirmarClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmMensagemJustificativa::Button1Click);
}

void TfrmMensagemJustificativa::btnConfirmarClick() {
    msg = mmoMsg->toPlainText().trimmed();
    if (msg.size() >= 20) {
        setModalResult(mrOk);
        return;
    }
    Local->MSG_OK(QStringLiteral("A justificativa deve conter no mínimo 20 caracteres!"));
    mmoMsg->setFocus();
}

void TfrmMensagemJustificativa::Button1Click() { setModalResult(mrCancel); }

void TfrmMensagemJustificativa::done(int r) {
    // A cancelled dialog gives no reason, even after a refused short one.
    if (r != mrOk) msg.clear();
    TfrmSimples::done(r);
}
