#pragma once
// CNAB 400 remittance files of bank 1 (237) and bank 2 (033): the header, one
// detail per pending remittance record and the trailer, every record exactly
// 400 bytes in Windows-1252, each line ended by CR LF. Pure functions: the
// remittance page reads the records from the database and writes the bytes.
//
// A field the bank reads at a fixed place and that the layout copies without
// filling (bank code, transmission code, acceptance, complement) must have its
// exact width; the account is checked before anything is written, and a
// record whose width would still differ raises std::invalid_argument instead
// of shifting the rest of the line.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace RemessaCnab400 {

constexpr int TamanhoRegistro = 400;

// The account's columns the files copy (trimmed when read).
struct Conta {
    int idBanco = 0;
    QString cdBanco;
    QString cdEmpresa;
    QString nmCedente;
    QString cdCarteira;
    QString cdAgencia;
    QString cdConta;
    QString cdCedente;
    QString cdCNPJ;
    QString cdTransmissao400;
    QString cdAceite;
    QString cdComplemento;
};

// One pending remittance record with its boleto. The payer's street, number,
// district and city are kept as stored: bank 1 writes them so, bank 2 trims.
struct Titulo {
    qint64 idBoletoArquivoRemessa = 0;
    qint64 idBoleto = 0;
    QString cdMovimento; // "01" register, "02" cancel
    QString cdEspecie;   // the bank's code of the boleto's species, as issued
    QString nnNossoNumero;
    QString dsNossoNumero;
    QString nnDocumento;
    QDate dtVencimento;
    qint64 vlDocumentoCentavos = 0;
    QDate dtEmissao;
    bool flSacadoPessoaFisica = false;
    QString cdCPFSacado;
    QString nmSacado;
    QString nmEnderecoSacado;
    QString nnEnderecoSacado;
    QString nmBairroSacado;
    QString nmCidadeSacado;
    QString cdUFSacado;
    QString cdCEPSacado;
};

// What keeps the account from a file its bank would read right (the same
// rules as the account's save), or nothing.
std::optional<QString> VerificaConta(const Conta& conta);
// What keeps one record from being written, or nothing.
std::optional<QString> VerificaTitulo(const Titulo& t, int idBanco);

// The file name of a remittance: bank 1 "CB" + ddmm + two digits + ".REM",
// bank 2 "CS" + ddmm + the file number + ".REM". Bank 1 has room for two
// digits only: they are the file number's last two, moved on by `desvio`
// when a file of that name already exists, so two files of one day never
// share a name while fewer than a hundred are written that day.
QString NomeArquivo(int idBanco, const QDate& hoje, qint64 nnArquivo, int desvio = 0);
// How many different names a day offers for a bank's files.
int NomesPorDia(int idBanco);

// The records of one file, header to trailer, 400 bytes each.
QList<QByteArray> Registros(const Conta& conta, const QList<Titulo>& titulos, const QDate& hoje,
                            qint64 nnArquivo);
// A legacy single-bank file of a company: bank 1's layout with the company's
// codes in place of an account's (no account check) and the company's
// species code on every detail.
struct EmpresaLegado {
    QString cdEmpresa;
    QString nmCedente;
    QString cdCarteira;
    QString cdAgencia; // "agency-digit": the part before "-" is written
    QString cdConta;   // "account-digit"
    QString cdEspecie; // two digits
};
QList<QByteArray> RegistrosLegado(const EmpresaLegado& empresa, const QList<Titulo>& titulos,
                                  const QDate& hoje, qint64 nnArquivo);

// The records as the file's bytes: each one followed by CR LF.
QByteArray Conteudo(const QList<QByteArray>& registros);

} // namespace RemessaCnab400
