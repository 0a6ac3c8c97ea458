#pragma once
// Permission tests that mean something as root too. Run as root (as CI does), a test calling
// rerunAsNobody() runs itself again in a child process of this binary as the user "nobody"
// (setpriv) and reports the child's result; the child, and a test run by an ordinary user,
// get false and run the body themselves.
//
//   TEST(Suite, Case) {
//       if (Unprivileged::rerunAsNobody())
//           return;
//       ... body, as an unprivileged user ...
//   }

namespace Unprivileged {

// True when the current test was run (and checked) in an unprivileged child.
bool rerunAsNobody();

} // namespace Unprivileged
