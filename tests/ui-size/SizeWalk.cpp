/*
 * Resizes a window to each size in Sizes and checks every distinct result for cut captions and
 * overlapping controls with FitCheck. Walk drives the loop: ResizeTo settles each size,
 * KeepPicture saves a screenshot only when VIDORA_WINDOW_PICTURES names a folder, and ExpectFits
 * reports failures without stopping the walk.
 */
#include "SizeWalk.h"

#include "FitCheck.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace SizeWalk {

std::string SizeName(QSize size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

bool ResizeTo(QWidget& window, QSize size)
{
    window.resize(size);
    // Events are processed inside the wait so resize and layout events run; if the window never
    // reaches the size before WaitFor gives up, false is returned.
    return WaitFor([&] {
        QCoreApplication::processEvents();
        return window.size() == size;
    });
}

void KeepPicture(QWidget& window, const std::string& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("VIDORA_WINDOW_PICTURES"));
    // An unset or empty variable means no pictures are wanted.
    if (folder.isEmpty())
        return;
    const QString scale = QString::number(window.devicePixelRatioF());
    window.grab().save(folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral("-scale") + scale +
                       QStringLiteral(".png"));
}

void ExpectFits(const QWidget& window, const std::string& what, const QStringList& overlays)
{
    const QStringList cut = FitCheck::CutTexts(window);
    EXPECT_TRUE(cut.isEmpty()) << what << ", cut:\n" << cut.join(QLatin1Char('\n')).toStdString();
    const QStringList overlaps = FitCheck::Overlaps(window, overlays);
    EXPECT_TRUE(overlaps.isEmpty()) << what << ", overlapping:\n" << overlaps.join(QLatin1Char('\n')).toStdString();
}

void Walk(QWidget& window, const std::string& what, const QStringList& overlays)
{
    std::vector<QSize> done;
    for (const QSize wanted : Sizes) {
        // Clamping can merge sizes: on a window whose minimum width is 1000, 780x580 becomes
        // 1000x580. A clamped size that matches one already done is skipped.
        const QSize size = wanted.boundedTo(window.maximumSize()).expandedTo(window.minimumSize());
        if (std::find(done.begin(), done.end(), size) != done.end())
            continue;
        done.push_back(size);
        const std::string name = what + "-" + SizeName(size);
        // A failed resize ends Walk here, so the remaining sizes go unchecked.
        ASSERT_TRUE(ResizeTo(window, size)) << name << " is " << SizeName(window.size());
        KeepPicture(window, name);
        ExpectFits(window, name, overlays);
    }
}

} // namespace SizeWalk
