/*
 * Gives the network tests whole-file reads and writes and short client time-outs; a file that
 * can't be opened reads as a marker text.
 */
#pragma once
#include "platform/net/NetOptions.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT_TRUE returns from this helper only, so the calling test carries on after a failed
    // open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// Time-outs short enough for a peer on this machine.
inline net::Options quick() {
    net::Options o;
    o.connectTimeoutMs = 5000;
    o.timeoutMs = 20000;
    return o;
}
