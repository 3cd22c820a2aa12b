#include "CodigoBarrasCarne.h"

#include <QRegularExpression>

namespace recebiveis {

QString CodigoBarrasCarne(int tipo, qint64 codigo, qint64 idFatura) {
    const QString cd = QString::number(codigo), fatura = QString::number(idFatura);
    if ((tipo != 1 && tipo != 2) || codigo < 0 || idFatura < 0 || cd.size() > DigitosCodigoCarne ||
        fatura.size() > DigitosFaturaCarne)
        return {};
    return QStringLiteral("0%1").arg(tipo) +
           cd.rightJustified(DigitosCodigoCarne, QLatin1Char('0')) +
           fatura.rightJustified(DigitosFaturaCarne, QLatin1Char('0'));
}

LeituraCarne LeCodigoBarras(const QString& lido) {
    static const QRegularExpression formato(QStringLiteral("^0(0[12])(\\d{7})(\\d{8})$"));
    const QRegularExpressionMatch m = formato.match(lido.trimmed());
    LeituraCarne r;
    if (!m.hasMatch()) return r;
    r.tipo = m.captured(1).toInt();
    r.codigo = m.captured(2).toLongLong();
    r.idFatura = m.captured(3).toLongLong();
    r.valida = r.codigo > 0 && r.idFatura > 0;
    return r;
}

} // namespace recebiveis
