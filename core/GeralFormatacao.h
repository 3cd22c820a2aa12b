#pragma once
// TGeral's validation and formatting routines. Numbers, dates and money are
// read and written the Brazilian way (decimal comma, thousands point,
// dd/mm/yyyy) whatever the machine's locale. Conversions that fail throw
// ivelo::Exception of class "EConvertError"; the check routines answer false.
#include "platform/db/Currency.h"
#include "platform/db/StringList.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <type_traits>

class QImage;
class QLabel;
class TGeral;

class TGeralFormatacao {
public:
    // ------------------------------------------------- null rule, small text
    static QVariant IIF(bool Condicao, const QVariant& RetornoTrue, const QVariant& RetornoFalse);
    // The value for an optional stored-procedure parameter: Null for an integer
    // of 0 or less, a floating or money 0 and a text that is blank; texts
    // trimmed; anything else (negative amounts, dates, Booleans) itself.
    static QVariant RetornaNulo(const QVariant& Valor);
    static QVariant RetornaNulo(Currency Valor);
    // Column (from 1) of a separated text; past the end, the last column;
    // double quotes removed.
    static QString RetornaColunaCSV(const QString& Texto, const QString& Separador, int Coluna);
    // Pads with Caractere on the right (Direita) or the left up to Qtd
    // characters, then keeps the first Qtd.
    static QString CompletaString(const QString& texto, int Qtd, QChar Caractere, bool Direita);
    // Each colour byte times (1 + Factor), halves to even, within 0..255.
    static QColor IncColor(const QColor& MyColor, double Factor);
    // The digits of the text; "00000000000" when there are none.
    static QString ApenasNumeros(const QString& Texto);
    // The digits of the text; empty when there are none.
    static QString RetornaNumeros(const QString& Texto);
    // Every run of digits, in order.
    static StringList SeparaString(const QString& Texto);
    // Without line breaks, double blanks made single (one pass), trimmed.
    static QString RemoveQuebraLinha(const QString& Texto);
    // Without trailing blanks and leading zeros and blanks; the last character stays.
    static QString RemoveZeros(const QString& S);

    // ------------------------------------------------ accents and specials
    static QString RemoveAcento(const QString& Str);
    // Accented letters to plain ones; with aLimExt, punctuation, symbols and
    // blanks removed as well.
    static QString TrocaCaracterEspecial(const QString& aTexto, bool aLimExt);

    // -------------------------------------------------- documents, e-mail
    // Eleven digits, not all equal, both check digits right.
    static bool ValidaCPF(const QString& cpf);
    // A CNPJ as it is kept (no punctuation): twelve digits or upper-case
    // letters, then two check digits (each character counting its code minus
    // 48), not all equal.
    static bool ValidaCNPJ(const QString& cnpj);
    // A CNPJ as typed or read ("12.abc.345/01de-35") as it is kept and
    // compared: digits and letters only, letters in upper case.
    static QString LimpaCNPJ(const QString& texto);
    // The edit mask of a CNPJ typed formatted, and of one typed bare: letters
    // or digits in the registration part (turned upper case), digits after.
    static inline const QString MascaraCNPJ = QStringLiteral(">aa\\.aaa\\.aaa\\/aaaa\\-99;0;_");
    static inline const QString MascaraCNPJSemPontuacao = QStringLiteral(">aaaaaaaaaaaa99;0;_");
    // CPF (natural person) or CNPJ; when invalid says so and returns false.
    bool VerificaCPF_CNPJ(const QString& cdCPFCNPJ, bool flPessoaFisica);
    // Eight digits (points, slashes and dashes ignored) inside a state's CEP
    // range; when invalid and flMsgErro, says so.
    bool VerificarCEP(const QString& cdCEP, bool flMsgErro);
    static bool ValidaEmail(const QString& email);
    // "999.999.999-99" and "99.999.999/9999-99", letters of a CNPJ kept (no check).
    static QString FormataCPF(const QString& CPF);
    static QString FormataCNPJ(const QString& CNPJ);

    // ------------------------------------------------------ numbers, money
    // "R$", "." and "%" removed, the rest read with the decimal comma.
    static double ConverteMoedaStr(const QString& valor);
    // The value through a format ("%m" money with its symbol, "%n" number
    // with grouping, "%f" fixed; optional width and ".precision"), then
    // without thousands points and with a decimal point: "%n" of 1234567.8
    // gives 1234567.80.
    static QString FormataMoeda(const QString& Formato, double vl);
    // Exactly CasasDecimais decimals, no grouping, the given separator.
    static QString FormataDecimal(double Valor, int CasasDecimais, QChar SeparadorDecimal);
    // The same with any numeric types, and with the arguments in the other
    // order some callers use (CasasDecimais, SeparadorDecimal, Valor): the
    // character argument tells which order it is.
    template <typename A, typename B, typename C>
    static QString FormataDecimal(A a, B b, C c) {
        if constexpr (isCharacter<B>())
            return FormataDecimal(static_cast<double>(c), static_cast<int>(a), toQChar(b));
        else
            return FormataDecimal(static_cast<double>(a), static_cast<int>(b), toQChar(c));
    }
    static bool VerificaFloat(const QString& S);
    static bool VerificaInt(const QString& S);
    // A whole 32-bit integer (leading blanks, a sign, "$" or "0x" hexadecimal).
    static bool isNumerico(const QString& texto);
    // The amount in words, in reais and centavos.
    static QString valorPorExtenso(double vlr);
    // The older amount in words; Moeda adds reais (Tipo 0) or US dollars.
    static QString Extenso(double Valor, bool Moeda, int Tipo);

    // ------------------------------------------------------- dates, times
    // The text converts as a date-time; without NuloEErrro an empty date mask
    // (first two characters blank) counts as valid too.
    static bool ValidaData(const QVariant& Data, bool NuloEErrro);
    // A date, and not a whole number.
    static bool ValidaDataImportacao(const QString& Data, bool NuloEErrro);
    // The text converts as a time; without NuloEErrro blank hours and minutes too.
    static bool VerificaHora(const QString& Hora, bool NuloEErrro);
    // Whole months between the two dates, in either order.
    static int MesEntreDatas(const QDateTime& DataInicial, const QDateTime& DataFinal);
    // Whole years (of 365.25 days) from dataNasc to the server's date.
    int VerificaIdade(const QDate& dataNasc);
    // The date plus Dias days, "dd/MM/yyyy" when Formato is not 0, else
    // "yyyy-MM-dd". Throws EConvertError for a text that is no date.
    static QString FormataDataString(const QVariant& Data, int Dias, int Formato);
    // "yyyy-MM-ddThh:mm:ss" and the workstation's UTC offset in force at that
    // moment in whole hours: 2024-05-02T14:30:00-03:00.
    static QString DateTimeToUTC(const QDateTime& Data);
    static QString DateTimeToUTC(const QDateTime& Data, int offsetSeconds);
    // The server's date and time with the offset: "2024-05-02T14:30:00 -03:00".
    QString UTC();

    // ---------------------------------------------------- variants to text
    static QString VarStrNull(const QVariant& V);
    // "[a|b|c]" over a list, "[v]" for a single value.
    static QString VarArrayToStr(const QVariant& vArray);

    // ---------------------------------------------------------------- EAN-13
    static QString Digito(const QString& cdBarra);
    // Draws the symbol of the 13 digits on the image; another text draws nothing.
    static void GeraBarrasEAN13(const QString& CodBarras, QImage& Imagem);
    static void GeraBarrasEAN13(const QString& CodBarras, QLabel* Imagem);

    // A byte-stream scrambler (not encryption: never for secrets).
    static QString EncryptSTR(const QString& InString, int StartKey, int MultKey, int AddKey);
    static QString DecryptSTR(const QString& InString, int StartKey, int MultKey, int AddKey);

protected:
    TGeral& geral();
    const TGeral& geral() const;

private:
    template <typename T>
    static constexpr bool isCharacter() {
        return std::is_same_v<T, char> || std::is_same_v<T, char16_t> ||
               std::is_same_v<T, wchar_t> || std::is_same_v<T, QChar>;
    }
    static QChar toQChar(char c) { return QChar::fromLatin1(c); }
    static QChar toQChar(char16_t c) { return QChar(c); }
    static QChar toQChar(wchar_t c) { return QChar(static_cast<char16_t>(c)); }
    static QChar toQChar(QChar c) { return c; }
};
