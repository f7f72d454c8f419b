#include "unit/CameraScene.h"

#include <algorithm>

namespace CameraScene {

namespace {

// A small fast hash: texture and noise must not depend on the order pixels are drawn in.
quint32 Hash(quint32 x, quint32 y, quint32 seed)
{
    quint32 h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

uchar Clamp(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

struct Painter
{
    uchar* rgb;
    int w;
    int h;

    void set(int x, int y, int r, int g, int b)
    {
        uchar* p = rgb + (qsizetype(y) * w + x) * 3;
        p[0] = Clamp(r);
        p[1] = Clamp(g);
        p[2] = Clamp(b);
    }
    void add(int x, int y, int d)
    {
        uchar* p = rgb + (qsizetype(y) * w + x) * 3;
        p[0] = Clamp(p[0] + d);
        p[1] = Clamp(p[1] + d);
        p[2] = Clamp(p[2] + d);
    }
};

} // namespace

void Draw(PictureCanvas& canvas, int camera, int frame, int poolFrames)
{
    Painter p{canvas.bits(), canvas.width(), canvas.height()};
    const int w = p.w, h = p.h;
    const quint32 seed = quint32(camera) * 7919u;
    // The scene's proportions, in picture rows and columns, so every resolution shows the same yard.
    const int skyEnd = h * 22 / 100;
    const int wallEnd = h * 62 / 100;
    const int brickW = std::max(4, w / 30), brickH = std::max(2, h / 48);
    const int tint = int(seed % 40) - 20; // each camera's building has its own colour

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (y < skyEnd) {
                // Sky with soft clouds: little detail, as in a real picture.
                const int cloud = int((Hash(quint32(x / 24), quint32(y / 12), seed) & 31)) - 16;
                p.set(x, y, 150 + y * 40 / std::max(1, skyEnd) + cloud / 2, 175 + cloud / 2, 210 + cloud / 3);
            } else if (y < wallEnd) {
                // Bricks in a running bond with mortar joints, each brick a little different.
                const int row = (y - skyEnd) / brickH;
                const int shifted = x + ((row & 1) ? brickW / 2 : 0);
                const bool joint = (y - skyEnd) % brickH == 0 || shifted % brickW == 0;
                const quint32 brick = Hash(quint32(shifted / brickW), quint32(row), seed);
                const int grain = int(Hash(quint32(x), quint32(y), seed ^ 0x55u) % 7) - 3;
                if (joint)
                    p.set(x, y, 140 + grain, 115 + grain, 100 + grain);
                else
                    p.set(x, y, 150 + tint + int(brick % 24) + grain, 70 + int(brick % 14) + grain,
                          50 + int((brick >> 8) % 20) + grain);
            } else {
                // Gravel: fine grain that gets finer towards the top (further away).
                const int scale = 3 + (y - wallEnd) * 3 / std::max(1, h - wallEnd);
                const quint32 stone = Hash(quint32(x / scale), quint32(y / scale), seed ^ 0xA5u);
                const int shade = int(stone % 12) - 6;
                p.set(x, y, 120 + shade, 115 + shade, 105 + shade + int((stone >> 8) % 4));
            }
        }
    }

    // Windows with frames and reflections in the wall.
    const int windowW = w / 9, windowH = (wallEnd - skyEnd) * 2 / 5;
    for (int i = 0; i < 4; ++i) {
        const int x0 = w / 12 + i * w / 4, y0 = skyEnd + (wallEnd - skyEnd) / 4;
        for (int y = y0; y < y0 + windowH && y < h; ++y) {
            for (int x = x0; x < x0 + windowW && x < w; ++x) {
                const bool frameBar = y - y0 < 3 || y0 + windowH - y <= 3 || x - x0 < 3 || x0 + windowW - x <= 3 ||
                                      std::abs(x - (x0 + windowW / 2)) < 2;
                const int glass = int(Hash(quint32(x / 3), quint32(y / 3), seed ^ quint32(i)) % 40);
                if (frameBar)
                    p.set(x, y, 225, 225, 220);
                else
                    p.set(x, y, 30 + glass + (x - x0) / 3, 45 + glass, 60 + glass + (y - y0) / 2);
            }
        }
    }

    // A fence of thin posts and two rails in front of the wall.
    const int fenceTop = wallEnd - (wallEnd - skyEnd) / 5;
    for (int y = fenceTop; y < wallEnd + h / 20 && y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool post = x % std::max(6, w / 64) < 2;
            const bool rail = y - fenceTop == 2 || y - fenceTop == 3 || wallEnd - y == 4 || wallEnd - y == 5;
            if (post || rail)
                p.set(x, y, 60, 60, 55);
        }
    }

    // The moving element: a figure walking across the yard, one step per pool picture.
    const int figureH = h / 5, figureW = std::max(6, w / 40);
    const int travel = w - 4 * figureW;
    const int fx = figureW + travel * frame / std::max(1, poolFrames - 1);
    const int fy = h - figureH - h / 20;
    for (int y = fy; y < fy + figureH && y < h; ++y) {
        for (int x = fx; x < fx + figureW && x < w; ++x) {
            const bool head = y < fy + figureH / 6;
            p.set(x, y, head ? 200 : 40, head ? 160 : 50, head ? 130 : 90);
        }
    }
    canvas.rect(0, h - 2, w * (frame + 1) / std::max(1, poolFrames), 2, {250, 210, 40});

    // Sensor noise, different in every picture.
    const quint32 noiseSeed = seed ^ (quint32(frame) * 0x9E3779B9u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            p.add(x, y, int(Hash(quint32(x), quint32(y), noiseSeed) % 5) - 2);
    }
}

} // namespace CameraScene
