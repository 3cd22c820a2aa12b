#pragma once
// The address of a booking: what the postal-code service answered, matched
// against the address registry, a street the registry lacks registered once.
#include "registrations/ConsultaCEP.h"

#include <QString>

namespace db {
class Connection;
}

// An address as the booking shows it; keys 0 where the registry has nothing.
struct TLogradouro {
    int idEstado = 0;
    QString sgEstado;
    QString nmEstado;
    int idCidade = 0;
    QString nmCidade;
    int idBairro = 0;
    QString nmBairro;
    int idLogradouro = 0;
    QString nmLogradouro;
    QString nnEndereco;
    QString cdCEP; // 8 digits
    QString dsComplemento;

    void Limpa() { *this = TLogradouro{}; }
};

// The registry's address for the service's texts (street S, district D, state
// U, city C; "N/D" or empty where the service had none) and the CEP P looked
// up. A street is taken only when it carries this CEP, or carries none; a
// street of the same name with another CEP is another street. The CEP of the
// holder is always P.
TLogradouro LocalizaLogradouro(db::Connection& conn, const QString& S, const QString& D,
                               const QString& P, const QString& U, const QString& C);

// The whole look-up after the service answered: the registry match, and when
// the reply names a street the registry lacks, that street registered (once)
// and matched again.
TLogradouro EnderecoDaResposta(db::Connection& conn, const RespostaCEP& r, const QString& cep);

// The registry's address of a street key (an empty holder when there is none).
TLogradouro EnderecoDoLogradouro(db::Connection& conn, int idLogradouro);
