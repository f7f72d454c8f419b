#pragma once

#include <QString>

// A search's From or To time and date fields as the operator left them; complete when every mask position
// is filled.
struct BoundTexts
{
    QString time;
    QString date;
    bool timeComplete = true;
    bool dateComplete = true;
};
