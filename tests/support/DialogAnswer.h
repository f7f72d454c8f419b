#pragma once

#include <QObject>
#include <memory>
#include <utility>

// Answers a dialog each time it is on screen (its shown() signal), until it is given another answer or
// destroyed: a new answer replaces the previous one.
class DialogAnswer
{
public:
    template <class Dialog, class Answer>
    void set(Dialog* dialog, Answer answer)
    {
        m_scope = std::make_unique<QObject>();
        QObject::connect(dialog, &Dialog::shown, m_scope.get(),
                         [dialog, answer = std::move(answer)]() mutable { answer(*dialog); });
    }

private:
    std::unique_ptr<QObject> m_scope;
};
