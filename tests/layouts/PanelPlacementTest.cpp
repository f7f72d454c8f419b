// Placing a panel beside a control that sits in a nested box layout.
#include "layouts/ui/PanelPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A column holding a row (left, anchor, right) and a widget under it, as the main window nests them.
struct Form
{
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    QHBoxLayout* row = new QHBoxLayout;
    QWidget* left = new QLabel(QStringLiteral("left"), &window);
    QWidget* anchor = new QLabel(QStringLiteral("anchor"), &window);
    QWidget* right = new QLabel(QStringLiteral("right"), &window);
    QWidget* under = new QLabel(QStringLiteral("under"), &window);

    Form()
    {
        row->addWidget(left);
        row->addWidget(anchor);
        row->addWidget(right);
        column->addLayout(row);
        column->addWidget(under);
    }
};

TEST(PanelPlacement, GoesIntoTheNestedRowJustBeforeOrAfterTheAnchor)
{
    struct Case
    {
        bool (*place)(QWidget*, QWidget*);
        int expectedIndex; // in the row, with the anchor at 1 before the call
    };
    for (const Case& c : {Case{&PanelPlacement::insertBefore, 1}, Case{&PanelPlacement::insertAfter, 2}}) {
        Form form;
        auto* panel = new QLabel(QStringLiteral("panel"), &form.window);
        ASSERT_TRUE(c.place(form.anchor, panel));
        EXPECT_EQ(form.row->indexOf(panel), c.expectedIndex);
        EXPECT_EQ(form.column->indexOf(panel), -1);
    }
}

TEST(PanelPlacement, AnAnchorOutsideAnyBoxLayoutPlacesNothing)
{
    Form form;
    QWidget loose(&form.window);
    auto* panel = new QLabel(QStringLiteral("panel"), &form.window);
    EXPECT_FALSE(PanelPlacement::insertAfter(&loose, panel));
    EXPECT_FALSE(PanelPlacement::insertBefore(nullptr, panel));
    EXPECT_EQ(form.row->indexOf(panel), -1);
    EXPECT_EQ(form.column->indexOf(panel), -1);
}

} // namespace
