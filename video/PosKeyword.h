#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

// The POS keyword (PosKeyword and PosKeywordArmed): armed on the GUI thread when a found line is replayed,
// matched by the display thread against the POS text lines of each picture, and disarmed by the first
// match, so that a replay pauses once. An empty keyword never matches.
class PosKeyword
{
public:
    // Any thread.
    void arm(const QString& keyword);
    void disarm();
    bool armed() const;
    QString keyword() const;

    // The index of the first line that contains the armed keyword (in any letter case), which disarms it;
    // nothing when it is not armed or no line holds it.
    std::optional<qsizetype> matchAndDisarm(const QStringList& lines);

    static bool Matches(const QString& line, const QString& keyword);

private:
    mutable std::mutex m_mutex;
    QString m_keyword;
    bool m_armed = false;
};
