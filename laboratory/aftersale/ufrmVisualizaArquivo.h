#pragma once
#include "core/ufrmSimples.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// How a picture of the viewer is turned and zoomed. The turns of both
// buttons add up in one angle, which goes back to 0 at a whole turn; the
// zoom moves in steps of 10 between 10 and 1000 per cent and stays put at
// either limit.
struct EstadoVisualizacao {
    static constexpr int ZoomMin = 10;
    static constexpr int ZoomMax = 1000;
    static constexpr int ZoomDefault = 100;
    static constexpr int PassoZoom = 10;
    static constexpr int PassoGiro = 90;

    // Degrees clockwise, between -270 and 270.
    int Angulo = 0;
    int ZoomAtual = ZoomDefault;

    void GiraDireita();
    void GiraEsquerda();
    // False (nothing changes) at the limit.
    bool ZoomMais();
    bool ZoomMenos();
    void ZoomRedefinir() { ZoomAtual = ZoomDefault; }
    // "Visualização Padrão": no turn, zoom 100.
    void Padrao() { *this = EstadoVisualizacao{}; }
    // The turn the picture is drawn with: 0, 90, 180 or 270.
    int Rotacao() const { return ((Angulo % 360) + 360) % 360; }
    // The picture as it is shown.
    QImage Aplica(const QImage& original) const;
};

// One attachment of a warranty request in a window of its own: a picture,
// turned and zoomed, or a PDF in a PDF view. It reads only from the portal's
// own host; the caller sets URLArquivo and shows it without waiting.
class TfrmVisualizaArquivo : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmVisualizaArquivo(QWidget* parent = nullptr);
    ~TfrmVisualizaArquivo() override;

    QString URLArquivo;
    // Reads the file (the portal by default; tests put a reader of their own).
    std::function<QByteArray(const QString&)> LeArquivo;

    QWidget* pnlOpcoes;
    QToolButton* btnZoomMenos;
    QToolButton* btnZoomRedefinir;
    QToolButton* btnZoomMais;
    QToolButton* btnRotacionarEsquerda;
    QToolButton* btnRotacionarDireita;
    QToolButton* btnVisualizacaoPadrao;
    QStackedWidget* pgsArquivo;
    QScrollArea* scbImagem;
    QLabel* imgArquivo;
    QPdfView* pdfArquivo;

    EstadoVisualizacao Estado;
    // Whether what is shown is a PDF (the tool panel is hidden then).
    bool EhPdf() const { return m_pdf; }
    // Whether the file was read and is shown.
    bool Mostrado() const { return m_mostrado; }

    // Reads the address and shows it from the start (also "Visualização Padrão").
    void Mostra();
    // Whether an address is shown as a PDF: ".PDF" anywhere in it, any case.
    static bool EnderecoDePdf(const QString& url);

protected:
    void FormShow() override;

private:
    void aplica();
    QImage m_original;
    QByteArray m_dados;
    QBuffer* m_buffer = nullptr;
    QPdfDocument* m_documento = nullptr;
    bool m_pdf = false;
    bool m_mostrado = false;
};
