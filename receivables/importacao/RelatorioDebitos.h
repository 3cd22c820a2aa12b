#pragma once
// The old system's receivables report saved as ";"-separated text: a printed
// report with page headers and footers, one block of lines per customer
// closed by a "SubTotal:" line. Reading it writes nothing: it gives the
// customers' blocks with their instalments, and every line it could not take
// with the reason, so the writer can refuse the whole file.
#include "platform/db/Currency.h"
#include "registrations/ImportacaoLegado.h"

#include <QDate>
#include <QList>
#include <QString>

namespace debitos {

// One instalment line: the texts as the report wrote them and what they read as.
struct TFaturaCliente {
    QString CodigoCliente;
    QString Valor;
    QString Documento;
    QString Movimento;
    QString DataVenda;
    QString DataVencimento;
    QString TextoChave;
    int Layout = 0;   // the column layout that recognised the line
    int Linha = 0;    // line number in the file, from 1
    qint64 Chave = 0; // orders the instalments of a block
    Currency vlFatura;
    QDate dtVenda;
    QDate dtVencimento;
    QString cdReferencia; // the "n/t" part of the document, or empty
};

// A customer's block, its instalments in key order.
struct TBlocoCliente {
    qint64 CodigoCliente = 0;
    int Linha = 0;       // the customer line
    int UltimaLinha = 0; // the line that closed it
    QList<TFaturaCliente> Faturas;
};

struct TLinhaRecusada {
    int Linha = 0;
    QString Texto;
    QString Motivo;
};

struct TRelatorioDebitos {
    QList<TBlocoCliente> Blocos;
    QList<TLinhaRecusada> Recusadas;
    int Lidas = 0;
    int Ignoradas = 0; // furniture and lines outside any block
    int Parcelas() const;
};

// Kinds of line.
bool FimDeBloco(const QString& linha);
bool LinhaDeCliente(const importacao::Colunas& c);
bool Mobilia(const QString& linha);

// Tries the layouts of the line's kind (1 to 28 for a customer line, 29 to
// 45 for a continuation) in order; the first whose tests pass fills `f`'s
// texts. Returns its number, or 0 when none accepts the line.
int ReconheceParcela(const importacao::Colunas& c, bool linhaCliente, TFaturaCliente& f);

// Reads the whole report.
TRelatorioDebitos LeRelatorioDebitos(const QStringList& linhas);

// The duplicata code a movement number gives: its first "-" removed, as an
// integer; nothing when it is no number.
std::optional<qint64> CodigoMovimento(const QString& movimento);

} // namespace debitos
