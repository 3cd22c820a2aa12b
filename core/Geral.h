#pragma once
// TGeral: the shared utility class. Its state is the logged-in user's; its
// methods are spread over one mixin per concern so that each stays readable.
#include "GeralArquivos.h"
#include "GeralControles.h"
#include "GeralExcel.h"
#include "GeralFormatacao.h"
#include "GeralFormularios.h"
#include "GeralLogin.h"
#include "GeralMensagens.h"
#include "GeralPermissoes.h"
#include "GeralRelatorios.h"
#include "IniFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StringList.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <memory>

class QWidget;

// A named connection of Config.ini: server text and database name.
struct TConexao {
    QString Servidor;
    QString Database;
};

// The shop of the current fiscal-manager call.
struct TParametroLoja {
    int idLoja = 0;
    int cdLoja = 0;
    QString nmLoja;
    QString nmGrupo;
    QString dsSenha;
    QString CNPJLoja;
};

// The product last picked in the product lookup.
struct TProduto {
    int idProdutoLoja = 0;
    int idProduto = 0;
    QString dsProduto, cdProduto, cdReferencia, nmMarca, nmModelo, nmFabricante;
    double aliqICMS = 0;
    double vlTabela = 0;
    int qtAtual = 0;
    int qtVenda = 0;
    double vlVenda = 0, vlDesconto = 0, vlBruto = 0;
    bool flSemContagem = false;
    bool flValorTabela = false;
    int idGrupo = 0;
    // The shop's stock does not limit the sale (not counted, an incoming
    // movement, or a lens product without stock row): qtAtual means nothing.
    bool flEstoqueIlimitado = false;
};

using Binds = std::initializer_list<std::pair<QString, QVariant>>;

class TGeral : public TGeralMensagens,
               public TGeralFormatacao,
               public TGeralControles,
               public TGeralPermissoes,
               public TGeralFormularios,
               public TGeralArquivos,
               public TGeralExcel,
               public TGeralRelatorios,
               public TGeralLogin {
public:
    TGeral();
    virtual ~TGeral();
    TGeral(const TGeral&) = delete;
    TGeral& operator=(const TGeral&) = delete;

    // ---------------------------------------------------------------- state
    QString nmLogin;
    QString Nome;
    int idUsuario = 0;
    int idUsuarioCorporativo = 0;
    int idUltimoAcesso = 0;
    int idLoja = 0;
    int idUnidade = 0;
    QString nmLoja;
    QString cdCNPJL;
    QString DataBase;
    QString Servidor;
    bool Logado = false;
    double prcDesconto = 0;
    std::unique_ptr<TConexao> ConexaoPrincipal, ConexaoSecundaria, ConexaoDeTeste;
    TConexao* Conexao = nullptr;
    bool ContinuaAposLogin = false;

    // Identity (set by TLocal).
    QString Sistema;
    QString nmSistema;
    QString dsSistema;
    QString Versao;
    QString nnVersao1, nnVersao2, nnVersao3, nnVersao4;
    QColor CorSistema;
    QColor CorFontesLogin;
    QString Copyright;

    bool flEmitiu = false;
    bool flCancelou = false;
    QString DiretorioAnexos;
    QString DiretorioTemp;
    QString PaginaDeSuporte;
    QString PaginaDoMonitorSefaz;
    QString NomeDaPastaTemporaria;
    QString PastaTemporaria;
    QDateTime dtServidor;
    QString VisibilidadeLoja;
    StringList Permissoes;
    StringList OperacoesLaboratorio;
    StringList CentrosUsuario;
    StringList Negacoes;
    QString Coringa;
    TProduto Produto;
    std::unique_ptr<IniFile> Ini;
    TParametroLoja ParametroLoja;

    // ---------------------------------------------------------- start-up
    // Folders, lists, Config.ini and the server choice. TLocal sets the
    // identity first and then calls it.
    void Inicializa();
    bool VerificaConexaoLocal(const QString& Servidor, int TimeOut);
    QString RetornaPastaEspecialDoWindows(int folder) const;
    virtual void MetodosAposLogin() {}

    // -------------------------------------------------- connection, queries
    // Rebuilds the main connection from Servidor/DataBase and opens it. On
    // failure Erro receives the exception's class name.
    bool ConectaBD(QString& Erro);
    QString MontaLogin() const;
    QString MontaSenha() const;
    // Connection settings for a server text of Config.ini: empty or a file path
    // is the embedded database; otherwise host[\instance][,port] of PostgreSQL.
    static db::ConnectionSettings SettingsFor(const QString& servidor, const QString& database);
    // Opens the query; a lost connection waits in the reconnect dialog and the
    // query is opened again. Other errors reach the caller with the server's text.
    void AbreConexao(db::Query& qry);
    // Runs a statement with the same recovery (no rows expected).
    qint64 ExecutaComando(db::Query& qry);
    // Whether an error is the loss of the database connection.
    static bool ErroNaRede(const std::exception& e);
    // Shows the reconnect dialog until the database answers again.
    void ReestabeleceConexao();
    void HabilitaJanelaPrincipal(bool Value);
    QVariant Volte(const QString& Comando, const QString& Campo);
    QVariant Volte(const QString& Comando, const QString& Campo, const QVariant& Default);
    QVariant Volte(const QString& Comando, const QString& Campo, Binds params,
                   const QVariant& Default = {});
    QDateTime DataServidor();
    // Runs Comando in a transaction and commits only when it touched exactly qt
    // rows. Returns whether it committed.
    bool Query(const QString& Comando, int qt, Binds params = {});
    bool AlteraStatusFinanceiro(int idStatus, int idVendaDuplicata, bool flVenda);
    void AtualizaHistoricoAcesso();
    void SalvaTextoSQL(const db::Query& QRY, const QString& NomeArquivo,
                       const QString& DiretorioAlternativo = {});
    bool ProcessoExiste(const QString& NomeExe) const;

    // The main window (disabled while reconnecting).
    QPointer<QWidget> JanelaPrincipal;

    // Reconnect policy: first pause and upper bound between attempts.
    int PausaInicialReconexaoMs = 250;
    int PausaMaximaReconexaoMs = 5000;
};

// The one global object and the data module.
class TLocal;
class TDM;
extern TLocal* Local;
extern TDM* DM;
