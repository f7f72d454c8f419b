#include "video/ui/CaptionBar.h"

#include <QFontMetrics>
#include <algorithm>

CaptionBar::CaptionBar(const QFont& font, QWidget* parent) : QLabel(parent), m_font(font)
{
    setFont(m_font);
}

void CaptionBar::setCaption(const QString& text)
{
    // Only a changed text is redrawn: pictures arrive many times a second with the same caption.
    if (text == this->text())
        return;
    setText(text);
    fitFont();
}

int CaptionBar::leastWidthFor(const QString& text) const
{
    QFont smallest = m_font;
    smallest.setPointSizeF(std::min(m_font.pointSizeF(), MinimumPointSize));
    const int margins = width() - contentsRect().width() + 2 * std::max(0, indent());
    // The text's full box, rounded up, as a label lays it out; one pixel to spare for rounding.
    return QFontMetrics(smallest, this).size(Qt::TextSingleLine, text).width() + 1 + margins;
}

void CaptionBar::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitFont();
}

void CaptionBar::fitFont()
{
    const int room = contentsRect().width() - 2 * std::max(0, indent());
    QFont f = m_font;
    while (f.pointSizeF() - 0.5 >= MinimumPointSize && QFontMetrics(f).horizontalAdvance(text()) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != font())
        setFont(f);
}
