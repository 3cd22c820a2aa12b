/*
 * Supplies the program's icons from three sources: PNG files built into the library, an installed
 * icon theme, and pictures painted in code. Theme icons depend on a one-time choice of theme,
 * which DoTema triggers itself before each lookup. The painted ones are drawn on a grid of 16 by
 * 16 units and scaled to each size, so one set of coordinates serves them all. The program icon
 * and the status icons are built once and then shared, while the password eye is painted anew on
 * every call.
 */
#include "Icones.h"

#include <QApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QFileInfo>
#include <QStandardPaths>

#include <iterator>

// Outside any namespace, as the resource system requires: the icons live in
// the core library and must be linked in with it.
static void iniciaRecursosIcones() { Q_INIT_RESOURCE(icones); }

namespace Icones {

namespace {
// Every picture the toolbars ask for exists in this theme (Debian package
// breeze-icon-theme, installed by "ivelo.sh deps").
const QString TemaPreferido = QStringLiteral("breeze");

// A theme counts as installed when its index.theme file exists in one of the folders; the folder
// alone is not enough.
bool temTema(const QStringList& pastas) {
    for (const QString& pasta : pastas)
        if (QFileInfo::exists(pasta + QLatin1Char('/') + TemaPreferido +
                              QStringLiteral("/index.theme")))
            return true;
    return false;
}
} // namespace

QIcon Programa() {
    // Pictures drawn from ivelo.svg at the sizes window systems ask for, read
    // as PNG by name: the login window shows before any image or SVG plugin
    // is loaded (a reader left to guess the format loads every plugin there
    // is to ask each one).
    static const QIcon icone = [] {
        // The resources must be registered before the first ":/icones/" path is opened, or the
        // reads below find nothing.
        iniciaRecursosIcones();
        QIcon i;
        for (int lado : {16, 24, 32, 48, 64}) {
            QImageReader leitor(QStringLiteral(":/icones/ivelo-%1.png").arg(lado), "png");
            leitor.setAutoDetectImageFormat(false);
            const QImage imagem = leitor.read();
            // A size that cannot be read is left out, and the icon still works with the remaining
            // ones.
            if (!imagem.isNull()) i.addPixmap(QPixmap::fromImage(imagem));
        }
        return i;
    }();
    return icone;
}

QIcon VerSenha(bool senhaVisivel) {
    QIcon icone;
    for (int lado : {16, 24, 32}) {
        QPixmap p(lado, lado);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // From here on coordinates are in 16ths of the side: at 24 pixels the factor is 1.5, and
        // the 1.3 pen comes out 1.95 pixels wide.
        g.scale(lado / 16.0, lado / 16.0);
        // The colour is taken from the palette at the time of the call, so an icon already handed
        // out does not follow a later palette change.
        const QColor cor = QApplication::palette().color(QPalette::Text);
        g.setPen(QPen(cor, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath olho;
        olho.moveTo(1.5, 8);
        // A quadratic curve reaches only halfway to its control point: the upper lid peaks at y =
        // 4.75, not 1.5, and the lower one mirrors it at 11.25. That leaves room for the pupil of
        // radius 2.2 around y = 8.
        olho.quadTo(8, 1.5, 14.5, 8);
        olho.quadTo(8, 14.5, 1.5, 8);
        g.drawPath(olho);
        g.setBrush(cor);
        g.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        if (senhaVisivel) g.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        icone.addPixmap(p);
    }
    return icone;
}

void EscolheTema() {
    static bool escolhido = false;
    if (escolhido) return;
    // Set before the search, so a search that finds no theme is not repeated for every icon.
    escolhido = true;
    QStringList pastas = QIcon::themeSearchPaths();
    if (!temTema(pastas)) {
        // A platform without a desktop (offscreen) looks only inside the
        // program: add the system's icon folders.
        for (const QString& p :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory))
            if (!pastas.contains(p)) pastas << p;
        // Returning here leaves both the search paths and the current theme name untouched.
        if (!temTema(pastas)) return;
        // The original paths stay in front, so they are searched before the system folders that
        // were added.
        QIcon::setThemeSearchPaths(pastas);
    }
    QIcon::setThemeName(TemaPreferido);
}

QIcon DoTema(const char* nome, QStyle::StandardPixmap reserva) {
    // The theme has to be chosen before the lookup, because hasThemeIcon asks the current theme.
    EscolheTema();
    const QString n = QString::fromLatin1(nome);
    if (QIcon::hasThemeIcon(n)) return QIcon::fromTheme(n);
    return QApplication::style()->standardIcon(reserva);
}

namespace {
enum class Sinal {
    Anel,
    Visto,
    Relogio,
    Entrega,
    Exclamacao,
    Seta,
    Pausa,
    Xis,
    Lupa,
    VistoDuplo,
    Interrogacao
};

struct FiguraStatus {
    QColor cor;
    Sinal sinal;
};

// Indexed by the picture number; the fallback is the last entry.
const FiguraStatus FigurasStatusOS[] = {
        {QColor(0x60, 0x7D, 0x8B), Sinal::Anel},        // 0
        {QColor(0x1E, 0x6F, 0xD9), Sinal::Anel},        // 1 open
        {QColor(0x2E, 0x9E, 0x44), Sinal::Visto},       // 2 attended
        {QColor(0xE0, 0x9B, 0x12), Sinal::Relogio},     // 3 pending
        {QColor(0x7B, 0x3F, 0xB8), Sinal::Entrega},     // 4 to be delivered
        {QColor(0xE8, 0x6A, 0x10), Sinal::Exclamacao},  // 5 waiting for authorisation
        {QColor(0x12, 0x9A, 0xA8), Sinal::Seta},        // 6
        {QColor(0xC6, 0x1F, 0x2C), Sinal::Xis},         // 7 rejected
        {QColor(0x8D, 0x6E, 0x4C), Sinal::Pausa},       // 8
        {QColor(0xC2, 0x18, 0x7A), Sinal::Lupa},        // 9
        {QColor(0x1B, 0x5E, 0x20), Sinal::VistoDuplo},  // 10 concluded
        {QColor(0xB0, 0xB0, 0xB0), Sinal::Interrogacao} // unknown number
};
// The array has 12 entries, so this is 11: the count of numbers with a picture of their own (0 to
// 10) and also the index of the fallback entry. A new picture must go in before the last entry,
// and its position becomes its number.
constexpr int QtFigurasStatusOS = int(std::size(FigurasStatusOS)) - 1;

QPixmap desenhaStatus(const FiguraStatus& f, int lado) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(lado / 16.0, lado / 16.0);
    // The disc's rim is a darker shade of its own colour, which keeps light discs visible on a
    // light background.
    g.setPen(QPen(f.cor.darker(140), 0.8));
    g.setBrush(f.cor);
    g.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPen traco(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    g.setPen(traco);
    // Without this the ring, the parcel and the lens would be filled with the disc's colour brush
    // instead of being bare outlines.
    g.setBrush(Qt::NoBrush);
    switch (f.sinal) {
    case Sinal::Anel: g.drawEllipse(QPointF(8, 8), 3.2, 3.2); break;
    case Sinal::Visto:
        g.drawPolyline(QPolygonF{QPointF(4.2, 8.3), QPointF(7, 11), QPointF(11.8, 5.2)});
        break;
    case Sinal::VistoDuplo:
        g.drawPolyline(QPolygonF{QPointF(2.8, 8.3), QPointF(5.3, 10.8), QPointF(9.6, 5.4)});
        g.drawPolyline(QPolygonF{QPointF(7.4, 10), QPointF(8.2, 10.8), QPointF(13, 5.4)});
        break;
    case Sinal::Relogio:
        g.drawPolyline(QPolygonF{QPointF(8, 4), QPointF(8, 8), QPointF(11, 10)});
        break;
    case Sinal::Entrega: // a parcel
        // A thinner pen than the shared one keeps the parcel's inner lines apart at 16 pixels.
        g.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawRect(QRectF(4.5, 5.5, 7, 6));
        g.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        g.drawLine(QPointF(8, 5.5), QPointF(8, 8));
        break;
    case Sinal::Exclamacao:
        g.drawLine(QPointF(8, 3.8), QPointF(8, 9));
        // With a round cap, a single point is painted as a dot as wide as the pen.
        g.drawPoint(QPointF(8, 12));
        break;
    case Sinal::Seta:
        g.drawLine(QPointF(4, 8), QPointF(12, 8));
        g.drawPolyline(QPolygonF{QPointF(9, 5), QPointF(12, 8), QPointF(9, 11)});
        break;
    case Sinal::Pausa:
        g.drawLine(QPointF(6.3, 4.8), QPointF(6.3, 11.2));
        g.drawLine(QPointF(9.7, 4.8), QPointF(9.7, 11.2));
        break;
    case Sinal::Xis:
        g.drawLine(QPointF(5, 5), QPointF(11, 11));
        g.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    case Sinal::Lupa:
        g.drawEllipse(QPointF(7, 7), 2.6, 2.6);
        g.drawLine(QPointF(9, 9), QPointF(11.8, 11.8));
        break;
    case Sinal::Interrogacao: {
        QPainterPath c;
        c.moveTo(5.6, 6.2);
        // The first curve makes the arch of the question mark, the second brings it down to the
        // middle at x = 8; the dot goes below.
        c.cubicTo(5.6, 3, 10.6, 3, 10.6, 6.2);
        c.cubicTo(10.6, 8, 8, 8, 8, 9.8);
        g.drawPath(c);
        g.drawPoint(QPointF(8, 12.4));
        break;
    }
    }
    return p;
}
} // namespace

QIcon StatusOS(int nnImagem) {
    static QHash<int, QIcon> feitos;
    // 4 stays 4, while -1 and 11 both become 11. Limiting the number before the lookup also means
    // the cache never holds more than 12 icons.
    const int i = nnImagem >= 0 && nnImagem < QtFigurasStatusOS ? nnImagem : QtFigurasStatusOS;
    auto it = feitos.find(i);
    if (it != feitos.end()) return *it;
    QIcon icone;
    for (int lado : {16, 24, 32}) icone.addPixmap(desenhaStatus(FigurasStatusOS[i], lado));
    return *feitos.insert(i, icone);
}

} // namespace Icones
