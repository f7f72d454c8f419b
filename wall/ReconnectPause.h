#pragma once

// The growing pause before a lost unit is called again: 1 second, then twice the last pause, at most 30
// seconds, so that a unit that stays away is not hammered and one that comes back is found soon. A good
// connection starts the sequence over.
class ReconnectPause
{
public:
    static constexpr int FirstSeconds = 1;
    static constexpr int LongestSeconds = 30;

    // The pause before the next attempt; the one after it will be twice as long (up to LongestSeconds).
    int next();
    // A good connection: the next pause is FirstSeconds again.
    void reset() { m_nextSeconds = FirstSeconds; }
    // The pause the next call of next() gives.
    int upcoming() const { return m_nextSeconds; }

private:
    int m_nextSeconds = FirstSeconds;
};
