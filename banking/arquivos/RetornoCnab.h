#pragma once
// Return files of the banks: CNAB 400 of bank 1 (237) and bank 2 (033) and
// CNAB 240 of bank 2, told apart by the length of the first line. Reading is
// pure: the return page looks the occurrences up and posts them.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace RetornoCnab {

enum class Layout { Cnab400, Cnab240 };

// The first line is neither 240 nor 400 positions long (or is a 240 file of
// a bank whose returns come in 400 only): the file is not read at all.
class FormatoNaoReconhecido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lines whose length is not the layout's: their fields would be read from
// the wrong positions (a line one short reads every value ten times over),
// so the file is not read at all. `linhas` names them (from 1).
class TamanhoDeLinhaInvalido : public std::runtime_error {
public:
    TamanhoDeLinhaInvalido(const QList<int>& linhas, int tamanho);
    QList<int> linhas;
};

// One occurrence of a boleto: a 400 detail line, or a 240 "T" segment with
// the "U" segment that completes it.
struct Ocorrencia {
    int linha = 0;       // line of the file (from 1) where the occurrence ends
    QString nossoNumero; // bank 1: the 11 digits; bank 2: the 8 characters
    QString digito;      // bank 1: the check digit written after the number
    QString cdMovimento; // occurrence code, two characters as read
    int codigo = 0;      // the same code as a number
    QString cdMovimentoMotivo;
    QString dtOcorrenciaTexto;
    QString dtCreditoTexto;
    QDate dtOcorrencia; // invalid when the text is not a date
    QDate dtCredito;
    qint64 vlPagoCentavos = 0;
    qint64 vlTarifaCentavos = 0;
    // What the bank says it added to or took from the boleto's value.
    qint64 vlJurosCentavos = 0;          // interest and fine
    qint64 vlOutrosCreditosCentavos = 0; // other credits
    qint64 vlDescontoCentavos = 0;
    qint64 vlAbatimentoCentavos = 0;
    bool pago = false; // a code that settles the boleto, for the bank and layout
};

struct Arquivo {
    Layout layout = Layout::Cnab400;
    QString cabecalho;  // the first line
    QString dataTexto;  // the file's date as written in the header
    QDate data;         // invalid when the text is not a date
    int qtdBoletos = 0; // 400: detail lines; 240: "T" segments
    QList<Ocorrencia> ocorrencias;
};

// Reads a whole file. Throws FormatoNaoReconhecido for an unknown layout,
// TamanhoDeLinhaInvalido when any line is not as long as the first, and
// std::invalid_argument when an occurrence code or a value is not a number.
Arquivo Le(const QByteArray& conteudo, int idBanco);

// Whether an occurrence code settles the boleto.
bool CodigoPago(int idBanco, Layout layout, int codigo);

// Whether a paid occurrence pays only part of the boleto, the balance
// coming later ("liquidação por conta"): bank 2, CNAB 400, code 07.
bool PagamentoParcial(int idBanco, Layout layout, int codigo);

// Whether the header is the selected account's. Bank 1 writes back, at
// positions 27-46, the company code the remittance header carried; bank 2
// the account, positions 31-38 (400) or 39-46 (240), against the first eight
// characters of the account number.
bool ContaConfere(const Arquivo& a, int idBanco, const QString& cdConta, const QString& cdEmpresa);

// The nosso-número text stored with the boleto that the occurrence names:
// bank 1 wallet + the 11 digits + "-" + check digit, bank 2 as read.
QString NossoNumeroDoBoleto(const Ocorrencia& o, int idBanco, const QString& cdCarteira);

// The return files waiting in a folder: "*.RET" (bank 1) or "*.TXT" (bank 2)
// in any letter case, not in subfolders, not ending with "X", by name.
QStringList ArquivosPendentes(const QString& pasta, int idBanco);
// The name a processed file is given in its folder: the file name in upper
// case, cut before its extension, + the extension + "X"; "(2)", "(3)", ...
// before the extension while that name is taken.
QString NomeProcessado(const QString& caminho, int idBanco);

} // namespace RetornoCnab
