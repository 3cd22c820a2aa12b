#include "ImportacaoLegado.h"
#include "core/Local.h"
#include "platform/db/Exception.h"
#include "platform/ui/Regional.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace importacao {

QStringList DecodificaLinhas(const QByteArray& conteudo) {
    QStringDecoder ansi("windows-1252");
    QString texto = ansi(conteudo);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (texto.endsWith(QLatin1Char('\n'))) texto.chop(1);
    if (texto.isEmpty()) return {};
    return texto.split(QLatin1Char('\n'));
}

QStringList LeLinhas(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    return DecodificaLinhas(f.readAll());
}

int ContaLinhas(const QString& caminho) {
    try {
        return static_cast<int>(LeLinhas(caminho).size());
    } catch (const std::exception&) {
        return 0;
    }
}

Colunas::Colunas(const QString& linha, QChar separador) {
    m_colunas = linha.split(separador);
    for (QString& c : m_colunas) c.remove(QLatin1Char('"'));
}

QString Colunas::operator[](int coluna) const {
    if (m_colunas.isEmpty() || coluna < 1) return {};
    return m_colunas[qMin(coluna, quantidade()) - 1];
}

std::optional<qint64> LeInteiro(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<Currency> LeMoeda(const QString& texto) {
    QString t = texto.trimmed();
    t.remove(QStringLiteral("R$"));
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char('%'));
    t = t.trimmed();
    static const QRegularExpression numero(QStringLiteral("^[-+]?\\d+(,\\d*)?$|^[-+]?,\\d+$"));
    if (!numero.match(t).hasMatch()) return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    Currency v;
    try {
        if (!Currency::parse(t, v)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return v;
}

std::optional<QDate> LeData(const QString& texto) {
    const QString t = texto.trimmed();
    // A time alone reads as a date of the old calendar's day zero: not a date here.
    if (!t.contains(QLatin1Char('/')) || TGeral::VerificaInt(t)) return std::nullopt;
    QDateTime d;
    if (!regional::parseDateTime(t, d)) return std::nullopt;
    return d.date();
}

QString NomeArquivoErros(const QDateTime& servidor, const QString& extensao) {
    return QStringLiteral("ArquivoErros_") + servidor.toString(QStringLiteral("ddMMyyyyHHmmss")) + extensao;
}

void GravaLinhas(const QString& caminho, const QStringList& linhas) {
    QStringEncoder ansi("windows-1252");
    QByteArray bytes;
    for (const QString& l : linhas) {
        bytes += ansi(l);
        bytes += "\r\n";
    }
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw ivelo::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
}

QString OfereceArquivoErros(const QString& arquivoEntrada, const QStringList& linhas, const QString& extensao) {
    if (Local->MSG_SIM_NAO(MsgComErros) != mrYes) return {};
    const QString pastaEntrada = QFileInfo(arquivoEntrada).absolutePath();
    QString pasta = pastaEntrada;
    if (!Local->SelectDirectory(QStringLiteral("Selecione o diretório:"), pastaEntrada, pasta)) pasta = pastaEntrada;
    const QString caminho = QDir(pasta).filePath(NomeArquivoErros(Local->DataServidor(), extensao));
    GravaLinhas(caminho, linhas);
    return caminho;
}

QString Resumo::texto() const {
    return QStringLiteral("Linhas lidas: %1 | gravadas: %2 | com erro: %3 | ignoradas: %4")
        .arg(lidas)
        .arg(gravadas)
        .arg(comErro)
        .arg(ignoradas) +
           (desfeita ? QStringLiteral(" | nada foi gravado: a importação foi desfeita") : QString());
}

} // namespace importacao
