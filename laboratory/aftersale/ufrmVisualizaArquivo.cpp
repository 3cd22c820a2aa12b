#include "ufrmVisualizaArquivo.h"
#include "AnexosGarantia.h"
#include "core/Icones.h"
#include "core/Local.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ------------------------------------------------------------------ state

void EstadoVisualizacao::GiraDireita() {
    Angulo += PassoGiro;
    if (Angulo >= 360) Angulo = 0;
}

void EstadoVisualizacao::GiraEsquerda() {
    Angulo -= PassoGiro;
    if (Angulo <= -360) Angulo = 0;
}

bool EstadoVisualizacao::ZoomMais() {
    if (ZoomAtual + PassoZoom > ZoomMax) return false;
    ZoomAtual += PassoZoom;
    return true;
}

bool EstadoVisualizacao::ZoomMenos() {
    if (ZoomAtual - PassoZoom < ZoomMin) return false;
    ZoomAtual -= PassoZoom;
    return true;
}

QImage EstadoVisualizacao::Aplica(const QImage& original) const {
    if (original.isNull()) return {};
    QImage girada =
            Rotacao() == 0 ? original : original.transformed(QTransform().rotate(Rotacao()));
    if (ZoomAtual == ZoomDefault) return girada;
    const QSize tamanho(qMax(1, girada.width() * ZoomAtual / 100),
                        qMax(1, girada.height() * ZoomAtual / 100));
    return girada.scaled(tamanho, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ------------------------------------------------------------------ form

namespace {
QToolButton* botao(QWidget* pai, const char* nome, const QString& dica, const char* icone,
                   QStyle::StandardPixmap reserva) {
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(dica);
    b->setIcon(Icones::DoTema(icone, reserva));
    b->setAutoRaise(true);
    return b;
}
} // namespace

TfrmVisualizaArquivo::TfrmVisualizaArquivo(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmVisualizaArquivo"_s);
    setWindowTitle(u"Visualização de Arquivo"_s);
    LeArquivo = [](const QString& url) { return garantias::anexos::Portal().Le(url); };

    pnlOpcoes = new QWidget(this);
    pnlOpcoes->setObjectName(u"pnlOpcoes"_s);
    btnZoomMenos =
            botao(pnlOpcoes, "btnZoomMenos", u"Zoom Menos"_s, "zoom-out", QStyle::SP_ArrowDown);
    btnZoomRedefinir = botao(pnlOpcoes, "btnZoomRedefinir", u"Zoom Redefinir"_s, "zoom-original",
                             QStyle::SP_BrowserReload);
    btnZoomMais = botao(pnlOpcoes, "btnZoomMais", u"Zoom Mais"_s, "zoom-in", QStyle::SP_ArrowUp);
    btnRotacionarEsquerda = botao(pnlOpcoes, "btnRotacionarEsquerda", u"Rotacionar A Esquerda"_s,
                                  "object-rotate-left", QStyle::SP_ArrowLeft);
    btnRotacionarDireita = botao(pnlOpcoes, "btnRotacionarDireita", u"Rotacionar A Direita"_s,
                                 "object-rotate-right", QStyle::SP_ArrowRight);
    btnVisualizacaoPadrao = botao(pnlOpcoes, "btnVisualizacaoPadrao", u"Visualização Padrão"_s,
                                  "view-restore", QStyle::SP_DialogResetButton);
    auto* barra = new QHBoxLayout(pnlOpcoes);
    barra->setContentsMargins(2, 2, 2, 2);
    barra->addWidget(btnZoomMenos);
    barra->addWidget(btnZoomRedefinir);
    barra->addWidget(btnZoomMais);
    barra->addStretch();
    barra->addWidget(btnRotacionarEsquerda);
    barra->addWidget(btnRotacionarDireita);
    barra->addWidget(btnVisualizacaoPadrao);

    imgArquivo = new QLabel(this);
    imgArquivo->setObjectName(u"imgArquivo"_s);
    imgArquivo->setAlignment(Qt::AlignCenter);
    scbImagem = new QScrollArea(this);
    scbImagem->setObjectName(u"scbImagem"_s);
    scbImagem->setAlignment(Qt::AlignCenter);
    scbImagem->setWidget(imgArquivo);
    scbImagem->setWidgetResizable(false);
    m_documento = new QPdfDocument(this);
    pdfArquivo = new QPdfView(this);
    pdfArquivo->setObjectName(u"pdfArquivo"_s);
    pdfArquivo->setPageMode(QPdfView::PageMode::MultiPage);
    pdfArquivo->setDocument(m_documento);
    pgsArquivo = new QStackedWidget(this);
    pgsArquivo->setObjectName(u"wbArquivo"_s);
    pgsArquivo->addWidget(scbImagem);
    pgsArquivo->addWidget(pdfArquivo);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pnlOpcoes);
    l->addWidget(pgsArquivo, 1);

    Liga(btnZoomMais, &QToolButton::clicked, [this] {
        if (Estado.ZoomMais()) aplica();
    });
    Liga(btnZoomMenos, &QToolButton::clicked, [this] {
        if (Estado.ZoomMenos()) aplica();
    });
    Liga(btnZoomRedefinir, &QToolButton::clicked, [this] {
        Estado.ZoomRedefinir();
        aplica();
    });
    Liga(btnRotacionarDireita, &QToolButton::clicked, [this] {
        Estado.GiraDireita();
        aplica();
    });
    Liga(btnRotacionarEsquerda, &QToolButton::clicked, [this] {
        Estado.GiraEsquerda();
        aplica();
    });
    Liga(btnVisualizacaoPadrao, &QToolButton::clicked, &TfrmVisualizaArquivo::Mostra);
    resize(900, 650);
}

TfrmVisualizaArquivo::~TfrmVisualizaArquivo() {
    // The view lets go of the document before the bytes it reads go.
    pdfArquivo->setDocument(nullptr);
    m_documento->close();
}

bool TfrmVisualizaArquivo::EnderecoDePdf(const QString& url) {
    return url.toUpper().contains(u".PDF"_s);
}

void TfrmVisualizaArquivo::FormShow() {
    TfrmSimples::FormShow();
    // A file that cannot be read or shown is told, and its window goes.
    Evento([this] { Mostra(); });
    if (!m_mostrado) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfrmVisualizaArquivo::Mostra() {
    Estado.Padrao();
    m_mostrado = false;
    if (m_dados.isEmpty()) {
        m_dados = LeArquivo(URLArquivo);
        if (m_dados.isEmpty())
            throw ivelo::Exception(u"O arquivo está vazio: %1"_s.arg(URLArquivo));
    }
    const QString tipo = garantias::anexos::TipoDoConteudo(m_dados.left(16));
    m_pdf = EnderecoDePdf(URLArquivo) || tipo == u"pdf"_s;
    pnlOpcoes->setVisible(!m_pdf);
    if (m_pdf) {
        if (!m_buffer) {
            m_buffer = new QBuffer(&m_dados, this);
            m_buffer->open(QIODevice::ReadOnly);
            m_documento->load(m_buffer);
        }
        if (m_documento->status() != QPdfDocument::Status::Ready || m_documento->pageCount() <= 0)
            throw ivelo::Exception(
                    u"O arquivo não é um PDF que possa ser mostrado: %1"_s.arg(URLArquivo));
        pgsArquivo->setCurrentWidget(pdfArquivo);
        m_mostrado = true;
        return;
    }
    if (m_original.isNull() && !m_original.loadFromData(m_dados))
        throw ivelo::Exception(
                u"O arquivo não é uma imagem que possa ser mostrada: %1"_s.arg(URLArquivo));
    pgsArquivo->setCurrentWidget(scbImagem);
    aplica();
    m_mostrado = true;
}

void TfrmVisualizaArquivo::aplica() {
    const QImage mostrada = Estado.Aplica(m_original);
    imgArquivo->setPixmap(QPixmap::fromImage(mostrada));
    imgArquivo->resize(mostrada.size());
}
