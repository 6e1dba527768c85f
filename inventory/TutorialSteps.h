#pragma once
// The tutorial steps that inventory actions move on.
namespace inventory {

// Sets the tutorial step to `to` when it is `from` now; true when it did.
bool AdvanceTutorial(int from, int to);

} // namespace inventory
