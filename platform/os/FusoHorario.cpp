#include "FusoHorario.h"

#include <QFileInfo>
#include <QtGlobal>

namespace os {

void FixaFusoHorarioDoSistema() {
    if (qEnvironmentVariableIsSet("TZ")) return;
    const QString sistema = QStringLiteral("/etc/localtime");
    if (QFileInfo::exists(sistema)) qputenv("TZ", ":" + sistema.toLocal8Bit());
}

} // namespace os
