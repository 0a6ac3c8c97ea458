#pragma once
// Where browsers keep their data on this system and how they are told apart: the resource of
// path templates, the browser keys detection looks for (in order), the rule set each key is
// cleaned by, how a template becomes a path, which Firefox profile is in use, and which launched
// application is a browser. Each flavour has its own (macos/ below the system root, linux/ the
// XDG homes of the Chromium family, Opera and Firefox). Stateless; callable from any thread.

#include <QString>
#include <QStringList>

namespace platform {

struct RunningApp;

class BrowserProfiles {
public:
    virtual ~BrowserProfiles() = default;
    // The property-list resource (name without type) holding browser key -> category -> template.
    virtual QString resourceName() const = 0;
    // The keys an application's name is matched against, in detection order.
    virtual QStringList browserKeys() const = 0;
    // The rule set ("Google Chrome", "Firefox", "Opera", "Safari") a browser detected under key
    // with this display name is measured and cleaned by; empty: none.
    virtual QString ruleFamily(const QString& key, const QString& name) const = 0;
    // The path a template names for the current user.
    virtual QString resolveTemplate(const QString& pathTemplate) const = 0;
    // The profile folder in use inside a Firefox profiles folder (given with its trailing "/");
    // empty when there is none.
    virtual QString firefoxProfile(const QString& profilesFolder) const = 0;
    // The browser key of a launched application the scan asks to close; empty: no browser.
    virtual QString runningBrowserKey(const RunningApp& app) const = 0;
    // Whether a launched application is an instance of the detected browser (key, display name).
    virtual bool isInstanceOf(const RunningApp& app, const QString& key, const QString& name) const = 0;

    // F followed by the name of the last entry of F (listing order) ending in ".default" (F ends
    // in "/"); empty when none does.
    static QString lastDefaultProfile(const QString& profilesFolder);
};

} // namespace platform
