#include "ChaveNFe.h"

namespace {
// The registration part of the issuer's CNPJ inside the key (0-based).
constexpr int InicioCnpj = 6;
constexpr int FimRegistroCnpj = InicioCnpj + 12;
} // namespace

bool ValidarChaveNFe(const QString& ChaveNFe) {
    if (ChaveNFe.size() != 44) return false;
    int soma = 0;
    int peso = 2;
    for (int i = 42; i >= 0; --i) {
        const QChar c = ChaveNFe.at(i);
        const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letra = i >= InicioCnpj && i < FimRegistroCnpj && c >= QLatin1Char('A') &&
                           c <= QLatin1Char('Z');
        if (!digito && !letra) return false;
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const QChar ultimo = ChaveNFe.at(43);
    if (ultimo < QLatin1Char('0') || ultimo > QLatin1Char('9')) return false;
    if (soma == 0) return false;
    const int resto = soma % 11;
    const int digito = resto < 2 ? 0 : 11 - resto;
    return ultimo.unicode() - '0' == digito;
}
