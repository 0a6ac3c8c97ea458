/*
 * Lets a test play the system behind the switches. The on/off setters go through record(), which
 * logs the call and then stores the value; the getters that leave a trace go through read(), which
 * logs the reader's name and returns the field. With ignoreWrites set, a call is still logged but
 * the setting keeps its old value. Display-sleep assertions get rising numbers and stay in
 * heldAssertions until they are released.
 */
#pragma once
// System switches held in memory: every setting a plain value the test sets and reads, every
// call recorded in order ("setDockHidden true", "preventDisplaySleep 1", ...).

#include "platform/SystemSwitches.h"

#include <QMap>
#include <QStringList>

namespace fake {

class SystemSwitches : public platform::SystemSwitches {
public:
    QMap<Facility, QString> unavailable; // facility -> reason
    bool iconsHidden = false, dark = false, hiddenShown = false, dnd = false, dockIsHidden = false;
    // Kept apart from dnd, and able to hold no value at all, so a test can make the record
    // disagree with the setting. A setDoNotDisturb that is not ignored brings both to the same
    // value.
    std::optional<bool> dndRecord = false;
    int bluetooth = 0;
    bool refuseAssertion = false;
    bool ignoreWrites = false; // a system that does not take changes
    QStringList calls;
    QStringList reads; // every reader asked, in order
    QList<quint32> heldAssertions;
    quint32 nextAssertion = 100;

    QString unavailableReason(Facility f) const override { return unavailable.value(f); }
    bool desktopIconsHidden() override { return read("desktopIconsHidden", iconsHidden); }
    void setDesktopIconsHidden(bool v) override { record("setDesktopIconsHidden", v, &iconsHidden); }
    // Returns the field directly, so asking leaves no entry in reads; doNotDisturbRecord() does
    // the same.
    bool darkAppearance() override { return dark; }
    void setDarkAppearance(bool v) override { record("setDarkAppearance", v, &dark); }
    bool hiddenFilesShown() override { return read("hiddenFilesShown", hiddenShown); }
    void setHiddenFilesShown(bool v) override { record("setHiddenFilesShown", v, &hiddenShown); }
    void startScreenSaver() override { calls << QStringLiteral("startScreenSaver"); }
    bool preventDisplaySleep(const QString& name, quint32* id) override
    {
        calls << QStringLiteral("preventDisplaySleep ") + name;
        // The refusal comes after the logging and before *id is written: the attempt shows in
        // calls, the caller's id is untouched and no number is used up.
        if (refuseAssertion)
            return false;
        *id = nextAssertion++;
        heldAssertions << *id;
        return true;
    }
    void allowDisplaySleep(quint32 id) override
    {
        calls << QStringLiteral("allowDisplaySleep %1").arg(id);
        // An id that is not held changes nothing here, though the call stays in the log.
        heldAssertions.removeAll(id);
    }
    void reportUserActivity() override { calls << QStringLiteral("reportUserActivity"); }
    bool doNotDisturb() override { return read("doNotDisturb", dnd); }
    std::optional<bool> doNotDisturbRecord() override { return dndRecord; }
    void setDoNotDisturb(bool v) override
    {
        record("setDoNotDisturb", v, &dnd);
        if (!ignoreWrites)
            dndRecord = v;
    }
    bool dockHidden() override { return read("dockHidden", dockIsHidden); }
    void setDockHidden(bool v) override { record("setDockHidden", v, &dockIsHidden); }
    int bluetoothPowerState() override { return read("bluetoothPowerState", bluetooth); }

    // The adapter's power changed elsewhere.
    void powerChangedElsewhere(int state)
    {
        // The state is stored before the signal goes out, so a directly connected slot that asks
        // again reads the new value. Nothing is added to calls, since the program did not ask for
        // this change.
        bluetooth = state;
        emit bluetoothPowerChanged();
    }

private:
    template <typename T> T read(const char* reader, T value)
    {
        reads << QLatin1String(reader);
        return value;
    }
    void record(const char* call, bool v, bool* value)
    {
        // The + binds tighter than <<, so the list receives one string, such as "setDockHidden
        // true".
        calls << QLatin1String(call) + (v ? QStringLiteral(" true") : QStringLiteral(" false"));
        if (!ignoreWrites)
            *value = v;
    }
};

} // namespace fake
