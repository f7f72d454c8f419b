/*
 * Builds each till's receipts on demand from the seed, camera and slot number instead of storing
 * them. receiptsBetween walks a period's slots, skips generated receipts that a scripted one
 * overlaps, adds the scripted receipts and sorts them by start. build lays each receipt out as
 * text lines, two per second. screenAt and search both go through receiptsBetween, so a till's
 * screen and a search see the same lines, and a script added with addScript shows in every query
 * made after it.
 */
#include "unit/PosTill.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace {

// A shelf item; cents is the price of one.
struct CatalogueItem
{
    const char* name;
    int cents;
};

// What a small supermarket sells, with its shelf prices.
constexpr CatalogueItem Catalogue[] = {
    {"MILK 1L", 119},           {"BREAD WHOLEMEAL", 185},  {"BUTTER 250G", 249},       {"EGGS FREE RANGE 6", 229},
    {"BANANAS", 135},           {"APPLES GALA", 289},      {"TOMATOES 500G", 159},     {"CHEDDAR 400G", 399},
    {"COFFEE BEANS 1KG", 1199}, {"TEA BAGS 80", 279},      {"ORANGE JUICE 1L", 199},   {"PASTA PENNE 500G", 99},
    {"RICE BASMATI 1KG", 249},  {"OLIVE OIL 500ML", 549},  {"CHICKEN BREAST", 629},    {"MINCED BEEF 500G", 479},
    {"SALMON FILLET", 749},     {"YOGHURT NATURAL", 89},   {"CORNFLAKES", 259},        {"CHOCOLATE BAR", 109},
    {"CRISPS SALTED", 139},     {"COLA 2L", 189},          {"MINERAL WATER 6PK", 299}, {"DISH SOAP", 179},
    {"TOILET ROLL 9PK", 449},   {"WASHING POWDER", 899},   {"TOOTHPASTE", 219},        {"SHAMPOO", 349},
    {"NEWSPAPER", 250},         {"BATTERIES AA 4PK", 499}, {"FLOWERS BUNCH", 599},     {"CAT FOOD 12PK", 679},
};
constexpr int CatalogueSize = int(std::size(Catalogue));

const char* const Stores[] = {"FRESHWAY MARKET", "CORNER GROCER", "VALLEY FOODS", "CITY SUPERSTORE"};
const char* const Cashiers[] = {"MARIA", "TOM", "AISHA", "KEVIN", "LENA", "RAJ", "SOFIA", "OWEN"};
const char* const Cards[] = {"VISA", "MASTERCARD", "DEBIT", "AMEX"};
constexpr int TaxPercent = 7;
constexpr int Width = 40; // a till roll's columns

// Every pseudo-random choice below goes through this function, so a receipt depends only on its
// inputs and never on stored state.
quint64 Mix(quint64 x)
{
    // splitmix64: well spread from consecutive inputs.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

QByteArray Money(qint64 cents)
{
    // Example: 1199 gives "11.99", and 5 gives "0.05".
    return QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0');
}

// Text on the left, an amount in the right-hand columns.
QByteArray Row(const QByteArray& left, const QByteArray& right)
{
    // At least one space separates the sides, so a 35-character left text and a 6-character amount
    // give a 42-column row rather than overlapping; build cuts each line to LineLimit.
    const qsizetype pad = qMax<qsizetype>(1, Width - left.size() - right.size());
    return left + QByteArray(pad, ' ') + right;
}

QByteArray Centred(const QByteArray& text)
{
    // Only leading spaces are added: a 29-character text gets (40 - 29) / 2 = 5, and a text of 40
    // or more characters gets none.
    return QByteArray(qMax<qsizetype>(0, (Width - text.size()) / 2), ' ') + text;
}

int ScriptedCents(const QByteArray& name)
{
    // ParseScript has already upper-cased the name, so it can match the capitalised catalogue
    // names; an unknown name costs 99 to 998 cents.
    for (const CatalogueItem& item : Catalogue)
        if (name == item.name)
            return item.cents;
    // A name the catalogue does not know gets a price of its own, the same every time.
    return 99 + int(qHash(name, 17) % 900);
}

} // namespace

std::optional<PosTill::Script> PosTill::ParseScript(const QString& script, qint32 startSeconds, QString* error)
{
    // Fills *error with the whole script and the reason, and yields no script.
    const auto bad = [&](const QString& why) -> std::optional<Script> {
        *error = QStringLiteral("--pos-receipt \"%1\": %2").arg(script, why);
        return std::nullopt;
    };
    const qsizetype first = script.indexOf(u':');
    const qsizetype second = first < 0 ? -1 : script.indexOf(u':', first + 1);
    // Camera and time are cut at the first two colons; everything after the second colon is the
    // item list.
    if (second < 0)
        return bad(QStringLiteral("expected CAMERA:TIME:ITEM[,ITEM...]"));
    Script result;
    bool ok = false;
    result.camera = script.left(first).trimmed().toInt(&ok);
    if (!ok || result.camera < 1 || result.camera > 16)
        return bad(QStringLiteral("CAMERA must be 1 to 16"));
    const QString timeText = script.mid(first + 1, second - first - 1).trimmed();
    if (timeText.startsWith(u'-')) {
        // -S counts back from the unit's start: with startSeconds 1000, "-300" gives 700, and a
        // result before 1970 becomes 0.
        const qint64 back = timeText.mid(1).toLongLong(&ok);
        if (!ok || back < 0 || back > 30LL * 24 * 3600)
            return bad(QStringLiteral("-S must be 0 to 30 days of seconds"));
        result.time = qint32(qMax<qint64>(0, qint64(startSeconds) - back));
    } else {
        const QDateTime at = QDateTime::fromString(timeText, QStringLiteral("yyyyMMdd'T'HHmmss"));
        if (!at.isValid())
            return bad(QStringLiteral("TIME must be -S or YYYYMMDDThhmmss"));
        // The absolute form is read as UTC, whatever the local zone is.
        const qint64 seconds = QDateTime(at.date(), at.time(), QTimeZone::utc()).toSecsSinceEpoch();
        if (seconds < 0 || seconds > 0x7FFFFFFF)
            return bad(QStringLiteral("TIME out of range"));
        result.time = qint32(seconds);
    }
    for (const QString& item : script.mid(second + 1).split(u',', Qt::SkipEmptyParts)) {
        // Each name is trimmed, upper-cased, made Latin-1 and cut to 28 characters; a name left
        // blank is dropped, so "milk 1l, ,bread" yields two items.
        const QByteArray name = item.trimmed().toUpper().toLatin1().left(28);
        if (!name.isEmpty())
            result.items.append(name);
    }
    if (result.items.isEmpty() || result.items.size() > MaxScriptedItems)
        return bad(QStringLiteral("1 to %1 items").arg(MaxScriptedItems));
    return result;
}

// Example: startSeconds 7265 gives an opening of 7200 - 7200 = 0. The store, and with it the
// header line, depends on the seed alone.
PosTill::PosTill(quint32 seed, int cameraCount, qint32 startSeconds)
    : m_seed(seed), m_cameraCount(qBound(1, cameraCount, 16)),
      // Whole hours, so that every start within the same hour stores the same text.
      m_opening(startSeconds - startSeconds % 3600 - HistorySeconds), m_store(int(Mix(seed) % std::size(Stores)))
{}

void PosTill::addScript(const Script& script)
{
    m_scripts.append(script);
}

qint32 PosTill::slotStart(int camera, qint64 slot) const
{
    // The tills do not print in step: each has its own second within the slot.
    return qint32(qint64(m_opening) + slot * SlotSeconds + (camera - 1) % SlotSeconds);
}

bool PosTill::scriptedOverlaps(int camera, qint32 start) const
{
    return std::any_of(m_scripts.begin(), m_scripts.end(), [&](const Script& s) {
        // Both spans are one slot long and half-open: a script at 100 overlaps generated starts 89
        // to 111, so at most two generated receipts of that camera give way to it.
        return s.camera == camera && s.time < start + SlotSeconds && start < s.time + SlotSeconds;
    });
}

PosTill::Receipt PosTill::build(int camera, qint32 start, quint32 receiptNumber, quint64 random,
                                const QList<Item>& items) const
{
    Receipt receipt;
    receipt.start = start;
    receipt.camera = camera;
    QList<QByteArray> text;
    // Camera in two digits, then the number modulo 10000 in four: camera 4 with receipt 123 gives
    // "04-0123".
    const QByteArray number = QByteArray::number(camera).rightJustified(2, '0') + '-' +
                              QByteArray::number(receiptNumber % 10000).rightJustified(4, '0');
    const QDateTime at = QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc());
    text << Centred(Stores[m_store]);
    text << Row("TILL " + QByteArray::number(camera).rightJustified(2, '0'),
                QByteArray("CASHIER ") + Cashiers[(start / 3600 + camera) % std::size(Cashiers)]);
    text << Row(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(), "RCPT " + number);
    qint64 subtotal = 0;
    for (const Item& item : items) {
        const qint64 cents = qint64(item.cents) * item.quantity;
        subtotal += cents;
        const QByteArray left = item.quantity > 1
                                    ? QByteArray::number(item.quantity) + " x " + item.name + " @" + Money(item.cents)
                                    : item.name;
        text << Row(left, Money(cents));
    }
    // Rounded to the nearest cent, halves up: a subtotal of 1234 gives (8638 + 50) / 100 = 86.
    const qint64 tax = (subtotal * TaxPercent + 50) / 100;
    const qint64 total = subtotal + tax;
    text << Row("SUBTOTAL", Money(subtotal));
    text << Row("TAX " + QByteArray::number(TaxPercent) + "%", Money(tax));
    text << Row("TOTAL", Money(total));
    // Cash when this bit range is a multiple of three; otherwise higher bits pick the card type
    // and the four digits shown, 1000 to 9999.
    if ((random >> 8) % 3 == 0) {
        // Cash: the customer hands over the next round note.
        const qint64 tendered = (total / 1000 + 1) * 1000;
        text << Row("CASH", Money(tendered));
        text << Row("CHANGE", Money(tendered - total));
    } else {
        const QByteArray card = Cards[(random >> 16) % std::size(Cards)];
        text << Row(card + " ****" + QByteArray::number(1000 + (random >> 20) % 9000), Money(total));
    }
    text << Centred("THANK YOU - PLEASE COME AGAIN");
    for (int i = 0; i < text.size(); ++i) {
        Line line;
        line.time = start + i / LinesPerSecond;
        line.camera = camera;
        line.text = text[i].left(LineLimit);
        // The 1-based index stays below 32, because a receipt has at most 3 header, 12 item, 3
        // total, 2 payment and 1 closing line, 21 in all.
        line.serial = quint32(start) * 32u + quint32(i) + 1u;
        receipt.lines.append(line);
    }
    return receipt;
}

PosTill::Receipt PosTill::generated(int camera, qint64 slot) const
{
    // Seed, camera and slot are each mixed before they are combined, so the same three always give
    // the same receipt.
    const quint64 random = Mix(Mix(m_seed) ^ Mix(quint64(camera) << 40 ^ quint64(slot)));
    QList<Item> items;
    const int count = 1 + int(random % MaxItems);
    quint64 r = random;
    for (int i = 0; i < count; ++i) {
        r = Mix(r);
        const CatalogueItem& pick = Catalogue[r % CatalogueSize];
        // An item is single unless bits 32 and up are a multiple of four; then bits 40 and up
        // choose a quantity of 2 to 4.
        const int quantity = (r >> 32) % 4 == 0 ? 2 + int((r >> 40) % 3) : 1;
        items.append({pick.name, quantity, pick.cents});
    }
    return build(camera, slotStart(camera, slot), quint32(slot + 1), random, items);
}

QList<PosTill::Receipt> PosTill::receiptsBetween(int camera, qint64 from, qint64 to) const
{
    QList<Receipt> receipts;
    // An unknown camera or a reversed period yields no receipts.
    if (camera < 1 || camera > m_cameraCount || from > to)
        return receipts;
    // Starts a slot early and lets the loop skip starts before from: with from = opening + 30, (30
    // - 12) / 12 = 1, so slot 1 is skipped and slot 2, starting at opening + 24 to + 35 by camera,
    // is checked.
    const qint64 first = qMax<qint64>(0, (from - m_opening - SlotSeconds) / SlotSeconds);
    for (qint64 slot = first;; ++slot) {
        const qint32 start = slotStart(camera, slot);
        if (start > to)
            break;
        if (start < from || scriptedOverlaps(camera, start))
            continue;
        receipts.append(generated(camera, slot));
    }
    for (const Script& script : m_scripts) {
        if (script.camera != camera || script.time < from || script.time > to)
            continue;
        QList<Item> items;
        for (const QByteArray& name : script.items) {
            // Only neighbouring equal names merge: MILK,MILK,BREAD gives 2 x MILK and BREAD, while
            // MILK,BREAD,MILK keeps three item lines.
            if (!items.isEmpty() && items.last().name == name)
                ++items.last().quantity;
            else
                items.append({name, 1, ScriptedCents(name)});
        }
        // Here random depends only on time and camera, so a scripted receipt's payment line is
        // fixed too, and its number is 9000 plus the time modulo 1000.
        const quint64 random = Mix(quint64(script.time) ^ quint64(camera) << 36);
        receipts.append(build(camera, script.time, 9000 + quint32(script.time % 1000), random, items));
    }
    // Generated and scripted receipts were appended in separate passes, so this puts them into
    // start order.
    std::sort(receipts.begin(), receipts.end(), [](const Receipt& a, const Receipt& b) { return a.start < b.start; });
    return receipts;
}

PosTill::Screen PosTill::screenAt(int camera, qint64 time) const
{
    Screen screen;
    // Two receipts' worth of lines are more than the twenty shown.
    const QList<Receipt> receipts = receiptsBetween(camera, time - 4 * SlotSeconds, time);
    QList<const Line*> printed;
    // Receipts come oldest first and lines in print order, so the last line collected is the
    // latest printed.
    for (const Receipt& receipt : receipts)
        for (const Line& line : receipt.lines)
            if (line.time <= time)
                printed.append(&line);
    for (int slot = 0; slot < ScreenLines && slot < printed.size(); ++slot)
        screen.slots[size_t(slot)] = printed[printed.size() - 1 - slot]->text;
    // The counter takes the serial of the latest printed line, and stays 0 when nothing has
    // printed yet.
    if (!printed.isEmpty())
        screen.counter = printed.last()->serial;
    return screen;
}

QList<PosTill::Line> PosTill::search(qint64 from, qint64 to, quint32 mask, const QByteArray& text, qint64 now,
                                     int limit) const
{
    QList<Line> found;
    // The period is cut to what has been recorded: nothing after now and nothing before the
    // opening.
    to = qMin(to, now);
    from = qMax<qint64>(from, m_opening);
    if (from > to)
        return found;
    const QByteArray wanted = text.toUpper();
    for (int camera = 1; camera <= m_cameraCount; ++camera) {
        if ((mask & (1u << (camera - 1))) == 0)
            continue;
        // A receipt that started before the period may still print into it.
        for (const Receipt& receipt : receiptsBetween(camera, from - SlotSeconds, to)) {
            for (const Line& line : receipt.lines) {
                if (line.time < from || line.time > to)
                    continue;
                // An empty text matches every line; otherwise both sides are upper-cased, so
                // "milk" finds "MILK 1L".
                if (!wanted.isEmpty() && !line.text.toUpper().contains(wanted))
                    continue;
                found.append(line);
            }
        }
    }
    // A stable sort keeps print order for lines of one camera that share a second.
    std::stable_sort(found.begin(), found.end(), [](const Line& a, const Line& b) {
        return a.time != b.time ? a.time < b.time : a.camera < b.camera;
    });
    // The limit is applied after sorting, so the earliest matching lines are the ones kept.
    if (found.size() > limit)
        found.resize(limit);
    return found;
}
