#pragma once

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QWidget;
class TelemetryPanel;

// Where the telemetry panel stands in the main window: as a column beside the pictures while that leaves
// the pictures most of the window's width, otherwise as a block under the session's controls, so that a
// small window still shows a usable picture with every control at hand. It follows the window's width.
class TelemetryPlacement : public QObject
{
    Q_OBJECT

public:
    // The share of the window's width the pictures keep with the column beside them.
    static constexpr double PictureShare = 0.6;

    // `beside`: the row of the pictures, where the column goes just before `controls`; `under`: the column
    // inside `controls`, where the block goes above its closing stretch. `window` is watched for resizes.
    TelemetryPlacement(TelemetryPanel& panel, QWidget& window, QBoxLayout& beside, QWidget& controls,
                       QBoxLayout& under);

    // Places the panel for the window's present width.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool columnFits() const;

    TelemetryPanel& m_panel;
    QWidget& m_window;
    QBoxLayout& m_beside;
    QWidget& m_controls;
    QBoxLayout& m_under;
};
