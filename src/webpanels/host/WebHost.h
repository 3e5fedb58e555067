#pragma once
// The web host: the program started with WebHost::Switch, its socket and the program's
// process id runs no window of its own, only the browsers the program asks for, each
// drawn into a window of the program's. It ends when the program tells it to, closes
// the connection or ends, however it ends.
int RunWebHost(int argc, char *argv[]);

// Whether argv asks for the web host.
bool IsWebHostStart(int argc, char *argv[]);
