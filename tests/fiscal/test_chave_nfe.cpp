// The access-key check of NF-e keys: length, digits (and the letters of an
// alphanumeric CNPJ in the issuer's registration part), the mod-11 check
// digit with weights 2 to 9 from the right, an all-zero key refused.
#include "platform/nfe/ChaveNFe.h"

#include <gtest/gtest.h>

namespace {

struct CasoChave {
    // GoogleTest appends this text to the test's name, so each nome must be unique and hold only
    // ASCII letters, digits and underscores.
    const char* nome;
    QString chave;
    bool valida;
};

// The first 43 digits, weighted, sum to 354; 354 mod 11 is 2, and 11 - 2 gives the final 9. Many
// cases below change this key in one place, so it has to stay valid for their refusals to mean
// anything.
const QString Valida = QStringLiteral("35260311222333000181550010000001231000001239");
// Issued by the alphanumeric CNPJ 12.ABC.345/01DE-35; its check digit counts
// each character's code minus 48.
const QString ValidaAlfanumerica = QStringLiteral("35261212ABC34501DE35550010000012341123456785");

// Writing to c detaches it from the shared QString data, so the constant passed in stays intact.
// posicao counts from zero and must lie inside the string; the length does not change, so a key
// made here is never refused for its length.
QString trocaDigito(const QString& chave, int posicao, QChar novo) {
    QString c = chave;
    c[posicao] = novo;
    return c;
}

class ChaveNFe : public ::testing::TestWithParam<CasoChave> {};

TEST_P(ChaveNFe, Valida) {
    const CasoChave& c = GetParam();
    EXPECT_EQ(ValidarChaveNFe(c.chave), c.valida) << c.nome << ": " << c.chave.toStdString();
}

// The 44 zeros satisfy the check digit sum (0, remainder 0, digit 0), so they need a refusal of
// their own. The key with a space at each end still has 44 characters, so length alone does not
// catch it. The key ending in 0020 sums to 342, remainder 1, and 11 - 1 = 10 does not fit one
// digit, so it becomes 0; the one ending in 0070 sums to 352, remainder 0. Letters are refused at
// position 18, a check digit of the CNPJ, and at 20, the model.
INSTANTIATE_TEST_SUITE_P(
        Casos, ChaveNFe,
        ::testing::Values(
                CasoChave{"valida", Valida, true},
                CasoChave{"digito_errado", trocaDigito(Valida, 43, QLatin1Char('8')), false},
                CasoChave{"primeiro_digito_trocado", trocaDigito(Valida, 0, QLatin1Char('4')),
                          false},
                CasoChave{"digito_do_meio_trocado", trocaDigito(Valida, 20, QLatin1Char('9')),
                          false},
                CasoChave{"43_caracteres", Valida.left(43), false},
                CasoChave{"45_caracteres", Valida + QLatin1Char('0'), false},
                CasoChave{"vazia", QString(), false},
                CasoChave{"44_zeros", QString(44, QLatin1Char('0')), false},
                CasoChave{"com_espaco", trocaDigito(Valida, 10, QLatin1Char(' ')), false},
                CasoChave{"com_espacos_nas_pontas",
                          QLatin1Char(' ') + Valida.left(42) + QLatin1Char(' '), false},
                CasoChave{"com_letra", trocaDigito(Valida, 5, QLatin1Char('A')), false},
                CasoChave{"digito_final_letra", trocaDigito(Valida, 43, QLatin1Char('X')), false},
                // Weighted sum leaving remainder 1 (and 0): the check digit is 0.
                CasoChave{"resto_1_com_digito_0",
                          QStringLiteral("35260311222333000181550010000001231000000020"), true},
                CasoChave{"resto_1_com_digito_1",
                          QStringLiteral("35260311222333000181550010000001231000000021"), false},
                CasoChave{"resto_0_com_digito_0",
                          QStringLiteral("35260311222333000181550010000001231000000070"), true},
                CasoChave{"digitos_arabicos_largos", trocaDigito(Valida, 3, QChar(0x0663)), false},
                CasoChave{"cnpj_alfanumerico", ValidaAlfanumerica, true},
                CasoChave{"cnpj_alfanumerico_digito_errado",
                          trocaDigito(ValidaAlfanumerica, 43, QLatin1Char('6')), false},
                CasoChave{"cnpj_alfanumerico_letra_trocada",
                          trocaDigito(ValidaAlfanumerica, 10, QLatin1Char('D')), false},
                CasoChave{"cnpj_alfanumerico_em_minusculas", ValidaAlfanumerica.toLower(), false},
                CasoChave{"letra_no_digito_do_cnpj",
                          trocaDigito(ValidaAlfanumerica, 18, QLatin1Char('A')), false},
                CasoChave{"letra_no_modelo", trocaDigito(ValidaAlfanumerica, 20, QLatin1Char('A')),
                          false}),
        [](const ::testing::TestParamInfo<CasoChave>& i) { return std::string(i.param.nome); });

} // namespace
