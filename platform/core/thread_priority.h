// Priority classes of conversion workers. On Linux the nice value belongs to
// a thread, so each worker applies its class to itself when it starts.
#pragma once

namespace platform {

enum class PriorityClass { Idle = 0, BelowNormal = 1, Normal = 2, AboveNormal = 3, High = 4 };

// The nice value that stands for a class.
int NiceValueOf(PriorityClass priority);

// Gives the calling thread the class's nice value. Lowering always works;
// raising needs a privilege, and without it the thread silently keeps its
// value. False when the value was not taken.
bool SetCurrentThreadPriority(PriorityClass priority);

// The calling thread's nice value.
int CurrentThreadNiceValue();

}  // namespace platform
