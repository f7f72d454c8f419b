#pragma once

#include "search/CameraBoxes.h"

#include <QString>
#include <QWidget>
#include <array>

class QCheckBox;
class QGridLayout;

// The camera boxes of a search form under a caption with "All" and "None" links (reached with Tab and
// followed with Enter too). The boxes keep their places in a grid and show as the unit's camera count
// says (CameraBoxes); the form reads them when it needs them, or on edited().
class CameraChoice : public QWidget
{
    Q_OBJECT

public:
    // What tells the forms' boxes apart: the caption, the object names (boxes <prefix>1 ..
    // <prefix>16 with <prefix>9a and <prefix>9b) and the links' colour (empty for the palette's).
    struct Names
    {
        QString caption;
        QString boxPrefix;
        QString allLink;
        QString noneLink;
        QString linkColour;
    };

    CameraChoice(const Names& names, QWidget* parent);

    // By box index (CameraBoxes), and by camera 1..16 (camera 9's is the first row's "9").
    QCheckBox* box(int index) const { return m_boxes[size_t(index)]; }
    QCheckBox* cameraBox(int camera) const { return box(CameraBoxes::BoxOf(camera)); }
    std::array<bool, CameraBoxes::BoxCount> checked() const;
    // Bit n-1 for each checked box of camera n, the first row's "9" standing for camera 9.
    quint32 mask() const;
    // Each box checked by its camera's bit, both "9"s by bit 8.
    void setMask(quint32 mask);
    void arrange(const CameraBoxes& layout);
    // The two "9"s stand for one camera: checking one checks the other.
    void linkNines();
    void setRowSpacing(int pixels);

Q_SIGNALS:
    // The operator checked or cleared boxes: one, or all of them with "All" or "None".
    void edited();

private:
    void setAll(bool on);

    QGridLayout* m_grid = nullptr;
    std::array<QCheckBox*, CameraBoxes::BoxCount> m_boxes{};
    bool m_linkedNines = false;
};
