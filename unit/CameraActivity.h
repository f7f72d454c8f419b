#pragma once

#include <QtGlobal>

// Where the unit's sound learns of activity: whether an activity event of a camera falls on a second of
// the unit's clock.
class CameraActivity
{
public:
    virtual bool activityAt(int camera, qint64 second) const = 0;

protected:
    ~CameraActivity() = default;
};
