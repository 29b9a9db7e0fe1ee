#pragma once
// What an installer does with the program, step by step, against a simulated unit: for the
// tests that run the whole program (and for the programs they drive from outside).
#include "SimulatedDetector.h"
#include "WhenModal.h"

#include <QString>

class WalkTest;

// How long a step may take on a busy machine before it counts as not done.
constexpr int INSTALLER_PATIENCE_MS = 60000;

// The current session's walk test.
WalkTest& walk();

// Holds the field (and the alarm the unit would give) until the record has polls samples
// carrying it, so that a crossing is seen whatever the machine's pace.
bool hold(SimulatedDetector& unit, int field, bool alarm, int polls);

// One person through the zone at place: the field rises to peak and falls back to rest, the
// unit answering or not; done when the walk test has closed the crossing.
bool cross(SimulatedDetector& unit, const QString& place, int peak, bool unitAlarms);

// A file dialog answered with path, as the installer types it.
WhenModal fileDialogAnswer(const QString& path);

// A section typed into the trend window's field and confirmed with Enter.
void typeSection(const QString& section);
