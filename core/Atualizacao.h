#pragma once
// Versions of the program and the download of their installers.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace db {
class Query;
}

// A version of four numbered parts, compared part by part as numbers.
struct VersaoSistema {
    std::array<int, 4> partes{0, 0, 0, 0};

    static VersaoSistema DeTexto(const QString& texto);
    static VersaoSistema DePartes(int a, int b, int c, int d) {
        return VersaoSistema{{a, b, c, d}};
    }
    // The running program's version (Local.nnVersao1..4).
    static VersaoSistema Atual();
    // "2.0.8.9"
    QString Texto() const;
    // "2_0_8_9", as the installers are named on the download server.
    QString TextoDownload() const;
    // "2089": the parts without points.
    QString Digitos() const;
    auto operator<=>(const VersaoSistema&) const = default;
};

// The version row of an update: what the client needs to fetch and check it.
struct VersaoDisponivel {
    int idSistema = 0;
    int idVersaoSistema = 0;
    VersaoSistema versao;
    QString nnVersao;   // the version text shown to users
    QString dsURL;      // first base address of the installers
    QString dsURLLocal; // second base address, used when the first fails
    QString dsSHA256;   // digest the downloaded installer must have
    bool flVersaoMinima = false;
    bool flAtiva = false;

    // Reads the current row of a query that has the version columns.
    static VersaoDisponivel DaConsulta(const db::Query& q);
};

namespace Atualizacao {

// SQL condition "version of alias V newer than the bound parts :v1..:v4",
// compared part by part so no part is limited to one digit.
QString CondicaoMaisNova(const QString& alias = QStringLiteral("V"));
// Binds :v1..:v4 of a query to a version.
void BindVersao(db::Query& q, const VersaoSistema& v);

// The newest active version of this system newer than the running one and
// released by now (server clock); none when there is none.
std::optional<VersaoDisponivel> BuscaAtualizacao(const VersaoSistema& atual);
// The newest active version of this system released by now, whatever its number.
std::optional<VersaoDisponivel> BuscaUltimaVersao();
// The newest version flagged as minimum released by now (active or not).
std::optional<VersaoSistema> VersaoMinima();

// Base address + "_" + "2_0_8_9" + ".exe".
QString EnderecoInstalador(const QString& base, const VersaoSistema& v);
// Local application data + "Atualizações/" + prefixo + "2089" + ".exe"; the
// folder is created when missing.
QString ArquivoInstalador(const QString& prefixo, const VersaoSistema& v);

// How installers are fetched: an HTTP GET of the address into memory.
// `progresso(recebidos, total)` is called as data arrives (total <= 0 when the
// server did not say). True when the whole body arrived with a success status;
// when the server answered with an error status, `erroHttp` receives its line.
class Baixador {
public:
    virtual ~Baixador() = default;
    virtual bool Baixa(const QString& url, QByteArray& dados,
                       const std::function<void(qint64, qint64)>& progresso,
                       QString* erroHttp = nullptr) = 0;
};
// The one in use (the program's own unless a test installed another).
Baixador& baixador();
void InstalaBaixador(Baixador* b);

// Starts a program with an argument list and environment, without a shell.
// True when the process really started.
using Executor = std::function<bool(const QString& programa, const QStringList& argumentos,
                                    const QProcessEnvironment& ambiente)>;
bool ExecutaPrograma(const QString& programa, const QStringList& argumentos,
                     const QProcessEnvironment& ambiente);
void InstalaExecutor(Executor e); // empty: the program's own

enum class Resultado {
    Iniciado,       // the installer runs; the program must end
    FalhaDownload,  // neither address gave the file
    DigestInvalido, // the file is not the one registered; it was not run
    ArquivoAusente, // downloaded, but no file where it was saved
    NaoIniciou,     // the installer could not be started
};

// Downloads the installer of `v` from its first address, else the second,
// checks its SHA-256 against the registered one, saves it to `arquivo` and
// starts it silently. The login goes to the new version through the
// environment; the password never leaves this program.
// `aoErroHttp` hears each error status a server answered with.
Resultado BaixaEInstala(const VersaoDisponivel& v, const QString& urlPrincipal,
                        const QString& urlAlternativa, const QString& arquivo,
                        const std::function<void(qint64, qint64)>& progresso = {},
                        const std::function<void(const QString&)>& aoErroHttp = {});

// The message shown for a failure of BaixaEInstala (texto of the download
// failure differs between callers).
QString MensagemFalha(Resultado r, const QString& textoFalhaDownload);

// Hex SHA-256 of the data, lower case.
QString Sha256Hex(const QByteArray& dados);

} // namespace Atualizacao
