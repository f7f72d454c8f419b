#pragma once

#include "search/BoundTexts.h"
#include "search/DateFormat.h"

#include <QWidget>
#include <array>

class QGridLayout;
class QLineEdit;

// The From and To rows of a search form: a time and a date field each, masked with the locale's
// separators (object names mskFromTime, mskFromDate, mskToTime, mskToDate).
class PeriodFields : public QWidget
{
    Q_OBJECT

public:
    PeriodFields(int fieldWidth, QWidget* parent);

    // The locale's date order and separators, with the year in full on a screen of at most 96 dpi.
    static DateFormat ScreenDateFormat(const QWidget& widget);

    // 0 From time, 1 From date, 2 To time, 3 To date.
    QLineEdit* field(int index) const { return m_fields[size_t(index)]; }
    BoundTexts texts(bool from) const;
    void setTexts(bool from, const QString& time, const QString& date);
    // The field takes the focus; an index outside 0..3 is ignored.
    void focusField(int index);
    // A widget after the fields of the From (from) or To row.
    void addToRow(bool from, QWidget* widget);

private:
    QGridLayout* m_grid = nullptr;
    std::array<QLineEdit*, 4> m_fields{};
};
