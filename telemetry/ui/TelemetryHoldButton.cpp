#include "telemetry/ui/TelemetryHoldButton.h"

#include <QMouseEvent>

TelemetryHoldButton::TelemetryHoldButton(QWidget* parent) : TelemetryButton(parent)
{
    // Only the mouse steers: a key would press without ever releasing.
    setFocusPolicy(Qt::NoFocus);
}

void TelemetryHoldButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setDown(true);
    event->accept();
    Q_EMIT mouseDown(event->button(), event->modifiers(), event->globalPosition().toPoint());
}

void TelemetryHoldButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void TelemetryHoldButton::mouseReleaseEvent(QMouseEvent* event)
{
    setDown(false);
    event->accept();
    Q_EMIT mouseUp(event->button());
}

void TelemetryHoldButton::mouseMoveEvent(QMouseEvent* event)
{
    // Leaving the button does not let it go.
    event->accept();
}
