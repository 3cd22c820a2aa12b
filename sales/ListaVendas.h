#pragma once
// The sale form's list: its select, and the picture of each row with the
// legend that explains the pictures.
#include <QString>
#include <QVariant>

class QWidget;
namespace db {
class Dialect;
class Query;
} // namespace db

namespace vendas {

// The select of the sale list, without its filter and order.
QString ConsultaLista(const db::Dialect& d);
// The picture of a row of the list: its fiscal document's situation, or the
// sale cancelled or deactivated; none when the list lacks those columns.
QVariant ImagemDaLinha(const db::Query& q, int linha);
// The legend of the pictures, for the list page.
QWidget* NovaLegenda(QWidget* pai);

} // namespace vendas
