#pragma once

#include <QPushButton>

// A push button as wide as its caption needs, not the style's minimum of some eighty pixels: the transport
// and timeline buttons share narrow rows beside the pictures, and a translated caption still fits.
class FittedButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FittedButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
