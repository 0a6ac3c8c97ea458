#pragma once
// A rights service for tests: counts the dialogs it would show, can have the user cancel them,
// can fail any step with a code, and records the privileged removals it is asked for (it removes
// nothing itself; a path in `failing` reports failure). Thread-safe like the real ones.

#include "platform/Authorization.h"

#include <QMap>
#include <QMutex>
#include <QSet>

#include <map>

class FakeAuthorization : public platform::Authorization {
public:
    enum class Step { Create, CopyRights, MakeForm, FromForm, Confirm, RightGet, Free };

    int prompts() const;
    QList<QByteArray> removed() const;
    int openReferences() const;

    bool cancel = false;          // the user dismisses the dialog
    QSet<QByteArray> failing;     // privileged removals that fail
    QMap<Step, Status> failSteps; // steps that fail with the given code

    Status create(Ref* ref) override;
    Status copyRights(Ref ref, const QString& right, quint32 flags) override;
    Status makeExternalForm(Ref ref, ExternalForm* form) override;
    Status createFromExternalForm(const ExternalForm& form, Ref* ref) override;
    Status rightGet(const QString& right) override;
    Status free(Ref ref) override;
    Status executeWithPrivileges(Ref ref, const QString& tool, const QList<QByteArray>& arguments,
                                 QByteArray* report) override;

private:
    Status failing_(Step step) const { return failSteps.value(step, kSuccess); }

    mutable QMutex m_mutex;
    bool m_granted = false; // for the run, once the dialog was accepted
    int m_prompts = 0;
    std::map<Ref, bool> m_refs;
    Ref m_next = 1;
    QList<QByteArray> m_removed;
};
