#pragma once
// Ends the process as the signal's default action would (a status that says which signal ended
// it), at once, however its threads are prioritised.
[[noreturn]] void EndProcessBySignal(int signal);
