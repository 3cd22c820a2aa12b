/*
 * Turns the bytes of an old report into text lines, reads numbers, money and dates from their
 * cells, and writes rejected lines back out. LeLinhas reads the whole file and hands it to
 * DecodificaLinhas, which gets the text from DecodificaTexto, refuses it if any line was named
 * there, and only then evens out the line breaks. The cell readers answer nothing for bad text,
 * while the file functions throw, except ContaLinhas. OfereceArquivoErros closes a run by joining
 * NomeArquivoErros and GravaLinhas.
 */
#include "ImportacaoLegado.h"
#include "core/Local.h"
#include "platform/db/Exception.h"
#include "platform/ui/Regional.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace importacao {

QString DecodificaTexto(const QByteArray& conteudo, QStringList& erros) {
    // The BOM says UTF-8; what follows it is judged like any other text.
    const QByteArray bruto = conteudo.startsWith("\xEF\xBB\xBF") ? conteudo.mid(3) : conteudo;
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // waiting for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bruto);
    if (utf8.hasError()) {
        // Saved by a Windows program in its ANSI code page.
        QStringDecoder ansi("windows-1252");
        texto = ansi(bruto);
        // The bytes are split, not the decoded text, so each line can be tried as UTF-8 alone. "é"
        // stored as C3 A9 passes and marks the line as UTF-8; stored as E9 before a plain letter
        // it fails and marks it as ANSI. Pure ASCII lines read the same both ways and are not
        // named.
        const QList<QByteArray> linhas = bruto.split('\n');
        int primeiraAnsi = 0;
        QList<int> emUtf8;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QByteArray& l = linhas[i];
            QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString comoUtf8 = d(l);
            Q_UNUSED(comoUtf8);
            if (d.hasError()) {
                // Only the first failing line is kept, for the message; 0 means none yet, which
                // works because the numbers count from 1.
                if (primeiraAnsi == 0) primeiraAnsi = static_cast<int>(i) + 1;
            } else if (std::any_of(l.begin(), l.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                emUtf8 << static_cast<int>(i) + 1;
            }
        }
        for (int n : emUtf8)
            erros << QStringLiteral("Linha %1: texto em UTF-8 num arquivo em Windows-1252 (veja a "
                                    "linha %2); "
                                    "salve o arquivo inteiro numa só codificação.")
                             .arg(n)
                             .arg(primeiraAnsi);
    }
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    return texto;
}

// Line breaks are control characters too, so a text must already be split into lines before it
// comes here.
int CaractereInvalido(const QString& texto) {
    for (QChar c : texto)
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return c.unicode();
    return -1;
}

// Code 27 becomes "1b", is padded to "001b" and ends as "U+001B"; the upper case touches the code
// alone, not the sentence.
QString DescreveCaractereInvalido(int codigo) {
    return QStringLiteral("caractere de controle ou inválido (código %1) no texto")
            .arg(QStringLiteral("U+%1")
                         .arg(static_cast<uint>(codigo), 4, 16, QLatin1Char('0'))
                         .toUpper());
}

// Fields are separators plus one: "a;b;c" has 3 and is refused when the title has 4. Extra fields
// pass. The character test comes first, so a line with both defects reports the character.
QString DefeitoLinha(const QString& linha, int campos, QChar separador) {
    if (const int c = CaractereInvalido(linha); c >= 0) return DescreveCaractereInvalido(c);
    const qsizetype lidos = linha.count(separador) + 1;
    if (lidos < campos)
        return QStringLiteral("a linha tem %1 campos e o título %2: linha incompleta ou cortada")
                .arg(lidos)
                .arg(campos);
    return {};
}

// The bytes are hashed as stored, so the same text saved with another encoding or other line
// breaks gets a different digest.
QString DigestArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                       .arg(caminho, f.errorString()));
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        throw ivelo::Exception(
                QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(caminho));
    return QString::fromLatin1(h.result().toHex());
}

QStringList DecodificaLinhas(const QByteArray& conteudo, qsizetype* semFim) {
    QStringList erros;
    QString texto = DecodificaTexto(conteudo, erros);
    if (!erros.isEmpty()) throw ArquivoRecusado(erros.join(QLatin1Char('\n')));
    // CR LF must go before the lone CR, or each CR LF would become two breaks and add an empty
    // line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool terminada = texto.endsWith(QLatin1Char('\n'));
    // One break is dropped, no more: "a\n\n" still gives "a" and an empty line.
    if (terminada) texto.chop(1);
    if (semFim) *semFim = -1;
    // An empty file, or one holding a single break, gives no lines; split would give one empty
    // entry. `semFim` is already set by then.
    if (texto.isEmpty()) return {};
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    // A last line of blanks alone is not taken as cut. For "a\nb" the index is 1.
    if (semFim && !terminada && !linhas.last().trimmed().isEmpty()) *semFim = linhas.size() - 1;
    return linhas;
}

QString DefeitoLinhaSemFim() {
    return QStringLiteral("a última linha do arquivo termina sem quebra de linha: o arquivo parece "
                          "cortado no meio dela "
                          "(copie-o de novo)");
}

QStringList LeLinhas(const QString& caminho, qsizetype* semFim) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ivelo::Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                       .arg(caminho, f.errorString()));
    return DecodificaLinhas(f.readAll(), semFim);
}

// Decodes the whole file just as LeLinhas does, so the count agrees with the entries an import
// will see, at the cost of a full read.
int ContaLinhas(const QString& caminho) {
    try {
        return static_cast<int>(LeLinhas(caminho).size());
    } catch (const std::exception&) {
        return 0;
    }
}

// The split comes before the quotes are removed, so a separator between quotes still divides the
// cell.
Colunas::Colunas(const QString& linha, QChar separador) {
    m_colunas = linha.split(separador);
    for (QString& c : m_colunas) c.remove(QLatin1Char('"'));
}

// With 3 columns, asking for the 7th gives the 3rd; a column below 1 gives an empty text.
QString Colunas::operator[](int coluna) const {
    if (m_colunas.isEmpty() || coluna < 1) return {};
    return m_colunas[qMin(coluna, quantidade()) - 1];
}

std::optional<qint64> LeInteiro(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // Conversion fails on thousands points, decimals and values beyond 64 bits, and each of these
    // gives nothing, not 0.
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

// "R$ 1.234,56" loses the sign and the point, becomes "1234,56", then "1234.56" for
// Currency::parse. A point is never a decimal mark here: "12.50" reads as 1250.
std::optional<Currency> LeMoeda(const QString& texto) {
    QString t = texto.trimmed();
    t.remove(QStringLiteral("R$"));
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char('%'));
    t = t.trimmed();
    // Accepts "1234", "1234,", "1234,5" and ",5", with an optional sign; refuses a lone sign, a
    // lone comma and a second comma.
    static const QRegularExpression numero(QStringLiteral("^[-+]?\\d+(,\\d*)?$|^[-+]?,\\d+$"));
    if (!numero.match(t).hasMatch()) return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    Currency v;
    try {
        if (!Currency::parse(t, v)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return v;
}

std::optional<QDate> LeData(const QString& texto) {
    const QString t = texto.trimmed();
    // A time alone reads as a date of the old calendar's day zero: not a date here.
    if (!t.contains(QLatin1Char('/')) || TGeral::VerificaInt(t)) return std::nullopt;
    QDateTime d;
    if (!regional::parseDateTime(t, d)) return std::nullopt;
    // A time after the date is parsed with it and then dropped.
    return d.date();
}

// 5 March 2024 at 14:07:09 gives "ArquivoErros_05032024140709"; the extension must bring its own
// dot.
QString NomeArquivoErros(const QDateTime& servidor, const QString& extensao) {
    return QStringLiteral("ArquivoErros_") + servidor.toString(QStringLiteral("ddMMyyyyHHmmss")) +
           extensao;
}

void GravaLinhas(const QString& caminho, const QStringList& linhas) {
    QStringEncoder ansi("windows-1252");
    QByteArray bytes;
    for (const QString& l : linhas) {
        bytes += ansi(l);
        bytes += "\r\n";
    }
    QFile f(caminho);
    // An existing file of that name is replaced, and a write shorter than the text counts as a
    // failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw ivelo::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                       .arg(caminho, f.errorString()));
}

QString OfereceArquivoErros(const QString& arquivoEntrada, const QStringList& linhas,
                            const QString& extensao) {
    if (Local->MSG_SIM_NAO(MsgComErros) != mrYes) return {};
    const QString pastaEntrada = QFileInfo(arquivoEntrada).absolutePath();
    QString pasta = pastaEntrada;
    // After a cancelled dialog the folder is set again, so nothing the call may have left in
    // `pasta` is used.
    if (!Local->SelectDirectory(QStringLiteral("Selecione o diretório:"), pastaEntrada, pasta))
        pasta = pastaEntrada;
    const QString caminho = QDir(pasta).filePath(NomeArquivoErros(Local->DataServidor(), extensao));
    GravaLinhas(caminho, linhas);
    return caminho;
}

QString Resumo::texto() const {
    return QStringLiteral("Linhas lidas: %1 | gravadas: %2 | com erro: %3 | ignoradas: %4")
                   .arg(lidas)
                   .arg(gravadas)
                   .arg(comErro)
                   .arg(ignoradas) +
           (desfeita ? QStringLiteral(" | nada foi gravado: a importação foi desfeita")
                     : QString());
}

} // namespace importacao
