/*
 * Tells the user that a newer version of the program exists, and downloads and starts its
 * installer on request. The caller builds the dialog, fills qry and then shows it; FormShow writes
 * the version number into the text, and btnAtualizarClick hands the addresses, the target file and
 * a progress callback to Atualizacao::BaixaEInstala. The result decides whether the application is
 * ended, the dialog just closes or a failure message appears first.
 */
#include "ufrmNovasAtualizacoes.h"
#include "Local.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

TfrmNovasAtualizacoes::TfrmNovasAtualizacoes(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmNovasAtualizacoes"));
    setWindowTitle(QStringLiteral("Nova Versão"));
    auto* titulo = new QLabel(QStringLiteral("Atualização Necessária"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    titulo->setFont(f);
    auto* texto = new QLabel(QStringLiteral("Existe uma nova versão deste programa:"), this);
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    // The marker has to stay in the first line of this text, since FormShow searches just that
    // line for it.
    memo->setPlainText(QStringLiteral("Uma atualização do sistema está disponível ([VERSAO]):\n"
                                      "Para instalar, clique em \"Atualizar\"."));
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnAtualizar->setAutoDefault(false);
    lblInstalarDepois = new TLabelClicavel(QStringLiteral("Instalar Depois"), this);
    lblInstalarDepois->setObjectName(QStringLiteral("lblInstalarDepois"));
    QPalette p = lblInstalarDepois->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    lblInstalarDepois->setPalette(p);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblInstalarDepois);
    botoes->addStretch();
    botoes->addWidget(btnAtualizar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(titulo);
    lay->addWidget(texto);
    lay->addWidget(memo);
    lay->addLayout(botoes);
    lay->addWidget(ProgressBar1);
    resize(460, 260);

    connect(btnAtualizar, &QPushButton::clicked, this, &TfrmNovasAtualizacoes::btnAtualizarClick);
    // btnAtualizarClick disables the label while the download runs, and this check keeps a click
    // from closing the dialog in the middle of it.
    connect(lblInstalarDepois, &TLabelClicavel::clicked, this, [this] {
        if (lblInstalarDepois->isEnabled()) done(mrCancel);
    });
}

void TfrmNovasAtualizacoes::FormShow() {
    TfrmSimples::FormShow();
    flBloqueiaESC = true;
    QStringList linhas = memo->toPlainText().split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && qry) {
        static const QRegularExpression marca(QStringLiteral("\\[VERSAO\\]"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = marca.match(linhas[0]);
        if (m.hasMatch())
            linhas[0].replace(m.capturedStart(), m.capturedLength(), qry->nnVersao.trimmed());
        memo->setPlainText(linhas.join(QLatin1Char('\n')));
    }
}

void TfrmNovasAtualizacoes::btnAtualizarClick() {
    if (!qry) return;
    lblInstalarDepois->setEnabled(false);
    const VersaoDisponivel& v = *qry;
    const QString url1 = Atualizacao::EnderecoInstalador(v.dsURL, v.versao);
    const QString url2 = v.dsURLLocal.isEmpty()
                                 ? QString()
                                 : Atualizacao::EnderecoInstalador(v.dsURLLocal, v.versao);
    const QString arquivo = Atualizacao::ArquivoInstalador(QStringLiteral("Vlx"), v.versao);
    QCoreApplication::processEvents();
    // Runs on each progress report. With an unknown size (total of 0 or less) the bar is left as
    // it was, but pending events are still processed so that the window repaints.
    const auto progresso = [this](qint64 recebidos, qint64 total) {
        if (total > 0) {
            ProgressBar1->setMaximum(static_cast<int>(qMin<qint64>(total, INT_MAX)));
            ProgressBar1->setValue(static_cast<int>(qMin(recebidos, total)));
            ProgressBar1->show();
        }
        QCoreApplication::processEvents();
    };
    const Atualizacao::Resultado r = Atualizacao::BaixaEInstala(v, url1, url2, arquivo, progresso);
    switch (r) {
    case Atualizacao::Resultado::Iniciado:
        Local->EncerraAplicacao();
        done(mrCancel);
        return;
    // Just this result closes with mrOk; the other outcomes close with mrCancel.
    case Atualizacao::Resultado::ArquivoAusente: done(mrOk); return;
    default:
        Local->MSG_OK(
                Atualizacao::MensagemFalha(
                        r, QStringLiteral("Não foi possível baixar o arquivo de instalação.\r"
                                          "Baixe da internet e faça a instalação manualmente.")),
                true);
        done(mrCancel);
        return;
    }
}
