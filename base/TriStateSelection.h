#pragma once
// The select-all rule every list shares: the check box image follows how many items are
// selected, the list's action button is enabled when any is, and a click on the box selects all
// unless all are already selected.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace TriStateSelection {

enum class State { None = 0, Some = 1, All = 2 };

State stateFor(qsizetype selected, qsizetype total);

// "checkbox-unsel", "checkbox-halfchecked" or "checkbox-checked".
QString imageName(State state);
// Shown where an empty list cannot be used.
inline QString disabledImageName() { return QStringLiteral("checkbox-unsel-disable"); }

inline bool actionEnabled(State state) { return state != State::None; }

// What a click on the select-all box does: true selects every item, false deselects every item,
// nothing for an empty list.
std::optional<bool> clickSelectsAll(qsizetype selected, qsizetype total);

} // namespace TriStateSelection
