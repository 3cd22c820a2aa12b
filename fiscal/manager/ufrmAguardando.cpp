#include "ufrmAguardando.h"
#include "core/Icones.h"
#include "core/LabelClicavel.h"
#include "core/Local.h"
#include "fiscal/ThreadPrincipal.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>

namespace {

QLabel* figura(QWidget* pai, const char* nome, const char* tema, QStyle::StandardPixmap reserva) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setFixedSize(64, 64);
    l->setPixmap(Icones::DoTema(tema, reserva).pixmap(64, 64));
    l->hide();
    return l;
}

} // namespace

TfrmAguardando::TfrmAguardando(QWidget* parent, std::unique_ptr<manager::TCFe> cf)
    : TfrmSimples(parent), CF(cf ? std::move(cf) : std::make_unique<manager::TCFe>()) {
    setObjectName(QStringLiteral("frmAguardando"));
    setWindowTitle(QStringLiteral("Aguarde "));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    setCursor(Qt::WaitCursor);
    setFixedSize(353, 147);
    flBloqueiaESC = true;

    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont ft = lblTitulo->font();
    ft.setPointSize(14);
    ft.setBold(true);
    lblTitulo->setFont(ft);
    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    QFont fm = lblMensagem->font();
    fm.setBold(true);
    lblMensagem->setFont(fm);
    lblMensagem->setWordWrap(true);

    imgCarregando = figura(this, "imgCarregando", "process-working", QStyle::SP_BrowserReload);
    imgAccept = figura(this, "imgAccept", "dialog-ok", QStyle::SP_DialogApplyButton);
    imgDecline = figura(this, "imgDecline", "dialog-error", QStyle::SP_MessageBoxCritical);
    imgEmail = figura(this, "imgEmail", "mail-send", QStyle::SP_ArrowRight);

    auto* email = new TLabelClicavel(QStringLiteral("Enviar para o email"), this);
    email->setObjectName(QStringLiteral("lblEmail"));
    email->setEnabled(false);
    lblEmail = email;
    btnNovamente = new QPushButton(QStringLiteral("Tentar Novamente"), this);
    btnNovamente->setObjectName(QStringLiteral("btnNovamente"));
    btnNovamente->setAutoDefault(false);
    btnNovamente->hide();
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    btnCancelar->hide();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);

    auto* figuras = new QVBoxLayout;
    for (QLabel* l : {imgCarregando, imgAccept, imgDecline, imgEmail}) figuras->addWidget(l);
    figuras->addStretch();
    auto* textos = new QVBoxLayout;
    textos->addWidget(lblTitulo);
    textos->addWidget(lblMensagem, 1);
    auto* topo = new QHBoxLayout;
    topo->setContentsMargins(9, 9, 9, 0);
    topo->addLayout(figuras);
    topo->addLayout(textos, 1);
    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(9, 4, 9, 9);
    rodape->addWidget(lblEmail);
    rodape->addStretch();
    rodape->addWidget(btnNovamente);
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnOk);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(topo, 1);
    lay->addLayout(rodape);

    Liga(btnOk, &QPushButton::clicked, [this] { setModalResult(mrOk); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { CancelaEspera(); });
    Liga(btnNovamente, &QPushButton::clicked, [this] { TentarNovamente(); });
    Liga(email, &TLabelClicavel::clicked, [this] {
        if (!lblEmail->isEnabled() || Ocupado()) return;
        const int venda = idVenda;
        const QString endereco = dsEmail;
        inicia([venda, endereco](TfrmAguardando& f) { return f.EnviarEmail(venda, endereco); });
    });
    AlterarMensagem(QString(), QString(), imgCarregando);
}

TfrmAguardando::~TfrmAguardando() { aguardaTrabalho(); }

void TfrmAguardando::naTela(std::function<void()> f) {
    if (fiscal::NaThreadPrincipal())
        f();
    else
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void TfrmAguardando::habilitaOk(bool sim) {
    naTela([this, sim] {
        btnOk->setEnabled(sim);
        m_ocupado = !sim;
        setCursor(sim ? Qt::ArrowCursor : Qt::WaitCursor);
    });
}

bool TfrmAguardando::Ocupado() const { return m_ocupado; }

void TfrmAguardando::AlterarMensagem(const QString& titulo, const QString& msg, QLabel* img) {
    naTela([this, titulo, msg, img] {
        lblTitulo->setText(titulo);
        lblMensagem->setText(msg);
        for (QLabel* l : {imgCarregando, imgAccept, imgDecline, imgEmail}) l->setVisible(l == img);
    });
}

void TfrmAguardando::GuardaOperacao(int cdVenda, int operacao, int cupom, const QString& motivo,
                                    const QString& email) {
    naTela([=, this] {
        idVenda = cdVenda;
        cdOperacao = operacao;
        idCupom = cupom;
        dsMotivo = motivo;
        dsEmail = email;
    });
}

bool TfrmAguardando::Emitir(int cdVenda, const QString& email) {
    habilitaOk(false);
    GuardaOperacao(cdVenda, opEmitir, 0, QString(), email);
    const QString aguarde =
            QStringLiteral("O Cupom Fiscal será emitido dentro de alguns instantes, aguarde.");
    bool resultado = false;
    try {
        AlterarMensagem(QStringLiteral("Consultando MFe..."), aguarde, imgCarregando);
        consultaCancelavel();
        AlterarMensagem(QStringLiteral("Emitindo o Cupom..."), aguarde, imgCarregando);
        CF->qtItensEsperada = qtItens;
        CF->EmitirCFe(cdVenda);
        if (fiscal::NaPrincipal([] { return Local->flEmitiu; })) {
            AlterarMensagem(QStringLiteral("Cupom Emitido"),
                            QStringLiteral("Cupom Fiscal Eletrônico emitido com sucesso."),
                            imgAccept);
            resultado = true;
        } else {
            AlterarMensagem(QStringLiteral("Erro ao Emitir Cupom"),
                            QStringLiteral("Ocorreu um erro durante o processo de Emissão."),
                            imgDecline);
        }
    } catch (const manager::ConsultaCancelada& e) {
        AlterarMensagem(QStringLiteral("Emissão cancelada"), e.Message(), imgDecline);
    } catch (const std::exception& e) {
        AlterarMensagem(QStringLiteral("Erro ao emitir"), ivelo::exceptionMessage(e), imgDecline);
    }
    fimCancelavel();
    fiscal::NaPrincipal([resultado] { Local->flEmitiu = resultado; });
    habilitaOk(true);
    return resultado;
}

bool TfrmAguardando::Cancelar(int cdVenda, int cdCupom, const QString& Motivo,
                              const QString& email) {
    habilitaOk(false);
    GuardaOperacao(cdVenda, opCancelar, cdCupom, Motivo, email);
    const QString aguarde =
            QStringLiteral("O Cupom Fiscal será cancelado dentro de alguns instantes, aguarde.");
    bool resultado = false;
    try {
        AlterarMensagem(QStringLiteral("Consultando MFe..."), aguarde, imgCarregando);
        consultaCancelavel();
        if (!fimCancelavel())
            throw manager::ConsultaCancelada(
                    QStringLiteral("Operação cancelada; nada foi enviado."));
        AlterarMensagem(QStringLiteral("Cancelando..."), aguarde, imgCarregando);
        resultado = CF->CancelarCupomFiscal(cdVenda, cdCupom, Motivo);
        AlterarMensagem(QStringLiteral("Cupom Cancelado"),
                        QStringLiteral("O Cupom Fiscal foi cancelado com sucesso."), imgAccept);
    } catch (const manager::ConsultaCancelada& e) {
        resultado = false;
        AlterarMensagem(QStringLiteral("Cancelamento interrompido"), e.Message(), imgDecline);
    } catch (const std::exception& e) {
        resultado = false;
        AlterarMensagem(QStringLiteral("Algo deu errado!"), ivelo::exceptionMessage(e), imgDecline);
    }
    fimCancelavel();
    fiscal::NaPrincipal([resultado] { Local->flCancelou = resultado; });
    habilitaOk(true);
    return resultado;
}

bool TfrmAguardando::EnviarEmail(int cdVenda, const QString& email) {
    habilitaOk(false);
    GuardaOperacao(cdVenda, opEmail, 0, QString(), email);
    bool resultado = false;
    try {
        AlterarMensagem(QStringLiteral("Enviando"),
                        QStringLiteral("O Cupom Fiscal está sendo enviado para o email, aguarde."),
                        imgEmail);
        resultado = CF->EnviarCFeEmail(cdVenda, email.trimmed());
        AlterarMensagem(QStringLiteral("Sucesso"),
                        QStringLiteral("Cupom Fiscal enviado com sucesso, verifique o email."),
                        imgAccept);
    } catch (const std::exception& e) {
        resultado = false;
        AlterarMensagem(QStringLiteral("Erro ao enviar"), ivelo::exceptionMessage(e), imgDecline);
    }
    habilitaOk(true);
    return resultado;
}

void TfrmAguardando::Imprimir(int cdVenda, const QString& email) {
    // Printing has no step of its own here: the kept operation is all.
    GuardaOperacao(cdVenda, opImprimir, 0, QString(), email);
    habilitaOk(true);
}

void TfrmAguardando::TentarNovamente() {
    if (Ocupado()) return;
    btnNovamente->hide();
    const int venda = idVenda, operacao = cdOperacao, cupom = idCupom;
    const QString motivo = dsMotivo, email = dsEmail;
    inicia([=](TfrmAguardando& f) {
        switch (operacao) {
        case opEmitir: return f.Emitir(venda, email);
        case opCancelar: return f.Cancelar(venda, cupom, motivo, email);
        case opImprimir: f.Imprimir(venda, email); return false;
        default: return f.EnviarEmail(venda, email);
        }
    });
}

void TfrmAguardando::inicia(const std::function<bool(TfrmAguardando&)>& operacao) {
    aguardaTrabalho();
    btnOk->setEnabled(false);
    m_ocupado = true;
    m_resultado = false;
    m_trabalho = QThread::create([this, operacao] {
        bool r = false;
        try {
            r = operacao(*this);
        } catch (const std::exception& e) {
            AlterarMensagem(QStringLiteral("Algo deu errado!"), ivelo::exceptionMessage(e),
                            imgDecline);
            habilitaOk(true);
        }
        m_resultado = r;
    });
    m_trabalho->start();
}

void TfrmAguardando::aguardaTrabalho() {
    if (!m_trabalho) return;
    m_trabalho->wait();
    delete m_trabalho;
    m_trabalho = nullptr;
}

bool TfrmAguardando::Executa(const std::function<bool(TfrmAguardando&)>& operacao) {
    inicia(operacao);
    Local->ShowModal(*this);
    aguardaTrabalho();
    return m_resultado;
}

void TfrmAguardando::consultaCancelavel() {
    m_espera = Espera::Cancelavel;
    naTela([this] {
        btnCancelar->setEnabled(true);
        btnCancelar->setVisible(Cancelavel());
    });
    CF->Cancelado = [this] { return m_espera == Espera::Cancelada; };
    // The emission asks the module again before it sends: the cancel holds
    // until the document leaves.
    CF->Envia = [this] { return fimCancelavel(); };
    CF->StatusMFe();
    if (m_espera == Espera::Cancelada)
        throw manager::ConsultaCancelada(QStringLiteral("Operação cancelada; nada foi enviado."));
}

bool TfrmAguardando::fimCancelavel() {
    Espera era = Espera::Cancelavel;
    const bool livre =
            m_espera.compare_exchange_strong(era, Espera::Nenhuma) || era == Espera::Nenhuma;
    naTela([this] { btnCancelar->hide(); });
    return livre;
}

void TfrmAguardando::CancelaEspera() {
    Espera era = Espera::Cancelavel;
    if (!m_espera.compare_exchange_strong(era, Espera::Cancelada)) return;
    btnCancelar->setEnabled(false);
}

void TfrmAguardando::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && Cancelavel()) {
        e->accept();
        CancelaEspera();
        return;
    }
    TfrmSimples::keyPressEvent(e);
}

void TfrmAguardando::FormClose(QCloseEvent* e) {
    if (Ocupado()) {
        e->ignore();
        return;
    }
    TfrmSimples::FormClose(e);
}
