/*
 * Serves as two dialogs in one class: a reconnect window that keeps calling ConectaBD, and a plain
 * error box opened by ExibeTelaErro. flTentarReconectar tells them apart and must be set before
 * the form is shown, because FormShow reads it for the exit button and the posted event reads it
 * to start the attempts. The modal result reports the outcome: mrOk when connected, mrAbort from
 * the button, mrCancel from the keyboard.
 */
#include "ufrmErro.h"
#include "Local.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QEvent::Type ReconnectEvent = static_cast<QEvent::Type>(QEvent::User + 300);
}

TfrmErro::TfrmErro(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmErro"));
    setWindowTitle(QStringLiteral("Erro"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("TfrmErro { background: white; }"));
    setMinimumSize(320, 110);
    Label2 = new QLabel(QStringLiteral("Erro de Conexão"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont f = Label2->font();
    f.setBold(true);
    Label2->setFont(f);
    Label1 = new QLabel(QStringLiteral("Tentando reconectar, Aguarde!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    btnSair = new QPushButton(QStringLiteral("Sair do sistema"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    btnSair->hide();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label2);
    lay->addWidget(Label1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnSair);
    lay->addLayout(row);
    connect(btnSair, &QPushButton::clicked, this, &TfrmErro::Sair);
}

void TfrmErro::FormShow() {
    btnSair->setVisible(flTentarReconectar);
    // Posted, not called directly, so that FormShow returns before the retry loop takes over.
    QCoreApplication::postEvent(this, new QEvent(ReconnectEvent));
}

bool TfrmErro::event(QEvent* e) {
    if (e->type() == ReconnectEvent) {
        if (flTentarReconectar) TentaReconectar();
        return true;
    }
    return TfrmSimples::event(e);
}

void TfrmErro::TentaReconectar() {
    // The wait below runs a nested event loop, which could deliver another ReconnectEvent; this
    // keeps a second loop from starting inside the first.
    if (m_running) return;
    m_running = true;
    int pause = Local ? Local->PausaInicialReconexaoMs : 250;
    const int maxPause = Local ? Local->PausaMaximaReconexaoMs : 5000;
    // Closing the dialog hides it, and that is what ends the loop.
    while (isVisible()) {
        ++Tentativas;
        QString erro;
        if (Local->ConectaBD(erro)) {
            m_running = false;
            done(mrOk);
            return;
        }
        Label1->setText(
                QStringLiteral("Tentando reconectar, Aguarde! (tentativa %1)").arg(Tentativas));
        // Wait without freezing the window, so "Sair" stays clickable.
        QEventLoop wait;
        QTimer::singleShot(pause, &wait, &QEventLoop::quit);
        // Closing the dialog cuts the current pause short instead of letting it run out.
        connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
        wait.exec();
        // The pause doubles up to the limit: from 250 with a limit of 5000 it goes 500, 1000,
        // 2000, 4000, 5000 and stays there.
        pause = qMin(pause * 2, maxPause);
    }
    m_running = false;
}

void TfrmErro::Sair() { done(mrAbort); }

// When closing is not permitted, these four keys are consumed here and never reach the base form.
// When it is, Esc and F4 close with mrCancel, and Ctrl and End go on to the base.
void TfrmErro::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    const bool swallow =
            k == Qt::Key_Control || k == Qt::Key_Escape || k == Qt::Key_End || k == Qt::Key_F4;
    if (!flPermiteSair && swallow) {
        e->accept();
        return;
    }
    if (flPermiteSair && (k == Qt::Key_Escape || k == Qt::Key_F4)) {
        done(mrCancel);
        return;
    }
    TfrmSimples::keyPressEvent(e);
}

void ExibeTelaErro(const QString& Titulo, const QString& Texto, bool PermiteFechar) {
    TfrmErro frm(QApplication::activeWindow());
    frm.Label2->setText(Titulo);
    frm.Label1->setText(Texto);
    frm.flPermiteSair = PermiteFechar;
    // Leaves the exit button hidden and makes the event posted by FormShow do nothing.
    frm.flTentarReconectar = false;
    if (!PermiteFechar) frm.setWindowFlags(frm.windowFlags() & ~Qt::WindowCloseButtonHint);
    Local->ShowModal(frm);
}
