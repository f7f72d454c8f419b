#pragma once

#include <QByteArray>
#include <QByteArrayView>

// An RGB picture drawn without a GUI library: filled rectangles, discs and text in a built-in 5x7 font.
// The unit links no Qt Gui, so its synthetic camera pictures are drawn here.
class PictureCanvas
{
public:
    struct Colour
    {
        quint8 r = 0;
        quint8 g = 0;
        quint8 b = 0;
    };

    PictureCanvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const uchar* pixels() const { return reinterpret_cast<const uchar*>(m_rgb.constData()); }
    // Rows of width * 3 bytes, top row first, for drawing a whole picture at once.
    uchar* bits() { return reinterpret_cast<uchar*>(m_rgb.data()); }

    void fill(Colour colour);
    void verticalGradient(Colour top, Colour bottom);
    void rect(int x, int y, int w, int h, Colour colour);
    void disc(int cx, int cy, int radius, Colour colour);
    // A filled ellipse with radii rx (columns) and ry (lines).
    void ellipse(int cx, int cy, int rx, int ry, Colour colour);
    // Text with each font pixel drawn as sx by sy pixels; lower-case letters are shown in upper case and
    // characters without a glyph as blanks. Returns the width drawn.
    int text(int x, int y, QByteArrayView text, int sx, int sy, Colour colour);
    static int TextWidth(QByteArrayView text, int sx);

private:
    void put(int x, int y, Colour colour);

    int m_width = 0;
    int m_height = 0;
    QByteArray m_rgb;
};
