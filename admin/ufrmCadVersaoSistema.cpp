#include "ufrmCadVersaoSistema.h"
#include "database/Release.h"
#include "core/CamposCadastro.h"
#include "core/BuildSettings.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "ExecutorComandos.h"
#include "core/Local.h"
#include "ufrmCadProtocolo.h"
#include "platform/net/FtpClient.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/FieldSizing.h"
#include "platform/ui/NumericEdits.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#ifndef IVELO_SOURCE_DIR
#define IVELO_SOURCE_DIR ""
#endif
#ifndef IVELO_BINARY_DIR
#define IVELO_BINARY_DIR ""
#endif

namespace {

// The developer commands when the settings name none: git for the working
// copy and CPack (the project's own package configuration) for the
// installer, a self-extracting package renamed to the name the clients'
// update downloads ("Ivelo_2_0_1_15.exe").
const QString PadraoInstalador = QStringLiteral(
        R"([["cpack", "--config", "{build}/CPackConfig.cmake", "-G", "STGZ", "-B", "{saida}",)"
        R"( "-D", "CPACK_PACKAGE_FILE_NAME={nome}", "-D", "CPACK_PACKAGE_VERSION={versao}"],)"
        R"( ["cmake", "-E", "rename", "{saida}/{nome}.sh", "{saida}/{nome}.exe"]])");
const QString PadraoExtensaoInstalador = QStringLiteral(".exe");
const QString PadraoAtualizar = QStringLiteral(R"([["git", "pull", "--ff-only"]])");
const QString PadraoCommit =
        QStringLiteral(R"([["git", "commit", "--all", "--message={mensagem}"], ["git", "push"]])");
const QString PastaDownloads = QStringLiteral("kov/downloads/");

const QString FalhaEnvio =
        QStringLiteral("Falha ao enviar, provavelmente o arquivo já existe no servidor!");
const QString SemUsuarioCorporativo = QStringLiteral(
        "Na janela 'Cadastro de Usuários' informe o seu usuário da base 'dbCorporativo'!");

// The source working copy: the setting, else the tree this program was built from.
QString pastaFontes() {
    const QString p = BuildSettings::value(BuildSettings::ReleaseSourceFolder).trimmed();
    return p.isEmpty() ? QStringLiteral(IVELO_SOURCE_DIR) : p;
}

// The build tree with the package configuration: the setting, else the one this program was built in.
QString pastaBuild() {
    const QString p = BuildSettings::value(BuildSettings::ReleaseBuildFolder).trimmed();
    return p.isEmpty() ? QStringLiteral(IVELO_BINARY_DIR) : p;
}

QString sha256Arquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                       .arg(caminho, f.errorString()));
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        throw ivelo::Exception(
                QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(caminho));
    return QString::fromLatin1(h.result().toHex());
}

QString formato() { return QStringLiteral("dd/MM/yyyy HH:mm"); }

// The release number the build tree was configured with (its CMake cache:
// the project's version), empty when the folder holds no build tree.
QString versaoDoBuild(const QString& pasta) {
    QFile f(pasta + QStringLiteral("/CMakeCache.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    static const QByteArray chave = QByteArrayLiteral("CMAKE_PROJECT_VERSION:");
    while (!f.atEnd()) {
        const QByteArray linha = f.readLine().trimmed();
        if (linha.startsWith(chave))
            return QString::fromUtf8(linha.mid(linha.indexOf('=') + 1)).trimmed();
    }
    return {};
}

} // namespace

TfrmCadVersaoSistema::TfrmCadVersaoSistema(QWidget* parent)
    : TfrmSimples(parent),
      SPISegVersaoSistema(DM->ADOConnection1, QStringLiteral("SPIsegVersaoSistema")),
      SPIproProtocoloVersaoSistema(DM->ADOConnection1,
                                   QStringLiteral("SPIproProtocoloVersaoSistema")),
      SPIproHistorico(DM->ADOConnection2, QStringLiteral("SPIproHistorico")),
      SPUproProtocolo_AlteraStatus(DM->ADOConnection2,
                                   QStringLiteral("SPUproProtocolo_AlteraStatus")),
      SPUsegVersaoSistema_dsSHA256(DM->ADOConnection1,
                                   QStringLiteral("SPUsegVersaoSistema_dsSHA256")) {
    setObjectName(QStringLiteral("frmCadVersaoSistema"));
    setWindowTitle(QStringLiteral("Editar Versão do Sistema"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ACBrEnterTab1->enabled = false;
    qryProtocolo = new db::Query(DM->ADOConnection2, this);
    qryProtocolo->setObjectName(QStringLiteral("qryProtocolo"));
    qryHistorico = new db::Query(DM->ADOConnection2, this);
    qryHistorico->setObjectName(QStringLiteral("qryHistorico"));

    auto* lay = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lay->addWidget(PageControl1, 1);

    // ---- page "Versão"
    tbsVersao = new QWidget;
    tbsVersao->setObjectName(QStringLiteral("tbsVersao"));
    PageControl1->addTab(tbsVersao, QStringLiteral("Versão"));
    auto* versao = new QGridLayout(tbsVersao);
    versao->addWidget(new QLabel(QStringLiteral("Versão Atual"), tbsVersao), 0, 0, 1, 4);
    TIntegerEdt** partes[] = {&edtNnVersao1, &edtNnVersao2, &edtNnVersao3, &edtNnVersao4};
    for (int i = 0; i < 4; ++i) {
        auto* e = new TIntegerEdt(tbsVersao);
        e->setObjectName(QStringLiteral("edtNnVersao%1").arg(i + 1));
        ui::capLineEdit(e, 5);
        versao->addWidget(e, 1, i);
        *partes[i] = e;
    }
    versao->addWidget(new QLabel(QStringLiteral("Dt. Lançamento"), tbsVersao), 0, 4);
    edtDtLancamento = new DateTimePicker(tbsVersao);
    edtDtLancamento->setObjectName(QStringLiteral("edtDtLancamento"));
    edtDtLancamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    versao->addWidget(edtDtLancamento, 1, 4);
    versao->addWidget(new QLabel(QStringLiteral("Hora"), tbsVersao), 0, 5);
    medtHrLancamento = new QLineEdit(tbsVersao);
    medtHrLancamento->setObjectName(QStringLiteral("medtHrLancamento"));
    ui::setEditMask(medtHrLancamento, QStringLiteral("!90:00;1;_"));
    ui::capLineEdit(medtHrLancamento);
    versao->addWidget(medtHrLancamento, 1, 5);
    chbFlAtualizacaoAtiva = new QCheckBox(QStringLiteral("Atualização Ativa"), tbsVersao);
    chbFlAtualizacaoAtiva->setObjectName(QStringLiteral("chbFlAtualizacaoAtiva"));
    chbFlAtualizacaoAtiva->setChecked(true);
    chbFlVersaoMinima = new QCheckBox(QStringLiteral("Versão Mínima"), tbsVersao);
    chbFlVersaoMinima->setObjectName(QStringLiteral("chbFlVersaoMinima"));
    chbFlVersaoMinima->setChecked(true);
    versao->addWidget(chbFlAtualizacaoAtiva, 1, 6);
    versao->addWidget(chbFlVersaoMinima, 1, 7);
    versao->addWidget(new QLabel(QStringLiteral("Descrição desta versão"), tbsVersao), 2, 0, 1, 8);
    auto* dica = new QLabel(
            QStringLiteral(
                    "De preferência coloque cada alteração em uma linha, iniciando com hífen"),
            tbsVersao);
    dica->setObjectName(QStringLiteral("lblDica"));
    versao->addWidget(dica, 3, 0, 1, 8);
    mmoDsAtualizacao = new QPlainTextEdit(tbsVersao);
    mmoDsAtualizacao->setObjectName(QStringLiteral("mmoDsAtualizacao"));
    versao->addWidget(mmoDsAtualizacao, 4, 0, 1, 8);
    mmoLog = new QPlainTextEdit(tbsVersao);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: silver; }"));
    versao->addWidget(mmoLog, 5, 0, 1, 8);
    auto* passos = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Instalador"), tbsVersao);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Atualizar"), tbsVersao);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Commitar"), tbsVersao);
    Button3->setObjectName(QStringLiteral("Button3"));
    btnEnviarFTP = new QPushButton(QStringLiteral("Enviar"), tbsVersao);
    btnEnviarFTP->setObjectName(QStringLiteral("btnEnviarFTP"));
    for (QPushButton* b : {Button1, Button2, Button3, btnEnviarFTP}) {
        b->setAutoDefault(false);
        passos->addWidget(b);
    }
    passos->addStretch();
    versao->addLayout(passos, 6, 0, 1, 8);

    // ---- page "Protocolo"
    tbsProtocolo = new QWidget;
    tbsProtocolo->setObjectName(QStringLiteral("tbsProtocolo"));
    PageControl1->addTab(tbsProtocolo, QStringLiteral("Protocolo"));
    auto* prot = new QGridLayout(tbsProtocolo);
    bedtBusca = NovoEditLeitura(tbsProtocolo, "bedtBusca", {});
    bedtBuscaRightButton = bedtBusca->addAction(
            style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    bedtBuscaRightButton->setObjectName(QStringLiteral("bedtBuscaRightButton"));
    bedtBuscaRightButton->setToolTip(QStringLiteral("Pesquisar..."));
    edtStatus = NovoEditLeitura(tbsProtocolo, "edtStatus", {});
    edtAssunto = NovoEditLeitura(tbsProtocolo, "edtAssunto", {});
    edtSolicitante = NovoEditLeitura(tbsProtocolo, "edtSolicitante", {});
    edtDtSolicitacao = NovoEditLeitura(tbsProtocolo, "edtDtSolicitacao", {});
    const std::pair<QString, QWidget*> campos[] = {
            {QStringLiteral("Protocolo"), bedtBusca},
            {QStringLiteral("Status"), edtStatus},
            {QStringLiteral("Assunto"), edtAssunto},
            {QStringLiteral("Solicitante"), edtSolicitante},
            {QStringLiteral("Data da Solicitação"), edtDtSolicitacao}};
    int coluna = 0;
    for (const auto& [titulo, w] : campos) {
        prot->addWidget(new QLabel(titulo, tbsProtocolo), 0, coluna);
        prot->addWidget(w, 1, coluna++);
    }
    rchDescricao = new QTextEdit(tbsProtocolo);
    rchDescricao->setObjectName(QStringLiteral("rchDescricao"));
    rchDescricao->setReadOnly(true);
    prot->addWidget(rchDescricao, 2, 0, 1, coluna);
    lsvHistorico = new QTreeWidget(tbsProtocolo);
    lsvHistorico->setObjectName(QStringLiteral("lsvHistorico"));
    lsvHistorico->setRootIsDecorated(false);
    lsvHistorico->setHeaderLabels(
            {QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Usuário")});
    lsvHistorico->setColumnWidth(0, 120);
    lsvHistorico->setColumnWidth(1, 330);
    lsvHistorico->setContextMenuPolicy(Qt::CustomContextMenu);
    prot->addWidget(lsvHistorico, 3, 0, 1, coluna);
    popHistorico = new QMenu(this);
    popHistorico->setObjectName(QStringLiteral("popHistorico"));
    Adicionar1 = popHistorico->addAction(QStringLiteral("Adicionar"));
    Adicionar1->setObjectName(QStringLiteral("Adicionar1"));
    Alterar1 = popHistorico->addAction(QStringLiteral("Alterar"));
    Alterar1->setObjectName(QStringLiteral("Alterar1"));
    Remover1 = popHistorico->addAction(QStringLiteral("Remover"));
    Remover1->setObjectName(QStringLiteral("Remover1"));

    auto* fim = new QHBoxLayout;
    fim->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {btnOK, btnCancelar}) {
        b->setAutoDefault(false);
        fim->addWidget(b);
    }
    lay->addLayout(fim);

    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
    Liga(Button3, &QPushButton::clicked, [this] { Button3Click(); });
    Liga(btnEnviarFTP, &QPushButton::clicked, [this] { btnEnviarFTPClick(); });
    Liga(btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { btnCancelarClick(); });
    Liga(bedtBuscaRightButton, &QAction::triggered, [this] { bedtBuscaRightButtonClick(); });
    Liga(Adicionar1, &QAction::triggered, [this] { Adicionar1Click(); });
    Liga(Alterar1, &QAction::triggered, [this] { Alterar1Click(); });
    Liga(Remover1, &QAction::triggered, [this] { Remover1Click(); });
    connect(lsvHistorico, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        popHistorico->popup(lsvHistorico->viewport()->mapToGlobal(p));
    });
    resize(640, 520);
}

TfrmCadVersaoSistema::~TfrmCadVersaoSistema() {
    // An update still running logs into this window: it ends first.
    for (QThread* t : T) t->wait();
    qDeleteAll(T);
    T.clear();
}

void TfrmCadVersaoSistema::FormShow() {
    TfrmSimples::FormShow();
    PageControl1->setCurrentWidget(tbsVersao);
    mmoDsAtualizacao->setFocus();
}

void TfrmCadVersaoSistema::OcultaProtocolo() {
    PageControl1->setTabVisible(PageControl1->indexOf(tbsProtocolo), false);
}

void TfrmCadVersaoSistema::Log(const QString& linha) { mmoLog->appendPlainText(linha); }

QString TfrmCadVersaoSistema::VersaoTexto() const {
    return QStringLiteral("%1.%2.%3.%4")
            .arg(edtNnVersao1->Valor())
            .arg(edtNnVersao2->Valor())
            .arg(edtNnVersao3->Valor())
            .arg(edtNnVersao4->Valor());
}

QString TfrmCadVersaoSistema::NomeInstalador() const {
    return QStringLiteral("Ivelo_%1_%2_%3_%4")
            .arg(edtNnVersao1->Valor())
            .arg(edtNnVersao2->Valor())
            .arg(edtNnVersao3->Valor())
            .arg(edtNnVersao4->Valor());
}

QString TfrmCadVersaoSistema::ArquivoInstalador() const {
    QString extensao =
            BuildSettings::value(BuildSettings::ReleaseInstallerExtension, PadraoExtensaoInstalador)
                    .trimmed();
    return TGeral::DiretorioAplicacao() + QStringLiteral("Instalador/Output/") + NomeInstalador() +
           extensao;
}

QMap<QString, QString> TfrmCadVersaoSistema::marcadores(const QString& pasta) const {
    return {{QStringLiteral("pasta"), pasta},
            {QStringLiteral("build"), pastaBuild()},
            {QStringLiteral("saida"),
             TGeral::DiretorioAplicacao() + QStringLiteral("Instalador/Output")},
            {QStringLiteral("nome"), NomeInstalador()},
            {QStringLiteral("versao"), VersaoTexto()}};
}

// ----------------------------------------------------------- release steps

void TfrmCadVersaoSistema::Button1Click() {
    Log(QStringLiteral("--- Gerando instalador..."));
    const QString pasta = pastaBuild();
    // The installer carries the program built there, which calls itself by
    // the release number it was built with: under another number the clients
    // would install it and still be the version they were.
    const QString compilada = versaoDoBuild(pasta);
    if (!compilada.isEmpty() && database::compareReleases(compilada, VersaoTexto()) != 0) {
        Log(QStringLiteral("A versão informada (%1) não é a do programa compilado em %2 (%3): "
                           "altere o número da versão no CMakeLists.txt, compile e gere o "
                           "instalador de novo.")
                    .arg(VersaoTexto(), pasta, compilada));
        Log(QStringLiteral("Erro ao tentar executar o gerador do instalador."));
        return;
    }
    const QList<ComandoExterno> comandos = ComandosLancamento::Comandos(
            BuildSettings::ReleaseInstallerCommands, PadraoInstalador, marcadores(pasta));
    const QString falha =
            ComandosLancamento::Executa(comandos, pasta, [this](const QString& l) { Log(l); });
    if (falha.isEmpty()) {
        Log(QStringLiteral("Instalador Gerado com sucesso."));
        return;
    }
    Log(falha);
    Log(QStringLiteral("Erro ao tentar executar o gerador do instalador."));
}

void TfrmCadVersaoSistema::Button2Click() {
    Log(QStringLiteral("--- Atualizando..."));
    const QString pasta = pastaFontes();
    // Read on this thread: the settings and the markers belong to the window.
    const QList<ComandoExterno> comandos = ComandosLancamento::Comandos(
            BuildSettings::ReleaseUpdateCommands, PadraoAtualizar, marcadores(pasta));
    // Each log line and the end go back to this window's thread.
    auto* t = QThread::create([this, comandos, pasta] {
        const auto log = [this](const QString& l) {
            QMetaObject::invokeMethod(
                    this, [this, l] { Log(l); }, Qt::QueuedConnection);
        };
        QString falha;
        try {
            falha = ComandosLancamento::Executa(comandos, pasta, log);
        } catch (const std::exception& e) {
            falha = ivelo::exceptionMessage(e);
        }
        QMetaObject::invokeMethod(
                this,
                [this, falha] {
                    if (falha.isEmpty()) {
                        Log(QStringLiteral("--- Atualização Finalizada!"));
                    } else {
                        Log(falha);
                        Log(QStringLiteral("--- Falha na atualização!"));
                    }
                    activateWindow();
                },
                Qt::QueuedConnection);
    });
    T << t;
    connect(t, &QThread::finished, this, [this, t] {
        if (T.removeOne(t)) t->deleteLater();
    });
    t->start();
}

void TfrmCadVersaoSistema::AguardaAtualizacoes() {
    for (QThread* t : QList<QThread*>(T)) t->wait();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TfrmCadVersaoSistema::Button3Click() {
    Log(QStringLiteral("--- Commitando alterações..."));
    QString mensagem = mmoDsAtualizacao->toPlainText();
    mensagem.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mensagem.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    const QString pasta = TGeral::DiretorioAplicacao();
    QMap<QString, QString> valores = marcadores(pasta);
    valores.insert(QStringLiteral("mensagem"), mensagem);
    const QList<ComandoExterno> comandos = ComandosLancamento::Comandos(
            BuildSettings::ReleaseCommitCommands, PadraoCommit, valores);
    const QString falha =
            ComandosLancamento::Executa(comandos, pasta, [this](const QString& l) { Log(l); });
    if (falha.isEmpty()) {
        Log(QStringLiteral("--- Commit Finalizado!"));
    } else {
        Log(falha);
        Log(QStringLiteral("--- Falha no commit!"));
    }
    Log(QString());
    activateWindow();
}

void TfrmCadVersaoSistema::btnEnviarFTPClick() {
    if (IdFTP1 && IdFTP1->connected()) IdFTP1->disconnect();
    Log(QStringLiteral("--- Enviando Arquivo para o FTP..."));
    const QString arquivo = ArquivoInstalador();
    const QString nome = QFileInfo(arquivo).fileName();
    QString digest;
    try {
        net::FtpAccount conta = TGeral::ContaFTP();
        if (conta.folder.trimmed().isEmpty()) conta.folder = PastaDownloads;
        digest = sha256Arquivo(arquivo);
        IdFTP1 = std::make_unique<net::FtpClient>(conta, TGeral::OpcoesRede());
        IdFTP1->connect();
        // A release is never replaced: the server keeps the installer whose digest the version carries.
        IdFTP1->upload(arquivo, nome, net::FtpExisting::Refuse);
        IdFTP1->disconnect();
    } catch (const std::exception& e) {
        if (IdFTP1) {
            try {
                IdFTP1->disconnect();
            } catch (...) {}
        }
        Log(FalhaEnvio);
        Log(ivelo::exceptionMessage(e));
        Log(QString());
        Local->MSG_OK(FalhaEnvio, true);
        return;
    }
    m_dsSHA256 = digest;
    Log(QStringLiteral("--- Arquivo enviado"));
    Log(QString());
    registraDigest();
    activateWindow();
}

void TfrmCadVersaoSistema::registraDigest() {
    // The version row of these numbers, when it exists already, carries the
    // digest the clients check before they run the installer.
    SPUsegVersaoSistema_dsSHA256.Parameters.Clear();
    SPUsegVersaoSistema_dsSHA256.ParamByName(QStringLiteral("@idSistema")).Value = ChaveID;
    SPUsegVersaoSistema_dsSHA256.ParamByName(QStringLiteral("@nnVersao1")).Value =
            edtNnVersao1->Valor();
    SPUsegVersaoSistema_dsSHA256.ParamByName(QStringLiteral("@nnVersao2")).Value =
            edtNnVersao2->Valor();
    SPUsegVersaoSistema_dsSHA256.ParamByName(QStringLiteral("@nnVersao3")).Value =
            edtNnVersao3->Valor();
    SPUsegVersaoSistema_dsSHA256.ParamByName(QStringLiteral("@nnVersao4")).Value =
            edtNnVersao4->Valor();
    SPUsegVersaoSistema_dsSHA256.ParamByName(QStringLiteral("@dsSHA256")).Value = m_dsSHA256;
    SPUsegVersaoSistema_dsSHA256.ExecProc();
}

// ---------------------------------------------------------------- closing

void TfrmCadVersaoSistema::btnCancelarClick() { setModalResult(mrCancel); }

void TfrmCadVersaoSistema::btnOKClick() {
    if (Incluindo) {
        QGuiApplication::clipboard()->setText(mmoDsAtualizacao->toPlainText());
        gravaVersao();
        if (!bedtBusca->text().isEmpty()) gravaHistoricos();
        if (!m_vinculoGravado) {
            SPIproProtocoloVersaoSistema.Parameters.Clear();
            SPIproProtocoloVersaoSistema.ParamByName(QStringLiteral("@idVersaoSistema")).Value =
                    idVersaoSistema;
            SPIproProtocoloVersaoSistema.ParamByName(QStringLiteral("@idProtocolo")).Value =
                    Protocolo;
            SPIproProtocoloVersaoSistema.ExecProc();
            m_vinculoGravado = true;
        }
    }
    setModalResult(mrOk);
}

void TfrmCadVersaoSistema::gravaVersao() {
    // A second OK (after a failed history line) finds the version written already.
    if (idVersaoSistema != 0) return;
    const QString hora = medtHrLancamento->text().trimmed();
    const QTime quando = QTime::fromString(hora, QStringLiteral("H:mm"));
    if (!quando.isValid())
        throw ivelo::Exception(QStringLiteral("\"%1\" não é uma hora válida.").arg(hora),
                               QStringLiteral("EConvertError"));
    db::StoredProc& sp = SPISegVersaoSistema;
    sp.Parameters.Clear();
    sp.ParamByName(QStringLiteral("@dsVersao")).Value =
            mmoDsAtualizacao->toPlainText().trimmed().left(2000);
    sp.ParamByName(QStringLiteral("@dtLancamento")).Value =
            QDateTime(edtDtLancamento->date(), quando);
    sp.ParamByName(QStringLiteral("@flAtiva")).Value = chbFlAtualizacaoAtiva->isChecked();
    sp.ParamByName(QStringLiteral("@flVersaoMinima")).Value = chbFlVersaoMinima->isChecked();
    sp.ParamByName(QStringLiteral("@nnVersao1")).Value = edtNnVersao1->Valor();
    sp.ParamByName(QStringLiteral("@nnVersao2")).Value = edtNnVersao2->Valor();
    sp.ParamByName(QStringLiteral("@nnVersao3")).Value = edtNnVersao3->Valor();
    sp.ParamByName(QStringLiteral("@nnVersao4")).Value = edtNnVersao4->Valor();
    sp.ParamByName(QStringLiteral("@idSistema")).Value = ChaveID;
    sp.ParamByName(QStringLiteral("@dsSHA256")).Value =
            m_dsSHA256.isEmpty() ? QVariant() : QVariant(m_dsSHA256);
    const auto repetida = [&] {
        Local->MSG_OK(QStringLiteral("A versão %1 do sistema %2 já está cadastrada!")
                              .arg(VersaoTexto(), nmSistema),
                      true);
        Abort();
    };
    try {
        sp.ExecProc();
    } catch (const db::DbError& e) {
        // Another workstation registered the same number at the same moment.
        if (e.kind() == db::ErrorKind::Constraint) repetida();
        throw;
    }
    if (sp.Chave() == 0) repetida();
    idVersaoSistema = sp.ParamByName(QStringLiteral("@idVersaoSistema")).Value.toInt();
}

void TfrmCadVersaoSistema::gravaHistoricos() {
    db::Connection* corp = DM->Corporativo();
    SPIproHistorico.setConnection(corp);
    SPUproProtocolo_AlteraStatus.setConnection(corp);
    // The new lines and the ticket's state go together or not at all.
    db::TransactionGuard tx(corp);
    QList<std::pair<QTreeWidgetItem*, int>> gravados;
    for (int i = 0; i < lsvHistorico->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lsvHistorico->topLevelItem(i);
        if (historicoGravado(item)) continue;
        SPIproHistorico.Parameters.Clear();
        SPIproHistorico.ParamByName(QStringLiteral("@dtHistorico")).Value =
                QDateTime::fromString(item->text(0), formato());
        SPIproHistorico.ParamByName(QStringLiteral("@dsHistorico")).Value = item->text(1);
        SPIproHistorico.ParamByName(QStringLiteral("@idUsuario")).Value =
                Local->idUsuarioCorporativo;
        SPIproHistorico.ParamByName(QStringLiteral("@idProtocolo")).Value = Protocolo;
        bool ok = false;
        try {
            SPIproHistorico.ExecProc();
            ok = SPIproHistorico.Chave() > 0;
        } catch (const db::DbError& e) {
            if (e.connectionLost()) throw;
        }
        if (!ok) {
            Local->MSG_OK(SemUsuarioCorporativo, true);
            Abort();
        }
        gravados << std::pair{
                item, SPIproHistorico.ParamByName(QStringLiteral("@idHistorico")).Value.toInt()};
    }
    SPUproProtocolo_AlteraStatus.Parameters.Clear();
    SPUproProtocolo_AlteraStatus.ParamByName(QStringLiteral("@idProtocolo")).Value = Protocolo;
    SPUproProtocolo_AlteraStatus.ParamByName(QStringLiteral("@idStatusSolicitacao")).Value = 4;
    SPUproProtocolo_AlteraStatus.ParamByName(QStringLiteral("@idStatusProducao")).Value = 6;
    SPUproProtocolo_AlteraStatus.ExecProc();
    tx.Commit();
    // Written lines are stored lines now: a second OK does not write them again.
    for (const auto& [item, id] : gravados) {
        item->setData(0, Qt::UserRole, id);
        lsvHistoricoCustomDrawItem(item);
    }
}

// --------------------------------------------------------------- protocol

void TfrmCadVersaoSistema::bedtBuscaRightButtonClick() {
    TfrmCadProtocolo frm(this);
    frm.Secundaria = true;
    frm.SomenteAbaPrincipal = true;
    frm.OcultarBarraSuperior();
    frm.resize(frm.width(), 448);
    if (Local->ShowModal(frm) == mrOk) MontaProtocolo(Local->Coringa.toInt());
}

void TfrmCadVersaoSistema::MontaProtocolo(int idProtocolo) {
    db::Connection* corp = DM->Corporativo();
    qryProtocolo->setConnection(corp);
    qryProtocolo->Close();
    qryProtocolo->Parameters.Clear();
    qryProtocolo->SQL.setText(QStringLiteral(
            "SELECT P.idProtocolo, P.nnProtocolo, P.dtProtocolo, P.dsSolicitacao, A.dsAssunto, "
            "SP.nmStatusProducao, "
            "PE.nmPessoa AS nmSolicitante "
            "FROM dbCorporativo.ProProtocolo P "
            "LEFT JOIN dbCorporativo.ProAssuntoDestino A ON A.idAssunto = P.idAssunto "
            "LEFT JOIN dbCorporativo.proStatusProducao SP ON SP.idStatusProducao = "
            "P.idStatusProducao "
            "LEFT JOIN dbCorporativo.SegUsuario U ON U.idPessoa = P.idSolicitante "
            "LEFT JOIN dbCorporativo.TbgPessoa PE ON PE.idPessoa = U.idPessoa "
            "WHERE P.idProtocolo = :idProtocolo"));
    qryProtocolo->ParamByName(QStringLiteral("idProtocolo")).Value = idProtocolo;
    Local->AbreConexao(*qryProtocolo);
    lsvHistorico->clear();
    if (qryProtocolo->IsEmpty()) {
        Protocolo = 0;
        for (QLineEdit* e : {bedtBusca, edtStatus, edtAssunto, edtSolicitante, edtDtSolicitacao})
            e->clear();
        rchDescricao->clear();
        return;
    }
    Protocolo = idProtocolo;
    bedtBusca->setText(qryProtocolo->FieldByName(QStringLiteral("nnProtocolo")).AsString());
    edtStatus->setText(qryProtocolo->FieldByName(QStringLiteral("nmStatusProducao")).AsString());
    edtAssunto->setText(qryProtocolo->FieldByName(QStringLiteral("dsAssunto")).AsString());
    edtSolicitante->setText(qryProtocolo->FieldByName(QStringLiteral("nmSolicitante")).AsString());
    edtDtSolicitacao->setText(qryProtocolo->FieldByName(QStringLiteral("dtProtocolo"))
                                      .AsDateTime()
                                      .toString(formato()));
    rchDescricao->setPlainText(
            qryProtocolo->FieldByName(QStringLiteral("dsSolicitacao")).AsString());

    qryHistorico->setConnection(corp);
    qryHistorico->Close();
    qryHistorico->Parameters.Clear();
    qryHistorico->SQL.setText(
            QStringLiteral("SELECT H.idHistorico, H.dtHistorico, H.dsHistorico, PE.nmPessoa "
                           "FROM dbCorporativo.ProHistorico H "
                           "LEFT JOIN dbCorporativo.SegUsuario U ON U.idPessoa = H.idUsuario "
                           "LEFT JOIN dbCorporativo.TbgPessoa PE ON PE.idPessoa = U.idPessoa "
                           "WHERE H.idProtocolo = :idProtocolo "
                           "ORDER BY H.dtHistorico, H.idHistorico"));
    qryHistorico->ParamByName(QStringLiteral("idProtocolo")).Value = idProtocolo;
    Local->AbreConexao(*qryHistorico);
    for (qryHistorico->First(); !qryHistorico->Eof(); qryHistorico->Next()) {
        auto* item = new QTreeWidgetItem(lsvHistorico);
        item->setText(0, qryHistorico->FieldByName(QStringLiteral("dtHistorico"))
                                 .AsDateTime()
                                 .toString(formato()));
        item->setText(1, qryHistorico->FieldByName(QStringLiteral("dsHistorico")).AsString());
        item->setText(2, qryHistorico->FieldByName(QStringLiteral("nmPessoa")).AsString());
        item->setData(0, Qt::UserRole,
                      qryHistorico->FieldByName(QStringLiteral("idHistorico")).AsInteger());
        lsvHistoricoCustomDrawItem(item);
    }
}

// ---------------------------------------------------------------- history

bool TfrmCadVersaoSistema::historicoGravado(const QTreeWidgetItem* item) const {
    return item->data(0, Qt::UserRole).isValid();
}

void TfrmCadVersaoSistema::lsvHistoricoCustomDrawItem(QTreeWidgetItem* item) {
    const QBrush cor = historicoGravado(item) ? lsvHistorico->palette().brush(QPalette::Text)
                                              : QBrush(Qt::gray);
    for (int c = 0; c < lsvHistorico->columnCount(); ++c) item->setForeground(c, cor);
}

QTreeWidgetItem* TfrmCadVersaoSistema::historicoSelecionado(const QString& acao) {
    QTreeWidgetItem* item = lsvHistorico->currentItem();
    if (!item || !item->isSelected()) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return nullptr;
    }
    if (historicoGravado(item)) {
        Local->MSG_OK(QStringLiteral("Não é possível %1 esse registro!").arg(acao));
        return nullptr;
    }
    return item;
}

namespace {
// The history text the user typed, or nothing when cancelled or blank; the
// stored column holds at most 250 characters.
std::optional<QString> pedeHistorico(const QString& atual) {
    InputRequest r;
    r.kind = InputKind::Text;
    r.title = QStringLiteral("Histórico do Protocolo");
    r.prompt = QStringLiteral("Descrição:");
    r.initial = atual;
    const std::optional<QString> texto = DialogSeam::input(r);
    if (!texto || texto->trimmed().isEmpty()) return std::nullopt;
    return texto->trimmed().left(250);
}
} // namespace

void TfrmCadVersaoSistema::Adicionar1Click() {
    const std::optional<QString> texto = pedeHistorico(QString());
    if (!texto) return;
    auto* item = new QTreeWidgetItem(lsvHistorico);
    item->setText(0, Local->DataServidor().toString(formato()));
    item->setText(1, *texto);
    item->setText(2, Local->Nome);
    lsvHistoricoCustomDrawItem(item);
}

void TfrmCadVersaoSistema::Alterar1Click() {
    QTreeWidgetItem* item = historicoSelecionado(QStringLiteral("alterar"));
    if (!item) return;
    const std::optional<QString> texto = pedeHistorico(item->text(1));
    if (texto) item->setText(1, *texto);
}

void TfrmCadVersaoSistema::Remover1Click() {
    QTreeWidgetItem* item = historicoSelecionado(QStringLiteral("remover"));
    if (!item) return;
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja remover ?")) == mrYes)
        delete item;
}
