#pragma once

#include <QPushButton>

// A button of the telemetry panel: as wide as its caption or icon needs and no wider, so that the panel
// leaves the pictures their room (a push button otherwise asks for a width of its own for every caption).
class TelemetryButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TelemetryButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
