#pragma once
#include "core/DialogSeam.h"
#include "core/ModalResult.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

// Answers every dialog from a script and records it. A dialog nobody scripted
// fails the test (and is answered with its cancel/default button) instead of
// waiting for a click that never comes.
class ScriptedResponder : public DialogResponder {
public:
    struct Answer {
        QString contains;  // the message text must contain this (empty: any)
        int result = mrOk; // ModalResult code, or the custom button index
    };
    using ModalScript = std::function<int(QDialog&)>;

    ScriptedResponder();
    ~ScriptedResponder() override;

    // Queue the answer to the next message box.
    void answer(int result, const QString& contains = {}) {
        m_answers.push_back({contains, result});
    }
    // Answer every message box that nobody queued with its first button, without failing.
    bool allowUnscriptedMessages = false;
    // The next modal form whose object name or class name matches runs `script`
    // (which may fill it and return a result, or call dialog.exec()).
    void onModal(const QString& name, ModalScript script) {
        m_modals.push_back({name, std::move(script)});
    }
    // Every modal form of this name runs `script`, as often as it shows.
    void onEveryModal(const QString& name, ModalScript script) {
        m_everyModal.push_back({name, std::move(script)});
    }
    // Every modal form nobody scripted by name runs `script`, without failing
    // (a walk over every window measures what the windows open).
    void onAnyModal(ModalScript script) { m_anyModal = std::move(script); }
    // Answer every input box and chooser nobody queued with "cancelled", without failing.
    bool allowUnscriptedInputs = false;
    void input(std::optional<QString> value) { m_inputs.push_back(std::move(value)); }
    // Every report preview is checked (ConfereExportacaoDeclarada) before its
    // script runs. A printed document (a boleto, a label, a receipt) has no
    // columns, nor has a layout made up to test the preview itself: their
    // tests turn this off.
    bool confereExportacaoDasPreviews = true;

    int message(const MessageRequest& request) override;
    int showModal(QDialog& dialog) override;
    std::optional<QString> input(const InputRequest& request) override;

    std::vector<MessageRequest> messages;
    std::vector<QString> modalsShown;
    std::vector<InputRequest> inputs;

    // Texts of the messages shown so far.
    QStringList texts() const;
    bool shown(const QString& contains) const;
    // Fails the test for scripted answers that were never used.
    void verifyConsumed();

private:
    struct Modal {
        QString name;
        ModalScript script;
    };
    std::deque<Answer> m_answers;
    std::deque<Modal> m_modals;
    std::vector<Modal> m_everyModal;
    ModalScript m_anyModal;
    std::deque<std::optional<QString>> m_inputs;
};
