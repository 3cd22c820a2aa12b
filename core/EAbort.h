#pragma once
#include "platform/db/Exception.h"

// The silent abort: ends the current action without a message (a required
// field left empty, a refused close). Event handlers and the application's
// error handler show nothing for it.
class EAbort : public ivelo::Exception {
public:
    EAbort() : ivelo::Exception(QStringLiteral("Operation aborted"), QStringLiteral("EAbort")) {}
    explicit EAbort(const QString& why) : ivelo::Exception(why, QStringLiteral("EAbort")) {}
};
[[noreturn]] void Abort();
