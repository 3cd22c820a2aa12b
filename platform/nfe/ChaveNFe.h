#pragma once
// The 44-digit access key of an NF-e (and of every document of the same
// national layout): its check digit is mod 11 over the first 43 digits with
// the weights 2 to 9 repeating from the right.
#include <QString>

// True for exactly 44 decimal digits whose last digit is the check digit of
// the other 43. A blank, a letter, another length or a key whose weighted sum
// is 0 (all zeros) gives false; nothing is shown and nothing is raised.
bool ValidarChaveNFe(const QString& ChaveNFe);
