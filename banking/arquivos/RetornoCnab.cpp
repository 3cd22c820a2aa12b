/*
 * Parses bank return files of 400 or 240 positions into a list of occurrences and handles the
 * names of those files. Le takes the layout from the first line's length, picks the matching table
 * of positions and reads each field through it. A 400 detail line gives a whole occurrence, while
 * a 240 file spreads one over a "T" line and the "U" line after it. ContaConfere and
 * NossoNumeroDoBoleto then compare the result with an account and its boletos. Nothing here
 * renames a file or writes data; problems of format or number are thrown.
 */
#include "RetornoCnab.h"
#include "banking/boleto/uBoleto.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace RetornoCnab {
namespace {

// Where a field starts (from 1) and how long it is.
struct Campo {
    int inicio = 0;
    // Zero means the layout has no such field, and campo then gives an empty text.
    int tamanho = 0;
};

// The fields of one layout. In a 240 file the nosso-número, code, fee and
// reasons come in the "T" segment, the dates and the paid value in the "U".
// Interest, other credits, discount and rebate come with the paid value
// (the "U" segment in a 240 file).
struct Posicoes {
    Campo nossoNumero, digito, codigo, dtOcorrencia, dtCredito, vlPago, vlTarifa, motivos;
    Campo vlJuros, vlOutrosCreditos, vlDesconto, vlAbatimento;
};

// The values follow the order in which Posicoes declares its members. All of them have the same
// type, so a reordered member would compile and read the wrong columns.
constexpr Posicoes Bradesco400{{71, 11},  {82, 1},   {109, 2},  {111, 6},  {296, 6},  {254, 13},
                               {176, 13}, {319, 10}, {267, 13}, {280, 13}, {241, 13}, {228, 13}};
constexpr Posicoes Santander400{{63, 8},   {0, 0},    {109, 2},  {111, 6},  {296, 6},  {254, 13},
                                {176, 13}, {135, 11}, {267, 13}, {280, 13}, {241, 13}, {228, 13}};
// The first, third, seventh and eighth entries are places in the "T" line, the others in the "U"
// line, so equal or overlapping positions do not clash.
constexpr Posicoes Santander240{{46, 8},   {0, 0},    {16, 2},  {138, 8},  {146, 8}, {78, 15},
                                {194, 15}, {209, 10}, {18, 15}, {123, 15}, {33, 15}, {48, 15}};

QString campo(const QString& linha, Campo c) {
    return c.tamanho == 0 ? QString() : linha.mid(c.inicio - 1, c.tamanho);
}

qint64 inteiro(const QString& linha, Campo c, int nrLinha, const char* oQue) {
    const QString t = campo(linha, c).trimmed();
    bool ok = !t.isEmpty();
    // The digits are checked by hand because toLongLong would also accept a sign. An empty field
    // fails as well; callers that allow blanks use inteiroOuZero.
    for (QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) ok = false;
    const qint64 v = ok ? t.toLongLong(&ok) : 0;
    if (!ok)
        throw std::invalid_argument(
                QStringLiteral("'%1' não é um número válido (%2, linha %3, posições %4 a %5)")
                        .arg(campo(linha, c), QString::fromUtf8(oQue))
                        .arg(nrLinha)
                        .arg(c.inicio)
                        .arg(c.inicio + c.tamanho - 1)
                        .toStdString());
    return v;
}

// Fields a bank may leave blank when it has nothing to say: blank is zero.
qint64 inteiroOuZero(const QString& linha, Campo c, int nrLinha, const char* oQue) {
    // Only blanks count as zero; any other text that is not a number still throws.
    return campo(linha, c).trimmed().isEmpty() ? 0 : inteiro(linha, c, nrLinha, oQue);
}

// "ddmmyy" (years 2000 to 2099) or "ddmmyyyy"; an invalid date otherwise.
QDate data(const QString& t) {
    // "050324" becomes 5 March 2024. A field of zeros has month 0 and day 0 and gives an invalid
    // date, not an error, so the caller decides what a missing date means.
    if (t.size() != 6 && t.size() != 8) return {};
    for (QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return {};
    const int ano = t.size() == 6 ? 2000 + t.mid(4, 2).toInt() : t.mid(4, 4).toInt();
    return QDate(ano, t.mid(2, 2).toInt(), t.left(2).toInt());
}

QStringList linhas(const QByteArray& conteudo) {
    // Each byte decodes to one character, so string lengths and offsets below equal the byte
    // positions of the layout.
    QStringDecoder ansi("windows-1252");
    const QString texto = ansi.decode(conteudo);
    QStringList out = texto.split(QLatin1Char('\n'));
    for (QString& l : out)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

QString extensao(int idBanco) {
    return idBanco == uBoleto::BancoBradesco ? QStringLiteral(".RET") : QStringLiteral(".TXT");
}

} // namespace

// The base class needs its text before the body can run, so the message is built by a lambda
// called in the initializer. `linhas` keeps the numbers for callers that want more than the text.
TamanhoDeLinhaInvalido::TamanhoDeLinhaInvalido(const QList<int>& ls, int tamanho)
    : std::runtime_error([&] {
          QStringList nomes;
          for (int l : ls) nomes << QString::number(l);
          return (ls.size() == 1 ? QStringLiteral("A linha %1 do arquivo não tem %2 posições. O "
                                                  "arquivo não foi processado.")
                                 : QStringLiteral("As linhas %1 do arquivo não têm %2 posições. O "
                                                  "arquivo não foi processado."))
                  .arg(nomes.join(QStringLiteral(", ")))
                  .arg(tamanho)
                  .toStdString();
      }()),
      linhas(ls) {}

// The code must also be listed in CodigoPago, as it is now, for the occurrence to count as paid.
bool PagamentoParcial(int idBanco, Layout layout, int codigo) {
    return idBanco == uBoleto::BancoSantander && layout == Layout::Cnab400 && codigo == 7;
}

// The meaning of a code depends on bank and layout: 7 and 8 are paid only in bank 2's 400 layout,
// 15 only for bank 1.
bool CodigoPago(int idBanco, Layout layout, int codigo) {
    if (idBanco == uBoleto::BancoBradesco) return codigo == 6 || codigo == 15 || codigo == 17;
    if (layout == Layout::Cnab240) return codigo == 6 || codigo == 17;
    return codigo == 6 || codigo == 7 || codigo == 8 || codigo == 17;
}

Arquivo Le(const QByteArray& conteudo, int idBanco) {
    const QStringList ls = linhas(conteudo);
    // An empty file gets length 0 and is refused as an unknown format, which also makes the later
    // use of the first line valid.
    const int tamanho = ls.isEmpty() ? 0 : int(ls.first().size());
    // Bank 1 answers in 400 positions only; its fields have no 240 places.
    if (tamanho != 400 && (tamanho != 240 || idBanco != uBoleto::BancoSantander))
        throw FormatoNaoReconhecido("FORMATO DE RETORNO CNAB NÃO RECONHECIDO!");
    QList<int> foraDoTamanho;
    // All lines of a wrong length are collected before any field is read, so the user sees the
    // full list at once and no field is taken from a shifted line.
    for (int i = 1; i < ls.size(); ++i)
        if (ls.at(i).size() != tamanho) foraDoTamanho << i + 1;
    if (!foraDoTamanho.isEmpty()) throw TamanhoDeLinhaInvalido(foraDoTamanho, tamanho);
    Arquivo a;
    a.layout = tamanho == 240 ? Layout::Cnab240 : Layout::Cnab400;
    a.cabecalho = ls.first();
    // The offsets count from zero: positions 144 to 151 hold "ddmmyyyy" and 95 to 100 hold
    // "ddmmyy". The text is kept beside the parsed date, so it can still be shown when the date is
    // invalid.
    a.dataTexto = a.layout == Layout::Cnab240 ? a.cabecalho.mid(143, 8) : a.cabecalho.mid(94, 6);
    a.data = data(a.dataTexto);

    const Posicoes& p = a.layout == Layout::Cnab240         ? Santander240
                        : idBanco == uBoleto::BancoBradesco ? Bradesco400
                                                            : Santander400;
    // Reads the part that a 240 file keeps in the "T" line. Code and fee are required here: a
    // blank one throws.
    const auto inicia = [&](const QString& l, int n) {
        Ocorrencia o;
        o.linha = n;
        o.nossoNumero = campo(l, p.nossoNumero);
        o.digito = campo(l, p.digito);
        o.cdMovimento = campo(l, p.codigo);
        o.codigo = int(inteiro(l, p.codigo, n, "código de ocorrência"));
        o.vlTarifaCentavos = inteiro(l, p.vlTarifa, n, "valor da tarifa");
        o.cdMovimentoMotivo = campo(l, p.motivos);
        o.pago = CodigoPago(idBanco, a.layout, o.codigo);
        return o;
    };
    // Adds the dates and amounts. The line number is set again, so a 240 occurrence points to its
    // "U" line, where the paid value stands.
    const auto completa = [&](Ocorrencia& o, const QString& l, int n) {
        o.linha = n;
        o.dtOcorrenciaTexto = campo(l, p.dtOcorrencia);
        o.dtCreditoTexto = campo(l, p.dtCredito);
        o.dtOcorrencia = data(o.dtOcorrenciaTexto);
        o.dtCredito = data(o.dtCreditoTexto);
        o.vlPagoCentavos = inteiro(l, p.vlPago, n, "valor pago");
        o.vlJurosCentavos = inteiroOuZero(l, p.vlJuros, n, "valor de juros");
        o.vlOutrosCreditosCentavos =
                inteiroOuZero(l, p.vlOutrosCreditos, n, "valor de outros créditos");
        o.vlDescontoCentavos = inteiroOuZero(l, p.vlDesconto, n, "valor de desconto");
        o.vlAbatimentoCentavos = inteiroOuZero(l, p.vlAbatimento, n, "valor de abatimento");
    };

    bool temT = false;
    Ocorrencia segmentoT;
    for (int i = 0; i < ls.size(); ++i) {
        const QString& l = ls.at(i);
        const int n = i + 1;
        if (a.layout == Layout::Cnab400) {
            // Header and trailer start with other digits; only details start with "1".
            if (!l.startsWith(QLatin1Char('1'))) continue;
            ++a.qtdBoletos;
            Ocorrencia o = inicia(l, n);
            completa(o, l, n);
            a.ocorrencias << o;
        } else if (l.mid(13, 1) == QLatin1String("T")) {
            ++a.qtdBoletos;
            segmentoT = inicia(l, n);
            // A "U" line is used only while a "T" is waiting, and it uses that "T" up. A "T"
            // without a "U" is counted in qtdBoletos but adds no occurrence, so the two totals can
            // differ.
            temT = true;
        } else if (l.mid(13, 1) == QLatin1String("U") && temT) {
            completa(segmentoT, l, n);
            a.ocorrencias << segmentoT;
            temT = false;
        }
    }
    return a;
}

bool ContaConfere(const Arquivo& a, int idBanco, const QString& cdConta, const QString& cdEmpresa) {
    if (idBanco == uBoleto::BancoBradesco)
        return a.cabecalho.mid(26, 20) == uBoleto::Completa(cdEmpresa.trimmed(), 20);
    const QString conta =
            a.layout == Layout::Cnab240 ? a.cabecalho.mid(38, 8) : a.cabecalho.mid(30, 8);
    return conta == cdConta.trimmed().left(8);
}

QString NossoNumeroDoBoleto(const Ocorrencia& o, int idBanco, const QString& cdCarteira) {
    if (idBanco == uBoleto::BancoBradesco)
        return cdCarteira.trimmed() + o.nossoNumero + QStringLiteral("-") + o.digito;
    return o.nossoNumero;
}

QStringList ArquivosPendentes(const QString& pasta, int idBanco) {
    QDir d(pasta);
    // Name filters ignore case by default, so lower-case extensions are found too.
    d.setNameFilters({QLatin1Char('*') + extensao(idBanco)});
    d.setFilter(QDir::Files | QDir::Hidden);
    d.setSorting(QDir::Name);
    QStringList out;
    for (const QFileInfo& f : d.entryInfoList())
        if (!f.fileName().endsWith(QLatin1Char('X'), Qt::CaseInsensitive))
            out << f.absoluteFilePath();
    return out;
}

QString NomeProcessado(const QString& caminho, int idBanco) {
    const QFileInfo f(caminho);
    const QString ext = extensao(idBanco);
    // Upper case comes first so that the extension is found however it was typed. "cb0503.ret"
    // becomes "CB0503.RETX", or "CB0503(2).RETX" when that name is taken.
    QString base = f.fileName().toUpper();
    const int p = int(base.indexOf(ext));
    if (p >= 0) base = base.left(p);
    const QDir pasta = f.absoluteDir();
    QString nome = base + ext + QLatin1Char('X');
    for (int n = 2; QFileInfo::exists(pasta.filePath(nome)); ++n)
        nome = base + QStringLiteral("(%1)").arg(n) + ext + QLatin1Char('X');
    return pasta.filePath(nome);
}

} // namespace RetornoCnab
