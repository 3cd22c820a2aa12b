/*
 * Builds a semicolon-separated file in steps: Texto makes a field, Linha joins fields, Conteudo
 * turns lines into bytes and Grava writes them. Linha escapes nothing, so text must pass through
 * Texto first.
 */
#include "ArquivoCSV.h"
#include "platform/db/Exception.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace csv {

QString Texto(const QString& valor) {
    QString s = valor;
    if (!s.isEmpty()) {
        const QChar c = s.front();
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            s.prepend(QLatin1Char('\''));
    }
    // The apostrophe is already in place here, so it ends up inside the quotes: =A;B becomes '=A;B
    // and then "'=A;B".
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

QString Linha(const QStringList& campos) { return campos.join(QLatin1Char(';')); }

QByteArray Conteudo(const QStringList& linhas) {
    QStringEncoder ansi("windows-1252");
    QByteArray out;
    for (const QString& l : linhas) {
        out += ansi.encode(l);
        out += "\r\n";
    }
    return out;
}

void Grava(const QString& caminho, const QStringList& linhas) {
    QSaveFile f(caminho);
    // QSaveFile writes to a temporary file until commit(), so a failed write leaves an existing
    // file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(Conteudo(linhas)) < 0 || !f.commit())
        throw ivelo::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                       .arg(caminho, f.errorString()));
}

} // namespace csv
