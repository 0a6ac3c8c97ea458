/*
 * Derives the select-all box from two counts. The image and the click both rest on stateFor's
 * result, so they cannot disagree.
 */
#include "base/TriStateSelection.h"

namespace TriStateSelection {

State stateFor(qsizetype selected, qsizetype total)
{
    // Without this test an empty list, 0 of 0, would count as All.
    if (selected <= 0 || total <= 0)
        return State::None;
    return selected >= total ? State::All : State::Some;
}

QString imageName(State state)
{
    switch (state) {
    case State::All:
        return QStringLiteral("checkbox-checked");
    case State::Some:
        return QStringLiteral("checkbox-halfchecked");
    case State::None:
        break;
    }
    return QStringLiteral("checkbox-unsel");
}

std::optional<bool> clickSelectsAll(qsizetype selected, qsizetype total)
{
    if (total <= 0)
        return std::nullopt;
    // With 2 of 5 selected a click selects the rest; with 5 of 5 it deselects.
    return stateFor(selected, total) != State::All;
}

} // namespace TriStateSelection
