/*
 * Writes a bank account's remittance file and posts the return files found in its folder, one tab
 * for each job. On both tabs a change of account reads it from the database, shows its bank and
 * counts the work waiting, and that count enables the button. The button's handler passes the job
 * to ArquivosBoleto with a progress callback, reports the outcome in a message and runs the change
 * handler again, so the screen shows what is left. The return tab keeps the files it found in
 * ArquivosRetorno, which is valid only for the account selected when it was filled.
 */
#include "ufrmProcessarArquivosBoleto.h"
#include "ArquivosBoleto.h"
#include "PastasBoleto.h"
#include "RetornoCnab.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both combos use this query, so the two tabs offer the same accounts in the same order: those
// with flHomologada = 1 only.
const QString SqlContas =
        QStringLiteral("SELECT C.idContaBancaria, B.nmBanco || ' | ' || C.cdConta || ' | ' || "
                       "C.nmCedente AS dsConta, "
                       "B.nmBanco || ' | ' || C.cdConta AS nmConta "
                       "FROM finContaBancaria C INNER JOIN finBanco B ON B.idBanco = C.idBanco "
                       "WHERE C.flHomologada = 1 ORDER BY B.nmBanco, C.idContaBancaria");

// Any id other than 1 is named as the second bank, and imagemBanco() chooses its code and colour
// by the same test. A third bank would need its own case in both.
QString nomeBanco(int idBanco) {
    return idBanco == 1 ? QStringLiteral("Bradesco") : QStringLiteral("Santander");
}

// The picture of the account's bank beside its combo: the bank's code and name.
QPixmap imagemBanco(int idBanco, const QString& nmBanco) {
    QPixmap p(180, 48);
    // A new QPixmap starts with undefined contents, so without this fill the corners outside the
    // rounded rectangle could show garbage.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(idBanco == 1 ? QColor(0xb0, 0x1c, 0x2e) : QColor(0xd4, 0x1f, 0x1f));
    g.setPen(Qt::NoPen);
    // Drawn one pixel inside the pixmap so that the smoothed edge is not cut off at the border.
    g.drawRoundedRect(p.rect().adjusted(1, 1, -1, -1), 8, 8);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setBold(true);
    f.setPointSize(12);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter,
               (idBanco == 1 ? QStringLiteral("237 ") : QStringLiteral("033 ")) + nmBanco);
    return p;
}

void montaPagina(QWidget* pagina, QComboBox* combo, QLabel* imagem, QLabel* titulo,
                 QPushButton* botao, QProgressBar* barra) {
    auto* g = new QGridLayout(pagina);
    auto* grupo = new QGroupBox(QStringLiteral("Filtro da Conta Bancaria"), pagina);
    auto* filtro = new QVBoxLayout(grupo);
    filtro->addWidget(combo);
    g->addWidget(grupo, 0, 0, 1, 2);
    // The size of the pixmap imagemBanco() draws, so the layout does not jump when the picture
    // appears or is cleared.
    imagem->setMinimumSize(180, 48);
    g->addWidget(imagem, 1, 0);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    g->addWidget(titulo, 1, 1);
    barra->setTextVisible(true);
    barra->setValue(0);
    g->addWidget(barra, 2, 0, 1, 2);
    g->addWidget(botao, 3, 1, Qt::AlignRight);
    g->setRowStretch(4, 1);
    g->setColumnStretch(1, 1);
}

// A key of 0 or less is the prompt item, for which there is no account to read, so the picture is
// cleared without a query.
void mostraBanco(QLabel* imagem, qint64 idConta) {
    if (idConta <= 0) {
        imagem->clear();
        return;
    }
    const ArquivosBoleto::ContaArquivo conta =
            ArquivosBoleto::LeConta(*DM->ADOConnection1, idConta);
    imagem->setPixmap(imagemBanco(conta.idBanco, conta.nmBanco));
}

// Keeps the progress bar painted while one transaction runs on this thread.
ArquivosBoleto::Progresso andamento(QProgressBar* barra) {
    // The count passed in starts at 0. The bar is painted at every fiftieth item and at the last
    // one: with a total of 120, the calls 0, 50, 100 and 119 show 1, 51, 101 and 120. It uses
    // repaint() because update() would wait for the event loop, which does not run during the
    // work. The lambda holds a bare pointer, so the bar must outlive the callback.
    return [barra](int feitos, int total) {
        if (feitos % 50 != 0 && feitos + 1 != total) return;
        barra->setMaximum(total);
        barra->setValue(feitos + 1);
        barra->repaint();
    };
}

} // namespace

// Creates and connects the controls but leaves both combos empty; FormShow() fills them, so the
// account list is read again each time the form is shown.
TfrmProcessarArquivosBoleto::TfrmProcessarArquivosBoleto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmProcessarArquivosBoleto"));
    setWindowTitle(QStringLiteral("Processar Arquivos - Boletos"));
    setTag(100000220);
    qryContas = new db::Query(DM->ADOConnection1, this);
    qryContasRetorno = new db::Query(DM->ADOConnection1, this);

    auto* lay = new QVBoxLayout(this);
    pgcArquivos = new QTabWidget(this);
    pgcArquivos->setObjectName(QStringLiteral("pgcArquivos"));
    lay->addWidget(pgcArquivos);

    tbsRemessa = new QWidget;
    tbsRemessa->setObjectName(QStringLiteral("tbsRemessa"));
    pgcArquivos->addTab(tbsRemessa, QStringLiteral("Arquivos Remessa"));
    cbbBanco = NovoCombo(tbsRemessa, "cbbBanco", QStringLiteral("Conta bancária da remessa"));
    imgBanco = new QLabel(tbsRemessa);
    imgBanco->setObjectName(QStringLiteral("imgBanco"));
    lblRemessa = new QLabel(QStringLiteral("REMESSA"), tbsRemessa);
    lblRemessa->setObjectName(QStringLiteral("lblRemessa"));
    btnRemessa = new QPushButton(QStringLiteral("Gerar Remessa"), tbsRemessa);
    btnRemessa->setObjectName(QStringLiteral("btnRemessa"));
    pbRemessa = new QProgressBar(tbsRemessa);
    pbRemessa->setObjectName(QStringLiteral("pbRemessa"));
    montaPagina(tbsRemessa, cbbBanco, imgBanco, lblRemessa, btnRemessa, pbRemessa);

    tbsRetorno = new QWidget;
    tbsRetorno->setObjectName(QStringLiteral("tbsRetorno"));
    pgcArquivos->addTab(tbsRetorno, QStringLiteral("Arquivos Retorno"));
    cbbContaRetorno =
            NovoCombo(tbsRetorno, "cbbContaRetorno", QStringLiteral("Conta bancária do retorno"));
    imgBancoRetorno = new QLabel(tbsRetorno);
    imgBancoRetorno->setObjectName(QStringLiteral("imgBancoRetorno"));
    lblRetorno = new QLabel(QStringLiteral("RETORNO"), tbsRetorno);
    lblRetorno->setObjectName(QStringLiteral("lblRetorno"));
    btnRetorno = new QPushButton(QStringLiteral("Processar Retorno"), tbsRetorno);
    btnRetorno->setObjectName(QStringLiteral("btnRetorno"));
    pbRetorno = new QProgressBar(tbsRetorno);
    pbRetorno->setObjectName(QStringLiteral("pbRetorno"));
    montaPagina(tbsRetorno, cbbContaRetorno, imgBancoRetorno, lblRetorno, btnRetorno, pbRetorno);
    // Both stay disabled until a change handler finds something to process for the selected
    // account.
    btnRemessa->setEnabled(false);
    btnRetorno->setEnabled(false);
    // These buttons sit below the tabs and belong to the form, so they are reachable from either
    // tab and do not depend on the selected account.
    auto* legado = new QHBoxLayout;
    btnRemessaLegado = new QPushButton(QStringLiteral("Remessa Bradesco (legado)"), this);
    btnRemessaLegado->setObjectName(QStringLiteral("btnRemessaLegado"));
    btnRetornoLegado = new QPushButton(QStringLiteral("Retorno Bradesco (legado)"), this);
    btnRetornoLegado->setObjectName(QStringLiteral("btnRetornoLegado"));
    legado->addStretch();
    legado->addWidget(btnRemessaLegado);
    legado->addWidget(btnRetornoLegado);
    lay->addLayout(legado);
    connect(btnRemessaLegado, &QPushButton::clicked, this, [this] {
        Evento([] { Local->CriaForm(QStringLiteral("TfrmBoletoBradesco_GerarArqRemessa")); });
    });
    connect(btnRetornoLegado, &QPushButton::clicked, this, [this] {
        Evento([] { Local->CriaForm(QStringLiteral("TfrmBoletoBradesco_ProcessarArqRetorno")); });
    });

    Liga(cbbBanco, &QComboBox::currentIndexChanged, [this] { cbbBancoChange(); });
    Liga(btnRemessa, &QPushButton::clicked, [this] { btnRemessaClick(); });
    Liga(cbbContaRetorno, &QComboBox::currentIndexChanged, [this] { cbbContaRetornoChange(); });
    Liga(btnRetorno, &QPushButton::clicked, [this] { btnRetornoClick(); });
    connect(pgcArquivos, &QTabWidget::currentChanged, this, [this](int i) {
        // Tab changes made while the form is hidden must not query the database or look through a
        // folder; FormShow() does the first load.
        if (!isVisible()) return;
        if (pgcArquivos->widget(i) == tbsRemessa) Evento([this] { cbbBancoChange(); });
        if (pgcArquivos->widget(i) == tbsRetorno) Evento([this] { cbbContaRetornoChange(); });
    });
    resize(620, 320);
}

// Filling the combos and selecting the tab would each fire a change handler, so all three signals
// are blocked until the method ends and the remittance tab is loaded once by the direct call,
// which the blockers do not affect. The return tab is not loaded here: its handler runs when the
// user opens it.
void TfrmProcessarArquivosBoleto::FormShow() {
    TfrmSimples::FormShow();
    const QSignalBlocker b1(cbbBanco);
    const QSignalBlocker b2(cbbContaRetorno);
    const QSignalBlocker b3(pgcArquivos);
    MontaComboSQL(qryContas, SqlContas, QStringLiteral("SELECIONE UMA CONTA BANCÁRIA"),
                  QStringLiteral("idContaBancaria"), QStringLiteral("dsConta"), cbbBanco);
    MontaComboSQL(qryContasRetorno, SqlContas, QStringLiteral("SELECIONE UMA CONTA BANCÁRIA"),
                  QStringLiteral("idContaBancaria"), QStringLiteral("dsConta"), cbbContaRetorno);
    pgcArquivos->setCurrentWidget(tbsRemessa);
    cbbBancoChange();
}

// ------------------------------------------------------------------ remittance

void TfrmProcessarArquivosBoleto::cbbBancoChange() {
    // Also called after a remittance is generated, which is why it reads the key again and takes
    // no argument.
    const qint64 id = TGeral::ChaveComboBox(cbbBanco);
    mostraBanco(imgBanco, id);
    pbRemessa->setValue(0);
    if (id <= 0) {
        lblRemessa->setText(QStringLiteral("REMESSA"));
        btnRemessa->setEnabled(false);
        return;
    }
    // Counted again on every call, so the button is enabled only while boletos are waiting for
    // this account.
    const int qtd = ArquivosBoleto::QtdPendentes(*DM->ADOConnection1, id);
    lblRemessa->setText(QStringLiteral("Existe(m) %1 Boleto(s)\nREMESSA").arg(qtd));
    btnRemessa->setEnabled(qtd > 0);
}

// The account is read again at the click, so the file is made from its current data and not from
// what was loaded when it was selected.
void TfrmProcessarArquivosBoleto::btnRemessaClick() {
    const qint64 id = TGeral::ChaveComboBox(cbbBanco);
    if (id <= 0) {
        Local->MSG_OK(QStringLiteral("Selecione um Banco!"), true);
        return;
    }
    const ArquivosBoleto::ContaArquivo conta = ArquivosBoleto::LeConta(*DM->ADOConnection1, id);
    const QString pasta =
            PastasBoleto::PastaVerificada(*Local->Ini, conta.secao(), PastasBoleto::Tipo::Remessa);
    // An empty result means there is no folder to write to, so nothing is generated.
    if (pasta.isEmpty()) return;
    try {
        // The file's date and name are the day it is written on, asked of the server now.
        ArquivosBoleto::GeraRemessa(*DM->ADOConnection1, conta, pasta, Local->idUsuario,
                                    Local->DataServidor().date(), andamento(pbRemessa));
        Local->MSG_OK(
                QStringLiteral("Arquivo %1 Gerado com sucesso!").arg(nomeBanco(conta.idBanco)));
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("ERRO %1: ").arg(nomeBanco(conta.idBanco)) +
                              ivelo::exceptionMessage(e),
                      true);
    }
    // Runs after success and after failure alike: the count comes from the database again and the
    // bar returns to 0.
    cbbBancoChange();
}

// ---------------------------------------------------------------------- return

void TfrmProcessarArquivosBoleto::limpaRetorno() {
    // The list, the caption and the button change together, so the button is never left enabled
    // over an empty list.
    ArquivosRetorno.clear();
    lblRetorno->setText(QStringLiteral("RETORNO"));
    btnRetorno->setEnabled(false);
}

// Also run after each processed file, to look through the folder again. Each early return leaves
// the tab in the cleared state set by limpaRetorno().
void TfrmProcessarArquivosBoleto::cbbContaRetornoChange() {
    const qint64 id = TGeral::ChaveComboBox(cbbContaRetorno);
    mostraBanco(imgBancoRetorno, id);
    // A list left from another account must not be processed as this one's.
    limpaRetorno();
    if (id <= 0) return;
    const ArquivosBoleto::ContaArquivo conta = ArquivosBoleto::LeConta(*DM->ADOConnection1, id);
    const QString pasta =
            PastasBoleto::PastaVerificada(*Local->Ini, conta.secao(), PastasBoleto::Tipo::Retorno);
    if (pasta.isEmpty()) return;
    // A picture of the folder at this moment: a file that arrives later is not seen until the
    // account or the tab changes or a file is processed.
    ArquivosRetorno = RetornoCnab::ArquivosPendentes(pasta, conta.idBanco);
    lblRetorno->setText(
            QStringLiteral("Existe(m) %1 Arquivo(s)\nRETORNO").arg(ArquivosRetorno.size()));
    btnRetorno->setEnabled(!ArquivosRetorno.isEmpty());
}

void TfrmProcessarArquivosBoleto::btnRetornoClick() {
    const qint64 id = TGeral::ChaveComboBox(cbbContaRetorno);
    if (id <= 0) {
        Local->MSG_OK(QStringLiteral("Escolha a Conta a ser processada!"), true);
        return;
    }
    if (ArquivosRetorno.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não há arquivos a serem processados!"), true);
        return;
    }
    // The loop needs its own copy because cbbContaRetornoChange() clears and refills
    // ArquivosRetorno after every file, which would break iteration over the member. It also means
    // each file is tried once: with files A, B and C, a refused B does not stop C, and B shows up
    // in the refreshed list without being tried again in this run.
    const QStringList arquivos = ArquivosRetorno;
    for (const QString& caminho : arquivos) {
        processaArquivoRetorno(id, caminho);
        cbbContaRetornoChange();
    }
}

namespace {

// A titled list of lines of a return file for the summary; nothing when empty.
QString relacaoLinhas(const QString& titulo, const QList<ArquivosBoleto::LinhaNaoLancada>& ls) {
    if (ls.isEmpty()) return {};
    QString t = QStringLiteral("\n\n") + titulo;
    // The last two texts go in through one arg() call, which replaces both markers in a single
    // pass, so a percent sequence inside the number is not taken for a marker. A result reads
    // "Linha 12 (00000000123): " followed by the reason.
    for (const ArquivosBoleto::LinhaNaoLancada& l : ls)
        t += QStringLiteral("\nLinha %1 (%2): %3").arg(l.linha).arg(l.nossoNumero, l.motivo);
    return t;
}

} // namespace

// Handles one file and ends in one message, whatever the outcome. An exception is reported here
// and not passed on, so the caller's loop goes on to the next file.
void TfrmProcessarArquivosBoleto::processaArquivoRetorno(qint64 idConta, const QString& caminho) {
    using Situacao = ArquivosBoleto::Retorno::Situacao;
    const QString nome = QFileInfo(caminho).fileName();
    // Declared outside the try because the messages below need it; after an exception the method
    // returns and it is not used.
    ArquivosBoleto::Retorno r;
    try {
        const ArquivosBoleto::ContaArquivo conta =
                ArquivosBoleto::LeConta(*DM->ADOConnection1, idConta);
        r = ArquivosBoleto::ProcessaRetorno(*DM->ADOConnection1, conta, caminho, Local->idUsuario,
                                            Local->nmLogin, andamento(pbRetorno));
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e), true);
        return;
    }
    // Added to a message only when nomeProcessado comes back empty, which is how the result says
    // the file kept its old name.
    const QString naoRenomeado = QStringLiteral("\n\nO arquivo %1 não pôde ser renomeado; se for "
                                                "processado de novo, nada será lançado outra vez.")
                                         .arg(nome);
    // Every case but Processado shows its message and returns, so the summary below is reached
    // only for a file that was posted. There is no default, which lets a compiler warn when a new
    // Situacao is not handled.
    switch (r.situacao) {
    case Situacao::FormatoInvalido:
        Local->MSG_OK(QStringLiteral("FORMATO DE RETORNO CNAB NÃO RECONHECIDO!\nENTRE EM CONTATO "
                                     "COM O SUPORTE DO SISTEMA"),
                      true);
        return;
    case Situacao::ContaDiferente:
        Local->MSG_OK(QStringLiteral(
                "MENSAGEM\nCONTA SELECIONADA É DIFERENTE DA CONTA DO ARQUIVO SELECIONADO!"));
        return;
    case Situacao::DataInvalida:
        Local->MSG_OK(QStringLiteral("ERRO: Linha 1 do arquivo %1: data do arquivo inválida "
                                     "('%2'). O arquivo não foi processado.")
                              .arg(nome, r.dataTexto),
                      true);
        return;
    case Situacao::JaProcessado:
        Local->MSG_OK(
                QStringLiteral("ALERTA\nO arquivo %1 já foi processado; nada foi lançado de novo.")
                                .arg(nome) +
                        (r.nomeProcessado.isEmpty() ? naoRenomeado : QString()),
                r.nomeProcessado.isEmpty());
        return;
    // Nothing from the file was posted, so the message lists the lines that blocked it and gives
    // no counts.
    case Situacao::Recusado:
        Local->MSG_OK(
                QStringLiteral("ERRO: O arquivo %1 não foi processado e nada foi lançado; ele "
                               "continua na pasta para ser processado "
                               "depois de resolvidas as linhas abaixo.")
                                .arg(nome) +
                        relacaoLinhas(QStringLiteral("PAGAMENTOS QUE NÃO PODEM SER LANÇADOS:"),
                                      r.recusadas),
                true);
        return;
    case Situacao::Processado: break;
    }
    // The two counts can differ, and the lists that follow name the lines concerned. Each list
    // adds nothing when it is empty, title included.
    QString texto = QStringLiteral("ALERTA\nQtd. BOLETO ARQUIVO :%1\nQtd. BOLETO PROCESSADO :%2")
                            .arg(r.qtdBoletos)
                            .arg(r.qtdProcessados);
    texto += relacaoLinhas(QStringLiteral("LANÇADAS COM A DATA DO SERVIDOR:"), r.dataServidor);
    texto += relacaoLinhas(QStringLiteral("OCORRÊNCIAS NÃO LANÇADAS:"), r.naoLancadas);
    if (r.nomeProcessado.isEmpty()) texto += naoRenomeado;
    Local->MSG_OK(texto, r.nomeProcessado.isEmpty());
}
