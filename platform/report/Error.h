#pragma once
#include <QString>
#include <stdexcept>

namespace report {

// A fault in a layout, an expression or a data file: reported with the place
// it was found, so whoever edits a layout sees what to fix.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace report
