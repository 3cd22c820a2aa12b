#pragma once
// Writes the blocks of a receivables report into the ledger: per customer one
// duplicata per movement number of the old system (or one numbered from
// SQ_cdDuplicata when the report shows none, known by the file's digest and
// the block's line) with one instalment per line,
// through the ledger's procedures. It runs in the caller's transaction and
// commits nothing: the caller keeps the run only when nothing was refused.
// The run is all or nothing: after an error in any of its writes the
// caller's transaction can only be rolled back.
#include "RelatorioDebitos.h"
#include "platform/db/Connection.h"

#include <functional>

namespace debitos {

struct TParametrosGravacao {
    int idLoja = 0;
    int idFormaPagamento = 0;
    int idUsuario = 0;
    QString nmLogin;
    // The digest of the file's bytes: with the line of a block it is the key
    // of a duplicata the old system gave no movement number, so the same
    // file run again is refused instead of billing the customer twice.
    QString DigestArquivo;
};

struct TResultadoGravacao {
    int Duplicatas = 0;
    int Parcelas = 0;  // instalments the ledger accepted
    QStringList Erros; // refused duplicatas and instalments, one line each
};

inline const QString ObservacaoImportacao =
        QStringLiteral("GERADA A PARTIR DA IMPORTAÇÃO DO ARQUIVO");

// After a committed import: the database's statistics of the ledger brought
// up to date, so that what runs next is planned for the rows just loaded.
void AtualizaEstatisticas(db::Connection& conn);

// `progresso` is told the file line each written block ended on.
TResultadoGravacao GravaDebitos(db::Connection& conn, const TRelatorioDebitos& relatorio,
                                const TParametrosGravacao& p,
                                const std::function<void(int linha)>& progresso = {});

} // namespace debitos
