#include "ufrmLink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmLink::TfrmLink(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLink"));
    setWindowTitle(QStringLiteral("Link Cliente"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Link para Acesso e envio para o Cliente"), this));
    auto* linha = new QHBoxLayout;
    edtLink = new QLineEdit(this);
    edtLink->setObjectName(QStringLiteral("edtLink"));
    edtLink->setReadOnly(true);
    edtLink->setMinimumWidth(420);
    btnCopiar = new QToolButton(this);
    btnCopiar->setObjectName(QStringLiteral("btnCopiar"));
    btnCopiar->setText(QStringLiteral("Copiar"));
    btnCopiar->setToolTip(QStringLiteral("Copiar"));
    linha->addWidget(edtLink, 1);
    linha->addWidget(btnCopiar);
    lay->addLayout(linha);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    baixo->addWidget(btnFechar);
    lay->addLayout(baixo);
    Liga(btnCopiar, &QToolButton::clicked, [this] { btnCopiarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
}

void TfrmLink::btnCopiarClick() { QGuiApplication::clipboard()->setText(edtLink->text()); }
