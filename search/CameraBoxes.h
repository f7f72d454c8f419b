#pragma once

// The camera boxes of the event and POS search forms and which of them show, by the unit's camera count.
// Both forms have seventeen boxes: 1 to 8, a "9" at the end of the first row (9a), a "9" that starts the
// second row (9b), then 10 to 16; up to nine cameras fit on one row, more take the second.
struct CameraBoxes
{
    static constexpr int BoxCount = 17;
    static constexpr int Box9a = 8;
    static constexpr int Box9b = 9;

    int lastOnFirstRow = 4; // boxes 1..n on the first row
    bool nineA = false;     // the first row's "9"
    bool secondRow = false; // the second row's "9" and 10..16, boxes 1..8 above them

    static CameraBoxes ForCameraCount(int cameraCount);
    // The box index of camera 1..16; camera 9's is the first row's "9".
    static constexpr int BoxOf(int camera) { return camera <= 8 ? camera - 1 : (camera == 9 ? Box9a : camera); }
};
