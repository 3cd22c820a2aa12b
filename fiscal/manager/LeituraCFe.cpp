/*
 * Turns the bytes of a CF-e XML into a CFeLido in one forward pass followed by a checking stage.
 * LeCFe keeps the names of the open elements and the depths of CFe and infCFe, collects raw texts
 * in a Leitura, then checks and copies them; a refused file ends in an ErroArquivoCFe and no
 * partial result. LeArquivoCFe only adds the reading from disk.
 */
#include "LeituraCFe.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace manager {

namespace {

[[noreturn]] void invalido() { throw ErroArquivoCFe(MsgArquivoInvalido); }

// True for one or more ASCII digits. An empty text fails, so a caller with an optional value tests
// for emptiness first.
bool soDigitos(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(t).hasMatch();
}

// The element path of the current element, as names from the CFe element down.
struct Leitura {
    // Stays true after the element closes, when nivelCFe is back to 0: it keeps a second CFe from
    // being read and picks the error message at the end.
    bool temCFe = false;
    QString id;
    QString nCFe, numeroCaixa;      // first of each anywhere under CFe (names without case)
    QString vCFe, dEmi, xNome, cpf; // by their place: total/vCFe, ide/dEmi, dest/xNome, dest/CPF
};

} // namespace

QString CFeLido::Resumo() const {
    QStringList l;
    l << QStringLiteral("Cliente:")
      << (xNome.isEmpty() ? QStringLiteral("SEM CLIENTE INFORMADO") : xNome) << QString()
      << QStringLiteral("CPF Cliente:")
      << (cpf.isEmpty() ? QStringLiteral("SEM CPF INFORMADO") : cpf) << QString()
      << QStringLiteral("Valor CFe: ") + vCFe << QString() << QStringLiteral("Cód. CFe: ") + nCFe
      << QString();
    return l.join(QLatin1Char('\n'));
}

CFeLido LeCFe(const QByteArray& conteudo) {
    if (conteudo.size() > TamanhoMaximoCFe) invalido();
    QXmlStreamReader leitor(conteudo);
    Leitura r;
    QStringList caminho; // element names from the root down
    int nivelCFe = 0;    // depth of the CFe element (1 = root), 0 while outside it
    int nivelInf = 0;    // depth of infCFe
    // atEnd() also turns true on a parse error, so broken XML leaves the loop normally and is
    // caught by hasError() below.
    while (!leitor.atEnd()) {
        leitor.readNext();
        switch (leitor.tokenType()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference: invalido();
        case QXmlStreamReader::StartElement: {
            const QString nome = leitor.name().toString();
            caminho << nome;
            const int nivel = caminho.size();
            if (nivelCFe == 0 && !r.temCFe && nivel <= 2 && nome == QLatin1String("CFe")) {
                nivelCFe = nivel;
                r.temCFe = true;
                break;
            }
            if (nivelCFe == 0) break;
            if (nivelInf == 0 && nivel == nivelCFe + 1 && nome == QLatin1String("infCFe")) {
                nivelInf = nivel;
                r.id = leitor.attributes().value(QLatin1String("Id")).toString().trimmed();
                break;
            }
            const bool ehNumero = nome.compare(QLatin1String("nCFe"), Qt::CaseInsensitive) == 0;
            const bool ehCaixa =
                    nome.compare(QLatin1String("numeroCaixa"), Qt::CaseInsensitive) == 0;
            const QString pai = nivel >= 2 ? caminho.at(nivel - 2) : QString();
            // Two levels below infCFe: with CFe as the root (1), infCFe is 2, ide is 3 and dEmi is
            // 4, so a dEmi nested deeper is not taken.
            const bool noInf = nivelInf > 0 && nivel == nivelInf + 2;
            const bool ehTotal =
                    noInf && pai == QLatin1String("total") && nome == QLatin1String("vCFe");
            const bool ehData =
                    noInf && pai == QLatin1String("ide") && nome == QLatin1String("dEmi");
            const bool ehNome =
                    noInf && pai == QLatin1String("dest") && nome == QLatin1String("xNome");
            const bool ehCPF =
                    noInf && pai == QLatin1String("dest") && nome == QLatin1String("CPF");
            if (!(ehNumero || ehCaixa || ehTotal || ehData || ehNome || ehCPF)) break;
            const QString texto =
                    leitor.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            caminho.removeLast(); // readElementText consumed the end of the element
            if (ehNumero && r.nCFe.isNull()) r.nCFe = texto;
            if (ehCaixa && r.numeroCaixa.isNull()) r.numeroCaixa = texto;
            if (ehTotal) r.vCFe = texto;
            if (ehData) r.dEmi = texto;
            if (ehNome) r.xNome = texto;
            if (ehCPF) r.cpf = texto;
            break;
        }
        case QXmlStreamReader::EndElement:
            // Compared before the name is removed, while the size still equals the depth of the
            // element that closes.
            if (caminho.size() == nivelInf) nivelInf = 0;
            if (caminho.size() == nivelCFe) nivelCFe = 0;
            if (!caminho.isEmpty()) caminho.removeLast();
            break;
        default: break;
        }
    }
    if (leitor.hasError()) invalido();
    if (!r.temCFe) throw ErroArquivoCFe(MsgSomenteCFe);

    CFeLido c;
    QString id = r.id;
    // An Id of "CFe" plus 44 digits has 47 characters and mid(3) leaves the key. A shorter rest
    // stays short in right(44) and fails the size test.
    if (id.startsWith(QLatin1String("CFe"))) id = id.mid(3);
    c.chave = id.right(44);
    if (c.chave.size() != 44 || !soDigitos(c.chave)) invalido();
    c.nCFe = r.nCFe;
    if (c.nCFe.isEmpty() || c.nCFe.size() > 10 || !soDigitos(c.nCFe)) invalido();
    c.numeroCaixa = r.numeroCaixa;
    if (!c.numeroCaixa.isEmpty() && (c.numeroCaixa.size() > 9 || !soDigitos(c.numeroCaixa)))
        invalido();
    c.vCFe = r.vCFe;
    try {
        if (!Currency::parse(c.vCFe, c.vlNota) || c.vlNota < Currency()) invalido();
    } catch (const CurrencyError&) {
        invalido();
    }
    // The text must fit the format and be a real day: "20240315" is 15 March 2024, while
    // "20240230" or an empty text is refused.
    c.dtEmissao = QDate::fromString(r.dEmi, QStringLiteral("yyyyMMdd"));
    if (!c.dtEmissao.isValid()) invalido();
    c.xNome = r.xNome.left(200);
    c.cpf = r.cpf.left(14);
    c.xml = conteudo;
    return c;
}

CFeLido LeArquivoCFe(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly) || f.size() > TamanhoMaximoCFe) invalido();
    // One byte past the limit: a file that grew after the size test arrives with 2097153 bytes and
    // is refused by LeCFe instead of being parsed cut short.
    return LeCFe(f.read(TamanhoMaximoCFe + 1));
}

} // namespace manager
