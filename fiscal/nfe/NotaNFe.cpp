/*
 * Opens one note's row for the NF-e dialogs, turns away a dialog that was given no note, and
 * formats the dates they show. A dialog calls NotaInformada first, stops on false, then calls
 * AbreNota and tests the query for emptiness itself.
 */
#include "NotaNFe.h"
#include "DadosNFe.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

#include <QTimer>

namespace nfe {

// Closing first lets an already open query take the new text. Only the view's name is joined into
// the SQL; the id travels as a parameter.
void AbreNota(db::Query& q, int idNota) {
    q.Close();
    q.SQL.setText(QStringLiteral("SELECT idNFe, cdNFe, cdSerie, nnLote, chNFe, dtRegistro, "
                                 "dtEmissao, dtAutorizacao, dtCancelamento, "
                                 "formatarCNPJ(CNPJEmitente) AS CNPJEmitente, Emitente, "
                                 "formatarCPF(CNPJDestinatario) AS CNPJDestinatario, "
                                 "RazaoDestinatario, Destinatario, idSituacaoNFe, nmSituacaoNFe, "
                                 "dsSituacao FROM ") +
                  VisaoNFe() + QStringLiteral(" WHERE idNFe = :n"));
    q.ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(q);
}

// Zero and negative ids both count as no note.
bool NotaInformada(TfrmSimples& form, int idNota) {
    if (idNota > 0) return true;
    Local->MSG_OK(QStringLiteral("Informe o idNota para ver os detalhes"), true);
    form.setResult(mrCancel);
    // Closed once the show is over, so the dialog's own loop ends it.
    QTimer::singleShot(0, &form, [f = &form] { f->setModalResult(mrCancel); });
    return false;
}

// An invalid date gives `vazio`, which is an empty string unless the caller passes another text.
QString DataHora(const QDateTime& d, const QString& vazio) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : vazio;
}

} // namespace nfe
