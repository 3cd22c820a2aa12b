// Boleto codes of both banks against the banks' published rules: the two
// made-up boletos worked through by hand, the check-digit corner cases and the
// due-date factor around its 2025 restart.
#include "banking/boleto/uBoleto.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace uBoleto;

namespace {

// One row of the table: a name, a call that computes a code and the text expected from it. The
// rows wrap single functions of uBoleto, and the parameterised test at the end runs them one by
// one. Adding a case means adding a row; the test body stays as it is.
struct CasoCodigo {
    const char* nome;
    // The call is stored and not its result, so a refusal throws inside the test that expects it
    // and not while the table is being initialised, before any test runs.
    std::function<QString()> calcula;
    const char* esperado; // null: the code is refused
};

// The helpers c and n turn a character or a number into text, so that every row can be compared as
// a QString.
QString c(QChar ch) { return QString(ch); }
QString n(int v) { return QString::number(v); }

// The 25 digits are agency 4321, wallet 09, nosso-número padded to eleven digits 00000001234,
// account 0054321 and a closing 0.
const QString campoLivreBradesco = QStringLiteral("4321090000000123400543210");
// The 44 digits are bank 237, currency 9, check digit 8, factor 1016, ten digits of cents
// 0000015075 and the 25-digit free field. The check digit stands fifth but is computed from the
// other 43.
const QString barrasBradesco = QStringLiteral("23798101600000150754321090000000123400543210");
// The first 19 digits follow the same layout with check digit 9. The free field is then 9,
// convênio 7654321, the nosso-número with its digit padded to 13 places (0000000012343) and 0101.
const QString barrasSantander = QStringLiteral("03399101600000150759765432100000000123430101");
// One more digit makes 43, the length of a barcode without its check digit. The zeros add nothing
// to the sum, so just the last digit counts, with weight 2: 5 gives 10 and 11 - 10 = 1, while 1
// gives 2 and 11 - 2 = 9.
const QString zeros42 = QString(42, QLatin1Char('0'));

// For bank 1 the nosso-número 0900000001234, weighted 2 to 7 from the right, sums to 8 + 9 + 8 + 5
// + 63 = 93; the remainder by 11 is 5 and 11 - 5 = 6. The factor is 1000 on 22/02/2025, so 16 days
// later, on 10/03/2025, it is 1016. Counting 9000 days from 21/02/2025 reaches 9999 again, and one
// day more would need a fifth digit, so that date is refused.
const CasoCodigo casos[] = {
        // Bank 1: wallet 09, nosso-número 1234, agency 4321-0, account 0054321-7, 150,75 due 10/03/2025.
        {"bradesco_digito_nosso_numero",
         [] { return c(DigitoNossoNumero(QStringLiteral("0900000001234"), 1)); }, "6"},
        {"bradesco_texto_nosso_numero",
         [] { return TextoNossoNumero(QStringLiteral("09"), QStringLiteral("1234"), 1); },
         "0900000001234-6"},
        {"bradesco_fator", [] { return FatorVencimento(QDate(2025, 3, 10)); }, "1016"},
        {"bradesco_campo_livre",
         [] {
             // What follows the hyphen is left out of the free field: "4321-0" contributes 4321
             // and "0054321-7" contributes 0054321.
             return CampoLivreBradesco(QStringLiteral("4321-0"), QStringLiteral("09"),
                                       QStringLiteral("1234"), QStringLiteral("0054321-7"));
         },
         "4321090000000123400543210"},
        {"bradesco_codigo_barras",
         [] {
             // The amount is in cents and the nosso-número argument stays empty, because for bank
             // 1 the free field already holds it. Weights 2 to 9 from the right give a sum of 454,
             // remainder 3, and 11 - 3 = 8 as the check digit.
             return CodigoBarras(QStringLiteral("1016"), campoLivreBradesco, QString(), 1, 15075);
         },
         "23798101600000150754321090000000123400543210"},
        {"bradesco_linha_digitavel", [] { return LinhaDigitavel(barrasBradesco, 1); },
         "23794.32103 90000.000126 34005.432108 8 10160000015075"},
        {"bradesco_agencia_conta",
         [] {
             // The agency is padded to four digits before its hyphen, so "123-4" prints as
             // "0123-4".
             return AgenciaCodigoCedente(QStringLiteral("123-4"), QStringLiteral("0054321-7"), 1);
         },
         "0123-4 / 0054321-7"},
        {"bradesco_campo_livre_sem_hifen",
         [] {
             // The hyphen marks where the number ends. Without one, agency and account come out as
             // zeros, 0000 and 0000000, while the wallet and nosso-número still fill their places;
             // the call doesn't throw.
             return CampoLivreBradesco(QStringLiteral("4321"), QStringLiteral("09"),
                                       QStringLiteral("1234"), QStringLiteral("0054321"));
         },
         "0000090000000123400000000"},
        // Bank 2: convênio 7654321, nosso-número 1234, 150,75 due 10/03/2025.
        {"santander_digito_nosso_numero",
         [] { return c(DigitoNossoNumero(QStringLiteral("1234"), 2)); }, "3"},
        {"santander_texto_nosso_numero",
         [] { return TextoNossoNumero(QString(), QStringLiteral("1234"), 2); }, "00012343"},
        {"santander_codigo_barras",
         [] {
             // For bank 2 the second argument is the convênio and not a finished free field, and
             // the nosso-número comes with its own check digit, 1234 plus 3. The weighted sum is
             // 530, remainder 2, and 11 - 2 = 9.
             return CodigoBarras(QStringLiteral("1016"), QStringLiteral("7654321"),
                                 QStringLiteral("00012343"), 2, 15075);
         },
         "03399101600000150759765432100000000123430101"},
        {"santander_linha_digitavel", [] { return LinhaDigitavel(barrasSantander, 2); },
         "03399.76540 32100.000002 01234.301016 9 10160000015075"},
        {"santander_agencia_convenio",
         [] {
             // Bank 2 prints the convênio in place of the account, joined by a slash without
             // spaces.
             return AgenciaCodigoCedente(QStringLiteral("4321-0"), QStringLiteral("7654321"), 2);
         },
         "4321-0/7654321"},
        // Nosso-número check digits of bank 1 (weights 2..7, remainder 1 is "P").
        {"bradesco_dv_1", [] { return c(DigitoNossoNumero(QStringLiteral("0900000000001"), 1)); },
         "1"},
        {"bradesco_dv_P", [] { return c(DigitoNossoNumero(QStringLiteral("0900000000002"), 1)); },
         "P"},
        {"bradesco_dv_0", [] { return c(DigitoNossoNumero(QStringLiteral("0900000000010"), 1)); },
         "0"},
        {"bradesco_dv_carteira_19",
         [] { return c(DigitoNossoNumero(QStringLiteral("1900000000002"), 1)); }, "8"},
        // Nosso-número check digits of bank 2 (weights 2..9, remainder 10 is "1").
        {"santander_dv_1", [] { return c(DigitoNossoNumero(QStringLiteral("1"), 2)); }, "9"},
        {"santander_dv_2", [] { return c(DigitoNossoNumero(QStringLiteral("2"), 2)); }, "7"},
        {"santander_dv_10", [] { return c(DigitoNossoNumero(QStringLiteral("10"), 2)); }, "8"},
        {"santander_dv_123", [] { return c(DigitoNossoNumero(QStringLiteral("123"), 2)); }, "6"},
        // Eight digits: the first seven are printed, the digit is of all eight.
        {"santander_oito_digitos",
         [] { return TextoNossoNumero(QString(), QStringLiteral("10000000"), 2); }, "10000002"},
        // Due-date factor around the restart of 22/02/2025.
        {"fator_ultimo_antigo", [] { return FatorVencimento(QDate(2025, 2, 21)); }, "9999"},
        {"fator_primeiro_novo", [] { return FatorVencimento(QDate(2025, 2, 22)); }, "1000"},
        {"fator_2000", [] { return FatorVencimento(QDate(2000, 7, 3)); }, "1000"},
        {"fator_tres_digitos", [] { return FatorVencimento(QDate(2000, 7, 1)); }, "0998"},
        // General check digit: remainders giving 0, 10 or 11 print 1.
        {"geral_soma_zero_bradesco",
         [] { return n(DigitoCodigoBarras(zeros42 + QStringLiteral("0"), 1)); }, "1"},
        {"geral_soma_zero_santander",
         [] { return n(DigitoCodigoBarras(zeros42 + QStringLiteral("0"), 2)); }, "1"},
        {"geral_resto_10_bradesco",
         [] { return n(DigitoCodigoBarras(zeros42 + QStringLiteral("5"), 1)); }, "1"},
        {"geral_resto_10_santander",
         [] { return n(DigitoCodigoBarras(zeros42 + QStringLiteral("5"), 2)); }, "1"},
        {"geral_comum_bradesco",
         [] { return n(DigitoCodigoBarras(zeros42 + QStringLiteral("1"), 1)); }, "9"},
        {"geral_comum_santander",
         [] { return n(DigitoCodigoBarras(zeros42 + QStringLiteral("1"), 2)); }, "9"},
        // Digitable-line fields: products of 10 or more add their digits; a multiple of ten gives 0.
        {"modulo10_multiplo_de_dez", [] { return DigitoModulo10(QStringLiteral("19"), 1); }, "0"},
        {"modulo10_soma_zero", [] { return DigitoModulo10(QStringLiteral("0000000000"), 2); }, "0"},
        {"modulo10_produto_dez", [] { return DigitoModulo10(QStringLiteral("5"), 1); }, "9"},
        {"soma_digitos", [] { return n(SomaDigitos(QStringLiteral("987"))); }, "24"},
        // The largest value the ten digits hold.
        {"valor_maximo",
         [] {
             // The amount starts at index 9, after three bank digits, the currency, the check
             // digit and four factor digits, and takes ten places.
             return CodigoBarras(QStringLiteral("1016"), campoLivreBradesco, QString(), 1,
                                 ValorMaximoCentavos)
                     .mid(9, 10);
         },
         "9999999999"},
        // Codes the bank would misread are refused, never printed.
        {"valor_acima_do_maximo",
         [] {
             // One cent more needs eleven digits, which would push the free field out of its
             // place.
             return CodigoBarras(QStringLiteral("1016"), campoLivreBradesco, QString(), 1,
                                 ValorMaximoCentavos + 1);
         },
         nullptr},
        {"valor_negativo",
         [] { return CodigoBarras(QStringLiteral("1016"), campoLivreBradesco, QString(), 1, -1); },
         nullptr},
        {"fator_antes_de_1997", [] { return FatorVencimento(QDate(1997, 10, 6)); }, nullptr},
        {"fator_depois_do_fim_da_segunda_serie",
         [] { return FatorVencimento(QDate(2025, 2, 21).addDays(9001)); }, nullptr},
        {"nosso_numero_com_letra", [] { return c(DigitoNossoNumero(QStringLiteral("12A4"), 2)); },
         nullptr},
        {"convenio_santander_curto",
         [] {
             // The convênio has six digits where seven are needed. It is refused and not padded,
             // since a padded number could name another convênio.
             return CodigoBarras(QStringLiteral("1016"), QStringLiteral("765432"),
                                 QStringLiteral("00012343"), 2, 15075);
         },
         nullptr},
        {"campo_livre_com_letra",
         [] {
             // The text has the right 25 characters, so the letter X is the sole reason for the
             // refusal.
             return CodigoBarras(QStringLiteral("1016"),
                                 QStringLiteral("43210X0000000123400543210"), QString(), 1, 100);
         },
         nullptr},
        {"banco_sem_boleto", [] { return c(DigitoNossoNumero(QStringLiteral("1"), 3)); }, nullptr},
};

// The fixture holds no state of its own; it just ties the test to the row type that GetParam
// returns.
class CodigosBoleto : public ::testing::TestWithParam<CasoCodigo> {};

TEST_P(CodigosBoleto, ComoOBancoLe) {
    const CasoCodigo& caso = GetParam();
    // A null text means that std::invalid_argument must be thrown; an exception of an unrelated
    // type fails the case. In the other rows a throw fails the test as well.
    if (caso.esperado == nullptr)
        EXPECT_THROW(caso.calcula(), std::invalid_argument);
    else
        EXPECT_EQ(caso.calcula(), QString::fromUtf8(caso.esperado));
}

// The row's name becomes part of the test's name, so names must be unique and made of ASCII
// letters, digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Tabela, CodigosBoleto, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
