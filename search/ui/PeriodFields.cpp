/*
 * Builds the From/To grid of masked time and date fields and moves texts in and out of it.
 * m_fields holds From time, From date, To time, To date, so field i sits at grid row i/2, column
 * 1+i%2. Column 0 holds the labels, and column 3 is left for addToRow.
 */
#include "search/ui/PeriodFields.h"

#include "session/GotoTime.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>

PeriodFields::PeriodFields(int fieldWidth, QWidget* parent) : QWidget(parent)
{
    const QLocale locale;
    const char* const names[] = {"mskFromTime", "mskFromDate", "mskToTime", "mskToDate"};
    const QString spoken[] = {tr("From time"), tr("From date"), tr("To time"), tr("To date")};
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(new QLabel(tr("From"), this), 0, 0);
    m_grid->addWidget(new QLabel(tr("To"), this), 1, 0);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(names[i]));
        field->setAccessibleName(spoken[i]);
        // Even indexes are times and odd indexes are dates, each masked with the current locale's
        // separator.
        field->setInputMask(i % 2 == 0 ? GotoTime::TimeInputMask(GotoTime::TimeSeparator(locale))
                                       : GotoTime::DateInputMask(GotoTime::DateSeparator(locale)));
        field->setMaximumWidth(fieldWidth);
        m_fields[size_t(i)] = field;
        m_grid->addWidget(field, i / 2, 1 + i % 2);
    }
}

DateFormat PeriodFields::ScreenDateFormat(const QWidget& widget)
{
    const QLocale locale;
    const QScreen* screen = widget.screen();
    // A widget with no screen counts as 96 dpi. The last value, true at 96 dpi or less, asks for
    // the year in full.
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    return {GotoTime::DateOrder(locale), GotoTime::TimeSeparator(locale), GotoTime::DateSeparator(locale), dpi <= 96};
}

BoundTexts PeriodFields::texts(bool from) const
{
    const QLineEdit* time = m_fields[from ? 0 : 2];
    const QLineEdit* date = m_fields[from ? 1 : 3];
    // Each text travels with whether its mask is satisfied, so a caller can tell an incomplete
    // field from a complete one.
    return {time->text(), date->text(), time->hasAcceptableInput(), date->hasAcceptableInput()};
}

void PeriodFields::setTexts(bool from, const QString& time, const QString& date)
{
    m_fields[from ? 0 : 2]->setText(time);
    m_fields[from ? 1 : 3]->setText(date);
}

void PeriodFields::focusField(int index)
{
    if (index >= 0 && index < 4)
        m_fields[size_t(index)]->setFocus();
}

void PeriodFields::addToRow(bool from, QWidget* widget)
{
    m_grid->addWidget(widget, from ? 0 : 1, 3);
}
