/*
 * Holds the units that answered a discovery, up to MaximumUnits of them, and turns a chosen unit's
 * address into the text for the address box. A host made of dotted decimal numbers is rewritten
 * without leading zeros, any port part after ":" is kept, and any other text is passed through
 * unchanged.
 */
#include "discovery/UnitList.h"

#include "diagnostics/DebugLog.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

bool IsDigitOrDot(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

// Four decimal numbers separated by dots at the start of the text; whatever follows them is ignored.
std::optional<std::array<int, 4>> LeadingDottedNumbers(const QString& text)
{
    std::array<int, 4> numbers{};
    qsizetype at = 0;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (at >= text.size() || text.at(at) != u'.')
                return std::nullopt;
            ++at;
        }
        const qsizetype start = at;
        while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9')
            ++at;
        bool ok = false;
        numbers[size_t(group)] = text.sliced(start, at - start).toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

} // namespace

bool UnitList::append(const QString& address, const QString& name)
{
    // The answer is refused before it is appended, so the list never holds more than MaximumUnits
    // entries.
    if (m_units.size() >= MaximumUnits) {
        WriteDebugLine(Diagnostics::BoundsCheck,
                       QStringLiteral("Local units list full - answer from ") + address + QStringLiteral(" dropped"));
        return false;
    }
    m_units.append({address, name});
    return true;
}

QStringList UnitList::visibleTexts(bool showAddresses) const
{
    QStringList texts;
    for (const LocalUnit& unit : m_units)
        texts << (showAddresses ? unit.address : unit.name);
    return texts;
}

QString UnitList::chosenAddress(qsizetype index, Check check) const
{
    if (index < 0 || index >= m_units.size())
        return {};
    return NormaliseAddress(m_units.at(index).address, check);
}

QString UnitList::NormaliseAddress(const QString& addressText, Check check)
{
    const qsizetype colon = addressText.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? addressText : addressText.first(colon);
    const QString checked = check == Check::First15 ? host.first(qMin<qsizetype>(host.size(), 15)) : host;
    if (checked.isEmpty() || !std::all_of(checked.begin(), checked.end(), IsDigitOrDot))
        return addressText;
    const std::optional<std::array<int, 4>> numbers = LeadingDottedNumbers(host);
    if (!numbers)
        return addressText;
    QString address =
        QStringLiteral("%1.%2.%3.%4").arg((*numbers)[0]).arg((*numbers)[1]).arg((*numbers)[2]).arg((*numbers)[3]);
    if (colon >= 0)
        address += addressText.sliced(colon);
    return address;
}
