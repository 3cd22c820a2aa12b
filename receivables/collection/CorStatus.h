#pragma once
// The colour of a delinquency band as it is stored: a desktop colour name
// ("clRed", "clBtnFace", ...) or "$" and eight hexadecimal digits of the
// 0x00BBGGRR value; and the combo box that offers them by name.
#include <QColor>
#include <QComboBox>
#include <QString>

namespace recebiveis {

// The stored text of a colour value: its name when it has one, else "$"
// followed by eight upper-case hexadecimal digits.
QString CorParaTexto(quint32 cor);
// The colour value of a stored text (a name, case-insensitive, or "$" and
// hexadecimal digits); false when it is neither.
bool TextoParaCor(const QString& texto, quint32& cor);
// The colour to paint (system colours as this desktop's palette has them).
QColor CorTela(quint32 cor);

// The colour box: standard, extended and system colours by name; a custom
// value read from a band is added as its "$" text.
class CaixaCor : public QComboBox {
    Q_OBJECT
public:
    explicit CaixaCor(QWidget* parent = nullptr);
    quint32 Selected() const;
    // Selects the colour of a stored text; an unknown text selects black.
    void SetSelectedText(const QString& texto);
    void SetSelected(quint32 cor);
};

} // namespace recebiveis
