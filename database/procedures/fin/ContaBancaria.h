#pragma once
#include <QString>
#include <optional>

namespace database {

// The fields of a bank account that boletos and bank files copy as they are.
// Several go into the 400-position remittance records without filling, so an
// account is kept only with the exact lengths its bank's layout expects.
struct CamposContaBancaria {
    int idBanco = 0;
    QString nmCedente;
    QString cdCNPJ; // digits only
    QString cdCedente;
    QString cdAgencia;
    QString cdConta;
    QString cdCarteira;
    QString cdAceite;
    QString cdTransmissao400;
    QString cdComplemento;
};

struct ProblemaContaBancaria {
    QString coluna;   // the column at fault, as named in finContaBancaria
    QString mensagem; // what the user is told
};

// The first field that would not fit its bank's boletos and files, or nothing.
std::optional<ProblemaContaBancaria> VerificaContaBancaria(const CamposContaBancaria& c);

// The user named in the settings as the accounts' administrator (0: none).
constexpr int ParametroAdministradorContas = 80;
// The operation that homologates an account and sets its PIX columns.
constexpr int OperacaoHomologaConta = 100000272;

} // namespace database
