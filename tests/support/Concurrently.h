#pragma once
#include "platform/db/Connection.h"

#include <functional>

// Runs `work` on `threads` threads at the same moment, each with its own
// connection to the database of `settings` (opened in its thread, as Qt
// requires). Returns the error text of each thread that failed (empty on success).
QStringList runConcurrently(const db::ConnectionSettings& settings, int threads,
                            const std::function<void(db::Connection&, int index)>& work);
