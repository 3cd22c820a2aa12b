#pragma once
// The 44-character access key of an NF-e (and of every document of the same
// national layout): its check digit is mod 11 over the first 43 characters
// with the weights 2 to 9 repeating from the right, each character counting
// its code minus 48 (a digit counts itself).
#include <QString>

// True for exactly 44 characters whose last is the check digit of the other
// 43. The issuer's CNPJ (positions 7 to 20) may carry upper-case letters in
// its registration part, as alphanumeric CNPJs do; every other character is
// a decimal digit. A blank, another letter, another length or a key whose
// weighted sum is 0 (all zeros) gives false; nothing is shown and nothing is raised.
bool ValidarChaveNFe(const QString& ChaveNFe);
