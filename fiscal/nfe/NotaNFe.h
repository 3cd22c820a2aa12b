#pragma once
// What the NF-e dialogs share: the note's row of vwNFe with its parties'
// documents formatted, and the refusal of a dialog opened without a note.
#include <QDateTime>
#include <QString>

class TfrmSimples;
namespace db {
class Query;
}

namespace nfe {

// Opens `q` on the note's vwNFe row (no row for an unknown note).
void AbreNota(db::Query& q, int idNota);
// False (after "Informe o idNota para ver os detalhes" and closing the form
// with Cancel) when no note was given.
bool NotaInformada(TfrmSimples& form, int idNota);
// Short date and long time, as the dialogs show dates; `vazio` for none.
QString DataHora(const QDateTime& d, const QString& vazio = {});

} // namespace nfe
