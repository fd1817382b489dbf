#pragma once
// Hands the heap's free pages back to the system. The heap keeps what it frees while frames
// run, since the software GL driver would fault the same pages in again on the next draw
// (GLContext.cpp); after a whole level has gone, what it held is for no later level.
void ReturnFreeMemory();
