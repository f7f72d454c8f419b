#pragma once

#include "unit/VideoSession.h"

#include <QHash>
#include <QObject>

// What a service keeps for each viewer session (a search in progress and the like), made on first use
// and forgotten when the session goes.
template <typename T>
class PerSession
{
public:
    // `owner` holds the clean-up connections: they end with it.
    explicit PerSession(QObject* owner) : m_owner(owner) {}

    // Null for no session.
    T* of(VideoSession* session)
    {
        if (!session)
            return nullptr;
        auto it = m_items.find(session);
        if (it == m_items.end()) {
            it = m_items.insert(session, T{});
            QObject::connect(session, &QObject::destroyed, m_owner, [this, session] { m_items.remove(session); });
        }
        return &*it;
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

private:
    QObject* m_owner;
    QHash<VideoSession*, T> m_items;
};
