#pragma once

#include <QString>

// Matches one hidden key sequence key by key. A key that does not continue the sequence sets it back to
// the start and does not count as a first letter, so "KWI" followed by "KWIVR" does not complete it.
class KeySequenceMatcher
{
public:
    explicit KeySequenceMatcher(const QString& sequence);

    // Feeds one key (compared upper-cased); true when it completes the sequence, which then starts over.
    bool feed(QChar key);
    void reset() { m_position = 0; }
    int position() const { return m_position; }

private:
    QString m_sequence;
    int m_position = 0;
};
