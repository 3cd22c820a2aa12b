/*
 * Finds a newer or a minimum version of the program in the database, downloads its installer,
 * checks it against the registered SHA-256 and starts it. The queries yield a VersaoDisponivel or
 * a bare VersaoSistema; the address and file name are built from the version, and BaixaEInstala
 * takes them together with the row's digest. Download and program start go through two replaceable
 * hooks, g_baixador and g_executor, shared by the whole process. The outcome comes back as a
 * Resultado, which MensagemFalha turns into text for the user.
 */
#include "Atualizacao.h"
#include "DM.h"
#include "Local.h"
#include "platform/net/HttpClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

// ------------------------------------------------------------------ versions

VersaoSistema VersaoSistema::DeTexto(const QString& texto) {
    VersaoSistema v;
    const QStringList p = TLocal::PartesVersao(texto);
    // The loop reads entries 0 to 3, so PartesVersao has to return at least four. A part that is
    // not a number becomes 0.
    for (int i = 0; i < 4; ++i) v.partes[static_cast<size_t>(i)] = p[i].toInt();
    return v;
}

VersaoSistema VersaoSistema::Atual() {
    return DePartes(Local->nnVersao1.toInt(), Local->nnVersao2.toInt(), Local->nnVersao3.toInt(),
                    Local->nnVersao4.toInt());
}

QString VersaoSistema::Texto() const {
    return QStringLiteral("%1.%2.%3.%4")
            .arg(partes[0])
            .arg(partes[1])
            .arg(partes[2])
            .arg(partes[3]);
}

QString VersaoSistema::TextoDownload() const {
    return Texto().replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString VersaoSistema::Digitos() const { return Texto().remove(QLatin1Char('.')); }

// Reads the row the query stands on and does not move it. The columns must carry the names that
// colunasVersao selects, so a column added here has to be added there too.
VersaoDisponivel VersaoDisponivel::DaConsulta(const db::Query& q) {
    VersaoDisponivel v;
    v.idSistema = q.FieldByName(QStringLiteral("idSistema")).AsInteger();
    v.idVersaoSistema = q.FieldByName(QStringLiteral("idVersaoSistema")).AsInteger();
    v.versao = VersaoSistema::DePartes(q.FieldByName(QStringLiteral("nnVersao1")).AsInteger(),
                                       q.FieldByName(QStringLiteral("nnVersao2")).AsInteger(),
                                       q.FieldByName(QStringLiteral("nnVersao3")).AsInteger(),
                                       q.FieldByName(QStringLiteral("nnVersao4")).AsInteger());
    v.nnVersao = q.FieldByName(QStringLiteral("nnVersao")).AsString();
    v.dsURL = q.FieldByName(QStringLiteral("dsURL")).AsString().trimmed();
    v.dsURLLocal = q.FieldByName(QStringLiteral("dsURLLocal")).AsString().trimmed();
    v.dsSHA256 = q.FieldByName(QStringLiteral("dsSHA256")).AsString().trimmed();
    v.flVersaoMinima = q.FieldByName(QStringLiteral("flVersaoMinima")).AsBoolean();
    v.flAtiva = q.FieldByName(QStringLiteral("flAtiva")).AsBoolean();
    return v;
}

namespace Atualizacao {

QString CondicaoMaisNova(const QString& a) {
    return QStringLiteral("(%1.nnVersao1 > :v1 OR (%1.nnVersao1 = :v1 AND (%1.nnVersao2 > :v2 OR "
                          "(%1.nnVersao2 = :v2 AND "
                          "(%1.nnVersao3 > :v3 OR (%1.nnVersao3 = :v3 AND %1.nnVersao4 > :v4))))))")
            .arg(a);
}

// Parts 0 to 3 go to the parameters v1 to v4, so the query's text must already hold
// CondicaoMaisNova.
void BindVersao(db::Query& q, const VersaoSistema& v) {
    for (int i = 0; i < 4; ++i)
        q.ParamByName(QStringLiteral("v%1").arg(i + 1)).Value = v.partes[static_cast<size_t>(i)];
}

// The dotted nnVersao is joined by the database out of four numbers, each cast to text first. The
// trailing space matters, since busca appends FROM directly.
static QString colunasVersao(const db::Dialect& d) {
    const QString nn = d.castText(QStringLiteral("V.nnVersao1")) + QStringLiteral(" || '.' || ") +
                       d.castText(QStringLiteral("V.nnVersao2")) + QStringLiteral(" || '.' || ") +
                       d.castText(QStringLiteral("V.nnVersao3")) + QStringLiteral(" || '.' || ") +
                       d.castText(QStringLiteral("V.nnVersao4"));
    return QStringLiteral("S.idSistema, S.nmSistema, ") + nn +
           QStringLiteral(" AS nnVersao, S.dsURL, S.dsURLLocal, V.idVersaoSistema, V.nnVersao1, "
                          "V.nnVersao2, "
                          "V.nnVersao3, V.nnVersao4, V.dsVersao, V.dtLancamento, V.flAtiva, "
                          "V.flVersaoMinima, V.dsSHA256 ");
}

// Gives the highest version that is active, belongs to an active system with this program's name
// and whose release date has come. A null maisNovaQue drops the lower bound, which is how
// BuscaUltimaVersao differs from BuscaAtualizacao.
static std::optional<VersaoDisponivel> busca(const VersaoSistema* maisNovaQue) {
    db::Connection* c = DM->ADOConnection1;
    db::Query q(c);
    QString sql =
            QStringLiteral("SELECT ") + colunasVersao(c->dialect()) +
            QStringLiteral("FROM segVersaoSistema V JOIN segSistema S ON S.idSistema = V.idSistema "
                           "WHERE S.nmSistema = :nmSistema AND V.flAtiva = 1 AND S.flAtiva = 1 "
                           "AND V.dtLancamento <= ") +
            c->dialect().now();
    if (maisNovaQue) sql += QStringLiteral(" AND ") + CondicaoMaisNova();
    // Sorting on the four numeric columns puts 2.10 above 2.9, which sorting on the text nnVersao
    // would not do.
    sql += QStringLiteral(" ORDER BY V.nnVersao1 DESC, V.nnVersao2 DESC, V.nnVersao3 DESC, "
                          "V.nnVersao4 DESC") +
           db::Dialect::limit(1);
    q.SQL.setText(sql);
    q.ParamByName(QStringLiteral("nmSistema")).Value = Local->nmSistema;
    // Bound under the same test that added the condition, since without it the SQL has no v1 to
    // v4.
    if (maisNovaQue) BindVersao(q, *maisNovaQue);
    Local->AbreConexao(q);
    if (q.IsEmpty()) return std::nullopt;
    return VersaoDisponivel::DaConsulta(q);
}

std::optional<VersaoDisponivel> BuscaAtualizacao(const VersaoSistema& atual) {
    return busca(&atual);
}

std::optional<VersaoDisponivel> BuscaUltimaVersao() { return busca(nullptr); }

// The highest released version marked as minimum. Unlike busca, it does not look at flAtiva, so a
// version no longer active can still set the minimum.
std::optional<VersaoSistema> VersaoMinima() {
    db::Connection* c = DM->ADOConnection1;
    db::Query q(c);
    q.SQL.setText(QStringLiteral("SELECT V.nnVersao1, V.nnVersao2, V.nnVersao3, V.nnVersao4 FROM "
                                 "segVersaoSistema V "
                                 "WHERE V.flVersaoMinima = 1 AND V.dtLancamento <= ") +
                  c->dialect().now() +
                  QStringLiteral(" AND V.idSistema IN (SELECT S.idSistema FROM segSistema S WHERE "
                                 "S.nmSistema = :nmSistema) "
                                 "ORDER BY V.nnVersao1 DESC, V.nnVersao2 DESC, V.nnVersao3 DESC, "
                                 "V.nnVersao4 DESC") +
                  db::Dialect::limit(1));
    q.ParamByName(QStringLiteral("nmSistema")).Value = Local->nmSistema;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return std::nullopt;
    return VersaoSistema::DePartes(q.FieldByName(QStringLiteral("nnVersao1")).AsInteger(),
                                   q.FieldByName(QStringLiteral("nnVersao2")).AsInteger(),
                                   q.FieldByName(QStringLiteral("nnVersao3")).AsInteger(),
                                   q.FieldByName(QStringLiteral("nnVersao4")).AsInteger());
}

QString EnderecoInstalador(const QString& base, const VersaoSistema& v) {
    return base + QLatin1Char('_') + v.TextoDownload() + QStringLiteral(".exe");
}

QString ArquivoInstalador(const QString& prefixo, const VersaoSistema& v) {
    QString pasta = Local->RetornaPastaEspecialDoWindows(28);
    if (pasta.isEmpty()) pasta = QCoreApplication::applicationDirPath();
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    pasta += QStringLiteral("Atualizações/");
    // mkdir creates just the last folder of the path, so the one above must exist; a folder
    // already there is left alone.
    QDir().mkdir(pasta);
    return pasta + prefixo + v.Digitos() + QStringLiteral(".exe");
}

// ------------------------------------------------------------ download seam

namespace {

// HTTP(S) GET into memory. Installers can be large: the call has no overall
// limit and relies on the stall time-out instead.
class BaixadorHttp : public Baixador {
public:
    // Both an HTTP refusal and an exception return false, but only the refusal fills erroHttp with
    // the status line. The caller can thus tell a server's answer from a connection that failed.
    // The data is assigned only on success.
    bool Baixa(const QString& url, QByteArray& dados,
               const std::function<void(qint64, qint64)>& progresso, QString* erroHttp) override {
        try {
            net::Options opcoes;
            opcoes.timeoutMs = 0;
            net::HttpClient cliente(opcoes);
            net::HttpRequest pedido = net::HttpRequest::get(url);
            pedido.progress = [&progresso](qint64 feito, qint64 total) {
                if (progresso) progresso(feito, total);
                return true;
            };
            const net::HttpResponse resposta = cliente.send(pedido);
            if (!resposta.ok()) {
                if (erroHttp) *erroHttp = QString::fromLatin1(resposta.statusLine).trimmed();
                return false;
            }
            dados = resposta.body;
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

Baixador* g_baixador = nullptr;
Executor g_executor;

} // namespace

// An installed downloader takes the place of the HTTP one until InstalaBaixador(nullptr). Only the
// pointer is kept, so its owner must keep the object alive meanwhile.
Baixador& baixador() {
    static BaixadorHttp padrao;
    return g_baixador ? *g_baixador : padrao;
}

void InstalaBaixador(Baixador* b) { g_baixador = b; }

bool ExecutaPrograma(const QString& programa, const QStringList& argumentos,
                     const QProcessEnvironment& ambiente) {
    if (g_executor) return g_executor(programa, argumentos, ambiente);
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    p.setProcessEnvironment(ambiente);
    // Detached, so the started program goes on after this one exits; true says that it started,
    // not that it finished well.
    return p.startDetached();
}

void InstalaExecutor(Executor e) { g_executor = std::move(e); }

// The digits come out in lower case, which is why BaixaEInstala lowers the registered digest
// before comparing.
QString Sha256Hex(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

Resultado BaixaEInstala(const VersaoDisponivel& v, const QString& urlPrincipal,
                        const QString& urlAlternativa, const QString& arquivo,
                        const std::function<void(qint64, qint64)>& progresso,
                        const std::function<void(const QString&)>& aoErroHttp) {
    const QString esperado = v.dsSHA256.trimmed().toLower();
    QByteArray dados;
    bool baixou = false, confere = false;
    // The second address is tried when the first fails and also when its file has the wrong
    // digest. If the first delivers a wrong file and the second cannot be reached, baixou is true
    // and confere false, so the result is DigestInvalido, not FalhaDownload. A version registered
    // without a digest never matches and ends the same way.
    for (const QString& url : {urlPrincipal, urlAlternativa}) {
        if (url.trimmed().isEmpty()) continue;
        dados.clear();
        QString erroHttp;
        if (!baixador().Baixa(
                    url, dados, progresso ? progresso : [](qint64, qint64) {}, &erroHttp)) {
            if (!erroHttp.isEmpty() && aoErroHttp) aoErroHttp(erroHttp);
            continue;
        }
        baixou = true;
        if (!esperado.isEmpty() && Sha256Hex(dados) == esperado) {
            confere = true;
            break;
        }
    }
    if (!baixou) return Resultado::FalhaDownload;
    if (!confere) return Resultado::DigestInvalido;

    QSaveFile f(arquivo);
    if (f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size()) f.commit();
    if (!QFile::exists(arquivo)) return Resultado::ArquivoAusente;
    // Adds to the permissions the file has; on Unix it could not be started without the execute
    // bit.
    QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOwner);

    // The installer gets a changed copy of the environment: the password variables are taken out
    // so that it does not inherit them, while this process keeps its own.
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    for (const QString& k :
         {QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("IVELO_SMOKE_NEWPASSWORD"),
          QStringLiteral("IVELO_ADMINPASSWORD")})
        amb.remove(k);
    amb.insert(QStringLiteral("IVELO_LOGIN"), Local->nmLogin);
    // The installer puts the new version where this one is installed (the
    // program runs from <prefix>/bin).
    amb.insert(QStringLiteral("IVELO_INSTALL_DIR"),
               QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    return ExecutaPrograma(arquivo, {QStringLiteral("/SILENT")}, amb) ? Resultado::Iniciado
                                                                      : Resultado::NaoIniciou;
}

QString MensagemFalha(Resultado r, const QString& textoFalhaDownload) {
    const QString endereco = QStringLiteral("\r\rEndereço: ") + Local->PaginaDeSuporte;
    switch (r) {
    case Resultado::FalhaDownload: return textoFalhaDownload + endereco;
    case Resultado::DigestInvalido:
        return QStringLiteral("O arquivo de instalação baixado não confere com o da versão "
                              "registrada e não será "
                              "executado.\rBaixe-o e faça a instalação manualmente.") +
               endereco;
    case Resultado::NaoIniciou:
        return QStringLiteral("Não foi possível iniciar o arquivo de instalação.\rFaça a "
                              "instalação manualmente.") +
               endereco;
    // Iniciado and ArquivoAusente land here and give an empty text.
    default: return {};
    }
}

} // namespace Atualizacao
