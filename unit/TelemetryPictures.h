#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>

// Live pictures of a steerable camera: a window onto a wider synthetic scene (drawn once per camera),
// cropped and scaled for the camera's pan, tilt and zoom, blurred by its focus, brightened by its lamp and
// marked with its washer, wiper, auto pan and patrol. Pictures are kept by view, so a camera that stands
// still costs no encoding; one that moves costs one encoding per picture.
class TelemetryPictures
{
public:
    // The scene in scene units; the view at the widest zoom is a high-resolution picture's size of it.
    static constexpr int SceneWidth = 1056;
    static constexpr int ScenePalHeight = 864;
    static constexpr int SceneNtscHeight = 720;
    static constexpr int ViewWidth = 704;
    static constexpr int MinZoom = 100; // percent
    static constexpr int MaxZoom = 400;
    static constexpr int MaxFocus = 8; // blur steps either side of sharp

    struct View
    {
        int x = 0; // centre of the view in the scene
        int y = 0;
        int zoom = MinZoom;
        int focus = 0;
        quint32 status = 0; // the camera's status word (lamp and marks)
        friend bool operator==(const View&, const View&) = default;
    };

    explicit TelemetryPictures(int quality);

    static int SceneHeight(bool ntsc) { return ntsc ? SceneNtscHeight : ScenePalHeight; }
    static int ViewHeight(bool ntsc) { return ntsc ? 480 : 576; }
    // Height of the band at the bottom of each picture that carries the moving element, as PictureSource
    // draws it (so that the pictures of a steered camera move like the others); the scene stays above it.
    static int BandTop(QSize pictureSize);

    QByteArray record(const QByteArray& title, int camera, QSize size, int frame, int poolFrames, const View& view);
    // The scene pixels (RGB) of a camera, drawn on first use.
    const QByteArray& scene(int camera, bool ntsc);

private:
    QByteArray draw(const QByteArray& title, int camera, QSize size, int frame, int poolFrames, const View& view);

    int m_quality = 70;
    QHash<int, QByteArray> m_scenes; // camera * 2 + ntsc
    QHash<QByteArray, QByteArray> m_cache;
    qsizetype m_bytes = 0;
};
