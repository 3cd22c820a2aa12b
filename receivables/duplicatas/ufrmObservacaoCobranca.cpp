/*
 * Builds a small dialog that collects a dated note and an optional reminder date, leaving the
 * caller to read them. The caller prepares the controls first; showing the form then puts the
 * server's date only into a note that is still empty. Both buttons end the dialog through its
 * modal result, the accepting one insisting on some text, and an event filter keeps the tick box
 * visible exactly when the reminder date is.
 */
#include "ufrmObservacaoCobranca.h"
#include "core/Local.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmObservacaoCobranca::TfrmObservacaoCobranca(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmObservacaoCobranca"));
    setWindowTitle(QStringLiteral("Observação de Cobranca"));
    // With only the title hint customised in, the title bar has no close button, so the two
    // buttons are the visible ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dedtObservacao = new QDateEdit(this);
    dedtObservacao->setObjectName(QStringLiteral("dedtObservacao"));
    dedtObservacao->setDisplayFormat(QStringLiteral(" dd/MM/yyyy"));
    dedtObservacao->setCalendarPopup(true);
    Label1 = new QLabel(QStringLiteral("Adicionar Lembrete:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    dedtLembrete = new QDateEdit(this);
    dedtLembrete->setObjectName(QStringLiteral("dedtLembrete"));
    dedtLembrete->setDisplayFormat(QStringLiteral(" dd/MM/yyyy"));
    dedtLembrete->setCalendarPopup(true);
    // Starts disabled to agree with the unticked box: toggled fires only on a change, so the
    // connection below would not set this first state.
    dedtLembrete->setEnabled(false);
    chkLembrete = new QCheckBox(this);
    chkLembrete->setObjectName(QStringLiteral("chkLembrete"));
    connect(chkLembrete, &QCheckBox::toggled, dedtLembrete, &QWidget::setEnabled);
    dedtLembrete->installEventFilter(this);
    edtObservacao = new QPlainTextEdit(this);
    edtObservacao->setObjectName(QStringLiteral("edtObservacao"));
    edtObservacao->setToolTip(QStringLiteral("Observação"));
    Button1 = new QPushButton(QStringLiteral("Adicionar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Data Evento:"), this), 0, 0);
    g->addWidget(dedtObservacao, 0, 1);
    g->addWidget(Label1, 0, 2);
    auto* lembrete = new QHBoxLayout;
    lembrete->addWidget(chkLembrete);
    lembrete->addWidget(dedtLembrete, 1);
    g->addLayout(lembrete, 0, 3);
    g->addWidget(edtObservacao, 1, 0, 1, 4);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    g->addLayout(botoes, 2, 0, 1, 4);
    resize(520, 260);

    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

bool TfrmObservacaoCobranca::eventFilter(QObject* watched, QEvent* event) {
    // These two events follow an explicit hide or show of the date itself, even before the dialog
    // is on screen. Plain Hide and Show would also arrive when the whole dialog closes or opens.
    if (watched == dedtLembrete &&
        (event->type() == QEvent::HideToParent || event->type() == QEvent::ShowToParent))
        chkLembrete->setVisible(event->type() == QEvent::ShowToParent);
    return TfrmSimples::eventFilter(watched, event);
}

bool TfrmObservacaoCobranca::LembreteMarcado() const { return chkLembrete->isChecked(); }

// A note already written (a view) keeps the dates its caller set.
void TfrmObservacaoCobranca::FormShow() {
    TfrmSimples::FormShow();
    // Text of any kind, even blanks, counts as a written note, so a caller must fill it before
    // showing the form or its dates are replaced.
    if (edtObservacao->toPlainText().isEmpty()) {
        const QDate hoje = Local->dtServidor.date();
        dedtObservacao->setDate(hoje);
        dedtLembrete->setDate(hoje);
    }
}

void TfrmObservacaoCobranca::Button1Click() {
    // Blanks alone do not pass. The modal result is left unset, so the dialog stays open for the
    // user to type.
    if (edtObservacao->toPlainText().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe a Observação"));
        edtObservacao->setFocus();
        return;
    }
    setModalResult(mrOk);
}

void TfrmObservacaoCobranca::Button2Click() { setModalResult(mrCancel); }
