#pragma once
#include <QDateTimeEdit>

// The shops' date picker: day/month/year with a drop-down calendar. A date
// part typed in full (on the numeric keypad as on the main keys) moves the
// input on to the next part when a "/" follows it, so a date is typed as
// eight digits without touching the arrow keys.
class DateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateTimePicker(QWidget* parent = nullptr);
    explicit DateTimePicker(const QDate& date, QWidget* parent = nullptr);
};
