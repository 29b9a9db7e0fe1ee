#pragma once
// What the shared widgets themselves say; the windows' own texts are in their folders.

// A control's tooltip: its name, then the key that presses it.
inline constexpr char TIP_WITH_KEY[] = "%1 (%2)";
