#pragma once
#include <QString>
#include <QStringList>

namespace ivelo {
// Logs in with IVELO_SMOKE_LOGIN / IVELO_SMOKE_PASSWORD (an expired password
// is changed to IVELO_SMOKE_NEWPASSWORD), opens every registered form of the
// main menu once and saves into the folder `pasta` a picture of the main
// window after the login ("00-principal.png") and one with each form as it
// opened ("NN-<class>.png"); returns 0 only when nothing failed.
int runSmoke(const QString& pasta, const QStringList& argumentos);
} // namespace ivelo
