#include "ufrmLogin.h"
#include "platform/ui/Regional.h"
#include "BuildSettings.h"
#include "DM.h"
#include "Icones.h"
#include "Local.h"
#include "Seguranca.h"
#include "database/Migrations.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString SecaoPrincipal = QStringLiteral("Conexao.Principal");
const QString SecaoTeste = QStringLiteral("Conexao.Teste");
const QString SecaoSecundaria = QStringLiteral("Conexao.Secundaria");

// The picture shown until a period's picture is registered.
QPixmap imagemPadrao() {
    QPixmap p(400, 499);
    p.fill(Local->CorSistema);
    QPainter g(&p);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPixelSize(64);
    f.setBold(true);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, Local->nmSistema);
    return p;
}
} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TfrmLogin { background: white; }"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblnmPrograma = label("lblnmPrograma", QStringLiteral("Comercial Óticas Zorvi"));
    QFont ft = lblnmPrograma->font();
    ft.setPixelSize(26);
    ft.setBold(true);
    lblnmPrograma->setFont(ft);
    lbldsPrograma = label("lbldsPrograma", QString());
    lblVersao = label("lblVersao", QString());
    lblCopyright = label("lblCopyright", QString());
    lblMensagens = label("lblMensagens", QString());
    lblMensagens->setWordWrap(true);
    lblConexao = label("lblConexao", QStringLiteral("Conexão:"));
    lblLogin = label("lblLogin", QStringLiteral("Login:"));
    lblSenha = label("lblSenha", QStringLiteral("Senha:"));

    cmbConexao = new QComboBox(this);
    cmbConexao->setObjectName(QStringLiteral("cmbConexao"));
    edtLogin = new QLineEdit(this);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtLogin->setMaxLength(100);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    actVerSenha = edtSenha->addAction(Icones::VerSenha(false), QLineEdit::TrailingPosition);
    actVerSenha->setObjectName(QStringLiteral("actVerSenha"));
    connect(actVerSenha, &QAction::triggered, this, [this] {
        const bool oculta = edtSenha->echoMode() == QLineEdit::Password;
        edtSenha->setEchoMode(oculta ? QLineEdit::Normal : QLineEdit::Password);
        actVerSenha->setIcon(Icones::VerSenha(oculta));
    });

    shpEntrar = new QFrame(this);
    shpEntrar->setObjectName(QStringLiteral("shpEntrar"));
    shpEntrar->setAutoFillBackground(true);
    lblEntrar = new TLabelClicavel(QStringLiteral("Entrar"), shpEntrar);
    lblEntrar->setObjectName(QStringLiteral("lblEntrar"));
    lblEntrar->setAlignment(Qt::AlignCenter);
    QFont fe = lblEntrar->font();
    fe.setBold(true);
    fe.setPixelSize(16);
    lblEntrar->setFont(fe);
    auto* le = new QHBoxLayout(shpEntrar);
    le->setContentsMargins(0, 6, 0, 6);
    le->addWidget(lblEntrar);
    aplicaCor(shpEntrar, TGeral::IncColor(Local->CorSistema, 0.2));
    connect(lblEntrar, &TLabelClicavel::clicked, this, &TfrmLogin::Entrar);
    connect(lblEntrar, &TLabelClicavel::entered, this,
            [this] { aplicaCor(shpEntrar, TGeral::IncColor(Local->CorSistema, 0.3)); });
    connect(lblEntrar, &TLabelClicavel::left, this,
            [this] { aplicaCor(shpEntrar, TGeral::IncColor(Local->CorSistema, 0.2)); });

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(400, 499);
    imgLogo->setScaledContents(true);
    imgLogo->setPixmap(imagemPadrao());

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();

    auto* campos = new QGridLayout;
    campos->addWidget(lblConexao, 0, 0);
    campos->addWidget(cmbConexao, 0, 1);
    campos->addWidget(lblLogin, 1, 0);
    campos->addWidget(edtLogin, 1, 1);
    campos->addWidget(lblSenha, 2, 0);
    campos->addWidget(edtSenha, 2, 1);

    auto* direita = new QVBoxLayout;
    direita->setContentsMargins(24, 24, 24, 12);
    direita->addWidget(lblnmPrograma);
    direita->addWidget(lbldsPrograma);
    direita->addSpacing(30);
    direita->addLayout(campos);
    direita->addSpacing(12);
    direita->addWidget(shpEntrar);
    direita->addWidget(lblMensagens);
    direita->addStretch();
    direita->addWidget(ProgressBar1);
    direita->addWidget(lblVersao);
    direita->addWidget(lblCopyright);

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(imgLogo);
    lay->addLayout(direita, 1);
    setMinimumWidth(760);

    connect(edtLogin, &QLineEdit::returnPressed, edtSenha, qOverload<>(&QWidget::setFocus));
    // Enter in the password enters instead of moving on.
    edtSenha->setProperty("EnterAsTab", false);
    connect(edtSenha, &QLineEdit::returnPressed, this, &TfrmLogin::Entrar);
    connect(cmbConexao, &QComboBox::activated, this, [this](int) { cmbConexaoChange(); });

    // FormCreate
    L.clear();
    S.clear();
    FecharComOK = false;
    lblMensagens->clear();
    IniFile& ini = *Local->Ini;
    ini.WriteString(SecaoPrincipal, QStringLiteral("Servidor"), Local->Servidor);
    ini.WriteString(SecaoPrincipal, QStringLiteral("Database"), QStringLiteral("dbComercial"));
    const QString prefixo = BuildSettings::value(BuildSettings::InternalNetworkPrefix);
    const QString publico = BuildSettings::value(BuildSettings::PublicServerHost);
    if (!prefixo.isEmpty() && !publico.isEmpty() && Local->Servidor.contains(prefixo)) {
        const QString instancia = BuildSettings::value(BuildSettings::InstanceName);
        ini.WriteString(
                SecaoSecundaria, QStringLiteral("Servidor"),
                publico + (instancia.isEmpty() ? QString() : QLatin1Char('\\') + instancia) +
                        QLatin1Char(',') +
                        BuildSettings::value(BuildSettings::ServerPort, QStringLiteral("19800")));
        ini.WriteString(SecaoSecundaria, QStringLiteral("Database"), QStringLiteral("dbComercial"));
    }
    const struct {
        const QString& secao;
        std::unique_ptr<TConexao>& conexao;
    } secoes[] = {{SecaoPrincipal, Local->ConexaoPrincipal},
                  {SecaoTeste, Local->ConexaoDeTeste},
                  {SecaoSecundaria, Local->ConexaoSecundaria}};
    for (const auto& s : secoes) {
        if (!ini.SectionExists(s.secao)) continue;
        if (!s.conexao) s.conexao = std::make_unique<TConexao>();
        s.conexao->Servidor = ini.ReadString(s.secao, QStringLiteral("Servidor"));
        s.conexao->Database = ini.ReadString(s.secao, QStringLiteral("Database"));
    }
    if (Local->ConexaoPrincipal)
        cmbConexao->addItem(QStringLiteral("Principal"),
                            QVariant::fromValue<void*>(Local->ConexaoPrincipal.get()));
    if (Local->ConexaoDeTeste)
        cmbConexao->addItem(QStringLiteral("Teste"),
                            QVariant::fromValue<void*>(Local->ConexaoDeTeste.get()));
    if (Local->ConexaoSecundaria)
        cmbConexao->addItem(QStringLiteral("Secundaria"),
                            QVariant::fromValue<void*>(Local->ConexaoSecundaria.get()));
    lblConexao->setVisible(Local->ConexaoDeTeste != nullptr);
    cmbConexao->setVisible(Local->ConexaoDeTeste != nullptr);
}

void TfrmLogin::aplicaCor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(w == shpEntrar ? QPalette::Window : QPalette::WindowText, c);
    w->setPalette(p);
}

void TfrmLogin::setImagemLogin(const QPixmap& p) {
    if (!p.isNull()) imgLogo->setPixmap(p);
}

void TfrmLogin::showEvent(QShowEvent* e) {
    TfrmSimples::showEvent(e);
    if (!m_ativado) QTimer::singleShot(0, this, &TfrmLogin::FormActivate);
}

void TfrmLogin::encerra() {
    Local->EncerraAplicacao();
    done(mrCancel);
}

void TfrmLogin::ExibeCamposLogin(bool exibe) {
    edtLogin->setVisible(exibe);
    edtSenha->setVisible(exibe);
    lblLogin->setVisible(exibe);
    lblSenha->setVisible(exibe);
    shpEntrar->setVisible(exibe);
    lblEntrar->setVisible(exibe);
    const bool conexao = exibe && Local->ConexaoDeTeste != nullptr;
    lblConexao->setVisible(conexao);
    cmbConexao->setVisible(conexao);
}

bool TfrmLogin::ConectaServidor(const QString& status) {
    lblMensagens->setText(status);
    lblMensagens->repaint();
    QString erro;
    const bool ok = Local->ConectaBD(erro);
    lblMensagens->setText(QStringLiteral("Digite seu login e senha para acessar o sistema."));
    if (!erro.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Erro: ") + erro, true);
        return false;
    }
    return ok;
}

void TfrmLogin::cmbConexaoChange() {
    auto* c = static_cast<TConexao*>(cmbConexao->currentData().value<void*>());
    if (!c) return;
    Local->Conexao = c;
    Local->Servidor = c->Servidor;
    Local->DataBase = c->Database;
    if (!ConectaServidor(QStringLiteral("Localizando servidor: ") + cmbConexao->currentText()))
        Local->MSG_OK(QStringLiteral("Não foi possível conectar! Escolha outro servidor."), true);
}

void TfrmLogin::FormActivate() {
    if (m_ativado) return;
    m_ativado = true;
    lbldsPrograma->setText(Local->dsSistema);
    lblCopyright->setText(Local->Copyright);
    lblVersao->setText(QStringLiteral("Versão ") + Local->Versao);
    aplicaCor(lblnmPrograma, Local->CorSistema);
    aplicaCor(lbldsPrograma, TGeral::IncColor(Local->CorSistema, -0.15));
    aplicaCor(lblCopyright, Local->CorFontesLogin);
    aplicaCor(lblMensagens, Local->CorFontesLogin);
    aplicaCor(lblVersao, TGeral::IncColor(Local->CorFontesLogin, -0.15));
    ExibeCamposLogin(false);
    ProgressBar1->hide();

    if (Local->ConexaoDeTeste) {
        cmbConexao->setCurrentIndex(SRV >= 0 && SRV < cmbConexao->count() ? SRV : 0);
        cmbConexaoChange();
    } else {
        if (!Local->ConexaoPrincipal) {
            Local->MSG_OK(QStringLiteral("Não foi encontrada nenhuma configuração de "
                                         "conexão.\rEntre em contato com o KOV."),
                          true);
            encerra();
            return;
        }
        auto usa = [](TConexao* c) {
            Local->Conexao = c;
            Local->Servidor = c->Servidor;
            Local->DataBase = c->Database;
        };
        usa(Local->ConexaoPrincipal.get());
        bool conectado = ConectaServidor(QStringLiteral("Localizando servidor..."));
        if (!conectado && Local->ConexaoSecundaria) {
            usa(Local->ConexaoSecundaria.get());
            conectado = ConectaServidor(QStringLiteral("Localizando servidor alternativo..."));
        }
        if (!conectado) {
            Local->MSG_OK(QStringLiteral("ERRO: Não foi possível conectar ao banco de dados.\r\rA "
                                         "aplicação será encerrada!"),
                          true);
            encerra();
            return;
        }
    }

    if (!ConfereEsquema()) {
        encerra();
        return;
    }

    if (!L.isEmpty() && !S.isEmpty()) {
        Entrar();
        return;
    }
    // A login handed over without its password (restart, update) is filled in.
    if (!L.isEmpty()) edtLogin->setText(L);
    ExibeCamposLogin(true);
    lblMensagens->setText(QStringLiteral("Digite seu login e senha para acessar o sistema."));
    if (edtLogin->text().isEmpty())
        edtLogin->setFocus();
    else
        edtSenha->setFocus();
}

void TfrmLogin::Entrar() {
    const bool automatico = !L.isEmpty() && !S.isEmpty();
    const QString login = automatico ? L : edtLogin->text();
    const QString senha = automatico ? S : edtSenha->text();
    // The command-line password is tried once; a retry is typed by hand.
    S.clear();
    if (automatico) edtLogin->setText(L);
    if (m_esquemaAntigo) {
        switch (AtualizaEsquema(login, senha)) {
        case PassoEsquema::Segue: break;
        case PassoEsquema::Encerra: encerra(); return;
        case PassoEsquema::Repete:
            ExibeCamposLogin(true);
            edtSenha->setFocus();
            edtSenha->selectAll();
            return;
        }
    }
    if (!Local->Fazer_Login(login, senha)) {
        if (Local->AplicacaoEncerrada()) {
            done(mrCancel);
            return;
        }
        ExibeCamposLogin(true);
        edtSenha->setFocus();
        edtSenha->selectAll();
        return;
    }
    edtSenha->clear();
    ExibeCamposLogin(false);
    Local->AbreHistoricoAcesso();
    bool obrigatoria = false;
    const bool continua = VerificaAtualizacao(obrigatoria);
    if (Local->AplicacaoEncerrada()) {
        done(mrCancel);
        return;
    }
    if (continua || !obrigatoria) {
        FecharComOK = true;
        done(mrOk);
    }
}

namespace {
const QString SeraEncerrado = QStringLiteral("\r\rEste aplicativo será encerrado.");
}

bool TfrmLogin::ConfereEsquema() {
    try {
        const database::SchemaState s = database::schemaState(*DM->ADOConnection1);
        if (s.newer() || !s.exists) {
            Local->MSG_OK((s.newer() ? database::newerSchemaMessage(s, Local->Versao)
                                     : database::olderSchemaMessage(s, Local->Versao)) +
                                  SeraEncerrado,
                          true);
            return false;
        }
        m_esquemaAntigo = s.older();
        return true;
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("Erro: ") + ivelo::exceptionMessage(e), true);
        return false;
    }
}

TfrmLogin::PassoEsquema TfrmLogin::AtualizaEsquema(const QString& login, const QString& senha) {
    const int idUsuario = Local->ConfereCredenciais(login, senha);
    if (idUsuario <= 0) return PassoEsquema::Repete;
    db::Connection& c = *DM->ADOConnection1;
    try {
        // Another station may have upgraded it while this one waited.
        const database::SchemaState s = database::schemaState(c);
        if (s.newer()) {
            Local->MSG_OK(database::newerSchemaMessage(s, Local->Versao) + SeraEncerrado, true);
            return PassoEsquema::Encerra;
        }
        if (!s.older()) {
            m_esquemaAntigo = false;
            return PassoEsquema::Segue;
        }
        if (!Seguranca::UsuarioPossuiOperacao(idUsuario, Seguranca::OperacaoSistemasEVersoes)) {
            Local->MSG_OK(database::olderSchemaMessage(s, Local->Versao) +
                                  QStringLiteral("\r\rPeça a atualização ao administrador do "
                                                 "sistema.") +
                                  SeraEncerrado,
                          true);
            return PassoEsquema::Encerra;
        }
        if (Local->MSG_SIM_NAO(
                    database::olderSchemaMessage(s, Local->Versao) +
                    QStringLiteral("\r\rO seu usuário pode atualizá-lo agora. Antes, feche o "
                                   "programa em todos os outros terminais: nenhum deles pode "
                                   "usar o banco de dados enquanto ele é atualizado, e os de "
                                   "versões anteriores a esta serão recusados depois.\r\r"
                                   "DESEJA ATUALIZAR O BANCO DE DADOS AGORA?")) != mrYes)
            return PassoEsquema::Encerra;
        lblMensagens->setText(QStringLiteral("Atualizando o banco de dados..."));
        lblMensagens->repaint();
        database::migrate(c);
        const database::SchemaState depois = database::schemaState(c);
        lblMensagens->clear();
        Local->MSG_OK(QStringLiteral("Banco de dados atualizado para o esquema %1 (versão %2).")
                              .arg(depois.databaseSchema)
                              .arg(depois.databaseRelease));
        m_esquemaAntigo = false;
        return PassoEsquema::Segue;
    } catch (const std::exception& e) {
        lblMensagens->clear();
        Local->MSG_OK(QStringLiteral("Não foi possível atualizar o banco de dados:\r\r") +
                              ivelo::exceptionMessage(e) +
                              QStringLiteral("\r\rAs etapas concluídas ficam gravadas; "
                                             "resolvida a causa, a atualização continua de onde "
                                             "parou (\"%1\").")
                                      .arg(database::upgradeCommand()) +
                              SeraEncerrado,
                      true);
        return PassoEsquema::Encerra;
    }
}

std::optional<VersaoDisponivel> TfrmLogin::BuscaAtualizacao() {
    return Atualizacao::BuscaAtualizacao(VersaoSistema::Atual());
}

bool TfrmLogin::VerificaAtualizacao(bool& obrigatoria) {
    obrigatoria = false;
    lblMensagens->setText(QStringLiteral("Procurando atualizações..."));
    const std::optional<VersaoDisponivel> v = BuscaAtualizacao();
    if (!v) return true;
    if (v->flVersaoMinima) {
        obrigatoria = true;
    } else if (Local->MSG_SIM_NAO(QStringLiteral("Existe uma nova versão deste programa: ") +
                                  v->nnVersao + QStringLiteral("\r\r") +
                                  QStringLiteral("DESEJA ATUALIZAR?")) != mrYes) {
        return false;
    }
    const QString url1 = Atualizacao::EnderecoInstalador(v->dsURL, v->versao);
    const QString url2 = v->dsURLLocal.isEmpty()
                                 ? QString()
                                 : Atualizacao::EnderecoInstalador(v->dsURLLocal, v->versao);
    const QString arquivo = Atualizacao::ArquivoInstalador(QStringLiteral("Vlx"), v->versao);
    if (obrigatoria) {
        lblMensagens->setText(QStringLiteral("Atualização obrigatória encontrada!"));
        if (EsperaObrigatoriaMs > 0) {
            QEventLoop espera;
            QTimer::singleShot(EsperaObrigatoriaMs, &espera, &QEventLoop::quit);
            espera.exec();
        }
    }
    const QString baixando = QStringLiteral("Baixando o arquivo de instalação...");
    lblMensagens->setText(baixando);
    lblMensagens->repaint();
    const auto progresso = [this, baixando](qint64 recebidos, qint64 total) {
        // Without a total size (not known yet, or never sent) there is no bar.
        if (total <= 0) {
            ProgressBar1->hide();
            return;
        }
        if (ProgressBar1->isHidden() ||
            ProgressBar1->maximum() != static_cast<int>(qMin<qint64>(total, INT_MAX))) {
            ProgressBar1->setMaximum(static_cast<int>(qMin<qint64>(total, INT_MAX)));
            ProgressBar1->show();
        }
        ProgressBar1->setValue(static_cast<int>(qMin(recebidos, total)));
        lblMensagens->setText(baixando + QStringLiteral("  ") +
                              regional::formatGrouped(100.0 * static_cast<double>(recebidos) /
                                                              static_cast<double>(total),
                                                      2) +
                              QLatin1Char('%'));
        lblMensagens->repaint();
    };
    const Atualizacao::Resultado r = Atualizacao::BaixaEInstala(*v, url1, url2, arquivo, progresso);
    switch (r) {
    case Atualizacao::Resultado::Iniciado: Local->EncerraAplicacao(); return false;
    case Atualizacao::Resultado::ArquivoAusente: lblMensagens->clear(); return true;
    default:
        Local->MSG_OK(Atualizacao::MensagemFalha(
                              r, QStringLiteral("Não foi possível baixar o arquivo de instalação.\r"
                                                "Baixe-o e faça a instalação manualmente.")),
                      true);
        lblMensagens->clear();
        return false;
    }
}
