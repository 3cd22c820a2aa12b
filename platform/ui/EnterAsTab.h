#pragma once
#include <QObject>

class QWidget;

class QAbstractButton;

// Enter moves the focus to the next control, as the shops' users are used to.
// Multi-line editors and grids keep their own Enter; Enter on a push or tool
// button presses it. A widget can opt out with the dynamic property
// "EnterAsTab" = false. A date-time box is left whole by one Enter (Tab walks
// its sections). A helper button with "EnterSalta" = true is passed over by
// Enter and reached with Tab.
//
// Enter never leaves a window without its work done: a way out (see
// BotaoDeSaida) is passed over like a helper button, and Enter on one that
// Tab reached moves on instead of pressing it. So from the last field Enter
// reaches the button that confirms, and presses it next; Esc, a click or
// Space leave.
//
// A box with a button of its own (a picker: the person of a user, the company
// of a shop) presses it with F4 or Alt+Down, the keys that open a combo box,
// and a read-only one with Space too, so it can be used without the mouse.
class EnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit EnterAsTab(QObject* parent = nullptr) : QObject(parent) {}
    bool enabled = true;
    // Installs the filter on `root` and every child widget created later.
    static EnterAsTab* install(QWidget* root);
    // Moves the focus on from `w` as Enter does: to the next control, past
    // the helper buttons Enter leaves to Tab. For a field that answers Enter
    // itself (a code looked up) once its work is done.
    static void avanca(QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A button that leaves its window without doing the window's work: marked
// with the dynamic property "Papel" = "Sair", the reject role of a button
// box, or a caption that says so ("Cancelar", "Fechar", "Sair", "Voltar").
// "Papel" = "Acao" marks one whose caption says it but which acts (cancels
// a document, say).
bool BotaoDeSaida(const QAbstractButton* b);
