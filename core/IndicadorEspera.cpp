/*
 * Shows a modal window with a busy bar and a cancel button while a call is awaited. The window is
 * built on the first mostra and then only hidden and shown again. Each mostra starts a fresh wait
 * with its own callback, atualiza switches between the cancel button and the "already sent"
 * notice, and esconde ends the wait.
 */
#include "IndicadorEspera.h"
#include "DialogSeam.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TIndicadorEspera::TIndicadorEspera() = default;

// The active window may own the dialog and have destroyed it already; the QPointer is then null
// and the delete does nothing.
TIndicadorEspera::~TIndicadorEspera() { delete m_janela.data(); }

void TIndicadorEspera::mostra(const QString& oQue, const std::function<void()>& cancela) {
    m_cancela = cancela;
    m_cancelado = false;
    // Also true when an earlier parent took the window with it. The raw label and button pointers
    // are then stale, and this block sets them again.
    if (!m_janela) {
        auto* d = new QDialog(QApplication::activeWindow(),
                              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        d->setObjectName(QStringLiteral("frmIndicadorEspera"));
        d->setWindowTitle(TituloPrograma());
        // Input goes only here while the call lasts.
        d->setWindowModality(Qt::ApplicationModal);
        m_texto = new QLabel(d);
        m_texto->setObjectName(QStringLiteral("lblEspera"));
        m_texto->setWordWrap(true);
        m_texto->setMinimumWidth(360);
        auto* barra = new QProgressBar(d);
        // An equal minimum and maximum make the bar run without showing a percentage.
        barra->setRange(0, 0);
        barra->setTextVisible(false);
        m_aviso = new QLabel(QStringLiteral("O pedido já foi enviado: aguarde a resposta."), d);
        m_aviso->setObjectName(QStringLiteral("lblEnviado"));
        m_aviso->setWordWrap(true);
        m_aviso->hide();
        m_cancelar = new QPushButton(QStringLiteral("Cancelar"), d);
        m_cancelar->setObjectName(QStringLiteral("btnCancelarEspera"));
        QObject::connect(m_cancelar, &QPushButton::clicked, d, [this] {
            if (m_cancelado || !m_cancela) return;
            // Marked before the callback runs, so it is called at most once per wait.
            m_cancelado = true;
            m_cancelar->setEnabled(false);
            m_texto->setText(m_texto->text() + QStringLiteral("\nCancelando..."));
            m_cancela();
        });
        auto* lay = new QVBoxLayout(d);
        lay->addWidget(m_texto);
        lay->addWidget(barra);
        lay->addWidget(m_aviso);
        lay->addWidget(m_cancelar, 0, Qt::AlignRight);
        m_janela = d;
    }
    m_texto->setText(oQue);
    m_aviso->hide();
    m_cancelar->setEnabled(true);
    m_janela->adjustSize();
    m_janela->show();
    m_janela->raise();
}

void TIndicadorEspera::atualiza(bool podeCancelar) {
    // After a cancel, updates are ignored; otherwise they could enable the button again.
    if (!m_janela || m_cancelado) return;
    m_cancelar->setEnabled(podeCancelar);
    m_aviso->setVisible(!podeCancelar);
}

void TIndicadorEspera::esconde() {
    // Dropping the callback releases whatever it captured and makes a late click do nothing.
    m_cancela = nullptr;
    if (m_janela) m_janela->hide();
}
