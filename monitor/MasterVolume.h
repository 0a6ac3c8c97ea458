#pragma once
// The master volume of the default output device, 0..1, through the platform's audio service.
// Failures log one line and read as 0 / do nothing. UI thread.

#include <QtGlobal>

// The default output device; 0 when there is none.
quint32 defaultOutputDeviceID();
// 0 on any failure and for a reading outside 0..1.
float getMasterVolume();
// Sets the volume and unmutes; below 0.001 mutes instead. Values outside 0..1 are ignored.
void setMasterVolume(float volume);
