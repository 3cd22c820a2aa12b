#include "ExecutorComandos.h"
#include "platform/db/Exception.h"

#include <QAtomicPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include "core/BuildSettings.h"

QString ComandoExterno::Texto() const {
    QStringList partes;
    for (const QString& p : QStringList{programa} + argumentos) {
        if (p.isEmpty() || p.contains(QLatin1Char(' ')) || p.contains(QLatin1Char('"')))
            partes << QLatin1Char('"') +
                              QString(p).replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                              QLatin1Char('"');
        else
            partes << p;
    }
    return partes.join(QLatin1Char(' '));
}

namespace {
QAtomicPointer<ExecutorComandos> g_instalado;
} // namespace

ExecutorComandos& ExecutorComandos::Atual() {
    static ExecutorProcessos proprio;
    ExecutorComandos* e = g_instalado.loadAcquire();
    return e ? *e : proprio;
}

void ExecutorComandos::Instala(ExecutorComandos* executor) { g_instalado.storeRelease(executor); }

ResultadoComando ExecutorProcessos::Executa(const ComandoExterno& comando, const QString& pasta) {
    ResultadoComando r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!pasta.isEmpty()) p.setWorkingDirectory(pasta);
    p.setProgram(comando.programa);
    p.setArguments(comando.argumentos);
    p.start();
    if (!p.waitForStarted(-1)) {
        r.erro = p.errorString();
        return r;
    }
    r.iniciou = true;
    // Nothing is typed into the command: a program that asks gets end of input.
    p.closeWriteChannel();
    // QProcess keeps reading the pipe into its buffer while it waits.
    p.waitForFinished(-1);
    r.saida = QString::fromLocal8Bit(p.readAll());
    r.terminouNormal = p.exitStatus() == QProcess::NormalExit;
    r.codigoSaida = p.exitCode();
    if (!r.terminouNormal) r.erro = p.errorString();
    return r;
}

namespace ComandosLancamento {

QString SubstituiMarcadores(const QString& modelo, const QMap<QString, QString>& valores) {
    static const QRegularExpression marcador(QStringLiteral("\\{(\\w+)\\}"));
    QString out;
    qsizetype ultimo = 0;
    auto it = marcador.globalMatch(modelo);
    while (it.hasNext()) {
        const auto m = it.next();
        out += modelo.mid(ultimo, m.capturedStart() - ultimo);
        const auto v = valores.constFind(m.captured(1));
        out += v != valores.constEnd() ? *v : m.captured(0);
        ultimo = m.capturedEnd();
    }
    out += modelo.mid(ultimo);
    return out;
}

QList<ComandoExterno> Comandos(const QString& chave, const QString& padrao,
                               const QMap<QString, QString>& valores) {
    QString texto = BuildSettings::value(chave).trimmed();
    if (texto.isEmpty()) texto = padrao;
    const auto invalida = [&] {
        return ivelo::Exception(
                QStringLiteral(
                        "A configuração \"%1\" deve ser uma lista JSON de comandos, cada um uma "
                        "lista de textos (o programa e os seus argumentos).")
                        .arg(chave));
    };
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isArray()) throw invalida();
    QList<ComandoExterno> out;
    for (const QJsonValue& c : doc.array()) {
        if (!c.isArray() || c.toArray().isEmpty()) throw invalida();
        ComandoExterno cmd;
        bool primeiro = true;
        for (const QJsonValue& a : c.toArray()) {
            if (!a.isString()) throw invalida();
            const QString arg = SubstituiMarcadores(a.toString(), valores);
            if (primeiro)
                cmd.programa = arg;
            else
                cmd.argumentos << arg;
            primeiro = false;
        }
        out << cmd;
    }
    return out;
}

QString Executa(const QList<ComandoExterno>& comandos, const QString& pasta,
                const std::function<void(const QString&)>& log) {
    for (const ComandoExterno& c : comandos) {
        log(QStringLiteral("> ") + c.Texto());
        const ResultadoComando r = ExecutorComandos::Atual().Executa(c, pasta);
        const QString saida = r.saida.trimmed();
        if (!saida.isEmpty()) log(saida);
        if (!r.iniciou)
            return QStringLiteral("Não foi possível executar \"%1\": %2").arg(c.programa, r.erro);
        if (!r.terminouNormal)
            return QStringLiteral("\"%1\" terminou de forma anormal: %2").arg(c.programa, r.erro);
        if (r.codigoSaida != 0)
            return QStringLiteral("\"%1\" terminou com o código %2.")
                    .arg(c.programa)
                    .arg(r.codigoSaida);
    }
    return {};
}

} // namespace ComandosLancamento
