// Events of sales and duplicatas written inside the caller's action: an event
// that cannot be written raises an error, so the action fails with it.
#include "Recebiveis.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
using namespace recebiveis;

bool tipoExiste(ProcContext& c, qint64 tipo) {
    return !c.scalar(QStringLiteral("SELECT 1 FROM tbgTipoEvento WHERE idTipoEvento = :t"), {{QStringLiteral("t"), tipo}}).isNull();
}
} // namespace

void registerFinEvento() {
    // A sale event naming a fiscal note; the key comes back in @idEvento.
    db::ProcRegistry::add(QStringLiteral("SPItbgEventoVenda2"),
        {QStringLiteral("@idEvento"), QStringLiteral("@idVenda"), QStringLiteral("@idPessoa"), QStringLiteral("@idTipoEvento"),
         QStringLiteral("@dtEvento"), QStringLiteral("@dsEvento"), QStringLiteral("@idNota")},
        [](ProcContext& c) {
            const qint64 venda = chave(c, QStringLiteral("@idVenda"));
            const qint64 tipo = chave(c, QStringLiteral("@idTipoEvento"));
            if (c.scalar(QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).isNull() ||
                !tipoExiste(c, tipo))
                Recusa(QStringLiteral("Evento não gravado: venda %1 ou tipo de evento %2 inexistente.").arg(venda).arg(tipo));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, dtEvento, idPessoa, idNota) "
                                                    "VALUES (:v, :t, :d, COALESCE(:dt, ivelo_now()), :p, :n) RETURNING idEventoVenda"),
                                     {{QStringLiteral("v"), venda},
                                      {QStringLiteral("t"), tipo},
                                      {QStringLiteral("d"), texto(c, QStringLiteral("@dsEvento")).left(350)},
                                      {QStringLiteral("dt"), c.in(QStringLiteral("@dtEvento"))},
                                      {QStringLiteral("p"), chaveOuNula(c, QStringLiteral("@idPessoa"))},
                                      {QStringLiteral("n"), chaveOuNula(c, QStringLiteral("@idNota"))}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idEvento"), id);
            c.setRetorno(id);
        });

    // A duplicata event, dated by the database.
    db::ProcRegistry::add(QStringLiteral("SPIfinDuplicataEvento"),
        {QStringLiteral("@idEvento"), QStringLiteral("@idDuplicata"), QStringLiteral("@idUsuario"), QStringLiteral("@idTipoEvento"),
         QStringLiteral("@dsEvento")},
        [](ProcContext& c) {
            const qint64 duplicata = chave(c, QStringLiteral("@idDuplicata"));
            const qint64 tipo = chave(c, QStringLiteral("@idTipoEvento"));
            const qint64 usuario = chave(c, QStringLiteral("@idUsuario"));
            if (c.scalar(QStringLiteral("SELECT 1 FROM finDuplicata WHERE idDuplicata = :d"), {{QStringLiteral("d"), duplicata}}).isNull() ||
                !tipoExiste(c, tipo) || usuario <= 0)
                Recusa(QStringLiteral("Evento não gravado: duplicata %1, tipo de evento %2 ou usuário inexistente.").arg(duplicata).arg(tipo));
            const qint64 id = c.exec(QStringLiteral("INSERT INTO finDuplicataEvento (idDuplicata, idTipoEvento, idUsuario, dtEvento, dsEvento) "
                                                    "VALUES (:d, :t, :u, ivelo_now(), :ds) RETURNING idDuplicataEvento"),
                                     {{QStringLiteral("d"), duplicata},
                                      {QStringLiteral("t"), tipo},
                                      {QStringLiteral("u"), usuario},
                                      {QStringLiteral("ds"), texto(c, QStringLiteral("@dsEvento")).left(350)}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(QStringLiteral("@idEvento"), id);
            c.setRetorno(id);
        });
}

} // namespace database
