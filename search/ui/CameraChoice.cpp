/*
 * Builds a camera picker of a caption, All and None links and seventeen check boxes in two grid
 * rows, all checked at first. The caller reads the boxes as an array or a sixteen-bit mask, sets
 * them from a mask, and shows or hides them by a CameraBoxes layout. A click on a box or on either
 * link emits edited(). setMask and arrange change boxes without emitting it, since setChecked does
 * not emit clicked.
 */
#include "search/ui/CameraChoice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A link label whose href and object name are both the given name, so a handler can tell the links
// apart. An empty colour adds no style attribute.
QLabel* Link(const QString& text, const QString& name, const QString& colour, QWidget* parent)
{
    const QString style = colour.isEmpty() ? QString() : QStringLiteral(" style=\"color: %1\"").arg(colour);
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\"%2>%3</a>").arg(name, style, text), parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// The end of the box's object name; its caption is the camera's number.
QString Suffix(int index)
{
    if (index == CameraBoxes::Box9a)
        return QStringLiteral("9a");
    if (index == CameraBoxes::Box9b)
        return QStringLiteral("9b");
    // Boxes before the first 9 are numbered index + 1 and those after the second 9 by their own
    // index, because the two nines share one number.
    return QString::number(index < CameraBoxes::Box9a ? index + 1 : index);
}

QString Caption(int index)
{
    return index == CameraBoxes::Box9a || index == CameraBoxes::Box9b ? QStringLiteral("9") : Suffix(index);
}

} // namespace

CameraChoice::CameraChoice(const Names& names, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(names.caption, this));
    QLabel* all = Link(tr("All"), names.allLink, names.linkColour, this);
    QLabel* none = Link(tr("None"), names.noneLink, names.linkColour, this);
    connect(all, &QLabel::linkActivated, this, [this] { setAll(true); });
    connect(none, &QLabel::linkActivated, this, [this] { setAll(false); });
    header->addWidget(all);
    header->addWidget(none);
    header->addStretch();
    column->addLayout(header);

    m_grid = new QGridLayout;
    // Eight boxes a row: tight, so that the event panel is no wider than the controls beside the pictures.
    m_grid->setHorizontalSpacing(2);
    for (int i = 0; i < CameraBoxes::BoxCount; ++i) {
        auto* check = new QCheckBox(Caption(i), this);
        check->setObjectName(names.boxPrefix + Suffix(i));
        check->setChecked(true);
        m_boxes[size_t(i)] = check;
        const bool nine = i == CameraBoxes::Box9a || i == CameraBoxes::Box9b;
        // With the nines linked, a click on either 9 sets both to the clicked state before
        // edited() goes out, so the two never differ after a click.
        connect(check, &QCheckBox::clicked, this, [this, nine](bool on) {
            if (nine && m_linkedNines) {
                box(CameraBoxes::Box9a)->setChecked(on);
                box(CameraBoxes::Box9b)->setChecked(on);
            }
            Q_EMIT edited();
        });
        // 1 to 8 and 9a on the first row, 9b and 10 to 16 on the second.
        if (i <= CameraBoxes::Box9a)
            m_grid->addWidget(check, 0, i);
        else
            m_grid->addWidget(check, 1, i - CameraBoxes::Box9b);
    }
    column->addLayout(m_grid);
}

std::array<bool, CameraBoxes::BoxCount> CameraChoice::checked() const
{
    std::array<bool, CameraBoxes::BoxCount> on{};
    for (size_t i = 0; i < on.size(); ++i)
        on[i] = m_boxes[i]->isChecked();
    return on;
}

quint32 CameraChoice::mask() const
{
    quint32 mask = 0;
    for (int camera = 1; camera <= 16; ++camera)
        if (cameraBox(camera)->isChecked())
            mask |= 1u << (camera - 1);
    return mask;
}

void CameraChoice::setMask(quint32 mask)
{
    for (int camera = 1; camera <= 16; ++camera)
        cameraBox(camera)->setChecked(mask & (1u << (camera - 1)));
    // Box9b also follows camera 9's bit, 0x100, so the second row's 9 matches the mask whichever
    // box cameraBox(9) returns.
    box(CameraBoxes::Box9b)->setChecked(mask & 0x100);
}

void CameraChoice::arrange(const CameraBoxes& layout)
{
    // Of boxes 1 to 8, only those below lastOnFirstRow are shown: with lastOnFirstRow 4, boxes 1
    // to 4 are shown and 5 to 8 are hidden.
    for (int i = 0; i < CameraBoxes::Box9a; ++i)
        m_boxes[size_t(i)]->setVisible(i < layout.lastOnFirstRow);
    box(CameraBoxes::Box9a)->setVisible(layout.nineA);
    for (int i = CameraBoxes::Box9b; i < CameraBoxes::BoxCount; ++i)
        m_boxes[size_t(i)]->setVisible(layout.secondRow);
}

void CameraChoice::linkNines()
{
    m_linkedNines = true;
}

void CameraChoice::setRowSpacing(int pixels)
{
    m_grid->setVerticalSpacing(pixels);
}

void CameraChoice::setAll(bool on)
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(on);
    Q_EMIT edited();
}
