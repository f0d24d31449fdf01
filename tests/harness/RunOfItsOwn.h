#pragma once

// Puts the test program in a mount namespace of its own whose /run is an
// empty folder of its own: the system bus it starts, and the records of
// logins it writes there, are no one else's, and the machine's stay as they
// were. Needs root, and no thread yet; aborts, saying why, where it cannot.
void EnterRunOfItsOwn();
