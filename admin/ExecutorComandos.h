#pragma once
// Developer commands of the release tool (installer build, source update and
// commit). A command is a program and its argument list, started without a
// shell, so nothing a user typed can become another command or argument.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

struct ComandoExterno {
    QString programa;
    QStringList argumentos;
    // The command as shown in the log (arguments with blanks in double quotes).
    QString Texto() const;
    bool operator==(const ComandoExterno&) const = default;
};

struct ResultadoComando {
    bool iniciou = false; // the program could be started
    int codigoSaida = -1; // its exit code (meaningful when it ended normally)
    bool terminouNormal = false;
    QString saida; // standard output and standard error, in the order written
    QString erro;  // why it could not be started or did not end normally
    bool Sucesso() const { return iniciou && terminouNormal && codigoSaida == 0; }
};

// Runs one command and waits for it. Implementations must be usable from a
// worker thread (the update step runs on one).
class ExecutorComandos {
public:
    virtual ~ExecutorComandos() = default;
    virtual ResultadoComando Executa(const ComandoExterno& comando, const QString& pasta) = 0;

    // The runner in use: the program's own (QProcess) unless a test installed another.
    static ExecutorComandos& Atual();
    // Installs a runner (not owned); nullptr puts the program's own back.
    static void Instala(ExecutorComandos* executor);
};

// The program's own runner: QProcess in the given folder, output channels merged.
class ExecutorProcessos : public ExecutorComandos {
public:
    ResultadoComando Executa(const ComandoExterno& comando, const QString& pasta) override;
};

namespace ComandosLancamento {

// Replaces each {nome} of the text by its value, in one pass: a value that
// itself holds "{...}" stays as it is. Unknown names stay as written.
QString SubstituiMarcadores(const QString& modelo, const QMap<QString, QString>& valores);

// The commands of a step, from a setting holding a JSON array of commands,
// each an array of strings (program first), or from `padrao` when the setting
// is empty; the markers are replaced inside each argument, never splitting
// it. Throws ivelo::Exception when the setting is not such an array.
QList<ComandoExterno> Comandos(const QString& chave, const QString& padrao,
                               const QMap<QString, QString>& valores);

// Runs the commands in order in `pasta`, handing each one's output to `log`;
// stops at the first one that fails and returns its failure text (empty when
// all succeeded).
QString Executa(const QList<ComandoExterno>& comandos, const QString& pasta,
                const std::function<void(const QString&)>& log);

} // namespace ComandosLancamento
