#pragma once

#include <QString>

class QWidget;

// A question with Yes and No put to the operator: the program's message box, or an answer a test gives.
class YesNoQuestion
{
public:
    virtual ~YesNoQuestion() = default;
    // True for Yes.
    virtual bool ask(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The message box with the information icon, logged and answered by itself in unattended runs.
class MessageBoxQuestion final : public YesNoQuestion
{
public:
    bool ask(QWidget* parent, const QString& caption, const QString& text) override;
};
