#pragma once

#include "protocol/UnitClock.h"

#include <QChar>
#include <QString>

// How the searches write a unit time for the operator: the locale's date order (GotoTime's orders) and
// separators, and whether the lists show the year in full (screens of at most 96 dpi).
struct DateFormat
{
    int order = 1;
    QChar timeSeparator = u':';
    QChar dateSeparator = u'/';
    bool fourDigitYear = false;

    // hh:mm:ss.
    QString time(const UnitClock::Tm& cal) const;
    // The day, month and year texts in the date order.
    QString date(const QString& day, const QString& month, const QString& year) const;
    // The date of a list: two-digit day and month, the year in four digits or two.
    QString listDate(const UnitClock::Tm& cal) const;
};
