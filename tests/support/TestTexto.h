#pragma once
#include <QString>
#include <string>

// Short spellings for comparing Qt text in test assertions.
inline std::string s(const QString& q) { return q.toStdString(); }
inline QString u(const char* t) { return QString::fromUtf8(t); }
