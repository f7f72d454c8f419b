#pragma once

#include <QLatin1String>
#include <QPushButton>

// A push button of a search form, found by its object name in tests and by the screen reader by its text.
inline QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}
