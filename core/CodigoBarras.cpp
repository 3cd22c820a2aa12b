/*
 * Reduces a scanned label to its bare product code: "7890000012345" becomes "012345" and then
 * "12345".
 */
#include "CodigoBarras.h"
#include "Geral.h"

QString NormalizaCodigoBarras(const QString& codigo) {
    QString c = codigo.trimmed();
    if (c.size() == 13) {
        c = TGeral::RemoveZeros(QString(c).remove(QStringLiteral("7890000")));
        c = TGeral::RemoveZeros(QString(c).remove(QStringLiteral("7800000")));
    }
    return TGeral::RemoveZeros(c);
}
