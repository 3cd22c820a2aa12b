#pragma once
// Base of the program's exceptions. Handlers show "Erro: <class>." and the
// message, so each exception carries the class name a user would see.
#include <QString>
#include <stdexcept>

namespace ivelo {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message, QString className = QStringLiteral("Exception"))
        : std::runtime_error(message.toStdString()),
          m_message(message),
          m_className(std::move(className)) {}
    const QString& Message() const { return m_message; }
    const QString& ClassName() const { return m_className; }

private:
    QString m_message;
    QString m_className;
};

// Message and class name of any exception, ours or the standard library's.
inline QString exceptionMessage(const std::exception& e) {
    if (auto* x = dynamic_cast<const Exception*>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
inline QString exceptionClassName(const std::exception& e) {
    if (auto* x = dynamic_cast<const Exception*>(&e)) return x->ClassName();
    return QStringLiteral("Exception");
}

} // namespace ivelo
