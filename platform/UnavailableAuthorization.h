#pragma once

#include "platform/Authorization.h"

namespace platform {

// No administrator rights at all: the stand-in until a flavour installs its service, so that
// nothing ever asks for rights by accident (a test platform built from fakes, for one).
class UnavailableAuthorization : public Authorization {
public:
    Status create(Ref*) override { return kUnavailable; }
    Status copyRights(Ref, const QString&, quint32) override { return kUnavailable; }
    Status makeExternalForm(Ref, ExternalForm*) override { return kUnavailable; }
    Status createFromExternalForm(const ExternalForm&, Ref*) override { return kUnavailable; }
    Status rightGet(const QString&) override { return kUnavailable; }
    Status free(Ref) override { return kUnavailable; }
    Status executeWithPrivileges(Ref, const QString&, const QList<QByteArray>&, QByteArray*) override
    {
        return kUnavailable;
    }
};

} // namespace platform
