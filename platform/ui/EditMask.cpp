/*
 * Translates form-style edit masks into Qt input masks and reads a masked line edit back in the
 * form's own terms. A mask is first split at its semicolons, then translated character by
 * character into a Qt mask plus a record of which places are literals. The original mask is kept
 * as a property on the edit, and both readers parse it again to tell literals from typed places.
 * They therefore depend on the mask having been set through setEditMask; otherwise they return the
 * plain text.
 */
#include "EditMask.h"

#include <QLineEdit>
#include <QVariant>

namespace ui {

namespace {

// `literal` has one entry per visible place, so its indexes match those of displayText(). Case
// switches such as ">" go into `qt` but add no entry.
struct ParsedMask {
    QString qt;          // the Qt mask, without the blank part
    QList<bool> literal; // per shown place: a literal or a place to type in
    bool saveLiterals = true;
    QChar blank = u'_';
};

// Splits on the ";" that are not escaped.
QStringList fields(const QString& m) {
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < m.size(); ++i) {
        if (m[i] == u'\\' && i + 1 < m.size()) {
            // The backslash stays in the field because parse still needs it to see that the next
            // character is a literal.
            cur += m[i];
            cur += m[++i];
        } else if (m[i] == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += m[i];
        }
    }
    out << cur;
    return out;
}

// (A literal ";" cannot be written in a Qt mask: Qt ends the mask at the first one.)
bool qtSpecial(QChar c) {
    static const QString specials = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
    return specials.contains(c);
}

ParsedMask parse(const QString& editMask) {
    ParsedMask p;
    const QStringList f = fields(editMask);
    // Only the last two fields are options; a mask with one ";" has the save flag only.
    QString mask = f.value(0);
    // Without a second field the literals are kept; only "0" turns that off.
    if (f.size() >= 2) p.saveLiterals = f.value(1).trimmed() != QLatin1String("0");
    if (f.size() >= 3 && !f.value(2).isEmpty()) p.blank = f.value(2).at(0);
    auto addLiteral = [&p](QChar c) {
        if (qtSpecial(c)) p.qt += u'\\';
        p.qt += c;
        p.literal << true;
    };
    // For "!99/99/9999;1;_" the "!" is dropped, each 9 becomes 0 and each "/" is a literal, giving
    // "00/00/0000" with literals at 2 and 5.
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case u'!': break;
        case u'\\':
            if (i + 1 < mask.size()) addLiteral(mask[++i]);
            break;
        case u'<':
            if (i + 1 < mask.size() && mask[i + 1] == u'>') {
                // In a Qt mask "!" ends case conversion.
                p.qt += u'!';
                ++i;
            } else {
                p.qt += u'<';
            }
            break;
        case u'>': p.qt += u'>'; break;
        case u'L':
            p.qt += u'A';
            p.literal << false;
            break;
        case u'l':
            p.qt += u'a';
            p.literal << false;
            break;
        case u'A':
            p.qt += u'N';
            p.literal << false;
            break;
        case u'a':
            p.qt += u'n';
            p.literal << false;
            break;
        case u'C':
            p.qt += u'X';
            p.literal << false;
            break;
        case u'c':
            p.qt += u'x';
            p.literal << false;
            break;
        case u'0':
            // The two notations are reversed here: Qt's 9 requires a digit and its 0 leaves it
            // optional.
            p.qt += u'9';
            p.literal << false;
            break;
        case u'9':
            p.qt += u'0';
            p.literal << false;
            break;
        case u'#':
            p.qt += u'#';
            p.literal << false;
            break;
        case u'_': addLiteral(u' '); break;
        default: addLiteral(c); break;
        }
    }
    return p;
}

const char* const MaskProperty = "EditMask";

} // namespace

QString qtInputMask(const QString& editMask) {
    if (editMask.isEmpty()) return {};
    const ParsedMask p = parse(editMask);
    // A mask that yields no places counts as no mask.
    if (p.literal.isEmpty()) return {};
    return p.qt + u';' + p.blank;
}

void setEditMask(QLineEdit* edit, const QString& editMask) {
    edit->setProperty(MaskProperty, editMask);
    edit->setInputMask(qtInputMask(editMask));
}

QString editMask(const QLineEdit* edit) { return edit->property(MaskProperty).toString(); }

QString maskEditText(const QLineEdit* edit) {
    const QString m = editMask(edit);
    if (m.isEmpty() || edit->inputMask().isEmpty()) return edit->text();
    const ParsedMask p = parse(m);
    // text() would leave out the blanks and shift the later places; displayText() keeps every
    // position.
    QString shown = edit->displayText();
    // The shown text carries the blank character in the empty places.
    for (qsizetype i = 0; i < shown.size() && i < p.literal.size(); ++i)
        if (!p.literal[i] && shown[i] == p.blank) shown[i] = u' ';
    return shown;
}

QString maskText(const QLineEdit* edit) {
    const QString m = editMask(edit);
    if (m.isEmpty() || edit->inputMask().isEmpty()) return edit->text();
    const ParsedMask p = parse(m);
    const QString shown = maskEditText(edit);
    if (p.saveLiterals) return shown;
    QString out;
    // With "00000-000;0;_", a shown "12345-678" gives "12345678".
    for (qsizetype i = 0; i < shown.size() && i < p.literal.size(); ++i)
        if (!p.literal[i]) out += shown[i];
    return out;
}

} // namespace ui
