/*
 * Shows a query's rows as a list and, on confirmation, moves the query to the row picked. Each
 * list item carries its row's key, which Confirma passes to Locate, so the query must stay open
 * and CampoChave unchanged until the dialog ends. Typing either rebuilds the list through
 * preencheFiltrada or selects an exact match, depending on flFilterQry.
 */
#include "ufrmMontaListBox.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmMontaListBox::TfrmMontaListBox(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmMontaListBox"_s);
    setWindowTitle(u"Listagem"_s);
    lblTitulo = NovoTitulo(this, QString());
    edtLocaliza = NovoEdit(this, "edtLocaliza", u"Localizar"_s);
    MaiusculasAoDigitar(edtLocaliza);
    lsbLista = new QListWidget(this);
    lsbLista->setObjectName(u"lsbLista"_s);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(u"qryDados"_s);
    btnOK = NovoBotaoAcao(this, "btnOK", u"OK"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);

    auto* l = new QVBoxLayout(this);
    l->addWidget(lblTitulo);
    l->addWidget(edtLocaliza);
    l->addWidget(lsbLista, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    l->addLayout(botoes);

    // Enter confirms here instead of moving to the next control.
    edtLocaliza->setProperty("EnterAsTab", false);
    lsbLista->setProperty("EnterAsTab", false);
    // textEdited reports the user's typing and not setText, so filling the edit from code does not
    // filter or jump.
    Liga(edtLocaliza, &QLineEdit::textEdited, &TfrmMontaListBox::edtLocalizaChange);
    Liga(lsbLista, &QListWidget::itemDoubleClicked, &TfrmMontaListBox::Confirma);
    Liga(btnOK, &QPushButton::clicked, &TfrmMontaListBox::Confirma);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(460, 480);
}

void TfrmMontaListBox::FormShow() {
    TfrmSimples::FormShow();
    edtLocaliza->setFocus();
}

// Takes both the main Return key and the keypad's Enter; returning true stops the key before the
// widget handles it too.
bool TfrmMontaListBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == edtLocaliza || watched == lsbLista)) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Evento([this] { Confirma(); });
            return true;
        }
    }
    return TfrmSimples::eventFilter(watched, event);
}

void TfrmMontaListBox::preencheFiltrada(const QString& filtro) {
    lsbLista->clear();
    const int chave = qryDados->fieldIndex(CampoChave);
    const int texto = qryDados->fieldIndex(CampoString);
    // A column the caller misnamed is a programming error, not an empty list.
    if (chave < 0) qryDados->FieldByName(CampoChave);
    if (texto < 0) qryDados->FieldByName(CampoString);
    for (int r = 0; r < qryDados->RecordCount(); ++r) {
        // The text is trimmed and compared without regard to case, so "sil" keeps "DA SILVA".
        // Skipped rows stay in the query.
        const QString t = qryDados->value(r, texto).toString().trimmed();
        if (!filtro.isEmpty() && !t.contains(filtro, Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(t, lsbLista);
        // Rows are found again by this key and not by position, since a filtered list's positions
        // differ from the query's.
        item->setData(Qt::UserRole, qryDados->value(r, chave).toInt());
    }
}

void TfrmMontaListBox::edtLocalizaChange() {
    const QString texto = edtLocaliza->text().trimmed();
    if (flFilterQry) {
        preencheFiltrada(texto);
        return;
    }
    // The whole text must match, case included: "MAR" does not jump to "MARIA". On a match the
    // focus leaves the edit, so a following Enter confirms from the list.
    const QList<QListWidgetItem*> iguais =
            lsbLista->findItems(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (texto.isEmpty() || iguais.isEmpty()) return;
    lsbLista->setCurrentItem(iguais.first());
    lsbLista->setFocus();
}

void TfrmMontaListBox::Confirma() {
    QListWidgetItem* item = lsbLista->currentItem();
    // An item can be current without being selected, so both are tested; a refusal leaves the
    // dialog open.
    if (!item || !item->isSelected()) {
        Local->MSG_OK(u"Não Foi selecionado Nenhum Item!"_s, true);
        lsbLista->setFocus();
        return;
    }
    // The query is positioned before the dialog ends, so the caller finds it on the picked row.
    qryDados->Locate(CampoChave, item->data(Qt::UserRole));
    setModalResult(mrOk);
}
