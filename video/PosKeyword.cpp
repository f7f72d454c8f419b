/*
 * Keeps the keyword and its armed flag under one mutex, so a thread that arms and a thread that
 * matches always see them as a pair, and a match clears the flag in the same locked step that
 * finds it.
 */
#include "video/PosKeyword.h"

void PosKeyword::arm(const QString& keyword)
{
    std::lock_guard lock(m_mutex);
    // Upper-cased once here rather than for every picture.
    m_keyword = keyword.toUpper();
    m_armed = true;
}

void PosKeyword::disarm()
{
    std::lock_guard lock(m_mutex);
    m_armed = false;
}

bool PosKeyword::armed() const
{
    std::lock_guard lock(m_mutex);
    return m_armed;
}

QString PosKeyword::keyword() const
{
    std::lock_guard lock(m_mutex);
    return m_keyword;
}

std::optional<qsizetype> PosKeyword::matchAndDisarm(const QStringList& lines)
{
    std::lock_guard lock(m_mutex);
    if (!m_armed || m_keyword.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].toUpper().contains(m_keyword)) {
            m_armed = false;
            return i;
        }
    }
    return std::nullopt;
}

bool PosKeyword::Matches(const QString& line, const QString& keyword)
{
    // Upper-cases both sides on every call, unlike matchAndDisarm, which relies on arm having
    // stored the keyword upper-cased.
    return !keyword.isEmpty() && line.toUpper().contains(keyword.toUpper());
}
