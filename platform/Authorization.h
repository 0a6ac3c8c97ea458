#pragma once
// Administrator rights, shaped after the classic authorization services: a reference is made
// without rights, the rights are asked for on it (the one interactive step), and its 32-byte
// external form lets a fresh reference share them. A privileged run is allowed only for the
// removal tool ("/bin/rm" "-rf" path).
//
// Every operation returns a status: 0 for success, otherwise a code of the flavour that callers
// log and do not interpret. Owned by the Platform; callable from any thread (the flavours
// serialise internally); an interactive request blocks its caller until the user answers.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace platform {

class Authorization {
public:
    using Ref = quint64; // 0: no reference
    using ExternalForm = std::array<char, 32>;
    using Status = int;

    // Request flags, as the values 19 and 3 of the callers combine them.
    enum Flag : quint32 { InteractionAllowed = 1u, ExtendRights = 2u, PreAuthorize = 16u };

    static constexpr Status kSuccess = 0;
    // Codes of the flavours without a system authorization service of their own.
    static constexpr Status kInvalidRef = 1;
    static constexpr Status kDenied = 2;   // the user is not allowed, or the dialog was refused
    static constexpr Status kCanceled = 3; // the user dismissed the dialog
    static constexpr Status kInteractionNotAllowed = 4;
    static constexpr Status kUnknownRight = 5;
    static constexpr Status kToolNotAllowed = 6;
    static constexpr Status kToolFailed = 7;  // the privileged tool could not be started or died
    static constexpr Status kUnavailable = 8; // no way to get administrator rights here

    static constexpr const char* kAdminRight = "system.privilege.admin";
    static constexpr const char* kRemoveTool = "/bin/rm";

    virtual ~Authorization() = default;

    // Whether a privileged run is the one allowed: the removal tool with "-rf" and one path.
    static bool isRemoval(const QString& tool, const QList<QByteArray>& arguments)
    {
        return tool == QLatin1String(kRemoveTool) && arguments.size() == 2 && arguments[0] == "-rf";
    }

    // A reference holding no rights; never interactive.
    virtual Status create(Ref* ref) = 0;
    // Asks for a right on ref. With InteractionAllowed and ExtendRights the user may be asked.
    virtual Status copyRights(Ref ref, const QString& right, quint32 flags) = 0;
    virtual Status makeExternalForm(Ref ref, ExternalForm* form) = 0;
    virtual Status createFromExternalForm(const ExternalForm& form, Ref* ref) = 0;
    // Whether the right is defined.
    virtual Status rightGet(const QString& right) = 0;
    virtual Status free(Ref ref) = 0;
    // Runs tool with arguments with the rights of ref and waits for it. *report receives what the
    // tool reported: empty when it did its work, an error text when it did not.
    virtual Status executeWithPrivileges(Ref ref, const QString& tool, const QList<QByteArray>& arguments,
                                         QByteArray* report) = 0;
    // The privileged removal of path, an item the user chose below location. Flavours that can
    // reach it from location without following links do so; the default removes the full path
    // with the removal tool.
    virtual Status removeBelowWithPrivileges(Ref ref, const QByteArray& location, const QByteArray& path,
                                             QByteArray* report)
    {
        (void)location;
        return executeWithPrivileges(ref, QLatin1String(kRemoveTool), {QByteArrayLiteral("-rf"), path},
                                     report);
    }
};

} // namespace platform
