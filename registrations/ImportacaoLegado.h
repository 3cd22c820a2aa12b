#pragma once
// What the imports of the old system's reports share: reading the file (its
// Windows code page, CR LF or LF), its columns, its numbers as the reports
// write them, and the error file the user may save at the end of a run.
#include "platform/db/Currency.h"
#include "platform/db/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace importacao {

// A file refused for what it holds (not for being unreadable): the message
// names the lines.
class ArquivoRecusado : public ivelo::Exception {
public:
    explicit ArquivoRecusado(const QString& mensagem)
        : ivelo::Exception(mensagem, QStringLiteral("ArquivoRecusado")) {}
};

// A file's text in one encoding for the whole file: UTF-8 (with or without
// BOM, the BOM dropped) when every byte sequence is UTF-8, otherwise
// Windows-1252. A file that is not UTF-8 but holds UTF-8 sequences mixes the
// two (lines pasted from another file): whichever way it is read some lines
// come out garbled, so each such line is named in `erros`.
QString DecodificaTexto(const QByteArray& conteudo, QStringList& erros);
// The code of the first character of a text that is no text: a control
// character (NUL, tab, escape, the C1 codes) or a byte the encoding has no
// character for; -1 when there is none.
int CaractereInvalido(const QString& texto);
// "caractere de controle ou inválido (código U+001B) no texto"
QString DescreveCaractereInvalido(int codigo);
// Why a line split at `separador` cannot be a row of a file whose title line
// has `campos` fields: a control character, or fewer fields than that (a
// short line, or the last one cut). Empty when it can.
QString DefeitoLinha(const QString& linha, int campos, QChar separador);
// The SHA-256 of a file's bytes in hexadecimal: the file's identity for an
// import that must not run twice. Throws ivelo::Exception when it cannot be read.
QString DigestArquivo(const QString& caminho);

// The text of a report file, one entry per line, decoded as DecodificaTexto
// says. A final line break does not make an extra empty line. Throws
// ivelo::Exception when the file cannot be read, ArquivoRecusado when it
// mixes encodings. With `semFim`, the index of a last line that has text and
// no line break after it (-1 when there is none): every record of these
// reports ends with its line break, so such a line is a copy or a transfer
// that stopped inside it, cut where a cut number or name still reads as one
// ("...;1" for 12) whatever its field count or length. The imports refuse it
// with DefeitoLinhaSemFim.
QStringList LeLinhas(const QString& caminho, qsizetype* semFim = nullptr);
QStringList DecodificaLinhas(const QByteArray& conteudo, qsizetype* semFim = nullptr);
QString DefeitoLinhaSemFim();
// How many lines the file has, for the progress bar (0 when it cannot be read).
int ContaLinhas(const QString& caminho);

// The columns of one line split once at `separador`, double quotes removed.
// Columns count from 1; past the last one the last column is given again, as
// the column reader of the old reports did, so a short line fails the tests
// of a layout instead of reading another line's cells.
class Colunas {
public:
    Colunas(const QString& linha, QChar separador);
    QString operator[](int coluna) const;
    // The column trimmed.
    QString aparada(int coluna) const { return (*this)[coluna].trimmed(); }
    int quantidade() const { return static_cast<int>(m_colunas.size()); }

private:
    QStringList m_colunas;
};

// An integer as the reports write it (blanks around it allowed).
std::optional<qint64> LeInteiro(const QString& texto);
// Money written the Brazilian way ("1.234,56", "R$ 10,00", "12,5%"): currency
// sign, thousands points and "%" dropped, decimal comma; whatever the
// machine's regional settings. Nothing when the text is no number.
std::optional<Currency> LeMoeda(const QString& texto);
// A date as the reports write it ("dd/mm/yyyy", "d/m/yy", with or without a
// time); nothing for anything else, a whole number or a time alone included.
std::optional<QDate> LeData(const QString& texto);

// "ArquivoErros_" + the server's date and time as ddmmyyyyhhmmss + extension.
QString NomeArquivoErros(const QDateTime& servidor, const QString& extensao);
// Writes the lines in Windows-1252 with CR LF, so the file opens in the same
// programs as the input and can be imported again. Throws when it cannot.
void GravaLinhas(const QString& caminho, const QStringList& linhas);

// The end of a run that left lines behind: asks whether to save them; on yes
// asks for the folder (starting at the input file's folder) and writes the
// error file there; a folder dialog closed without a choice writes it beside
// the input file. The path written, or empty when the user declined.
QString OfereceArquivoErros(const QString& arquivoEntrada, const QStringList& linhas,
                            const QString& extensao);

// The texts every import shows.
inline const QString MsgSemErros = QStringLiteral("Importação concluída sem erros!");
inline const QString MsgComErros =
        QStringLiteral("Importação concluída com erros.\n\nDeseja salvar o arquivo com os "
                       "registros que não puderam ser inseridos ?");
inline const QString MsgSemArquivo = QStringLiteral("O arquivo de importação não foi informado!");
inline const QString MsgErroAbertura = QStringLiteral("Erro na abertura do arquivo!");

// What a run did with the file's lines; every line is in exactly one count.
struct Resumo {
    int lidas = 0;         // lines of the file
    int gravadas = 0;      // lines whose data was written
    int comErro = 0;       // lines rejected (listed in the log)
    int ignoradas = 0;     // titles, page furniture, blank lines
    bool desfeita = false; // an all-or-nothing run rolled back: nothing stayed written
    QString texto() const;
};

} // namespace importacao
