#pragma once
// Codes of a registered boleto of bank 1 (237) or bank 2 (033): nosso-número
// check digit, agency / beneficiary text, due-date factor, the 44-digit barcode
// and the 47-digit digitable line. Plain functions on text, no state.
//
// A text that must hold decimal digits and does not, a due date outside the
// factor's range, or a value that does not fit the barcode's ten digits raise
// std::invalid_argument with a message for the user: the boleto must not be
// issued with a code the bank would read differently.
#include <QChar>
#include <QDate>
#include <QString>

namespace uBoleto {

constexpr int BancoBradesco = 1;  // bank code "237"
constexpr int BancoSantander = 2; // bank code "033"

// Largest value the barcode's ten-digit value field holds: 99 999 999,99.
constexpr qint64 ValorMaximoCentavos = 9999999999LL;

// x left-padded with "0" to n characters; a longer text keeps its first n.
QString Completa(const QString& x, int n);

QChar DigitoNossoNumero(const QString& numero, int banco);
int SomaDigitos(const QString& digitos);
QString DigitoModulo10(const QString& campo, int banco);
int DigitoCodigoBarras(const QString& digitos43, int banco);
QString AgenciaCodigoCedente(const QString& agencia, const QString& contaOuCedente, int banco);
QString FatorVencimento(const QDate& vencimento);
QString CampoLivreBradesco(const QString& agencia, const QString& carteira,
                           const QString& nossoNumero, const QString& conta);
// Bank 1: campoLivreOuCedente is the free field of CampoLivreBradesco and
// nossoNumeroComDigito is not used. Bank 2: the seven-digit beneficiary code
// and the nosso-número text with its check digit. The value is in cents.
QString CodigoBarras(const QString& fator, const QString& campoLivreOuCedente,
                     const QString& nossoNumeroComDigito, int banco, qint64 valorCentavos);
QString LinhaDigitavel(const QString& codigoBarras, int banco);

// The nosso-número text stored with the boleto (dsNossoNumero): bank 1 wallet
// + 11 digits + "-" + check digit, bank 2 seven digits + check digit.
QString TextoNossoNumero(const QString& carteira, const QString& nossoNumero, int banco);

} // namespace uBoleto
