/*
 * Up to 4 cameras show four boxes and up to 6 show six; 7 to 9 show eight plus the first row's
 * "9"; ten or more show eight plus the second row.
 */
#include "search/CameraBoxes.h"

CameraBoxes CameraBoxes::ForCameraCount(int cameraCount)
{
    if (cameraCount <= 4)
        return {4, false, false};
    if (cameraCount <= 6)
        return {6, false, false};
    if (cameraCount <= 9)
        return {8, true, false};
    return {8, false, true};
}
