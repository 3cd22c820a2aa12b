#pragma once
// Writing a remittance file and reading a return file of one bank account,
// each in one transaction on the given connection. The processing form shows
// what these return; the benchmark runs them without a form.
#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace ArquivosBoleto {

// Told how many records of a file are done out of how many.
using Progresso = std::function<void(int feitos, int total)>;

// A homologated account as the file pages use it.
struct ContaArquivo {
    qint64 idContaBancaria = 0;
    int idBanco = 0;
    QString nmBanco;
    QString cdConta;
    QString cdEmpresa;
    QString cdCarteira;
    // The Config.ini section of the account's folders.
    QString secao() const;
};

ContaArquivo LeConta(db::Connection& c, qint64 idContaBancaria);

// Remittance records of the account not yet in a file.
int QtdPendentes(db::Connection& c, qint64 idContaBancaria);

struct Remessa {
    qint64 idArquivoRemessa = 0;
    qint64 nnArquivo = 0;
    QString caminho;
    int qtdRegistros = 0; // detail records
};

// Every pending record of the account into one new file in `pasta`, dated
// `hoje`. The file is created under a name no other file has (an existing
// file is never overwritten) and is removed again when the database does not
// take it; any failure throws and leaves neither file nor record.
Remessa GeraRemessa(db::Connection& c, const ContaArquivo& conta, const QString& pasta,
                    int idUsuario, const QDate& hoje, const Progresso& progresso = {});

// One line of a return file the user is told about.
struct LinhaNaoLancada {
    int linha = 0;
    QString nossoNumero;
    QString motivo;
    bool erro = false; // the line refused the whole file
};

// Why a paid value cannot be right for the boleto it pays: nothing (zero),
// or more than the boleto's value plus the interest and other credits the
// line carries, counting what earlier payments of the boleto brought.
// Empty when it can be posted.
QString ValorPagoImpossivel(qint64 vlPagoCentavos, qint64 vlJurosCentavos,
                            qint64 vlOutrosCreditosCentavos, const Currency& vlDocumento,
                            const Currency& vlJaPago = Currency());

// The date a paid occurrence is posted with: as read, or the server's date
// when the line's date is unreadable.
QDate DataOuServidor(const QDate& lida, const QDate& servidor);

struct Retorno {
    enum class Situacao {
        Processado,
        JaProcessado,    // the same bytes were read for the account before: nothing written
        FormatoInvalido, // first line of neither 240 nor 400 positions
        ContaDiferente,  // the header names another account
        DataInvalida,    // the header's date is not a date
        Recusado // paid occurrences that cannot be posted: nothing written, `recusadas` names them
    };
    Situacao situacao = Situacao::Processado;
    QString dataTexto;      // the header's date as written
    int qtdBoletos = 0;     // occurrences in the file
    int qtdProcessados = 0; // of them, of a boleto of the account
    int qtdBaixados = 0;    // instalments posted
    QList<LinhaNaoLancada>
            naoLancadas; // paid occurrences stored on the boleto but not posted to its instalment
    QList<LinhaNaoLancada> dataServidor; // paid occurrences posted with the server's date
    QList<LinhaNaoLancada> recusadas;
    QString nomeProcessado; // the name the file was given ("" when it could not be renamed)
};

// Reads one return file of the account, stores its occurrences and posts the
// paid ones, as `idUsuario` (the operator) with `nmLogin`; then gives the file
// its processed name. Every paid occurrence is posted, or none is: one that
// names no boleto of the account or pays an impossible value refuses the
// whole file (Recusado). A read or database error throws after rolling back
// everything the file wrote; the file then keeps its name.
Retorno ProcessaRetorno(db::Connection& c, const ContaArquivo& conta, const QString& caminho,
                        int idUsuario, const QString& nmLogin, const Progresso& progresso = {});

// The user bank payments are posted as: the setting, 54404 unless changed.
int UsuarioBaixaRetorno(db::Connection& c);

} // namespace ArquivosBoleto
