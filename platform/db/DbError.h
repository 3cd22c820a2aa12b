#pragma once
#include "Exception.h"

namespace db {

enum class ErrorKind {
    ConnectionLost, // the server went away or cannot be reached
    Syntax,         // the statement is malformed or names unknown objects
    Constraint,     // a key, unique, foreign key or check constraint refused the write
    Busy,           // another workstation kept the database locked longer than the wait allows
    Other,
};

// A database failure with the server's own message and the category that
// decides whether the caller reconnects or shows the error.
class DbError : public ivelo::Exception {
public:
    DbError(ErrorKind kind, const QString& message, QString nativeCode = {})
        : ivelo::Exception(message, QStringLiteral("EDatabaseError")),
          m_kind(kind),
          m_nativeCode(std::move(nativeCode)) {}
    ErrorKind kind() const { return m_kind; }
    const QString& nativeCode() const { return m_nativeCode; }
    bool connectionLost() const { return m_kind == ErrorKind::ConnectionLost; }
    bool busy() const { return m_kind == ErrorKind::Busy; }

private:
    ErrorKind m_kind;
    QString m_nativeCode;
};

} // namespace db
