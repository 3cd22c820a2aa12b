#include "ScriptedResponder.h"
#include "ExportacaoRelatorio.h"
#include "platform/report/PreviewDialog.h"

#include <gtest/gtest.h>

ScriptedResponder::ScriptedResponder() { DialogSeam::install(this); }
ScriptedResponder::~ScriptedResponder() { DialogSeam::install(nullptr); }

int ScriptedResponder::message(const MessageRequest& r) {
    messages.push_back(r);
    if (!m_answers.empty()) {
        Answer a = m_answers.front();
        m_answers.pop_front();
        EXPECT_TRUE(a.contains.isEmpty() || r.text.contains(a.contains))
                << "message \"" << r.text.toStdString() << "\" was answered by the script for \""
                << a.contains.toStdString() << "\"";
        return a.result;
    }
    if (!allowUnscriptedMessages)
        ADD_FAILURE() << "unexpected message: \"" << r.text.toStdString() << "\"";
    if (!r.customButtons.isEmpty()) return r.cancelIndex >= 0 ? r.cancelIndex : 0;
    return r.standardButtons.isEmpty() ? mrOk : r.standardButtons.first();
}

static bool matches(const QString& name, QDialog& d) {
    return d.objectName() == name || QString::fromLatin1(d.metaObject()->className()) == name;
}

int ScriptedResponder::showModal(QDialog& dialog) {
    modalsShown.push_back(QString::fromLatin1(dialog.metaObject()->className()));
    if (auto* preview = qobject_cast<report::PreviewDialog*>(&dialog);
        preview && confereExportacaoDasPreviews)
        ConfereExportacaoDeclarada(preview->report());
    for (auto it = m_modals.begin(); it != m_modals.end(); ++it) {
        if (matches(it->name, dialog)) {
            ModalScript s = std::move(it->script);
            m_modals.erase(it);
            return s(dialog);
        }
    }
    for (auto& m : m_everyModal)
        if (matches(m.name, dialog)) return m.script(dialog);
    if (m_anyModal) return m_anyModal(dialog);
    ADD_FAILURE() << "unexpected modal form: " << dialog.metaObject()->className() << " \""
                  << dialog.windowTitle().toStdString() << "\"";
    return mrCancel;
}

std::optional<QString> ScriptedResponder::input(const InputRequest& r) {
    inputs.push_back(r);
    if (m_inputs.empty()) {
        if (!allowUnscriptedInputs)
            ADD_FAILURE() << "unexpected input request: \"" << r.prompt.toStdString() << "\"";
        return std::nullopt;
    }
    auto v = m_inputs.front();
    m_inputs.pop_front();
    return v;
}

QStringList ScriptedResponder::texts() const {
    QStringList out;
    for (const auto& m : messages) out << m.text;
    return out;
}

bool ScriptedResponder::shown(const QString& contains) const {
    for (const auto& m : messages)
        if (m.text.contains(contains)) return true;
    return false;
}

void ScriptedResponder::verifyConsumed() {
    for (const auto& a : m_answers)
        ADD_FAILURE() << "scripted answer never used: \"" << a.contains.toStdString() << "\"";
    for (const auto& m : m_modals)
        ADD_FAILURE() << "scripted modal form never shown: " << m.name.toStdString();
    m_answers.clear();
    m_modals.clear();
}
