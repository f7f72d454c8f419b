#pragma once

#include "telemetry/ui/TelemetryButton.h"

class QMouseEvent;

// A button that reports the mouse going down on it and coming up again. While a press lasts it stays down
// wherever the mouse goes: the release ends it even outside the button (the button holds the mouse).
class TelemetryHoldButton : public TelemetryButton
{
    Q_OBJECT

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPosition);
    void mouseUp(Qt::MouseButton button);

public:
    explicit TelemetryHoldButton(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
