/*
 * Converts a colour between its 32-bit number, its text and the QColor drawn on screen, and offers
 * the colours in a combo box. Ordinary numbers hold red in the lowest byte, then green, then blue,
 * while a top byte of FF marks an index resolved through the application palette. The table Cores
 * serves both text conversions and fills the box. A colour outside the table is written as $ and
 * hexadecimal digits and gets its own item when selected.
 */
#include "CorStatus.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace recebiveis {

namespace {

struct CorNomeada {
    const char* nome;
    quint32 valor;
};

// Marks a system colour, with the index in the low byte: clWindow is 0xFF000005, which papel turns
// into QPalette::Base.
constexpr quint32 Sistema = 0xFF000000u;

// Standard, extended and system colours, in the order the box offers them.
const CorNomeada Cores[] = {
        {"clBlack", 0x000000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},
        {"clMedGray", 0xA4A0A0},
        {"clScrollBar", Sistema | 0},
        {"clBackground", Sistema | 1},
        {"clActiveCaption", Sistema | 2},
        {"clInactiveCaption", Sistema | 3},
        {"clMenu", Sistema | 4},
        {"clWindow", Sistema | 5},
        {"clWindowFrame", Sistema | 6},
        {"clMenuText", Sistema | 7},
        {"clWindowText", Sistema | 8},
        {"clCaptionText", Sistema | 9},
        {"clActiveBorder", Sistema | 10},
        {"clInactiveBorder", Sistema | 11},
        {"clAppWorkSpace", Sistema | 12},
        {"clHighlight", Sistema | 13},
        {"clHighlightText", Sistema | 14},
        {"clBtnFace", Sistema | 15},
        {"clBtnShadow", Sistema | 16},
        {"clGrayText", Sistema | 17},
        {"clBtnText", Sistema | 18},
        {"clInactiveCaptionText", Sistema | 19},
        {"clBtnHighlight", Sistema | 20},
        {"cl3DDkShadow", Sistema | 21},
        {"cl3DLight", Sistema | 22},
        {"clInfoText", Sistema | 23},
        {"clInfoBk", Sistema | 24},
        {"clHotLight", Sistema | 26},
        {"clGradientActiveCaption", Sistema | 27},
        {"clGradientInactiveCaption", Sistema | 28},
        {"clMenuHighlight", Sistema | 29},
        {"clMenuBar", Sistema | 30},
        {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},
};

// The palette has fewer roles than there are indexes, so several share one, and an index without a
// case, such as 15, is drawn as Button.
QPalette::ColorRole papel(quint32 indice) {
    switch (indice) {
    case 5: return QPalette::Base;
    case 7:
    case 8:
    case 9:
    case 23: return QPalette::Text;
    case 13:
    case 29: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 16:
    case 21: return QPalette::Dark;
    case 17: return QPalette::PlaceholderText;
    case 18: return QPalette::ButtonText;
    case 20:
    case 22: return QPalette::Light;
    case 24: return QPalette::ToolTipBase;
    case 26: return QPalette::Link;
    default: return QPalette::Button;
    }
}

} // namespace

// The table is tried first: 0x0000FF gives clRed, while 0x123456 is not listed and gives
// $00123456. TextoParaCor reads both forms back.
QString CorParaTexto(quint32 cor) {
    for (const CorNomeada& c : Cores)
        if (c.valor == cor) return QLatin1String(c.nome);
    return QLatin1Char('$') + QStringLiteral("%1").arg(cor, 8, 16, QLatin1Char('0')).toUpper();
}

// Names match in any letter case and with spaces around them. On failure cor keeps the value it
// had.
bool TextoParaCor(const QString& texto, quint32& cor) {
    const QString t = texto.trimmed();
    for (const CorNomeada& c : Cores)
        if (t.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) {
            cor = c.valor;
            return true;
        }
    // Allows one to eight digits after the $, as many as 32 bits can hold; $FF is read as 255,
    // which is red.
    if (!t.startsWith(QLatin1Char('$')) || t.size() < 2 || t.size() > 9) return false;
    bool ok = false;
    const quint32 v = t.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    cor = v;
    return true;
}

QColor CorTela(quint32 cor) {
    if ((cor & 0xFF000000u) == Sistema) return QApplication::palette().color(papel(cor & 0xFFu));
    // These two must be caught before the bytes are split, or clNone would be drawn white and
    // clDefault black.
    if (cor == 0x1FFFFFFF || cor == 0x20000000) return QColor(Qt::transparent);
    // 0x800000 has 0x80 in the third byte, so it becomes red 0, green 0, blue 128. The top byte is
    // ignored here.
    return QColor(static_cast<int>(cor & 0xFF), static_cast<int>((cor >> 8) & 0xFF),
                  static_cast<int>((cor >> 16) & 0xFF));
}

namespace {
QIcon amostra(quint32 cor) {
    QPixmap p(16, 16);
    p.fill(CorTela(cor));
    QPainter g(&p);
    g.setPen(Qt::black);
    // A one-pixel outline of width 15 covers pixels 0 to 15, the edge of the swatch, and keeps
    // white and transparent colours visible.
    g.drawRect(0, 0, 15, 15);
    return QIcon(p);
}
} // namespace

CaixaCor::CaixaCor(QWidget* parent) : QComboBox(parent) {
    // The number travels as item data, so selection does not depend on the label.
    for (const CorNomeada& c : Cores)
        addItem(amostra(c.valor), QLatin1String(c.nome), QVariant::fromValue<quint32>(c.valor));
}

// With no current item the answer is 0, the same number as clBlack.
quint32 CaixaCor::Selected() const {
    return currentIndex() < 0 ? 0u : currentData().value<quint32>();
}

// An unlisted colour is appended once; selecting it again finds that item in the loop instead of
// adding a duplicate.
void CaixaCor::SetSelected(quint32 cor) {
    for (int i = 0; i < count(); ++i)
        if (itemData(i).value<quint32>() == cor) {
            setCurrentIndex(i);
            return;
        }
    addItem(amostra(cor), CorParaTexto(cor), QVariant::fromValue<quint32>(cor));
    setCurrentIndex(count() - 1);
}

// Text that cannot be read selects 0, black.
void CaixaCor::SetSelectedText(const QString& texto) {
    quint32 cor = 0;
    if (!TextoParaCor(texto, cor)) cor = 0;
    SetSelected(cor);
}

} // namespace recebiveis
