#include "DateTimePicker.h"

DateTimePicker::DateTimePicker(QWidget* parent) : DateTimePicker(QDate::currentDate(), parent) {}

DateTimePicker::DateTimePicker(const QDate& date, QWidget* parent) : QDateTimeEdit(date, parent) {
    // Qt's date edit already goes on to the next section once the one being
    // typed is complete and the separator follows; the short format keeps "/"
    // after the day and the month for that.
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
}
