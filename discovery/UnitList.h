#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct LocalUnit
{
    QString address; // as the unit's answer gave it, possibly with ":" and a port
    QString name;
    friend bool operator==(const LocalUnit&, const LocalUnit&) = default;
};

// The units that answered the latest discovery, in answer order; a unit that answers twice is listed
// twice. Behind both the "Local Units" list and the "Local Network" tab.
class UnitList
{
public:
    // Answers past this many are dropped (and logged): the list is filled from the network.
    static constexpr int MaximumUnits = 512;

    // How much of an address is checked for the dotted form: the "Local Units" list checks the first 15
    // characters, the "Local Network" tab the whole text.
    enum class Check
    {
        First15,
        Whole
    };

    void clear() { m_units.clear(); }
    // False when the list is full.
    bool append(const QString& address, const QString& name);
    const QList<LocalUnit>& units() const { return m_units; }
    qsizetype size() const { return m_units.size(); }

    // The "Local Units" list: the names, or the addresses when "IP Address" is chosen.
    QStringList visibleTexts(bool showAddresses) const;
    // What choosing an entry puts into the address box; empty for an index out of range.
    QString chosenAddress(qsizetype index, Check check) const;

    // A dotted address is written back as "%d.%d.%d.%d" (no leading zeros) with its port part kept;
    // any other text is used as it stands.
    static QString NormaliseAddress(const QString& addressText, Check check);

private:
    QList<LocalUnit> m_units;
};
