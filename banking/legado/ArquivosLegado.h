#pragma once
// The legacy single-bank (Bradesco) boletos of each company: the remittance
// file of a company's pending records and the processing of the bank's
// return files, over the bra* tables and the company's parameters.
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace ArquivosLegado {

// The company's parameters (tbgParametro rows of the company, by name).
struct Parametros {
    int qtdMaximaAtraso = 0;
    QString cdEmpresa;
    QString nmCedente;
    QString cdAgencia;
    QString cdConta;
    QString cdCarteira;
    QString especie; // the abbreviation, as kept
};
Parametros LeParametros(db::Connection& c, int idParametroEmpresa);

// The bank's code of a document species abbreviation; "01" for any other.
QString CodigoEspecie(const QString& abreviacao);

// "CB" + ddMM + the day's file count plus one in two digits + ".rem".
QString NomeArquivo(const QDate& hoje, int arquivosDoDia);

using Progresso = std::function<void(int feitos, int total)>;

struct Remessa {
    QString arquivo; // the file written
    int qtdBoletos = 0;
};

// Writes the remittance file of the company's pending records into `pasta`,
// all in one transaction: the file row, the records attached to it and the
// file itself stand together or not at all. `limitePorTitulo` is how many
// records of one sale, duplicata or entry go at most. Throws on any error.
Remessa GeraRemessa(db::Connection& c, int idParametroEmpresa, int limitePorTitulo,
                    const QString& pasta, const QDateTime& agora, int idUsuario,
                    const Progresso& progresso = {});

struct Retorno {
    int qtdProcessados = 0;
    int qtdBaixados = 0;
    QStringList
            naoEncontrados; // nosso-números of unpaid occurrences that are not the company's boletos
    QStringList dataServidor; // paid lines posted with the server's date, described
};

// Reads one Bradesco CNAB 400 return file of the company and stores and
// settles its occurrences in one transaction, once: a file whose bytes were
// read for the company before is refused ("Este arquivo de retorno já foi
// processado.") and given its processed name. `agora` is the server's time:
// the file's date and a paid line's unreadable dates fall back on its day.
// Every paid occurrence is posted or none is: one of no boleto of the
// company or of an impossible value refuses the file, naming the lines.
// Throws on any error, after rolling everything back.
Retorno ProcessaRetorno(db::Connection& c, int idParametroEmpresa, const QString& caminho,
                        const QDateTime& agora, int idUsuario, const QString& nmLogin,
                        const Progresso& progresso = {});

} // namespace ArquivosLegado
