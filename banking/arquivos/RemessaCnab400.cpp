/*
 * Builds remittance files as lists of 400-byte records: a header, one detail per title, and a
 * trailer. Registros and RegistrosLegado drive the work; they check the input, call the record
 * functions of the bank and number the lines as they are added. Those functions turn values into
 * fixed-width text with the small helpers and chain them through Registro, which refuses a field
 * that starts at the wrong position. Problems found on the way are thrown as
 * std::invalid_argument, so a caller gets a complete list or none. Conteudo then joins the records
 * into the bytes of the file.
 */
#include "RemessaCnab400.h"
#include "banking/boleto/uBoleto.h"
#include "database/procedures/fin/ContaBancaria.h"

#include <QStringEncoder>
#include <stdexcept>

namespace RemessaCnab400 {
namespace {

[[noreturn]] void recusa(const QString& texto) { throw std::invalid_argument(texto.toStdString()); }

// The bank reads bytes at fixed places: a line break or tab inside a name
// would end or shift the record, so control characters become blanks; a
// character the code page lacks becomes "?" (one byte, as the layout counts).
bool temNaPagina(char16_t u) {
    // These characters have one byte in Windows-1252 but Unicode values above 0xff, so the range
    // tests beside them cannot find them.
    static const QString extras = QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff) || extras.contains(QChar(u));
}

// The text as it will be written: one character per byte of the code page.
QString limpa(const QString& texto) {
    QString limpo = texto;
    for (QChar& c : limpo) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
        else if (!temNaPagina(c.unicode()))
            c = QLatin1Char('?');
    }
    return limpo;
}

QString repete(char c, int n) { return QString(n, QLatin1Char(c)); }
QString brancos(int n) { return repete(' ', n); }
QString zeros(int n) { return repete('0', n); }

// x right-filled with blanks to n bytes; a longer text keeps its first n.
QString texto(const QString& x, int n) {
    const QString b = limpa(x).left(n);
    // The cut to n comes first, so the count of blanks is never negative.
    return b + brancos(n - int(b.size()));
}

// x left-filled with "0" to n bytes; a longer text keeps its first n.
QString pad(const QString& x, int n) {
    // Unlike numero, this accepts any text and raises no error: "12" in 3 places gives "012", and
    // an empty text gives all zeros.
    const QString b = limpa(x).left(n);
    return zeros(n - int(b.size())) + b;
}

// A number the bank reads as one: it must fit its width whole.
QString numero(qint64 v, int n) {
    const QString b = QString::number(v);
    // A negative value is refused because its sign would stand among the digits. Too many digits
    // throw instead of being cut, since a cut amount or sequence would still look like a valid
    // number: 1 in 6 places gives "000001", while 1234567 is refused.
    if (v < 0 || b.size() > n)
        recusa(QStringLiteral("O número %1 não cabe em %2 posições do arquivo").arg(v).arg(n));
    return zeros(n - int(b.size())) + b;
}

// A field copied as it is: it must already have its width.
QString fixo(const QString& x, int n, const char* campo) {
    // Neither fills nor cuts, so an empty or short account column stops the file here, with the
    // name of the field in the message.
    const QString b = limpa(x);
    if (b.size() != n)
        recusa(QStringLiteral("O campo %1 ('%2') deve ter %3 caracteres")
                       .arg(QLatin1String(campo), x)
                       .arg(n));
    return b;
}

// The year keeps two digits: 5 March 2024 is written "050324".
QString data(const QDate& d) {
    if (!d.isValid()) recusa(QStringLiteral("Data inválida para o arquivo"));
    return d.toString(QStringLiteral("ddMMyy"));
}

// Without a hyphen the result is empty, not the whole text; pad then turns it into zeros. "1234-5"
// gives "1234".
QString antesDoHifen(const QString& t) {
    const int p = t.indexOf(QLatin1Char('-'));
    return p < 0 ? QString() : t.left(p);
}

// Takes one character only, the first after the first hyphen, and gives an empty text when there
// is none.
QString depoisDoHifen(const QString& t) {
    const int p = t.indexOf(QLatin1Char('-'));
    return p < 0 ? QString() : t.mid(p + 1, 1);
}

// An empty text does not count as digits. The comparison is with ASCII "0" to "9" because QChar's
// own digit test also accepts digits of other scripts.
bool soDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// One record built in the order of its layout: each field states the position
// it starts at, so a field of the wrong width is caught where it is written.
// Fields are already one character per byte (limpa), so the record is encoded
// once, when it is complete.
class Registro {
public:
    Registro() { m_b.reserve(TamanhoRegistro); }
    Registro& operator()(int posicao, const QString& valor) {
        // Positions count from 1, so the next field must start one past the current length: after
        // "REMESSA" at 3 the record holds 9 characters and only 10 is accepted. When a field
        // changes width, the field after it raises the error.
        if (posicao != m_b.size() + 1)
            recusa(QStringLiteral("Registro montado fora de posição: campo na posição %1, registro "
                                  "com %2 posições")
                           .arg(posicao)
                           .arg(m_b.size()));
        m_b += valor;
        return *this;
    }
    Registro& operator()(int posicao, const char* valor) {
        return (*this)(posicao, QString::fromLatin1(valor));
    }
    QByteArray fim() const {
        // The last field has no successor to expose a wrong width, so the total length is tested
        // here.
        if (m_b.size() != TamanhoRegistro)
            recusa(QStringLiteral("Registro com %1 posições em vez de %2")
                           .arg(m_b.size())
                           .arg(TamanhoRegistro));
        // One encoder for the thread: opening the code page costs more than
        // encoding a record, and a single-byte page keeps no state between texts.
        thread_local QStringEncoder enc("windows-1252");
        if (!enc.isValid()) recusa(QStringLiteral("Código de página Windows-1252 indisponível"));
        QByteArray b = enc.encode(m_b);
        // The length is tested again in bytes, which catches any character that limpa let through
        // but the encoder did not write as a single byte.
        if (b.size() != TamanhoRegistro)
            recusa(QStringLiteral("Registro com %1 bytes em vez de %2")
                           .arg(b.size())
                           .arg(TamanhoRegistro));
        return b;
    }

private:
    QString m_b;
};

QString tipoInscricao(bool pessoaFisica) { return QLatin1String(pessoaFisica ? "01" : "02"); }

// Both bank variants must fill the record up to position 394, where the shared sequence number
// follows. Only bank 1 writes the file number here; for bank 2 it appears in the file name alone.
QByteArray cabecalho(const Conta& c, const QDate& hoje, qint64 nnArquivo) {
    const bool bradesco = c.idBanco == uBoleto::BancoBradesco;
    Registro r;
    r(1, "0")(2, "1")(3, "REMESSA")(10, "01")(12, texto(QStringLiteral("COBRANCA"), 15));
    r(27, pad(bradesco ? c.cdEmpresa : c.cdTransmissao400, 20))(47, texto(c.nmCedente, 30))(
            77, fixo(c.cdBanco, 3, "cdBanco"));
    r(80, texto(bradesco ? QStringLiteral("BRADESCO") : QStringLiteral("SANTANDER"), 15))(
            95, data(hoje));
    if (bradesco)
        r(101, brancos(8))(109, "MX")(111, numero(nnArquivo, 7))(118, brancos(277));
    else
        r(101, zeros(16))(117, brancos(275))(392, "000");
    r(395, numero(1, 6));
    return r.fim();
}

QByteArray detalheBradesco(const Conta& c, const Titulo& t, int sequencia) {
    // All parts go into one text that is later cut to 40 characters, so with a long street the
    // city and state at the end are the first to be lost.
    const QString endereco = t.nmEnderecoSacado + QStringLiteral(", ") + t.nnEnderecoSacado +
                             QStringLiteral(", ") + t.nmBairroSacado + QStringLiteral(", ") +
                             t.nmCidadeSacado + QStringLiteral(", ") + t.cdUFSacado;
    Registro r;
    r(1, "1")(2, zeros(5))(7, " ")(8, zeros(5))(13, zeros(7))(20, " ");
    // Seventeen characters made of a zero, wallet 3, agency 5, account 7 and account digit 1.
    // Wallet "09", agency "1234-5" and account "56789-0" give "0" "009" "01234" "0056789" "0"; the
    // agency's own digit is not written.
    r(21, QLatin1Char('0') + pad(c.cdCarteira, 3) + pad(antesDoHifen(c.cdAgencia), 5) +
                  pad(antesDoHifen(c.cdConta), 7) + pad(depoisDoHifen(c.cdConta), 1));
    r(38, numero(t.idBoleto, 25))(63, "000")(66, "0")(67, "0000")(71, pad(t.nnNossoNumero, 11));
    // The check digit is read from the stored formatted number, not calculated. VerificaTitulo
    // refuses a title without it, as texto would otherwise write a blank.
    r(82, texto(depoisDoHifen(t.dsNossoNumero), 1))(83, zeros(10))(93, "2")(94, "N")(
            95, brancos(10))(105, " ")(106, "2");
    r(107, brancos(2))(109, pad(t.cdMovimento, 2))(111, texto(t.nnDocumento, 10))(
            121, data(t.dtVencimento));
    // Amounts are whole cents without a separator: 150.25 is 15025 and becomes "0000000015025".
    // The "01" at 148 is the species that RegistrosLegado overwrites afterwards, so moving this
    // field means changing the offset there too.
    r(127, numero(t.vlDocumentoCentavos, 13))(140, zeros(3))(143, zeros(5))(148, "01")(150, "N")(
            151, data(t.dtEmissao));
    r(157, "00")(159, "00")(161, zeros(13))(174, zeros(6))(180, zeros(13))(193, zeros(13))(
            206, zeros(13));
    r(219, tipoInscricao(t.flSacadoPessoaFisica))(221, pad(t.cdCPFSacado, 14))(
            235, texto(t.nmSacado, 40))(275, texto(endereco, 40));
    r(315, brancos(12))(327, texto(t.cdCEPSacado, 8))(335, brancos(60))(395, numero(sequencia, 6));
    return r.fim();
}

// Here district, city and state have fields of their own further on, so the 40-character address
// holds only street and number.
QByteArray detalheSantander(const Conta& c, const Titulo& t, int sequencia) {
    const QString endereco =
            t.nmEnderecoSacado.trimmed() + QStringLiteral(", ") + t.nnEnderecoSacado.trimmed();
    Registro r;
    r(1, "1")(2, "02")(4, pad(c.cdCNPJ, 14))(18, fixo(c.cdTransmissao400, 20, "cdTransmissao400"))(
            38, numero(t.idBoleto, 25));
    // Seven digits, then a check digit calculated from the number, unlike bank 1. Together they
    // fill positions 63 to 70, the same eight characters that RetornoCnab reads back for this
    // bank's 400 layout.
    r(63, pad(t.nnNossoNumero, 7))(
            70,
            limpa(QString(uBoleto::DigitoNossoNumero(t.nnNossoNumero, uBoleto::BancoSantander))));
    r(71, data(t.dtVencimento))(77, " ")(78, "0")(79, "0000")(83, "00")(85, zeros(13))(
            98, brancos(4))(102, "000000");
    r(108, pad(c.cdCarteira, 1))(109, pad(t.cdMovimento, 2))(111, texto(t.nnDocumento, 10))(
            121, data(t.dtVencimento));
    r(127, numero(t.vlDocumentoCentavos, 13))(140, fixo(c.cdBanco, 3, "cdBanco"))(
            143, pad(antesDoHifen(c.cdAgencia), 5));
    r(148, pad(t.cdEspecie, 2))(150, fixo(c.cdAceite, 1, "cdAceite"))(151, data(t.dtEmissao))(
            157, "00")(159, "07");
    r(161, zeros(13))(174, zeros(6))(180, zeros(13))(193, zeros(13))(206, zeros(13));
    r(219, tipoInscricao(t.flSacadoPessoaFisica))(221, pad(t.cdCPFSacado, 14))(
            235, texto(t.nmSacado, 40))(275, texto(endereco, 40));
    r(315, texto(t.nmBairroSacado.trimmed(), 12))(327, texto(t.cdCEPSacado, 8))(
            335, texto(t.nmCidadeSacado.trimmed(), 15));
    r(350, texto(t.cdUFSacado, 2))(352, brancos(30))(382, " ")(
            383, fixo(c.cdComplemento, 3, "cdComplemento"))(386, brancos(6));
    r(392, "00")(394, " ")(395, numero(sequencia, 6));
    return r.fim();
}

// Only bank 2's trailer carries the count and the sum; for bank 1 both arguments are ignored. The
// count covers details alone, while the sequence also counts header and trailer: three titles give
// count 3 and sequence 5.
QByteArray trailer(int idBanco, int detalhes, qint64 totalCentavos, int sequencia) {
    Registro r;
    if (idBanco == uBoleto::BancoBradesco)
        r(1, "9")(2, brancos(393));
    else
        r(1, "9")(2, numero(detalhes, 6))(8, numero(totalCentavos, 13))(21, zeros(374));
    r(395, numero(sequencia, 6));
    return r.fim();
}

} // namespace

// The fields are handed to the database module's check so that saving an account and writing its
// file follow one set of rules. A rule changed there takes effect here as well.
std::optional<QString> VerificaConta(const Conta& conta) {
    database::CamposContaBancaria k;
    k.idBanco = conta.idBanco;
    k.nmCedente = conta.nmCedente;
    k.cdCNPJ = conta.cdCNPJ;
    k.cdCedente = conta.cdCedente;
    k.cdAgencia = conta.cdAgencia;
    k.cdConta = conta.cdConta;
    k.cdCarteira = conta.cdCarteira;
    k.cdAceite = conta.cdAceite;
    k.cdTransmissao400 = conta.cdTransmissao400;
    k.cdComplemento = conta.cdComplemento;
    if (const auto problema = database::VerificaContaBancaria(k)) return problema->mensagem;
    // The bank code is not among the fields passed above, so its three digits are checked
    // separately.
    if (conta.cdBanco.size() != 3 || !soDigitos(conta.cdBanco))
        return QStringLiteral("Código do banco '%1' deve ter 3 dígitos").arg(conta.cdBanco);
    return std::nullopt;
}

// Returns the first problem found, prefixed with the boleto's id so the user can find the record.
std::optional<QString> VerificaTitulo(const Titulo& t, int idBanco) {
    const QString boleto = QStringLiteral("Boleto %1: ").arg(t.idBoleto);
    if (t.cdMovimento != QLatin1String("01") && t.cdMovimento != QLatin1String("02"))
        return boleto + QStringLiteral("movimento '%1' não é de remessa").arg(t.cdMovimento);
    // Bank 2 writes seven digits of the number before its check digit.
    const int digitos = idBanco == uBoleto::BancoBradesco ? 11 : 7;
    QString numero = t.nnNossoNumero;
    while (numero.size() > 1 && numero.startsWith(QLatin1Char('0'))) numero.remove(0, 1);
    if (!soDigitos(numero) || numero.size() > digitos)
        return boleto + QStringLiteral("nosso número '%1' não cabe em %2 dígitos")
                                .arg(t.nnNossoNumero)
                                .arg(digitos);
    if (idBanco == uBoleto::BancoBradesco && depoisDoHifen(t.dsNossoNumero).isEmpty())
        return boleto + QStringLiteral("nosso número '%1' sem dígito").arg(t.dsNossoNumero);
    if (!t.dtVencimento.isValid()) return boleto + QStringLiteral("data de vencimento inválida");
    if (!t.dtEmissao.isValid()) return boleto + QStringLiteral("data de emissão inválida");
    // The upper limit is the largest number that fits the 13 positions of the value field; zero
    // and negative amounts are refused too.
    if (t.vlDocumentoCentavos <= 0 || t.vlDocumentoCentavos > 9999999999999LL)
        return boleto + QStringLiteral("valor do documento inválido");
    return std::nullopt;
}

// This is the number of `desvio` values worth trying. Bank 2's name holds the whole file number
// and ignores `desvio`, so a second try would give the same name.
int NomesPorDia(int idBanco) { return idBanco == uBoleto::BancoBradesco ? 100 : 1; }

QString NomeArquivo(int idBanco, const QDate& hoje, qint64 nnArquivo, int desvio) {
    const QString diaMes = hoje.toString(QStringLiteral("ddMM"));
    if (idBanco == uBoleto::BancoBradesco) {
        // File number 199 with `desvio` 1 gives 200 % 100 = 0, so on 5 March the name is
        // "CB050300.REM". The remainder wraps around, and after 100 steps the names repeat.
        const qint64 dois = (nnArquivo + desvio) % 100;
        return QStringLiteral("CB") + diaMes +
               QStringLiteral("%1").arg(dois, 2, 10, QLatin1Char('0')) + QStringLiteral(".REM");
    }
    return QStringLiteral("CS") + diaMes + QString::number(nnArquivo) + QStringLiteral(".REM");
}

QList<QByteArray> Registros(const Conta& conta, const QList<Titulo>& titulos, const QDate& hoje,
                            qint64 nnArquivo) {
    // This test must come first: the code below treats any bank other than Bradesco as Santander.
    if (conta.idBanco != uBoleto::BancoBradesco && conta.idBanco != uBoleto::BancoSantander)
        recusa(QStringLiteral("Banco %1 não tem arquivo de remessa").arg(conta.idBanco));
    if (const auto problema = VerificaConta(conta)) recusa(*problema);
    QList<QByteArray> linhas;
    linhas << cabecalho(conta, hoje, nnArquivo);
    qint64 total = 0;
    for (const Titulo& t : titulos) {
        if (const auto problema = VerificaTitulo(t, conta.idBanco)) recusa(*problema);
        // The list already holds the header, so the first detail gets 2. Taking the number from
        // the list size keeps it equal to the line's place in the file.
        const int sequencia = int(linhas.size()) + 1;
        linhas << (conta.idBanco == uBoleto::BancoBradesco ? detalheBradesco(conta, t, sequencia)
                                                           : detalheSantander(conta, t, sequencia));
        total += t.vlDocumentoCentavos;
    }
    linhas << trailer(conta.idBanco, int(titulos.size()), total, int(linhas.size()) + 1);
    return linhas;
}

QList<QByteArray> RegistrosLegado(const EmpresaLegado& e, const QList<Titulo>& titulos,
                                  const QDate& hoje, qint64 nnArquivo) {
    // The species is later written over two bytes of a finished record, so any other length would
    // change the record's size.
    if (e.cdEspecie.size() != 2 || !soDigitos(e.cdEspecie))
        recusa(QStringLiteral("Espécie '%1' deve ter 2 dígitos").arg(e.cdEspecie));
    Conta c;
    c.idBanco = uBoleto::BancoBradesco;
    c.cdBanco = QStringLiteral("237");
    c.cdEmpresa = e.cdEmpresa;
    c.nmCedente = e.nmCedente;
    c.cdCarteira = e.cdCarteira;
    c.cdAgencia = e.cdAgencia;
    c.cdConta = e.cdConta;
    QList<QByteArray> linhas;
    linhas << cabecalho(c, hoje, nnArquivo);
    for (const Titulo& t : titulos) {
        if (const auto problema = VerificaTitulo(t, c.idBanco)) recusa(*problema);
        QByteArray d = detalheBradesco(c, t, int(linhas.size()) + 1);
        // Offset 147 counts from zero and is position 148 of the layout. The record has already
        // passed the length tests in fim, so two bytes must replace exactly two.
        d.replace(147, 2, e.cdEspecie.toLatin1());
        linhas << d;
    }
    // The total can stay zero because bank 1's trailer does not write it.
    linhas << trailer(c.idBanco, int(titulos.size()), 0, int(linhas.size()) + 1);
    return linhas;
}

QByteArray Conteudo(const QList<QByteArray>& registros) {
    QByteArray b;
    b.reserve(registros.size() * (TamanhoRegistro + 2));
    // The last record gets its CR LF too, so every line takes 402 bytes.
    for (const QByteArray& r : registros) b += r + "\r\n";
    return b;
}

} // namespace RemessaCnab400
