#pragma once
#include <QString>
#include <QStringList>

namespace ivelo {
// Logs in with IVELO_SMOKE_LOGIN / IVELO_SMOKE_PASSWORD (an expired password
// is changed to IVELO_SMOKE_NEWPASSWORD), opens every registered form of the
// main menu once, saves a picture of the main window to `arquivoPng` and
// returns 0 only when nothing failed.
int runSmoke(const QString& arquivoPng, const QStringList& argumentos);
}
