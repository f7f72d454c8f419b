#pragma once

#include <QFont>
#include <QLabel>

// A tile's title or status bar. The caption keeps its whole text; where the tile is too narrow for it in
// the bar's own font, the font steps down (to MinimumPointSize) rather than the date being cut.
class CaptionBar : public QLabel
{
    Q_OBJECT

public:
    static constexpr double MinimumPointSize = 5.5;

    CaptionBar(const QFont& font, QWidget* parent);

    void setCaption(const QString& text);
    // The bar width that shows `text` whole at the smallest font the bar steps down to.
    int leastWidthFor(const QString& text) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFont();

    QFont m_font; // the bar's font where the caption fits
};
