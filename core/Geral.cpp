/*
 * Sets up the program's folders and server choice, then opens and keeps its database access.
 * Start-up leaves a server text in Servidor, which SettingsFor later turns into settings for
 * PostgreSQL or for an embedded SQLite file. Queries and commands go through one retry helper that
 * holds the caller in a reconnect dialog while the connection is lost and passes other database
 * errors on as plain exceptions. Inicializa has to run before ConectaBD, which reads the Servidor
 * and DataBase it sets, and the data module must exist by then.
 */
#include "Geral.h"
#include "BuildSettings.h"
#include "DM.h"
#include "EAbort.h"
#include "ufrmErro.h"
#include "database/Setup.h"
#include "database/UsuarioConectado.h"
#include "platform/net/Pinger.h"
#include "platform/os/PrivateFiles.h"
#include "platform/os/Processes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

TGeral::TGeral() = default;

TGeral::~TGeral() { Conexao = nullptr; }

// ------------------------------------------------------------------ start-up

void TGeral::Inicializa() {
    const QString web = BuildSettings::value(BuildSettings::WebServer);
    PaginaDeSuporte = web + QStringLiteral("/Portal");
    PaginaDoMonitorSefaz = BuildSettings::value(BuildSettings::FiscalStatusHost) +
                           QStringLiteral("/?&filter-type-chart=bar&filter-uf=ce");
    DiretorioAnexos = web + QStringLiteral("/ArquivosAnexados/Dexmora/");
    DiretorioTemp = QCoreApplication::applicationDirPath() + QStringLiteral("/Temp/");

    Permissoes.clear();
    CentrosUsuario.clear();
    OperacoesLaboratorio.clear();
    Negacoes.clear();
    Produto = TProduto{};
    ParametroLoja = TParametroLoja{};

    Versao = nnVersao1 + QLatin1Char('.') + nnVersao2 + QLatin1Char('.') + nnVersao3 +
             QLatin1Char('.') + nnVersao4;

    PastaTemporaria = RetornaPastaEspecialDoWindows(28) + QStringLiteral("/Corporativo/") +
                      NomeDaPastaTemporaria + QLatin1Char('/');
    // The embedded database lives here by default: only its owner may look in.
    os::makePrivatePath(PastaTemporaria);
    // Opened only after the folder above was made, since Config.ini lives in it.
    Ini = std::make_unique<IniFile>(PastaTemporaria + QStringLiteral("Config.ini"));

    // Server choice: the internal address when the probe answers, else the public host.
    const bool interno =
            VerificaConexaoLocal(BuildSettings::value(BuildSettings::ProbeAddress), 500);
    const QString endereco = interno ? BuildSettings::value(BuildSettings::InternalServerAddress)
                                     : BuildSettings::value(BuildSettings::PublicServerHost);
    // Reached too when the probe answers but no internal address is configured: the public host is
    // not tried in that case.
    if (endereco.trimmed().isEmpty()) {
        // No server configured: the embedded database.
        Servidor = BuildSettings::value(BuildSettings::DatabaseFile,
                                        PastaTemporaria + QStringLiteral("ivelo.sqlite"));
    } else {
        // Builds the text SettingsFor takes apart again: host "srv" with instance "X" and the
        // default port gives "srv\X,19800", without an instance "srv,19800".
        const QString instancia = BuildSettings::value(BuildSettings::InstanceName);
        Servidor = endereco + (instancia.isEmpty() ? QString() : QLatin1Char('\\') + instancia) +
                   QLatin1Char(',') +
                   BuildSettings::value(BuildSettings::ServerPort, QStringLiteral("19800"));
    }
    DataBase = QStringLiteral("dbComercial");
}

bool TGeral::VerificaConexaoLocal(const QString& servidor, int TimeOut) {
    // The payload is the address itself followed by 255 spaces, so it is always longer than 255
    // bytes.
    QByteArray payload = servidor.toUtf8() + QByteArray(255, ' ');
    return net::ping(servidor, TimeOut, payload);
}

QString TGeral::RetornaPastaEspecialDoWindows(int folder) const {
    // 28 is the local application data folder; others have no meaning here.
    if (folder == 28) return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {};
}

// --------------------------------------------------------------- connection

QString TGeral::MontaLogin() const { return BuildSettings::value(BuildSettings::DatabaseUser); }
QString TGeral::MontaSenha() const {
    return BuildSettings::secret(BuildSettings::DatabasePassword);
}

// Any slash marks a file, as do the two endings, so a host called "srv.db" would be taken for a
// database file.
static bool looksLikeFile(const QString& s) {
    return s.contains(QLatin1Char('/')) ||
           s.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive) ||
           s.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

db::ConnectionSettings TGeral::SettingsFor(const QString& servidor, const QString& database) {
    const QString srv = servidor.trimmed();
    if (srv.isEmpty() || looksLikeFile(srv)) {
        QString file = srv;
        // An empty text falls back to the configured file, or else to a fixed place under the
        // local data folder.
        if (file.isEmpty())
            file = BuildSettings::value(
                    BuildSettings::DatabaseFile,
                    QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Corporativo/Ivelo/ivelo.sqlite"));
        db::ConnectionSettings s;
        s.engine = db::Engine::Sqlite;
        s.file = file;
        const QFileInfo fi(file);
        // Only the last suffix is dropped: for "/d/ivelo.sqlite" a schema "abc" is attached from
        // "/d/ivelo.abc.sqlite", next to the main file.
        const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
        for (const QString& schema : database::attachedSchemas())
            s.attached.insert(schema, base + QLatin1Char('.') + schema + QStringLiteral(".sqlite"));
        return s;
    }
    // host[\instance][,port]: the instance has no meaning for PostgreSQL.
    db::ConnectionSettings s;
    s.engine = db::Engine::Postgres;
    QString hostPart = srv;
    // The port is cut off before the instance: "srv\X,19800" first gives port 19800 and "srv\X",
    // then the host "srv".
    const qsizetype comma = hostPart.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = hostPart.mid(comma + 1).trimmed().toInt(&ok);
        // A port that is no number or lies outside 1 to 65535 keeps the default of the settings;
        // the text after the comma is dropped either way.
        if (ok && port > 0 && port < 65536) s.port = port;
        hostPart = hostPart.left(comma);
    }
    const qsizetype bs = hostPart.indexOf(QLatin1Char('\\'));
    if (bs >= 0) hostPart = hostPart.left(bs);
    s.host = hostPart.trimmed();
    s.database = database;
    s.user = BuildSettings::value(BuildSettings::DatabaseUser);
    s.password = BuildSettings::secret(BuildSettings::DatabasePassword);
    return s;
}

bool TGeral::ConectaBD(QString& Erro) {
    Erro.clear();
    db::Connection* c = DM->ADOConnection1;
    try {
        // Closed first so that the settings are not exchanged under an open session.
        c->Close();
        // Worked out anew on each call, so a changed Servidor or DataBase takes effect at the next
        // connect.
        db::ConnectionSettings s = SettingsFor(Servidor, DataBase);
        s.applicationName = nmSistema.isEmpty() ? QStringLiteral("IVELO") : nmSistema;
        c->setSettings(s);
        c->Open();
        // A new session after a lost one: the acting login goes with the session.
        if (Logado && !nmLogin.isEmpty()) database::DefineUsuarioConectado(*c, nmLogin);
        // The second connection is only closed here; whoever needs it has to open it again.
        if (DM->ADOConnection2->Connected()) DM->ADOConnection2->Close();
        return c->Connected();
    } catch (const std::exception& e) {
        // The class alone does not tell a wrong folder from a server that is down.
        Erro = ivelo::exceptionClassName(e) + QStringLiteral(".\r\r") + ivelo::exceptionMessage(e);
        return false;
    }
}

bool TGeral::ErroNaRede(const std::exception& e) {
    // The cast to a pointer yields null for an exception of another kind, which then counts as no
    // network error instead of throwing.
    if (auto* d = dynamic_cast<const db::DbError*>(&e)) return d->connectionLost();
    return false;
}

void TGeral::HabilitaJanelaPrincipal(bool Value) {
    QWidget* w = JanelaPrincipal;
    // The pointer clears itself when the window is destroyed, so this also covers a connection
    // lost while the program shuts down.
    if (!w) return;
    w->setEnabled(Value);
    if (auto* tlb = w->findChild<QToolBar*>(QStringLiteral("TLB"))) tlb->setEnabled(Value);
    if (auto* sb = w->findChild<QStatusBar*>()) sb->setEnabled(Value);
    if (auto* t = w->findChild<QTimer*>(QStringLiteral("tmrVersoes"))) {
        if (Value) {
            // Starting a running timer would begin its interval again, so a repeated call with
            // true leaves it alone.
            if (!t->isActive()) t->start();
        } else
            t->stop();
    }
}

// Returns only when the dialog ended with mrOk; otherwise it throws, so callers can go on as if
// connected. The main window stays disabled on that second way out.
void TGeral::ReestabeleceConexao() {
    TfrmErro frm(JanelaPrincipal);
    frm.Label2->setText(QStringLiteral("Sem Conexão"));
    frm.Label1->setText(QStringLiteral("Tentando reconectar, Aguarde!"));
    frm.flPermiteSair = false;
    DM->ADOConnection1->Close();
    HabilitaJanelaPrincipal(false);
    frm.flTentarReconectar = true;
    const int r = ShowModal(frm);
    if (r == mrOk) {
        HabilitaJanelaPrincipal(true);
        return;
    }
    // The user chose to leave: nothing pending was committed (the connection is
    // closed), so end the program's loops and unwind the caller.
    QCoreApplication::exit(1);
    throw EAbort(QStringLiteral("Sistema encerrado sem conexão com o banco de dados."));
}

// Runs `step`, reconnecting and retrying while the connection is lost. The same
// recognised error right after a successful reconnect is raised instead of
// looping for ever.
template <typename F>
static auto withRecovery(TGeral& g, F step) {
    // The step may run several times and must be able to start from the beginning each time.
    bool reconnected = false;
    while (true) {
        try {
            return step();
        } catch (const db::DbError& e) {
            // The new exception carries only the text, so ErroNaRede answers false for it further
            // up.
            if (!TGeral::ErroNaRede(e)) throw ivelo::Exception(e.Message());
            // Example: the step fails as lost, the dialog reconnects, the step fails as lost
            // again. If the connection now answers a ping, the fault is not the network and the
            // error is raised; if it is dead again, the dialog returns.
            if (reconnected && DM->ADOConnection1->Connected() && DM->ADOConnection1->ping())
                throw ivelo::Exception(e.Message());
            g.ReestabeleceConexao();
            reconnected = true;
        }
    }
}

void TGeral::AbreConexao(db::Query& qry) {
    withRecovery(*this, [&] {
        qry.Open();
        return 0;
    });
}

qint64 TGeral::ExecutaComando(db::Query& qry) {
    return withRecovery(*this, [&] { return qry.ExecSQL(); });
}

QVariant TGeral::Volte(const QString& Comando, const QString& Campo) {
    return Volte(Comando, Campo, Binds{}, QVariant());
}

QVariant TGeral::Volte(const QString& Comando, const QString& Campo, const QVariant& Default) {
    return Volte(Comando, Campo, Binds{}, Default);
}

QVariant TGeral::Volte(const QString& Comando, const QString& Campo, Binds params,
                       const QVariant& Default) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(Comando);
    for (const auto& [k, v] : params) q.ParamByName(k).Value = v;
    AbreConexao(q);
    // Only the first row is read. No row and a NULL field both give Default and cannot be told
    // apart, while a stored zero is returned as it is.
    const QVariant v = q.IsEmpty() ? QVariant() : q.FieldByName(Campo).Value();
    if (v.isNull()) return Default;
    return v;
}

QDateTime TGeral::DataServidor() {
    const QVariant v = Volte(QStringLiteral("SELECT ivelo_now() AS Data"), QStringLiteral("Data"));
    // An engine that hands the time over as text needs the parse below; text in another format
    // gives an invalid QDateTime.
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool TGeral::Query(const QString& Comando, int qt, Binds params) {
    db::Params p;
    // Bound once outside the retried step, so every attempt runs with the same values.
    for (const auto& [k, v] : params) p.ParamByName(k).Value = v;
    return withRecovery(*this, [&] {
        db::Connection* c = DM->ADOConnection1;
        // The guard is created inside the step, so each attempt has its own transaction on the
        // connection as it then is.
        db::TransactionGuard tx(*c);
        const qint64 n = c->ExecSQL(Comando, p);
        // With qt 1, an update that hits two rows is rolled back and returns false, just as one
        // that hits none; the caller cannot tell which it was.
        if (n == qt) {
            tx.Commit();
            return true;
        }
        tx.Rollback();
        return false;
    });
}

bool TGeral::AlteraStatusFinanceiro(int idStatus, int idVendaDuplicata, bool flVenda) {
    db::StoredProc& sp = DM->spAlteraStatusFinanceiro;
    // The procedure object is shared through the data module, so values of an earlier call are
    // cleared first. It runs outside withRecovery: there is no reconnect and no second attempt.
    sp.Parameters.Clear();
    sp.ParamByName(QStringLiteral("@idStatus")).Value = idStatus;
    sp.ParamByName(QStringLiteral("@idVendaDuplicata")).Value = idVendaDuplicata;
    sp.ParamByName(QStringLiteral("@flVenda")).Value = flVenda;
    // Only the first 20 characters of the login are sent.
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = nmLogin.left(20);
    sp.ExecProc();
    return sp.Sucesso();
}

void TGeral::AtualizaHistoricoAcesso() {
    db::StoredProc& sp = DM->spuAcesso;
    sp.Parameters.Clear();
    sp.ParamByName(QStringLiteral("@idHistoricoAcesso")).Value = idUltimoAcesso;
    sp.ExecProc();
}

void TGeral::SalvaTextoSQL(const db::Query& QRY, const QString& NomeArquivo,
                           const QString& DiretorioAlternativo) {
    QString pasta = DiretorioAlternativo;
    // The caller's folder wins over the one in Config.ini; with neither, nothing is written and no
    // error is raised. Ini is null until Inicializa has run.
    if (pasta.isEmpty() && Ini)
        pasta = Ini->ReadString(QStringLiteral("KOV"), QStringLiteral("CaminhoSalvarTextoSQL"));
    if (pasta.isEmpty()) return;
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    // The file name is the program's own; keep it inside the folder.
    QString nome = Sistema + QLatin1Char('_') + NomeArquivo;
    nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // An earlier file of the same name is overwritten. The folder is not created, so a missing one
    // ends in the exception below. Only the SQL text is written, not the parameter values.
    QFile f(pasta + nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw ivelo::Exception(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(f.fileName()));
    f.write(QRY.SQL.Text().toUtf8());
}

bool TGeral::ProcessoExiste(const QString& NomeExe) const { return os::processExists(NomeExe); }
