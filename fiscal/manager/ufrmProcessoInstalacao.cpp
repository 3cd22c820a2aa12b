/*
 * Builds a window of two tabs and fills it from the database and the build settings. The
 * constructor lays out the widgets and makes the connections; FormShow then loads the shop list
 * into the combo box that MostraDados later reads. Each installer button passes its path constant
 * to AbreInstalador, which has EnderecoInstalador put the server in front. Moving to the second
 * tab runs MostraDados, which reads the chosen shop's row, or sends the user back to the first tab
 * when no shop is chosen. Nothing here writes to the database.
 */
#include "ufrmProcessoInstalacao.h"
#include "ServicosManager.h"
#include "core/BuildSettings.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Paths below PastaInstaladores on the download server, so they carry no leading slash. They have
// to be valid URL text already: AbreInstalador parses the address in strict mode, which rejects a
// raw space, hence the %20 in the folder name.
const QString ArquivoDriver = QStringLiteral(
        "Drive%20MFE/DriverMFE_Instalador-x86-01.04.15/DriverMFE_Instalador-x86-01.04.15.exe");
const QString ArquivoJava = QStringLiteral("Utilitarios/jre-8u231-windows-i586.exe");
const QString ArquivoNeverStop =
        QStringLiteral("Utilitarios/ManagerNeverStop-3.1.39.72420-install.exe");
const QString ArquivoAtivador = QStringLiteral("Utilitarios/MFE_Ativacao_Plus.zip");

} // namespace

TfrmInstalacao::TfrmInstalacao(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmInstalacao"));
    setWindowTitle(QStringLiteral("Processo de Instalação "));
    qryLojas = new db::Query(DM->ADOConnection1, this);

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgcInstalacao"));

    // ---- Instalação Programas
    auto* tbsProgramas = new QWidget;
    tbsProgramas->setObjectName(QStringLiteral("tbsInstalacaoProgramas"));
    auto* gbLoja = new QGroupBox(QStringLiteral("Escolha da Loja"), tbsProgramas);
    cmbLoja = new QComboBox(gbLoja);
    cmbLoja->setObjectName(QStringLiteral("cmbLoja"));
    (new QVBoxLayout(gbLoja))->addWidget(cmbLoja);

    auto* passos = new QGridLayout;
    // Adds one step to the grid, caption in column 0 and button in column 1, and hands the button
    // back for the constructor to keep. It captures by reference, so it is usable only while the
    // constructor runs.
    const auto passo = [&](int linha, const QString& rotulo, const QString& texto,
                           const char* nome) {
        auto* b = new QPushButton(texto, tbsProgramas);
        b->setObjectName(QLatin1String(nome));
        // Without this, a button inside a dialog can become the one that Enter presses, and a
        // stray key would open a download.
        b->setAutoDefault(false);
        passos->addWidget(new QLabel(rotulo, tbsProgramas), linha, 0);
        passos->addWidget(b, linha, 1);
        return b;
    };
    btnDriverMFE =
            passo(0, QStringLiteral("1º Passo"),
                  QStringLiteral("Baixar e Instalar o Driver MFE - Versão X.X.18"), "btnDriverMFE");
    btnJava = passo(1, QStringLiteral("2º Passo (Somente Caso não tenha o Java Instalado)"),
                    QStringLiteral("Baixar e Instalar o Java"), "btnJava");
    btnNeverStop = passo(2, QStringLiteral("3º Passo"),
                         QStringLiteral("Baixar e Instalar o Manager NeverStop"), "btnNeverStop");
    btnConfigurarNeverStop =
            passo(3, QStringLiteral("4º Passo"), QStringLiteral("Configurar Manager NeverStop"),
                  "btnConfigurarNeverStop");
    btnAtivador =
            passo(4, QStringLiteral("5º Passo (Somente em Casos de Novos Módulos Fiscais)"),
                  QStringLiteral("Baixar / Instalar e Configurar o Ativador de Módulo Fiscal"),
                  "btnAtivador");

    auto* gbObs = new QGroupBox(QStringLiteral("Observações"), tbsProgramas);
    auto* obs = new QLabel(
            QStringLiteral(
                    "O 5º passo só se aplica a um módulo fiscal recém-comprado.\n"
                    "Os passos 2 a 4 só são necessários após formatar ou comprar um computador."),
            gbObs);
    obs->setWordWrap(true);
    (new QVBoxLayout(gbObs))->addWidget(obs);

    auto* lp = new QVBoxLayout(tbsProgramas);
    lp->addWidget(gbLoja);
    lp->addLayout(passos);
    lp->addWidget(gbObs);
    lp->addStretch();
    pgc->addTab(tbsProgramas, QStringLiteral("Instalação Programas"));

    // ---- Dados do Manager NeverStop
    sbxDados = new QScrollArea;
    sbxDados->setObjectName(QStringLiteral("sbxDados"));
    sbxDados->setWidgetResizable(true);
    sbxDados->verticalScrollBar()->setSingleStep(20);
    auto* dados = new QWidget;
    auto* g = new QGridLayout(dados);
    // The counter gives each field the next grid row, so a field can be inserted without
    // renumbering the others. The eleven fields take rows 0 to 10, the note lands on row 11 and
    // the stretch on row 12.
    int linha = 0;
    edtSignAC = campo(dados, "edtSignAC", QStringLiteral("Assinatura da Loja (SignAC)"), true, g,
                      linha++);
    edtCNPJSH =
            campo(dados, "edtCNPJSH", QStringLiteral("CNPJ da Software House"), true, g, linha++);
    edtBiblioteca = campo(dados, "edtBiblioteca", QStringLiteral("Biblioteca do Módulo Fiscal"),
                          true, g, linha++);
    // Set once: MostraDados leaves the library path, the user and the two folders alone, so they
    // stay the same whichever shop is chosen.
    edtBiblioteca->setText(QStringLiteral(
            "C:\\Program Files (x86)\\SEFAZ-CE\\Driver MFE\\Biblioteca de funções\\mfe.dll"));
    edtGrupo = campo(dados, "edtGrupo", QStringLiteral("Grupo"), true, g, linha++);
    edtUsuario = campo(dados, "edtUsuario", QStringLiteral("Usuário"), true, g, linha++);
    edtUsuario->setText(
            BuildSettings::value(ChaveUsuarioManager, QStringLiteral("admin")).trimmed());
    edtServidor = campo(dados, "edtServidor", QStringLiteral("Servidor"), true, g, linha++);
    edtCNPJ = campo(dados, "edtCNPJ", QStringLiteral("CNPJ da Loja"), true, g, linha++);
    // The password stays sealed: the field only tells whether the shop has one.
    edtSenha = campo(dados, "edtSenha", QStringLiteral("Senha (consulte os Parâmetros da Empresa)"),
                     false, g, linha++);
    // Qt does not copy text out of a line edit in this mode, which matches the field being created
    // without a copy button.
    edtSenha->setEchoMode(QLineEdit::Password);
    edtPorta = campo(dados, "edtPorta", QStringLiteral("Porta"), true, g, linha++);
    edtEntrada = campo(dados, "edtEntrada", QStringLiteral("Pasta de Entrada"), true, g, linha++);
    edtEntrada->setText(QStringLiteral("C:\\Mfe\\Entrada"));
    edtSaida = campo(dados, "edtSaida", QStringLiteral("Pasta de Saída"), true, g, linha++);
    edtSaida->setText(QStringLiteral("C:\\Mfe\\Saida"));
    auto* nota = new QLabel(QStringLiteral("Verifique o código de ativação do módulo fiscal antes "
                                           "de configurar o Manager NeverStop."),
                            dados);
    nota->setWordWrap(true);
    g->addWidget(nota, linha++, 0, 1, 3);
    // The empty row after the note takes the spare height, which keeps the fields packed at the
    // top.
    g->setRowStretch(linha, 1);
    // The scroll area takes ownership of dados. The layout has to be set before this call, or the
    // contents would not show.
    sbxDados->setWidget(dados);
    pgc->addTab(sbxDados, QStringLiteral("Dados do Manager NeverStop"));
    pgc->setCurrentIndex(0);

    (new QVBoxLayout(this))->addWidget(pgc);

    // The click handler keeps its own copy of the path, because it runs long after this lambda's
    // reference parameter is gone.
    const auto abre = [this](QPushButton* b, const QString& arquivo) {
        connect(b, &QPushButton::clicked, this,
                [this, arquivo] { Evento([this, arquivo] { AbreInstalador(arquivo); }); });
    };
    abre(btnDriverMFE, ArquivoDriver);
    abre(btnJava, ArquivoJava);
    abre(btnNeverStop, ArquivoNeverStop);
    abre(btnAtivador, ArquivoAtivador);
    // Connected after the tabs are added, so building the window runs no query. Index 1 is the
    // data tab; a tab put before it would need this number changed. Each visit reads the shop
    // again, which picks up a new choice in the combo box.
    connect(pgc, &QTabWidget::currentChanged, this, [this](int aba) {
        if (aba == 1) Evento([this] { MostraDados(); });
    });
}

TfrmInstalacao::~TfrmInstalacao() = default;

// Creates a read-only field with its caption and, when copia is true, a copy button named after
// the field: edtCNPJ gets edtCNPJCopiar. Having pai as parent, they are deleted with it.
QLineEdit* TfrmInstalacao::campo(QWidget* pai, const char* nome, const QString& rotulo, bool copia,
                                 QGridLayout* g, int linha) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    g->addWidget(new QLabel(rotulo, pai), linha, 0);
    g->addWidget(e, linha, 1);
    if (copia) {
        auto* b = new QToolButton(pai);
        b->setObjectName(QLatin1String(nome) + QStringLiteral("Copiar"));
        b->setText(QStringLiteral("Copiar"));
        // Captures the pointer and not the text, so a click copies what the field holds at that
        // moment, such as the values of the shop last loaded.
        connect(b, &QToolButton::clicked, this,
                [e] { QGuiApplication::clipboard()->setText(e->text()); });
        g->addWidget(b, linha, 2);
    }
    return e;
}

// Rebuilds the shop list each time it runs. The query is closed before its SQL is set and again
// once the combo box is built, as nothing else in the window reads it.
void TfrmInstalacao::FormShow() {
    TfrmSimples::FormShow();
    qryLojas->Close();
    qryLojas->SQL.setText(
            QStringLiteral("SELECT idLoja, nmLoja FROM vwLoja ORDER BY cdLoja, idLoja"));
    Local->AbreConexao(*qryLojas);
    Local->MontaComboBox(QStringLiteral("-- ESCOLHA UMA LOJA"), QStringLiteral("idLoja"),
                         QStringLiteral("nmLoja"), cmbLoja, qryLojas);
    qryLojas->Close();
}

// Joins server, folder and path with one slash between server and folder: trailing slashes are cut
// because PastaInstaladores starts with its own. A setting of "host//" becomes "host" before the
// folder is added.
QString TfrmInstalacao::EnderecoInstalador(const QString& arquivo) {
    QString base = BuildSettings::value(ChaveServidorInstaladores).trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // Tested after the cut, so a setting of only blanks or slashes also counts as not configured.
    if (base.isEmpty()) return {};
    return base + PastaInstaladores + arquivo;
}

// The installer is opened in the desktop's browser, which downloads it where
// the user can check it before running it; nothing runs from here.
void TfrmInstalacao::AbreInstalador(const QString& arquivo) {
    const QString endereco = EnderecoInstalador(arquivo);
    if (endereco.isEmpty()) {
        Local->MSG_OK(
                QStringLiteral("O endereço do servidor de instaladores não está configurado."),
                true);
        return;
    }
    QDesktopServices::openUrl(QUrl(endereco, QUrl::StrictMode));
}

bool TfrmInstalacao::MostraDados() {
    const int idLoja = TGeral::ChaveComboBox(cmbLoja);
    if (idLoja <= 0) {
        // Going back first leaves the combo box in view behind the message. The call re-enters the
        // currentChanged handler with index 0, which it ignores, so there is no loop.
        pgc->setCurrentIndex(0);
        Local->MSG_OK(QStringLiteral("Deve se Informar a Loja na Primeira Aba"), true);
        return false;
    }
    db::Query q(DM->ADOConnection1);
    // The system-wide values come as scalar subqueries and not as a join, so an empty
    // vwPropriedades gives nulls and the shop's row still comes back. Each subquery has to yield
    // at most one row, or the statement fails.
    q.SQL.setText(QStringLiteral("SELECT L.SignAC, L.nmGrupo, L.cdCNPJ, L.dsSenha, "
                                 "(SELECT P.cdCNPJSH FROM vwPropriedades P) AS cdCNPJSH, "
                                 "(SELECT P.rtManagerSaaS FROM vwPropriedades P) AS rtManagerSaaS, "
                                 "(SELECT P.nnPortaMS FROM vwPropriedades P) AS nnPortaMS "
                                 "FROM vwLoja L WHERE L.idLoja = :id"));
    q.ParamByName(QStringLiteral("id")).Value = idLoja;
    Local->AbreConexao(q);
    // Reads the current row of q, so it has to be called before q.Close().
    const auto texto = [&q](const char* nome) {
        return q.FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    edtSignAC->setText(texto("SignAC"));
    edtGrupo->setText(texto("nmGrupo"));
    edtCNPJ->setText(texto("cdCNPJ"));
    edtCNPJSH->setText(texto("cdCNPJSH"));
    edtServidor->setText(texto("rtManagerSaaS"));
    // The stored port is shown only when above zero: 9000 stays 9000, while 0 is replaced by
    // manager::PortaNuvemPadrao.
    const int porta = q.FieldByName(QStringLiteral("nnPortaMS")).AsInteger();
    edtPorta->setText(QString::number(porta > 0 ? porta : manager::PortaNuvemPadrao));
    // Never opened here: a fixed mask says only that a password is stored.
    edtSenha->setText(q.FieldByName(QStringLiteral("dsSenha")).IsNull() ||
                                      texto("dsSenha").isEmpty()
                              ? QString()
                              : QStringLiteral("********"));
    q.Close();
    return true;
}
