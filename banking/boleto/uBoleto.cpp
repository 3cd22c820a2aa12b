#include "uBoleto.h"

#include <stdexcept>

namespace uBoleto {
namespace {

[[noreturn]] void recusa(const QString& texto) { throw std::invalid_argument(texto.toStdString()); }

int digito(QChar c, const QString& texto) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        recusa(QStringLiteral("'%1' não é um número válido para o boleto").arg(texto));
    return c.unicode() - '0';
}

void exigeBanco(int banco) {
    if (banco != BancoBradesco && banco != BancoSantander)
        recusa(QStringLiteral("Banco %1 não emite boletos neste sistema").arg(banco));
}

// Weighted sum from the last character to the first, weights 2..maximo cycling.
int somaModulo11(const QString& texto, int maximo) {
    int soma = 0;
    int peso = 2;
    for (int i = texto.size() - 1; i >= 0; --i) {
        soma += digito(texto.at(i), texto) * peso;
        peso = peso == maximo ? 2 : peso + 1;
    }
    return soma;
}

QString antesDoHifen(const QString& texto) {
    const int p = texto.indexOf(QLatin1Char('-'));
    return p < 0 ? QString() : texto.left(p);
}

QString semZerosAEsquerda(const QString& texto) {
    int i = 0;
    while (i < texto.size() - 1 && texto.at(i) == QLatin1Char('0')) ++i;
    return texto.mid(i);
}

void exigeDigitos(const QString& texto, int tamanho, const QString& oQue) {
    if (texto.size() != tamanho)
        recusa(QStringLiteral("%1 deve ter %2 dígitos: '%3'").arg(oQue).arg(tamanho).arg(texto));
    for (QChar c : texto) digito(c, texto);
}

} // namespace

QString Completa(const QString& x, int n) {
    if (x.size() >= n) return x.left(n);
    return QString(n - x.size(), QLatin1Char('0')) + x;
}

QChar DigitoNossoNumero(const QString& numero, int banco) {
    exigeBanco(banco);
    const int r = somaModulo11(numero, banco == BancoBradesco ? 7 : 9) % 11;
    if (banco == BancoBradesco) {
        if (r == 0) return QLatin1Char('0');
        if (r == 1) return QLatin1Char('P');
        return QChar('0' + (11 - r));
    }
    if (r == 0 || r == 1) return QLatin1Char('0');
    if (r == 10) return QLatin1Char('1');
    return QChar('0' + (11 - r));
}

int SomaDigitos(const QString& digitos) {
    int soma = 0;
    for (QChar c : digitos) soma += digito(c, digitos);
    return soma;
}

QString DigitoModulo10(const QString& campo, int banco) {
    exigeBanco(banco);
    int soma = 0;
    int peso = 2;
    for (int i = campo.size() - 1; i >= 0; --i) {
        const int p = digito(campo.at(i), campo) * peso;
        soma += p >= 10 ? SomaDigitos(QString::number(p)) : p;
        peso = peso == 2 ? 1 : 2;
    }
    return QString::number((10 - soma % 10) % 10);
}

int DigitoCodigoBarras(const QString& digitos43, int banco) {
    exigeBanco(banco);
    const int soma = somaModulo11(digitos43, 9);
    if (banco == BancoBradesco) {
        const int r = soma % 11;
        return (r == 0 || r == 1 || r == 10) ? 1 : 11 - r;
    }
    const int r = (soma * 10) % 11;
    return (r == 0 || r == 1 || r == 10) ? 1 : r;
}

QString AgenciaCodigoCedente(const QString& agencia, const QString& contaOuCedente, int banco) {
    exigeBanco(banco);
    if (banco == BancoBradesco)
        return Completa(agencia, 6) + QStringLiteral(" / ") + Completa(contaOuCedente, 9);
    return Completa(agencia, 6) + QStringLiteral("/") + Completa(contaOuCedente, 7);
}

QString FatorVencimento(const QDate& vencimento) {
    // The four digits ran out on 21/02/2025; from the next day the count
    // starts again at 1000.
    static const QDate base1997(1997, 10, 7);
    static const QDate base2025(2025, 2, 21);
    if (!vencimento.isValid()) recusa(QStringLiteral("Data de vencimento inválida"));
    const qint64 fator =
            vencimento > base2025 ? base2025.daysTo(vencimento) + 999 : base1997.daysTo(vencimento);
    if (fator < 0 || fator > 9999)
        recusa(QStringLiteral("Data de vencimento %1 fora do intervalo aceito no código de barras")
                       .arg(vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    return Completa(QString::number(fator), 4);
}

QString CampoLivreBradesco(const QString& agencia, const QString& carteira,
                           const QString& nossoNumero, const QString& conta) {
    return Completa(antesDoHifen(agencia), 4) + carteira + Completa(nossoNumero, 11) +
           Completa(antesDoHifen(conta), 7) + QStringLiteral("0");
}

QString CodigoBarras(const QString& fator, const QString& campoLivreOuCedente,
                     const QString& nossoNumeroComDigito, int banco, qint64 valorCentavos) {
    exigeBanco(banco);
    if (valorCentavos < 0) recusa(QStringLiteral("Valor do boleto negativo"));
    if (valorCentavos > ValorMaximoCentavos)
        recusa(QStringLiteral(
                "Valor do boleto acima do máximo do código de barras (99.999.999,99)"));
    const QString valor = Completa(QString::number(valorCentavos), 10);
    QString codigo;
    if (banco == BancoBradesco) {
        codigo = QStringLiteral("2379") + fator + valor + campoLivreOuCedente;
    } else {
        exigeDigitos(campoLivreOuCedente, 7, QStringLiteral("O convênio do beneficiário"));
        codigo = QStringLiteral("0339") + fator + valor + QStringLiteral("9") +
                 campoLivreOuCedente + Completa(nossoNumeroComDigito, 13) + QStringLiteral("0101");
    }
    exigeDigitos(codigo, 43, QStringLiteral("O código de barras sem o dígito geral"));
    codigo.insert(4, QString::number(DigitoCodigoBarras(codigo, banco)));
    return codigo;
}

QString LinhaDigitavel(const QString& codigoBarras, int banco) {
    exigeDigitos(codigoBarras, 44, QStringLiteral("O código de barras"));
    // mid() counts from 0; the layout counts barcode positions from 1.
    const auto campo = [&](const QString& digitos) {
        const QString c = digitos + DigitoModulo10(digitos, banco);
        return c.left(5) + QStringLiteral(".") + c.mid(5);
    };
    return campo(codigoBarras.mid(0, 4) + codigoBarras.mid(19, 5)) + QStringLiteral(" ") +
           campo(codigoBarras.mid(24, 10)) + QStringLiteral(" ") + campo(codigoBarras.mid(34, 10)) +
           QStringLiteral(" ") + codigoBarras.mid(4, 1) + QStringLiteral(" ") +
           codigoBarras.mid(5, 14);
}

QString TextoNossoNumero(const QString& carteira, const QString& nossoNumero, int banco) {
    exigeBanco(banco);
    if (banco == BancoBradesco) {
        const QString base = carteira + Completa(nossoNumero, 11);
        return base + QStringLiteral("-") + DigitoNossoNumero(base, banco);
    }
    return Completa(nossoNumero, 7) + DigitoNossoNumero(semZerosAEsquerda(nossoNumero), banco);
}

} // namespace uBoleto
