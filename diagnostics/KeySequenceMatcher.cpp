/*
 * Walks one upper-cased sequence a key per call, keeping only how far it has matched.
 */
#include "diagnostics/KeySequenceMatcher.h"

KeySequenceMatcher::KeySequenceMatcher(const QString& sequence) : m_sequence(sequence.toUpper()) {}

bool KeySequenceMatcher::feed(QChar key)
{
    if (m_sequence.isEmpty())
        return false;
    if (key.toUpper() != m_sequence[m_position]) {
        m_position = 0;
        return false;
    }
    // For "KWIVR" the fifth matching key makes the position 5, the sequence size, so it reports
    // completion and restarts.
    if (++m_position < m_sequence.size())
        return false;
    m_position = 0;
    return true;
}
