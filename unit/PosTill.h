#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// The point-of-sale tills of a unit, one per camera: a receipt every few seconds (store header, items with
// quantities and prices, subtotal, tax, total, card or cash), printed two lines a second. Every receipt is a
// function of the seed, the camera and its slot, so a till's text at any moment and the stored lines of any
// period are the same in every run with the same seed. Scripted receipts (for tests and demonstrations)
// take the place of the generated ones whose time they share.
class PosTill
{
public:
    // A receipt starts every SlotSeconds on each till; its lines take at most half of that.
    static constexpr qint32 SlotSeconds = 12;
    static constexpr int LinesPerSecond = 2;
    static constexpr int MaxItems = 7;
    // The stored text reaches back this far before the hour the unit started in.
    static constexpr qint32 HistorySeconds = 2 * 3600;
    // The text travels in the pictures as twenty lines of at most 63 characters.
    static constexpr int ScreenLines = 20;
    static constexpr qsizetype LineLimit = 63;
    static constexpr int MaxScriptedItems = 12;

    struct Line
    {
        qint32 time = 0;
        int camera = 0;
        QByteArray text;
        // Which line of the till this is: different for every line a till prints.
        quint32 serial = 0;
    };

    struct Receipt
    {
        qint32 start = 0;
        int camera = 0;
        QList<Line> lines; // in print order
    };

    // A receipt scripted as "CAMERA:TIME:ITEM[,ITEM...]"; TIME as the event scripts have it (-S seconds before
    // the start, or YYYYMMDDThhmmss). Nothing (and a reason) when malformed.
    struct Script
    {
        int camera = 0;
        qint32 time = 0;
        QList<QByteArray> items;
    };
    static std::optional<Script> ParseScript(const QString& script, qint32 startSeconds, QString* error);

    // The tills of a unit with cameraCount cameras that started at startSeconds.
    PosTill(quint32 seed, int cameraCount, qint32 startSeconds);

    void addScript(const Script& script);

    qint32 openingSeconds() const { return m_opening; }
    int cameraCount() const { return m_cameraCount; }

    // The receipts of a camera that start in [from, to], oldest first.
    QList<Receipt> receiptsBetween(int camera, qint64 from, qint64 to) const;

    // What a till shows at a moment: the twenty latest lines printed up to then, slot 0 the newest, and a
    // counter that changes with every line printed (0 before the first).
    struct Screen
    {
        std::array<QByteArray, ScreenLines> slots;
        quint32 counter = 0;
    };
    Screen screenAt(int camera, qint64 time) const;

    // The stored lines of the cameras of `mask` recorded in [from, to] (no later than `now`) that contain
    // `text` in any letter case (every line when it is empty), ordered by time and camera; at most `limit`.
    QList<Line> search(qint64 from, qint64 to, quint32 mask, const QByteArray& text, qint64 now, int limit) const;

private:
    Receipt generated(int camera, qint64 slot) const;
    struct Item
    {
        QByteArray name;
        int quantity = 1;
        int cents = 0; // each
    };
    Receipt build(int camera, qint32 start, quint32 receiptNumber, quint64 random, const QList<Item>& items) const;
    qint32 slotStart(int camera, qint64 slot) const;
    bool scriptedOverlaps(int camera, qint32 start) const;

    quint32 m_seed = 1;
    int m_cameraCount = 1;
    qint32 m_opening = 0;
    int m_store = 0;
    QList<Script> m_scripts;
};
