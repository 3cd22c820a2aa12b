#pragma once
// The filters the work lists of service orders share: the combos (stores of
// the user, units of a store, requesters, the user's centres, activities of a
// centre, statuses) and the typed request days.
#include <QDate>
#include <QString>

class QComboBox;
class QLineEdit;
namespace db {
class Query;
}

namespace lab {

// The input mask of the request-day edits.
inline const QString MascaraDia = QStringLiteral("99/99/9999;_");

// A day typed in a masked edit: nothing typed is no day (valid); a complete,
// real date is that day; anything else is invalid.
struct DiaDigitado {
    bool valido = true;
    QDate dia;
};
DiaDigitado LeDia(const QString& texto);
// The request period of the two edits: a typed day that is no date is refused
// with its message and focused, and false comes back.
bool LePeriodo(QLineEdit* edtInicio, QLineEdit* edtFim, QDate& inicio, QDate& fim);

// Each combo starts with `padrao` (key 0, no restriction).
void MontaLojasDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao);
// None but the caption item while no store is chosen.
void MontaUnidades(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja);
// Active users, of the store and unit when chosen, by login.
void MontaSolicitantes(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idLoja,
                       qint64 idUnidade, const QString& campoTexto);
void MontaCentrosDoUsuario(db::Query* q, QComboBox* cmb, const QString& padrao);
// The activities used in workflow steps of the centre, keyed by activity-centre;
// none but the caption item while no centre is chosen.
void MontaAtividadesDoCentro(db::Query* q, QComboBox* cmb, const QString& padrao, qint64 idCentro);
void MontaStatusOS(db::Query* q, QComboBox* cmb, const QString& padrao);
// The key of the chosen item (0 for the caption item or none).
qint64 ChaveCombo(const QComboBox* cmb);

} // namespace lab
